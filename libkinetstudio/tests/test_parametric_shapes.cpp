// Parametric shapes: the rectangle, ellipse and star rebuilt from their parameters and reshaped
// by handle drags in document coordinates, their node lists, and their outlines against the
// analytic Qt paths they stand for (binarised masks).

#include "libkinetstudio/shapes/EllipseShape.h"
#include "libkinetstudio/shapes/RectangleShape.h"
#include "libkinetstudio/shapes/StarShape.h"
#include "libkinetstudio/tests/PaintedPixels.h"
#include "libkinetstudio/tests/PathTestSupport.h"
#include "libkinetstudio/tests/ShapeMaskSupport.h"

#include <QImage>
#include <QPainter>
#include <QtMath>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace KStudio;
using pathtest::dump;

namespace {

// Exercises shapes through their public calls: a test builds a shape, changes it with setters or
// handle moves, then reads back parameters, node positions, flags or painted pixels. The expected
// numbers are worked out by hand or by separate trigonometry, so a change of units, angle
// direction or node order shows up here. Small helpers compare points, fetch nodes and look for
// NaN, and table-driven tests put the case name in the failure text. No state is shared between
// tests, but order counts inside one: an ellipse is given an angle before its size where it has to
// be centred on the origin.
constexpr double kPi = 3.141592653589793;

// A failure is reported at the lines in here and not at the caller, so the text in what has to
// tell which check went wrong.
void expectNear(const QPointF& a, const QPointF& b, double eps, const std::string& what)
{
    EXPECT_NEAR(a.x(), b.x(), eps) << what;
    EXPECT_NEAR(a.y(), b.y(), eps) << what;
}

// A rectangle that counts its parameter-change notices.
class CountingRectangle : public RectangleShape {
public:
    // Other change types pass uncounted, and the base class version is not called.
    void shapeChanged(ChangeType type, BaseShape*) override
    {
        if (type == ParameterChanged)
            ++parameterChanges;
    }
    int parameterChanges = 0;
};

// Looks in the first subpath only, which is enough for these shapes as they are built with a
// single one.
PathPoint* node(const PathShape& shape, int i)
{
    return shape.pointByIndex({0, i});
}

// The control points are tested even where they are inactive, so a NaN cannot hide in an unused
// one. A shape without nodes also passes, which is why callers check the point count as well.
bool allFinite(const PathShape& shape)
{
    for (const PathSubpath* s : shape.subpaths())
        for (const PathPoint* p : *s)
            for (const QPointF& q : {p->point(), p->controlPoint1(), p->controlPoint2()})
                if (!std::isfinite(q.x()) || !std::isfinite(q.y()))
                    return false;
    return true;
}

using painttest::paintedRect;

} // namespace

// --- parametric base ---------------------------------------------------------------------------

TEST(ParameterShape, HandleLookupDragsAndNotices)
{
    CountingRectangle rect;
    EXPECT_TRUE(rect.isParametricShape());
    EXPECT_EQ(rect.handleCount(), 2);
    // Both handles of a new rectangle lie on its top-right corner: the lower id wins.
    EXPECT_EQ(rect.handleIdAt(QRectF(45, -55, 10, 10)), 0);
    // An area that touches no handle gives -1, while an id out of range gives the origin as its
    // position.
    EXPECT_EQ(rect.handleIdAt(QRectF(0, 0, 10, 10)), -1);
    EXPECT_EQ(rect.handlePosition(2), QPointF(0, 0));
    EXPECT_EQ(rect.handlePosition(-1), QPointF(0, 0));

    const QString before = rect.toString();
    // The ids run from 0 to handleCount() - 1, so this one is just past the end: the path stays as
    // it was and no notice goes out.
    rect.moveHandle(rect.handleCount(), QPointF(0, 0));
    EXPECT_EQ(rect.toString(), before);
    EXPECT_EQ(rect.parameterChanges, 0);

    // The drag point is a document point: a shape moved by (1000, 500) takes it back first.
    rect.setTransformation(QTransform::fromTranslate(1000, 500));
    rect.moveHandle(0, QPointF(1000 + 30, 500 - 30));
    EXPECT_EQ(rect.parameterChanges, 1);
    // The radii are percentages of half a side. The pointer is 20 units in from the corner (50,
    // -50) on both axes, and 20 of 50 is 40 %.
    EXPECT_DOUBLE_EQ(rect.cornerRadiusX(), 40);
    EXPECT_DOUBLE_EQ(rect.cornerRadiusY(), 40);
    // Each rounded corner takes two nodes, one at either end of its arc, so four corners give 8.
    EXPECT_EQ(rect.pointCount(), 8);
    expectNear(rect.handlePosition(0), QPointF(30, -30), 1e-9, "rounding handle");

    // The outline is already in place, so normalizing reports no shift and must not move the
    // handle either.
    EXPECT_EQ(rect.normalize(), QPointF(0, 0));
    expectNear(rect.handlePosition(0), QPointF(30, -30), 1e-9, "handle after normalize");

    // Clearing the flag leaves the path as it is.
    const QString rounded = rect.toString();
    rect.setParametricShape(false);
    EXPECT_FALSE(rect.isParametricShape());
    EXPECT_EQ(rect.toString(), rounded);
}

TEST(ParameterShape, ResizeScalesHandlesWithTheNodes)
{
    EllipseShape ellipse;
    ellipse.setStartAngle(0); // centres the circle on the origin: handle 0 at (100, 0)
    expectNear(ellipse.handlePosition(0), QPointF(100, 0), 1e-9, "start handle");
    // The circle is 200 by 200 before this. Doubling the width takes the handle from x 100 to 200,
    // and halving the height leaves its y at 0.
    ellipse.setSize(QSizeF(400, 100));
    expectNear(ellipse.handlePosition(0), QPointF(200, 0), 1e-6, "handle stays mid right edge");
    const QRectF box = ellipse.outline().boundingRect();
    EXPECT_NEAR(box.right(), 200, 1e-6);
    EXPECT_NEAR(box.center().y(), 0, 1e-6);
}

TEST(ParameterShape, HandlesKeepTheirDeviceSizeAtEveryZoom)
{
    // The handle at (50, -50) lands on device point (250, 150) at zoom 1 and (350, 50) at zoom 3,
    // so both squares fit into the 400 pixel image.
    RectangleShape rect;
    for (const double zoom : {1.0, 3.0}) {
        QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.translate(200, 200);
        painter.scale(zoom, zoom);
        // Mapped before the handles are painted, because painting leaves the painter with an
        // identity transform and the zoom would be lost.
        const QPointF device = painter.worldTransform().map(rect.handlePosition(0));
        // The qualified call runs the base class version, without the line that the rectangle's
        // own version adds.
        rect.ParameterShape::paintHandles(painter, 5);
        EXPECT_TRUE(painter.worldTransform().isIdentity()) << zoom;
        painter.end();
        const QRect painted = paintedRect(image);
        // The handle radius of 5 is in device pixels, which makes 10 across whatever the zoom. One
        // pixel of slack covers rasterising.
        EXPECT_NEAR(painted.width(), 10, 1) << zoom;
        EXPECT_NEAR(painted.height(), 10, 1) << zoom;
        EXPECT_NEAR(painted.center().x(), device.x(), 1) << zoom;
        EXPECT_NEAR(painted.center().y(), device.y(), 1) << zoom;
    }
}

// --- rectangle ---------------------------------------------------------------------------------

TEST(RectangleShape, NodesFromRadiiAndCornerFlags)
{
    RectangleShape fresh;
    EXPECT_EQ(fresh.pathShapeId(), "RectangleShape");
    // The dump gives x,y:flags for each node, with s for start, e for end and c for closed. The
    // nodes run from the top left through the top right and bottom right to the bottom left.
    EXPECT_EQ(dump(fresh, 0), "-50,-50:sc 50,-50: 50,50: -50,50:ec");
    EXPECT_EQ(fresh.handlePosition(0), QPointF(50, -50));
    EXPECT_EQ(fresh.handlePosition(1), QPointF(50, -50));

    // The radii are percentages of half the width and half the height. The four flags follow the
    // argument order of setEnableConner: top right, bottom right, bottom left, top left.
    struct Case {
        const char* name;
        QSizeF size;
        double rx, ry;
        bool tr, br, bl, tl;
        int points;
    };
    // A rounded corner counts two nodes and a square one counts one, so three rounded corners give
    // 3 * 2 + 1 = 7 and a single one gives 2 + 3 = 5. At 100 % the straight edges have no length
    // left, their ends fall together and 4 nodes remain. A zero radius on one axis is enough to
    // make the corners square.
    const std::vector<Case> cases = {
        {"radii 20, 20 on 100 x 50", {100, 50}, 20, 20, true, true, true, true, 8},
        {"radius y 0: no rounding", {100, 50}, 20, 0, true, true, true, true, 4},
        {"bottom-left square", {100, 100}, 20, 20, true, true, false, true, 7},
        {"top-left square", {100, 100}, 20, 20, true, true, true, false, 7},
        {"only top-right rounded", {100, 100}, 20, 20, true, false, false, false, 5},
        {"full width rounding", {100, 100}, 100, 100, true, true, true, true, 4},
        {"flat box", {100, 0}, 20, 20, true, true, true, true, 7},
    };
    for (const Case& c : cases) {
        RectangleShape rect;
        rect.setSize(c.size);
        rect.setEnableConner(c.tr, c.br, c.bl, c.tl);
        rect.setCornerRadiusX(c.rx);
        rect.setCornerRadiusY(c.ry);
        rect.updatePath(c.size);
        EXPECT_EQ(rect.pointCount(), c.points) << c.name;
        EXPECT_EQ(rect.subpathCount(), 1) << c.name;
        EXPECT_TRUE(rect.isClosedSubpath(0)) << c.name;
        EXPECT_TRUE(allFinite(rect)) << c.name;
    }

    RectangleShape wide;
    wide.setSize(QSizeF(100, 50));
    wide.setCornerRadiusX(20);
    wide.setCornerRadiusY(20);
    // rx 10, ry 5: the top edge runs from box x 10 to 90, centred at -40 to 40.
    expectNear(node(wide, 0)->point(), QPointF(-40, -25), 1e-9, "top edge start");
    expectNear(node(wide, 1)->point(), QPointF(40, -25), 1e-9, "top edge end");
    // Nodes 1 and 2 are the ends of the top-right arc: 10 in from the right edge at x 50, and 5
    // down from the top edge at y -25.
    expectNear(node(wide, 2)->point(), QPointF(50, -20), 1e-9, "right edge start");

    // With the bottom left square, node 5 is that corner itself and node 6 the upper end of the
    // left edge. With all four corners rounded, nodes 5 and 6 would be the ends of the bottom-left
    // arc.
    RectangleShape notched;
    notched.setEnableConner(true, true, false, true);
    notched.setCornerRadiusX(20);
    notched.setCornerRadiusY(20);
    notched.updatePath(notched.size());
    // The bottom edge ends on the box corner and the left edge starts the top-left rounding.
    expectNear(node(notched, 5)->point(), QPointF(-50, 50), 1e-9, "bottom-left corner");
    expectNear(node(notched, 6)->point(), QPointF(-50, -40), 1e-9, "left edge");

    // Rebuilding with an unchanged count keeps the node objects.
    PathPoint* first = node(wide, 0);
    wide.setCornerRadiusX(30);
    EXPECT_EQ(node(wide, 0), first);
}

TEST(RectangleShape, RadiusLimits)
{
    RectangleShape rect;
    rect.setCornerRadiusX(40);
    // A refused value leaves the old radius of 40 and is not clamped. NaN fails every comparison,
    // so it is only refused if the check asks whether the value is inside the range, not whether
    // it is outside.
    for (const double refused : {150.0, -1.0, std::nan("")}) {
        rect.setCornerRadiusX(refused);
        EXPECT_DOUBLE_EQ(rect.cornerRadiusX(), 40) << refused;
    }
    // The upper limit itself is allowed when set directly, although a handle drag stops at 99.
    rect.setCornerRadiusX(100);
    EXPECT_DOUBLE_EQ(rect.cornerRadiusX(), 100);
}

TEST(RectangleShape, RoundingHandleDrags)
{
    struct Case {
        const char* name;
        QSizeF size;
        int handle;
        QPointF to; // shape point, identity transformation
        double rx, ry;
    };
    // A wide or square box takes the pointer's depth below the top edge, a tall one its distance
    // in from the right edge, and that one length serves both radii. In the first case (50, -20)
    // is 30 below the top at y -50: 30 of half the width 100 is 30 %, and 30 of half the height 50
    // is 60 %. In the tall box x 30 is 20 in from the edge at 50, giving 40 % and 20 %.
    const std::vector<Case> cases = {
        {"wide box", {200, 100}, 0, {50, -20}, 30, 60},
        {"wide box past half the height, limited to 99 %", {200, 100}, 0, {50, 80}, 50, 99},
        {"wide box above the top", {200, 100}, 0, {50, -90}, 0, 0},
        {"tall box", {100, 200}, 0, {30, 0}, 40, 20},
        {"tall box left of the middle", {100, 200}, 0, {-30, 0}, 99, 50},
        {"square, the pointer rounded to whole units", {100, 100}, 0, {20.4, -20.6}, 58, 58},
        {"long box limited by its aspect", {300, 100}, 0, {0, 80}, 33, 99},
        {"the reference handle is ignored", {200, 100}, 1, {0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        RectangleShape rect;
        rect.setSize(c.size);
        rect.moveHandle(c.handle, c.to);
        // For the square the pointer becomes (20, -21), which is 29 below the top, and 29 of 50
        // gives 58 for both radii. Without the rounding it would be 58.8.
        EXPECT_NEAR(rect.cornerRadiusX(), c.rx, 1e-9) << c.name;
        EXPECT_NEAR(rect.cornerRadiusY(), c.ry, 1e-9) << c.name;
        EXPECT_TRUE(allFinite(rect)) << c.name;
    }

    // A box of zero width or height has no rounding to drag: nothing turns into NaN.
    for (const QSizeF flat : {QSizeF(0, 100), QSizeF(100, 0)}) {
        RectangleShape rect;
        rect.setSize(flat);
        rect.moveHandle(0, QPointF(10, 10));
        // Half a side is the divisor of a percentage and is zero here, so radii, nodes and handles
        // are each looked at for NaN or infinity.
        EXPECT_TRUE(std::isfinite(rect.cornerRadiusX()) && std::isfinite(rect.cornerRadiusY()));
        EXPECT_TRUE(allFinite(rect));
        for (const QPointF& h : rect.handles())
            EXPECT_TRUE(std::isfinite(h.x()) && std::isfinite(h.y()));
    }
}

TEST(RectangleShape, PaintsTheRoundingLineThenTheHandles)
{
    RectangleShape rect;
    rect.setSize(QSizeF(200, 200));
    rect.moveHandle(0, QPointF(40, -40)); // rounding handle at (40, -40), corner at (100, -100)
    QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QPen blue(Qt::blue, 1);
    painter.setPen(blue);
    painter.setBrush(Qt::NoBrush);
    painter.translate(150, 150);
    // Painting handles can leave the painter's transform changed, so the state is saved around the
    // call and the caller's translation comes back with restore.
    painter.save();
    rect.paintHandles(painter, 4);
    // The pen is the caller's again once the handles are drawn.
    EXPECT_EQ(painter.pen().color(), QColor(Qt::blue));
    painter.restore();
    painter.end();
    // Midway along the line from the corner to the handle lies red.
    const QColor mid = image.pixelColor(150 + 70, 150 - 70);
    // The caller's pen is blue and the background white, and both have a blue value of 255. A low
    // blue together with a high red therefore proves that the line has a colour of its own.
    EXPECT_GT(mid.red(), 150);
    EXPECT_LT(mid.blue(), 100);
}

// --- ellipse -----------------------------------------------------------------------------------

TEST(EllipseShape, ArcsPiesAndChords)
{
    // The sweep is end minus start, with 360 added once if that is not positive: 300 to 30 gives
    // -270 + 360 = 90, equal angles give 360, and 360 to 0 gives -360 + 360 = 0. That is why 30 to
    // 30 is a whole ellipse while 360 to 0 is nothing.
    struct Case {
        const char* name;
        double start, end;
        EllipseShape::EllipseType type;
        double sweep;
        int points;
        bool closed;
    };
    // An open arc has its start node and one more for each curve of up to 90 degrees, so 270
    // degrees makes 4. The full ellipse closes on its first node and needs 4, while a pie adds the
    // centre: 3 for a quarter, 6 for a full turn. The sweep of 400 still ends at 5 nodes.
    const std::vector<Case> cases = {
        {"quarter arc across 0", 300, 30, EllipseShape::Arc, 90, 2, false},
        {"quarter chord", 0, 90, EllipseShape::Chord, 90, 2, true},
        {"quarter pie", 0, 90, EllipseShape::Pie, 90, 3, true},
        {"full pie", 30, 30, EllipseShape::Pie, 360, 6, true},
        {"full ellipse", 30, 30, EllipseShape::Arc, 360, 4, true},
        {"more than a turn", 0, 400, EllipseShape::Arc, 400, 5, false},
        {"no sweep", 360, 0, EllipseShape::Arc, 0, 1, false},
        {"no sweep pie", 360, 0, EllipseShape::Pie, 0, 2, true},
        {"three quarters", 90, 0, EllipseShape::Arc, 270, 4, false},
    };
    for (const Case& c : cases) {
        EllipseShape e;
        e.setType(c.type);
        e.setStartAngle(c.start);
        e.setEndAngle(c.end);
        EXPECT_DOUBLE_EQ(e.sweepAngle(), c.sweep) << c.name;
        EXPECT_EQ(e.subpathCount(), 1) << c.name;
        EXPECT_EQ(e.pointCount(), c.points) << c.name;
        EXPECT_EQ(e.isClosedSubpath(0), c.closed) << c.name;
        EXPECT_TRUE(allFinite(e)) << c.name;
    }

    // The pie without sweep is the straight line from the start point to the centre.
    EllipseShape line;
    line.setType(EllipseShape::Pie);
    line.setStartAngle(360);
    line.setEndAngle(0);
    ASSERT_EQ(line.pointCount(), 2);
    expectNear(node(line, 0)->point(), QPointF(100, 0), 1e-9, "start point");
    expectNear(node(line, 1)->point(), QPointF(0, 0), 1e-9, "centre");
    // An active control point here would bend the line, although both nodes are in the right
    // place.
    EXPECT_FALSE(node(line, 0)->activeControlPoint2());
    EXPECT_TRUE(line.isClosedSubpath(0));

    // Start 90 on a new ellipse: the start handle on top of the centre.
    EllipseShape top;
    top.setStartAngle(90);
    // Angles grow counterclockwise on the screen while y grows downwards, so 90 degrees is at y
    // -100. The end angle is still 0, which leaves a sweep of 0 - 90 + 360 = 270 and so four
    // nodes.
    expectNear(top.handlePosition(0), QPointF(0, -100), 1e-9, "start handle at 90");
    EXPECT_EQ(top.pointCount(), 4);
    expectNear(node(top, 3)->point(), QPointF(100, 0), 1e-9, "arc ends at 0 degrees");
}

TEST(EllipseShape, AngleHandleDrags)
{
    struct Case {
        const char* name;
        int handle;
        QPointF to;
        double start, end;
    };
    // Handle 0 sets the start angle and handle 1 the end angle. The pointer is divided by the
    // radii before its angle is taken: (-50, 25) on radii 100 and 50 becomes (-0.5, 0.5), which is
    // 225 degrees, where the unscaled point would give about 206.6. Id 2 leaves both angles alone.
    const std::vector<Case> cases = {
        {"below the centre", 0, {0, 40}, 270, 0},
        {"above the centre", 0, {0, -40}, 90, 0},
        {"left of the centre", 1, {-40, 0}, 0, 180},
        {"right of the centre", 1, {40, 0}, 0, 0},
        {"lower left, scaled by the radii", 0, {-50, 25}, 180 + 45, 0},
        {"no such handle", 2, {0, 40}, 0, 0},
    };
    for (const Case& c : cases) {
        // Modifier keys have no say in an angle drag, so the same angles are expected with and
        // without them.
        for (const Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::NoModifier),
                                                 Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier)}) {
            EllipseShape e;
            // Setting the angle first centres the ellipse on the origin, so the drag points in the
            // table count from its centre.
            e.setStartAngle(0);
            e.setSize(QSizeF(200, 100)); // radii 100, 50
            e.moveHandleAction(c.handle, c.to, mods);
            EXPECT_NEAR(e.startAngle(), c.start, 1e-9) << c.name;
            EXPECT_NEAR(e.endAngle(), c.end, 1e-9) << c.name;
        }
    }

    // A flat ellipse (vertical radius 0) still gives a finite angle and path.
    EllipseShape flat;
    flat.setStartAngle(0);
    flat.setSize(QSizeF(200, 0));
    flat.moveHandle(0, QPointF(-30, 10));
    EXPECT_TRUE(std::isfinite(flat.startAngle()));
    EXPECT_TRUE(allFinite(flat));
}

TEST(EllipseShape, ConversionToAPlainPath)
{
    EllipseShape whole;
    whole.setType(EllipseShape::Pie);
    // The two angles are less than a degree apart and share the whole degree 10. On conversion
    // this counts as a full ellipse: the angles go to 0, the pie becomes an arc and the centre
    // node disappears.
    whole.setStartAngle(10.2);
    whole.setEndAngle(10.7);
    whole.setParametricShape(false);
    EXPECT_FALSE(whole.isParametricShape());
    EXPECT_EQ(whole.startAngle(), 0);
    EXPECT_EQ(whole.endAngle(), 0);
    EXPECT_EQ(whole.type(), EllipseShape::Arc);
    EXPECT_EQ(whole.pointCount(), 4);
    EXPECT_TRUE(whole.isClosedSubpath(0));
    expectNear(node(whole, 0)->point(), QPointF(100, 0), 1e-9, "starts at angle 0");

    EllipseShape arc;
    // A full degree apart is enough to stay an arc, so this conversion changes neither the angles
    // nor the path.
    arc.setStartAngle(10);
    arc.setEndAngle(11);
    const QString before = arc.toString();
    arc.setParametricShape(false);
    EXPECT_EQ(arc.startAngle(), 10);
    EXPECT_EQ(arc.toString(), before);

    // Back to parametric rebuilds the path from the parameters.
    arc.pointByIndex({0, 0})->setPoint(QPointF(500, 500));
    // The node moved by hand to (500, 500) is lost here, since the parameters decide the path
    // again.
    arc.setParametricShape(true);
    EXPECT_EQ(arc.toString(), before);
}

TEST(EllipseShape, NewEllipseLiesOnItsFirstHandleUntilAnAngleIsSet)
{
    // The first path is drawn through the handle (100, 50), around (0, 50); the stored centre
    // is (0, 0), where the first angle change moves it.
    EllipseShape e;
    e.setSize(QSizeF(200, 100));
    // The resize scales the whole path, its offset included: going from height 200 to 100 takes
    // the centre from y 50 to 25.
    EXPECT_NEAR(e.outline().boundingRect().center().y(), 25, 1e-6);
    e.setStartAngle(0);
    const QRectF box = e.outline().boundingRect();
    EXPECT_NEAR(box.center().x(), 0, 1e-6);
    EXPECT_NEAR(box.center().y(), 0, 1e-6);
    EXPECT_NEAR(box.width(), 200, 1e-6);
    EXPECT_NEAR(box.height(), 100, 1e-6);
}

// --- star --------------------------------------------------------------------------------------

TEST(StarShape, CornersAndParameters)
{
    StarShape star;
    EXPECT_EQ(star.pathShapeId(), "StarShape");
    EXPECT_EQ(star.pointCount(), 10);
    EXPECT_EQ(star.subpathCount(), 1);
    EXPECT_TRUE(star.isClosedSubpath(0));
    const QPointF c = star.starCenter();
    expectNear(c, QPointF(0, 5), 1e-9, "centre");
    // Degrees with y downwards, 36 apart, starting at the first tip. Even nodes are tips at radius
    // 50 and odd ones base corners at radius 25.
    const double expected[10] = {54, 90, 126, 162, 198, 234, 270, 306, 342, 18};
    for (int i = 0; i < 10; ++i) {
        const QPointF d = node(star, i)->point() - c;
        // atan2 answers between -180 and 180, so the corner at 198 comes back as -162 and needs a
        // full turn added before it is compared.
        double deg = std::atan2(d.y(), d.x()) * 180 / kPi;
        if (deg < 0)
            deg += 360;
        EXPECT_NEAR(deg, expected[i], 1e-9) << i;
        EXPECT_NEAR(std::hypot(d.x(), d.y()), i % 2 ? 25 : 50, 1e-9) << i;
    }
    EXPECT_EQ(star.handleCount(), 2);
    EXPECT_EQ(star.handlePosition(0), node(star, 0)->point());
    EXPECT_EQ(star.handlePosition(1), node(star, 1)->point());

    // A convex star has no base corners: six corners make six nodes rather than twelve, and only
    // the tip handle is left.
    StarShape polygon;
    polygon.setConvex(true);
    polygon.setCornerCount(6);
    EXPECT_EQ(polygon.pointCount(), 6);
    EXPECT_EQ(polygon.handleCount(), 1);

    // Two corners enclose no area, so the count is refused and stays at 6.
    polygon.setCornerCount(2);
    EXPECT_EQ(polygon.cornerCount(), 6u);
    polygon.setRotation(0.5);
    const QString unrotated = polygon.toString();
    EXPECT_EQ(polygon.toString(), unrotated);
    // Changing the number of corners rebuilds the path but has to keep the rotation.
    polygon.setCornerCount(8);
    EXPECT_NEAR(polygon.rotation(), 0.5, 1e-12);

    // The sign of a radius is dropped, so -30 is stored as 30.
    polygon.setTipRadius(-30);
    EXPECT_EQ(polygon.tipRadius(), 30);

    StarShape sharp;
    // A roundness this close to zero counts as none, and the tip gets no control points. From
    // there on the roundness is the distance of each control point from the tip.
    sharp.setTipRoundness(1e-11);
    EXPECT_FALSE(node(sharp, 0)->activeControlPoint1());
    sharp.setTipRoundness(2);
    PathPoint* tip = node(sharp, 0);
    EXPECT_NEAR(QLineF(tip->point(), tip->controlPoint1()).length(), 2, 1e-9);
    EXPECT_NEAR(QLineF(tip->point(), tip->controlPoint2()).length(), 2, 1e-9);
    // The outgoing control point leads towards the next corner (growing angle).
    const QPointF toNext = node(sharp, 1)->point() - tip->point();
    const QPointF out = tip->controlPoint2() - tip->point();
    // A positive dot product means that the control point lies less than 90 degrees away from the
    // direction of the next corner.
    EXPECT_GT(out.x() * toNext.x() + out.y() * toNext.y(), 0);

    // A tip on the centre has no tangent and stays a sharp, finite corner.
    sharp.setTipRadius(0);
    EXPECT_TRUE(allFinite(sharp));

    StarShape wide;
    wide.setSize(QSizeF(wide.size().width() * 2, wide.size().height()));
    // The stretch is kept apart from the radius: tipRadius() still answers 50, while the handle's
    // horizontal distance from the centre doubles from about 29.4 to 58.8.
    EXPECT_NEAR(wide.tipRadius(), 50, 1e-12);
    EXPECT_NEAR(std::abs(wide.handlePosition(0).x() - wide.starCenter().x()),
                2 * std::abs(star.handlePosition(0).x() - star.starCenter().x()), 1e-6);
}

TEST(StarShape, HandleDrags)
{
    // Roundness: Shift, 2.5 or 10 units from the tip handle on either side.
    struct RoundCase {
        const char* name;
        double distance;
        double side; // +1: positive cross product
        Qt::KeyboardModifiers mods;
        double tip, base;
    };
    // The roundness is the distance from the handle less a dead zone of 3, with the sign opposite
    // to the cross product: 10 units on the positive side give -(10 - 3) = -7, and 2.5 units give
    // 0. Shift alone sets tips and base corners alike.
    const std::vector<RoundCase> rounds = {
        {"inside the dead zone", 2.5, 1, Qt::ShiftModifier, 0, 0},
        {"positive side", 10, 1, Qt::ShiftModifier, -7, -7},
        {"negative side", 10, -1, Qt::ShiftModifier, 7, 7},
        {"with Control only the tips", 10, -1, Qt::ShiftModifier | Qt::ControlModifier, 7, 0},
    };
    for (const RoundCase& c : rounds) {
        StarShape star;
        const QPointF h = star.handlePosition(0);
        const QPointF r = h - star.starCenter();
        const double len = std::hypot(r.x(), r.y());
        const QPointF normal(-r.y() / len, r.x() / len); // cross(r, normal) > 0
        // Kept as text to compare after the drag, because a roundness drag must not resize the
        // star.
        const QString radii = QString("%1 %2").arg(star.tipRadius()).arg(star.baseRadius());
        star.moveHandle(0, h + c.side * c.distance * normal, c.mods);
        EXPECT_NEAR(star.tipRoundness(), c.tip, 1e-9) << c.name;
        EXPECT_NEAR(star.baseRoundness(), c.base, 1e-9) << c.name;
        EXPECT_EQ(QString("%1 %2").arg(star.tipRadius()).arg(star.baseRadius()), radii) << c.name;
    }

    // Radius and rotation: the dragged tip lands on the pointer, the star turns with it.
    StarShape star;
    const QPointF target = star.starCenter() + QPointF(0, -80);
    star.moveHandle(0, target);
    EXPECT_NEAR(star.tipRadius(), 80, 1e-9);
    expectNear(node(star, 0)->point(), target, 1e-9, "tip follows the pointer");
    const QPointF base = node(star, 1)->point() - star.starCenter();
    const QPointF tip = node(star, 0)->point() - star.starCenter();
    // Base corners sit half a corner step after their tip, which is 360 / 10 = 36 degrees or pi /
    // 5 for five corners.
    EXPECT_NEAR(std::atan2(base.y(), base.x()) - std::atan2(tip.y(), tip.x()), kPi / 5, 1e-9);

    // Base corner with Control: the base corners turn on their own; without, they go back.
    const QPointF skew = star.starCenter() + QPointF(30, 0);
    // The tip points straight up at -90 degrees, so its base corner belongs at -54. Control lets
    // it follow the pointer to 0 degrees instead.
    star.moveHandle(1, skew, Qt::ControlModifier);
    expectNear(node(star, 1)->point(), skew, 1e-9, "skewed base corner");
    star.moveHandle(1, star.starCenter() + QPointF(0, 30));
    // Without Control only the pointer's distance counts: the radius becomes 30, but the corner
    // returns to -54 degrees and does not go to the pointer at 90. The tip vector measured before
    // the base drags is still used, so this also shows that node 1 is back at its old angle.
    EXPECT_NEAR(star.baseRadius(), 30, 1e-9);
    const QPointF back = node(star, 1)->point() - star.starCenter();
    EXPECT_NEAR(std::atan2(back.y(), back.x()) - std::atan2(tip.y(), tip.x()), kPi / 5, 1e-9);
}

// --- outlines against analytic paths -------------------------------------------------------------

TEST(ParametricOutlines, MatchTheAnalyticQtPaths)
{
    struct Case {
        const char* name;
        std::function<QPainterPath()> shape;
        std::function<QPainterPath()> reference;
    };
    const std::vector<Case> cases = {
        {"rounded rectangle",
         [] {
             RectangleShape r;
             r.setSize(QSizeF(200, 100));
             r.setCornerRadiusX(30);
             r.setCornerRadiusY(50);
             return r.outline();
         },
         [] {
             QPainterPath p;
             // The percentages of half a side are turned into lengths: 30 % of 100 is 30 and 50 %
             // of 50 is 25.
             p.addRoundedRect(QRectF(-100, -50, 200, 100), 30 * 200 / 200.0, 50 * 100 / 200.0, Qt::AbsoluteSize);
             return p;
         }},
        {"square-cornered rectangle",
         [] {
             RectangleShape r;
             r.setSize(QSizeF(120, 180));
             return r.outline();
         },
         [] {
             QPainterPath p;
             p.addRect(QRectF(-60, -90, 120, 180));
             return p;
         }},
        {"full ellipse",
         [] {
             EllipseShape e;
             e.setStartAngle(0);
             e.setSize(QSizeF(200, 120));
             return e.outline();
         },
         [] {
             QPainterPath p;
             p.addEllipse(QPointF(0, 0), 100, 60);
             return p;
         }},
        {"pie",
         [] {
             EllipseShape e;
             // The first angle centres the ellipse on the origin before it is resized, which the
             // reference around (0, 0) relies on. The pie's real angles follow later.
             e.setStartAngle(0);
             e.setSize(QSizeF(200, 120));
             e.setType(EllipseShape::Pie);
             e.setStartAngle(30);
             e.setEndAngle(250);
             return e.outline();
         },
         [] {
             QPainterPath p;
             p.moveTo(0, 0);
             // Qt also counts arc angles counterclockwise and takes a sweep, not an end angle: 250
             // - 30 = 220. The arc starts with a line from the centre, and closing the subpath
             // leads back there.
             p.arcTo(QRectF(-100, -60, 200, 120), 30, 220);
             p.closeSubpath();
             return p;
         }},
        {"default star",
         [] {
             StarShape s;
             return s.outline();
         },
         [] {
             QPolygonF corners;
             for (int i = 0; i < 10; ++i) {
                 const double theta = (i + 1) * kPi / 5 + kPi / 10;
                 const double r = i % 2 ? 25 : 50;
                 corners << QPointF(0, 5) + QPointF(std::cos(theta) * r, std::sin(theta) * r);
             }
             QPainterPath p;
             p.addPolygon(corners);
             p.closeSubpath();
             return p;
         }},
        {"rotated seven-pointed star",
         [] {
             StarShape s;
             s.setCornerCount(7);
             s.setRotation(0.3);
             s.setBaseRadius(35);
             s.setTipRadius(90);
             return s.outline();
         },
         [] {
             QPolygonF corners;
             // The same formula as for the default star: with five corners and no rotation, pi / 2
             // - 2 * pi / 5 is the pi / 10 used there.
             const double angle = 0.3 + kPi / 2 - 2 * kPi / 7;
             for (int i = 0; i < 14; ++i) {
                 const double theta = (i + 1) * kPi / 7 + angle;
                 const double r = i % 2 ? 35 : 90;
                 corners << QPointF(0, 5) + QPointF(std::cos(theta) * r, std::sin(theta) * r);
             }
             QPainterPath p;
             p.addPolygon(corners);
             p.closeSubpath();
             return p;
         }},
    };
    // The score may stay a little below 1, since curves and edges can differ by single pixels
    // between two masks of the same figure.
    for (const Case& c : cases)
        EXPECT_GE(masktest::overlap(c.shape(), c.reference()), 0.995) << c.name;
}

TEST(ParametricOutlines, ArcToCurveStaysOnTheEllipse)
{
    PathShape shape;
    for (const QPointF radii : {QPointF(100, 100), QPointF(150, 40)}) {
        for (const double start : {0.0, 30.0, 90.0, 200.0}) {
            for (const double sweep : {90.0, -90.0, 270.0}) {
                const double a = start * kPi / 180;
                // The y is negated because angles grow counterclockwise while y grows downwards.
                const QPointF from(radii.x() * std::cos(a), -radii.y() * std::sin(a));
                // Each curve writes two control points and an end point, so 12 entries hold four
                // curves, and the widest sweep here needs 3 * 3 = 9.
                QPointF out[12];
                const int count = shape.arcToCurve(radii.x(), radii.y(), start, sweep, from, out);
                // Has to stop the test when it fails, because the loops below index the buffer by
                // this count.
                ASSERT_EQ(count, 3 * int(std::ceil(std::abs(sweep) / 90)));
                QPointF p0 = from;
                for (int seg = 0; seg < count / 3; ++seg) {
                    const QPointF c1 = out[3 * seg], c2 = out[3 * seg + 1], p3 = out[3 * seg + 2];
                    for (int k = 0; k <= 50; ++k) {
                        const double t = k / 50.0, u = 1 - t;
                        const QPointF b = u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p3;
                        // Dividing by the radii maps the ellipse onto the unit circle, so one
                        // tolerance fits both shapes. A cubic curve over 90 degrees strays by
                        // about 2.7e-4 of the radius, just below the limit.
                        const double radial = std::hypot(b.x() / radii.x(), b.y() / radii.y());
                        EXPECT_LT(std::abs(radial - 1), 3e-4) << start << " " << sweep << " t " << t;
                    }
                    // A curve does not store its start, which is the end point of the one before.
                    p0 = p3;
                }
                const double e = (start + sweep) * kPi / 180;
                // Between its ends a curve only comes close to the ellipse, but the end point has
                // to be exact, for negative sweeps too.
                expectNear(p0, QPointF(radii.x() * std::cos(e), -radii.y() * std::sin(e)), 1e-9, "arc end");
            }
        }
    }
}
