/*
 * Builds a piecewise cubic Bezier curve through 3D control points and answers point and angle
 * queries from its samples. prepare() rebuilds everything: for each segment it gathers four
 * neighbouring points, derives two Bezier control points from them and steps along the cubic. The
 * samples are stored twice, as one list for the whole curve and as one list per segment. Adding or
 * clearing points leaves these lists alone until initialize() or setClosed() runs prepare() again.
 */
#include "libcommon/curves/Bezier3D.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {
struct Vec3d {
    double x;
    double y;
    double z;
};

// The geometry is computed in double and rounded to float once, when a point is stored.
Vec3d widen(const QVector3D& p)
{
    return {double(p.x()), double(p.y()), double(p.z())};
}

QVector3D narrow(double x, double y, double z)
{
    return QVector3D(float(x), float(y), float(z));
}

double distance(const Vec3d& a, const Vec3d& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

Vec3d midpoint(const Vec3d& a, const Vec3d& b)
{
    return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0};
}

// a + (b - a) * k
Vec3d towards(const Vec3d& a, const Vec3d& b, double k)
{
    return {a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.z + (b.z - a.z) * k};
}

// m + (c - m) * s + p - m, per coordinate and in that order.
QVector3D controlPoint(const Vec3d& m, const Vec3d& c, const Vec3d& p, double s)
{
    // A factor s of 0 gives p itself, and 1 gives p + (c - m). The order of the terms affects the
    // rounding, so regrouping them can change the last bits of the result.
    return narrow(m.x + (c.x - m.x) * s + p.x - m.x, m.y + (c.y - m.y) * s + p.y - m.y,
                  m.z + (c.z - m.z) * s + p.z - m.z);
}

int wrapIndex(int k, int n)
{
    const int r = k % n;
    return r < 0 ? r + n : r;
}

double pathAngle(const QVector<QVector3D>& points, double percent)
{
    if (points.isEmpty())
        return 0.0;
    QPolygonF polygon;
    polygon.reserve(points.size());
    // z is dropped, so the angle is that of the curve's projection onto the x-y plane.
    for (const QVector3D& p : points)
        polygon << QPointF(p.x(), p.y());
    QPainterPath path;
    path.addPolygon(polygon);
    // A path of no length (every point in one place) has no direction; Qt would answer NaN.
    if (!(path.length() > 0.0))
        return 0.0;
    return path.angleAtPercent(percent);
}

// Forward differencing over this many equal parameter steps per segment.
constexpr int Steps = Bezier3D::PointsPerSegment - 1;
}

Bezier3D::Bezier3D() = default;

void Bezier3D::initialize()
{
    prepare();
}

void Bezier3D::clear()
{
    ctrlPoints.clear();
    smoothing.clear();
}

void Bezier3D::addPoint(const QVector3D& point, double factor)
{
    ctrlPoints.append(point);
    smoothing.append(factor);
}

void Bezier3D::addPoints(const QVector<QVector3D>& points, double factor)
{
    // Replaces the points held instead of appending. The argument must not be this curve's own
    // control point list, which is emptied before the loop reads it.
    clear();
    for (const QVector3D& p : points)
        addPoint(p, factor);
}

void Bezier3D::setClosed(bool flag)
{
    // The point count is checked at this moment only: closing a curve of two points stores false,
    // and adding a third later does not close it.
    closed = flag && ctrlPoints.size() > 2;
    prepare();
}

bool Bezier3D::isClosed()
{
    return closed;
}

QVector3D Bezier3D::pointAtPercent(int segment, double percent)
{
    const int count = segments.size();
    if (count == 0 || segment < 0 || segment >= count) {
        // Without a usable segment the answer is a control point: the first for a negative index
        // or when nothing has been sampled, the last for an index past the end.
        if (ctrlPoints.isEmpty())
            return QVector3D(0.0f, 0.0f, 0.0f);
        return count == 0 || segment < 0 ? ctrlPoints.first() : ctrlPoints.last();
    }
    if (std::isnan(percent)) {
        qWarning("Bezier3D::pointAtPercent: no percentage given; using the segment's start");
        percent = 0.0;
    }
    // Outside 0..1 the result continues the straight chord of the segment, not its curve. From
    // (0,0,0) to (10,0,0), percent 1.5 gives x = 15 and -0.5 gives x = -5. The two inner calls use
    // 0 and 1, so the recursion ends there.
    if (percent > 1.0 || percent < 0.0) {
        const QVector3D a = pointAtPercent(segment, 0.0);
        const QVector3D b = pointAtPercent(segment, 1.0);
        const float f = float(percent);
        return QVector3D(a.x() + (b.x() - a.x()) * f, a.y() + (b.y() - a.y()) * f,
                         a.z() + (b.z() - a.z()) * f);
    }
    const QVector<QVector3D>& points = segments.at(segment);
    const int m = points.size();
    if (m == 0)
        return QVector3D(0.0f, 0.0f, 0.0f);
    return points.at(std::min(int(m * percent), m - 1));
}

double Bezier3D::angleAtPercent(int segment, double percent)
{
    // Tested before the segment index, so percent 0 answers 0 for any segment, without a warning.
    if (percent == 0.0)
        return 0.0;
    if (segment < 0 || segment >= segments.size()) {
        qWarning("Bezier3D::angleAtPercent: no segment %d", segment);
        return 0.0;
    }
    if (std::isnan(percent)) {
        qWarning("Bezier3D::angleAtPercent: no percentage given");
        return 0.0;
    }
    return pathAngle(segments.at(segment), percent);
}

double Bezier3D::angleAtPercent(double percent)
{
    if (percent == 0.0)
        return 0.0;
    // Written so that NaN reads as 1 too.
    if (!(percent >= 0.0 && percent <= 1.0))
        percent = 1.0;
    return pathAngle(curvePoints, percent);
}

QVector<QVector3D>* Bezier3D::controlPoints()
{
    return &ctrlPoints;
}

QVector<QVector3D>* Bezier3D::bezierControlPoints()
{
    return &bezierPoints;
}

QVector<QVector3D>* Bezier3D::curve()
{
    return &curvePoints;
}

void Bezier3D::prepare()
{
    // All three lists are rebuilt together, so that entry i of segments keeps matching entries 2i
    // and 2i + 1 of bezierPoints.
    curvePoints.clear();
    segments.clear();
    bezierPoints.clear();

    const int n = ctrlPoints.size();
    // A closed curve has one more segment, from the last point back to the first. An open curve
    // without points gives -1, which the next test catches together with 0, leaving the lists
    // empty.
    const int count = closed ? n : n - 1;
    if (count < 1)
        return;

    curvePoints.reserve(count * PointsPerSegment);
    segments.reserve(count);
    bezierPoints.reserve(count * 2);
    for (int i = 0; i < count; ++i) {
        QVector3D previous, start, end, next;
        getPoints(i, previous, start, end, next);
        // The factor of the segment's start point shapes both of its control points. The two are
        // appended to bezierPoints, which is why they can be read back as its last two entries. A
        // factor of 0, also used when none is stored, puts them on the segment's ends and makes
        // the segment straight.
        calculateControl(previous, start, end, next, bezierPoints, smoothing.value(i, 0.0));
        const QVector3D c1 = bezierPoints.at(bezierPoints.size() - 2);
        const QVector3D c2 = bezierPoints.at(bezierPoints.size() - 1);
        curve4(curvePoints, segments, start.x(), start.y(), start.z(), c1.x(), c1.y(), c1.z(),
               c2.x(), c2.y(), c2.z(), end.x(), end.y(), end.z());
    }
}

void Bezier3D::getPoints(int i, QVector3D& previous, QVector3D& start, QVector3D& end,
                         QVector3D& next)
{
    const int n = ctrlPoints.size();
    if (n == 0) {
        previous = start = end = next = QVector3D(0.0f, 0.0f, 0.0f);
        return;
    }
    // Neighbours wrap around on an open curve too. With four points, segment 0 gets the points 3,
    // 0, 1, 2, so the last point influences the curve's first tangent.
    previous = ctrlPoints.at(wrapIndex(i - 1, n));
    start = ctrlPoints.at(wrapIndex(i, n));
    end = ctrlPoints.at(wrapIndex(i + 1, n));
    next = ctrlPoints.at(wrapIndex(i + 2, n));
}

void Bezier3D::calculateControl(const QVector3D& previous, const QVector3D& start,
                                const QVector3D& end, const QVector3D& next,
                                QVector<QVector3D>& out, double factor)
{
    const Vec3d p0 = widen(previous);
    const Vec3d p1 = widen(start);
    const Vec3d p2 = widen(end);
    const Vec3d p3 = widen(next);

    const double l1 = distance(p0, p1);
    const double l2 = distance(p1, p2);
    const double l3 = distance(p2, p3);
    // Coinciding points would give 0 / 0 here; a ratio of 0 keeps the result finite.
    const double k1 = l1 + l2 == 0.0 ? 0.0 : l1 / (l1 + l2);
    const double k2 = l2 + l3 == 0.0 ? 0.0 : l2 / (l2 + l3);
    // One averaged ratio serves both ends of the segment. It sets how long the tangents are, not
    // their direction.
    const double k = (k1 + k2) / 2.0;

    const Vec3d c1 = midpoint(p0, p1);
    const Vec3d c2 = midpoint(p1, p2);
    const Vec3d c3 = midpoint(p2, p3);
    // c2 - m1 is a multiple of end - previous, and c2 - m2 of start - next. Adjoining segments
    // therefore have parallel tangents at their common point, whatever k each of them uses.
    const Vec3d m1 = towards(c1, c2, k);
    const Vec3d m2 = towards(c2, c3, k);

    // For (0,0), (0,10), (10,10), (10,0) k is 0.5, m1 is (2.5,7.5) and m2 is (7.5,7.5). Factor 1
    // then gives the control points (2.5,12.5) and (7.5,12.5).
    out.append(controlPoint(m1, c2, p1, factor));
    out.append(controlPoint(m2, c2, p2, factor));
}

void Bezier3D::curve4(QVector<QVector3D>& out, QVector<QVector<QVector3D>>& segmentLists,
                      double x1, double y1, double z1, double cx1, double cy1, double cz1,
                      double cx2, double cy2, double cz2, double x2, double y2, double z2)
{
    // Powers of the step 1 / Steps are folded into constants, so each sample costs only additions.
    constexpr double s1 = Steps;
    constexpr double s2 = s1 * s1;
    constexpr double s3 = s2 * s1;
    constexpr double pre1 = 3.0 / s1;
    constexpr double pre2 = 3.0 / s2;
    constexpr double step3 = 1.0 / s3;
    constexpr double pre4 = 6.0 / s2;
    constexpr double pre5 = 6.0 / s3;

    struct Axis {
        double f, df, ddf, dddf;
    };
    // B(t) = A + 3(B - A) t + 3 e1 t^2 + e2 t^3 with e1 = A - 2B + C, e2 = 3(B - C) - A + D.
    auto setup = [&](double a, double b, double c, double d) {
        const double e1 = a - 2.0 * b + c;
        const double e2 = 3.0 * (b - c) - a + d;
        // The fields are the value, its first difference, and the second and third differences.
        // The second one starts a step behind, without its e2 part, which advance() adds before
        // using it.
        return Axis{a, (b - a) * pre1 + e1 * pre2 + e2 * step3, e1 * pre4, e2 * pre5};
    };
    Axis ax = setup(x1, cx1, cx2, x2);
    Axis ay = setup(y1, cy1, cy2, y2);
    Axis az = setup(z1, cz1, cz2, z2);
    auto advance = [](Axis& s) {
        // The order matters: f takes the old df, then ddf is updated before df. For B(t) = t^3, in
        // units of the cubed step, the fields start at 0, 1, 0, 6 and f runs through 0, 1, 8, 27.
        s.f += s.df;
        s.ddf += s.dddf;
        s.df += s.ddf;
    };

    QVector<QVector3D> segment;
    segment.reserve(PointsPerSegment);
    const QVector3D first = narrow(x1, y1, z1);
    segment.append(first);
    out.append(first);
    // Steps - 1 inner points plus the two ends make PointsPerSegment samples.
    for (int i = 0; i < Steps - 1; ++i) {
        advance(ax);
        advance(ay);
        advance(az);
        const QVector3D p = narrow(ax.f, ay.f, az.f);
        segment.append(p);
        out.append(p);
    }
    // The end is taken from the argument, not from the running sum, so rounding errors do not
    // build up into a gap at the joint. The next segment starts with the same point, so joints
    // appear twice in the list of the whole curve.
    const QVector3D last = narrow(x2, y2, z2);
    segment.append(last);
    out.append(last);
    segmentLists.append(segment);
}
