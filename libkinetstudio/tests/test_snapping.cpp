// Snapping of dragged positions to the grid, to guide lines and guide records, to the edges of
// other objects and to the x or y of other points.

#include "ToolTestCanvas.h"

#include "libkinetstudio/editors/RootEditor.h"
#include "libkinetstudio/shapes/RectangleShape.h"
#include "libkinetstudio/tools/base/PointerEvent.h"
#include "libkinetstudio/canvas/view/GuidesData.h"
#include "libkinetstudio/tools/path/PathTool.h"
#include "libkinetstudio/tools/snapping/ObjectGuides.h"
#include "libkinetstudio/tools/snapping/SnapGuide.h"
#include "libkinetstudio/tools/snapping/SnapProxy.h"
#include "libkinetstudio/tools/snapping/SnapStrategy.h"

#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace KStudio;

namespace {

// A shape with nothing but a bounding rectangle, offset from the origin, so that its snap points
// can come from that rectangle alone.
class BoxShape : public BaseShape {
public:
    void paint(QPainter&) override {}
    QRectF boundingRect() const override { return QRectF(10, 20, 30, 40); }
};

// A strategy of the custom type that never snaps. It serves to test registration and reset without
// changing any position.
class CustomStrategy : public SnapStrategy {
public:
    CustomStrategy() : SnapStrategy(SnapGuide::SnapCustom) {}
    bool snap(BaseEditor*, const QPointF&, SnapProxy*, qreal) override { return false; }
    QPainterPath decoration(const ViewConverter&) const override { return QPainterPath(); }
};

} // namespace

TEST(Snapping, GridCrossingsWithinTheDistance)
{
    // A point snaps to a crossing only if the straight distance is within 5. (78, 83) is about 3.6
    // from (80, 80) and moves; (-72, 3) is more than 8 from (-80, 0) and stays. (4, 0) lies
    // halfway between two crossings of the 8 grid and goes to the lower one, while (5, 3) goes to
    // (8, 0), about 4.2 away.
    const struct {
        qreal grid;
        QPointF in, out;
    } cases[] = {
        {80, QPointF(38, 41), QPointF(38, 41)}, {80, QPointF(78, 83), QPointF(80, 80)},
        {8, QPointF(4, 0), QPointF(0, 0)},      {80, QPointF(-2, 1), QPointF(0, 0)},
        {80, QPointF(-72, 3), QPointF(-72, 3)}, {8, QPointF(5, 3), QPointF(8, 0)},
    };
    for (const auto& c : cases) {
        tooltest::Canvas canvas;
        canvas.grid = true;
        canvas.gridX = canvas.gridY = c.grid;
        SnapGuide* guide = canvas.snapGuide();
        guide->setSnapDistance(5);
        const QPointF result = guide->snap(nullptr, c.in, Qt::NoModifier, SnapGuide::SnapGrid);
        EXPECT_EQ(result, c.out) << c.grid << " " << c.in.x() << "," << c.in.y();
        // The current strategy doubles as the sign of success: it is null when the point came back
        // unchanged.
        EXPECT_EQ(guide->currentStrategy() != nullptr, result != c.in);
    }
}

TEST(Snapping, SwitchesAndDistances)
{
    tooltest::Canvas canvas;
    canvas.grid = true;
    SnapGuide* guide = canvas.snapGuide();
    // The sign of the distance is dropped.
    guide->setSnapDistance(-7);
    EXPECT_EQ(guide->snapDistance(), 7);
    guide->setSnapDistance(10);
    EXPECT_EQ(guide->snap(nullptr, QPointF(78, 79), Qt::NoModifier, SnapGuide::SnapGrid), QPointF(80, 80));
    // The bounding rectangle covers the indicator of the latest snap, so it is empty whenever that
    // snap found nothing.
    EXPECT_FALSE(guide->boundingRect().isEmpty());
    // Two switches are tested in turn, the guide's own and then the canvas's. Either one being off
    // returns the position as it was given, and clears the indicator.
    guide->enableSnapping(false);
    EXPECT_EQ(guide->snap(nullptr, QPointF(78, 79), Qt::NoModifier, SnapGuide::SnapGrid), QPointF(78, 79));
    EXPECT_TRUE(guide->boundingRect().isEmpty());
    guide->enableSnapping(true);
    canvas.snapOn = false;
    EXPECT_EQ(guide->snap(nullptr, QPointF(78, 79), Qt::NoModifier, SnapGuide::SnapGrid), QPointF(78, 79));
    EXPECT_TRUE(guide->boundingRect().isEmpty());
    canvas.snapOn = true;

    // Orthogonal alignment needs dynamic guides.
    PathShape path;
    // The nodes give x = 100 and 400 and y = 300 to align with. From (103, 200) only x = 100 is
    // within 10, so x moves and y keeps its value.
    path.moveTo(QPointF(100, 300));
    path.lineTo(QPointF(400, 300));
    canvas.canvasShapes = {&path};
    EXPECT_EQ(guide->snap(nullptr, QPointF(103, 200), Qt::NoModifier, SnapGuide::SnapOrthogonal), QPointF(100, 200));
    canvas.dynamicGuides = false;
    EXPECT_EQ(guide->snap(nullptr, QPointF(103, 200), Qt::NoModifier, SnapGuide::SnapOrthogonal), QPointF(103, 200));

    canvas.converter.setZoom(2);
    // The distance is given in view pixels and divided by the zoom: 10 / 2 = 5 document units.
    EXPECT_EQ(guide->maxSnapDistance(nullptr), 5);
}

TEST(Snapping, GuideLinesTiesAndIndicator)
{
    tooltest::Canvas canvas;
    SnapGuide* guide = canvas.snapGuide();
    GuidesData* lines = canvas.guidesData();
    // Both lines are 4 from y = 100, which makes the tie. A horizontal line fixes y alone, so x
    // stays at 33.
    lines->addGuideLine(Qt::Horizontal, 104);
    lines->addGuideLine(Qt::Horizontal, 96);
    // Equal distances: the first line listed wins.
    EXPECT_EQ(guide->snap(nullptr, QPointF(33, 100), Qt::NoModifier, SnapGuide::SnapGuideLine), QPointF(33, 104));
    // A grid crossing and a guide line at the same squared distance: the grid comes first.
    canvas.grid = true;
    lines->clear();
    // The two lines cross at (80, 80), which is also a grid crossing. Both strategies therefore
    // offer the same point, at a squared distance of 9 + 9 = 18, and only the current strategy
    // tells which of them won.
    lines->addGuideLine(Qt::Vertical, 80);
    lines->addGuideLine(Qt::Horizontal, 80);
    const QPointF p = guide->snap(nullptr, QPointF(83, 83), Qt::NoModifier,
                                  SnapGuide::SnapGrid | SnapGuide::SnapGuideLine);
    EXPECT_EQ(p, QPointF(80, 80));
    EXPECT_EQ(guide->currentStrategy()->type(), SnapGuide::SnapGrid);
    canvas.grid = false;
    // With the grid off the same point is reached again, this time through the guide lines.
    EXPECT_EQ(guide->snap(nullptr, QPointF(83, 83), Qt::NoModifier, SnapGuide::SnapGrid | SnapGuide::SnapGuideLine),
              QPointF(80, 80));
    EXPECT_EQ(guide->currentStrategy()->type(), SnapGuide::SnapGuideLine);
    // Hidden guide lines are no snap targets, even though they are still in the list.
    lines->setShowGuideLines(false);
    EXPECT_EQ(guide->snap(nullptr, QPointF(83, 83), Qt::NoModifier, SnapGuide::SnapGuideLine), QPointF(83, 83));
    lines->setShowGuideLines(true);

    // The indicator: a red cross 30 view pixels wide, drawn in device pixels.
    guide->snap(nullptr, QPointF(50, 81), Qt::NoModifier, SnapGuide::SnapGuideLine);
    // The snapped point is (50, 80). Half the cross is 15, and a margin of 2 makes 17 on each
    // side: 50 - 17 = 33, 80 - 17 = 63, and 34 across.
    EXPECT_EQ(guide->boundingRect(), QRectF(33, 63, 34, 34));
    QImage image(120, 120, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The shift moves the centre of the cross to (60, 80) in the image.
    painter.translate(10, 0);
    guide->paint(painter, canvas.converter);
    // Painting leaves the painter with an identity transform and does not put back the translation
    // set above, so a caller that draws afterwards has to set its own again.
    EXPECT_TRUE(painter.worldTransform().isIdentity());
    painter.end();
    // One point on the horizontal arm and one on the vertical arm, each 10 from the centre. The
    // third is off both arms and must stay transparent.
    EXPECT_EQ(image.pixelColor(70, 80), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(60, 70), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(50, 70).alpha(), 0);
}

TEST(Snapping, CustomStrategiesAndReset)
{
    tooltest::Canvas canvas;
    SnapGuide* guide = canvas.snapGuide();
    // A strategy of a built-in type is refused, and a refused strategy still belongs to the
    // caller, which is why it is deleted here. The accepted one below is left to the guide.
    auto* grid = new GridSnapStrategy;
    EXPECT_FALSE(guide->addCustomSnapStrategy(grid));
    delete grid;
    EXPECT_FALSE(guide->addCustomSnapStrategy(nullptr));
    EXPECT_TRUE(guide->addCustomSnapStrategy(new CustomStrategy));
    PathShape edited;
    guide->setEditedShape(&edited);
    guide->setIgnoredShapes({&edited});
    // Reset drops the edited shape and the ignored shapes along with the custom strategies, so
    // nothing from one drag carries over to the next.
    guide->reset();
    EXPECT_EQ(guide->editedShape(), nullptr);
    EXPECT_TRUE(guide->ignoredShapes().isEmpty());
    // Only the three built-in strategies are left: the grid still snaps.
    canvas.grid = true;
    EXPECT_EQ(guide->snap(nullptr, QPointF(79, 1), Qt::NoModifier, SnapGuide::SnapGrid), QPointF(80, 0));
}

TEST(Snapping, PointsOfShapes)
{
    tooltest::Canvas canvas;
    SnapProxy proxy(canvas.snapGuide());
    BoxShape box;
    // A shape of no special kind gives the corners of its bounding rectangle, clockwise from the
    // top left: 10 + 30 = 40 across and 20 + 40 = 60 down.
    EXPECT_EQ(proxy.pointsFromShape(nullptr, &box),
              QList<QPointF>({QPointF(10, 20), QPointF(40, 20), QPointF(40, 60), QPointF(10, 60)}));
    RectangleShape rect;
    rect.setSize(QSizeF(100, 50));
    const QList<QPointF> points = proxy.pointsFromShape(nullptr, &rect);
    // A rectangle shape adds its centre as a fifth point, after the corners.
    ASSERT_EQ(points.size(), 5);
    EXPECT_EQ(points.last(), rect.boundingRect().center());
}

// These tests need real objects in a scene, so they use a studio with its own canvas and scene,
// built anew for each test.
class SceneSnapping : public ::testing::Test {
protected:
    tooltest::Studio studio;
};

TEST_F(SceneSnapping, DistanceFollowsZoomEditorScaleAndCameraScale)
{
    BaseEditor* shape = studio.object("Shape", QRectF(0, 0, 50, 50));
    ASSERT_NE(shape, nullptr);
    SnapGuide* guide = studio.canvas.snapGuide();
    guide->setSnapDistance(10);
    studio.canvas.converter.setZoom(2);
    EXPECT_EQ(guide->maxSnapDistance(nullptr), 5);
    // Without an object just the zoom counts, 10 / 2 = 5. For the shape that value is divided by a
    // further 2, which gives 2.5. With the camera scale at 3 the further divisor becomes 6, hence
    // 5 / 6.
    EXPECT_EQ(guide->maxSnapDistance(shape), 2.5);
    studio.scene->setCameraScale(3);
    // A Shape is a layer under the scene's item, so the camera scale is in its transform too.
    EXPECT_DOUBLE_EQ(shape->sceneTransform().m11(), 3);
    EXPECT_DOUBLE_EQ(guide->maxSnapDistance(shape), 5.0 / 6);
}

TEST_F(SceneSnapping, GuideRecordsDefaultGuidesAndObjectEdges)
{
    SnapGuide* guide = studio.canvas.snapGuide();
    guide->setSnapDistance(20); // 10 document units with the editor's scale and camera scale
    BaseEditor* dragged = studio.object("Shape", QRectF(0, 0, 10, 10), true);
    BaseEditor* other = studio.object("RectangleShape", QRectF(300, 200, 100, 60));
    ASSERT_NE(dragged, nullptr);
    ASSERT_NE(other, nullptr);

    // Near the other object's left edge (x 300) and its top (y 200).
    QPointF p = guide->snap(dragged, QPointF(304, 196), Qt::NoModifier, SnapGuide::SnapGuideLine);
    EXPECT_EQ(p, QPointF(300, 200));
    auto* lines = static_cast<LineGuideSnapStrategy*>(guide->currentStrategy());
    ASSERT_NE(lines, nullptr);
    // Orientation 3 combines 1, a horizontal guide that fixes y, with 2, a vertical one that fixes
    // x: both axes were hit, each from 4 away.
    EXPECT_EQ(lines->orientation(), 3);
    const QList<Guide> hits = lines->hitGuides();
    ASSERT_EQ(hits.size(), 2);
    const QList<Guide> edges = objectEdgeGuides(QRectF(300, 200, 100, 60));
    // The horizontal hit is listed before the vertical one: entry 0 is the object's top edge at y
    // = 200, entry 3 its left edge at x = 300.
    EXPECT_EQ(hits[0], edges[0]);
    EXPECT_EQ(hits[1], edges[3]);
    EXPECT_EQ(hits[0].indicatorRect, QRectF(0, 0, 10, 10)); // the dragged selection

    // The canvas centre is a default guide, reaching across the canvas.
    p = guide->snap(dragged, QPointF(955, 20), Qt::NoModifier, SnapGuide::SnapGuideLine);
    // The centre is 1920 / 2 = 960, only 5 away. No horizontal guide lies within 10 of y = 20, so
    // there is just one hit.
    EXPECT_EQ(p, QPointF(960, 20));
    // The current strategy belongs to the latest snap, so it is asked for again rather than reused
    // from above.
    lines = static_cast<LineGuideSnapStrategy*>(guide->currentStrategy());
    ASSERT_EQ(lines->hitGuides().size(), 1);
    EXPECT_EQ(lines->hitGuides()[0].indicatorRect, QRectF(0, 0, 1920, 1080));

    // A scene guide record counts while guides are shown; without dynamic guides only it is left.
    Guide record;
    // Orientation 1 makes this a horizontal guide, so only the y of its position matters: 505 goes
    // to 500.
    record.orientation = 1;
    record.position = QPointF(0, 500);
    studio.scene->setGuides({record});
    // With dynamic guides off the other object's left edge no longer pulls, which is why x stays
    // at 304 although that edge is only 4 away.
    studio.canvas.dynamicGuides = false;
    EXPECT_EQ(guide->snap(dragged, QPointF(304, 505), Qt::NoModifier, SnapGuide::SnapGuideLine), QPointF(304, 500));
    studio.canvas.showGuides = false;
    EXPECT_EQ(guide->snap(dragged, QPointF(304, 505), Qt::NoModifier, SnapGuide::SnapGuideLine), QPointF(304, 505));
}

TEST_F(SceneSnapping, ScaleSnapKeepsTheRequestedOrientation)
{
    SnapGuide* guide = studio.canvas.snapGuide();
    guide->setSnapDistance(20);
    BaseEditor* dragged = studio.object("Shape", QRectF(0, 0, 10, 10), true);
    studio.object("RectangleShape", QRectF(300, 200, 100, 60));
    int hitOrientation = 0;
    QList<Guide> hitGuides;
    // The position still snaps on both axes and the hit orientation reports both. The requested
    // orientation narrows only the list of guides handed back through the last pointer, which
    // holds horizontal ones (1) alone.
    const QPointF p = guide->snapScale(dragged, QPointF(304, 196), Qt::NoModifier, SnapGuide::SnapGuideLine,
                                       Qt::Horizontal, &hitOrientation, &hitGuides);
    EXPECT_EQ(p, QPointF(300, 200));
    EXPECT_EQ(hitOrientation, 3);
    ASSERT_FALSE(hitGuides.isEmpty());
    for (const Guide& g : hitGuides)
        EXPECT_EQ(g.orientation, 1);
}

TEST(ObjectGuides, SixEdgesWithTheirFlags)
{
    // The first three entries are horizontal and differ in y, and the vertical ones begin at index
    // 3. For this rectangle the bottom is 20 + 40 = 60, the middle 20 + 40 / 2 = 40 and the right
    // edge 10 + 100 = 110.
    const QList<Guide> g = objectEdgeGuides(QRectF(10, 20, 100, 40));
    ASSERT_EQ(g.size(), 6);
    EXPECT_EQ(g[1].position, QPointF(10, 60));
    EXPECT_EQ(g[2].position, QPointF(60, 40));
    EXPECT_EQ(g[4].position, QPointF(110, 20));
    EXPECT_EQ(g[3].orientation, 2);
    EXPECT_FALSE(g[0].switches[0]);
    EXPECT_TRUE(g[0].switches[2]);
    EXPECT_TRUE(g[3].switches[0]);
    EXPECT_FALSE(g[5].switches[0]);
    EXPECT_TRUE(g[5].switches[4]);
    EXPECT_EQ(g[0].rect, QRectF(10, 20, 100, 40));
}

TEST_F(SceneSnapping, DraggedNodesAreNoTargetsOfTheirOwnTool)
{
    PathShape path;
    path.moveTo(QPointF(0, 0));
    path.lineTo(QPointF(60, 50));
    path.lineTo(QPointF(100, 100));
    BaseEditor* shapeObject = studio.object("Shape", QRectF(0, 0, 100, 100), true);
    ASSERT_NE(shapeObject, nullptr);
    PathTool tool(&studio.canvas);
    tool.activate(ToolBase::NormalActivation, {&path});
    // This tool edits a path of the test's own in place of the object's.
    PathTool* own = shapeObject->pathTool;
    shapeObject->pathTool = &tool;
    EXPECT_EQ(shapeObject->pathToolSelection(), tool.selection());
    SnapProxy proxy(studio.canvas.snapGuide());
    // Nothing is selected yet, so all three nodes are offered.
    EXPECT_EQ(proxy.pointsFromShape(shapeObject, &path).size(), 3);

    // Hover and press the middle node: it is selected and so ignored while it is dragged.
    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMousePress);
    event.setButton(Qt::LeftButton);
    PointerEvent pointer(&event, QPointF(60, 50));
    // The move has to come before the press: it puts the node under the pointer, and the press
    // then acts on it.
    tool.mouseMoveEvent(&pointer, true);
    tool.mousePressEvent(&pointer);
    tool.pointSelectionChanged();
    EXPECT_EQ(proxy.pointsFromShape(shapeObject, &path), QList<QPointF>({QPointF(0, 0), QPointF(100, 100)}));
    // The selection is reached through the object, so without one no node can be left out.
    EXPECT_EQ(proxy.pointsFromShape(nullptr, &path).size(), 3);

    // Orthogonal snapping of the drag no longer aligns with the node's own old place.
    studio.canvas.canvasShapes = {&path};
    studio.canvas.snapGuide()->setSnapDistance(20);
    // The middle node is 3 away on each axis, within the 10 units allowed, and would pull the
    // point to (60, 50). The other nodes, at 0 and 100, are too far on both axes, so the point
    // stays where it is.
    const QPointF p = studio.canvas.snapGuide()->snap(shapeObject, QPointF(63, 47), Qt::NoModifier,
                                                      SnapGuide::SnapOrthogonal);
    EXPECT_EQ(p, QPointF(63, 47));
    tool.mouseReleaseEvent(&pointer);
    // The selection outlasts the release, so it is cleared explicitly and the change announced
    // before the node can count as a target again.
    tool.unSelection();
    tool.pointSelectionChanged();
    EXPECT_EQ(studio.canvas.snapGuide()->snap(shapeObject, QPointF(63, 47), Qt::NoModifier, SnapGuide::SnapOrthogonal),
              QPointF(60, 50)); // deselected, the node is a target again
    shapeObject->pathTool = own;
}
