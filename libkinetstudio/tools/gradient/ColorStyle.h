#pragma once
// The gradient part of a fill or stroke style as the gradient tool reads it: the kind, the stops,
// the active stop and the linear and radial points (relative to the object's size). Made from
// either record; the tool never writes it back.

#include "libkinetstudio/values/FillStyle.h"
#include "libkinetstudio/values/StrokeStyle.h"

#include <QGradientStops>
#include <QPointF>

namespace KStudio {

struct ColorStyle {
    int type = FillStyle::Solid; // FillStyle::Type: 2 linear, 3 radial make a gradient strategy
    QGradientStops stops;
    int activeStop = 0;
    QPointF linearStart{0.5, 0};
    QPointF linearEnd{0.5, 1};
    QPointF radialCenter{0.5, 0};
    QPointF radialEdge{0.5, 1};

    template <typename Style> static ColorStyle of(const Style& style)
    {
        ColorStyle c;
        c.type = style.type;
        c.stops = style.stops;
        c.activeStop = style.activeStop;
        c.linearStart = style.linearStart;
        c.linearEnd = style.linearEnd;
        c.radialCenter = style.radialCenter;
        c.radialEdge = style.radialEdge;
        return c;
    }
};

} // namespace KStudio
