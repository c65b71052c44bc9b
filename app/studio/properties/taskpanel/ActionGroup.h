#pragma once
// One foldable group of the property panel: a header and a content area. A click on an
// expandable header folds the content in the scheme's steps (one step, no delay by default).

#include <QIcon>
#include <QPixmap>
#include <QWidget>

class ActionLabel;
class ActionPanelScheme;
class QAction;
class QLayout;
class TaskGroup;
class TaskHeader2;

class ActionGroup : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool expandable READ isExpandable WRITE setExpandable)
    Q_PROPERTY(bool header READ hasHeader WRITE setHeader)
    Q_PROPERTY(QString headerText READ headerText WRITE setHeaderText)
public:
    explicit ActionGroup(QWidget* parent = nullptr);
    ActionGroup(const QString& title, bool expandable = true, QWidget* parent = nullptr);
    ActionGroup(const QIcon& icon, const QString& title, bool expandable = true, QWidget* parent = nullptr);

    void setScheme(ActionPanelScheme* scheme);
    QLayout* groupLayout();
    ActionLabel* addAction(QAction* action, bool addToLayout = true, bool addStretch = true);
    ActionLabel* addActionLabel(ActionLabel* label, bool addToLayout = true, bool addStretch = true);
    bool addWidget(QWidget* widget, bool addToLayout = true, bool addStretch = true);

    bool isExpandable() const;
    bool hasHeader() const;
    QString headerText() const;
    TaskHeader2* header() const { return m_header; }
    TaskGroup* content() const { return m_content; }
    QWidget* placeholder() const { return m_placeholder; }
    // A fold or unfold is running.
    bool isFolding() const { return m_steps > 0; }

public slots:
    void showHide();
    void setExpandable(bool expandable = true);
    void setHeader(bool enable = true);
    void setHeaderText(const QString& text);

protected slots:
    void processHide();
    void processShow();

protected:
    void paintEvent(QPaintEvent*) override {}

private:
    void init(bool hasHeader);

    double m_steps = 0; // remaining fold steps, 0 when idle
    double m_stepHeight = 0;
    double m_fullHeight = 0; // the content's unfolded height
    double m_tempHeight = 0; // the placeholder's current height
    int m_direction = 0; // -1 folding, 1 unfolding
    QPixmap m_snapshot;
    TaskHeader2* m_header = nullptr;
    TaskGroup* m_content = nullptr;
    QWidget* m_placeholder = nullptr;
    ActionPanelScheme* m_scheme = nullptr;
};
