/*
 * Exercises Bezier3D, a chain of cubic segments through given points that is kept as sampled
 * positions. Points go in with a smoothing value, then initialize or setClosed computes two
 * control points and 102 samples for each segment, and the tests read these back or ask for a
 * position or angle by percent. Clearing the points leaves the computed samples in place until the
 * next recompute, so the order of calls matters. Expected positions come from a separate Bernstein
 * evaluation, from worked control points or from the input points themselves.
 */
#include "libcommon/curves/Bezier3D.h"
#include "testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

::testing::AssertionResult near(const QVector3D& a, const QVector3D& b, float tolerance = 1e-4f)
{
    // Written as "within tolerance" so that a NaN coordinate fails: its length is NaN, and a
    // comparison with NaN is false.
    if ((a - b).length() <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x() << ", " << a.y() << ", " << a.z()
                                         << ") vs (" << b.x() << ", " << b.y() << ", " << b.z()
                                         << ")";
}

bool finite(const QVector3D& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}

// Cubic Bezier evaluated from its Bernstein form.
QVector3D bernstein(const QVector3D& a, const QVector3D& b, const QVector3D& c, const QVector3D& d,
                    double t)
{
    const double u = 1.0 - t;
    // Works on one axis at a time in double and rounds to float once at the end, so the reference
    // adds little rounding error of its own to the comparison.
    auto axis = [&](float pa, float pb, float pc, float pd) {
        return float(u * u * u * pa + 3 * u * u * t * pb + 3 * u * t * t * pc + t * t * t * pd);
    };
    return QVector3D(axis(a.x(), b.x(), c.x(), d.x()), axis(a.y(), b.y(), c.y(), d.y()),
                     axis(a.z(), b.z(), c.z(), d.z()));
}

// Distance of p from the line through a and b.
float offLine(const QVector3D& p, const QVector3D& a, const QVector3D& b)
{
    // distanceToLine expects a unit direction, hence the normalizing. If a and b coincide the
    // direction is null, and Qt then returns the plain distance from p to a.
    return p.distanceToLine(a, (b - a).normalized());
}

const QVector<QVector3D> Three = {{0, 0, 0}, {10, 5, 1}, {20, 0, 2}};

// Closing comes last because setClosed recomputes the segments itself. It is refused for two
// points or fewer, so a caller passing closed can still get an open curve.
Bezier3D curveOf(const QVector<QVector3D>& points, double smoothing, bool closed = false)
{
    Bezier3D c;
    c.addPoints(points, smoothing);
    c.initialize();
    if (closed)
        c.setClosed(true);
    return c;
}

} // namespace

// An open curve of n points has n - 1 segments and a closed one has n, the extra one running from
// the last point back to the first. Samples and control points are flat lists, with 102 and 2
// entries for each segment.
TEST(Bezier3D, SegmentCountsAndSampleLayout)
{
    struct Case {
        const char* name;
        QVector<QVector3D> points;
        bool closed;
        int segments;
    } cases[] = {
        {"open, two points", {{0, 0, 0}, {1, 2, 3}}, false, 1},
        {"open, three points", Three, false, 2},
        {"closed, three points", Three, true, 3},
        {"closed, four points", {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, true, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Bezier3D c = curveOf(k.points, 0.7, k.closed);
        EXPECT_EQ(c.isClosed(), k.closed);
        ASSERT_EQ(c.segmentCount(), k.segments);
        EXPECT_EQ(c.curve()->size(), k.segments * Bezier3D::PointsPerSegment);
        EXPECT_EQ(c.bezierControlPoints()->size(), k.segments * 2);
        const int n = k.points.size();
        for (int s = 0; s < k.segments; ++s) {
            const QVector<QVector3D> seg = c.segmentPoints(s);
            ASSERT_EQ(seg.size(), Bezier3D::PointsPerSegment);
            EXPECT_EQ(seg.first(), k.points.at(s));
            // The modulo matters for the closing segment alone: with three points, segment 2 ends
            // at point 3 % 3 = 0.
            EXPECT_EQ(seg.last(), k.points.at((s + 1) % n));
            // The whole curve holds the segments one after another, joints twice.
            EXPECT_EQ(c.curve()->mid(s * Bezier3D::PointsPerSegment, Bezier3D::PointsPerSegment),
                      seg);
        }
    }
}

TEST(Bezier3D, OpenCurveOfThreePoints)
{
    Bezier3D c = curveOf(Three, 1.0);
    EXPECT_EQ(c.curve()->size(), 204);
    EXPECT_EQ(c.bezierControlPoints()->size(), 4);
    // Index 101 is the last sample of the first segment and 102 the first of the second, so the
    // shared point is stored twice.
    EXPECT_EQ(c.curve()->at(101), Three.at(1));
    EXPECT_EQ(c.curve()->at(102), Three.at(1));
}

// Three points closed give segments 0 to 1, 1 to 2 and 2 to 0, so the last sample of the curve is
// the first point again.
TEST(Bezier3D, ClosedCurveReturnsToTheFirstPoint)
{
    Bezier3D c = curveOf(Three, 1.0, true);
    ASSERT_EQ(c.segmentCount(), 3);
    EXPECT_EQ(c.segmentPoints(2).first(), Three.at(2));
    EXPECT_EQ(c.segmentPoints(2).last(), Three.at(0));
    EXPECT_EQ(c.curve()->last(), Three.at(0));
}

// The control points are read back from the curve, so this checks the sampling and not how the
// controls were derived; DerivedControlPoints covers that. Sample i lies at t = i / 101, which
// puts sample 0 at t = 0 and sample 101 at t = 1.
TEST(Bezier3D, SamplesFollowTheCubicAtEqualSteps)
{
    const QVector<QVector3D> points = {{0, 0, 0}, {3, 7, -2}, {9, 1, 4}, {12, 12, 12}, {-5, 2, 1}};
    for (double smoothing : {0.0, 0.5, 1.0, 1.7}) {
        SCOPED_TRACE(smoothing);
        Bezier3D c = curveOf(points, smoothing);
        for (int s = 0; s < c.segmentCount(); ++s) {
            const QVector3D c1 = c.bezierControlPoints()->at(2 * s);
            const QVector3D c2 = c.bezierControlPoints()->at(2 * s + 1);
            const QVector<QVector3D> seg = c.segmentPoints(s);
            for (int i = 0; i <= 100; ++i)
                ASSERT_TRUE(near(seg.at(i), bernstein(points[s], c1, c2, points[s + 1], i / 101.0),
                                 2e-4f))
                    << s << " " << i;
            // The last sample is compared exactly, without tolerance, since neighbouring segments
            // have to meet in the very same point.
            EXPECT_EQ(seg.at(101), points[s + 1]);
        }
    }
}

// In these rows the first control is start plus a quarter of (end - previous) times the smoothing,
// and the second is end minus a quarter of (next - start) times the smoothing. For the corner that
// is (1,0,0) + (1,1,0) / 4 * 0.5 = (1.125, 0.125, 0). The repeated neighbour gives 1 + 2 / 4 =
// 1.5. The rows do not show how chords of unequal length are weighted.
TEST(Bezier3D, DerivedControlPoints)
{
    struct Case {
        const char* name;
        QVector3D previous, start, end, next;
        double smoothing;
        QVector3D first, second;
    } cases[] = {
        {"corner", {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, 0.5, {1.125f, 0.125f, 0},
         {1.125f, 0.875f, 0}},
        {"no smoothing", {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, 0.0, {1, 0, 0}, {1, 1, 0}},
        {"all in one place", {2, 2, 2}, {2, 2, 2}, {2, 2, 2}, {2, 2, 2}, 1.0, {2, 2, 2}, {2, 2, 2}},
        {"one repeated neighbour", {1, 0, 0}, {1, 0, 0}, {3, 0, 0}, {3, 0, 0}, 1.0, {1.5f, 0, 0},
         {2.5f, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Bezier3D c;
        // The list starts with one entry to show that the call appends its two controls and leaves
        // what is already there alone.
        QVector<QVector3D> out = {{9, 9, 9}};
        c.calculateControl(k.previous, k.start, k.end, k.next, out, k.smoothing);
        ASSERT_EQ(out.size(), 3);
        EXPECT_EQ(out.at(0), QVector3D(9, 9, 9));
        EXPECT_TRUE(near(out.at(1), k.first, 1e-6f));
        EXPECT_TRUE(near(out.at(2), k.second, 1e-6f));
    }
}

// With smoothing 0 the controls fall on the segment's own end points, which makes the cubic a
// straight line. The samples are still not evenly spaced along it: position follows 3t^2 - 2t^3,
// slow at both ends.
TEST(Bezier3D, ZeroSmoothingGivesStraightSegments)
{
    const QVector<QVector3D> points = {{0, 0, 0}, {5, 9, 1}, {-4, 3, 7}, {8, 8, 8}};
    for (bool closed : {false, true}) {
        Bezier3D c = curveOf(points, 0.0, closed);
        for (int s = 0; s < c.segmentCount(); ++s) {
            const QVector3D a = points.at(s);
            const QVector3D b = points.at((s + 1) % points.size());
            EXPECT_EQ(c.bezierControlPoints()->at(2 * s), a);
            EXPECT_EQ(c.bezierControlPoints()->at(2 * s + 1), b);
            for (const QVector3D& p : c.segmentPoints(s))
                ASSERT_LT(offLine(p, a, b), 1e-4f) << s;
        }
    }
}

// The points advance by the same step (2, 1, -1). Even the ends take a neighbour from the same
// line, since the first point's previous one is the last, so no control may leave it.
TEST(Bezier3D, CollinearEvenPointsKeepTheirControlsOnTheLine)
{
    const QVector<QVector3D> points = {{1, 1, 1}, {3, 2, 0}, {5, 3, -1}};
    Bezier3D c = curveOf(points, 1.0);
    for (const QVector3D& control : *c.bezierControlPoints())
        EXPECT_LT(offLine(control, points.first(), points.last()), 1e-5f);
    for (const QVector3D& p : *c.curve())
        ASSERT_LT(offLine(p, points.first(), points.last()), 1e-4f);
}

// The segment number is wrapped into the range of points first: for three points, 7 becomes 1 and
// -1 becomes 2. Previous is then one step back and next two steps on, wrapping again, so with two
// points next is the start itself. getPoints reads the control points directly and needs no
// initialize.
TEST(Bezier3D, NeighboursAreTakenCyclically)
{
    const QVector<QVector3D> p = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const struct {
        int n;
        int segment;
        int previous, start, end, next;
    } cases[] = {
        {3, 0, 2, 0, 1, 2}, {3, 1, 0, 1, 2, 0}, {3, 2, 1, 2, 0, 1},
        {3, -1, 1, 2, 0, 1}, {3, 7, 0, 1, 2, 0}, {2, 0, 1, 0, 1, 0}, {1, 0, 0, 0, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.n << " points, segment " << k.segment);
        Bezier3D c;
        c.addPoints(p.mid(0, k.n), 1.0);
        QVector3D previous, start, end, next;
        c.getPoints(k.segment, previous, start, end, next);
        EXPECT_EQ(previous, p.at(k.previous));
        EXPECT_EQ(start, p.at(k.start));
        EXPECT_EQ(end, p.at(k.end));
        EXPECT_EQ(next, p.at(k.next));
    }
    Bezier3D empty;
    // Filled with ones so that the zeros expected below prove that the call wrote to its outputs
    // even without points.
    QVector3D previous(1, 1, 1), start(1, 1, 1), end(1, 1, 1), next(1, 1, 1);
    empty.getPoints(0, previous, start, end, next);
    EXPECT_EQ(previous, QVector3D(0, 0, 0));
    EXPECT_EQ(next, QVector3D(0, 0, 0));
}

TEST(Bezier3D, PointAtPercent)
{
    Bezier3D c = curveOf(Three, 1.0);
    const QVector3D start = Three.at(0);
    const QVector3D end = Three.at(1);
    const struct {
        const char* name;
        int segment;
        double percent;
        QVector3D expected;
    } cases[] = {
        {"start", 0, 0.0, start},
        {"sample below", 0, 0.5, c.segmentPoints(0).at(51)},
        {"end", 0, 1.0, end},
        {"second segment end", 1, 1.0, Three.at(2)},
        {"beyond the end along the chord", 0, 1.2, start + (end - start) * 1.2f},
        {"before the start along the chord", 0, -0.5, start - (end - start) * 0.5f},
        {"segment past the last", 2, 0.5, Three.last()},
        {"negative segment", -1, 0.5, Three.first()},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_TRUE(near(c.pointAtPercent(k.segment, k.percent), k.expected));
    }
    // Set up after the loop so that the count covers the NaN query alone.
    tqtest::LogCapture log;
    EXPECT_EQ(c.pointAtPercent(0, std::numeric_limits<double>::quiet_NaN()), start);
    EXPECT_EQ(log.count(QtWarningMsg), 1);
}

TEST(Bezier3D, PointAtPercentWithoutSegments)
{
    Bezier3D c;
    c.initialize();
    EXPECT_EQ(c.pointAtPercent(0, 0.5), QVector3D(0, 0, 0));
    // A single point makes no segment, so the query returns that point whatever segment or percent
    // is asked for.
    c.addPoint({4, 5, 6}, 1.0);
    c.initialize();
    EXPECT_EQ(c.segmentCount(), 0);
    EXPECT_TRUE(c.curve()->isEmpty());
    EXPECT_EQ(c.pointAtPercent(0, 0.5), QVector3D(4, 5, 6));
    EXPECT_EQ(c.pointAtPercent(3, 2.0), QVector3D(4, 5, 6));

    // clear() keeps the computed segments while the control points are gone.
    Bezier3D d = curveOf(Three, 1.0);
    // Segment 5 is out of range and falls back to the control points, which are gone, so it gives
    // zero. Segment 0 still answers from its samples until initialize rebuilds from the empty
    // list.
    d.clear();
    EXPECT_EQ(d.segmentCount(), 2);
    EXPECT_EQ(d.pointAtPercent(5, 0.5), QVector3D(0, 0, 0));
    EXPECT_EQ(d.pointAtPercent(0, 1.0), Three.at(1));
    d.initialize();
    EXPECT_EQ(d.segmentCount(), 0);
}

// Angles are in degrees in the xy plane: the first row changes z and still expects 0. Growing y
// reads as 270, as if y pointed down the screen.
TEST(Bezier3D, AngleAtPercent)
{
    const struct {
        const char* name;
        QVector<QVector3D> points;
        double degrees;
    } cases[] = {
        {"along x", {{0, 0, 0}, {10, 0, 5}, {20, 0, 0}}, 0.0},
        {"along y", {{0, 0, 0}, {0, 10, 0}, {0, 20, 0}}, 270.0},
        {"against x", {{20, 0, 0}, {10, 0, 0}, {0, 0, 0}}, 180.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Bezier3D c = curveOf(k.points, 0.0);
        EXPECT_NEAR(c.angleAtPercent(0.5), k.degrees, 1e-6);
        EXPECT_NEAR(c.angleAtPercent(1, 0.5), k.degrees, 1e-6);
    }

    Bezier3D c = curveOf(Three, 1.0);
    EXPECT_EQ(c.angleAtPercent(0.0), 0.0);
    EXPECT_EQ(c.angleAtPercent(1, 0.0), 0.0);
    const double atEnd = c.angleAtPercent(1.0);
    EXPECT_NEAR(atEnd, c.angleAtPercent(1, 1.0), 1e-9);
    // The whole-curve form answers percents outside 0 to 1, and NaN, with the angle at the end.
    // The form that takes a segment treats NaN differently, as the checks below show: 0 and a
    // warning.
    for (double outside : {-0.5, 1.5, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(c.angleAtPercent(outside), atEnd) << outside;

    tqtest::LogCapture log;
    EXPECT_EQ(c.angleAtPercent(2, 0.5), 0.0);
    EXPECT_EQ(c.angleAtPercent(-1, 0.5), 0.0);
    EXPECT_EQ(c.angleAtPercent(0, std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(log.count(QtWarningMsg), 3);
    EXPECT_EQ(Bezier3D().angleAtPercent(0.5), 0.0);
    // A curve of no length has no direction: 0 rather than NaN.
    Bezier3D still = curveOf({{1, 1, 1}, {1, 1, 1}}, 1.0);
    EXPECT_EQ(still.angleAtPercent(0.5), 0.0);
    EXPECT_EQ(still.angleAtPercent(0, 0.5), 0.0);
}

// setClosed recomputes even when it refuses to close, so two points get their one open segment
// without initialize.
TEST(Bezier3D, SetClosedNeedsMoreThanTwoPointsAndRecomputes)
{
    const struct {
        int points;
        bool closes;
        int segmentsClosed;
    } cases[] = {{0, false, 0}, {1, false, 0}, {2, false, 1}, {3, true, 3}, {4, true, 4}};
    const QVector<QVector3D> p = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.points);
        Bezier3D c;
        c.addPoints(p.mid(0, k.points), 1.0);
        c.setClosed(true); // recomputes without initialize()
        EXPECT_EQ(c.isClosed(), k.closes);
        EXPECT_EQ(c.segmentCount(), k.segmentsClosed);
        c.setClosed(false);
        EXPECT_FALSE(c.isClosed());
        // The max covers the empty curve, where points - 1 would be -1.
        EXPECT_EQ(c.segmentCount(), std::max(k.points - 1, 0));
    }
}

TEST(Bezier3D, AddPointsReplacesAndPointersFollowChanges)
{
    Bezier3D c;
    BaseCurve* curve = &c;
    // Both pointers are taken before there is any data and must still see the later contents, so
    // the curve has to keep the same vector objects and change them in place.
    QVector<QVector3D>* controls = curve->controlPoints();
    QVector<QVector3D>* samples = curve->curve();
    curve->addPoint({1, 1, 1}, 0.0);
    curve->addPoints(Three, 1.0);
    // addPoints drops the point added just before, while the addPoint calls further down append: 3
    // + 2 points make 4 segments, 4 * 102 = 408 samples.
    EXPECT_EQ(*controls, Three);
    curve->initialize();
    EXPECT_EQ(samples->size(), 204);
    curve->addPoint({30, 5, 0}, 0.0);
    curve->addPoint({40, 0, 0}, 1.0);
    curve->initialize();
    EXPECT_EQ(samples->size(), 408);
    // Each segment takes the smoothing of its start point: the segment from the point added
    // with smoothing 0 is straight.
    EXPECT_EQ(curve->bezierControlPoints()->at(6), QVector3D(30, 5, 0));
    EXPECT_EQ(curve->bezierControlPoints()->at(7), QVector3D(40, 0, 0));
    // Index 4 is the first control of segment 2, which starts at a point with smoothing 1, so it
    // must have moved off that point.
    EXPECT_NE(curve->bezierControlPoints()->at(4), Three.at(2));
}

// Coinciding points give chords of length zero, where a division by length would yield NaN or
// infinity. The two-point input stays open in both rounds because setClosed refuses it.
TEST(Bezier3D, RepeatedPointsStayFinite)
{
    const QVector<QVector<QVector3D>> inputs = {
        {{1, 1, 1}, {1, 1, 1}},
        {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}},
        {{0, 0, 0}, {2, 2, 0}, {2, 2, 0}, {4, 0, 0}},
    };
    for (const QVector<QVector3D>& points : inputs) {
        for (bool closed : {false, true}) {
            SCOPED_TRACE(testing::Message() << points.size() << (closed ? " closed" : " open"));
            Bezier3D c = curveOf(points, 1.0, closed);
            for (const QVector3D& p : *c.curve())
                ASSERT_TRUE(finite(p));
            for (const QVector3D& p : *c.bezierControlPoints())
                ASSERT_TRUE(finite(p));
            EXPECT_TRUE(std::isfinite(c.angleAtPercent(0.5)));
            EXPECT_TRUE(std::isfinite(c.angleAtPercent(0, 0.5)));
            EXPECT_TRUE(std::isfinite(c.angleAtPercent(1.0)));
            EXPECT_TRUE(finite(c.pointAtPercent(0, 1.5)));
        }
    }
}
