#pragma once
// The program's tab widget: a dark pane under the program's TabBar. User-interface thread;
// owned by its Qt parent; its tab bar is its child.

#include <QTabWidget>

class TabBar;

class TabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit TabWidget(QWidget* parent = nullptr);

    // Width of the tabs that have text.
    void setTabBarWidth(int width);

protected:
    void paintEvent(QPaintEvent* event) override;
};
