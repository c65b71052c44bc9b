// The road through the studio's canvas in the running program: the M/E browser opens the studio
// on a new scene, a Rectangle drag draws a rectangle as one step, Ctrl+Right moves it, hiding
// the studio saves it, and with the scene on program the recording shows it where it was drawn.
#include "app/media/GfxListWidget.h"
#include "app/studio/KinetStudio.h"
#include "app/studio/canvas/GraphicsView.h"
#include "app/tests/SceneProgramFixture.h"
#include "app/tests/StudioTestSupport.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/undo/UndoManager.h"

#include <QApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>

using namespace scenetest;
using namespace KStudio;

namespace {

// Delivers one mouse event to the view's viewport, where the graphics view takes its mouse input,
// and returns once it has been handled, so a caller can check the result on its next line. The
// scene point is first turned into a whole viewport pixel. "button" is the one that changed and
// "held" the set still down afterwards: a press passes left and left, a move no button with left
// held, a release left with nothing held.
void mouse(GraphicsView* view, QEvent::Type type, const QPointF& scenePoint, Qt::MouseButton button,
           Qt::MouseButtons held)
{
    const QPoint pos = view->mapFromScene(scenePoint);
    QMouseEvent event(type, pos, view->viewport()->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &event);
}

} // namespace

TEST_F(SceneProgramTest, ARectangleDrawnInTheStudioIsMovedSavedAndRecordedOnProgram)
{
    open(25.0);
    GfxListWidget* browser = window->gfxListWidget(0);
    ASSERT_NE(browser, nullptr);
    // Each tab widget above the browser is turned to the page that holds it, however deeply they
    // are nested. One ancestor left on another page would keep isVisible() false and the wait
    // below would run out.
    for (QWidget* w = browser; w; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(browser))
                    tabs->setCurrentIndex(i);
    ASSERT_TRUE(apptest::waitUntil([&] { return browser->isVisible(); }));

    // "+" in the M/E browser: a new scene, opened in the studio.
    studiotest::answerName("Road");
    QTest::mouseClick(browser->form()->addContents, Qt::LeftButton);
    KinetStudio* studio = manager.studio();
    ASSERT_NE(studio, nullptr);
    ASSERT_TRUE(apptest::waitUntil([&] { return studio->isVisible() && studio->sceneManager(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(studio));
    const QString path = studio->sceneUrl().toLocalFile();
    SceneManager* document = studio->sceneManager();
    SceneEditor* scene = document->currentScene();
    ASSERT_NE(scene, nullptr);

    GraphicsView* view = studio->graphicsView();
    view->setFitZoom(false);
    view->setZoom(100);
    view->centerOn(QPointF(160, 90));
    // mapFromScene rounds to whole pixels, so the drag only gives exact sizes if scene points
    // survive the trip to the view and back. This stops the test here when zoom or centring breaks
    // that.
    ASSERT_EQ(view->mapToScene(view->mapFromScene(QPointF(100, 50))), QPointF(100, 50));

    // A Rectangle drag of 120 x 80.
    view->setSelectTool(ToolRectangle);
    ASSERT_EQ(view->toolType(), ToolRectangle);
    UndoManager* undo = UndoManager::instance();
    // Taken before the drag, so the later check counts only what the drag adds, whatever steps are
    // already there.
    const int at = undo->position();
    mouse(view, QEvent::MouseButtonPress, QPointF(100, 50), Qt::LeftButton, Qt::LeftButton);
    mouse(view, QEvent::MouseMove, QPointF(160, 90), Qt::NoButton, Qt::LeftButton);
    mouse(view, QEvent::MouseMove, QPointF(220, 130), Qt::NoButton, Qt::LeftButton);
    // Read while the button is still down: 220 - 100 = 120 wide, 130 - 50 = 80 high.
    EXPECT_EQ(view->creationLabel(), "120 x 80");
    mouse(view, QEvent::MouseButtonRelease, QPointF(220, 130), Qt::LeftButton, Qt::NoButton);

    QList<BaseEditor*> rectangles;
    for (BaseLayer* child : scene->children(AnimationAll))
        if (auto* object = dynamic_cast<BaseEditor*>(child); object && object->typeName() == "RectangleShape")
            rectangles << object;
    ASSERT_EQ(rectangles.size(), 1);
    auto* box = dynamic_cast<ShapeEditor*>(rectangles.first());
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->keyframeManagerEditor(), nullptr);
    EXPECT_EQ(box->keyframeManagerEditor()->typeName(), "KeyframeManager");
    EXPECT_EQ(undo->position(), at + 1) << "one step";
    EXPECT_EQ(undo->getUndoString(), "Create Object");
    // The position is the middle of the dragged area: (100 + 220) / 2 = 160 and (50 + 130) / 2 =
    // 90.
    EXPECT_EQ(box->position(), QPointF(160, 90));

    // Ctrl+Right moves it 10.
    view->setSelectTool(ToolSelect);
    {
        // The selection changes under the engine's canvas mutex. The inner block releases it
        // before the key press, which is handled inside keyClick.
        QMutexLocker lock(KinetEngine::instance()->canvasChangeMutex());
        scene->getSelection()->setSelection(box);
    }
    QTest::keyClick(view, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(box->position(), QPointF(170, 90));
    // Name and fill are copied while the studio is still open; from here on the box is looked up
    // by name in the file and by colour in the picture.
    const QString name = box->name();
    const QColor fill = box->fill().color;

    // Hiding saves it.
    QSignalSpy saved(studio, &KinetStudio::sceneSaved);
    studio->hide();
    // The signal is counted without waiting, so the save has to be finished by the time hide()
    // returns.
    ASSERT_EQ(saved.size(), 1);
    const QJsonArray position = studiotest::savedValue(path, name, "position").toArray();
    ASSERT_EQ(position.size(), 2);
    EXPECT_NEAR(position[0].toDouble(), 170, 0.01);
    EXPECT_NEAR(position[1].toDouble(), 90, 0.01);

    // On program, the recording shows it there: over (110, 50)-(230, 130), nothing at the left.
    ASSERT_NE(dynamic_cast<Kinet*>(slot(LayoutType::Me, 0)->media()), nullptr) << "the scene plays in M/E 1";
    toProgram("M/E 1");
    // Patches are given in canvas units and scaled to the picture, so one check serves both the
    // live program and the recorded frame. The inner patch, x 150 to 190 and y 75 to 105, lies
    // well within the moved box; the left one, x 20 to 60, ends before the box starts at 110, so a
    // picture filled all over with the box's colour fails.
    const auto drawn = [&](const QImage& p) {
        const double sx = p.width() / double(kW), sy = p.height() / double(kH);
        const QColor inside = average(p, QRect(int(150 * sx), int(75 * sy), int(40 * sx), int(30 * sy)));
        const QColor left = average(p, QRect(int(20 * sx), int(75 * sy), int(40 * sx), int(30 * sy)));
        return near(inside, fill.red(), fill.green(), fill.blue()) && !near(left, fill.red(), fill.green(), fill.blue());
    };
    EXPECT_TRUE(programShows(drawn));
    const QString recorded = record([] { QTest::qWait(1500); });
    ASSERT_FALSE(recorded.isEmpty());
    const QImage frame = recordedFrame(recorded, 0.5);
    ASSERT_FALSE(frame.isNull());
    EXPECT_TRUE(drawn(frame)) << qPrintable(text(average(frame, QRect(150, 75, 40, 30)))) << " fill "
                              << qPrintable(text(fill));
}
