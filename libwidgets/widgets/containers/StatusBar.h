#pragma once
// The program's status bar, painted as a soft dark gradient. User-interface thread; owned by
// its Qt parent.

#include <QStatusBar>

class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
