/*
 * Exercises a 3D curve that interpolates weighted control points with one spline per axis, all
 * read at a shared parameter. Most tests add points, choose open or closed, call initialize() and
 * read the samples through curve(). Control points and samples are separate state: an edit leaves
 * the samples stale until initialize(), update() or getCurvePoints() computes them again. Closing
 * the curve shifts its parameter range, since copies of the points are placed before and after the
 * real ones.
 */
#include "libcommon/curves/BSpline3D.h"
#include "testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Five points whose z rises from 0 to 4, so a mixed-up axis or order shows. Open, they span
// parameters 0 to 4; closed, the extra segment back to the start makes it 4 to 9.
const QVector<QVector3D> Square = {
    {0, 0, 0}, {10, 0, 1}, {10, 10, 2}, {0, 10, 3}, {-5, 5, 4},
};

// Gives every point the same weight and does not compute the curve; callers still have to do that.
void addAll(BSpline3D& c, const QVector<QVector3D>& points, double weight = 1.0)
{
    for (const QVector3D& p : points)
        c.addPoint(p, weight);
}

// Takes the splines' own parameter, which begins at 4 on a closed curve. eval() differs: it takes
// an offset from startParameter().
QVector3D splinesAt(const BSpline3D& c, double parameter)
{
    return QVector3D(float(c.coordinateSpline(0).get(parameter)),
                     float(c.coordinateSpline(1).get(parameter)),
                     float(c.coordinateSpline(2).get(parameter)));
}

::testing::AssertionResult near(const QVector3D& a, const QVector3D& b, float tolerance = 1e-4f)
{
    // Compares the distance between the points, not each coordinate. A NaN coordinate makes the
    // comparison false, so it fails here too.
    if ((a - b).length() <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x() << ", " << a.y() << ", " << a.z()
                                         << ") vs (" << b.x() << ", " << b.y() << ", " << b.z()
                                         << ")";
}

int wrap(int k, int n)
{
    // C++ keeps the sign of the dividend in %, so a second step is needed: for k = -4 and n = 3,
    // -4 % 3 is -1, adding 3 gives 2, and 2 % 3 stays 2. n must be positive.
    return ((k % n) + n) % n;
}

} // namespace

TEST(BSpline3D, DefaultSamplingFollowsTheSplines)
{
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        BSpline3D c;
        addAll(c, Square);
        c.setClosed(closed);
        c.initialize();
        const QVector<QVector3D>& samples = *c.curve();
        ASSERT_EQ(samples.size(), 500);
        EXPECT_EQ(c.startParameter(), closed ? 4.0 : 0.0);
        EXPECT_EQ(c.endParameter(), closed ? 9.0 : 4.0);

        EXPECT_TRUE(near(samples.first(), splinesAt(c, c.startParameter())));
        EXPECT_TRUE(near(samples.first(), Square.first()));
        if (closed) {
            EXPECT_TRUE(near(samples.last(), splinesAt(c, c.endParameter())));
            EXPECT_TRUE(near(samples.last(), Square.first())); // the loop closes
        } else {
            EXPECT_EQ(samples.last(), Square.last());
        }
        // 500 samples have 499 gaps between them, so sample i lies i/499 of the way along. Closed,
        // sample 250 sits at 4 + 5 * 250 / 499, about 6.505.
        const double span = c.endParameter() - c.startParameter();
        for (int i : {1, 77, 250, 498}) {
            const double parameter = c.startParameter() + span * i / 499.0;
            EXPECT_TRUE(near(samples.at(i), splinesAt(c, parameter))) << i;
        }
    }
}

// With one or two control points there is no spline to evaluate: the samples are plain copies of
// the points, and both parameters stay 0 even when the curve is closed.
TEST(BSpline3D, FewControlPointsRepeatThemselves)
{
    const QVector3D p0(1, 2, 3);
    const QVector3D p1(-4, 5, 6);
    struct Case {
        const char* name;
        QVector<QVector3D> points;
        int samples;
        // Half the sample count, rounded down: 500 gives 250, 7 gives 3, and 1 gives 0, so a
        // single sample holds P(1). With one control point it equals the sample count, so P(1) is
        // never expected.
        int split; // first index that holds P(1)
    } cases[] = {
        {"one point", {p0}, 500, 500},
        {"two points", {p0, p1}, 500, 250},
        {"two points, odd count", {p0, p1}, 7, 3},
        {"two points, one sample", {p0, p1}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool closed : {false, true}) {
            BSpline3D curve;
            curve.setNumOfPoints(c.samples);
            curve.setClosed(closed);
            addAll(curve, c.points);
            curve.initialize();
            const QVector<QVector3D>& samples = *curve.curve();
            ASSERT_EQ(samples.size(), c.samples);
            for (int i = 0; i < c.samples; ++i)
                ASSERT_EQ(samples.at(i), i < c.split ? p0 : p1) << i;
            EXPECT_EQ(curve.startParameter(), 0.0);
            EXPECT_EQ(curve.endParameter(), 0.0);
        }
    }
}

TEST(BSpline3D, NoControlPointsLeaveTheSamplesAlone)
{
    BSpline3D c;
    c.initialize();
    EXPECT_TRUE(c.curve()->isEmpty());
    // With no samples there is nothing to index, so the answer is the origin.
    EXPECT_EQ(c.pointAtPercent(0, 0.5), QVector3D(0, 0, 0));
    EXPECT_EQ(c.boundingRect(), QRectF(0, 0, 0, 0));

    addAll(c, {{1, 1, 1}, {2, 2, 2}, {3, 1, 0}});
    c.initialize();
    // A copy, because curve() points at the live samples and comparing those with themselves would
    // prove nothing.
    const QVector<QVector3D> before = *c.curve();
    c.remove_all();
    c.initialize();
    // initialize() without control points returns the old samples untouched, so a curve emptied by
    // remove_all() still shows its last shape.
    EXPECT_EQ(*c.curve(), before);
    EXPECT_TRUE(c.getControlPoints().isEmpty());
    EXPECT_TRUE(c.getWeights().isEmpty());
}

TEST(BSpline3D, ClosedCurveWrapsFourPointsOnEachSide)
{
    for (int n : {3, 4, 5, 7}) {
        SCOPED_TRACE(n);
        BSpline3D c;
        // Each axis gets its own scale or sign and each point its own weight, so a swapped axis or
        // a shifted index cannot pass unnoticed.
        for (int i = 0; i < n; ++i)
            c.addPoint(QVector3D(i + 1, 10 * (i + 1), -(i + 1)), 2.0 + i);
        c.setClosed(true);
        c.initialize();
        EXPECT_EQ(c.startParameter(), 4.0);
        EXPECT_EQ(c.endParameter(), n + 4.0);
        for (int axis = 0; axis < 3; ++axis) {
            const BSpline& s = c.coordinateSpline(axis);
            ASSERT_EQ(s.pointCount(), n + 8);
            for (int j = 0; j < n + 8; ++j) {
                // The first four and last four entries are copies; the n real points sit between
                // them. For n = 5, j = 0 maps to wrap(-4, 5) = 1, j = 4 to point 0 and j = 9 to
                // point 0 again. With n = 3 the four copies run past a whole round of points.
                const bool wrapped = j < 4 || j >= n + 4;
                const int index = wrap(j - 4, n);
                const QVector3D p = c.getControlPoints().at(index);
                const float coordinate = axis == 0 ? p.x() : axis == 1 ? p.y() : p.z();
                EXPECT_EQ(s.positionAt(j), double(j));
                EXPECT_EQ(s.valueAt(j), double(coordinate)) << axis << " " << j;
                // Copies carry a fixed weight of 10, whatever the weight of the point they repeat.
                EXPECT_EQ(s.weightAt(j), wrapped ? 10.0 : 2.0 + index);
            }
        }
        for (QVector3D p : *c.curve())
            ASSERT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z()));
    }
}

TEST(BSpline3D, ClosedCurveOfThreePointsLeadsWithTheLastPoint)
{
    const QVector<QVector3D> p = {{0, 0, 0}, {4, 0, 1}, {2, 3, 2}};
    BSpline3D c;
    addAll(c, p);
    c.setClosed(true);
    c.initialize();

    // Parameters 0..10: P2 P0 P1 P2 | P0 P1 P2 | P0 P1 P2 P0; the curve spans 4..7.
    const int order[] = {2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0};
    // eval() adds the start parameter itself, so j = 0 passes -4 and reaches the leading copies
    // outside the visible curve.
    for (int j = 0; j < 11; ++j)
        EXPECT_TRUE(near(c.eval(j - c.startParameter()), p.at(order[j]))) << j;
    EXPECT_EQ(c.startParameter(), 4.0);
    EXPECT_EQ(c.endParameter(), 7.0);
    EXPECT_TRUE(near(c.curve()->first(), p.at(0)));
    EXPECT_TRUE(near(c.curve()->last(), p.at(0)));
    // One third of 500 samples truncates to index 166, at parameter 4 + 3 * 166 / 499, about
    // 4.998. That is just short of P1 at 5, hence the wider tolerance.
    EXPECT_TRUE(near(c.pointAtPercent(0, 1.0 / 3.0), p.at(1), 0.1f));
}

TEST(BSpline3D, PointAtPercentPicksTheSampleBelow)
{
    BSpline3D c;
    addAll(c, Square);
    c.initialize();
    const QVector<QVector3D>& samples = *c.curve();
    // The index is the percent times the sample count, truncated and held to the last sample:
    // 0.999 * 500 = 499.5 gives 499, 0.0021 * 500 = 1.05 gives 1, and 1.0 would give 500 but stops
    // at 499.
    const struct {
        double percent;
        int index;
    } cases[] = {{0.0, 0}, {0.5, 250}, {0.999, 499}, {1.0, 499}, {0.0021, 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.percent);
        tqtest::LogCapture log;
        // The leading 3 has no effect on the result: point3DAtPercent() has no such argument and
        // gives the same sample.
        EXPECT_EQ(c.pointAtPercent(3, k.percent), samples.at(k.index));
        EXPECT_EQ(c.point3DAtPercent(k.percent), samples.at(k.index));
        EXPECT_EQ(log.count(QtWarningMsg), 0);
    }
}

TEST(BSpline3D, PercentOutsideTheCurveWarnsAndGivesTheOrigin)
{
    BSpline3D c;
    addAll(c, Square);
    c.initialize();
    // NaN is false in every ordered comparison, so a check for "below 0 or above 1" alone would
    // let it through. The huge values must be refused before any conversion to an integer index,
    // which would be undefined for them.
    for (double percent : {1.5, -0.1, -1e300, std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(percent);
        tqtest::LogCapture log;
        EXPECT_EQ(c.pointAtPercent(0, percent), QVector3D(0, 0, 0));
        EXPECT_EQ(c.point3DAtPercent(percent), QVector3D(0, 0, 0));
        EXPECT_EQ(log.warnings(),
                  QStringList({"BSpline3D::pointAtPercent accepts only values between 0 and 1",
                               "BSpline3D::point3DAtPercent accepts only values between 0 and 1"}));
    }
}

// The rectangle grows from the origin rather than from the first sample, and z plays no part.
// Points (5, 2) and (10, 4) therefore give a rectangle from (0, 0) to (10, 4).
TEST(BSpline3D, BoundingRectAlwaysHoldsTheOrigin)
{
    struct Case {
        const char* name;
        QVector<QVector3D> points;
        QRectF expected;
    } cases[] = {
        {"away from the origin", {{5, 2, 9}, {10, 4, -9}}, QRectF(0, 0, 10, 4)},
        {"around the origin", {{-3, -2, 0}, {4, 1, 0}}, QRectF(-3, -2, 7, 3)},
        {"below and left", {{-6, -1, 0}, {-2, -8, 0}}, QRectF(-6, -8, 6, 8)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        BSpline3D c;
        // Two control points over ten samples give five copies of each, so the expected edges are
        // exact and free of spline overshoot.
        c.setNumOfPoints(10);
        addAll(c, k.points);
        c.initialize();
        EXPECT_EQ(c.boundingRect(), k.expected);
    }
}

TEST(BSpline3D, SampleCountIsTheCallersToSet)
{
    const QVector<QVector3D> p = {{0, 0, 0}, {1, 2, 0}, {3, 3, 3}};
    const struct {
        int samples;
        bool closed;
    } cases[] = {{0, false}, {1, false}, {1, true}, {2, false}, {37, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.samples << (k.closed ? " closed" : " open"));
        BSpline3D c;
        addAll(c, p);
        c.setClosed(k.closed);
        c.setNumOfPoints(k.samples);
        // setNumOfPoints() resizes the samples at once; their values only become meaningful after
        // initialize().
        EXPECT_EQ(c.curve()->size(), k.samples);
        c.initialize();
        ASSERT_EQ(c.curve()->size(), k.samples);
        if (k.samples > 0) {
            const QVector3D last = c.curve()->last();
            // This covers a single sample as well: on an open curve it holds the last control
            // point, not the first.
            EXPECT_TRUE(near(last, k.closed ? p.first() : p.last()));
            EXPECT_EQ(c.pointAtPercent(0, 1.0), last);
        } else {
            EXPECT_EQ(c.pointAtPercent(0, 1.0), QVector3D(0, 0, 0));
        }
    }

    tqtest::LogCapture log;
    BSpline3D c;
    // A negative count is refused with one warning and the default of 500 stays in force.
    c.setNumOfPoints(-4);
    EXPECT_EQ(log.count(QtWarningMsg), 1);
    EXPECT_EQ(c.getNumOfPoints(), 500);
    addAll(c, p);
    EXPECT_EQ(c.getCurvePoints().size(), 500);
}

TEST(BSpline3D, EditingChangesPointsButNotTheCurve)
{
    BSpline3D c;
    addAll(c, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, 3.0);
    c.initialize();
    const QVector<QVector3D> computed = *c.curve();

    // The edits run in order on one shared curve, so each row's expected points build on the row
    // before; moving or removing a row changes all that follow.
    struct Edit {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        bool (*apply)(BSpline3D&);
        bool accepted;
        QVector<QVector3D> points;
        QVector<double> weights;
    } edits[] = {
        {"insert at front", [](BSpline3D& b) { return b.insertPoint(0, {9, 9, 9}, 1.5); }, true,
         {{9, 9, 9}, {0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {1.5, 3, 3, 3}},
        {"insert at end", [](BSpline3D& b) { return b.insertPoint(4, {7, 7, 7}, 2.5); }, true,
         {{9, 9, 9}, {0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {7, 7, 7}}, {1.5, 3, 3, 3, 2.5}},
        {"insert past end", [](BSpline3D& b) { return b.insertPoint(6, {1, 1, 1}, 1); }, false,
         {{9, 9, 9}, {0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {7, 7, 7}}, {1.5, 3, 3, 3, 2.5}},
        {"remove first", [](BSpline3D& b) { return b.removePoint(0); }, true,
         {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {7, 7, 7}}, {3, 3, 3, 2.5}},
        {"remove missing", [](BSpline3D& b) { return b.removePoint(4); }, false,
         {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {7, 7, 7}}, {3, 3, 3, 2.5}},
        {"move", [](BSpline3D& b) { return b.movePoint(3, {1, -1, 0.5f}); }, true,
         {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {8, 6, 7.5f}}, {3, 3, 3, 2.5}},
        {"move negative index", [](BSpline3D& b) { return b.movePoint(-1, {1, 1, 1}); }, false,
         {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {8, 6, 7.5f}}, {3, 3, 3, 2.5}},
        {"set position", [](BSpline3D& b) { return b.setPointPosition(1, {5, 5, 5}); }, true,
         {{0, 0, 0}, {5, 5, 5}, {2, 0, 0}, {8, 6, 7.5f}}, {3, 3, 3, 2.5}},
        {"set missing", [](BSpline3D& b) { return b.setPointPosition(4, {5, 5, 5}); }, false,
         {{0, 0, 0}, {5, 5, 5}, {2, 0, 0}, {8, 6, 7.5f}}, {3, 3, 3, 2.5}},
    };
    // Inserting accepts an index equal to the size, which appends; the other edits need an
    // existing point. movePoint() adds an offset: (7, 7, 7) plus (1, -1, 0.5) gives (8, 6, 7.5). A
    // refused edit warns once and changes neither points nor weights.
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        tqtest::LogCapture log;
        EXPECT_EQ(e.apply(c), e.accepted);
        EXPECT_EQ(log.count(QtWarningMsg), e.accepted ? 0 : 1);
        EXPECT_EQ(c.getControlPoints(), e.points);
        EXPECT_EQ(c.getWeights(), e.weights);
        EXPECT_EQ(*c.curve(), computed);
    }

    // getCurvePoints() recomputes before it returns, which brings all the edits above into the
    // samples at once.
    const QVector<QVector3D> recomputed = c.getCurvePoints();
    EXPECT_NE(recomputed, computed);
    EXPECT_EQ(recomputed.last(), QVector3D(8, 6, 7.5f));
    EXPECT_EQ(c.getCurvePointsPtr(), c.curve());
    EXPECT_EQ(c.getControlPointsPtr(), c.controlPoints());
}

TEST(BSpline3D, InterfaceOperationsThisCurveDoesNotUse)
{
    auto spline = std::make_unique<BSpline3D>();
    BaseCurve* curve = spline.get();
    // Fetched before any point exists, yet it sees the later ones: the pointer leads to the
    // curve's live list and is owned by the curve.
    QVector<QVector3D>* controls = curve->controlPoints();
    curve->addPoint({1, 2, 3}, 1.0);
    curve->addPoints({{4, 5, 6}, {7, 8, 9}}, 1.0);
    EXPECT_EQ(controls->size(), 1); // addPoints adds nothing
    curve->clear();
    EXPECT_EQ(controls->size(), 1); // clear removes nothing
    EXPECT_EQ(curve->angleAtPercent(0, 0.3), 1.0);
    EXPECT_TRUE(curve->bezierControlPoints()->isEmpty());
    // Whatever a caller appends here is gone by the next call, so this list cannot be used to
    // store points.
    curve->bezierControlPoints()->append({1, 1, 1});
    EXPECT_TRUE(curve->bezierControlPoints()->isEmpty());
    EXPECT_FALSE(curve->isClosed());
    curve->setClosed(true);
    EXPECT_TRUE(curve->isClosed());
    EXPECT_TRUE(curve->curve()->isEmpty()); // setClosed does not recompute
    // A single control point is enough for update() to fill every sample.
    spline->update();
    EXPECT_EQ(curve->curve()->size(), 500);
}

TEST(BSpline3D, RepeatedControlPointsStayFinite)
{
    const QVector3D p(3, -2, 8);
    for (bool closed : {false, true}) {
        // At least three points, so the samples come from the splines and not from the plain
        // copies used for one or two. Equal neighbours have zero differences, and dividing by one
        // would spread NaN through the samples.
        for (int n : {3, 4, 9}) {
            SCOPED_TRACE(testing::Message() << n << (closed ? " closed" : " open"));
            BSpline3D c;
            c.setNumOfPoints(64);
            c.setClosed(closed);
            for (int i = 0; i < n; ++i)
                c.addPoint(p, 1.0);
            c.initialize();
            for (const QVector3D& s : *c.curve())
                ASSERT_TRUE(near(s, p));
        }
    }
    // Neighbouring repeats in an otherwise ordinary curve.
    BSpline3D c;
    addAll(c, {{0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {2, 0, 0}});
    c.initialize();
    for (const QVector3D& s : *c.curve())
        ASSERT_TRUE(std::isfinite(s.x()) && std::isfinite(s.y()) && std::isfinite(s.z()));
}
