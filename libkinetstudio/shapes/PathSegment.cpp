/*
 * Treats the stretch between two path nodes as a line, quadratic or cubic bezier and answers
 * geometric questions about it. The degree is derived on each call from the effective activity of
 * the first node's outgoing and the second node's incoming control point, and most methods branch
 * on it. Evaluation and splitting go through de Casteljau's scheme; length, extrema and nearest
 * point build on control points or on split parts. Nodes that have a parent shape are borrowed,
 * nodes without one belong to the segment, and every method that returns new geometry relies on
 * that rule.
 */
#include "libkinetstudio/shapes/PathSegment.h"

#include "libkinetstudio/shapes/PathPoint.h"
#include "libkinetstudio/shapes/PathSegmentPrivate.h"

#include <QTransform>
#include <QVector>
#include <QtMath>

#include <cmath>

namespace KStudio {

namespace {

// Each level halves the parameter range, so a piece at this depth covers 2^-24 of the curve.
constexpr int kMaxLengthDepth = 24;
// Pieces one length estimate may measure: far more than any ordinary curve needs at the errors
// used, and a bound on the binary subdivision of degenerate ones.
constexpr int kMaxLengthPieces = 4096;
constexpr int kMaxBisectionRounds = 64;
constexpr int kMaxRootDepth = 64;
// Subdivisions one nearest-point search may take (ordinary curves need well under a hundred).
constexpr int kMaxRootSteps = 4096;
const qreal kFlatnessTolerance = std::ldexp(1.0, -65);

qreal dot(const QPointF& a, const QPointF& b)
{
    return a.x() * b.x() + a.y() * b.y();
}

qreal distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

// A point the segment owns when it has no shape.
PathPoint* ownedCopy(const PathPoint* point)
{
    if (!point)
        return nullptr;
    auto* copy = new PathPoint(*point);
    // Without a parent the copy can be changed without notifying a shape, and the segment that
    // receives it will delete it.
    copy->setParent(nullptr);
    return copy;
}

// A node held by a shape is shared between segments. A node without one is duplicated, because
// each segment deletes its own in release().
PathPoint* shareOrCopy(PathPoint* point)
{
    if (!point || point->parent())
        return point;
    return new PathPoint(*point);
}

void release(PathPoint* point)
{
    // Ownership is read from the parent at this moment, so giving a node a parent, or taking it
    // away, while a segment holds it also changes who must delete it.
    if (point && !point->parent())
        delete point;
}

// Control-polygon flatness of an explicit bezier (x running from 0 to 1).
bool bezierFlatEnough(const QVector<QPointF>& w, qreal tolerance)
{
    const int m = w.size() - 1;
    // a, b and c describe the line a*x + b*y + c = 0 through the first and last control point. The
    // loop collects the largest signed squared distances of the inner points on both sides of it.
    const qreal a = w[0].y() - w[m].y();
    const qreal b = w[m].x() - w[0].x();
    const qreal c = w[0].x() * w[m].y() - w[m].x() * w[0].y();
    const qreal s = a * a + b * b;
    qreal above = 0;
    qreal below = 0;
    for (int i = 1; i < m; ++i) {
        const qreal v = a * w[i].x() + b * w[i].y() + c;
        const qreal dist = v > 0 ? v * v / s : (v < 0 ? -v * v / s : 0);
        above = qMax(above, dist);
        below = qMin(below, dist);
    }
    // The band around the chord is cut with the x axis, and half the cut's width bounds the error
    // of the root. The division needs end points with different y, which the caller ensures by
    // asking only after exactly one sign change.
    const qreal dInv = 1.0 / -a;
    const qreal i1 = (c + above) * dInv;
    const qreal i2 = (c + below) * dInv;
    const qreal error = 0.5 * (qMax(i1, i2) - qMin(i1, i2));
    return error < tolerance;
}

QPointF bezierSplit(const QVector<QPointF>& w, qreal t, QVector<QPointF>& left, QVector<QPointF>& right)
{
    // Each row interpolates the one above, so row i has m - i + 1 points and the last row is the
    // point on the curve.
    const int m = w.size() - 1;
    QVector<QVector<QPointF>> rows(m + 1);
    rows[0] = w;
    for (int i = 1; i <= m; ++i) {
        rows[i].resize(m - i + 1);
        for (int j = 0; j <= m - i; ++j)
            rows[i][j] = (1 - t) * rows[i - 1][j] + t * rows[i - 1][j + 1];
    }
    left.clear();
    right.clear();
    for (int j = 0; j <= m; ++j) {
        // The first points of the rows form the left half. The last points, read from the bottom
        // row up, form the right half, so both halves contain the split point.
        left.append(rows[j][0]);
        right.append(rows[m - j][j]);
    }
    return rows[m][0];
}

QList<qreal> bezierRoots(const QVector<QPointF>& w, int depth, int* budget)
{
    QList<qreal> result;
    if (w.size() < 2)
        return result;
    // A bezier crosses the axis at most as often as its control points change sign, so a part with
    // no change is dropped. Zero counts as positive: y values of 1, 0, 1 give no change.
    int changes = 0;
    int sign = w[0].y() < 0 ? -1 : 1;
    for (int i = 1; i < w.size(); ++i) {
        const int s = w[i].y() < 0 ? -1 : 1;
        if (s != sign)
            ++changes;
        sign = s;
    }
    if (changes == 0)
        return result;
    if (changes == 1) {
        // At the depth limit the part is too short to divide further, and its middle stands for
        // the root.
        if (depth >= kMaxRootDepth) {
            result.append((w.first().x() + w.last().x()) * 0.5);
            return result;
        }
        if (bezierFlatEnough(w, kFlatnessTolerance)) {
            const QPointF chord = w.last() - w.first();
            // Intersection of the chord with the x axis: from (0, -1) to (1, 3) the chord is (1,
            // 4), and (1 * -1 - 4 * 0) / -4 gives 0.25.
            result.append((chord.x() * w.first().y() - chord.y() * w.first().x()) / -chord.y());
            return result;
        }
    }
    // The budget is shared by the whole recursion. Once it is used up, remaining parts yield no
    // roots, so the search ends with fewer candidates.
    if (depth >= kMaxRootDepth || --*budget < 0)
        return result;
    QVector<QPointF> left;
    QVector<QPointF> right;
    bezierSplit(w, 0.5, left, right);
    // Left before right keeps the roots in ascending order.
    result += bezierRoots(left, depth + 1, budget);
    result += bezierRoots(right, depth + 1, budget);
    return result;
}

} // namespace

// --- construction ---------------------------------------------------------------------------

PathSegment::PathSegment(PathPoint* first, PathPoint* second) : d(new Private(this, first, second)) {}

// The new nodes have no parent, so the segment owns them. No control point is set, which makes the
// degree 1.
PathSegment::PathSegment(const QPointF& p0, const QPointF& p1) : d(new Private(this, new PathPoint, new PathPoint))
{
    d->first->setPoint(p0);
    d->second->setPoint(p1);
}

PathSegment::PathSegment(const QPointF& p0, const QPointF& c, const QPointF& p1)
    : d(new Private(this, new PathPoint, new PathPoint))
{
    d->first->setPoint(p0);
    // Setting a control point also activates it, and that alone makes this segment quadratic.
    d->first->setControlPoint2(c);
    d->second->setPoint(p1);
}

PathSegment::PathSegment(const QPointF& p0, const QPointF& c1, const QPointF& c2, const QPointF& p1)
    : d(new Private(this, new PathPoint, new PathPoint))
{
    d->first->setPoint(p0);
    d->first->setControlPoint2(c1);
    d->second->setControlPoint1(c2);
    d->second->setPoint(p1);
}

// Copies share nodes that belong to a shape, so a later edit of such a node shows in both
// segments, while parentless nodes become independent.
PathSegment::PathSegment(const PathSegment& other)
    : d(new Private(this, shareOrCopy(other.d->first), shareOrCopy(other.d->second)))
{
}

PathSegment& PathSegment::operator=(const PathSegment& other)
{
    if (this == &other)
        return *this;
    PathPoint* first = shareOrCopy(other.d->first);
    PathPoint* second = shareOrCopy(other.d->second);
    release(d->first);
    release(d->second);
    d->first = first;
    d->second = second;
    return *this;
}

PathSegment::~PathSegment()
{
    release(d->first);
    release(d->second);
    delete d;
}

PathPoint* PathSegment::first() const
{
    return d->first;
}

PathPoint* PathSegment::second() const
{
    return d->second;
}

void PathSegment::setFirst(PathPoint* first)
{
    // Without this test, setting the same parentless node again would delete it and then keep the
    // dangling pointer. A new parentless node passes into the segment's ownership.
    if (first == d->first)
        return;
    release(d->first);
    d->first = first;
}

void PathSegment::setSecond(PathPoint* second)
{
    if (second == d->second)
        return;
    release(d->second);
    d->second = second;
}

bool PathSegment::isValid() const
{
    return d->first && d->second;
}

int PathSegment::degree() const
{
    if (!isValid())
        return -1;
    // These are the filtered answers, so a control point hidden by an open subpath's end flag does
    // not raise the degree. A quadratic may have its control point at either node.
    const bool c1 = d->first->activeControlPoint2();
    const bool c2 = d->second->activeControlPoint1();
    if (c1 && c2)
        return 3;
    if (c1 || c2)
        return 2;
    return 1;
}

bool PathSegment::operator==(const PathSegment& other) const
{
    // Two invalid segments are equal whatever node they hold. For valid ones whole nodes are
    // compared, including the control points that face away from the segment.
    if (!isValid() || !other.isValid())
        return isValid() == other.isValid();
    return *d->first == *other.d->first && *d->second == *other.d->second;
}

// --- evaluation -----------------------------------------------------------------------------

QList<QPointF> PathSegment::controlPoints() const
{
    QList<QPointF> points;
    if (!isValid())
        return points;
    points.append(d->first->point());
    if (d->first->activeControlPoint2())
        points.append(d->first->controlPoint2());
    if (d->second->activeControlPoint1())
        points.append(d->second->controlPoint1());
    points.append(d->second->point());
    return points;
}

// Works in place on q. For a cubic, levels holds p1, p2 and the curve point p, while q[1] and q[2]
// are left with p3 and p4, the right part's control points. A quadratic fills only p2, p and p3:
// (0, 0), (10, 20), (20, 0) at 0.5 gives (5, 10), (10, 10) and (15, 10). Below degree 2 the
// outputs stay untouched.
void PathSegment::Private::deCasteljau(qreal t, QPointF* p1, QPointF* p2, QPointF* p, QPointF* p3, QPointF* p4) const
{
    const int deg = owner->degree();
    if (deg < 2)
        return;
    QList<QPointF> q = owner->controlPoints();
    QPointF levels[4];
    for (int i = 1; i <= deg; ++i) {
        for (int j = 0; j <= deg - i; ++j)
            q[j] = (1 - t) * q[j] + t * q[j + 1];
        levels[i] = q[0];
    }
    if (deg == 3) {
        if (p1)
            *p1 = levels[1];
        if (p2)
            *p2 = levels[2];
        if (p)
            *p = levels[3];
        if (p3)
            *p3 = q[1];
        if (p4)
            *p4 = q[2];
    } else {
        if (p2)
            *p2 = levels[1];
        if (p)
            *p = levels[2];
        if (p3)
            *p3 = q[1];
    }
}

qreal PathSegment::Private::chordLength() const
{
    return distance(first->point(), second->point());
}

bool PathSegment::Private::isFinite() const
{
    for (const QPointF& p : owner->controlPoints())
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return false;
    return true;
}

// t is not clamped, so values outside 0 to 1 continue the line or curve beyond its ends.
QPointF PathSegment::pointAt(qreal t) const
{
    if (!isValid())
        return QPointF(0, 0);
    if (degree() == 1)
        return d->first->point() + t * (d->second->point() - d->first->point());
    QPointF p;
    d->deCasteljau(t, nullptr, nullptr, &p, nullptr, nullptr);
    return p;
}

QPair<PathSegment, PathSegment> PathSegment::splitAt(qreal t) const
{
    if (!isValid())
        return qMakePair(PathSegment(), PathSegment());
    const QPointF a = d->first->point();
    const QPointF b = d->second->point();
    // Each part is built from new parentless nodes, so the results do not depend on the shape, and
    // the flags of the original nodes are not carried over.
    switch (degree()) {
    case 1: {
        const QPointF q = a + t * (b - a);
        return qMakePair(PathSegment(a, q), PathSegment(q, b));
    }
    case 3: {
        QPointF p1, p2, p, p3, p4;
        d->deCasteljau(t, &p1, &p2, &p, &p3, &p4);
        return qMakePair(PathSegment(a, p1, p2, p), PathSegment(p, p3, p4, b));
    }
    default: {
        QPointF p2, p, p3;
        d->deCasteljau(t, nullptr, &p2, &p, &p3, nullptr);
        if (d->first->activeControlPoint2())
            return qMakePair(PathSegment(a, p2, p), PathSegment(p, p3, b));
        // The control point stays on the incoming side of each part's end point.
        auto* a1 = new PathPoint;
        a1->setPoint(a);
        auto* m1 = new PathPoint;
        m1->setPoint(p);
        m1->setControlPoint1(p2);
        auto* m2 = new PathPoint;
        m2->setPoint(p);
        auto* b2 = new PathPoint;
        b2->setPoint(b);
        b2->setControlPoint1(p3);
        return qMakePair(PathSegment(a1, m1), PathSegment(m2, b2));
    }
    }
}

// Finds where the derivative in x or y is zero. Results may lie outside 0 to 1 or be non-finite,
// so the caller has to filter them.
QList<qreal> PathSegment::Private::extrema() const
{
    QList<qreal> params;
    const int deg = owner->degree();
    if (deg < 2)
        return params;
    const QList<QPointF> ctrl = owner->controlPoints();
    const QPointF a = ctrl.first();
    const QPointF b = ctrl.last();
    auto axis = [](const QPointF& p, int i) { return i == 0 ? p.x() : p.y(); };
    if (deg == 2) {
        const QPointF c = ctrl[1];
        for (int i = 0; i < 2; ++i) {
            // The derivative is linear here: y values 0, 20, 0 give den = -20 - 20 = -40 and t =
            // -20 / -40 = 0.5.
            const qreal den = (axis(b, i) - axis(c, i)) - (axis(c, i) - axis(a, i));
            if (den != 0)
                params.append(-(axis(c, i) - axis(a, i)) / den);
        }
        return params;
    }
    const QPointF c1 = ctrl[1];
    const QPointF c2 = ctrl[2];
    for (int i = 0; i < 2; ++i) {
        // A, B and C are the coefficients of a third of the derivative, A*t^2 + B*t + C.
        const qreal A = (axis(b, i) - axis(c2, i)) - 2 * (axis(c2, i) - axis(c1, i)) + (axis(c1, i) - axis(a, i));
        const qreal B = 2 * (axis(c2, i) - axis(c1, i)) - 2 * (axis(c1, i) - axis(a, i));
        const qreal C = axis(c1, i) - axis(a, i);
        if (A != 0) {
            qreal disc = B * B - 4 * A * C;
            // No real root means no extremum on this axis. Using 0 adds the parabola's vertex
            // instead, which does no harm because the caller only joins points that lie on the
            // curve.
            if (disc < 0)
                disc = 0;
            params.append((std::sqrt(disc) - B) / (2 * A));
            params.append((-B - std::sqrt(disc)) / (2 * A));
        } else {
            // With B also 0 this is infinite or NaN, which the range test in boundingRect() drops.
            params.append(-C / B);
        }
    }
    return params;
}

QRectF PathSegment::boundingRect() const
{
    if (!isValid())
        return QRectF();
    const QPointF a = d->first->point();
    QRectF rect = QRectF(a, d->second->point()).normalized();
    if (degree() == 1) {
        // A horizontal or vertical line would give a rectangle without area, which QRectF treats
        // as empty and as intersecting nothing.
        if (rect.height() == 0)
            rect.setHeight(0.1);
        if (rect.width() == 0)
            rect.setWidth(0.1);
        return rect;
    }
    for (qreal t : d->extrema()) {
        // Written as a negated range so that NaN is skipped too.
        if (!(t >= 0 && t <= 1))
            continue;
        const QPointF p = pointAt(t);
        rect.setLeft(qMin(rect.left(), p.x()));
        rect.setRight(qMax(rect.right(), p.x()));
        rect.setTop(qMin(rect.top(), p.y()));
        rect.setBottom(qMax(rect.bottom(), p.y()));
    }
    return rect;
}

QRectF PathSegment::controlPointRect() const
{
    if (!isValid())
        return QRectF();
    // A bezier stays inside the hull of its control points, so this rectangle contains the curve
    // without a search for extrema, but it can be larger: for (0, 0), (10, 20), (20, 0) it is 20
    // high, while the curve reaches only 10.
    const QList<QPointF> points = controlPoints();
    QRectF rect(points.first(), QSizeF(0, 0));
    for (const QPointF& p : points) {
        rect.setLeft(qMin(rect.left(), p.x()));
        rect.setRight(qMax(rect.right(), p.x()));
        rect.setTop(qMin(rect.top(), p.y()));
        rect.setBottom(qMax(rect.bottom(), p.y()));
    }
    if (degree() == 1) {
        if (rect.width() == 0)
            rect.setWidth(0.1);
        if (rect.height() == 0)
            rect.setHeight(0.1);
    }
    return rect;
}

PathSegment PathSegment::mapped(const QTransform& matrix) const
{
    if (!isValid())
        return *this;
    // Mapping detached copies leaves the shape's nodes unchanged. The copies keep their flags and
    // activity, so the degree stays the same.
    PathPoint* first = ownedCopy(d->first);
    PathPoint* second = ownedCopy(d->second);
    first->map(matrix);
    second->map(matrix);
    return PathSegment(first, second);
}

PathSegment PathSegment::toCubic() const
{
    if (!isValid())
        return PathSegment();
    PathPoint* first = ownedCopy(d->first);
    PathPoint* second = ownedCopy(d->second);
    const QPointF a = first->point();
    const QPointF b = second->point();
    const int deg = degree();
    if (deg == 1) {
        // Both control points lie on the line, so its form is unchanged: from (0, 0) to (10, 0)
        // they are (3, 0) and (7, 0). Equal steps of t no longer give equal distances.
        first->setControlPoint2(a + 0.3 * (b - a));
        second->setControlPoint1(b + 0.3 * (a - b));
    } else if (deg == 2) {
        // Read before the setters below, because the first one activates the outgoing control
        // point and would change this choice.
        const QPointF c = first->activeControlPoint2() ? first->controlPoint2() : second->controlPoint1();
        // Exact degree elevation, so the curve and its parameters stay the same: (0, 0), (3, 6),
        // (6, 0) gets the control points (2, 4) and (4, 4).
        first->setControlPoint2(a + (2.0 / 3.0) * (c - a));
        second->setControlPoint1(c + (1.0 / 3.0) * (b - c));
    }
    return PathSegment(first, second);
}

// --- length ---------------------------------------------------------------------------------

namespace {

// The length estimate of the bezier with control points c[0..deg]: chord and control polygon,
// halved by de Casteljau at 0.5 until they agree within error (the same halves splitAt(0.5)
// makes, without building segments).
qreal bezierLength(const QPointF* c, int deg, qreal error, int depth, int* budget)
{
    // The true length lies between the chord and the control polygon, so their difference bounds
    // the error of this piece. The limit applies to each piece, not to the sum.
    const qreal chord = distance(c[0], c[deg]);
    qreal poly = 0;
    for (int i = 0; i < deg; ++i)
        poly += distance(c[i], c[i + 1]);
    // Non-finite geometry never meets the error: it is not subdivided.
    const bool settled = poly - chord <= error || !std::isfinite(poly) || !std::isfinite(chord) ||
                         depth >= kMaxLengthDepth || --*budget <= 0;
    // A settled piece blends the two bounds: a quadratic (0, 0), (3, 4), (6, 0) has chord 6 and
    // polygon 10, giving (12 + 10) / 3, about 7.33. When the budget runs out, pieces are still
    // measured this way, so no part of the curve is lost.
    if (settled)
        return deg == 3 ? 0.5 * chord + 0.5 * poly : (2 * chord + poly) / 3;
    QPointF q[4];
    QPointF left[4];
    for (int i = 0; i <= deg; ++i)
        q[i] = c[i];
    // left collects the first point of each level, while q is overwritten in place and ends up as
    // the right half.
    left[0] = c[0];
    for (int level = 1; level <= deg; ++level) {
        for (int j = 0; j <= deg - level; ++j)
            q[j] = (1 - 0.5) * q[j] + 0.5 * q[j + 1];
        left[level] = q[0];
    }
    const qreal first = bezierLength(left, deg, error, depth + 1, budget);
    return first + bezierLength(q, deg, error, depth + 1, budget);
}

} // namespace

qreal PathSegment::Private::length(qreal error, int depth, int* budget) const
{
    const int deg = owner->degree();
    if (deg == 1)
        return chordLength();
    const QList<QPointF> ctrl = owner->controlPoints();
    QPointF c[4];
    for (int i = 0; i <= deg; ++i)
        c[i] = ctrl[i];
    return bezierLength(c, deg, error, depth, budget);
}

qreal PathSegment::length(qreal error) const
{
    if (!isValid())
        return 0;
    // Each call starts with a full budget, which both halves of every subdivision then share.
    int budget = kMaxLengthPieces;
    return d->length(error, 0, &budget);
}

qreal PathSegment::lengthAt(qreal t, qreal error) const
{
    // The ends are answered without a split. Elsewhere the part before t is cut off and measured.
    if (t == 0)
        return 0;
    if (t == 1)
        return length(error);
    return splitAt(t).first.length(error);
}

qreal PathSegment::paramAtLength(qreal length, qreal tolerance) const
{
    if (!isValid() || length <= 0)
        return 0;
    if (degree() == 1) {
        // For a chord of 10, a length of 4 gives 0.4 and 15 gives 1. A zero chord makes the ratio
        // infinite, which also ends at 1.
        const qreal ratio = length / d->chordLength();
        return ratio <= 1 ? ratio : 1;
    }
    // A curve is never shorter than its chord, so a smaller length cannot reach the end, and the
    // costlier estimate is skipped.
    if (length >= d->chordLength() && length >= this->length(tolerance))
        return 1;
    qreal start = 0;
    qreal end = 1;
    qreal mid = 0.5;
    qreal current = lengthAt(mid, 0.005);
    // Bisection works because the length grows with t. The tolerance is relative to the requested
    // length, and the round limit ends the loop if the estimates, made with a fixed error of
    // 0.005, never come that close.
    for (int round = 0; round < kMaxBisectionRounds && qAbs(current - length) / length > tolerance; ++round) {
        if (current < length)
            start = mid;
        else
            end = mid;
        mid = (start + end) * 0.5;
        current = lengthAt(mid, 0.005);
    }
    return mid;
}

// --- nearest point --------------------------------------------------------------------------

qreal PathSegment::nearestPoint(const QPointF& point) const
{
    if (!isValid())
        return -1.0;
    const QPointF a = d->first->point();
    const int deg = degree();
    if (deg == 1) {
        const QPointF chord = d->second->point() - a;
        // Projection onto the line, limited to its ends: for (0, 0) to (10, 0) and the point (3,
        // 4) it is 30 / 100 = 0.3.
        const qreal s = dot(point - a, chord) / dot(chord, chord);
        return s < 0 ? 0 : qMin<qreal>(1, s);
    }
    const QList<QPointF> ctrl = controlPoints();
    auto squared = [&](const QPointF& p) { return dot(p - point, p - point); };
    QList<qreal> candidates;
    // Non-finite control points would make the sign tests meaningless, so then only the two ends
    // are compared.
    if (d->isFinite()) {
        QVector<QPointF> c(deg + 1);
        QVector<QPointF> dv(deg);
        for (int i = 0; i <= deg; ++i)
            c[i] = ctrl[i] - point;
        // The factor 3 belongs to a cubic's derivative. It serves quadratics as well, because a
        // constant factor does not move the roots.
        for (int j = 0; j < deg; ++j)
            dv[j] = 3 * (ctrl[j + 1] - ctrl[j]);
        // Weights for multiplying two beziers, the derivative (row j) and the curve relative to
        // the point (column i), into one of degree 2 * deg - 1.
        static const qreal zCubic[3][4] = {{1.0, 0.6, 0.3, 0.1}, {0.4, 0.6, 0.6, 0.4}, {0.1, 0.3, 0.6, 1.0}};
        static const qreal zQuad[2][3] = {{1.0, 2.0 / 3.0, 1.0 / 3.0}, {1.0 / 3.0, 2.0 / 3.0, 1.0}};
        const int count = 2 * deg;
        QVector<QPointF> w(count);
        // Evenly spaced x values make x equal to the parameter, so a root's x is directly a t. A
        // cubic gets six points at 0, 0.2 and so on up to 1.
        for (int k = 0; k < count; ++k)
            w[k] = QPointF(qreal(k) / (count - 1), 0);
        for (int k = 0; k < count; ++k) {
            // The limits keep i within 0 to deg and j = k - i within 0 to deg - 1. The sum is zero
            // where the line to the point is perpendicular to the curve.
            for (int i = qMax(0, k - deg + 1); i <= qMin(k, deg); ++i) {
                const int j = k - i;
                const qreal z = deg == 3 ? zCubic[j][i] : zQuad[j][i];
                w[k].ry() += dot(dv[j], c[i]) * z;
            }
        }
        int budget = kMaxRootSteps;
        candidates = bezierRoots(w, 0, &budget);
    }
    // The nearest point may be an end, where nothing need be perpendicular, so both ends compete
    // with the roots. Strict comparisons let the earlier find win a tie.
    qreal best = squared(ctrl[0]);
    qreal result = 0;
    for (qreal t : candidates) {
        const qreal dd = squared(pointAt(t));
        if (dd < best) {
            best = dd;
            result = t;
        }
    }
    if (squared(ctrl[deg]) < best)
        result = 1;
    return result;
}

PathSegment PathSegment::interpolate(const QPointF& p0, const QPointF& p, const QPointF& p1, qreal t)
{
    // At either end the divisor below would be 0, and an invalid segment is returned.
    if (t <= 0 || t >= 1)
        return PathSegment();
    // The quadratic bezier formula solved for its control point: p0 (0, 0), p (10, 10), p1 (20, 0)
    // and t 0.5 give (5, 10) / 0.5 = (10, 20).
    const QPointF c = (p - (1 - t) * (1 - t) * p0 - t * t * p1) / (2 * t * (1 - t));
    return PathSegment(p0, c, p1);
}

} // namespace KStudio
