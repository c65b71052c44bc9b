/*
 * Gives a slider a wide handle on a narrow groove by overriding its sizes and rectangles. The
 * common style works out where the handle sits along the slider, using the length from
 * pixelMetric, and subControlRect then replaces the extent across it. SwitcherSlider both paints
 * and tests a press with these rectangles.
 */
#include "app/switcher/SwitcherStyle.h"

#include <QStyleOptionSlider>

namespace {
constexpr int kThickness = 90;
constexpr int kLength = 18;
constexpr int kGroove = 10;
} // namespace

int SwitcherStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_SliderThickness:
        return kThickness;
    case PM_SliderLength:
        return kLength;
    default:
        return DarkFusionStyle::pixelMetric(metric, option, widget);
    }
}

QRect SwitcherStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                                    const QWidget* widget) const
{
    // QCommonStyle is called directly, which bypasses whatever DarkFusionStyle does for
    // sub-control rectangles.
    const QRect common = QCommonStyle::subControlRect(control, option, subControl, widget);
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_Slider || !slider)
        return common;

    const int tickOffset = proxy()->pixelMetric(PM_SliderTickmarkOffset, option, widget);
    // Ticks on one side push groove and handle away from them; with ticks on both sides the two
    // offsets cancel.
    int shift = 0;
    if (slider->tickPosition & QSlider::TicksAbove)
        shift += tickOffset;
    if (slider->tickPosition & QSlider::TicksBelow)
        shift -= tickOffset;
    const QRect r = slider->rect;
    const QPoint centre((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
    const bool vertical = slider->orientation == Qt::Vertical;
    const int thickness = proxy()->pixelMetric(PM_SliderThickness, option, widget);
    const int length = proxy()->pixelMetric(PM_SliderLength, option, widget);

    if (subControl == SC_SliderGroove) {
        QRect groove = common;
        if (vertical) {
            // For a widget 100 wide without ticks the centre is 49, so the groove covers 45 to 54
            // and the handle 4 to 93.
            groove.setWidth(kGroove);
            groove.moveTo(centre.x() - (kGroove - 1) / 2 + shift, centre.y() - (groove.height() - 1) / 2);
        } else {
            groove.setHeight(kGroove);
            groove.moveTo(centre.x() - (groove.width() - 1) / 2, centre.y() - (kGroove - 1) / 2 + shift);
        }
        return groove;
    }
    if (subControl == SC_SliderHandle) {
        QRect handle;
        if (vertical) {
            handle.setLeft(centre.x() - thickness / 2 + shift);
            handle.setRight(handle.left() + thickness - 1);
            // Only the position along the slider is taken from the common rectangle, as that
            // follows the value.
            handle.setTop(common.top());
            handle.setBottom(common.top() + length - 1);
        } else {
            handle.setLeft(common.left());
            handle.setRight(common.left() + length - 1);
            handle.setTop(centre.y() - thickness / 2 + shift);
            handle.setBottom(handle.top() + thickness - 1);
        }
        return handle;
    }
    return common;
}
