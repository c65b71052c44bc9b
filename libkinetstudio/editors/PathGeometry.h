#pragma once
// A path shape's points as stored geometry (subpaths of nodes with their control points and
// point bits) and back.

#include "libkinetstudio/values/GeometryData.h"

namespace KStudio {

class PathShape;

namespace PathGeometry {

QList<GeometryList> fromShape(const PathShape& shape);
// Empties the shape and rebuilds it from the geometry.
void toShape(PathShape& shape, const QList<GeometryList>& geometry);

} // namespace PathGeometry

} // namespace KStudio
