/*
 * Compares BSpline, a natural cubic spline through weighted samples, with values worked out by
 * hand. Points are added up to a capacity set by the constructor or init, prepare solves for the
 * second derivatives, and get or get_stateful then evaluates the curve. The two queries must
 * agree: get looks up the interval afresh, while get_stateful starts from the one it remembers.
 * Outside the samples the curve goes on as a straight line, and with fewer than three points the
 * result is 0.
 */
#include "libcommon/curves/BSpline.h"
#include "testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Sizes the spline to the samples, adds them and then calls prepare, without which the second
// derivatives would not be solved. y must be at least as long as x, since the loop indexes both by
// x's length.
BSpline weightedSpline(const std::vector<double>& x, const std::vector<double>& y, double weight)
{
    BSpline s(int(x.size()));
    for (size_t i = 0; i < x.size(); ++i)
        s.add_point(x[i], y[i], weight);
    s.prepare();
    return s;
}

struct ValueCase {
    double x;
    double expected;
};

} // namespace

// With unit spacing and zero curvature at the ends, the middle equation is 4 * M1 = 6 * (0 - 2 +
// 0), so M1 = -3. Halfway along, the chord gives 0.5 and the curvature adds 3 / 16, which makes
// 0.6875. The slope at the first sample is 1 + 3 / 6 = 1.5, hence -1.5 at x = -1.
TEST(BSpline, ThreePointsWithUnitWeightAreTheNaturalSpline)
{
    const BSpline s = weightedSpline({0, 1, 2}, {0, 1, 0}, 1.0);
    EXPECT_DOUBLE_EQ(s.secondDerivativeAt(0), 0.0);
    EXPECT_DOUBLE_EQ(s.secondDerivativeAt(1), -3.0);
    EXPECT_DOUBLE_EQ(s.secondDerivativeAt(2), 0.0);

    const ValueCase cases[] = {
        {0.5, 0.6875}, {1.5, 0.6875}, {1.0, 1.0}, {0.0, 0.0},
        // Straight continuation outside the samples; the last position uses the right-hand line.
        {-1.0, -1.5}, {3.0, -1.5}, {2.0, 0.0},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR(s.get(c.x), c.expected, 1e-12);
        EXPECT_NEAR(s.get_stateful(c.x), c.expected, 1e-12);
    }
}

// The weight divides the curvature term inside a segment: 0.5 + 0.1875 / 10 = 0.51875. The array
// constructor prepares the spline itself, so it can be queried at once.
TEST(BSpline, ArrayConstructorDampsCurvatureWithWeightTen)
{
    const double x[] = {0, 1, 2};
    const double y[] = {0, 1, 0};
    const BSpline s(3, x, y);
    EXPECT_EQ(s.pointCount(), 3);
    EXPECT_DOUBLE_EQ(s.weightAt(1), 10.0);
    const ValueCase cases[] = {
        {0.5, 0.51875}, {1.5, 0.51875}, {1.0, 1.0},
        // The ends keep the unweighted slopes of the natural spline.
        {-1.0, -1.5}, {3.0, -1.5},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR(s.get(c.x), c.expected, 1e-12);
    }
}

TEST(BSpline, FourPointsSolveTheTridiagonalSystem)
{
    const BSpline s = weightedSpline({0, 1, 2, 3}, {0, 1, 0, 1}, 1.0);
    const double expected[] = {0.0, -4.0, 4.0, 0.0};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(s.secondDerivativeAt(i), expected[i], 1e-12) << i;
    EXPECT_NEAR(s.get(1.5), 0.5, 1e-12);
    // The curve passes through every sample.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(s.get(i), s.valueAt(i), 1e-12) << i;
}

TEST(BSpline, FewerThanThreePointsGiveZero)
{
    struct Case {
        const char* name;
        int points;
    } cases[] = {{"none", 0}, {"one", 1}, {"two", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Room for five, so the zeros below come from the number of points held and not from a
        // lack of capacity.
        BSpline s(5);
        for (int i = 0; i < c.points; ++i)
            s.add_point(i, 7.0 + i, 1.0);
        s.prepare();
        for (double x : {-2.0, 0.0, 0.5, 1.0, 9.0}) {
            EXPECT_EQ(s.get(x), 0.0);
            EXPECT_EQ(s.get_stateful(x), 0.0);
        }
    }

    const double x[] = {0, 1};
    const double y[] = {4, 5};
    BSpline two;
    two.init(2, x, y);
    EXPECT_EQ(two.pointCapacity(), 0);
    EXPECT_EQ(two.pointCount(), 0);
    EXPECT_EQ(two.get(0.5), 0.0);
}

// Capacity changes only for a count above 2, and only upwards: after 6, asking for 4 keeps 6, and
// 8 grows it. Held points are dropped and the remembered interval reset in every step, including
// those that leave the capacity alone.
TEST(BSpline, InitSizesOnlyForMoreThanTwoPointsAndDropsHeldPoints)
{
    BSpline s;
    EXPECT_EQ(s.pointCapacity(), 0);
    s.add_point(0, 0, 1); // no room yet: ignored
    EXPECT_EQ(s.pointCount(), 0);

    const struct {
        int n;
        int capacity;
    } steps[] = {{-3, 0}, {0, 0}, {2, 0}, {6, 6}, {4, 6}, {8, 8}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.n);
        s.add_point(0, 0, 1);
        s.init(step.n);
        EXPECT_EQ(s.pointCapacity(), step.capacity);
        EXPECT_EQ(s.pointCount(), 0);
        EXPECT_EQ(s.rememberedInterval(), -1);
    }
}

// Unlike init with a count alone, init with two pairs refuses the data and leaves the held points
// and their solution in use. It still forgets the remembered interval.
TEST(BSpline, TwoPairInitKeepsThePointsHeld)
{
    BSpline s = weightedSpline({0, 1, 2}, {0, 1, 0}, 1.0);
    s.get_stateful(0.5);
    EXPECT_EQ(s.rememberedInterval(), 0);
    const double x[] = {5, 6};
    const double y[] = {1, 1};
    s.init(2, x, y);
    EXPECT_EQ(s.rememberedInterval(), -1);
    EXPECT_EQ(s.pointCount(), 3);
    EXPECT_NEAR(s.get(0.5), 0.6875, 1e-12);
}

TEST(BSpline, PointsBeyondCapacityAreIgnored)
{
    BSpline s(3);
    for (int i = 0; i < 6; ++i)
        s.add_point(i, i * i, 1.0);
    EXPECT_EQ(s.pointCount(), 3);
    EXPECT_EQ(s.pointCapacity(), 3);
    EXPECT_DOUBLE_EQ(s.positionAt(2), 2.0);
    EXPECT_DOUBLE_EQ(s.valueAt(2), 4.0);
    // An index past the held points reads as 0.
    EXPECT_EQ(s.positionAt(3), 0.0);
}

// Before prepare the second derivatives in new arrays count as zero, which leaves the plain chord:
// 0.5 at x = 0.5, against 0.6875 once solved.
TEST(BSpline, QueriesBeforePrepareOnFreshArraysAreStraight)
{
    BSpline s(3);
    s.add_point(0, 0, 1);
    s.add_point(1, 1, 1);
    s.add_point(2, 0, 1);
    EXPECT_NEAR(s.get(0.5), 0.5, 1e-12);
    s.prepare();
    EXPECT_NEAR(s.get(0.5), 0.6875, 1e-12);
}

// The sweeps run past both ends, -1 and 8, so the straight continuations are compared too. Small
// steps test moving to a neighbouring interval in either direction, large ones test skipping
// several.
TEST(BSpline, StatefulLookupMatchesBisection)
{
    BSpline s = weightedSpline({-1, 0, 0.5, 2, 3.5, 4, 7, 8}, {3, -1, 2, 2, 0, 5, 1, 1}, 1.0);
    struct Sweep {
        const char* name;
        double from;
        double to;
        double step;
    } sweeps[] = {
        {"ascending small steps", -2.0, 9.0, 0.01},
        {"descending small steps", 9.0, -2.0, -0.013},
        {"large jumps", -2.0, 9.0, 2.7},
    };
    for (const Sweep& sweep : sweeps) {
        SCOPED_TRACE(sweep.name);
        s.prepare(); // forgets the interval of the previous sweep
        int n = 0;
        for (double x = sweep.from; sweep.step > 0 ? x <= sweep.to : x >= sweep.to;
             x += sweep.step, ++n)
            ASSERT_NEAR(s.get_stateful(x), s.get(x), 1e-12) << x;
        // Guards against a sweep whose loop hardly runs. The large jumps make five steps, from -2
        // to 8.8.
        EXPECT_GT(n, 3);
    }
    // Exactly on a knot both lookups give the sample.
    s.prepare();
    for (double x : {0.0, 0.5, 2.0, 3.5, 4.0, 7.0})
        EXPECT_NEAR(s.get_stateful(x), s.get(x), 1e-12) << x;
}

TEST(BSpline, StatefulLookupKeepsTheIntervalAtItsUpperKnot)
{
    BSpline s = weightedSpline({0, 1, 2, 3}, {0, 1, 0, 1}, 1.0);
    s.get_stateful(0.5);
    EXPECT_EQ(s.rememberedInterval(), 0);
    // A query on the upper knot stays in interval 0, while bisection puts x = 1 in interval 1.
    // Both are correct, as the two segments share that sample.
    EXPECT_NEAR(s.get_stateful(1.0), 1.0, 1e-12);
    EXPECT_EQ(s.rememberedInterval(), 0);
    s.get_stateful(1.5);
    EXPECT_EQ(s.rememberedInterval(), 1);
    s.get_stateful(2.5);
    EXPECT_EQ(s.rememberedInterval(), 2);
    s.get_stateful(0.2);
    EXPECT_EQ(s.rememberedInterval(), 0);
    s.prepare();
    EXPECT_EQ(s.rememberedInterval(), -1);
}

// The index is the left end of the interval and is held within 0 to n - 2, so for five points 8
// and 99 both give 3. A position on an inner knot belongs to the interval on its right.
TEST(BSpline, BisectionFindsTheIntervalOfEachQuery)
{
    const double xs[] = {0, 1, 2, 4, 8};
    const struct {
        int n;
        double x;
        int index;
    } cases[] = {
        {5, -3.0, 0}, {5, 0.0, 0}, {5, 0.9, 0}, {5, 1.0, 1}, {5, 3.0, 2},
        {5, 4.0, 3},  {5, 8.0, 3}, {5, 99.0, 3}, {2, 3.0, 0}, {0, 3.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " " << c.x);
        // A start value that no case expects, so an index left unwritten would fail, even for n =
        // 0.
        int index = -7;
        BSpline::bsearch(c.n, xs, c.x, &index);
        EXPECT_EQ(index, c.index);
    }
    BSpline::bsearch(5, xs, 1.0, nullptr); // no target: nothing written, no crash
}

TEST(BSpline, InvalidIntervalOrMissingArraysAreHarmless)
{
    const BSpline s = weightedSpline({0, 1, 2}, {0, 1, 0}, 1.0);
    EXPECT_EQ(s.interpolation(0.5, -1, 0.0), 0.0);
    // Three points have intervals 0 and 1, so 2 is the first invalid one.
    EXPECT_EQ(s.interpolation(0.5, 2, 0.0), 0.0);
    EXPECT_EQ(BSpline().extrapolation_left(-1.0), 0.0);
    EXPECT_EQ(BSpline().extrapolation_right(5.0), 0.0);

    tqtest::LogCapture log;
    BSpline missing(4, nullptr, nullptr);
    EXPECT_EQ(missing.pointCount(), 0);
    EXPECT_EQ(missing.get(1.0), 0.0);
    EXPECT_EQ(log.count(QtWarningMsg), 1);
}

TEST(BSpline, RepeatedPositionsGiveFiniteValues)
{
    struct Case {
        const char* name;
        std::vector<double> x;
        std::vector<double> y;
        double at;        // a repeated position
        double expected;  // the later of its samples
    } cases[] = {
        {"inner pair", {0, 1, 1, 2}, {0, 1, 2, 0}, 1.0, 2.0},
        {"first pair", {0, 0, 1, 2}, {5, 1, 2, 0}, 0.0, 1.0},
        {"last pair", {0, 1, 2, 2}, {0, 1, 2, 3}, 2.0, 3.0},
        {"all equal", {3, 3, 3}, {1, 2, 3}, 3.0, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BSpline s = weightedSpline(c.x, c.y, 1.0);
        for (int i = 0; i < s.pointCount(); ++i)
            EXPECT_TRUE(std::isfinite(s.secondDerivativeAt(i))) << i;
        // The step 0.125 is exact in binary, so x lands exactly on the repeated positions, where a
        // zero-width interval could divide by zero.
        for (double x = -1.0; x <= 4.0; x += 0.125) {
            EXPECT_TRUE(std::isfinite(s.get(x))) << x;
            EXPECT_TRUE(std::isfinite(s.get_stateful(x))) << x;
        }
        // The value is compared for a position strictly between the ends; in the other rows the
        // repeated position touches an end, and finiteness is what they test.
        if (c.at > c.x.front() && c.at < c.x.back()) {
            EXPECT_NEAR(s.get(c.at), c.expected, 1e-12);
        }
    }
}

// An unusable weight drops the curvature term, leaving the chord's 0.5 halfway. Each of the three
// points logs one warning, so the capture has to exist before the spline is built.
TEST(BSpline, NonPositiveWeightReadsAsTheStraightSegment)
{
    for (double weight : {0.0, -2.0, std::nan("")}) {
        SCOPED_TRACE(weight);
        tqtest::LogCapture log;
        const BSpline s = weightedSpline({0, 1, 2}, {0, 1, 0}, weight);
        EXPECT_EQ(log.count(QtWarningMsg), 3);
        EXPECT_NEAR(s.get(0.5), 0.5, 1e-12);
        EXPECT_NEAR(s.get(1.5), 0.5, 1e-12);
        EXPECT_NEAR(s.get(1.0), 1.0, 1e-12);
    }
}

TEST(BSpline, CopiesAreIndependent)
{
    BSpline a = weightedSpline({0, 1, 2}, {0, 1, 0}, 1.0);
    BSpline b = a;
    // Drops the points of a. If b shared its arrays or its count with a, the checks on b below
    // would fail.
    a.init(3);
    EXPECT_EQ(a.pointCount(), 0);
    EXPECT_EQ(b.pointCount(), 3);
    EXPECT_NEAR(b.get(0.5), 0.6875, 1e-12);
}
