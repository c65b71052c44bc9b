/*
 * The constructor installs the TabBar, and the paint event places the pane below it by the bar
 * height in the style option.
 */
#include "libwidgets/widgets/containers/TabWidget.h"

#include "libwidgets/widgets/WidgetPalette.h"
#include "libwidgets/widgets/containers/TabBar.h"

#include <QPainter>
#include <QStyleOptionTabWidgetFrame>

TabWidget::TabWidget(QWidget* parent)
    : QTabWidget(parent)
{
    // Qt requires the tab bar to be set before the first tab is added.
    setTabBar(new TabBar(this));
}

void TabWidget::setTabBarWidth(int width)
{
    // The cast relies on the bar set in the constructor; a subclass that replaces it must use a
    // TabBar too.
    static_cast<TabBar*>(tabBar())->setWidth(width);
}

void TabWidget::paintEvent(QPaintEvent*)
{
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    const int w = width();
    const int h = height();
    const int tbh = option.tabBarSize.height();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(WidgetPalette::window());
    p.drawRect(1, tbh, w - 2, h - tbh - 2);
    const QColor light = WidgetPalette::window(20, 128);
    p.setPen(light);
    p.drawLine(0, tbh - 1, w - 1, tbh - 1);
    // A single tab without text gives the pane a left edge: two black columns and a light one.
    if (tabBar()->count() == 1 && tabBar()->tabText(0).isEmpty()) {
        p.setPen(Qt::black);
        p.drawLine(0, tbh - 1, 0, h - 1);
        p.drawLine(1, tbh - 1, 1, h - 1);
        p.setPen(light);
        p.drawLine(2, tbh - 1, 2, h - 1);
    }
}
