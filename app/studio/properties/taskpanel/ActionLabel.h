#pragma once
// A flat tool button: the title of a group's header and the actions placed in a group.

#include <QToolButton>

class QAction;

class ActionLabel : public QToolButton {
    Q_OBJECT
public:
    explicit ActionLabel(QWidget* parent = nullptr);
    ActionLabel(QAction* action, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void init();
};
