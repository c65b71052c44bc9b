#pragma once
// The clickable header of a foldable group: its icon and title; a click on an expandable header
// asks the group to fold or unfold and swaps the fold arrow.

#include <QFrame>
#include <QIcon>

class ActionLabel;
class ActionPanelScheme;

class TaskHeader2 : public QFrame {
    Q_OBJECT
public:
    TaskHeader2(const QIcon& icon, const QString& title, bool expandable, QWidget* parent = nullptr);

    void setScheme(ActionPanelScheme* scheme);
    void setExpandable(bool expandable) { m_expandable = expandable; }
    bool expandable() const { return m_expandable; }
    bool isExpanded() const { return m_expanded; }
    ActionLabel* titleLabel() const { return m_label; }
    void changeIcons() {}

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void fold();

signals:
    void activated();

protected slots:
    void animate();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ActionPanelScheme* m_scheme = nullptr;
    bool m_expandable = false;
    bool m_over = false;
    bool m_buttonOver = false;
    bool m_expanded = true;
    double m_opacity = 0.1;
    ActionLabel* m_label = nullptr;
};
