/*
 * Fills the whole bar and leaves out QStatusBar's own painting, which would draw temporary
 * messages and item frames. Child widgets still paint themselves on top.
 */
#include "libwidgets/widgets/containers/StatusBar.h"

#include "libwidgets/widgets/WidgetPalette.h"

#include <QLinearGradient>
#include <QPainter>

StatusBar::StatusBar(QWidget* parent)
    : QStatusBar(parent)
{
}

void StatusBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, WidgetPalette::window());
    g.setColorAt(1, WidgetPalette::window(-7));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRect(rect());
}
