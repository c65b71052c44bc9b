/*
 * Paints the whole group box at fixed pixel positions; neither the style nor the base class draws
 * anything, so a change in look is made here.
 */
#include "libwidgets/widgets/small/GroupBox.h"

#include "libwidgets/widgets/WidgetPalette.h"

#include <QPainter>
#include <QStyleOptionGroupBox>

GroupBox::GroupBox(QWidget* parent)
    : QGroupBox(parent)
{
}

GroupBox::~GroupBox() = default;

void GroupBox::paintEvent(QPaintEvent*)
{
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QPalette pal = WidgetPalette::palette();
    // A disabled group takes its title colour from the palette's Disabled group.
    const QColor text = (option.state & QStyle::State_Enabled) ? pal.color(QPalette::Active, QPalette::ButtonText)
                                                               : pal.color(QPalette::Disabled, QPalette::ButtonText);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(WidgetPalette::window(-5));
    if (isCheckable()) {
        p.setPen(WidgetPalette::window(5));
        p.drawLine(1, 30, width() - 2, 30);
        p.setPen(Qt::NoPen);
        p.setBrush(WidgetPalette::window(-5));
        p.drawRoundedRect(QRect(5, 5, 15, 15), 3, 3);
        // The mark is inset 2 pixels on each side: 7 to 17 inside the square's 5 to 19.
        if (option.state & QStyle::State_On) {
            p.setBrush(WidgetPalette::accent());
            p.drawRoundedRect(QRect(7, 7, 11, 11), 3, 3);
        }
    }
    p.setPen(text);
    // The title starts right of the check square's place, even for a group that is not checkable.
    p.drawText(QRect(25, 0, 100, 25), Qt::AlignLeft | Qt::AlignVCenter, title());
}
