// Path shapes: building from commands and arcs, the outline and its flags, size and resize,
// boxes, hit tests, conversion from Qt paths, path text and node-type letters, segment lookup,
// filled-in control points and the arrows of a movement path.

#include "libkinetstudio/shapes/PathSegment.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/tests/PathTestSupport.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QtMath>
#include <gtest/gtest.h>

#include <vector>

using namespace KStudio;
using pathtest::addPolyline;
using pathtest::dump;

namespace {

// One quarter of a circle is drawn as one cubic whose control points sit 4/3 x tan(sweep / 4) x
// radius from its ends. With a 90 degree sweep that angle is 22.5, and the radius 50 matches the
// quarter arc in ArcsFollowTheirSweep.
constexpr double kKappa = 27.614237491539665; // 50 x 4/3 x tan(22.5 degrees)

// The tolerance applies to x and y separately, not to the distance between the points. A miss is
// recorded without ending the test, so later checks still run.
void expectNear(const QPointF& a, const QPointF& b, double eps, const char* what)
{
    EXPECT_NEAR(a.x(), b.x(), eps) << what;
    EXPECT_NEAR(a.y(), b.y(), eps) << what;
}

// Flattens a path to its element kinds so whole outlines can be compared in one go. A cubic takes
// three entries, one CurveToElement followed by two CurveToDataElement, so positions in the result
// are not node indices.
QVector<QPainterPath::ElementType> types(const QPainterPath& path)
{
    QVector<QPainterPath::ElementType> out;
    for (int i = 0; i < path.elementCount(); ++i)
        out << path.elementAt(i).type;
    return out;
}

} // namespace

TEST(PathShape, BuildingCommandsSetFlagsAndOutline)
{
    PathShape implicit;
    // A line with no moveTo before it gets a start node at (0, 0). In the dump, s and e mark the
    // first and last node of a subpath and c marks both ends of a closed one.
    implicit.lineTo(QPointF(5, 5));
    EXPECT_EQ(dump(implicit, 0), "0,0:s 5,5:e");

    // a-b closed, then a line on from a: the copy of a carries neither start nor end.
    PathShape shape;
    shape.moveTo(QPointF(0, 0));
    shape.lineTo(QPointF(10, 0));
    shape.close();
    shape.lineTo(QPointF(0, 10));
    ASSERT_EQ(shape.subpathCount(), 2);
    EXPECT_EQ(dump(shape, 0), "0,0:sc 10,0:ec");
    EXPECT_EQ(dump(shape, 1), "0,0: 0,10:e");
    const QPainterPath outline = shape.outline();
    using E = QPainterPath::ElementType;
    // moveTo a, lineTo b, the closing line back to a; Qt starts the next line from a itself.
    ASSERT_GE(outline.elementCount(), 4);
    EXPECT_EQ(outline.elementAt(0).type, E::MoveToElement);
    EXPECT_EQ(QPointF(outline.elementAt(2)), QPointF(0, 0));
    EXPECT_EQ(QPointF(outline.elementAt(outline.elementCount() - 1)), QPointF(0, 10));
    EXPECT_EQ(outline.elementAt(outline.elementCount() - 1).type, E::LineToElement);
    // Whatever Qt puts between the closing line and the final line may vary in number, so the loop
    // accepts extra elements as long as they sit on a. A fixed count would tie the test to how Qt
    // reopens a closed subpath.
    for (int i = 3; i < outline.elementCount() - 1; ++i)
        EXPECT_EQ(QPointF(outline.elementAt(i)), QPointF(0, 0)) << "no move away from a";

    PathShape curves;
    curves.moveTo(QPointF(0, 0));
    curves.curveTo(QPointF(0, 10), QPointF(10, 10), QPointF(10, 0));
    curves.lineTo(QPointF(20, 0));
    curves.curveTo(QPointF(25, 10), QPointF(30, 0));
    // The second curve has one control point but still appears as a cubic, because QPainterPath
    // stores quadratics that way. Element 5 is therefore its first control: one move, three
    // entries for the first curve and one line come before it.
    const QVector<E> expected = {E::MoveToElement, E::CurveToElement, E::CurveToDataElement, E::CurveToDataElement,
                                 E::LineToElement, E::CurveToElement, E::CurveToDataElement, E::CurveToDataElement};
    EXPECT_EQ(types(curves.outline()), expected);
    // The quadratic (20,0),(25,10),(30,0) as Qt raises it: controls at 2/3 towards (25, 10).
    expectNear(QPointF(curves.outline().elementAt(5)), QPointF(20 + 10.0 / 3, 20.0 / 3), 1e-9, "quad control");
}

TEST(PathShape, ArcsFollowTheirSweep)
{
    PathShape quarter;
    quarter.moveTo(QPointF(100, 0));
    // The current point is taken as the point at the start angle, so radius 50 and angle 0 put the
    // centre at (50, 0). y grows downwards, and a positive sweep climbs towards negative y, which
    // gives the end (50, -50).
    PathPoint* end = quarter.arcTo(50, 50, 0, 90);
    ASSERT_EQ(quarter.subpathPointCount(0), 2);
    expectNear(end->point(), QPointF(50, -50), 1e-12, "end");
    PathPoint* start = quarter.pointByIndex({0, 0});
    expectNear(start->controlPoint2(), QPointF(100, -kKappa), 1e-9, "first control");
    expectNear(end->controlPoint1(), QPointF(50 + kKappa, -50), 1e-9, "second control");

    struct Case {
        double sweep;
        int added;
    };
    // A sweep is cut into parts of at most 90 degrees and limited to one full turn. So 45 adds one
    // node, 180 adds two, and both 1000 and -450 stop at four. Unlimited, 1000 would need twelve
    // parts and end 280 degrees round instead of back at the start.
    for (const Case& c : {Case{180, 2}, Case{0, 0}, Case{1000, 4}, Case{-90, 1}, Case{-450, 4}, Case{45, 1}}) {
        PathShape shape;
        PathPoint* first = shape.moveTo(QPointF(100, 0));
        PathPoint* last = shape.arcTo(50, 50, 0, c.sweep);
        EXPECT_EQ(shape.subpathPointCount(0) - 1, c.added) << c.sweep;
        if (c.added == 0) {
            EXPECT_EQ(last, first) << "no arc returns its start node";
        }
        if (c.sweep == 1000)
            expectNear(last->point(), QPointF(100, 0), 1e-9, "full circle ends where it began");
    }

    // arcToCurve points lie on the ellipse (radial error well below 3e-4 r for 90 degree parts).
    PathShape probe;
    // Each part writes two controls and an end point, and a full turn has four parts, so twelve
    // slots are the most one call can fill. Here 300 degrees needs four parts and uses them all.
    QPointF out[12];
    const int count = probe.arcToCurve(80, 40, 30, 300, QPointF(80 * std::cos(M_PI / 6), -40 * std::sin(M_PI / 6)), out);
    EXPECT_EQ(count, 12);
    // The start point is the one at 30 degrees on an ellipse centred on the origin. That is why
    // dividing x by 80 and y by 40 below must give a length of 1 for any point on the curve.
    PathSegment part(QPointF(80 * std::cos(M_PI / 6), -40 * std::sin(M_PI / 6)), out[0], out[1], out[2]);
    for (double t = 0; t <= 1.0; t += 0.125) {
        const QPointF p = part.pointAt(t);
        const double r = std::hypot(p.x() / 80, p.y() / 40);
        EXPECT_NEAR(r, 1.0, 3e-4) << t;
    }

    PathShape closedStart;
    addPolyline(closedStart, {QPointF(10, 0), QPointF(20, 0), QPointF(20, 10)}, true);
    // With radius 10, starting from the first node (10, 0) puts the centre at the origin and the
    // end at (0, -10). Starting from the last node (20, 10) would end at (10, 0) instead, so the
    // end point shows which node was used.
    PathPoint* arcEnd = closedStart.arcTo(10, 10, 0, 90);
    expectNear(arcEnd->point(), QPointF(0, -10), 1e-9, "a closed subpath's arc starts at its first node");
}

TEST(PathShape, CloseMergeSizeAndBoxes)
{
    PathShape merge;
    // The last node is 5e-13 from the first, close enough to count as the same place. It is
    // dropped, and (10, 10) becomes the closed end. A single node stays open, and ends that lie
    // apart are closed with all three nodes kept.
    addPolyline(merge, {QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(5e-13, 0)}, false);
    merge.closeMerge();
    EXPECT_EQ(dump(merge, 0), "0,0:sc 10,0: 10,10:ec");
    PathShape single;
    single.moveTo(QPointF(3, 3));
    single.closeMerge();
    EXPECT_EQ(dump(single, 0), "3,3:se");
    PathShape apart;
    addPolyline(apart, {QPointF(0, 0), QPointF(10, 0), QPointF(10, 10)}, false);
    apart.closeMerge();
    EXPECT_TRUE(apart.isClosedSubpath(0));
    EXPECT_EQ(apart.subpathPointCount(0), 3);

    PathShape rect;
    addPolyline(rect, {QPointF(0, 0), QPointF(20, 0), QPointF(20, 10), QPointF(0, 10)}, true);
    EXPECT_EQ(rect.size(), QSizeF(20, 10));
    // A target width of 0 is raised to 1e-6 so that the matrix can still be inverted: 1e-6 / 20
    // for a 20 wide shape. The single point below has no width, and there the divisor is raised in
    // the same way, giving 2 / 1e-6.
    const QTransform m = rect.resizeMatrix(QSizeF(0, 10));
    EXPECT_DOUBLE_EQ(m.m11(), 1e-6 / 20);
    EXPECT_DOUBLE_EQ(m.m22(), 1.0);
    PathShape point;
    point.moveTo(QPointF(0, 0));
    EXPECT_DOUBLE_EQ(point.resizeMatrix(QSizeF(2, 3)).m11(), 2 / 1e-6);

    rect.setTransformation(QTransform::fromTranslate(100, 50));
    // The box is in document coordinates and reaches half a unit past the outline on each side.
    // The 20 x 10 rectangle moved to (100, 50) therefore starts at (99.5, 49.5) and measures 21 x
    // 11.
    const QRectF box = rect.boundingRect();
    EXPECT_NEAR(box.left(), 99.5, 1e-9);
    EXPECT_NEAR(box.top(), 49.5, 1e-9);
    EXPECT_NEAR(box.width(), 21, 1e-9);
    EXPECT_NEAR(box.height(), 11, 1e-9);

    PathShape scaled;
    addPolyline(scaled, {QPointF(10, 10), QPointF(30, 10), QPointF(30, 20)}, false);
    // The factors are 40 / 20 = 2 across and 5 / 10 = 0.5 down. They apply to the coordinates
    // themselves, so (10, 10) goes to (20, 5) and the corner of the shape's box does not stay in
    // place.
    scaled.setSize(QSizeF(40, 5));
    EXPECT_EQ(scaled.pointByIndex({0, 0})->point(), QPointF(20, 5)) << "scaled about the shape origin";
    EXPECT_EQ(scaled.size(), QSizeF(40, 5));
}

TEST(PathShape, HitTestsAndPointQueries)
{
    PathShape shape;
    addPolyline(shape, {QPointF(0, 0), QPointF(100, 0), QPointF(100, 100), QPointF(0, 100)}, true);
    // Both squares run in the same direction, so a winding fill would cover the inner one as well.
    // Only the odd-even rule leaves (1050, 50) outside.
    addPolyline(shape, {QPointF(25, 25), QPointF(75, 25), QPointF(75, 75), QPointF(25, 75)}, true);
    shape.setTransformation(QTransform::fromTranslate(1000, 0));
    EXPECT_TRUE(shape.hitTest(QPointF(1010, 10)));
    EXPECT_FALSE(shape.hitTest(QPointF(1050, 50))) << "the hole of the odd-even outline";
    EXPECT_FALSE(shape.hitTest(QPointF(10, 10)));

    PathPoint* node = shape.pointByIndex({0, 1});
    node->setControlPoint2(QPointF(200, 200));
    node->setControlPoint1(QPointF(300, 300));
    // hitTest above takes document points, but pointsAt works in the shape's own coordinates: the
    // shift by 1000 plays no part here. A hit on an active control point returns the node that
    // owns it.
    EXPECT_EQ(shape.pointsAt(QRectF(290, 290, 20, 20)), QList<PathPoint*>{node});
    PathPoint* end = shape.pointByIndex({1, 3});
    end->setControlPoint2(QPointF(500, 500));
    // Replacing the whole property set leaves control point 2 inactive although its coordinates
    // are still (500, 500). Code that reads a control point has to check that it is active first.
    end->setProperties(PathPoint::SubpathEnd);
    EXPECT_TRUE(shape.pointsAt(QRectF(490, 490, 20, 20)).isEmpty()) << "inactive control points are not hit";
    EXPECT_EQ(shape.pointsAt(QRectF(0, 0, 100, 100)).size(), 8) << "edges included, each node once";
    const QPolygonF triangle({QPointF(-1, -1), QPointF(150, -1), QPointF(-1, 150)});
    // The long edge is the line x + y = 149. Corners (100, 100) and (75, 75) sum to 200 and 150
    // and fall outside, which leaves three nodes of each square.
    EXPECT_EQ(shape.pointsAt(triangle).size(), 6);

    EXPECT_EQ(shape.pathPointIndex(end), PathPointIndex(1, 3));
    PathPoint stranger;
    // Failed lookups are reported by value: (-1, -1) for a node that is not in the shape, null for
    // an index out of range, -1 for the size of a subpath that does not exist. Callers must test
    // for these before using the result.
    EXPECT_EQ(shape.pathPointIndex(&stranger), PathPointIndex(-1, -1));
    EXPECT_EQ(shape.pointByIndex({-1, 0}), nullptr);
    EXPECT_EQ(shape.pointByIndex({0, 4}), nullptr);
    EXPECT_EQ(shape.subpathPointCount(2), -1);
    EXPECT_EQ(shape.pointCount(), 8);
    EXPECT_EQ(shape.pathShapeId(), "KoPathShape");
}

TEST(PathShape, ConversionFromQtPathKeepsTheGeometry)
{
    QPainterPath source;
    source.moveTo(10, 10);
    source.lineTo(50, 10);
    source.cubicTo(60, 10, 60, 40, 50, 40);
    source.moveTo(0, 60);
    source.lineTo(30, 80);
    std::unique_ptr<PathShape> shape(PathShape::createShapeFromPainterPath(source));
    ASSERT_EQ(shape->subpathCount(), 2);
    EXPECT_EQ(shape->subpathPointCount(0), 3);
    // The two controls of one cubic live on different nodes: the first is the outgoing control of
    // the start node, the second the incoming control of the end node. Moving or removing one node
    // therefore affects the curves on both its sides.
    EXPECT_EQ(shape->pointByIndex({0, 1})->controlPoint2(), QPointF(60, 10));
    EXPECT_EQ(shape->pointByIndex({0, 2})->controlPoint1(), QPointF(60, 40));
    const QPainterPath back = shape->outline();
    ASSERT_EQ(back.elementCount(), source.elementCount());
    for (int i = 0; i < back.elementCount(); ++i) {
        EXPECT_EQ(back.elementAt(i).type, source.elementAt(i).type) << i;
        EXPECT_EQ(QPointF(back.elementAt(i)), QPointF(source.elementAt(i))) << i;
    }
    shape->setShapeFromPainterPath(source);
    EXPECT_EQ(shape->subpathCount(), 4) << "appended after the existing subpaths";
}

TEST(PathShape, PathTextAndNodeTypes)
{
    PathShape line;
    line.moveTo(QPointF(0, 0));
    line.lineTo(QPointF(10, 0));
    line.close();
    EXPECT_EQ(line.toString(QTransform()), "M0 0L10 0Z");
    EXPECT_EQ(line.toString(QTransform::fromScale(2, 1)), "M0 0L20 0Z");

    PathShape mixed;
    mixed.moveTo(QPointF(0, 0));
    mixed.curveTo(QPointF(0, 10), QPointF(10, 10), QPointF(10, 0));
    mixed.curveTo(QPointF(15, -10), QPointF(20, 0));
    mixed.lineTo(QPointF(30, 0));
    mixed.close();
    mixed.pointByIndex({0, 3})->setControlPoint2(QPointF(30, -30));
    // A segment with one control is written as a cubic, each control lying 2/3 of the way from an
    // end to it. The closing segment from (30, 0) to (0, 0) by way of (30, -30) gives (30, -20)
    // and (20, -20). Being curved, it is written out before the Z, while a straight closing line
    // is left to the Z alone.
    EXPECT_EQ(mixed.toString(QTransform()),
              "M0 0C0 10 10 10 10 0C13.3333 -6.66667 16.6667 -6.66667 20 0L30 0C30 -20 20 -20 0 0Z");

    // Letters: 'c' for the first node, the types after, the first node's again after closing.
    mixed.pointByIndex({0, 1})->setControlPoint2(QPointF(10, -5));
    mixed.pointByIndex({0, 1})->setProperty(PathPoint::Smooth);
    PathPoint* first = mixed.pointByIndex({0, 0});
    first->setControlPoint1(QPointF(-5, 0));
    first->setControlPoint2(QPointF(0, 10));
    first->setProperty(PathPoint::Symmetric);
    EXPECT_EQ(mixed.pathPrivate()->nodeTypes(), "cscc" "z");
    // An unknown letter is no error: the node simply stays a corner.
    updateNodeType(mixed.pointByIndex({0, 2}), QChar('x'));
    EXPECT_EQ(nodeType(mixed.pointByIndex({0, 2})), 'c');
}

TEST(PathShape, SegmentLookupAndSegmentsInARectangle)
{
    PathShape shape;
    addPolyline(shape, {QPointF(0, 0), QPointF(10, 0), QPointF(10, 10)}, false);
    addPolyline(shape, {QPointF(50, 0), QPointF(60, 0), QPointF(60, 10)}, true);
    // A segment is named by the index of its start node. The last node of an open subpath starts
    // none, while the last node of a closed one starts the segment back to node 0.
    EXPECT_FALSE(shape.segmentByIndex({0, 2}).isValid()) << "the end of an open subpath";
    const PathSegment closing = shape.segmentByIndex({1, 2});
    ASSERT_TRUE(closing.isValid());
    EXPECT_EQ(closing.second(), shape.pointByIndex({1, 0}));
    EXPECT_FALSE(shape.segmentByIndex({2, 0}).isValid());

    EXPECT_EQ(shape.segmentsAt(QRectF(-1, -1, 2, 2)).size(), 1);
    const QList<PathSegment> right = shape.segmentsAt(QRectF(54, 4, 2, 2));
    ASSERT_EQ(right.size(), 1) << "only the closing diagonal passes near (55, 5)";
    EXPECT_EQ(right.first().first(), shape.pointByIndex({1, 2}));
    // Three open nodes give two segments and three closed nodes give three, so a rectangle around
    // everything finds five.
    EXPECT_EQ(shape.segmentsAt(QRectF(-100, -100, 300, 300)).size(), 5);
}

TEST(PathShape, ControlPointsFilledInFromNeighbours)
{
    PathShape shape;
    addPolyline(shape, {QPointF(0, 0), QPointF(10, 0), QPointF(10, 10)}, true);
    PathPoint* last = shape.pointByIndex({0, 2});
    // The result is a copy returned by value. This node is the last of a closed subpath, so the
    // neighbour that supplies its outgoing control is found by wrapping round to node 0.
    const PathPoint corner = last->pointToCornerType(last, &shape);
    EXPECT_TRUE(corner.activeControlPoint1());
    EXPECT_TRUE(corner.activeControlPoint2());
    expectNear(corner.controlPoint1(), QPointF(10, 7), 1e-12, "incoming from the line (10,0)-(10,10) at 0.7");
    expectNear(corner.controlPoint2(), QPointF(7, 7), 1e-12, "outgoing from the closing line to (0,0) at 0.3");
    EXPECT_FALSE(last->activeControlPoint1()) << "the node itself is not changed";

    PathPoint* middle = shape.pointByIndex({0, 1});
    middle->setControlPoint1(QPointF(5, -5));
    middle->setControlPoint2(QPointF(15, 5));
    middle->setProperty(PathPoint::Smooth);
    // Both controls are already active here, so they are kept as they are and the copy merely
    // loses its Smooth flag.
    const PathPoint copy = middle->pointToCornerType(middle, &shape);
    EXPECT_FALSE(copy.properties() & PathPoint::Smooth);
    EXPECT_EQ(copy.controlPoint1(), QPointF(5, -5));

    QList<PathPoint::PointData> records;
    shape.setTransformation(QTransform::fromTranslate(0, 100));
    // Records hold document positions, so the shift by 100 set just before turns the control (15,
    // 5) into (15, 105). An index past the end returns false and leaves the list as it was, hence
    // one record after two calls.
    EXPECT_TRUE(middle->appendPointData(PathPointData(&shape, {0, 1}), records));
    EXPECT_FALSE(middle->appendPointData(PathPointData(&shape, {0, 3}), records));
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first().documentControlPoint2, QPointF(15, 105));
    EXPECT_TRUE(records.first().hadControlPoint1);
}

TEST(PathShape, MovementPathNodesAreArrowsAlongTheTangent)
{
    // Each node is drawn as an arrow pointing along the path, its tip r + 1 pixels ahead of the node.
    struct Case {
        QPointF next;
        QPoint tip;
        QPoint tail;
    };
    for (const Case& c : {Case{QPointF(60, 30), QPoint(36, 30), QPoint(23, 30)},
                          Case{QPointF(30, 60), QPoint(30, 36), QPoint(30, 23)}}) {
        PathShape path;
        path.setKinetPath(true);
        path.moveTo(QPointF(30, 30));
        path.lineTo(c.next);
        QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Without a pen only the filled arrow leaves pixels, so an alpha above 0 means the arrow
        // covers that place. An outline could spill into the notch and hide a wrong direction.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        path.pointByIndex({0, 0})->paint(painter, 8, PathPoint::Node);
        painter.end();
        EXPECT_GT(qAlpha(image.pixel(c.tip)), 0) << "tip " << c.tip.x() << "," << c.tip.y();
        EXPECT_EQ(qAlpha(image.pixel(c.tail)), 0) << "tail notch " << c.tail.x() << "," << c.tail.y();
    }

    // A node whose rounded tangent has zero length points right (angle 0).
    PathShape still;
    still.setKinetPath(true);
    still.moveTo(QPointF(30, 30));
    // (30.2, 30.1) rounds to (30, 30), the same pixel as the node, so there is no direction left
    // to compute an angle from.
    still.lineTo(QPointF(30.2, 30.1));
    QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    still.pointByIndex({0, 0})->paint(painter, 8, PathPoint::Node);
    painter.end();
    EXPECT_GT(qAlpha(image.pixel(36, 30)), 0);
    EXPECT_EQ(qAlpha(image.pixel(22, 30)), 0);

    // The tangent's ends are rounded with halves upward: (-2.5, 0) to (-2, 0.9) becomes (-2, 0) to
    // (-2, 1), straight down (rounding away from zero would tilt it to 45 degrees).
    PathShape halves;
    halves.setKinetPath(true);
    PathPoint* node = halves.moveTo(QPointF(-2.5, 0));
    node->setControlPoint2(QPointF(-2, 0.9));
    halves.lineTo(QPointF(-2, 50));
    image.fill(Qt::transparent);
    // begin() resets the painter to its defaults, so the shift, pen and brush have to be set again
    // after it. With the shift the node lies at (37.5, 30), which puts column 37 on the arrow's
    // axis, 36 below the node and 24 above it.
    painter.begin(&image);
    painter.translate(40, 30);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    node->paint(painter, 8, PathPoint::Node);
    painter.end();
    EXPECT_GT(qAlpha(image.pixel(37, 36)), 0) << "straight below the node";
    EXPECT_EQ(qAlpha(image.pixel(37, 24)), 0) << "nothing above it";
}
