#pragma once
// A column of foldable groups (the property panel's two columns).

#include <QFrame>
#include <QIcon>

class ActionGroup;
class ActionPanelScheme;

class ActionPanel : public QFrame {
    Q_OBJECT
public:
    explicit ActionPanel(QWidget* parent = nullptr);

    // Null is ignored; otherwise every group of the panel takes the scheme.
    void setScheme(ActionPanelScheme* scheme);
    void addWidget(QWidget* widget);
    void addStretch(int stretch = 0);
    ActionGroup* createGroup();
    ActionGroup* createGroup(const QString& title, bool expandable = true);
    ActionGroup* createGroup(const QIcon& icon, const QString& title, bool expandable = true);

    QSize sizeHint() const override { return QSize(364, 1500); }

private:
    ActionPanelScheme* m_scheme = nullptr;
};
