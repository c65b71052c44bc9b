#pragma once
// The single-pass blurs of the "Blur" category: 32 taps along a line (DirectionalBlur), along a
// circle around a centre (RadialBlur) or towards a centre (ZoomBlur), averaged. TriangleBlur, a
// randomised triangle-weighted blur along one vector, is built as a plain class that the
// registry does not create.
//
// DirectionalBlur: "Angle" (-180..180, 45), "Length" (0..64, 32).
// RadialBlur: "Angle" (0..360, 15), "Horizontal Offset" (-1000..1000, 0),
//             "Vertical Offset" (-1000..1000, 0).
// ZoomBlur: "Length" (0..64, 32), "Horizontal Offset", "Vertical Offset" as above.
// TriangleBlur: "radius" (0..1000, 8).

#include "libeffect/effects/single/SinglePassEffect.h"

#include <QPointF>

// Each samples its source: without one it draws nothing.
TQ_SOURCE_EFFECT(DirectionalBlur)
TQ_SOURCE_EFFECT(RadialBlur)
TQ_SOURCE_EFFECT(ZoomBlur)
TQ_SOURCE_EFFECT(TriangleBlur)

// The blur centre of RadialBlur and ZoomBlur in texture coordinates (t upwards): the middle of
// rect on a source of sourceSize, moved by the offsets divided by the rectangle's size.
QPointF blurCentre(const QRect& rect, const QSize& sourceSize, float horizontalOffset, float verticalOffset);
