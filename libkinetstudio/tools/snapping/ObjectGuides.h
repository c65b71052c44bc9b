#pragma once
// The six guides an object offers to what is dragged near it: its top, bottom and middle
// (horizontal) and its left, right and middle (vertical), each with the object's scene rectangle
// as source and an empty target. Point snapping and the canvas scene's object moves share them.

#include "libkinetstudio/values/Guide.h"

#include <QList>
#include <QRectF>

namespace KStudio {

QList<Guide> objectEdgeGuides(const QRectF& rect);

} // namespace KStudio
