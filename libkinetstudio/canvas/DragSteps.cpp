/*
 * Computes the outcome of resize, crop, rotate and tilt drags from plain numbers, with no state
 * kept between calls. Handles run clockwise from the top left corner, so even numbers are corners
 * and odd ones are edges. A resize goes from moved edges to a new scale, while a crop goes from a
 * clamped rectangle to insets.
 */
#include "libkinetstudio/canvas/DragSteps.h"

#include "libkinetstudio/canvas/DrawUtils.h"

#include <QLineF>
#include <algorithm>
#include <cmath>

namespace KStudio::DragSteps {

QRectF movedEdges(const QRectF& base, int handle, const QPointF& p)
{
    double x = base.x(), y = base.y(), w = base.width(), h = base.height();
    // The size changes before the origin because it needs the old edge: x 10, width 100 and p.x 30
    // give width 80 and x 30, so the right edge stays at 110. A drag past the opposite edge makes
    // the size negative, which later mirrors the scale.
    auto moveLeft = [&] { w -= p.x() - x; x = p.x(); };
    auto moveTop = [&] { h -= p.y() - y; y = p.y(); };
    switch (handle) {
    case 0: moveLeft(); moveTop(); break;
    case 1: moveTop(); break;
    case 2: moveTop(); w = p.x() - x; break;
    case 3: w = p.x() - x; break;
    case 4: w = p.x() - x; h = p.y() - y; break;
    case 5: h = p.y() - y; break;
    case 6: moveLeft(); h = p.y() - y; break;
    case 7: moveLeft(); break;
    default: break;
    }
    return QRectF(x, y, w, h);
}

QRectF keptProportions(const QRectF& r, double ratio, int direction)
{
    QRectF out = r;
    // A zero, infinite or NaN ratio leaves the rectangle as it is, since dividing by it would
    // spoil the height.
    if (!std::isfinite(ratio) || ratio == 0)
        return out;
    if (direction == 1 || direction == 5)
        out.setWidth(ratio * r.height());
    else
        out.setHeight(r.width() / ratio);
    return out;
}

QVector2D resizedScale(const QVector2D& scale, const QRectF& tracker, const QRectF& resized, const QSizeF& native,
                       bool group, bool free, int handle)
{
    const double addW = group ? native.width() : 0, addH = group ? native.height() : 0;
    const double tw = tracker.width() + addW, th = tracker.height() + addH;
    // A tracker side of 0 keeps the old scale on that axis instead of dividing by zero.
    float sx = tw != 0 ? float(scale.x() * (resized.width() + addW) / tw) : scale.x();
    float sy = th != 0 ? float(scale.y() * (resized.height() + addH) / th) : scale.y();
    // Uniform scaling follows x and must come before the edge cases: at handle 3 a mirrored x of
    // -0.5 first gives y -0.5, then 0.5.
    if (!free)
        sy = sx;
    if (handle == 1 || handle == 5)
        sx = std::abs(sx);
    if (handle == 3 || handle == 7)
        sy = std::abs(sy);
    return QVector2D(sx, sy);
}

QVector2D nonZeroScale(const QVector2D& scale)
{
    // resizedScale multiplies the old scale, so a component of exactly 0 could never grow again.
    return QVector2D(scale.x() == 0 ? 0.000001f : scale.x(), scale.y() == 0 ? 0.000001f : scale.y());
}

QRectF croppedBase(const QRectF& base, const QRectF& native, int handle, const QPointF& p)
{
    double left = base.left(), top = base.top(), right = base.right(), bottom = base.bottom();
    // With a native left of 0 and a base right of 100, a pointer at -20 gives 0 and one at 130
    // gives 100, so the crop can shrink to nothing but not turn over.
    const double newLeft = std::max(std::min(p.x(), base.right()), native.left());
    const double newTop = std::max(std::min(p.y(), base.bottom()), native.top());
    const double newRight = std::max(std::min(p.x(), native.right()), base.left());
    const double newBottom = std::max(std::min(p.y(), native.bottom()), base.top());
    switch (handle) {
    case 0: left = newLeft; top = newTop; break;
    case 1: top = newTop; break;
    case 2: top = newTop; right = newRight; break;
    case 3: right = newRight; break;
    case 4: right = newRight; bottom = newBottom; break;
    case 5: bottom = newBottom; break;
    case 6: left = newLeft; bottom = newBottom; break;
    case 7: left = newLeft; break;
    default: break;
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QRectF cropInsets(const QRectF& base, const QRectF& native)
{
    return QRectF(base.x() - native.x(), base.y() - native.y(), native.right() - base.right(),
                  native.bottom() - base.bottom());
}

int oppositeHandle(int handle)
{
    // Opposite handles lie four apart, so flipping bit 2 maps both ways: 6 to 2 and 2 to 6.
    return handle >= 0 && handle <= 7 ? handle ^ 4 : 0;
}

double rotationIncrement(const QPointF& anchor, const QPointF& press, const QPointF& pointer,
                         const QVector2D& scale, bool snap)
{
    const QPointF s(std::abs(scale.x()), std::abs(scale.y()));
    auto scaled = [&](const QPointF& p) { return QPointF(p.x() * s.x(), p.y() * s.y()); };
    const QPointF a = scaled(anchor), p0 = scaled(press), p1 = scaled(pointer);
    // The arguments are x then y, so this angle runs from the y axis towards x, against the usual
    // sense; that is why an unmirrored object takes t0 - t1. Mirroring one axis reverses the turn,
    // mirroring both does not.
    const double t0 = std::atan2(p0.x() - a.x(), p0.y() - a.y());
    const double t1 = std::atan2(p1.x() - a.x(), p1.y() - a.y());
    const bool sameSign = (scale.x() > 0 && scale.y() > 0) || (scale.x() < 0 && scale.y() < 0);
    double degrees = DrawUtils::radianToDegree(sameSign ? t0 - t1 : t1 - t0);
    // Rounds to the nearest multiple of 15 on the magnitude, then restores the sign: 52 drops to
    // 45, 53 rises to 60, -52 becomes -45. An exact multiple gets r = 15 and so moves by 0.
    if (snap && degrees != 0) {
        double r = std::fmod(std::abs(degrees), 15.0);
        if (r == 0)
            r = 15;
        const double sign = degrees < 0 ? -1 : 1;
        if (r <= 7.5)
            degrees -= sign * r;
        else
            degrees += sign * (15 - r);
    }
    return DrawUtils::degreeToRadian(degrees);
}

bool tiltAngles(float dx, float dy, double w, double h, const QVector2D& scale, bool snap, float* ax, float* ay)
{
    if (dx == 0 || dy == 0)
        return false;
    const double hx = h * std::abs(scale.y()), wy = w * std::abs(scale.x());
    if (hx == 0 || wy == 0)
        return false;
    // A travel across the whole scaled height or width tilts by pi, half a turn.
    double x = -dy * M_PI / hx;
    double y = dx * M_PI / wy;
    if (snap) {
        // Snapping cuts towards zero instead of rounding: 40 degrees is 2.67 steps of 15 and
        // becomes 30.
        x = std::trunc(x * 12 / M_PI) * M_PI / 12;
        y = std::trunc(y * 12 / M_PI) * M_PI / 12;
    }
    *ax = float(x);
    *ay = float(y);
    return true;
}

} // namespace KStudio::DragSteps
