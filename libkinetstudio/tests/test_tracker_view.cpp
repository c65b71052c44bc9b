// Objects on the studio canvas as the operator works them: handles drawn at their centres at any
// zoom, hit tests, picking and selecting with real mouse events on a GL canvas view, move, resize,
// crop, rotation and tilt drags with one undo step each, and snapping of dragged selections.

#include "TrackerTestView.h"

#include "libkinetstudio/canvas/DrawUtils.h"
#include "libkinetstudio/editors/RootEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtMath>
#include <cmath>
#include <thread>

using namespace KStudio;
using trackertest::Studio;

namespace {

bool near(const QPointF& a, const QPointF& b, double tolerance = 1e-3)
{
    return std::abs(a.x() - b.x()) < tolerance && std::abs(a.y() - b.y()) < tolerance;
}

// The extent of the white handle blob whose centre pixel is at c: the run of light pixels
// through c along x and along y.
QSize blobAt(const QImage& image, const QPoint& c)
{
    auto light = [&](int x, int y) {
        if (!image.rect().contains(x, y))
            return false;
        const QColor px = image.pixelColor(x, y);
        return px.red() > 160 && px.green() > 160 && px.blue() > 160;
    };
    if (!light(c.x(), c.y()))
        return QSize();
    int left = c.x(), right = c.x(), top = c.y(), bottom = c.y();
    while (light(left - 1, c.y()))
        --left;
    while (light(right + 1, c.y()))
        ++right;
    while (light(c.x(), top - 1))
        --top;
    while (light(c.x(), bottom + 1))
        ++bottom;
    return QSize(right - left + 1, bottom - top + 1);
}

} // namespace

class TrackerView : public Studio {};

// Handles are handleSize view pixels whatever the zoom and the object's scale: at zoom 2 a handle
// is 4 item units wide; mirrored by -1 it keeps 8 pixels and lies on the mirrored side.
TEST_F(TrackerView, HandlesAreEightViewPixelsAtTheirCentresAtAnyZoom)
{
    NodeEditor* box = layer({150, 100}, {100, 60});
    ASSERT_TRUE(box);
    select(box);
    for (const double zoom : {1.0, 2.0, 0.5}) {
        view->setZoom(zoom);
        box->updateTracker();
        EXPECT_NEAR(box->trackerInfo().handleRects[0].width(), 8 / zoom, 1e-9) << zoom;
        const QImage shot = view->shot();
        EXPECT_GE(box->handleSamples(), 1) << "circles drawn multisampled on the GL view";
        for (int i = 0; i < 8; ++i) {
            const QPointF centre = box->mapToScene(box->trackerInfo().handleRects[i].center());
            const QPoint at = view->toView(centre);
            const QSize blob = blobAt(shot, at);
            // The white inside of the 8 x 8 circle, less its dark outline.
            EXPECT_GE(blob.width(), 5) << "zoom " << zoom << " handle " << i;
            EXPECT_LE(blob.width(), 8) << "zoom " << zoom << " handle " << i;
            EXPECT_GE(blob.height(), 5) << "zoom " << zoom << " handle " << i;
            EXPECT_LE(blob.height(), 8) << "zoom " << zoom << " handle " << i;
        }
    }
    view->setZoom(2);
    box->setScale({-1, 1});
    box->updateTracker();
    EXPECT_NEAR(box->trackerInfo().handleRects[0].width(), 4, 1e-9);
    const QPointF topLeft = box->mapToScene(box->trackerInfo().handleRects[0].center());
    EXPECT_GT(topLeft.x(), box->pos().x()) << "handle 0 on the mirrored (right) side";
    const QImage shot = view->shot();
    const QSize blob = blobAt(shot, view->toView(topLeft));
    EXPECT_GE(blob.width(), 5);
    EXPECT_LE(blob.width(), 8);
}

TEST_F(TrackerView, HitCodesAndLockedObjects)
{
    NodeEditor* box = layer({300, 200}, {40, 40});
    select(box);
    const TrackerInfo& info = box->trackerInfo();
    EXPECT_EQ(box->containsTracker(info.handleRects[4].center()), 4);
    EXPECT_EQ(box->containsTracker(info.rotateRect.center()), TrackerItem::HitRotate);
    EXPECT_EQ(box->containsTracker(QPointF(0, 0)), TrackerItem::HitNone) << "the anchor is drawn, never hit";
    // A small object whose rotation handle (a quarter width right of the anchor) overlaps its
    // right-hand handles: the handle wins.
    NodeEditor* small = layer({600, 200}, {24, 4});
    select(small);
    const QRectF shared = small->trackerInfo().handleRects[2].intersected(small->trackerInfo().rotateRect);
    ASSERT_FALSE(shared.isEmpty());
    EXPECT_EQ(small->containsTracker(shared.center()), 2);

    box->setLocked(true);
    EXPECT_EQ(box->boundingRect(), QRectF(-9999, -9999, 0, 0));
    for (const QPointF p : {info.handleRects[0].center(), info.rotateRect.center(), QPointF(0, 0)})
        EXPECT_EQ(box->containsTracker(p), -1);
    // A press on the locked object starts nothing.
    press({300, 200});
    EXPECT_EQ(box->trackerStatus(), -1);
    release({300, 200});
}

TEST_F(TrackerView, APressOnTheBodySelectsAndAMoveIsOneUndoStep)
{
    NodeEditor* a = layer({200, 150}, {100, 60}, "a");
    NodeEditor* b = layer({450, 150}, {100, 60}, "b");
    press({200, 150});
    EXPECT_TRUE(a->QGraphicsItem::isSelected());
    EXPECT_TRUE(a->isSelected()) << "the object's own flag follows";
    EXPECT_EQ(a->trackerStatus(), TrackerItem::StatusMove);
    EXPECT_GT(view->selectionChanges, 0);
    release({200, 150});
    EXPECT_EQ(UndoManager()->size(), 0) << "a click moves nothing";

    // Both selected, a long move, then one undo returns both.
    select(b);
    const int before = UndoManager()->size();
    drag({200, 150}, {260, 230}, 12);
    EXPECT_EQ(UndoManager()->size(), before + 1);
    EXPECT_EQ(lastCaption(), "Move Object");
    EXPECT_TRUE(near(a->position(), {260, 230}, 0.01)) << a->position().x() << "," << a->position().y();
    EXPECT_TRUE(near(b->position(), {510, 230}, 0.01));
    EXPECT_EQ(a->trackerStatus(), -1) << "the release ends the drag";
    UndoManager()->undo();
    EXPECT_TRUE(near(a->position(), {200, 150}));
    EXPECT_TRUE(near(b->position(), {450, 150}));
    EXPECT_TRUE(near(a->pos(), {200, 150}));
}

TEST_F(TrackerView, ResizeCropRotateAndTiltDrags)
{
    NodeEditor* box = layer({300, 200}, {100, 50});
    select(box);
    canvas.snapOn = false;

    // Right edge, no Shift: the scale stays uniform; one "Scale Object" step.
    QPointF right = box->mapToScene(box->trackerInfo().handleRects[3].center());
    drag(right, right + QPointF(50, 0));
    EXPECT_EQ(lastCaption(), "Scale Object");
    EXPECT_NEAR(box->scale().x(), 1.5, 0.02);
    EXPECT_NEAR(box->scale().y(), box->scale().x(), 1e-6);
    // The left edge stayed where it was.
    EXPECT_NEAR(box->mapToScene(box->trackerInfo().handleRects[7].center()).x(), 250, 0.5);
    UndoManager()->undo();
    EXPECT_EQ(box->scale(), QVector2D(1, 1));

    // Alt alone on a corner crops, within the native rectangle; a crop that ends where it
    // started records nothing.
    host.alt = true;
    const int steps = UndoManager()->size();
    QPointF corner = box->mapToScene(box->trackerInfo().handleRects[0].center());
    drag(corner, corner, 3);
    EXPECT_EQ(UndoManager()->size(), steps);
    drag(corner, corner + QPointF(-80, -80));
    EXPECT_EQ(UndoManager()->size(), steps) << "outside the native rectangle nothing changes";
    EXPECT_EQ(box->crop(), QRectF(0, 0, 0, 0));
    drag(corner, corner + QPointF(20, 10));
    EXPECT_EQ(lastCaption(), "Crop Object");
    EXPECT_EQ(box->crop(), QRectF(20, 10, 0, 0));
    EXPECT_EQ(box->baseRect(), QRectF(-30, -15, 80, 40));
    corner = box->mapToScene(box->trackerInfo().handleRects[0].center());
    drag(corner, corner + QPointF(500, 500));
    EXPECT_EQ(box->baseRect().right(), 50) << "never across the opposite edge";
    EXPECT_EQ(box->baseRect().width(), 0);
    host.alt = false;
    UndoManager()->undo();
    UndoManager()->undo();
    EXPECT_EQ(box->crop(), QRectF(0, 0, 0, 0));

    // Rotation with Shift held while dragging: 15 degree steps.
    box->updateTracker();
    const QPointF knob = box->mapToScene(box->trackerInfo().rotateRect.center());
    const QPointF anchor = box->mapToScene(box->anchor());
    const double radius = QLineF(anchor, knob).length();
    press(knob);
    EXPECT_EQ(box->trackerStatus(), TrackerItem::HitRotate);
    QPointF last;
    for (int i = 1; i <= 8; ++i) {
        const double a = qDegreesToRadians(40.0 * i / 8);
        last = anchor + QPointF(radius * std::cos(a), radius * std::sin(a));
        move(last, Qt::ShiftModifier);
    }
    release(last, Qt::ShiftModifier);
    EXPECT_EQ(lastCaption(), "Rotate Object");
    const double degrees = qRadiansToDegrees(double(box->rotate().z()));
    EXPECT_NEAR(std::fmod(std::abs(degrees) + 1e-6, 15.0), 0, 1e-4) << degrees;
    EXPECT_NEAR(std::abs(degrees), 45, 15.01);
    UndoManager()->undo();
    EXPECT_EQ(box->rotate().z(), 0.0f);

    // Control: a tilt; along the x axis only (dy 0) nothing changes.
    const int tilts = UndoManager()->size();
    drag({300, 200}, {360, 200}, 6, Qt::ControlModifier);
    EXPECT_EQ(box->rotate(), QVector3D(0, 0, 0));
    EXPECT_EQ(UndoManager()->size(), tilts);
    drag({300, 200}, {320, 220}, 6, Qt::ControlModifier);
    EXPECT_EQ(lastCaption(), "Multi Rotate Object");
    EXPECT_NEAR(box->rotate().x(), -20 * M_PI / 50, 1e-4);
    EXPECT_NEAR(box->rotate().y(), 20 * M_PI / 100, 1e-4);
}

TEST_F(TrackerView, ScalingToZeroStoresAMillionthAndTheRotationLabel)
{
    NodeEditor* box = layer({300, 200}, {100, 50});
    select(box);
    QPointF right = box->mapToScene(box->trackerInfo().handleRects[3].center());
    drag(right, right + QPointF(-100, 0), 4, Qt::ShiftModifier);
    EXPECT_FLOAT_EQ(box->scale().x(), 0.000001f);
    EXPECT_FLOAT_EQ(box->scale().y(), 1.0f) << "Shift: a free resize";

    EXPECT_EQ(TrackerItem::rotationText(0.785398), QString("z : 45") + QChar(0x02DA));
    EXPECT_EQ(TrackerItem::rotationText(-0.785398), QString("z : -45") + QChar(0x02DA));
    EXPECT_EQ(TrackerItem::rotationText(DrawUtils::degreeToRadian(-0.5)), QString("z : -1") + QChar(0x02DA));
}

TEST_F(TrackerView, TheAltGesturesFollowTheConfiguredModifier)
{
    NodeEditor* box = layer({300, 200}, {100, 50});
    select(box);
    TrackerItem::setGestureModifier(Qt::MetaModifier | Qt::ShiftModifier);
    host.alt = true; // Alt alone no longer crops
    EXPECT_FALSE(TrackerItem::isCropGesture());
    QPointF corner = box->mapToScene(box->trackerInfo().handleRects[4].center());
    drag(corner, corner + QPointF(20, 20), 4);
    EXPECT_EQ(lastCaption(), "Scale Object");
    UndoManager()->undo();
    TrackerItem::setGestureModifier(Qt::AltModifier);
    EXPECT_TRUE(TrackerItem::isCropGesture());
    host.alt = false;
}

TEST_F(TrackerView, OverlappingObjectsAndShift)
{
    NodeEditor* lower = layer({300, 200}, {200, 200}, "lower");
    NodeEditor* upper = layer({340, 240}, {200, 200}, "upper");
    // Nothing selected: the press goes to the topmost object.
    press({340, 240});
    release({340, 240});
    EXPECT_TRUE(upper->QGraphicsItem::isSelected());
    EXPECT_FALSE(lower->QGraphicsItem::isSelected());
    // Both selected: a press on a handle of the lower one starts the lower one's handle drag.
    select(lower);
    const QPointF handle = lower->mapToScene(lower->trackerInfo().handleRects[4].center());
    press(handle);
    EXPECT_EQ(lower->trackerStatus(), 4);
    EXPECT_EQ(upper->trackerStatus(), -1);
    release(handle);
    // Shift-press outside the handles deselects.
    press({340, 240}, Qt::ShiftModifier);
    release({340, 240}, Qt::ShiftModifier);
    EXPECT_FALSE(upper->QGraphicsItem::isSelected());
    // A press on an unselected, non-editable object switches to the select tool.
    view->tool = ToolEditGradient;
    upper->setEditable(false);
    press({430, 330});
    release({430, 330});
    EXPECT_EQ(view->tool, ToolSelect);
}

// The canvas scene snaps a moved selection to other objects' edges and guides; a selection whose
// rectangle starts at (0, 0) snaps like any other.
TEST_F(TrackerView, MovesSnapToObjectEdgesAndGuidesEvenFromTheOrigin)
{
    GraphicsScene* canvasScene = d.scene->graphicsScene();
    EXPECT_EQ(canvasScene->frameSize(), QSize(1920, 1080));
    NodeEditor* fixed = layer({500, 300}, {100, 100}, "fixed");
    NodeEditor* moving = layer({200, 100}, {100, 100}, "moving");
    select(moving);
    // Drag so the moving object's left edge (150 + d) ends 3 pixels short of the fixed one's
    // right edge (550).
    drag({200, 100}, {597, 100}, 10);
    EXPECT_NEAR(moving->pos().x(), 600, 1e-3) << "left edge snapped onto 550";
    EXPECT_NEAR(moving->position().x(), 600, 1e-3);
    EXPECT_TRUE(canvas.containGuides().isEmpty()) << "the release removes the indicators";
    Q_UNUSED(fixed)

    // From the origin: a selection whose rectangle starts exactly at (0, 0) snaps to a scene
    // guide at y = 3 like any other. A modifier held keeps the objects still, so the snapping step
    // sees the selection exactly at the origin.
    NodeEditor* origin = layer({50, 50}, {100, 100}, "origin");
    moving->QGraphicsItem::setSelected(false);
    select(origin);
    Guide line;
    line.orientation = 1;
    line.position = QPointF(0, 3);
    d.scene->setGuides({line});
    canvas.dynamicGuides = false;
    EXPECT_EQ(canvasScene->boundingRect().topLeft(), QPointF(0, 0));
    press({50, 50});
    move({51, 51}, Qt::ShiftModifier);
    EXPECT_TRUE(near(canvasScene->boundingRect().topLeft(), QPointF(0, 3))) << "snapped onto the guide";
    EXPECT_TRUE(near(origin->position(), {50, 53}));
    EXPECT_EQ(canvas.containGuides().size(), 1) << "the hit guide is shown";
    canvas.dynamicGuides = true;
    release({51, 51});
    EXPECT_TRUE(canvas.containGuides().isEmpty()) << "the release removes the indicators";

    // With snapping off the object follows the pointer.
    canvas.snapOn = false;
    drag({50, 53}, {53, 57}, 3);
    EXPECT_TRUE(near(origin->position(), {53, 57}, 1e-3));
}

TEST(CanvasScene, SizesMatricesAndLayerLists)
{
    const QSize old = GraphicsScene::canvasSize();
    GraphicsScene::setCanvasSize(QSize(-1, -1));
    EXPECT_EQ(GraphicsScene::canvasRect(), QRect(0, 0, -1, -1));
    EXPECT_FALSE(GraphicsScene::isCanvasSizeValid());
    {
        GraphicsScene early;
        EXPECT_EQ(early.frameSize(), QSize(-1, -1));
        EXPECT_EQ(early.sceneRect(), QRectF(1, 1, -3, -3));
        early.setFrameSize(QSize(1920, 1080));
        EXPECT_EQ(early.sceneRect(), QRectF(-1920, -1080, 5760, 3240));
        EXPECT_EQ(early.boundingRect(), QRectF(0, 0, 0, 0));
    }
    GraphicsScene::setCanvasSize(QSize(1280, 720));
    EXPECT_EQ(GraphicsScene::loadForMatrix().map(QPointF(0.5, 0.5)), QPointF(640, 360));
    EXPECT_EQ(GraphicsScene::saveForMatrix().map(QPointF(640, 360)), QPointF(0.5, 0.5));
    GraphicsScene::setCanvasSize(old);
}

// Scene files hold values relative to the canvas: while the shared size is not valid a save is
// refused (nothing written) and so is a load of a file that names no size of its own.
TEST(CanvasScene, LoadAndSaveAreRefusedWhileTheCanvasSizeIsNotValid)
{
    LibKinetStudio library;
    QTemporaryDir dir;
    const QString saved = dir.filePath("a.scene");
    {
        StudioTest::Canvas size{1280, 720};
        StudioTest::Doc d(library);
        d.newScene();
        ASSERT_TRUE(d.doc->saveScene(saved));
    }
    StudioTest::Canvas unset{-1, -1};
    StudioTest::Doc d(library);
    d.newScene();
    ASSERT_FALSE(GraphicsScene::isCanvasSizeValid());
    const QString refused = dir.filePath("b.scene");
    EXPECT_FALSE(d.doc->saveScene(refused));
    EXPECT_FALSE(QFile::exists(refused));

    QFile bare(dir.filePath("bare.scene"));
    ASSERT_TRUE(bare.open(QIODevice::WriteOnly));
    bare.write("<?xml version=\"1.0\"?>\n<Scene/>\n");
    bare.close();
    EXPECT_NE(d.doc->loadScene(bare.fileName()), 1);
    EXPECT_EQ(GraphicsScene::canvasSize(), QSize(-1, -1)) << "a refused load leaves the size alone";
}

// A scene rendered on another thread (the engine's processing thread) asks the items for their
// bounds there: the object's own rectangle, touching nothing of the view or the tools.
TEST_F(TrackerView, BoundsAskedOnAnotherThreadAreTheObjectsOwnRectangle)
{
    NodeEditor* box = layer({300, 200}, {100, 50});
    select(box);
    const QRectF onUi = box->boundingRect();
    EXPECT_GT(onUi.width(), 100) << "grown and with handles on the user-interface thread";
    QRectF elsewhere;
    std::thread render([&] { elsewhere = box->boundingRect(); });
    render.join();
    EXPECT_EQ(elsewhere, QRectF(-50, -25, 100, 50));
}
