/*
 * Samples a cubic bezier into a polyline by repeated addition, without evaluating the polynomial
 * at each point.
 */
#include "libkinetstudio/keyframe/Bezier.h"

namespace KStudio {

void Bezier::curve(QPolygonF& polygon, double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                   double y3)
{
    // Forward differencing with the step 1/101.
    constexpr double h = 1.0 / 101.0;
    const double ax = x0 - 2 * x1 + x2, ay = y0 - 2 * y1 + y2;
    const double bx = x3 + 3 * (x1 - x2) - x0, by = y3 + 3 * (y1 - y2) - y0;
    // d1 is the first difference at t = 0. d2 starts one d3 short, which the loop adds before
    // using it.
    double d1x = 3 * h * h * ax + 3 * h * (x1 - x0) + h * h * h * bx;
    double d1y = 3 * h * h * ay + 3 * h * (y1 - y0) + h * h * h * by;
    double d2x = 6 * h * h * ax, d2y = 6 * h * h * ay;
    const double d3x = 6 * h * h * h * bx, d3y = 6 * h * h * h * by;
    double px = x0, py = y0;
    polygon.append(QPointF(px, py));
    // The 98 steps stop at t = 98/101, so the closing segment to the exact end point spans three
    // steps.
    for (int i = 0; i < 98; ++i) {
        d2x += d3x;
        d2y += d3y;
        px += d1x;
        py += d1y;
        polygon.append(QPointF(px, py));
        d1x += d2x;
        d1y += d2y;
    }
    polygon.append(QPointF(x3, y3));
}

} // namespace KStudio
