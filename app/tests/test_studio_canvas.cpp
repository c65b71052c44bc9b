// The studio's canvas as the operator sees it: the engine's picture of the open scene, upright
// where the view maps it, over the checkerboard of the frame in the margin colour; fitting and
// zooming; the tools; safe areas and their magnetic guides.
#include "app/studio/canvas/DragDrop.h"
#include "app/studio/canvas/DragDropManager.h"
#include "app/studio/canvas/Ruler.h"
#include "app/studio/strips/PlayWidget.h"
#include "app/tests/StudioCanvasSupport.h"
#include "libcommon/image/ImageOps.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libwidgets/widgets/WidgetPalette.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/canvas/view/GuidesData.h"
#include "libkinetstudio/editors/RootEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/undo/UndoManager.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QMap>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QGraphicsItem>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>

using namespace canvastest;

namespace {

// Drives the studio's canvas, rulers, guides, tools and drag-and-drop, and reads the results back
// as pixels, scene coordinates and stored values. The view tests share one path: a scene file is
// written and opened, zoom and position are set, and shot() gives the picture that is searched for
// colours. Scene points are mapped through the view to find the pixels to probe. Small helpers
// turn a picture into tick columns, number positions or colour matches with some slack for
// rounding. The ruler and registry tests also build objects of their own, with a private converter
// or a recording handler, to check them apart from the studio.
bool sameColour(const QColor& a, const QColor& b, int slack = 2)
{
    return std::abs(a.red() - b.red()) <= slack && std::abs(a.green() - b.green()) <= slack &&
           std::abs(a.blue() - b.blue()) <= slack;
}

// The form used in failure messages; a std::string, because that is what the test macros can
// stream.
std::string text(const QColor& c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue()).toStdString();
}

} // namespace

TEST_F(StudioCanvas, TheEnginesPictureOfTheSceneLandsUprightWhereTheViewMapsIt)
{
    open(writeScene(home.path() + "/red.ksprj", redRectangle()));
    const QImage image = shot();
    // Where the engine drew it, in scene units: its size at its position, where its tracker lies,
    // upright (upside down it would lie over (300, 780)-(500, 880)).
    QRect red;
    // Each red pixel widens the rectangle, which starts out null and so adds nothing of its own.
    // The result is the exact bounding box of the red area.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isRed(image.pixelColor(x, y)))
                red |= QRect(x, y, 1, 1);
    const QRectF drawn = view()->mapToScene(red).boundingRect();
    // m11 is the number of view pixels per scene unit, so this is a pixel and a half in scene
    // units; at a scale of 0.5 it allows 3 units.
    const double pixel = 1.5 / view()->transform().m11();
    EXPECT_NEAR(drawn.left(), 300, pixel);
    EXPECT_NEAR(drawn.top(), 200, pixel);
    EXPECT_NEAR(drawn.right(), 500, pixel);
    EXPECT_NEAR(drawn.bottom(), 300, pixel);

    // Outside the frame: the margin, the style's window colour less 10.
    const QColor margin = image.pixelColor(image.width() - 3, image.height() - 3);
    EXPECT_TRUE(sameColour(margin, WidgetPalette::window(-10), 1)) << text(margin);
}

TEST_F(StudioCanvas, TheCheckerboardKeepsEightPixelSquaresAtEveryZoomInTheChosenColours)
{
    QSettings().setValue("ks.background.color", 1);
    open(writeScene(home.path() + "/empty.ksprj", QString()));
    // The checkerboard is kept between paints, so it is dropped here to have the next paint use
    // the colours set above.
    view()->invalidateBackgroundCache();
    for (float zoom : {25.0f, 100.0f, 300.0f}) {
        SCOPED_TRACE(zoom);
        view()->setZoom(zoom);
        view()->centerOn(QPointF(100, 60));
        const QImage image = shot();
        // The probes count from the pixel of scene point (0, 0), where the pattern begins. They
        // are offsets in view pixels, so the same ones serve for all three zooms.
        const QPoint origin = view()->mapFromScene(QPointF(0, 0));
        const QColor square(203, 203, 203), base(233, 233, 233);
        // Squares at (0, 0)-(7, 7) and (8, 8)-(15, 15) of each 16-pixel tile.
        struct Probe {
            int x, y;
            QColor colour;
        };
        // The probes sit on both sides of the borders: 7 is still in the first square and 8 in the
        // next, while 16 and 24 repeat 0 and 8 in the second tile.
        for (const Probe& probe : {Probe{1, 1, square}, Probe{7, 7, square}, Probe{8, 1, base}, Probe{15, 7, base},
                                   Probe{9, 9, square}, Probe{16, 1, square}, Probe{1, 8, base}, Probe{24, 7, base}}) {
            const QColor seen = image.pixelColor(origin + QPoint(probe.x, probe.y));
            EXPECT_TRUE(sameColour(seen, probe.colour)) << probe.x << ", " << probe.y << ": " << text(seen);
        }
    }
}

TEST_F(StudioCanvas, FittingKeepsAMarginOfAThirtiethAndSixteenMoreWithRulers)
{
    open(writeScene(home.path() + "/empty.ksprj", QString()));
    struct Case {
        bool rulers;
        QRectF fitted;
    };
    // The margin is a thirtieth of the canvas height, 1080 / 30 = 36, on each side: 1920 + 72 =
    // 1992 and 1080 + 72 = 1152. With rulers it is 36 + 16 = 52, which gives 2024 by 1184.
    for (const Case& c : {Case{false, QRectF(-36, -36, 1992, 1152)}, Case{true, QRectF(-52, -52, 2024, 1184)}}) {
        SCOPED_TRACE(c.rulers);
        viewManager()->showRulers(c.rulers);
        view()->fitInWindow(true);
        // Qt fits the rectangle into the viewport less a two-pixel border.
        const QSize port = view()->viewport()->size();
        // The smaller ratio keeps the whole rectangle in view. A viewport of 996 by 700 without
        // rulers would give 992 / 1992 = 0.498 against 696 / 1152 = 0.604, so 0.498.
        const double scale = std::min((port.width() - 4) / c.fitted.width(), (port.height() - 4) / c.fitted.height());
        EXPECT_NEAR(view()->transform().m11(), scale, 1e-6);
        // Centred on the canvas, with rulers on the part right of and below them.
        const double shift = c.rulers ? 8 / scale : 0;
        const QPointF centre = view()->mapToScene(view()->viewport()->rect().center());
        EXPECT_NEAR(centre.x(), 960 - shift, 2 / scale);
        EXPECT_NEAR(centre.y(), 540 - shift, 2 / scale);
        // The converter holds a zoom of its own, which has to agree with the view's transform
        // after each fit.
        EXPECT_DOUBLE_EQ(viewManager()->viewConverter()->zoom(), view()->transform().m11());
    }
    // A percentage: the view scales by it and reports it; 0 and below fit again.
    EXPECT_DOUBLE_EQ(view()->setZoom(50), 0.5);
    EXPECT_DOUBLE_EQ(view()->transform().m11(), 0.5);
    const double fitted = view()->setZoom(0);
    // The rulers are still on from the last case, so the fitted rectangle is 2024 by 1184. The
    // factor is below 0.5 as long as the viewport is narrower than 1016 or lower than 596 pixels.
    EXPECT_LT(fitted, 0.5);
    EXPECT_DOUBLE_EQ(view()->setZoom(-1), fitted);

    // The zoom box shows the factor to one decimal.
    emit view()->zoomLabelUpdate(0.4523);
    EXPECT_EQ(studio->playWidget()->ui.zoomComboBox->itemText(0), "45.2%");
}

TEST_F(StudioCanvas, EngineFramesRepaintOnlyWhileNotPlayingAndTheCheckerboardOnlyOnZoomOrInvalidation)
{
    open(writeScene(home.path() + "/empty.ksprj", QString()));
    studio->actionPlay->setChecked(true);
    // Gives a repaint that was already under way time to finish before the count is taken.
    QTest::qWait(100);
    const int playing = view()->frameRepaints();
    QTest::qWait(500);
    EXPECT_EQ(view()->frameRepaints(), playing) << "no repaint while Play is on";
    studio->actionPlay->setChecked(false);
    // Asks for at least three more repaints, so a single one caused by switching Play off would
    // not be enough.
    EXPECT_TRUE(apptest::waitUntil([&] { return view()->frameRepaints() > playing + 2; }, 10000));

    // The first picture fills the cache, so that the count read next is a settled one.
    shot();
    const int builds = view()->backgroundBuilds();
    shot();
    shot();
    EXPECT_EQ(view()->backgroundBuilds(), builds) << "repaints at the same zoom reuse the cache";
    view()->setZoom(200);
    shot();
    EXPECT_EQ(view()->backgroundBuilds(), builds + 1) << "a new zoom rebuilds it";
    view()->invalidateBackgroundCache();
    shot();
    EXPECT_EQ(view()->backgroundBuilds(), builds + 2) << "and so does invalidating it";
    // One more picture after the rebuild: an invalidation has to cost one build, not one for each
    // paint that follows.
    shot();
    EXPECT_EQ(view()->backgroundBuilds(), builds + 2);
}

TEST_F(StudioCanvas, ToolsKeepTheToolBeforePanIgnoreUnknownOnesAndLeaveTextAndPointEditing)
{
    open(writeScene(home.path() + "/texts.ksprj",
                    redRectangle() + "create Text - First\ncreate Text - Second\n"));
    // Counts the scene's items of editor type 107, the type the two created texts have. It looks
    // at the scene anew on each call, so it follows objects that are taken away.
    const auto texts = [&] {
        int n = 0;
        for (QGraphicsItem* item : view()->scene()->items())
            if (auto* object = dynamic_cast<KStudio::BaseEditor*>(item))
                n += object->editorType() == 107;
        return n;
    };
    ASSERT_EQ(texts(), 2);
    // Leaving Text with two empty texts takes the first of them away.
    studio->actionToolText->trigger();
    EXPECT_EQ(view()->cursor().shape(), Qt::IBeamCursor);
    studio->actionToolSelect->trigger();
    EXPECT_EQ(texts(), 1);

    // Rectangle comes first so that Pan has a tool other than Select to remember.
    studio->actionToolRectangle->trigger();
    studio->actionToolPan->trigger();
    EXPECT_EQ(view()->toolType(), ToolHand);
    EXPECT_EQ(view()->lastToolType(), ToolRectangle) << "Pan keeps the tool used before it";
    EXPECT_EQ(view()->dragMode(), QGraphicsView::ScrollHandDrag);
    EXPECT_FALSE(view()->isInteractive());
    studio->actionToolSelect->trigger();
    EXPECT_EQ(view()->toolType(), ToolSelect);
    // Pan itself is not what is remembered on leaving it: the last tool is now Select, not Hand.
    EXPECT_EQ(view()->lastToolType(), ToolSelect);
    EXPECT_EQ(view()->cursor().shape(), Qt::ArrowCursor);

    // The value 42 is cast into the enumeration because no tool has that number.
    static_cast<IGraphicsView*>(view())->setSelectTool(TOOL_TYPE(42));
    EXPECT_EQ(view()->toolType(), ToolSelect) << "a tool no action carries changes nothing";

    // EditPoint is left, and switched off, for a selection that cannot be point-edited.
    studio->actionToolEditPoint->trigger();
    ASSERT_EQ(view()->toolType(), ToolEditPoint);
    for (QGraphicsItem* item : view()->scene()->items())
        if (auto* object = dynamic_cast<KStudio::BaseEditor*>(item))
            if (object->editorType() == 104)
                item->setSelected(true);
    // Called directly, so the view judges the new selection at once and the checks below need not
    // wait for a signal.
    view()->selectionChanged();
    EXPECT_EQ(view()->toolType(), ToolSelect);
    EXPECT_FALSE(studio->actionToolEditPoint->isEnabled());
}

TEST_F(StudioCanvas, SafeAreasDrawOnlyAboveTypeZeroWithCentreMarksOfATwelfthOfAPercentOfTheWidth)
{
    struct Case {
        QSize canvas;
        int halfLength;
    };
    for (const Case& c : {Case{QSize(1920, 1080), 16}}) {
        SCOPED_TRACE(c.canvas.width());
        open(writeScene(home.path() + QStringLiteral("/empty%1.ksprj").arg(c.canvas.width()), QString(), c.canvas),
             c.canvas);
        view()->setZoom(50);
        // The picture without safe areas, against which both the type 0 and the drawn case are
        // compared.
        const QImage plain = shot();
        SafeArea area;
        area.magnet = true;
        area.titleColor = Qt::green;
        area.actionColor = Qt::blue;
        viewManager()->setSafeArea(area);
        EXPECT_EQ(shot(), plain) << "type 0 draws nothing";
        EXPECT_TRUE(viewManager()->safeGuides().isEmpty()) << "nor makes magnetic guides";

        // Only the type changes; magnet and colours stay as they were, so the difference in the
        // picture comes from the type.
        area.type = SafeArea::SmpteEbu;
        viewManager()->setSafeArea(area);
        const QImage areas = shot();
        EXPECT_NE(areas, plain);
        // The left centre mark runs 2 x half-length scene units across the title-safe edge.
        const QRect frame(0, 0, c.canvas.width(), c.canvas.height());
        // QRect::right() is 1919 and bottom() is 1079 for a canvas of 1920 by 1080, and the
        // integer division makes the centre (959, 539).
        const QPointF centre((frame.right()) / 2, (frame.bottom()) / 2);
        const int row = view()->mapFromScene(QPointF(0, centre.y() + 1)).y();
        const int middle = view()->mapFromScene(centre).x();
        int longest = 0;
        // Mapping to whole pixels may be off by one, so the rows next to the computed one are
        // looked at too and the one with the most green counts.
        for (int y = row - 1; y <= row + 1; ++y) {
            int n = 0;
            for (int x = 0; x < middle; ++x)
                n += areas.pixelColor(x, y) == QColor(Qt::green);
            longest = std::max(longest, n);
        }
        // At 50 % a mark of 2 x 16 = 32 scene units is 16 pixels long, and one more for the line's
        // end pixel makes 17, give or take 2.
        EXPECT_NEAR(longest, 2 * c.halfLength * 0.5 + 1, 2);

        // Four magnetic guides on the title-safe rectangle, handed to the root's guide set.
        ASSERT_EQ(viewManager()->safeGuides().size(), 4);
        const QList<KStudio::Guide> defaults = studio->sceneManager()->rootEditor()->defaultGuides();
        // Checked before the list is cut at size() - 4, which would be negative for a shorter one.
        ASSERT_GE(defaults.size(), 4);
        EXPECT_EQ(defaults.mid(defaults.size() - 4), viewManager()->safeGuides());
        // Only the magnet goes off while the type stays, which shows that the guides depend on
        // both and not on the type alone.
        area.magnet = false;
        viewManager()->setSafeArea(area);
        EXPECT_TRUE(viewManager()->safeGuides().isEmpty());
        // defaults is a copy taken while the magnet was on, so the root's own guides have to be
        // what is left after the four are gone.
        EXPECT_EQ(studio->sceneManager()->rootEditor()->defaultGuides().size(), defaults.size() - 4);
        studio.reset();
    }
}

TEST_F(StudioCanvas, HandleSizesHaveAFloorAndTheGuideDistanceFollowsTheZoom)
{
    open(writeScene(home.path() + "/empty.ksprj", QString()));
    struct Case {
        int given, stored;
    };
    // Values on both sides of the floor: 0 and 2 are raised to 3, while 3 and 7 are kept.
    for (const Case& c : {Case{0, 3}, Case{2, 3}, Case{3, 3}, Case{7, 7}}) {
        viewManager()->setHandleRadius(c.given);
        viewManager()->setGrabSensitivity(c.given);
        EXPECT_EQ(viewManager()->handleRadius(), c.stored) << c.given;
        EXPECT_EQ(viewManager()->grabSensitivity(), c.stored) << c.given;
    }
    double x = 0, y = 0;
    // With two pointers gridSize gives the spacing of the grid; without arguments, further down,
    // it gives the guide distance that depends on the zoom.
    viewManager()->gridSize(&x, &y);
    EXPECT_EQ(x, 80.0);
    EXPECT_EQ(y, 80.0);
    viewManager()->showGrid(true);
    // Showing the grid switches snapping to it as well, and hiding it switches that off.
    EXPECT_TRUE(viewManager()->snapToGrid());
    viewManager()->showGrid(false);
    EXPECT_FALSE(viewManager()->snapToGrid());
    view()->setZoom(200);
    shot();
    // The distance is 8 view pixels in scene units: 8 / 2 = 4 at 200 %, and 8 / 0.5 = 16 at 50 %.
    EXPECT_DOUBLE_EQ(viewManager()->gridSize(), 4.0);
    view()->setZoom(50);
    shot();
    EXPECT_DOUBLE_EQ(viewManager()->gridSize(), 16.0);
    EXPECT_TRUE(viewManager()->shapesAt(QRectF(0, 0, 1920, 1080), false).isEmpty());
}

namespace {

// The canvas at 100 %, scene point (0, 0) well inside the area right of and below the rulers.
void atFullSize(GraphicsView* view)
{
    // Fitting is turned off before the zoom is set, so that 100 % is a fixed scale and not a
    // fitted one.
    view->setFitZoom(false);
    view->setZoom(100);
    view->centerOn(QPointF(500, 300));
}

// A move of the pointer with the left button held, sent to the widget alone: QTest's move warps
// the display's real pointer, which other windows on the display then see too.
void dragMove(QWidget* widget, const QPoint& pos)
{
    // A move event names no button as its cause and lists the held one separately, which is how Qt
    // reports a drag. sendEvent delivers it before returning, so its effect can be checked on the
    // next line.
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// Reads the guides from the scene itself, so that they can be compared with the set the view
// manager keeps for snapping.
QList<KStudio::Guide> sceneGuides(KinetStudio* studio)
{
    return studio->sceneManager()->currentScene()->guides();
}

} // namespace

TEST_F(StudioCanvas, GuidesAreDraggedOutOfTheRulersMovedAndRemovedEachAsOneUndoStepAndSaved)
{
    const QString path = writeScene(home.path() + "/guides.ksprj", QString());
    open(path);
    atFullSize(view());
    shot();
    QWidget* port = view()->viewport();
    KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    const QPoint target = view()->mapFromScene(QPointF(120, 48));
    // Mapping to a pixel rounds, so the way back is checked: at 100 % the point falls on a whole
    // pixel, and the positions below can be compared exactly.
    ASSERT_EQ(view()->mapToScene(target), QPointF(120, 48));

    // Out of the corner: a horizontal and a vertical guide where the pointer is let go.
    const int steps = undo->size();
    // (8, 8) lies where the two 16-pixel rulers meet, so one press starts both guides.
    QTest::mousePress(port, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_TRUE(viewManager()->isActive());
    dragMove(port, target);
    EXPECT_EQ(viewManager()->guideReadout(), "x : 120 y : 48");
    QTest::mouseRelease(port, Qt::LeftButton, {}, target);
    QList<KStudio::Guide> guides = sceneGuides(studio.get());
    ASSERT_EQ(guides.size(), 2);
    // Orientation 1 is the horizontal guide and 2 the vertical one. Both store the whole release
    // point, although a horizontal guide is placed by its y and a vertical one by its x.
    EXPECT_EQ(guides[0].orientation, 1);
    EXPECT_EQ(guides[1].orientation, 2);
    EXPECT_EQ(guides[0].position, QPointF(120, 48));
    EXPECT_EQ(guides[1].position, QPointF(120, 48));
    // The two guides count as a single step, so the one undo below takes both away.
    EXPECT_EQ(undo->size(), steps + 1);
    EXPECT_EQ(undo->getUndoString(), "Create Guide");
    EXPECT_EQ(viewManager()->guidesData()->guides().size(), 2) << "snapping knows them";
    undo->undo();
    EXPECT_TRUE(sceneGuides(studio.get()).isEmpty());
    // Undo has to reach the snapping set too, or objects would still snap to guides that are gone.
    EXPECT_TRUE(viewManager()->guidesData()->guides().isEmpty());
    undo->redo();
    ASSERT_EQ(sceneGuides(studio.get()).size(), 2);

    // Let go over a ruler: no guide and no step.
    QTest::mousePress(port, Qt::LeftButton, {}, QPoint(300, 8));
    // Row 9 is still inside the 16-pixel ruler, so the pointer never enters the canvas during this
    // drag.
    dragMove(port, QPoint(320, 9));
    QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(320, 9));
    EXPECT_EQ(sceneGuides(studio.get()).size(), 2);
    EXPECT_EQ(undo->size(), steps + 1);

    // The horizontal guide moved down, then dragged onto the ruler.
    const QPoint onGuide = view()->mapFromScene(QPointF(400, 48));
    QTest::mousePress(port, Qt::LeftButton, {}, onGuide);
    ASSERT_TRUE(viewManager()->isActive());
    EXPECT_FALSE(view()->isInteractive()) << "the items ignore the pointer while a guide moves";
    const QPoint lower = view()->mapFromScene(QPointF(400, 160));
    dragMove(port, lower);
    QTest::mouseRelease(port, Qt::LeftButton, {}, lower);
    EXPECT_TRUE(view()->isInteractive());
    EXPECT_EQ(undo->getUndoString(), "Move Guide");
    guides = sceneGuides(studio.get());
    ASSERT_EQ(guides.size(), 2);
    // The x changed from 120 to 400 along with the y, although it makes no difference to where a
    // horizontal guide is drawn.
    EXPECT_EQ(guides[0].position, QPointF(400, 160)) << "a moved guide takes the whole drag position";

    QTest::mousePress(port, Qt::LeftButton, {}, lower);
    // Row 8 is inside the top ruler; the release there turns the move into a removal with an undo
    // text of its own.
    dragMove(port, QPoint(lower.x(), 8));
    QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(lower.x(), 8));
    EXPECT_EQ(undo->getUndoString(), "Remove Guide");
    guides = sceneGuides(studio.get());
    ASSERT_EQ(guides.size(), 1);
    // The vertical guide is the one that remains, so the removal took the dragged guide and not
    // simply one of the two.
    EXPECT_EQ(guides[0].orientation, 2);

    // Saved with the scene.
    studio->actionSave->trigger();
    const QJsonValue saved = studiotest::savedValue(path, studio->sceneManager()->currentScene()->name(), "guides",
                                                    QStringLiteral("1920x1080"));
    ASSERT_TRUE(saved.isArray()) << QJsonDocument(QJsonArray{saved}).toJson().toStdString();
    // One guide was left at the time of saving, so the stored list has one entry and neither the
    // moved nor the undone state.
    EXPECT_EQ(saved.toArray().size(), 1);

    viewManager()->clearGuides();
    EXPECT_TRUE(sceneGuides(studio.get()).isEmpty());
    // Clearing through the view manager is an undo step as well, with its own name.
    EXPECT_EQ(undo->getUndoString(), "Clear Guide");
}

TEST_F(StudioCanvas, AGuideIsGrabbedWithinEightViewPixelsUnlessLockedOrZoomedPastEight)
{
    open(writeScene(home.path() + "/grab.ksprj", QString()));
    atFullSize(view());
    shot();
    QWidget* port = view()->viewport();
    KStudio::Guide guide;
    guide.orientation = 1;
    guide.position = QPointF(300, 100);
    studio->sceneManager()->currentScene()->setGuides({guide});
    struct Case {
        float zoom;
        double y;
        bool locked;
        bool grabbed;
    };
    // At 100 % the strip around the guide at y 100 runs from 92 to 107, with 91 and 108 outside.
    // At 200 % the eight pixels are 4 units: 96 to 103 grab, 95.5 and 103.5 do not. At 1000 %, or
    // when locked, even a press on the guide itself does not grab it.
    for (const Case& c : {Case{100, 92, false, true}, Case{100, 107, false, true}, Case{100, 91, false, false},
                          Case{100, 108, false, false}, Case{200, 96, false, true}, Case{200, 103, false, true}, Case{200, 103.5, false, false},
                          Case{200, 95.5, false, false}, Case{1000, 100, false, false},
                          Case{100, 100, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.zoom << " " << c.y << " " << c.locked);
        view()->setZoom(c.zoom);
        view()->centerOn(QPointF(300, 100));
        // The view is painted at the new zoom before the press, so the press meets the state the
        // operator would see.
        shot();
        viewManager()->lockGuides(c.locked);
        const QPoint at = view()->mapFromScene(QPointF(300, c.y));
        // Makes sure the pixel stands for exactly the wanted y; a rounded half unit would test the
        // wrong side of the limit.
        ASSERT_NEAR(view()->mapToScene(at).y(), c.y, 1e-9);
        QTest::mousePress(port, Qt::LeftButton, {}, at);
        EXPECT_EQ(viewManager()->isActive(), c.grabbed);
        // Released at the point of the press, so in none of the cases may the guide move or
        // disappear.
        QTest::mouseRelease(port, Qt::LeftButton, {}, at);
        ASSERT_EQ(sceneGuides(studio.get()).size(), 1);
        EXPECT_EQ(sceneGuides(studio.get())[0].position.y(), 100.0) << "a grab let go in place stays";
    }
    // The last case leaves the guides locked, which would stop the grab below.
    viewManager()->lockGuides(false);

    // The read-out shows whole scene units.
    guide.position = QPointF(300, 47.6);
    studio->sceneManager()->currentScene()->setGuides({guide});
    view()->setZoom(100);
    view()->centerOn(QPointF(300, 100));
    shot();
    QTest::mousePress(port, Qt::LeftButton, {}, view()->mapFromScene(QPointF(300, 47.6)));
    ASSERT_TRUE(viewManager()->isActive());
    // A horizontal guide shows its y alone, and 47.6 is rounded to 48 rather than cut to 47.
    EXPECT_EQ(viewManager()->guideReadout(), "y : 48");
    // There is no move in between: a release over the ruler is enough to remove the guide.
    QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(300, 8));
    EXPECT_TRUE(sceneGuides(studio.get()).isEmpty());

    // With no scene open guides do nothing and nothing fails.
    LibKinetStudio::instance()->setSceneManager(nullptr);
    view()->setGraphicsScene(nullptr);
    viewManager()->clearGuides();
    viewManager()->changedGuides();
    QTest::mousePress(port, Qt::LeftButton, {}, QPoint(8, 8));
    QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(200, 200));
    shot();
}

namespace {

// A ruler painted on its own into a frame buffer of its size, read back.
class RulerPicture {
public:
    // Both pointers are borrowed; the widget and the ruler have to outlive the picture.
    RulerPicture(QGLWidget* context, Ruler* ruler) : m_context(context), m_ruler(ruler) {}
    QImage paint()
    {
        // A frame buffer object belongs to the context that is current when it is made, so this
        // has to come first.
        m_context->makeCurrent();
        const QSize size = m_ruler->boundingRect().size().toSize();
        GLFramebufferObject target(size);
        {
            // The painter lives in a block of its own, so that it has ended and its drawing is
            // complete before the buffer is read back.
            QPainter painter(&target);
            // A new frame buffer has no defined content. Black is far from the tick grey, so
            // unpainted pixels are not taken for ticks.
            painter.fillRect(QRect(QPoint(0, 0), size), Qt::black);
            m_ruler->paint(painter);
        }
        // One fixed format without alpha, so that two pictures can be compared with == and pixels
        // read alike.
        return ImageOps::converted(target.toImage(), QImage::Format_RGB32);
    }

private:
    QGLWidget* m_context;
    Ruler* m_ruler;
};

// Ticks are the grey (151, 151, 151); four steps of slack on each channel allow for rounding in
// the painting.
bool isTick(const QColor& c)
{
    return std::abs(c.red() - 151) <= 4 && std::abs(c.green() - 151) <= 4 && std::abs(c.blue() - 151) <= 4;
}

// The columns with a long tick (4 pixels up from the bottom edge line) of a 16-pixel ruler. The
// GL paint engine may set an aliased line one pixel to the left of where the raster engine would.
QList<int> longTicks(const QImage& image)
{
    // A long tick covers both rows 11 and 13, while a short quarter tick reaches row 13 but not
    // row 11, so asking for both leaves the short ones out.
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x)
        if (isTick(image.pixelColor(x, 11)) && isTick(image.pixelColor(x, 13)))
            columns << x;
    return columns;
}

// Each found position within a pixel of the one expected.
bool within(const QList<int>& found, const QList<int>& expected)
{
    // Sizes are compared first, so a missing or an extra tick fails and the loop can use one index
    // for both lists.
    if (found.size() != expected.size())
        return false;
    for (int i = 0; i < found.size(); ++i)
        if (std::abs(found[i] - expected[i]) > 1)
            return false;
    return true;
}

std::string list(const QList<int>& values)
{
    QStringList texts;
    for (int v : values)
        texts << QString::number(v);
    return texts.join(' ').toStdString();
}

// The mean column of the numbers' ink (rows 1 to 9, under the outline; darker than the ruler) between two columns;
// -1 without ink.
double inkCentre(const QImage& image, int from, int to)
{
    // The ruler's own colour: the commonest of those rows.
    QMap<int, int> counts;
    // The colour is taken over the full width, not just between the two columns, so that a number
    // filling a narrow range is not mistaken for the background.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 1; y < 10; ++y)
            ++counts[image.pixelColor(x, y).red()];
    int ground = 0;
    // value() is used instead of the index operator because it does not insert a missing key while
    // the map is being walked. Starting from 0, which counts as nothing if absent, the first
    // colour found takes over.
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > counts.value(ground))
            ground = it.key();
    double sum = 0;
    int n = 0;
    // The range is half open and cut to the picture: from is looked at, to is not.
    for (int x = std::max(0, from); x < std::min(image.width(), to); ++x)
        for (int y = 1; y < 10; ++y)
            if (std::abs(image.pixelColor(x, y).red() - ground) > 40) {
                sum += x;
                ++n;
            }
    // Columns start at 0, so -1 cannot be mistaken for a real mean.
    return n ? sum / n : -1;
}

} // namespace

TEST_F(StudioCanvas, RulersNumberSceneUnitsFromTheOriginWideningTheStepAndRepaintFromTheirCache)
{
    open(writeScene(home.path() + "/empty.ksprj", QString()));
    // A converter of the test's own, so its zoom can be changed without touching the view. The
    // ruler is given its address, so it is declared before the ruler.
    KStudio::ViewConverter converter;
    Ruler ruler(Qt::Horizontal, &converter);
    ruler.setRect(QRectF(0, 0, 400, 16));
    RulerPicture picture(view()->viewportWidget(), &ruler);

    // Zoom 1, the origin 250 pixels in: "-200" at pixel 50, "0" at 250, a long tick every 50.
    ruler.setOffset(-250);
    // A scene unit stands at unit x zoom - offset: -200 + 250 = 50 and 0 + 250 = 250.
    QImage image = picture.paint();
    EXPECT_TRUE(within(longTicks(image), {50, 100, 150, 200, 250, 300, 350})) << list(longTicks(image));
    EXPECT_NEAR(inkCentre(image, 30, 71), 50, 3) << "-200";
    EXPECT_NEAR(inkCentre(image, 235, 266), 250, 3) << "0";
    // Column 100 stands for -150, halfway between two numbers: it has a long tick but no number.
    EXPECT_EQ(inkCentre(image, 90, 111), -1) << "no number on a half tick";
    // The quarter tick is due at column 75, which stands for -175. Either 74 or 75 may hold it,
    // because of the possible shift by a pixel, but not both.
    int quarter = 0;
    for (int x = 74; x <= 75; ++x)
        quarter += isTick(image.pixelColor(x, 13)) && !isTick(image.pixelColor(x, 11));
    EXPECT_EQ(quarter, 1) << "a short quarter tick";

    // The same offset paints from the cache; a new one rebuilds it.
    const int builds = ruler.paintingStrategy()->builds();
    ruler.setOffset(-250);
    // The whole picture is compared, so a repaint from the cache has to match the first one pixel
    // for pixel.
    EXPECT_EQ(picture.paint(), image);
    EXPECT_EQ(ruler.paintingStrategy()->builds(), builds);
    ruler.setOffset(-240);
    picture.paint();
    EXPECT_EQ(ruler.paintingStrategy()->builds(), builds + 1);

    // Zoom 0.25: 100 units are 25 pixels, too narrow for "1600": the step doubles to 50 pixels
    // and 200 units, so numbers stand at 0, 50, 100 ... and none at 25 or 75.
    converter.setZoom(0.25);
    ruler.setOffset(0);
    ruler.setRect(QRectF(0, 0, 400, 16));
    image = picture.paint();
    // 400 units at a zoom of 0.25 are 100 pixels.
    EXPECT_NEAR(inkCentre(image, 85, 116), 100, 3) << "400";
    // Columns 68 to 82 surround the tick at 75, which stands for 300 and has no number since the
    // step is 200.
    EXPECT_EQ(inkCentre(image, 68, 83), -1);
    EXPECT_TRUE(within(longTicks(image).mid(0, 4), {25, 50, 75, 100})) << list(longTicks(image));

    // Below a zoom of 0.005 there is no step at all: nothing is drawn and the ruler stays dirty.
    converter.setZoom(0.004);
    ruler.setRect(QRectF(0, 0, 400, 16));
    image = picture.paint();
    EXPECT_TRUE(longTicks(image).isEmpty());
    // Staying dirty means that a later paint tries again, so the ruler can come back once the zoom
    // allows a step.
    EXPECT_TRUE(ruler.isDirty());

    // The vertical ruler reads the same along its rows.
    converter.setZoom(1);
    Ruler vertical(Qt::Vertical, &converter);
    vertical.setRect(QRectF(0, 0, 16, 400));
    vertical.setOffset(-250);
    const QImage column = RulerPicture(view()->viewportWidget(), &vertical).paint();
    // Rows and columns change places: columns 11 and 13 tell long ticks from short ones here, as
    // those rows did above.
    QList<int> rows;
    for (int y = 0; y < column.height(); ++y)
        if (isTick(column.pixelColor(11, y)) && isTick(column.pixelColor(13, y)))
            rows << y;
    EXPECT_TRUE(within(rows, {50, 100, 150, 200, 250, 300, 350})) << list(rows);
}

namespace {

// A drop target that notes each call as a word, with the number of the handler type where it gets
// one, and answers as the test has set it. Leaving does not touch the last position.
struct RecordingHandler : KStudio::DragDropHandler {
    bool accept = true;
    bool moveAnswer = true;
    QStringList calls;
    QPointF lastPos;
    bool onDragEnter(QEvent*, QPointF& pos) override
    {
        calls << "enter";
        lastPos = pos;
        return accept;
    }
    void onDragLeave() override { calls << "leave"; }
    bool onDragMove(KStudio::HandlerType type, unsigned int, QPointF& pos) override
    {
        calls << QStringLiteral("move %1").arg(int(type));
        lastPos = pos;
        return moveAnswer;
    }
    void onDragDropped(KStudio::HandlerType type, QPointF& pos) override
    {
        calls << QStringLiteral("drop %1").arg(int(type));
        lastPos = pos;
    }
};

} // namespace

TEST(DragDropRegistry, FindsTheHandlerOfTheDragsSourceAndForgetsTheDragAfterADrop)
{
    // The registry passes the handler type given here on to its handlers; it shows as the 3 in
    // "move 3" and "drop 3" below.
    DragDrop registry(KStudio::HandlerTimeLineTrack);
    RecordingHandler first, second;
    // The two integers serve as sources by their addresses alone; their values are never used.
    int keyA = 0, keyB = 0;
    EXPECT_FALSE(registry.dragEnter(nullptr, &keyA, QPointF())) << "an unknown source is refused";
    EXPECT_EQ(registry.currentSource(), nullptr);
    EXPECT_TRUE(registry.dragMove(&keyA, 0, QPointF())) << "a move without handler takes the proposed action";

    registry.registerDragDropHandler(&keyA, &first);
    registry.registerDragDropHandler(&keyA, &second);
    EXPECT_EQ(registry.handlerCount(), 1);
    EXPECT_EQ(registry.dragDropHandler(&keyA), &second) << "a second registration replaces the first";

    second.accept = false;
    EXPECT_FALSE(registry.dragEnter(nullptr, &keyA, QPointF(1, 2)));
    EXPECT_EQ(registry.currentSource(), &keyA) << "a refusing handler still owns the drag until it ends";
    // Until now the handler would have agreed to moves, so the refusal that follows comes from its
    // answer and not from the refused entry.
    second.moveAnswer = false;
    EXPECT_FALSE(registry.dragMove(&keyA, 0, QPointF()));
    // The drop reaches the handler although it refused both the entry and the move.
    registry.dragDropped(&keyA, QPointF(3, 4));
    EXPECT_EQ(second.lastPos, QPointF(3, 4));
    registry.dragLeave();
    EXPECT_EQ(second.calls, (QStringList{"enter", "move 3", "drop 3"})) << "a leave after the drop calls nothing";
    EXPECT_TRUE(first.calls.isEmpty());

    registry.dragEnter(nullptr, &keyA, QPointF());
    registry.dragLeave();
    EXPECT_EQ(second.calls.last(), "leave");
    // No drag is open and keyB has no handler, so this drop has nobody to go to.
    registry.dragDropped(&keyB, QPointF());
    // The entry is found by its source: second is registered for keyA, yet naming first removes it
    // all the same.
    registry.unRegisterDragDropHandler(&keyA, &first);
    EXPECT_EQ(registry.handlerCount(), 0);
    // A source that was never registered, with no handler named, is simply passed over.
    registry.unRegisterDragDropHandler(&keyB, nullptr);

    struct Target {
        ISystemManager::DragDropRegisterType target;
        bool known;
        KStudio::HandlerType type;
    };
    // The value 3 lies outside the known targets. For it only the refusal is checked, since the
    // type has no meaning then.
    for (const Target& t : {Target{ISystemManager::DragDropCanvas, true, KStudio::HandlerCanvas},
                            Target{ISystemManager::DragDropTimeLineLayer, true, KStudio::HandlerTimeLineLayer},
                            Target{ISystemManager::DragDropTimeLineTrack, true, KStudio::HandlerTimeLineTrack},
                            Target{ISystemManager::DragDropRegisterType(3), false, KStudio::HandlerCanvas}}) {
        KStudio::HandlerType type = KStudio::HandlerCanvas;
        EXPECT_EQ(KStudio::handlerTypeOf(t.target, &type), t.known);
        if (t.known) {
            EXPECT_EQ(type, t.type);
        }
    }
}

TEST_F(StudioCanvas, DragsFromOutsideTheProgramReachTheDragManagersHandler)
{
    open(writeScene(home.path() + "/empty.ksprj", QString()));
    QWidget* port = view()->viewport();
    QMimeData data;
    data.setText("/tmp/picture.png");
    const QPoint pos(400, 300);
    // A new event for each call, because an event keeps its accepted state and a used one could
    // carry over the earlier answer.
    const auto enter = [&] {
        QDragEnterEvent event(pos, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(port, &event);
        return event.isAccepted();
    };
    EXPECT_FALSE(enter()) << "the drag manager refuses a path that names no file";

    RecordingHandler outside;
    // Drags from other programs have no source widget here, so they are looked up under the drag
    // manager's instance. Registering under that key puts the recorder in the place of the handler
    // used before.
    view()->registerDragDropHandler(DragDropManager::instance(), &outside);
    EXPECT_TRUE(enter());
    QDragMoveEvent move(pos, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(port, &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(move.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(port, &drop);
    EXPECT_EQ(drop.dropAction(), Qt::IgnoreAction) << "the source is told nothing was taken";
    QDragLeaveEvent leave;
    QApplication::sendEvent(port, &leave);
    // Enter, move and drop in order; the leave sent after the drop adds nothing.
    EXPECT_EQ(outside.calls, (QStringList{"enter", "move 1", "drop 1"}));
    // Handlers get positions in scene units, not in the viewport's pixels.
    EXPECT_EQ(outside.lastPos, view()->mapToScene(pos));
    // The recorder is a local object, so it has to be taken out before it goes out of scope, or
    // the view would keep a pointer to it.
    view()->unRegisterDragDropHandler(DragDropManager::instance(), &outside);
}

// Run again in a process of its own at device pixel ratio 2 (Qt's scale factor is read at start).
TEST_F(StudioCanvas, AtPixelRatioTwoAHundredPercentScalesTheViewByHalf)
{
    // In the child process the variable is already 2, so it goes past this block and does not
    // start a further process.
    if (qgetenv("QT_SCALE_FACTOR") != "2") {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_SCALE_FACTOR", "2");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QCoreApplication::applicationFilePath(),
                      {"--gtest_filter=StudioCanvas.AtPixelRatioTwoAHundredPercentScalesTheViewByHalf"});
        // Two minutes at most, so a child that hangs fails the test instead of blocking the run.
        ASSERT_TRUE(process.waitForFinished(120000));
        const QString output = QString::fromUtf8(process.readAll());
        EXPECT_EQ(process.exitCode(), 0) << output.right(3000).toStdString();
        // A run whose filter matches no test can also end with exit code 0, so the output has to
        // say that one test passed.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.right(3000).toStdString();
        return;
    }
    open(writeScene(home.path() + "/empty.ksprj", QString()), QSize(1920, 1080), QSize(900, 500));
    ASSERT_EQ(view()->devicePixelRatio(), 2);
    EXPECT_DOUBLE_EQ(view()->setZoom(100), 1.0);
    EXPECT_DOUBLE_EQ(view()->transform().m11(), 0.5) << "100 % is one frame pixel per device pixel";
    const double fitted = view()->setZoom(0);
    // The same factor of two applies to fitting: the reported zoom counts device pixels, the
    // transform the view's own.
    EXPECT_DOUBLE_EQ(fitted, 2 * view()->transform().m11());
    // The checkerboard cache is made in device pixels and drawn back at the view's size.
    shot();
    ASSERT_NE(view()->backgroundCache(), nullptr);
    EXPECT_EQ(view()->backgroundCache()->width(), int(view()->cacheRect().width() * 2));
}

// A vertical guide on the red box's left edge and the horizontal ruler's tick for that x stand
// on the first column of the box's picture, at 100 % and at 200 %.
TEST_F(StudioCanvas, TheRulerTickAndTheGuideOfAnXStandOnThePicturesColumnAtThatX)
{
    open(writeScene(home.path() + "/edge.ksprj", canvastest::redRectangle()));
    viewManager()->showRulers(true);
    KStudio::Guide edge;
    // A vertical guide, placed by its x of 300; the y of 0 plays no part.
    edge.orientation = 2;
    edge.position = QPointF(300, 0);
    studio->sceneManager()->currentScene()->setGuides({edge});
    // Loose limits, so that an edge column blended with the background counts as part of the box
    // when it is mostly red.
    const auto mostlyRed = [](const QColor& c) { return c.red() > 200 && c.green() < 128 && c.blue() < 128; };
    const auto guideColour = [](const QColor& c) { return c.blue() > 200 && c.red() < 160 && c.green() < 160; };
    for (int zoom : {100, 200}) {
        SCOPED_TRACE(zoom);
        view()->setFitZoom(false);
        view()->setZoom(zoom);
        view()->centerOn(QPointF(400, 300));
        // Through the box (left edge at x 300, from y 200 to 300) and below it.
        const int inside = view()->mapFromScene(QPointF(300, 250)).y();
        // Below the box the guide's colour is looked for on the checkerboard, without red behind
        // it.
        const int below = view()->mapFromScene(QPointF(300, 330)).y();
        // 20 units to each side of x 300. At 100 % the next long ticks stand at 250 and 350, so a
        // single one is expected in the range.
        const int from = view()->mapFromScene(QPointF(280, 0)).x(), to = view()->mapFromScene(QPointF(320, 0)).x();

        // Guides are hidden for the first picture, because the one at x 300 would cover the very
        // column where the box begins.
        viewManager()->showGuides(false);
        QImage image = shot();
        int picture = -1;
        // Stops at the first mostly red column, which is the box's left edge; -1 remains if there
        // is none.
        for (int x = from; x <= to && picture < 0; ++x)
            if (mostlyRed(image.pixelColor(x, inside)))
                picture = x;
        ASSERT_GE(picture, 0) << "the box's edge";
        QList<int> ticks;
        for (int x = from; x <= to; ++x)
            if (isTick(image.pixelColor(x, 11)) && isTick(image.pixelColor(x, 13)))
                ticks << x;
        // Compared exactly, without the pixel of slack the other ruler checks allow: tick and edge
        // have to share one column.
        EXPECT_EQ(ticks, QList<int>{picture}) << list(ticks) << " against the picture's " << picture;

        viewManager()->showGuides(true);
        image = shot();
        QList<int> guide;
        for (int x = from; x <= to; ++x)
            if (guideColour(image.pixelColor(x, below)))
                guide << x;
        // The list has to hold this one column, so a guide two pixels wide would fail as well as a
        // shifted one.
        EXPECT_EQ(guide, QList<int>{picture}) << list(guide) << " against the picture's " << picture;
    }
}
