// Segment geometry against independent numerics (Bernstein evaluation, Gauss-Legendre arc
// length, sampled nearest points and extrema), the exact rules of boxes, raising to cubics and
// splitting, and bounded time on non-finite geometry.

#include "libkinetstudio/shapes/PathPoint.h"
#include "libkinetstudio/shapes/PathSegment.h"
#include "libkinetstudio/shapes/PathSegmentPrivate.h"

#include <QElapsedTimer>
#include <QTransform>
#include <QtMath>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace KStudio;

namespace {

// The control points as a plain list, and the curve evaluated in the Bernstein basis.
std::vector<QPointF> controls(const PathSegment& s)
{
    // The list runs from start node to end node, so its size less one is the degree. The
    // references below take these points from the segment and share none of its evaluation code.
    const QList<QPointF> c = s.controlPoints();
    return std::vector<QPointF>(c.begin(), c.end());
}

// The inner loop builds the binomial coefficient step by step: for n = 3 and i = 2 it goes 1, 3,
// 3. At t = 0 and t = 1 the factor pow(0, 0) is 1, so the curve's end points come out without a
// special case.
QPointF bernstein(const std::vector<QPointF>& c, double t)
{
    const int n = int(c.size()) - 1;
    QPointF p(0, 0);
    for (int i = 0; i <= n; ++i) {
        double binomial = 1;
        for (int k = 1; k <= i; ++k)
            binomial = binomial * (n - k + 1) / k;
        p += binomial * std::pow(1 - t, n - i) * std::pow(t, i) * c[i];
    }
    return p;
}

// The derivative of a curve of degree n is a curve of degree n - 1 whose controls are n times the
// differences of neighbours. For (0, 0), (50, 80), (100, 0) these are (100, 160) and (100, -160).
// A line leaves one constant vector. At least two control points are needed.
QPointF derivative(const std::vector<QPointF>& c, double t)
{
    const int n = int(c.size()) - 1;
    std::vector<QPointF> d;
    for (int i = 0; i < n; ++i)
        d.push_back(n * (c[i + 1] - c[i]));
    return d.size() == 1 ? d[0] : bernstein(d, t);
}

// Arc length from a to b by 16-point Gauss-Legendre on 64 pieces.
double arcLength(const std::vector<QPointF>& c, double a = 0, double b = 1)
{
    // The rule is symmetric about 0, so just the positive nodes on [-1, 1] are listed and the loop
    // uses each with both signs. The listed weights add up to 1, which makes 2 with both signs,
    // the width of that interval.
    static const double x[8] = {0.0950125098376374, 0.2816035507792589, 0.4580167776572274, 0.6178762444026438,
                                0.7554044083550030, 0.8656312023878318, 0.9445750230732326, 0.9894009349916499};
    static const double w[8] = {0.1894506104550685, 0.1826034150449236, 0.1691565193950025, 0.1495959888165767,
                                0.1246289712555339, 0.0951585116824928, 0.0622535239386479, 0.0271524594117541};
    double total = 0;
    const int pieces = 64;
    for (int p = 0; p < pieces; ++p) {
        const double lo = a + (b - a) * p / pieces;
        const double hi = a + (b - a) * (p + 1) / pieces;
        const double mid = 0.5 * (lo + hi);
        // Nodes are scaled by half and shifted to mid to fit the piece; the same factor half has
        // to multiply the weight, or the sum would not be a length in the curve's units.
        const double half = 0.5 * (hi - lo);
        for (int i = 0; i < 8; ++i)
            for (double sign : {-1.0, 1.0}) {
                const QPointF d = derivative(c, mid + sign * half * x[i]);
                total += half * w[i] * std::hypot(d.x(), d.y());
            }
    }
    return total;
}

// Brute force over 20001 evenly spaced parameters, so the result is within about 0.00005 of a
// nearest parameter that it brackets. Squared distances are enough for comparing, and the strict
// less-than keeps the smallest t among equals.
double sampledNearest(const std::vector<QPointF>& c, const QPointF& p)
{
    double bestT = 0;
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i <= 20000; ++i) {
        const double t = i / 20000.0;
        const QPointF q = bernstein(c, t) - p;
        const double dd = q.x() * q.x() + q.y() * q.y();
        if (dd < best) {
            best = dd;
            bestT = t;
        }
    }
    return bestT;
}

// The arguments come in curve order: start, control, end. The control is stored as the incoming
// one of the second node, so code that looks for a quadratic's control on the first node alone
// would treat this segment as a line.
PathSegment quadWithSecondControl(const QPointF& a, const QPointF& c, const QPointF& b)
{
    auto* first = new PathPoint;
    first->setPoint(a);
    auto* second = new PathPoint;
    second->setPoint(b);
    second->setControlPoint1(c);
    return PathSegment(first, second);
}

// Two cubics and two quadratics, the last with its control on the second node. Lines are left out,
// because the tests check them against exact values.
std::vector<PathSegment> curves()
{
    std::vector<PathSegment> list;
    list.emplace_back(QPointF(0, 0), QPointF(30, 90), QPointF(70, -40), QPointF(100, 20));
    list.emplace_back(QPointF(10, 10), QPointF(200, 10), QPointF(-100, 60), QPointF(90, 60)); // a loop
    list.emplace_back(QPointF(0, 0), QPointF(50, 80), QPointF(100, 0));
    list.push_back(quadWithSecondControl(QPointF(-20, 5), QPointF(10, -60), QPointF(40, 30)));
    return list;
}

} // namespace

TEST(PathSegment, EvaluationAndSplitAgreeWithBernstein)
{
    for (const PathSegment& s : curves()) {
        const std::vector<QPointF> c = controls(s);
        EXPECT_EQ(s.pointAt(0), c.front());
        EXPECT_EQ(s.pointAt(1), c.back());
        for (double t : {0.1, 0.25, 0.5, 0.77, 0.9}) {
            const QPointF expected = bernstein(c, t);
            EXPECT_NEAR(s.pointAt(t).x(), expected.x(), 1e-9);
            EXPECT_NEAR(s.pointAt(t).y(), expected.y(), 1e-9);
            const QPair<PathSegment, PathSegment> parts = s.splitAt(t);
            EXPECT_EQ(parts.first.degree(), s.degree());
            // Parameter u of a part maps back to the whole curve: u * t on the first part, t + u *
            // (1 - t) on the second. With t = 0.25 and u = 0.8 these are 0.2 and 0.85.
            for (double u : {0.3, 0.8}) {
                const QPointF left = bernstein(c, u * t);
                const QPointF right = bernstein(c, t + u * (1 - t));
                EXPECT_NEAR(parts.first.pointAt(u).x(), left.x(), 1e-9);
                EXPECT_NEAR(parts.second.pointAt(u).y(), right.y(), 1e-9);
            }
        }
    }

    // A quadratic whose control is the second node's keeps it on each part's incoming side.
    const PathSegment incoming = quadWithSecondControl(QPointF(0, 0), QPointF(5, 10), QPointF(10, 0));
    // Halving takes midpoints of the control legs: (0, 0) to (5, 10) gives (2.5, 5), and (5, 10)
    // to (10, 0) gives (7.5, 5).
    const QPair<PathSegment, PathSegment> halves = incoming.splitAt(0.5);
    EXPECT_FALSE(halves.first.first()->activeControlPoint2());
    EXPECT_TRUE(halves.first.second()->activeControlPoint1());
    EXPECT_EQ(halves.first.second()->controlPoint1(), QPointF(2.5, 5));
    EXPECT_EQ(halves.second.second()->controlPoint1(), QPointF(7.5, 5));

    const PathSegment line(QPointF(0, 0), QPointF(10, 20));
    EXPECT_EQ(line.pointAt(0.25), QPointF(2.5, 5));
    EXPECT_EQ(line.splitAt(1.5).first.second()->point(), QPointF(15, 30)) << "t is not clamped";
}

TEST(PathSegment, LengthsAgreeWithGaussLegendre)
{
    for (const PathSegment& s : curves()) {
        const std::vector<QPointF> c = controls(s);
        const double exact = arcLength(c);
        // The allowance is 0.01 % of the length plus a fixed 0.02, so a curve 100 long may be off
        // by 0.03. At both ends lengthAt has to match exactly, without any tolerance.
        EXPECT_NEAR(s.length(0.005), exact, 0.01 * exact / 100 + 0.02);
        EXPECT_EQ(s.lengthAt(0, 0.005), 0.0);
        EXPECT_EQ(s.lengthAt(1, 0.005), s.length(0.005));
        EXPECT_NEAR(s.lengthAt(0.4, 0.005), arcLength(c, 0, 0.4), 0.02);
        // The returned parameter is turned back into a length by the independent integral, so the
        // check is on the distance travelled, to 0.2 % of the full length, and not on t itself.
        const double t = s.paramAtLength(0.3 * exact, 0.001);
        EXPECT_NEAR(arcLength(c, 0, t), 0.3 * exact, 0.002 * exact);
        EXPECT_EQ(s.paramAtLength(exact * 1.5, 0.001), 1.0);
    }
    const PathSegment line(QPointF(0, 0), QPointF(3, 4));
    struct Case {
        double length;
        double param;
    };
    // The line is 5 long, so 2.5 is reached halfway. Lengths beyond the end give 1, zero and
    // negative ones give 0.
    for (const Case& c : {Case{2.5, 0.5}, Case{10, 1}, Case{0, 0}, Case{-1, 0}})
        EXPECT_EQ(line.paramAtLength(c.length, 0.001), c.param) << c.length;
    EXPECT_EQ(PathSegment(QPointF(1, 1), QPointF(1, 1)).paramAtLength(1, 0.001), 1.0) << "zero-length line";
    EXPECT_EQ(PathSegment().length(0.005), 0.0);
    // An invalid segment answers 0 even for a positive length, unlike the zero-length line above,
    // which answers 1.
    EXPECT_EQ(PathSegment().paramAtLength(5, 0.001), 0.0);
}

TEST(PathSegment, NearestPointAgreesWithSampling)
{
    const std::vector<QPointF> probes = {QPointF(50, 50), QPointF(-20, 0), QPointF(120, 30), QPointF(40, 35),
                                         QPointF(60, -30)};
    for (const PathSegment& s : curves()) {
        const std::vector<QPointF> c = controls(s);
        for (const QPointF& p : probes) {
            const double t = s.nearestPoint(p);
            const double expected = sampledNearest(c, p);
            const QPointF a = bernstein(c, t) - p;
            const QPointF b = bernstein(c, expected) - p;
            // Distances are compared, not parameters: two places on a curve can be almost equally
            // near to a probe, and either is a right answer. The parameter itself is checked
            // below, for a point lying on the curve.
            EXPECT_NEAR(std::hypot(a.x(), a.y()), std::hypot(b.x(), b.y()), 1e-3) << p.x() << "," << p.y();
        }
        // A point on the curve gives back its parameter.
        EXPECT_NEAR(s.nearestPoint(s.pointAt(0.37)), 0.37, 1e-6);
    }
    const PathSegment line(QPointF(0, 0), QPointF(10, 0));
    EXPECT_EQ(line.nearestPoint(QPointF(-5, 3)), 0.0);
    EXPECT_EQ(line.nearestPoint(QPointF(15, 3)), 1.0);
    EXPECT_EQ(line.nearestPoint(QPointF(4, 3)), 0.4);
    // The result -1 lies outside the range 0 to 1 and so tells an invalid segment apart from a hit
    // at the start.
    EXPECT_EQ(PathSegment().nearestPoint(QPointF(1, 1)), -1.0);
    // Start point and an inner candidate equally near: the start wins.
    const PathSegment arch(QPointF(0, 0), QPointF(0, 10), QPointF(10, 10), QPointF(10, 0));
    // The curve leaves its start straight along y while the probe lies level with it on the x
    // axis, so the condition for an inner nearest point already holds at t = 0.
    EXPECT_EQ(arch.nearestPoint(QPointF(-1000, 0)), 0.0);
}

TEST(PathSegment, BoxesFollowTheirExactRules)
{
    const PathSegment flat(QPointF(0, 5), QPointF(10, 5));
    // A horizontal or vertical line would have a box of zero height or width; that side is widened
    // to 0.1. The curve box and the control point box follow the same rule.
    EXPECT_EQ(flat.boundingRect(), QRectF(0, 5, 10, 0.1));
    EXPECT_EQ(flat.controlPointRect(), QRectF(0, 5, 10, 0.1));
    const PathSegment flatCubic(QPointF(0, 5), QPointF(3, 5), QPointF(7, 5), QPointF(10, 5));
    EXPECT_EQ(flatCubic.boundingRect().height(), 0.0) << "only lines are widened";
    EXPECT_EQ(flatCubic.controlPointRect().height(), 0.0);
    EXPECT_EQ(PathSegment(QPointF(2, 0), QPointF(2, 8)).boundingRect(), QRectF(2, 0, 0.1, 8));
    EXPECT_TRUE(PathSegment().boundingRect().isNull());

    // The curve box against dense sampling.
    for (const PathSegment& s : curves()) {
        const std::vector<QPointF> c = controls(s);
        // Starts as an empty box on the first point. Moving one edge leaves the opposite edge in
        // place, so the box grows to take in the samples and can fall short of the true extent
        // only by what lies between two of them.
        QRectF sampled(c.front(), QSizeF(0, 0));
        for (int i = 0; i <= 4000; ++i) {
            const QPointF p = bernstein(c, i / 4000.0);
            sampled.setLeft(qMin(sampled.left(), p.x()));
            sampled.setRight(qMax(sampled.right(), p.x()));
            sampled.setTop(qMin(sampled.top(), p.y()));
            sampled.setBottom(qMax(sampled.bottom(), p.y()));
        }
        const QRectF box = s.boundingRect();
        EXPECT_NEAR(box.left(), sampled.left(), 1e-3);
        EXPECT_NEAR(box.right(), sampled.right(), 1e-3);
        EXPECT_NEAR(box.top(), sampled.top(), 1e-3);
        EXPECT_NEAR(box.bottom(), sampled.bottom(), 1e-3);
    }
}

TEST(PathSegment, RaisingToCubicAndInterpolation)
{
    const PathSegment line = PathSegment(QPointF(0, 0), QPointF(10, 0)).toCubic();
    ASSERT_EQ(line.degree(), 3);
    // With these controls the raised line covers the same points but at other parameters: at t =
    // 0.25 it is at x = 2.40625, where the plain line is at 2.5.
    EXPECT_EQ(line.first()->controlPoint2(), QPointF(3, 0));
    EXPECT_EQ(line.second()->controlPoint1(), QPointF(7, 0)) << "0.3 and 0.7 of the chord, not thirds";

    const PathSegment quad = PathSegment(QPointF(0, 0), QPointF(5, 10), QPointF(10, 0)).toCubic();
    // Raising a quadratic puts the new controls two thirds of the way from each end to the old
    // control (5, 10): about (3.33, 6.67) and (6.67, 6.67). This keeps the point at every t, which
    // the loop below samples.
    EXPECT_EQ(quad.first()->controlPoint2(), QPointF(10.0 / 3.0, 20.0 / 3.0));
    EXPECT_EQ(quad.second()->controlPoint1(), QPointF(5 + (1.0 / 3.0) * 5, 10 + (1.0 / 3.0) * -10));
    for (double t : {0.2, 0.5, 0.9}) {
        const QPointF a = quad.pointAt(t);
        const QPointF b = PathSegment(QPointF(0, 0), QPointF(5, 10), QPointF(10, 0)).pointAt(t);
        EXPECT_NEAR(a.x(), b.x(), 1e-12);
        EXPECT_NEAR(a.y(), b.y(), 1e-12);
    }
    EXPECT_FALSE(PathSegment().toCubic().isValid());

    // The parameter must lie strictly between 0 and 1. At either end the middle point has no
    // influence on the curve, so no control point could be solved for.
    for (double t : {0.0, 1.0, -0.5, 1.5})
        EXPECT_FALSE(PathSegment::interpolate(QPointF(0, 0), QPointF(5, 5), QPointF(10, 0), t).isValid()) << t;
    // A quadratic passing (3, 4) at t = 0.3 needs its control at x = (3 - 0.09 * 10) / 0.42 = 5
    // and y = 4 / 0.42, about 9.52.
    const PathSegment through = PathSegment::interpolate(QPointF(0, 0), QPointF(3, 4), QPointF(10, 0), 0.3);
    EXPECT_NEAR(through.pointAt(0.3).x(), 3, 1e-12);
    EXPECT_NEAR(through.pointAt(0.3).y(), 4, 1e-12);

    EXPECT_TRUE(PathSegment() == PathSegment());
    EXPECT_FALSE(PathSegment() == PathSegment(QPointF(0, 0), QPointF(1, 1)));
    // Two segments built separately have different node objects, so equality here rests on the
    // values of the nodes and not on their addresses.
    EXPECT_TRUE(PathSegment(QPointF(0, 0), QPointF(1, 1)) == PathSegment(QPointF(0, 0), QPointF(1, 1)));
    const PathSegment mapped = quad.mapped(QTransform::fromTranslate(1, 2));
    EXPECT_EQ(mapped.second()->controlPoint1(), quad.second()->controlPoint1() + QPointF(1, 2));
}

TEST(PathSegment, NonFiniteGeometryEndsInBoundedTime)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Besides NaN and infinity the list holds finite coordinates of 1e300, whose squares overflow
    // to infinity in a double. Loops that subdivide until an error is small enough must still end
    // on these.
    const std::vector<PathSegment> bad = {
        PathSegment(QPointF(0, 0), QPointF(3, 5), QPointF(7, 5), QPointF(nan, 0)), // a NaN node (control points refuse NaN)
        PathSegment(QPointF(0, 0), QPointF(inf, 5), QPointF(7, 5), QPointF(10, 0)),
        PathSegment(QPointF(0, 0), QPointF(5, -inf), QPointF(10, 0)),
        PathSegment(QPointF(0, 0), QPointF(1e300, 1e300), QPointF(-1e300, 1e300), QPointF(10, 0)),
    };
    const PathSegment crossing(QPointF(5, -10), QPointF(5, 10), QPointF(6, 10), QPointF(6, -10));
    QElapsedTimer clock;
    clock.start();
    for (const PathSegment& s : bad) {
        s.length(0.005);
        s.lengthAt(0.5, 0.005);
        s.paramAtLength(3, 0.001);
        // Most results are discarded, since the point is that the calls return. This one must
        // still be a usable parameter; a NaN would fail both comparisons.
        const qreal t = s.nearestPoint(QPointF(3, 3));
        EXPECT_TRUE(t >= 0 && t <= 1);
        s.intersections(crossing);
        // Intersections are tried in both directions, so the bad geometry appears once as the
        // segment called and once as the argument.
        crossing.intersections(s);
        s.isFlat(0.01);
        s.boundingRect();
    }
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_TRUE(bad[0].intersections(crossing).isEmpty());
}

TEST(PathSegment, IntersectionsHullsAndFlatness)
{
    const PathSegment a(QPointF(0, 0), QPointF(10, 10));
    const PathSegment b(QPointF(0, 10), QPointF(10, 0));
    const QList<QPointF> cross = a.intersections(b);
    ASSERT_EQ(cross.size(), 1);
    EXPECT_EQ(cross.first(), QPointF(5, 5));
    EXPECT_TRUE(a.intersections(PathSegment(QPointF(0, 1), QPointF(10, 11))).isEmpty()) << "parallel";
    // Lines lying on one another share a whole stretch, yet the result is an empty list, the same
    // as for parallel lines.
    EXPECT_TRUE(a.intersections(PathSegment(QPointF(2, 2), QPointF(8, 8))).isEmpty()) << "coincident";
    EXPECT_TRUE(a.intersections(PathSegment(QPointF(20, 0), QPointF(30, 10))).isEmpty()) << "boxes apart";

    // A curve crossing a line: every reported point lies on both.
    const PathSegment curve(QPointF(0, 0), QPointF(30, 90), QPointF(70, -40), QPointF(100, 20));
    const PathSegment level(QPointF(-10, 15), QPointF(110, 15.5));
    const QList<QPointF> hits = curve.intersections(level);
    ASSERT_FALSE(hits.isEmpty());
    for (const QPointF& p : hits) {
        // The level line rises by 0.5 over 120 units of x starting from (-10, 15), which gives its
        // height at the hit. The next check measures the distance from the hit to the nearest
        // point of the curve.
        EXPECT_NEAR(p.y(), 15 + 0.5 * (p.x() + 10) / 120, 0.05);
        EXPECT_LT(std::hypot(curve.pointAt(curve.nearestPoint(p)).x() - p.x(),
                             curve.pointAt(curve.nearestPoint(p)).y() - p.y()),
                  0.05);
    }

    const QList<QPointF> right = PathSegment(QPointF(0, 0), QPointF(5, 5), QPointF(10, 0)).convexHull();
    EXPECT_EQ(right, (QList<QPointF>{QPointF(0, 0), QPointF(5, 5), QPointF(10, 0)}));
    const QList<QPointF> left = PathSegment(QPointF(0, 0), QPointF(5, -5), QPointF(10, 0)).convexHull();
    // Both hulls start at the first node and turn the same way round. With the control on the
    // other side of the chord, that puts the end node before the control.
    EXPECT_EQ(left, (QList<QPointF>{QPointF(0, 0), QPointF(10, 0), QPointF(5, -5)}));
    // No control point lies inside the triangle of the other three, so all four are corners.
    EXPECT_EQ(curve.convexHull().size(), 4);

    EXPECT_TRUE(PathSegment().isFlat(0));
    EXPECT_TRUE(a.isFlat(0));
    EXPECT_FALSE(curve.isFlat(0.01));
    // Both controls are 0.001 off the chord, well under the tolerance of 0.01. Lines and the
    // invalid segment pass even with a tolerance of 0.
    EXPECT_TRUE(PathSegment(QPointF(0, 0), QPointF(3, 0.001), QPointF(7, 0.001), QPointF(10, 0)).isFlat(0.01));
}

TEST(PathSegment, AxisCrossings)
{
    // Calls the private implementation directly. Its constructor is given a pointer to a non-const
    // segment, hence the cast.
    auto roots = [](const PathSegment& s) { return PathSegment::Private(const_cast<PathSegment*>(&s), s.first(), s.second()).roots(); };
    // A curve that starts on the axis and then stays on one side of it counts as having no
    // crossing.
    EXPECT_TRUE(roots(PathSegment(QPointF(0, 0), QPointF(3, 5), QPointF(7, 2), QPointF(10, 1))).isEmpty());
    const QList<qreal> one = roots(PathSegment(QPointF(0, -10), QPointF(10, 10)));
    ASSERT_EQ(one.size(), 1);
    // The values are x coordinates, not curve parameters: this line crosses at t = 0.5, where x is
    // 5.
    EXPECT_DOUBLE_EQ(one.first(), 5.0);
    // A cubic crossing the axis three times: one chord crossing near each (a piece without an
    // extremum counts as flat, so the crossings are those of coarse chords).
    const PathSegment wave(QPointF(0, -10), QPointF(30, 40), QPointF(70, -40), QPointF(100, 10));
    const std::vector<QPointF> c = controls(wave);
    std::vector<double> exact;
    for (int i = 0; i < 100000; ++i) {
        const QPointF p = bernstein(c, i / 100000.0);
        const QPointF q = bernstein(c, (i + 1) / 100000.0);
        // A change of sign between neighbouring samples marks a crossing, recorded as the x of the
        // sample just before it. The steps are tiny against the tolerance of 10 used below.
        if ((p.y() < 0) != (q.y() < 0))
            exact.push_back(p.x());
    }
    const QList<qreal> three = roots(wave);
    ASSERT_EQ(exact.size(), 3u);
    ASSERT_EQ(three.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(three[i], exact[i], 10) << i;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QElapsedTimer clock;
    clock.start();
    // With a NaN end the list has to be empty. For the huge finite controls that follow, no result
    // is checked, just that the call returns in time.
    EXPECT_TRUE(roots(PathSegment(QPointF(0, -1), QPointF(3, 5), QPointF(7, 5), QPointF(nan, 1))).isEmpty());
    roots(PathSegment(QPointF(0, -1), QPointF(1e300, 1e300), QPointF(-1e300, -1e300), QPointF(10, 1)));
    EXPECT_LT(clock.elapsed(), 2000);
}
