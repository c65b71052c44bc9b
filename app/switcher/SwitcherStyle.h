#pragma once
// The look of the T-bar: the dark style with a thick handle (90 across, 18 along the slider)
// centred on a 10-pixel groove.
//
// Thread: the user-interface thread.

#include "libwidgets/style/DarkFusionStyle.h"

class SwitcherStyle : public DarkFusionStyle {
    Q_OBJECT
public:
    SwitcherStyle() = default;

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;
};
