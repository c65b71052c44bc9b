// The studio timeline as the operator works it in the standalone studio window: a scene made by
// kstudio-tool shows its layers beside their tracks and keyframes under the ruler; Play runs the
// play zone at 30 frames a second, the header band scrubs, the transport steps one frame; the
// layer list selects and toggles with undo, and the saved file keeps what was toggled (an edit
// script's effect, or a file's without its mark, among the rows); the entry fields, the zoom bar
// and the keyframe button by real clicks and keys.
#include "app/inputs/SceneFiles.h"
#include "app/studio/KinetStudio.h"
#include "app/studio/KinetStudioForm.h"
#include "app/common/TimecodeDisplay.h"
#include "app/studio/canvas/DragDropManager.h"
#include "app/studio/timeline/KeyframeButton.h"
#include "app/studio/timeline/ResizeScrollBar.h"
#include "app/studio/timeline/TimeLine.h"
#include "app/studio/timeline/TimeLineLayer.h"
#include "app/studio/timeline/TimeLineTrack.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/StudioTestSupport.h"
#include "app/tests/StudioTimelineFixture.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/model/PropertyValue.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/values/Slider.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QScrollBar>
#include <QSignalSpy>
#include <QThread>
#include <QToolButton>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

using apptest::TempHome;
using apptest::waitUntil;
using namespace KStudio;

using namespace timelinetest;

TEST(StudioTimecodeField, ShowsClampsReadsAndReportsAsTyped)
{
    // The field has a real keyboard focus, so that Return's focus loss is a finish of its own.
    TimecodeDisplay field;
    field.show();
    field.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&field));
    EXPECT_EQ(field.text(), "00:00:00");
    EXPECT_EQ(field.maximum(), -1);
    field.setValue(250000);
    field.stepUp();
    EXPECT_EQ(field.getValue(), 250001) << "no top without a maximum";
    field.setValue(0);

    field.setRange(30, 99999);
    QSignalSpy reported(&field, &TimecodeDisplay::timeCodeEditingFinished);
    struct Case {
        int set;
        int shown;
    };
    for (const Case& c : {Case{5, 30}, Case{200000, 99999}, Case{45, 45}}) {
        reported.clear();
        field.setValue(c.set);
        EXPECT_EQ(field.getValue(), c.shown) << c.set;
        ASSERT_EQ(reported.size(), 1) << c.set;
        EXPECT_EQ(reported.at(0).at(0).toInt(), c.shown);
    }
    reported.clear();
    field.setValue(45);
    EXPECT_EQ(reported.size(), 0) << "an unchanged value already shown reports nothing";

    // Typed timecode with a blank digit position: the blank reads as 0.
    field.setRange(0, -1);
    editOf(&field)->setFocus();
    editOf(&field)->selectAll();
    QTest::keyClicks(editOf(&field), "01 02");
    QTest::keyClick(editOf(&field), Qt::Key_Return);
    EXPECT_EQ(field.getValue(), 60 * 30 + 2 * 30 + 0) << field.text().toStdString();

    // Return without a change reports the unchanged value exactly once.
    const int before = field.getValue();
    reported.clear();
    field.setFocus();
    ASSERT_TRUE(waitUntil([&] { return field.hasFocus(); }));
    QTest::keyClick(&field, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(field.hasFocus()) << "Return ends the edit";
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.at(0).at(0).toInt(), before);

    // Escape undoes the typing: the value before the edit is applied.
    field.setTimeCodeFormat(true, false);
    EXPECT_EQ(field.text(), QString::number(before));
    editOf(&field)->setFocus();
    editOf(&field)->selectAll();
    QTest::keyClicks(editOf(&field), "777");
    QTest::keyClick(editOf(&field), Qt::Key_Escape);
    EXPECT_EQ(field.getValue(), before);
    EXPECT_EQ(field.text(), QString::number(before));
}

TEST_F(StudioTimeline, RowsOfTheSceneLieBesideTheirTracksWithChannelsAndNoGeneratorRow)
{
    startWithScene();
    // The scene's order: the newest object on top, a group's children under it.
    EXPECT_EQ(rowTexts(), (QStringList{"Pair", "Right", "Left", "Box"})) << "the Generator effect has no row";
    const QList<TimeLineLayer::DrawLayer>& rows = layers->drawLayers();
    const QList<TimeLineTrack::DrawTrack>& bars = tracks->drawTracks();
    ASSERT_EQ(rows.size(), bars.size());
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows.at(i).layer, bars.at(i).layer) << i;
        EXPECT_EQ(rows.at(i).rowRect.top(), bars.at(i).rowRect.top()) << i;
    }
    EXPECT_EQ(bars.at(3).barRect.left(), tracks->getFrameX(0));
    EXPECT_EQ(bars.at(3).barRect.right(), tracks->getFrameX(object("Box")->endFrame() + 1) - 1);

    // Property rows: Position before Opacity under Box, then the group's rows.
    auto* property = timeline->findChild<QToolButton*>("showProperty");
    ASSERT_NE(property, nullptr);
    QTest::mouseClick(property, Qt::LeftButton);
    repaint();
    EXPECT_EQ(rowTexts(), (QStringList{"Pair", "Right", "Left", "Box", "Position", "Opacity"}));
    ASSERT_EQ(tracks->drawTracks().size(), 6);

    // The diamonds: yellow on Box's Position row at frames 0 and 60.
    const QImage before = tracks->grab().toImage();
    const QRect positionRow = tracks->drawTracks().at(4).rowRect;
    const int y = positionRow.top() + 1 + tracks->rowHeight() / 2;
    EXPECT_EQ(before.pixelColor(tracks->getFrameX(60), y), QColor(Qt::yellow));
    EXPECT_NE(before.pixelColor(tracks->getFrameX(60), tracks->drawTracks().at(3).rowRect.top() + 11), QColor(Qt::yellow))
        << "an expanded object row shows its bar without diamonds";

    // Collapsing Box by its arrow moves its diamonds onto its own row.
    QTest::mouseClick(layers, Qt::LeftButton, Qt::NoModifier, layers->drawLayers().at(rowOf("Box")).expandRect.center());
    repaint();
    EXPECT_EQ(rowTexts(), (QStringList{"Pair", "Right", "Left", "Box"}));
    const QImage collapsed = tracks->grab().toImage();
    const int boxY = tracks->drawTracks().at(3).rowRect.top() + 1 + tracks->rowHeight() / 2;
    EXPECT_EQ(collapsed.pixelColor(tracks->getFrameX(60), boxY), QColor(Qt::yellow));
    EXPECT_EQ(collapsed.pixelColor(tracks->getFrameX(10), boxY), QColor(Qt::yellow)) << "Opacity's key too";

    // A selected keyframe shows red.
    object("Box")->keyframes(305, false).at(1)->setSelected(true);
    repaint();
    EXPECT_EQ(tracks->grab().toImage().pixelColor(tracks->getFrameX(60), boxY), QColor(Qt::red));

    // The row height slider: 3 gives 26-pixel rows and 13-pixel diamonds.
    auto* scale = timeline->findChild<Slider*>("layerScale");
    ASSERT_NE(scale, nullptr);
    scale->setValue(3);
    repaint();
    EXPECT_EQ(layers->rowHeight(), 26);
    EXPECT_EQ(tracks->rowHeight(), 26);
    EXPECT_EQ(tracks->keyframeSize(), 13);
    EXPECT_EQ(layers->drawLayers().at(3).rowRect.top(), tracks->drawTracks().at(3).rowRect.top());
    EXPECT_EQ(layers->drawLayers().at(3).rowRect.top(), 25 + 3 * 26 - 1);
    EXPECT_EQ(layers->headerHeight(), 25) << "the standalone studio has the header band";
}

TEST_F(StudioTimeline, PlayRunsTheZoneAtThirtyFramesASecondAndTheCanvasFollows)
{
    startWithScene();
    EXPECT_TRUE(timeline->hasPulse());
    EXPECT_EQ(tracks->status().duration, 150);
    scene()->setStartSceneFrame(10);
    scene()->setEndSceneFrame(20);
    ASSERT_EQ(tracks->status().zoneStart, 10);
    ASSERT_EQ(tracks->status().zoneEnd, 20);

    // Every frame the track area shows, read just before each of its queued steps: the window may
    // run several steps in one pass of its event loop on a busy machine.
    FrameSteps steps([&] { return scene()->currentSceneFrame(); });
    tracks->installEventFilter(&steps);
    QElapsedTimer clock;
    studio->actionPlay->setChecked(true);
    clock.start();
    // A zone pass and a bit: every frame shown once, in order, then the start again.
    waitUntil([&] { return steps.frames.size() >= 14; }, 10000);
    const qint64 elapsed = clock.elapsed();
    studio->actionPlay->setChecked(false);
    const QList<int> seen = steps.frames;
    ASSERT_GE(seen.size(), 14);
    // From frame 0 (outside the zone) the first tick shows the zone start.
    const int start = seen.indexOf(10);
    ASSERT_GE(start, 0);
    const QList<int> pass = seen.mid(start, 12);
    EXPECT_EQ(pass, (QList<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 10}));
    // 13 ticks at 33.3 ms: at least 0.4 s, whatever the machine's load.
    EXPECT_GE(elapsed, 380);

    // From frame 25, past the zone, the next tick shows 10.
    scrubClick(25);
    ASSERT_EQ(scene()->currentSceneFrame(), 25);
    steps.frames.clear();
    studio->actionPlay->setChecked(true);
    ASSERT_TRUE(waitUntil([&] { return steps.frames.size() >= 2; }, 3000));
    studio->actionPlay->setChecked(false);
    EXPECT_EQ(steps.frames.at(0), 25);
    EXPECT_EQ(steps.frames.at(1), 10);
    tracks->removeEventFilter(&steps);

    // The canvas object follows its path: half way from 100 to 700 at frame 30.
    scrubClick(30);
    EXPECT_EQ(scene()->currentSceneFrame(), 30);
    auto* box = object("Box");
    ASSERT_NE(box, nullptr);
    const QPointF at30 = box->getProperties()->getProperty("position")->variantValue().toPointF();
    EXPECT_NEAR(at30.x(), 400, 60) << at30.x();
    scrubClick(60);
    EXPECT_NEAR(box->getProperties()->getProperty("position")->variantValue().toPointF().x(), 700, 1);
}

TEST_F(StudioTimeline, TransportStepsOneFrameAndScrubsSnapTheZoomBar)
{
    startWithScene();
    auto* current = timeline->findChild<TimecodeDisplay*>("currentFrameSpin");
    auto* bar = timeline->findChild<ResizeScrollBar*>("hScrollBar");
    ASSERT_TRUE(current && bar);

    studio->actionPrevKeyframe->trigger();
    EXPECT_EQ(tracks->status().currentFrame, 0) << "previous at 0 stays at 0";
    studio->actionNextKeyframe->trigger();
    EXPECT_EQ(tracks->status().currentFrame, 1) << "one frame, not the next keyframe";
    EXPECT_EQ(scene()->currentSceneFrame(), 1);
    EXPECT_EQ(current->getValue(), 1);
    studio->actionGoToEnd->trigger();
    EXPECT_EQ(tracks->status().currentFrame, 149);
    studio->actionNextKeyframe->trigger();
    EXPECT_EQ(tracks->status().currentFrame, 149) << "next at the last frame stays there";
    studio->actionGoToStart->trigger();
    EXPECT_EQ(tracks->status().currentFrame, 0);

    // The current-frame field scrubs when typed.
    editOf(current)->setFocus();
    editOf(current)->selectAll();
    QTest::keyClicks(editOf(current), "42");
    QTest::keyClick(editOf(current), Qt::Key_Return);
    EXPECT_EQ(scene()->currentSceneFrame(), 42);

    // Zoomed to a page of the scene, a scrub snaps the bar to the page that holds the frame.
    bar->setPageStep(50);
    bar->setMaximum(100);
    bar->setValue(7);
    timeline->scrubTo(120, false);
    EXPECT_EQ(bar->value(), 100) << "120 / 50 * 50";
    timeline->scrubTo(60, false);
    EXPECT_EQ(bar->value(), 50);
    EXPECT_EQ(current->getValue(), 60);
}

TEST_F(StudioTimeline, TheRulerZoomsByItsGripAndLabelsFollowTheDisplayChoice)
{
    startWithScene();
    auto* bar = timeline->findChild<ResizeScrollBar*>("hScrollBar");
    auto* choice = timeline->findChild<ComboBox*>("timecodeSelection");
    auto* duration = timeline->findChild<TimecodeDisplay*>("durationSpin");
    ASSERT_TRUE(bar && choice && duration);
    EXPECT_DOUBLE_EQ(bar->scale(), 1.0);
    EXPECT_DOUBLE_EQ(tracks->zoom(), 1.0);
    EXPECT_EQ(duration->text(), "150");

    // The end grip dragged to the middle of the bar shows about half the scene.
    const QPoint grip = bar->endGripRect().center();
    drag(bar, grip, QPoint(bar->width() / 2, grip.y()));
    EXPECT_NEAR(bar->scale(), 0.5, 0.06);
    EXPECT_NEAR(tracks->zoom(), bar->scale(), 1e-9);
    EXPECT_GE(bar->handleRect().width(), 30);

    // A tiny page still gets a 30-pixel handle.
    bar->setPageStep(1);
    bar->setMaximum(149);
    EXPECT_GE(bar->handleRect().width(), 30);

    // "TimeCode" shows both fields as MM:SS:FF at 30 fps; the ruler's labels switch with it.
    choice->setCurrentIndex(0);
    EXPECT_EQ(duration->text(), "00:05:00");
    EXPECT_NE(tracks->ruler().timecodeMode(), 1);
    choice->setCurrentIndex(1);
    EXPECT_EQ(tracks->ruler().timecodeMode(), 1);
    EXPECT_EQ(duration->text(), "150");

    // The playhead stands at the frame's x in the accent blue.
    scrubClick(40);
    tracks->repaint();
    const QImage picture = tracks->grab().toImage();
    EXPECT_EQ(picture.pixelColor(tracks->getFrameX(40), 6), QColor(108, 161, 207));
}

TEST_F(StudioTimeline, SelectingAndTogglingLayersIsUndoableAndSaved)
{
    const QString path = makeScene(home.path() + "/toggles.ksprj");
    start(path);
    BaseEditor* box = object("Box");
    BaseEditor* pair = object("Pair");
    BaseEditor* right = object("Right");
    ASSERT_TRUE(box && pair && right);

    // A click selects, Shift extends over the children's rows, Control toggles.
    QTest::mouseClick(layers, Qt::LeftButton, Qt::NoModifier, nameOf("Box"));
    EXPECT_TRUE(box->isSelected());
    QTest::mouseClick(layers, Qt::LeftButton, Qt::ShiftModifier, nameOf("Right"));
    EXPECT_TRUE(box->isSelected() && right->isSelected() && object("Left")->isSelected());
    EXPECT_FALSE(pair->isSelected()) << "rows from Right down to Box";
    QTest::mouseClick(layers, Qt::LeftButton, Qt::ControlModifier, nameOf("Left"));
    EXPECT_FALSE(object("Left")->isSelected());
    EXPECT_TRUE(box->isSelected());

    // The lock icon of one object of a selection locks that object only, as one step "lock".
    KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    const int steps = undo->position();
    QTest::mouseClick(layers, Qt::LeftButton, Qt::NoModifier, layers->drawLayers().at(rowOf("Box")).lockRect.center());
    EXPECT_TRUE(box->isLocked());
    EXPECT_FALSE(object("Left")->isLocked());
    EXPECT_EQ(undo->position(), steps + 1);
    EXPECT_EQ(undo->getUndoString(), "lock");
    EXPECT_TRUE(studio->actionLock->isChecked()) << "the Layer menu's action follows";
    studio->actionUndo->trigger();
    EXPECT_FALSE(box->isLocked());

    // The eye of Box hides it; the step undoes and redoes; the save keeps it hidden.
    QTest::mouseClick(layers, Qt::LeftButton, Qt::NoModifier, layers->drawLayers().at(rowOf("Box")).visibleRect.center());
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(undo->getUndoString(), "visible");
    studio->actionUndo->trigger();
    EXPECT_TRUE(box->isVisible());
    studio->actionRedo->trigger();
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(layers->drawLayers().at(rowOf("Box")).exportRect, QRect()) << "no export icon standalone";
    studio->saveScene();
    const QString name = box->name();
    studio.reset();
    EXPECT_EQ(studiotest::savedValue(path, name, "visible", kCanvas), QJsonValue(false));
}

// An effect an edit script put on a shape, and one of a file written without the effect mark
// (as the studio's edit scripts used to save them), has its row under the shape's, as one the
// Effect page adds: a click on its name picks it, its eye hides it and its lock locks it, one
// step each; the saved file marks it an effect.
TEST_F(StudioTimeline, AnEffectMadeByAScriptOrReadWithoutItsMarkHasItsRowToPickHideAndLock)
{
    const QString grainValue = QStringLiteral(
        "AAAACgBOAG8AaQBzAGUAAAAKAE4AbwBpAHMAZQAAAAEAAAABAAAAFABOAG8AaQBzAGUAVgBhAGwAdQBlAAAADgBjAG8AbQBtAGUAbgB0AAAAAA"
        "AAAABAWQAAAAAAAEA0AAAAAAAAAAAAAAD/////AP//AAAAAAAAAAA=");
    const auto byScript = [&](const QString& path) {
        const studiotest::ToolResult run = studiotest::runTool(
            "new\n"
            "create RectangleShape - Box {\"displayType\": true, \"size\": [0, 0, 200, 100], \"position\": [100, 100]}\n"
            "create Effect @Box Grain {\"effect\": {\"categoryName\": \"Noise\", \"effectName\": \"Noise\", \"values\": "
            "[{\"kind\": 1, \"name\": \"NoiseValue\", \"minimum\": 0, \"maximum\": 100, \"value\": 20}]}}\n"
            "save " + path + "\n",
            kCanvas);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    };
    // The scene as a file of an older save holds it: the effect's values, no mark.
    const auto unmarked = [&](const QString& path) {
        const auto property = [](const char* id, int type, const QString& value) {
            return QStringLiteral("    <Property id=\"%1\" type=\"%2\" value=\"%3\"></Property>\n").arg(id).arg(type).arg(value);
        };
        const auto object = [](const char* name, const char* type, const char* parent, const QString& properties) {
            return QStringLiteral("  <Object name=\"%1\" typename=\"%2\"%3>\n%4  </Object>\n")
                .arg(name, type, parent ? QStringLiteral(" parentnode=\"%1\"").arg(parent) : QString(), properties);
        };
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Scene version=\"KinetStudio 1.0\">\n" +
                    object("R", "Root", nullptr, property("createSize", 17, "320 180") + property("lastScene", 7, "S")) +
                    object("S", "Scene", "R", property("aliasName", 7, "Scene")) +
                    object("B", "RectangleShape", "S",
                           property("aliasName", 7, "Box") + property("displayType", 12, "1") +
                               property("size", 18, "-0.3125 -0.277778 0.625 0.555556") +
                               property("position", 27, "0.625 0.833333")) +
                    object("G", "Effect", "B", property("aliasName", 7, "Grain") + property("effect", 31, grainValue)) +
                    "</Scene>\n")
                       .toUtf8());
    };
    const struct Origin {
        const char* name;
        const char* file;
        std::function<void(const QString&)> make;
    } origins[] = {{"made by an edit script", "grain.ksprj", byScript},
                   {"read from a file without the mark", "grain.scene", unmarked}};
    for (const Origin& origin : origins) {
        SCOPED_TRACE(origin.name);
        const QString path = home.path() + "/" + origin.file;
        ASSERT_NO_FATAL_FAILURE(origin.make(path));
        ASSERT_NO_FATAL_FAILURE(start(path));
        BaseEditor* box = object("Box");
        BaseEditor* grain = object("Grain");
        ASSERT_TRUE(box && grain);
        ASSERT_EQ(grain->parentEditor(), box);
        ASSERT_GE(rowOf("Grain"), 0) << "the effect has a row: " << rowTexts().join(", ").toStdString();
        EXPECT_EQ(rowOf("Grain"), rowOf("Box") + 1) << "under its shape's";
        EXPECT_GT(layers->drawLayers().at(rowOf("Grain")).textRect.left(),
                  layers->drawLayers().at(rowOf("Box")).textRect.left())
            << "indented below it";

        QTest::mouseClick(layers, Qt::LeftButton, Qt::NoModifier, nameOf("Grain"));
        EXPECT_TRUE(grain->isSelected()) << "the click picks the effect";
        EXPECT_FALSE(box->isSelected());

        KStudio::UndoManager* undo = KStudio::UndoManager::instance();
        const struct Toggle {
            const char* step;
            QRect TimeLineLayer::DrawLayer::*icon;
            std::function<bool()> on;
        } toggles[] = {{"visible", &TimeLineLayer::DrawLayer::visibleRect, [&] { return !grain->isVisible(); }},
                       {"lock", &TimeLineLayer::DrawLayer::lockRect, [&] { return grain->isLocked(); }}};
        for (const Toggle& t : toggles) {
            SCOPED_TRACE(t.step);
            const int steps = undo->position();
            QTest::mouseClick(layers, Qt::LeftButton, Qt::NoModifier,
                              (layers->drawLayers().at(rowOf("Grain")).*t.icon).center());
            EXPECT_TRUE(t.on());
            EXPECT_EQ(undo->position(), steps + 1);
            EXPECT_EQ(undo->getUndoString(), t.step);
            EXPECT_TRUE(box->isVisible() && !box->isLocked()) << "the shape keeps its own";
            studio->actionUndo->trigger();
            EXPECT_FALSE(t.on());
            studio->actionRedo->trigger();
            EXPECT_TRUE(t.on());
        }
        const QString saved = home.path() + "/saved.ksprj";
        ASSERT_TRUE(studio->sceneManager()->saveScene(saved));
        const QString name = grain->name();
        studio.reset();
        EXPECT_EQ(studiotest::savedValue(saved, name, "effectType", kCanvas), QJsonValue(true));
        EXPECT_EQ(studiotest::savedValue(saved, name, "visible", kCanvas), QJsonValue(false));
    }
}

TEST_F(StudioTimeline, RightClickHandsEachSelectedObjectOnceInRowOrder)
{
    startWithScene();
    MenuRecorder menu;
    IGraphicsView* view = LibKinetStudio::instance()->graphicsView();
    LibKinetStudio::instance()->setGraphicsView(&menu);
    QTest::mouseClick(timeline->findChild<QToolButton*>("showProperty"), Qt::LeftButton);
    repaint();
    QTest::mouseClick(layers, Qt::LeftButton, Qt::NoModifier, nameOf("Box"));
    QTest::mouseClick(layers, Qt::LeftButton, Qt::ControlModifier, nameOf("Right"));
    repaint();
    QTest::mouseClick(layers, Qt::RightButton, Qt::NoModifier, nameOf("Right"));
    // Box has two property rows: still one entry for it.
    ASSERT_EQ(menu.calls.size(), 1);
    EXPECT_EQ(menu.calls.at(0), (QList<BaseLayer*>{object("Right"), object("Box")}));
    // A property row clears the selection: an empty menu.
    QTest::mouseClick(layers, Qt::RightButton, Qt::NoModifier, layers->drawLayers().at(rowOf("Box") + 1).textRect.center());
    ASSERT_EQ(menu.calls.size(), 2);
    EXPECT_TRUE(menu.calls.at(1).isEmpty());
    LibKinetStudio::instance()->setGraphicsView(view);
}

TEST_F(StudioTimeline, AScrubWaitsForTheEngineThreadsCanvasWorkAndThenShowsTheFrame)
{
    startWithScene();
    KinetEngine* engine = KinetEngine::instance();
    ASSERT_NE(engine, nullptr);
    CanvasHolder holder(engine->canvasChangeMutex(), 400);
    holder.start();
    ASSERT_TRUE(untilHolding(holder));
    QElapsedTimer clock;
    clock.start();
    scrubClick(60);
    const qint64 waited = clock.elapsed();
    holder.wait();
    EXPECT_EQ(scene()->currentSceneFrame(), 60);
    EXPECT_GE(waited, 200) << "the render waited for the canvas";
    EXPECT_NEAR(object("Box")->getProperties()->getProperty("position")->variantValue().toPointF().x(), 700, 1);

    // The toggles wait the same way, and finish.
    CanvasHolder again(engine->canvasChangeMutex(), 300);
    again.start();
    ASSERT_TRUE(untilHolding(again));
    QTest::mouseClick(layers, Qt::LeftButton, Qt::NoModifier, layers->drawLayers().at(rowOf("Pair")).lockRect.center());
    again.wait();
    EXPECT_TRUE(object("Pair")->isLocked());
    EXPECT_TRUE(object("Left")->isLocked()) << "locking a group locks its children";
}

TEST(StudioKeyframeButton, ArrowsAndDiamondByTheirRectangles)
{
    KeyframeButton button;
    button.setKeyframeType(305);
    button.resize(button.sizeHint());
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QSignalSpy previous(&button, &KeyframeButton::previousKeyframe);
    QSignalSpy next(&button, &KeyframeButton::nextKeyframe);
    QSignalSpy added(&button, &KeyframeButton::addKeyframe);
    QSignalSpy removed(&button, &KeyframeButton::removeKeyframe);

    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(15, 10));
    EXPECT_EQ(previous.size(), 0) << "no previous keyframe: nothing";
    button.keyframeStatus(true, false, true);
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(15, 10));
    ASSERT_EQ(previous.size(), 1) << "the rectangle's edge hits the left arrow";
    EXPECT_EQ(previous.at(0).at(0).toInt(), 305);
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(17, 10));
    EXPECT_EQ(previous.size() + next.size() + added.size() + removed.size(), 1) << "(17, 10) is between the shapes";
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
    EXPECT_EQ(next.size(), 1);

    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(25, 10));
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(25, 10));
    ASSERT_EQ(added.size(), 1);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.at(0).at(0).toInt(), 305);

    // Hover outlines the part in red and leaving takes it off.
    // (Moves sent to the button alone: QTest's move warps the display's real pointer, which other
    // windows on the display then see too.)
    const auto hover = [&](const QPoint& pos) {
        QMouseEvent move(QEvent::MouseMove, pos, button.mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&button, &move);
    };
    hover(QPoint(25, 10));
    EXPECT_EQ(button.hoverPart(), KeyframeButton::KeyframePart);
    hover(QPoint(17, 10));
    EXPECT_EQ(button.hoverPart(), KeyframeButton::NoPart);
}

// A file dragged in from outside the program over the layer list: the drag manager's placeholder
// is what the list carries. It is of the media kind, which neither the scene nor its objects take
// as a child, so no row is marked; leaving takes the placeholder away and tells no other handler.
TEST_F(StudioTimeline, AFileFromOutsideCarriesTheDragManagersPlaceholderAndMarksNoRow)
{
    startWithScene();
    DragDropManager* manager = DragDropManager::instance();
    ASSERT_EQ(layers->dragDropHandler(manager), manager);
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString file = home.path() + "/outside.png";
    ASSERT_TRUE(picture.save(file));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file)});
    const int before = scene()->children(KStudio::AnimationAll).size();
    QDragEnterEvent enter(nameOf("Box"), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(layers, &enter);
    ASSERT_EQ(manager->dragObjects().size(), 1);
    EXPECT_EQ(scene()->children(KStudio::AnimationAll).size(), before + 1);
    for (const QString& alias : {QString("Pair"), QString("Box"), QString("Right")}) {
        const QRect row = layers->drawLayers().at(rowOf(alias)).rowRect;
        for (int dy : {2, 10, 17}) {
            QDragMoveEvent move(QPoint(row.center().x(), row.top() + dy), Qt::MoveAction, &mime, Qt::LeftButton,
                                Qt::NoModifier);
            QApplication::sendEvent(layers, &move);
            EXPECT_EQ(layers->dropTarget(), nullptr) << alias.toStdString() << " +" << dy;
            EXPECT_FALSE(timeline->timeLineLayer()->layerArea()->valid);
        }
    }
    QDragLeaveEvent leave;
    QApplication::sendEvent(layers, &leave);
    EXPECT_TRUE(manager->dragObjects().isEmpty());
    EXPECT_EQ(scene()->children(KStudio::AnimationAll).size(), before) << "the placeholder is gone";
    EXPECT_FALSE(object("Pair")->isPreviewType());
}

// Media loaded for editing follow the timeline's transport: they join when loaded and leave
// when unloaded or destroyed, so the panel never calls one that is gone.
TEST_F(StudioTimeline, MediaJoinTheTimelineWhileLoadedForEditing)
{
    startWithScene();
    QMap<QString, PropertyValue> map;
    map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
    map.insert("displayType", PropertyValue{PT_BOOL, true, QString()});
    SceneManager* document = studio->sceneManager();
    BaseEditor* media = document->createEditorObject(scene(), "Media", map, false, true, true);
    ASSERT_NE(media, nullptr);
    media->load(true);
    ASSERT_TRUE(media->isLoaded());
    EXPECT_EQ(timeline->timelines().size(), 1);
    media->unLoad();
    EXPECT_TRUE(timeline->timelines().isEmpty());
    media->load(true);
    EXPECT_EQ(timeline->timelines().size(), 1);
    document->destroyEditorObject(media, false);
    EXPECT_TRUE(timeline->timelines().isEmpty());
    studio->actionNextKeyframe->trigger();
    EXPECT_EQ(tracks->status().currentFrame, 1);
}
