// Nodes and the shape base: node flags and their invariants, effective control-point activity,
// node boxes and smoothness; shape transformations, anchors, dependees and the stroke model's
// reference count.

#include "libkinetstudio/shapes/BaseShape.h"
#include "libkinetstudio/shapes/PathPoint.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/shapes/ShapeStroke.h"

#include <QImage>
#include <QPainter>
#include <QtMath>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace KStudio;

namespace {

using P = PathPoint;

// One row of the table below: a node is built with start, given the control points chosen by cp1
// and cp2, then changed by act. The expected value is the full set of flags afterwards, so a flag
// wrongly kept fails a row just as one wrongly dropped does.
struct FlagCase {
    const char* name;
    P::PointProperties start;
    bool cp1;
    bool cp2;
    std::function<void(PathPoint&)> act;
    P::PointProperties expected;
};

// A shape that records its change hooks.
class RecordingShape : public PathShape {
public:
    // Both hooks write to one log, so their interleaving can be compared and not just their
    // counts; -1 stands for a notifyChanged call. Neither override calls the base version.
    void notifyChanged() override { log.push_back(-1); }
    void shapeChanged(ChangeType type, BaseShape* shape) override { log.push_back(int(type)); }
    std::vector<int> log;
};

// Makes the deletion of a stroke visible from outside. The counter is not owned and must outlive
// the stroke, because the destructor writes through the pointer.
class CountedStroke : public ShapeStroke {
public:
    explicit CountedStroke(int* deleted) : m_deleted(deleted) {}
    ~CountedStroke() override { ++*m_deleted; }

private:
    int* m_deleted;
};

} // namespace

TEST(PathPoint, FlagRulesKeepTheirInvariants)
{
    const std::vector<FlagCase> cases = {
        {"closed dropped without start or end", P::Plain, true, true,
         [](PathPoint& p) { p.setProperties(P::SubpathClosed | P::Smooth); }, P::Smooth},
        {"symmetric replaces smooth", P::Smooth, true, true, [](PathPoint& p) { p.setProperty(P::Symmetric); },
         P::Symmetric},
        {"symmetric refused with one control point", P::Plain, true, false,
         [](PathPoint& p) { p.setProperty(P::Symmetric); }, P::Plain},
        {"smooth refused at an open start", P::SubpathStart, true, true, [](PathPoint& p) { p.setProperty(P::Smooth); },
         P::SubpathStart},
        {"unset start keeps closed on a start-and-end node", P::SubpathStart | P::SubpathEnd | P::SubpathClosed, false,
         false, [](PathPoint& p) { p.unsetProperty(P::SubpathStart); }, P::SubpathEnd | P::SubpathClosed},
        {"unset start drops closed on a start node", P::SubpathStart | P::SubpathClosed, false, false,
         [](PathPoint& p) { p.unsetProperty(P::SubpathStart); }, P::Plain},
        {"unset end drops closed on an end node", P::SubpathEnd | P::SubpathClosed, false, false,
         [](PathPoint& p) { p.unsetProperty(P::SubpathEnd); }, P::Plain},
        {"unset closed drops smooth at an end", P::SubpathEnd | P::SubpathClosed | P::Smooth, true, true,
         [](PathPoint& p) { p.unsetProperty(P::SubpathClosed); }, P::SubpathEnd},
        {"a combined value is refused by setProperty", P::Plain, true, true,
         [](PathPoint& p) { p.setProperty(P::PointProperty(int(P::Smooth | P::SubpathStart))); }, P::Plain},
        {"the meaningless 4 is refused", P::Plain, true, true, [](PathPoint& p) { p.setProperty(P::PointProperty(4)); },
         P::Plain},
        {"reverse keeps start and drops 4", P::SubpathStart | P::PointProperty(4), false, false,
         [](PathPoint& p) { p.reverse(); }, P::SubpathStart},
    };
    for (const FlagCase& c : cases) {
        // The flags go in through the constructor, before a control point exists, and act runs
        // last, because some of the rules depend on which control points are present at that
        // moment.
        PathPoint p(nullptr, QPointF(1, 2), c.start);
        if (c.cp1)
            p.setControlPoint1(QPointF(0, 2));
        if (c.cp2)
            p.setControlPoint2(QPointF(2, 2));
        c.act(p);
        EXPECT_EQ(int(p.properties()), int(c.expected)) << c.name;
    }
}

TEST(PathPoint, EffectiveActivityAndControlPoints)
{
    PathPoint p(nullptr, QPointF(10, 10), P::SubpathStart);
    // The position is stored although an open start has no incoming segment. Activity follows from
    // the flags: closing the subpath below makes the same control point active without setting it
    // again.
    p.setControlPoint1(QPointF(5, 20));
    p.setControlPoint2(QPointF(15, 0));
    EXPECT_FALSE(p.activeControlPoint1());
    EXPECT_TRUE(p.activeControlPoint2());
    p.setProperty(P::SubpathClosed);
    EXPECT_TRUE(p.activeControlPoint1());
    EXPECT_TRUE(p.activeControlPoint2());

    p.setControlPoint1(QPointF(qQNaN(), 5));
    EXPECT_EQ(p.controlPoint1(), QPointF(5, 20)) << "a NaN control point is refused";

    PathPoint end(nullptr, QPointF(0, 0), P::SubpathEnd);
    end.setControlPoint2(QPointF(3, 3));
    EXPECT_FALSE(end.activeControlPoint2());
    EXPECT_EQ(end.controlPoint2(), QPointF(3, 3)) << "an inactive control point keeps its position";

    PathPoint r(nullptr, QPointF(0, 0));
    r.setControlPoint1(QPointF(-1, 0));
    // Reversing swaps the two sides of the node: the position (-1, 0) and its activity move
    // together from control point 1 to control point 2.
    r.reverse();
    EXPECT_FALSE(r.activeControlPoint1());
    EXPECT_TRUE(r.activeControlPoint2());
    EXPECT_EQ(r.controlPoint2(), QPointF(-1, 0));
}

TEST(PathPoint, BoxesAndSmoothness)
{
    PathPoint p(nullptr, QPointF(10, 10));
    EXPECT_EQ(p.boundingRect(true), QRectF(10, 10, 1, 1));
    p.setControlPoint1(QPointF(5, 20));
    // The node contributes a unit square from (10, 10) to (11, 11), the control point just its
    // position (5, 20). United they run from x 5 to 11 and from y 10 to 20, hence 6 by 10.
    EXPECT_EQ(p.boundingRect(false), QRectF(5, 10, 6, 10));

    PathShape shape;
    shape.setTransformation(QTransform::fromTranslate(100, 0));
    PathPoint owned(&shape, QPointF(10, 10));
    EXPECT_EQ(owned.boundingRect(true), QRectF(110, 10, 1, 1)) << "mapped to the document by its shape";

    // Incoming tangent of length 0: smooth when an outgoing one exists, not without.
    PathPoint zero(nullptr, QPointF(0, 0));
    zero.setControlPoint1(QPointF(0, 0));
    EXPECT_FALSE(zero.isSmooth(nullptr, nullptr));
    PathPoint next(nullptr, QPointF(5, 0));
    EXPECT_TRUE(zero.isSmooth(nullptr, &next));

    PathPoint line(nullptr, QPointF(0, 0));
    // Smoothness asks for opposite directions, not equal lengths: tangents of about 2.8 and 4.2
    // pass. Moving the outgoing one to (3, 2.9) turns it by about one degree, which is already too
    // much.
    line.setControlPoint1(QPointF(-2, -2));
    line.setControlPoint2(QPointF(3, 3));
    EXPECT_TRUE(line.isSmooth(nullptr, nullptr));
    line.setControlPoint2(QPointF(3, 2.9));
    EXPECT_FALSE(line.isSmooth(nullptr, nullptr));
}

TEST(PathPoint, EqualityAndIndexOrder)
{
    PathPoint a(nullptr, QPointF(1, 1));
    PathPoint b(nullptr, QPointF(1 + 5e-13, 1));
    EXPECT_TRUE(a == b);
    b.setPoint(QPointF(1 + 2e-12, 1));
    EXPECT_FALSE(a == b);
    PathPoint c(a);
    c.setActiveControlPoint1(true);
    EXPECT_FALSE(a == c) << "raw activity is compared";

    PathShape s1, s2;
    // Handles sort by shape address first, then by subpath index, then by point index. Where s1
    // and s2 lie is not known beforehand, so the lower one is picked at run time.
    PathShape* low = &s1 < &s2 ? &s1 : &s2;
    PathShape* high = low == &s1 ? &s2 : &s1;
    EXPECT_TRUE(PathPointData(low, {5, 5}) < PathPointData(high, {0, 0}));
    EXPECT_TRUE(PathPointData(low, {0, 9}) < PathPointData(low, {1, 0}));
    EXPECT_TRUE(PathPointData(low, {-1, -1}) < PathPointData(low, {0, 0}));
    EXPECT_TRUE(PathPointData(low, {1, 2}) == PathPointData(low, {1, 2}));
}

TEST(BaseShape, PositionAnchorsAndTransformations)
{
    RecordingShape shape;
    shape.moveTo(QPointF(0, 0));
    shape.lineTo(QPointF(40, 20));
    EXPECT_EQ(shape.size(), QSizeF(40, 20));

    // Nothing has cleared the log yet, so the check below also shows that building the path with
    // moveTo and lineTo calls neither hook.
    shape.setPosition(shape.position() + QPointF(1e-13, -1e-13));
    EXPECT_TRUE(shape.log.empty()) << "a position within 1e-12 changes nothing";

    QTransform rotation;
    rotation.rotate(30);
    shape.setTransformation(rotation);
    // Drops the entries of setTransformation, so the log compared below holds the calls of
    // setAbsolutePosition alone: a transformation change, then a position change, with
    // notifyChanged ahead of each shapeChanged.
    shape.log.clear();
    shape.setAbsolutePosition(QPointF(100, 50), BaseShape::Center);
    const QPointF centre = shape.absolutePosition(BaseShape::Center);
    EXPECT_NEAR(centre.x(), 100, 1e-9);
    EXPECT_NEAR(centre.y(), 50, 1e-9);
    EXPECT_EQ(shape.log, (std::vector<int>{-1, BaseShape::TransformationChanged, -1, BaseShape::PositionChanged}));
    EXPECT_EQ(shape.absolutePosition(BaseShape::Position(7)), shape.transformation().map(QPointF(0, 0)));

    const QTransform before = shape.transformation();
    QTransform m;
    m.scale(2, 3);
    m.rotate(10);
    shape.applyTransformation(m);
    shape.applyTransformation(m.inverted());
    const QTransform after = shape.transformation();
    EXPECT_NEAR(after.m11(), before.m11(), 1e-12);
    EXPECT_NEAR(after.m21(), before.m21(), 1e-12);
    EXPECT_NEAR(after.dx(), before.dx(), 1e-9);

    const QPointF p = shape.shapeToDocument(QPointF(7, 3));
    // The translation acts in document coordinates, after the shape's own rotation by 30 degrees.
    // Applied before that rotation, (5, -2) would move the point by about (5.33, 0.77) instead,
    // and both checks would fail.
    shape.applyAbsoluteTransformation(QTransform::fromTranslate(5, -2));
    EXPECT_NEAR(shape.shapeToDocument(QPointF(7, 3)).x(), p.x() + 5, 1e-9);
    EXPECT_NEAR(shape.shapeToDocument(QPointF(7, 3)).y(), p.y() - 2, 1e-9);

    shape.setTransformation(QTransform(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(shape.documentToShape(QPointF(3, 4)), QPointF(3, 4)) << "a singular matrix inverts to identity";
}

TEST(BaseShape, OutlineRectDependeesAndStroke)
{
    PathShape empty;
    EXPECT_EQ(empty.BaseShape::outlineRect(), QRectF(0, 0, 0.0001, 0.0001));

    PathShape a, b;
    EXPECT_FALSE(a.addDependee(nullptr));
    // The entry goes into b's list and leaves a's list empty. While it exists the reverse link is
    // refused, and adding a once more returns true but keeps a single entry.
    EXPECT_TRUE(b.addDependee(&a));
    EXPECT_FALSE(a.addDependee(&b)) << "no mutual dependence";
    EXPECT_TRUE(b.addDependee(&a));
    EXPECT_EQ(b.dependees().size(), 1);
    EXPECT_TRUE(a.dependees().isEmpty());
    b.removeDependee(&a);
    EXPECT_FALSE(b.hasDependee(&a));

    int deleted = 0;
    auto* model = new CountedStroke(&deleted);
    {
        PathShape first, second;
        first.setStroke(model);
        second.setStroke(model);
        EXPECT_EQ(model->useCount(), 2);
        // Gives up one of the two holds, so the model lives on. Leaving the block destroys second,
        // which releases the last hold and deletes the model; from then on just the counter may be
        // read.
        first.setStroke(nullptr);
        EXPECT_EQ(model->useCount(), 1);
        EXPECT_EQ(deleted, 0);
    }
    EXPECT_EQ(deleted, 1) << "the last holder deletes the model";
}

TEST(PathPoint, HandlesKeepTheirPixelSizeUnderZoom)
{
    PathPoint node(nullptr, QPointF(10, 10), P::SubpathStart);
    node.setControlPoint1(QPointF(0, 10)); // inactive at an open start
    node.setControlPoint2(QPointF(20, 10));
    QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // At this scale the node (10, 10) lands on pixel (20, 20), control point 2 on (40, 20) and
    // control point 1 on (0, 20), at the left border, hence the probe at x 1. With no pen, only
    // filled areas mark the image.
    painter.scale(2, 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    node.paint(painter, 3, P::AllPointTypes, true);
    EXPECT_EQ(painter.worldTransform(), QTransform::fromScale(2, 2)) << "the painter's transformation is restored";
    painter.end();
    EXPECT_GT(qAlpha(image.pixel(20, 20)), 0) << "node handle at the zoomed place";
    EXPECT_GT(qAlpha(image.pixel(40, 20)), 0) << "control point 2 handle";
    EXPECT_EQ(qAlpha(image.pixel(25, 20)), 0) << "a 3-pixel handle is not zoomed";
    EXPECT_EQ(qAlpha(image.pixel(1, 20)), 0) << "an inactive control point is not drawn in active mode";

    image.fill(Qt::transparent);
    // Beginning again resets the painter's state, so scale, pen and brush have to be set a second
    // time.
    painter.begin(&image);
    painter.scale(2, 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    node.paint(painter, 3, P::ControlPoint1, false);
    painter.end();
    EXPECT_GT(qAlpha(image.pixel(1, 20)), 0) << "all stored control points in inactive mode";
    EXPECT_EQ(qAlpha(image.pixel(20, 20)), 0) << "no node without Node";
}
