#pragma once
// The program's tab bar: fixed-width tabs 30 pixels high on a dark gradient, the selected tab a
// lighter rounded block; a tab without text fills what the others leave. User-interface
// thread; owned by its Qt parent (normally a TabWidget).

#include <QTabBar>

class TabBar : public QTabBar {
    Q_OBJECT
public:
    explicit TabBar(QWidget* parent = nullptr);

    // Width of every tab that has text; relays the bar out.
    void setWidth(int width);
    int tabWidth() const { return m_tabWidth; }

protected:
    void paintEvent(QPaintEvent* event) override;
    QSize tabSizeHint(int index) const override;

private:
    int m_tabWidth = 90;
};
