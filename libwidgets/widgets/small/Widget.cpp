/*
 * Fills its rectangle without an outline, asking WidgetPalette for the colour at each paint.
 */
#include "libwidgets/widgets/small/Widget.h"

#include "libwidgets/widgets/WidgetPalette.h"

#include <QPainter>

Widget::Widget(QWidget* parent)
    : QWidget(parent)
{
}

void Widget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(Qt::NoPen);
    p.setBrush(WidgetPalette::window());
    p.drawRect(rect());
}
