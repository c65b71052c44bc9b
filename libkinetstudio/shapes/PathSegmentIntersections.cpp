// Intersections of two segments by recursive fat-line clipping, the convex hull of a segment's
// control points, its flatness and its crossings of the x axis.

#include "libkinetstudio/shapes/PathSegment.h"

#include "libkinetstudio/shapes/PathPoint.h"
#include "libkinetstudio/shapes/PathSegmentPrivate.h"

#include <QTransform>
#include <QVector>
#include <QtMath>

#include <cmath>

namespace KStudio {

namespace {

// Bounds both recursive searches in this file, though at different points: roots() stops splitting
// at this depth and answers from the chord, while intersections() still handles this depth and
// returns nothing beyond it.
constexpr int kMaxClipDepth = 48;
// Clipping steps one intersection search (and subdivisions one axis-crossing search) may take: ordinary pairs of segments need a few dozen,
// coincident and degenerate ones would otherwise subdivide for a very long time.
constexpr int kMaxClipSteps = 20000;

// Its sign tells on which side of u the vector v lies: cross((1,0), (0,1)) is 1 and cross((1,0),
// (0,-1)) is -1. The distance and hull code below depend on this sign convention.
qreal cross(const QPointF& u, const QPointF& v)
{
    return u.x() * v.y() - u.y() * v.x();
}

} // namespace

// Projects the point on the infinite line through both nodes and gives the distance a sign. With
// nodes (0,0) and (10,0) the point (3,4) has s = 0.3, the foot (3,0) and the result 4; the point
// (3,-4) gives -4. The nodes must not coincide, because s divides by the squared chord length.
qreal PathSegment::Private::distanceFromChord(const QPointF& point) const
{
    const QPointF a = first->point();
    const QPointF chord = second->point() - a;
    const QPointF rel = point - a;
    const qreal s = (rel.x() * chord.x() + rel.y() * chord.y()) / (chord.x() * chord.x() + chord.y() * chord.y());
    const QPointF diff = s * chord - rel;
    const qreal dist = std::hypot(diff.x(), diff.y());
    return cross(chord, rel) > 0 ? dist : -dist;
}

bool PathSegment::isFlat(qreal tolerance) const
{
    // Lines and invalid segments (degree -1) count as flat.
    if (degree() <= 1)
        return true;
    const QPointF a = d->first->point();
    const QPointF chord = d->second->point() - a;
    const qreal angle = std::atan2(chord.y(), chord.x());
    QTransform matrix;
    matrix.translate(a.x(), a.y());
    matrix.rotate(angle * M_PI / 180.0);
    matrix.translate(-a.x(), -a.y());
    const PathSegment turned = mapped(matrix);
    qreal minDist = 0;
    qreal maxDist = 0;
    for (qreal t : turned.d->extrema()) {
        if (!(t >= 0 && t <= 1))
            continue;
        const qreal dist = turned.d->distanceFromChord(pointAt(t));
        minDist = qMin(minDist, dist);
        maxDist = qMax(maxDist, dist);
    }
    return maxDist - minDist <= tolerance;
}

QList<qreal> PathSegment::Private::roots() const
{
    int budget = kMaxClipSteps;
    return roots(0, &budget);
}

// Bezier clipping on sign changes: a curve crosses the x axis at most as often as its control
// polygon does, so no change means no root and one change means one root. Other pieces are halved
// until they meet one of these cases. The values appended are x coordinates of crossings, so they
// equal curve parameters only if the curve's x runs with its parameter.
QList<qreal> PathSegment::Private::roots(int depth, int* budget) const
{
    QList<qreal> result;
    if (!owner->isValid() || !isFinite())
        return result;
    const QList<QPointF> ctrl = owner->controlPoints();
    int changes = 0;
    // A y of exactly 0 counts as positive, so the values -1, 0, 2 make one change and not two.
    int sign = ctrl[0].y() < 0 ? -1 : 1;
    for (int i = 1; i < ctrl.size(); ++i) {
        const int s = ctrl[i].y() < 0 ? -1 : 1;
        if (s != sign)
            ++changes;
        sign = s;
    }
    if (changes == 0)
        return result;
    const QPointF a = first->point();
    const QPointF chord = second->point() - a;
    if (changes == 1 && (depth >= kMaxClipDepth || owner->isFlat(0.01 / chordLength()))) {
        // The x at which the chord meets the axis. With ends (2,-1) and (4,1) this is (2 * -1 - 2
        // * 2) / -2 = 3. The divisor cannot be 0 here, because a single sign change puts the two
        // ends on different sides.
        result.append((chord.x() * a.y() - a.x() * chord.y()) / -chord.y());
        return result;
    }
    if (depth >= kMaxClipDepth || --*budget < 0)
        return result;
    const QPair<PathSegment, PathSegment> halves = owner->splitAt(0.5);
    result += halves.first.d->roots(depth + 1, budget);
    result += halves.second.d->roots(depth + 1, budget);
    return result;
}

// Solves for the parameters ua on this line and ub on the other; both must lie in [0, 1]. For
// (0,0)-(10,0) and (5,-5)-(5,5), den is 100 and nA is 50, so ua = 0.5 and the result is (5,0).
QList<QPointF> PathSegment::Private::linesIntersection(const PathSegment& other) const
{
    QList<QPointF> result;
    const QPointF A = first->point();
    const QPointF B = second->point();
    const QPointF C = other.first()->point();
    const QPointF D = other.second()->point();
    const qreal den = (B.x() - A.x()) * (D.y() - C.y()) - (B.y() - A.y()) * (D.x() - C.x());
    const qreal nA = (D.x() - C.x()) * (A.y() - C.y()) - (D.y() - C.y()) * (A.x() - C.x());
    // Lines on the same carrier give no point, even if they overlap. Parallel lines apart from
    // each other pass this test with den 0, but their infinite ua fails the range check.
    if (den == 0 && nA == 0)
        return result;
    const qreal ua = nA / den;
    if (!(ua >= 0 && ua <= 1))
        return result;
    const qreal ub = ((B.x() - A.x()) * (A.y() - C.y()) - (B.y() - A.y()) * (A.x() - C.x())) / den;
    if (!(ub >= 0 && ub <= 1))
        return result;
    result.append(A + ua * (B - A));
    return result;
}

// The corners come in a fixed turning direction, so that a positive cross product with an edge
// means outside that edge. The polygon is implicitly closed: callers must join the last corner to
// the first.
QList<QPointF> PathSegment::convexHull() const
{
    QList<QPointF> hull;
    const int deg = degree();
    if (deg < 1)
        return hull;
    const QList<QPointF> ctrl = controlPoints();
    const QPointF a = ctrl.first();
    const QPointF b = ctrl.last();
    const QPointF chord = b - a;
    if (deg == 1)
        return {a, b};
    const QPointF c1 = ctrl[1];
    const bool right = cross(chord, c1 - a) > 0;
    if (deg == 2) {
        hull.append(a);
        if (right)
            hull.append(c1);
        hull.append(b);
        if (!right)
            hull.append(c1);
        return hull;
    }
    // A cubic starts from the triangle of its ends and first control point; the second control
    // point l is then tested against each edge.
    QList<QPointF> h;
    h.append(a);
    if (right)
        h.append(c1);
    h.append(b);
    if (!right)
        h.append(c1);
    const QPointF l = ctrl[2];
    bool r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = cross(h[(i + 1) % 3] - h[i], l - h[i]) > 0;
    for (int i = 0; i < 3; ++i) {
        // Outside one edge only, l becomes a new corner on that edge. For (0,0), (1,1), (2,1),
        // (3,0) the triangle is (0,0), (1,1), (3,0), l = (2,1) is outside edge 1 and goes in at
        // index 2.
        if (r[i] && !r[(i + 2) % 3] && !r[(i + 1) % 3]) {
            h.insert(i + 1, l);
            break;
        }
        // Outside two neighbouring edges, l hides the corner they share and takes its place. If
        // neither case applies, l is inside and the triangle is the hull.
        if (r[i] && r[(i + 1) % 3]) {
            h[(i + 1) % 3] = l;
            break;
        }
    }
    return h;
}

QList<QPointF> PathSegment::intersections(const PathSegment& other) const
{
    int budget = kMaxClipSteps;
    return d->intersections(other, 0, &budget);
}

// Encloses this segment in a band around its chord and keeps the parameter range of other that can
// lie in it. Each recursive call swaps the two segments, so they are clipped in turn. The budget
// is shared by all branches, and lists from two halves are joined without removing equal points.
QList<QPointF> PathSegment::Private::intersections(const PathSegment& other, int depth, int* budget) const
{
    QList<QPointF> result;
    const PathSegment& self = *owner;
    if (!self.isValid() || !other.isValid())
        return result;
    // Non-finite geometry has no meaningful crossing, and the depth cap bounds the clipping of
    // coincident and degenerate pieces.
    if (depth > kMaxClipDepth || --*budget < 0 || !isFinite() || !other.d->isFinite())
        return result;
    const int d1 = self.degree();
    const int d2 = other.degree();
    if (!self.boundingRect().intersects(other.boundingRect()))
        return result;
    if (d1 == 1 && d2 == 1)
        return linesIntersection(other);

    // Signed limits of the band. A line keeps 0 and 0, and a quadratic reaches half the distance
    // of its control point.
    qreal dmin = 0;
    qreal dmax = 0;
    if (d1 == 2) {
        const QList<QPointF> ctrl = self.controlPoints();
        const qreal v = 0.5 * distanceFromChord(ctrl[1]);
        if (v <= 0)
            dmin = v;
        else
            dmax = v;
    } else if (d1 == 3) {
        const qreal e1 = distanceFromChord(first->controlPoint2());
        const qreal e2 = distanceFromChord(second->controlPoint1());
        // Tighter bounds for a cubic: 3/4 of the control distances when both lie on one side, 4/9
        // otherwise. Distances 4 and 8 give the band 0 to 6.
        const qreal f = e1 * e2 > 0 ? 0.75 : 4.0 / 9.0;
        dmin = f * qMin(0.0, qMin(e1, e2));
        dmax = f * qMax(0.0, qMax(e1, e2));
    }

    // Signed distance to a line is affine in the point, so the distances of other's control points
    // are themselves the control values of a Bezier curve. Spacing them evenly in x makes x equal
    // to other's parameter, and hull crossings can be read as parameters.
    const QList<QPointF> otherCtrl = other.controlPoints();
    PathSegment distanceCurve;
    if (d2 == 1)
        distanceCurve = PathSegment(QPointF(0, distanceFromChord(otherCtrl[0])),
                                    QPointF(1, distanceFromChord(otherCtrl[1])));
    else if (d2 == 2)
        distanceCurve = PathSegment(QPointF(0, distanceFromChord(otherCtrl[0])),
                                    QPointF(0.5, distanceFromChord(otherCtrl[1])),
                                    QPointF(1, distanceFromChord(otherCtrl[2])));
    else
        distanceCurve = PathSegment(QPointF(0, distanceFromChord(otherCtrl[0])),
                                    QPointF(1.0 / 3.0, distanceFromChord(otherCtrl[1])),
                                    QPointF(2.0 / 3.0, distanceFromChord(otherCtrl[2])),
                                    QPointF(1, distanceFromChord(otherCtrl[3])));

    const QList<QPointF> hull = distanceCurve.convexHull();
    const int n = hull.size();
    // Starts as an inverted, empty range that each crossing widens.
    qreal tmin = 1;
    qreal tmax = 0;
    bool upper = false;
    bool lower = false;
    for (int i = 1; i <= n; ++i) {
        const QPointF p1 = hull[i - 1];
        const QPointF p2 = hull[i % n];
        if ((p1.y() > dmax && p2.y() > dmax) || (p1.y() < dmin && p2.y() < dmin))
            continue;
        if (p1.x() == p2.x()) {
            const qreal ylo = qMin(p1.y(), p2.y());
            const qreal yhi = qMax(p1.y(), p2.y());
            if (ylo < dmax && dmax < yhi) {
                tmin = qMin(tmin, p1.x());
                tmax = qMax(tmax, p1.x());
                upper = true;
            } else if (ylo < dmin && dmin < yhi) {
                tmin = qMin(tmin, p1.x());
                tmax = qMax(tmax, p1.x());
                lower = true;
            }
        } else if (p1.y() == p2.y()) {
            if (p1.y() == dmin || p1.y() == dmax) {
                tmin = qMin(tmin, qMin(p1.x(), p2.x()));
                tmax = qMax(tmax, qMax(p1.x(), p2.x()));
                if (p1.y() == dmin)
                    lower = true;
                else
                    upper = true;
            }
        } else {
            const qreal m = (p2.y() - p1.y()) / (p2.x() - p1.x());
            const qreal k = p1.y() - m * p1.x();
            const qreal t1 = (dmax - k) / m;
            if (t1 >= 0 && t1 <= 1) {
                tmin = qMin(tmin, t1);
                tmax = qMax(tmax, t1);
                upper = true;
            }
            const qreal t2 = (dmin - k) / m;
            if (t2 >= 0 && t2 < 1) {
                tmin = qMin(tmin, t2);
                tmax = qMax(tmax, t2);
                lower = true;
            }
        }
    }

    // Clipping is kept only if the hull meets both limits and more than a fifth of the range goes.
    // A range of 0.1 to 0.95 removes just 0.15, so this segment is halved instead.
    if (!(upper && lower) || 1 - (tmax - tmin) <= 0.2) {
        const QPair<PathSegment, PathSegment> halves = self.splitAt(0.5);
        // A piece this short stands for a single point, and its midpoint is reported.
        if (chordLength() < 1e-5) {
            result.append(halves.first.second()->point());
            return result;
        }
        result += other.d->intersections(halves.first, depth + 1, budget);
        result += other.d->intersections(halves.second, depth + 1, budget);
    } else if (qAbs(tmin - tmax) < 1e-5) {
        result.append(other.pointAt(tmin));
    } else {
        const QPair<PathSegment, PathSegment> c12 = other.splitAt(tmin);
        // The second split works on the rest [tmin, 1], so tmax must be rescaled: 0.2 and 0.6 give
        // 0.4 / 0.8 = 0.5. The branch above has already taken equal values, so tmin is below 1
        // here.
        const QPair<PathSegment, PathSegment> c34 = c12.second.splitAt((tmax - tmin) / (1 - tmin));
        result += c34.first.d->intersections(self, depth + 1, budget);
    }
    return result;
}

} // namespace KStudio
