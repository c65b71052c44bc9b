#pragma once
// Samples of a cubic bezier segment, the polyline an object follows between two Position
// keyframes.

#include <QPolygonF>

namespace KStudio {

class Bezier {
public:
    virtual ~Bezier() = default;
    // Appends 100 points: the start point, the curve at t = k/101 for k = 1 to 98, and the end
    // point exactly.
    void curve(QPolygonF& polygon, double x0, double y0, double x1, double y1, double x2, double y2, double x3,
               double y3);
};

} // namespace KStudio
