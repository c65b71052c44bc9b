// The shared drawing helpers: hit paths, diamonds, angles, sort orders, easing icons, aspect
// rectangles, styles to brushes and pens, geometry to and from path shapes (with the file faults
// of empty subpaths and coordinates that are not finite), the movement path's segments and the
// snap test of a dragged rectangle.

#include "libkinetstudio/canvas/DragSteps.h"
#include "libkinetstudio/canvas/DrawUtils.h"
#include "libkinetstudio/shapes/PathPoint.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/shapes/StarShape.h"
#include "libkinetstudio/values/PayloadStream.h"
#include "libkinetstudio/values/ValuePayloads.h"

#include <QBuffer>
#include <QDataStream>
#include <QEasingCurve>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

using namespace KStudio;

namespace {

// Point and both controls coincide, so a segment between two such nodes is straight until a test
// moves a control itself.
GeometryData node(double x, double y, int properties = 0)
{
    GeometryData d;
    d.point = d.controlPoint1 = d.controlPoint2 = QPointF(x, y);
    d.properties = properties;
    return d;
}

// Orientation 1 is matched against y: the snap tests below change only the y of the dragged point
// for this guide, so the x of 0 carries no meaning.
Guide horizontal(double y)
{
    Guide g;
    g.orientation = 1;
    g.position = QPointF(0, y);
    return g;
}

// Orientation 2 is the counterpart that acts on x; here the y of the position is the idle
// coordinate.
Guide vertical(double x)
{
    Guide g;
    g.orientation = 2;
    g.position = QPointF(x, 0);
    return g;
}

} // namespace

TEST(DrawHelpers, DiamondsAnglesAndGrownPaths)
{
    // The polygon comparison is by point and order, so the helper must start at the top edge's
    // midpoint and go clockwise: top, right, bottom, left.
    EXPECT_EQ(DrawUtils::diamondFromRect(QRectF(0, 0, 10, 20)),
              QPolygonF({QPointF(5, 0), QPointF(10, 10), QPointF(5, 20), QPointF(0, 10)}));
    EXPECT_NEAR(DrawUtils::radianToDegree(3.141592653589793), 180.0, 1e-12);
    EXPECT_NEAR(DrawUtils::degreeToRadian(90), 1.5707963267948966, 1e-15);

    QPainterPath square;
    square.addRect(0, 0, 10, 10);
    // The growth applies to each side, not to the total size: the left edge goes from 0 to -4 and
    // the bottom from 10 to 14. That is why -3.5 and 13.5 lie inside and -4.5 outside.
    const QPainterPath grown = DrawUtils::growPath(square, 4);
    EXPECT_TRUE(grown.contains(QPointF(-3.5, 5)));
    EXPECT_TRUE(grown.contains(QPointF(5, 13.5)));
    EXPECT_FALSE(grown.contains(QPointF(-4.5, 5)));
    EXPECT_NEAR(grown.boundingRect().left(), -4, 1e-9);
}

TEST(DrawHelpers, TheLinearEasingIconRunsFromItsRedToItsBlueMarker)
{
    // Every pixel position below holds for a 32 x 24 icon only. QIcon may hand out a smaller
    // pixmap than asked for, hence the fatal size check before any pixel is read.
    const QImage icon = DrawUtils::createCurveIcon(QEasingCurve::Linear).pixmap(32, 24).toImage();
    ASSERT_EQ(icon.size(), QSize(32, 24));
    // The 3 x 3 markers centred on the curve's ends (the antialiased curve may tint their edges).
    auto reddish = [](const QColor& c) { return c.red() > 150 && c.green() < 80 && c.blue() < 80; };
    auto bluish = [](const QColor& c) { return c.blue() > 150 && c.red() < 80 && c.green() < 80; };
    // Image y runs down, so an easing that rises from start to end goes from (10, 16) up to (22,
    // 4), 12 pixels each way.
    EXPECT_EQ(icon.pixelColor(10, 16), QColor(Qt::red)) << "start marker";
    EXPECT_EQ(icon.pixelColor(22, 4), QColor(Qt::blue)) << "end marker";
    for (const QPoint p : {QPoint(9, 15), QPoint(11, 17), QPoint(9, 17)})
        EXPECT_TRUE(reddish(icon.pixelColor(p))) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(21, 3), QPoint(23, 5), QPoint(21, 5)})
        EXPECT_TRUE(bluish(icon.pixelColor(p))) << p.x() << "," << p.y();
    // The marker centred on (10, 16) covers x 9 to 11 and y 15 to 17, so (12, 18) is the first
    // pixel diagonally beyond it.
    EXPECT_FALSE(reddish(icon.pixelColor(12, 18))) << "3 pixels only";
    // The curve's dark line between them, on the diagonal.
    int darkest = 255;
    // The middle of the line from (10, 16) to (22, 4) is (16, 10), a corner shared by four pixels.
    // Antialiasing may spread the line over them, so the darkest of the four is judged.
    for (int x = 15; x <= 16; ++x)
        for (int y = 9; y <= 10; ++y)
            darkest = std::min(darkest, icon.pixelColor(x, y).green());
    EXPECT_LT(darkest, 150) << "the curve passes (16, 10)";
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << "rounded corner left transparent";
    // The background gradient: light grey, not the curve, far from it.
    EXPECT_GT(icon.pixelColor(28, 20).red(), 200);
}

TEST(DrawHelpers, AspectRectangles)
{
    // Full height gives a 100 x 100 square, centred at x = (200 - 100) / 2 = 50.
    EXPECT_EQ(DrawUtils::aspectRatio(1.0, QRectF(0, 0, 200, 100)), QRectF(50, 0, 100, 100));
    // At ratio 4 the full height of 100 would need a width of 400, which does not fit; the area
    // then comes back whole, not as a 200 x 50 strip.
    EXPECT_EQ(DrawUtils::aspectRatio(4.0, QRectF(0, 0, 200, 100)), QRectF(0, 0, 200, 100));
    // 16:9 in a 4:3 area keeps the width; 4:3 in 16:9 keeps the height; odd sides round up to 4.
    EXPECT_EQ(DrawUtils::aspectRatio(QSize(640, 480), 16, 9), QRectF(0, 60, 640, 360));
    // The height of 1080 gives a width of 1080 * 4 / 3 = 1440, leaving 240 on either side.
    EXPECT_EQ(DrawUtils::aspectRatio(QSize(1920, 1080), 4, 3), QRectF(240, 0, 1440, 1080));
    // The height 101 becomes 104 and the width 50.5 becomes 52. The offsets are (101 - 52) / 2 =
    // 24 and (101 - 104) / 2 = -1, truncated towards zero, so the rounded result can overrun the
    // area slightly.
    EXPECT_EQ(DrawUtils::aspectRatio(QSize(101, 101), 1, 2), QRectF(24, -1, 52, 104));

    // The caller supplies room for four x, y pairs. They run clockwise from the top left; with the
    // flag set, top and bottom swap, so the first pair becomes (1, 6) instead of (1, 2).
    float corners[8];
    DrawUtils::qt_add_rect_to_array(QRectF(1, 2, 3, 4), corners, false);
    EXPECT_EQ(std::vector<float>(corners, corners + 8), std::vector<float>({1, 2, 4, 2, 4, 6, 1, 6}));
    DrawUtils::qt_add_rect_to_array(QRectF(1, 2, 3, 4), corners, true);
    EXPECT_EQ(std::vector<float>(corners, corners + 8), std::vector<float>({1, 6, 4, 6, 4, 2, 1, 2}));

    QPainterPath bowed;
    DrawUtils::convexRect(bowed, QRectF(0, 0, 100, 60));
    // One move plus four cubic sides of three elements each: 1 + 4 * 3 = 13.
    EXPECT_EQ(bowed.elementCount(), 13);
    EXPECT_FALSE(bowed.contains(QPointF(50, 2))) << "the top edge is bowed inwards";
    EXPECT_TRUE(bowed.contains(QPointF(50, 30)));
}

TEST(DrawHelpers, StylesToBrushesAndPens)
{
    const QPen solid = DrawUtils::pen(StrokeStyle(1));
    // Width, colour, cap and join are the defaults of a StrokeStyle given only its type; a change
    // to those defaults shows up here.
    EXPECT_EQ(solid.widthF(), 6.0);
    EXPECT_EQ(solid.color(), QColor(85, 170, 255));
    EXPECT_EQ(solid.capStyle(), Qt::RoundCap);
    EXPECT_EQ(solid.joinStyle(), Qt::RoundJoin);
    EXPECT_EQ(solid.style(), Qt::SolidLine);

    StrokeStyle thin(1);
    // Width 0 means two things, depending on the type: a solid stroke disappears, while a gradient
    // stroke keeps Qt's meaning of a zero-width pen.
    thin.width = 0;
    EXPECT_EQ(DrawUtils::pen(thin).style(), Qt::NoPen) << "a solid stroke of width 0 paints nothing";
    thin.type = FillStyle::Linear;
    const QPen hairline = DrawUtils::pen(thin);
    EXPECT_EQ(hairline.style(), Qt::SolidLine);
    EXPECT_EQ(hairline.widthF(), 0.0) << "Qt's one-pixel cosmetic line";
    EXPECT_TRUE(hairline.isCosmetic());

    StrokeStyle picture(FillStyle::Texture);
    EXPECT_EQ(DrawUtils::pen(picture), QPen()) << "no picture: black one-pixel line";
    EXPECT_EQ(DrawUtils::brush(FillStyle(FillStyle::Texture)).style(), Qt::NoBrush);

    FillStyle fill(1, QColor(10, 20, 30, 40));
    // The separate alpha replaces the one inside the colour: 128 wins over 40, and the two are not
    // multiplied.
    fill.alpha = 128;
    EXPECT_EQ(DrawUtils::brush(fill).color(), QColor(10, 20, 30, 128));

    // An index outside the known range falls back to the miter join or the flat cap instead of
    // being cast to an arbitrary enum value.
    EXPECT_EQ(DrawUtils::penJoinStyleOfIndex(7), Qt::MiterJoin);
    EXPECT_EQ(DrawUtils::penCapStyleOfIndex(-1), Qt::FlatCap);
    EXPECT_EQ(DrawUtils::penCapStyleOfIndex(1), Qt::SquareCap);

    FillStyle radial(FillStyle::Radial);
    // Edge on centre is the degenerate gradient: the distance between them, and so the radius, is
    // 0, and a gradient brush must still come out.
    radial.radialEdge = radial.radialCenter;
    const QBrush point = DrawUtils::brush(radial);
    // Fatal, because the lines after it dereference the gradient pointer.
    ASSERT_TRUE(point.gradient());
    EXPECT_EQ(static_cast<const QRadialGradient*>(point.gradient())->radius(), 0.0);
    EXPECT_EQ(point.gradient()->coordinateMode(), QGradient::ObjectBoundingMode);

    // A picture offset of 10 at 200 %: the fill's picture moves 20 pixels, the stroke's 10.
    QPixmap tile(4, 4);
    tile.fill(Qt::red);
    FillStyle pictureFill(FillStyle::Texture);
    pictureFill.textureOffset = QPointF(10, 0);
    pictureFill.textureScale = 200;
    // Scaling leaves the origin where it is, so mapping (0, 0) reads the translation alone: 10 *
    // 200 / 100 = 20.
    EXPECT_EQ(DrawUtils::brush(pictureFill, nullptr, tile).transform().map(QPointF(0, 0)), QPointF(20, 0));
    StrokeStyle pictureStroke(FillStyle::Texture);
    pictureStroke.textureOffset = QPointF(10, 0);
    pictureStroke.textureScale = 200;
    EXPECT_EQ(DrawUtils::pen(pictureStroke, nullptr, tile).brush().transform().map(QPointF(0, 0)), QPointF(10, 0));

    EXPECT_EQ(DrawUtils::QBrushToFillStyle(QBrush(QColor(1, 2, 3, 4))).alpha, 4);
    // A pattern brush has no counterpart among the fill types and turns into None; the dashed pen
    // below is treated the same way.
    EXPECT_EQ(DrawUtils::QBrushToFillStyle(QBrush(Qt::Dense4Pattern)).type, FillStyle::None);
    EXPECT_EQ(DrawUtils::QPenToStrokeStyle(QPen(Qt::red, 3)).width, 3.0);
    EXPECT_EQ(DrawUtils::QPenToStrokeStyle(QPen(Qt::DashLine)).type, FillStyle::None);
    // Positions are relative to the size and shifted by a half: 50 / 200 + 0.5 = 0.75. A side of
    // length 0 yields 0 rather than a division by zero.
    EXPECT_EQ(toRelative2(QPointF(50, -25), QSizeF(200, 0)), QPointF(0.75, 0));
}

TEST(DrawGeometry, GeometryRoundTripsThroughPathShapesWithoutTheSelection)
{
    GeometryList open{node(0, 0, GeometryData::StartPoint), node(100, 0), node(100, 50, GeometryData::StopPoint)};
    // Only the middle node gets a moved, active control and the selection, so the round trip has
    // something to keep and something to drop.
    open[1].controlPoint1 = QPointF(80, -20);
    open[1].activeControlPoint1 = true;
    open[1].selected = true;
    const QList<GeometryList> geometry{open};
    // The helper returns a raw pointer that the caller owns.
    std::unique_ptr<PathShape> shape(DrawUtils::shapeFromGeometry(geometry));
    ASSERT_EQ(shape->subpathCount(), 1);
    ASSERT_EQ(shape->pointCount(), 3);
    const QList<GeometryList> back = DrawUtils::geometryFromShape(shape.get());
    // This passes although node 1 is selected in one list and not in the other, because the
    // comparison ignores that field; the selection therefore needs its own check.
    EXPECT_EQ(back, geometry) << "points, controls, active flags and property bits kept";
    EXPECT_FALSE(back[0][1].selected) << "the selection is not carried";

    GeometryList other = open;
    other[1].selected = false;
    EXPECT_EQ(QList<GeometryList>{other}, geometry) << "selection takes no part in equality";

    // The selection is passed as a set of the shape's own point pointers, and index (0, 2) is the
    // third point of the first subpath. It comes back as the selected flag of node 2.
    const QSet<PathPoint*> chosen{shape->pointByIndex(PathPointIndex(0, 2))};
    EXPECT_TRUE(DrawUtils::geometryFromShape(shape.get(), chosen)[0][2].selected);

    // One quadratic (only the incoming control of the second point) and one line.
    const QPainterPath outline = DrawUtils::pathFromGeometry(open);
    // The count is 1 for the move, 3 for the curve and 1 for the line, since QPainterPath stores a
    // quadratic as a cubic of three elements.
    EXPECT_EQ(outline.elementCount(), 5) << "move, quadratic as a cubic, line";
    EXPECT_EQ(outline.elementAt(1).type, QPainterPath::CurveToElement);
    EXPECT_EQ(outline.currentPosition(), QPointF(100, 50));
}

TEST(DrawGeometry, EmptySubpathsAreSkippedAndCoordinatesThatAreNotFiniteRefused)
{
    const GeometryList a{node(0, 0, GeometryData::StartPoint), node(10, 0, GeometryData::StopPoint)};
    const GeometryList b{node(0, 10, GeometryData::StartPoint), node(10, 10, GeometryData::StopPoint)};
    std::unique_ptr<PathShape> shape(DrawUtils::shapeFromGeometry({a, GeometryList(), b}));
    // Two subpaths of two points each remain; the empty list between them leaves no subpath
    // behind.
    EXPECT_EQ(shape->subpathCount(), 2);
    EXPECT_EQ(shape->pointCount(), 4);
    EXPECT_TRUE(DrawUtils::pathFromGeometry(GeometryList()).isEmpty());

    GeometryList bad = a;
    // The control is not an active one, yet its NaN still counts. The refusal covers the whole
    // geometry: the sound subpath b, placed before the bad one, is dropped too.
    bad[1].controlPoint2 = QPointF(std::numeric_limits<double>::quiet_NaN(), 0);
    std::unique_ptr<PathShape> refused(DrawUtils::shapeFromGeometry({b, bad}));
    EXPECT_EQ(refused->subpathCount(), 0);

    // The same from a stored value: an empty subpath goes, an infinite coordinate empties it.
    auto readBack = [](const QList<GeometryList>& value) {
        QByteArray bytes;
        {
            // The inner block destroys the writing stream and buffer before a second buffer opens
            // the same bytes for reading.
            QBuffer out(&bytes);
            out.open(QIODevice::WriteOnly);
            QDataStream s(&out);
            // The encoding of a QDataStream depends on its version, so writer and reader must both
            // set the same one.
            s.setVersion(Payload::Version);
            Payload::writeGeometry(s, value);
        }
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        QDataStream s(&in);
        s.setVersion(Payload::Version);
        QList<GeometryList> read;
        Payload::readGeometry(s, read);
        return read;
    };
    EXPECT_EQ(readBack({a, GeometryList(), b}).size(), 2);
    GeometryList infinite = b;
    infinite[0].point = QPointF(std::numeric_limits<double>::infinity(), 0);
    // One bad point discards the sound subpath a as well, leaving an empty list and not a partial
    // one.
    EXPECT_TRUE(readBack({a, infinite}).isEmpty());
}

TEST(DrawGeometry, ParametricShapesAndMovementPathSegments)
{
    std::unique_ptr<BaseShape> polygon(DrawUtils::createPolygonShape(QRectF(0, 0, 100, 100)));
    std::unique_ptr<BaseShape> star(DrawUtils::createStarShape(QRectF(0, 0, 100, 100)));
    // Polygon and star are the same shape class with the same id; only the convex flag tells them
    // apart.
    EXPECT_EQ(polygon->shapeId(), "StarShape");
    EXPECT_EQ(star->shapeId(), "StarShape");
    EXPECT_TRUE(static_cast<StarShape*>(polygon.get())->convex());
    EXPECT_FALSE(static_cast<StarShape*>(star.get())->convex());
    std::unique_ptr<BaseShape> ellipse(DrawUtils::createEllipseShape(QRectF(50, 50, 200, 100)));
    EXPECT_EQ(ellipse->size(), QSizeF(200, 100));
    std::unique_ptr<BaseShape> rectangle(DrawUtils::createRectangleShape(QRectF(5, 5, 30, 20)));
    EXPECT_EQ(rectangle->shapeId(), "RectangleShape");

    PathShape path;
    path.moveTo(QPointF(0, 0));
    path.lineTo(QPointF(100, 0));
    path.lineTo(QPointF(100, 100));
    // Each pair of neighbouring points gives one segment, so three points give two. A segment is
    // sampled as 100 elements, and the last sample falls exactly on the later point.
    const QList<QPainterPath> segments = DrawUtils::kinetPath(&path);
    ASSERT_EQ(segments.size(), 2);
    for (const QPainterPath& segment : segments) {
        EXPECT_EQ(segment.elementCount(), 100);
        for (int i = 0; i < segment.elementCount(); ++i) {
            const QPointF p = segment.elementAt(i);
            // The route runs along y = 0 and then along x = 100, so a sample on neither line would
            // have left it.
            EXPECT_TRUE(std::abs(p.x() - 100) < 1e-9 || std::abs(p.y()) < 1e-9) << "straight between keyframes";
        }
    }
    EXPECT_EQ(QPointF(segments[1].elementAt(99)), QPointF(100, 100));

    // A lone point still gives one segment, with every sample on that point, whereas a path
    // without points gives none.
    PathShape single;
    single.moveTo(QPointF(7, 9));
    const QList<QPainterPath> one = DrawUtils::kinetPath(&single);
    ASSERT_EQ(one.size(), 1);
    for (int i = 0; i < one[0].elementCount(); ++i)
        EXPECT_EQ(QPointF(one[0].elementAt(i)), QPointF(7, 9));
    PathShape empty;
    EXPECT_TRUE(DrawUtils::kinetPath(&empty).isEmpty());
}

// The snap test: tolerance 8 takes an edge from Y - 8 to Y + 7, and the second pass reports a
// guide only when the snapped edge lies between Y - 1 and Y.
TEST(SnapTest, GuidesCheckTakesEdgesWithinTheToleranceSquare)
{
    // The box starts at 0, so the dragged point's y equals the top edge. Centre and bottom lie 20
    // and 40 lower, out of reach of the guide in these cases, which leaves the top edge to decide.
    const QRectF box(0, 0, 40, 40);
    struct Case {
        double top;
        bool snaps;
    };
    for (const Case c : {Case{100 - 8, true}, Case{100 + 7, true}, Case{100 - 8.5, false}, Case{100 + 7.5, false},
                         Case{100, true}}) {
        QList<Guide> hits;
        const QPointF q = DrawUtils::guidesCheck({horizontal(100)}, QPointF(5, c.top), box, 8, &hits);
        EXPECT_EQ(q.y() == 100, c.snaps) << c.top;
        EXPECT_EQ(q.x(), 5);
        EXPECT_EQ(hits.size(), c.snaps ? 1 : 0) << c.top;
    }
    // Second pass alone (tolerance below 1 never snaps in the first pass).
    for (const double top : {99.0, 100.0}) {
        QList<Guide> hits;
        DrawUtils::guidesCheck({horizontal(100)}, QPointF(0, top), box, 0.5, &hits);
        // The point is not moved here, but a guide the edge already touches is still reported,
        // which covers an object resting on a guide.
        EXPECT_EQ(hits.size(), 1) << top;
    }
    for (const double top : {98.9, 100.1, 99.5 - 8}) {
        QList<Guide> hits;
        const QPointF q = DrawUtils::guidesCheck({horizontal(100)}, QPointF(0, top), box, 0.5, &hits);
        EXPECT_EQ(q.y(), top);
        EXPECT_TRUE(hits.isEmpty()) << top;
    }

    // Centre and bottom, a vertical guide combining with a horizontal one, and the flags.
    const QRectF flat(0, 0, 40, 20);
    QList<Guide> hits;
    // The box spans y 86 to 106. Its bottom is also within reach of 100, but the centre at 96
    // decides: the shift of 4 gives 90. The vertical guide then adds its own shift of 5 to x.
    QPointF q = DrawUtils::guidesCheck({horizontal(100), vertical(300)}, QPointF(255, 86), flat, 8, &hits);
    EXPECT_EQ(q, QPointF(260, 90)) << "centre y 96 -> 100, right edge 295 -> 300";
    EXPECT_EQ(hits.size(), 2);

    Guide noTop = horizontal(100);
    // Switches turn off single edges of a guide. With the top at 98 just 2 away from 100, only the
    // switch keeps it from snapping.
    noTop.switches[2] = false; // top
    noTop.switches[4] = false; // centre
    hits.clear();
    q = DrawUtils::guidesCheck({noTop}, QPointF(0, 98), flat, 8, &hits);
    EXPECT_EQ(q.y(), 98) << "the bottom edge 118 is too far, the top may not snap";

    // A hit at 1.5 lowers the tolerance to 0.5: the next guide no longer hits.
    hits.clear();
    // The top at 100 hits 100.5 first. The right edge at 40 is 1 short of 41, within 1.5 but not
    // within 0.5, so x stays 0; the order of the guides in the list matters.
    q = DrawUtils::guidesCheck({horizontal(100.5), vertical(41)}, QPointF(0, 100), box, 1.5, &hits);
    EXPECT_EQ(q, QPointF(0, 100.5));

    hits.clear();
    EXPECT_EQ(DrawUtils::guidesCheck({}, QPointF(3, 4), box, 8, &hits), QPointF(3, 4));
    EXPECT_TRUE(hits.isEmpty());
    // The point at 99 is within tolerance, so a caller that wants snapping must pass a list even
    // if it ignores the hits.
    EXPECT_EQ(DrawUtils::guidesCheck({horizontal(100)}, QPointF(0, 99), box, 8, nullptr), QPointF(0, 99))
        << "without a hits list the point stays";

    // At the origin like anywhere else.
    hits.clear();
    q = DrawUtils::guidesCheck({horizontal(3)}, QPointF(0, 0), box, 8, &hits);
    EXPECT_EQ(q, QPointF(0, 3));
    EXPECT_EQ(hits.size(), 1);
}

// The drag steps' arithmetic, apart from any object.
TEST(DragStepFormulas, ResizeCropRotationAndTilt)
{
    const QRectF base(0, 0, 100, 50);
    struct Resize {
        int handle;
        QPointF p;
        QRectF expected;
    };
    // Handles count clockwise from the top left: even numbers are corners, odd ones edges. An edge
    // handle ignores the other coordinate, as handle 3 does with its y of 99.
    for (const Resize& c : {Resize{0, {10, 5}, {10, 5, 90, 45}}, Resize{1, {60, 10}, {0, 10, 100, 40}},
                            Resize{2, {120, -10}, {0, -10, 120, 60}}, Resize{3, {130, 99}, {0, 0, 130, 50}},
                            Resize{4, {50, 25}, {0, 0, 50, 25}}, Resize{5, {3, 70}, {0, 0, 100, 70}},
                            Resize{6, {-20, 60}, {-20, 0, 120, 60}}, Resize{7, {30, 1}, {30, 0, 70, 50}}})
        EXPECT_EQ(DragSteps::movedEdges(base, c.handle, c.p), c.expected) << c.handle;
    // The handle picks the leading side. For the bottom edge the height leads, and the width
    // becomes 100 * 2 = 200; for the corner the width leads, and the height becomes 100 / 2 = 50.
    EXPECT_EQ(DragSteps::keptProportions(QRectF(0, 0, 100, 100), 2, 5), QRectF(0, 0, 200, 100));
    EXPECT_EQ(DragSteps::keptProportions(QRectF(0, 0, 100, 100), 2, 4), QRectF(0, 0, 100, 50));

    // Right edge of an object scaled (2, 1) without Shift: uniform scale.
    EXPECT_EQ(DragSteps::resizedScale({2, 1}, base, QRectF(0, 0, 150, 50), {}, false, false, 3), QVector2D(3, 3));
    // Bottom edge past the top with Shift: a negative y scale, never a negative x scale.
    const QVector2D flipped = DragSteps::resizedScale({-1, 1}, base, QRectF(0, 0, 100, -25), {}, false, true, 5);
    EXPECT_EQ(flipped, QVector2D(1, -0.5f));
    // A scale of exactly 0 would make the transform impossible to invert, so it is replaced by a
    // tiny positive value; the other component is untouched.
    EXPECT_EQ(DragSteps::nonZeroScale({0, 2}), QVector2D(0.000001f, 2));

    // Crops stay inside the native rectangle and never cross the opposite edge.
    const QRectF native(-50, -25, 100, 50);
    EXPECT_EQ(DragSteps::croppedBase(native, native, 0, {-80, -60}), native);
    // The top left corner is dragged past the opposite one and stops on it, giving an empty
    // rectangle at (50, 25) and no negative size.
    EXPECT_EQ(DragSteps::croppedBase(native, native, 0, {90, 90}), QRectF(50, 25, 0, 0));
    EXPECT_EQ(DragSteps::croppedBase(native, native, 4, {10, 5}), QRectF(-50, -25, 60, 30));
    // The left edge moves to -45, while the bottom is held at the native 25 although 300 was asked
    // for. With the right edge still at 30, the width is 75 and the height 45.
    EXPECT_EQ(DragSteps::croppedBase(QRectF(-40, -20, 70, 40), native, 6, {-45, 300}), QRectF(-45, -20, 75, 45));
    // The QRectF serves as four insets in the order left, top, right, bottom, not as a rectangle:
    // -40 + 50 = 10, -20 + 25 = 5, 50 - 30 = 20 and 25 - 20 = 5.
    EXPECT_EQ(DragSteps::cropInsets(QRectF(-40, -20, 70, 40), native), QRectF(10, 5, 20, 5));
    // The opposite handle is four steps round the eight: 1 + 4 = 5, and 6 + 4 = 10 wraps to 2.
    EXPECT_EQ(DragSteps::oppositeHandle(1), 5);
    EXPECT_EQ(DragSteps::oppositeHandle(6), 2);
    EXPECT_EQ(DragSteps::oppositeHandle(500), 0);

    // Rotation: a quarter turn about the anchor, snapped to 15 degrees with Shift.
    const double quarter =
        DragSteps::rotationIncrement({0, 0}, {100, 0}, {0, 100}, {1, 1}, false);
    EXPECT_NEAR(DrawUtils::radianToDegree(quarter), 90, 1e-9);
    // The pointer at (100, 100 * tan(a)) lies at angle a from the anchor. So 0.3 radians is 17.2
    // degrees, and 0.1 in the next check is 5.7 degrees, which snaps to 0.
    EXPECT_NEAR(DrawUtils::radianToDegree(DragSteps::rotationIncrement({0, 0}, {100, 0}, {100, 100 * std::tan(0.3)},
                                                                       {1, 1}, true)),
                15, 1e-9)
        << "17.2 degrees snap to 15";
    EXPECT_NEAR(DrawUtils::radianToDegree(DragSteps::rotationIncrement({0, 0}, {100, 0}, {100, 100 * std::tan(0.1)},
                                                                       {1, 1}, true)),
                0, 1e-9);
    EXPECT_NEAR(DragSteps::rotationIncrement({0, 0}, {100, 0}, {0, 100}, {-1, 1}, false), -quarter, 1e-12)
        << "a mirrored object turns the other way";

    // Tilt: a full displayed height tilts by pi about x; dy of exactly 0 changes nothing.
    float ax = 9, ay = 9;
    // The horizontal movement of 30 is ignored too when dy is 0. The outputs keep their 9, so a
    // caller must look at the return value before using them.
    EXPECT_FALSE(DragSteps::tiltAngles(30, 0, 100, 50, {1, 1}, false, &ax, &ay));
    EXPECT_EQ(ax, 9);
    ASSERT_TRUE(DragSteps::tiltAngles(100, 50, 100, 50, {1, 1}, false, &ax, &ay));
    // The signs differ by axis: moving down by the full height gives -pi about x, moving right by
    // the full width gives +pi about y.
    EXPECT_NEAR(ax, -M_PI, 1e-6);
    EXPECT_NEAR(ay, M_PI, 1e-6);
    ASSERT_TRUE(DragSteps::tiltAngles(10, 10, 100, 100, {1, 1}, true, &ax, &ay));
    // 10 of 100 pixels is a tenth of 180 degrees, so 18, and the step of 15 degrees leaves pi /
    // 12.
    EXPECT_NEAR(ay, M_PI / 12, 1e-6) << "18 degrees truncated to 15";
}
