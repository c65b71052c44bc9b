// The studio window embedded in the running program: opened by the M/E browser's "+", laid out
// as a tool window without menus; hiding it saves the scene with its thumbnail and hands the
// browser back; its services to the studio library. (Its editing keys, typed into the active
// window, are tested on a display of their own: test_studio_window_keys.cpp.)
#include "app/control/ModelData.h"
#include "app/inputs/Kinet.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SceneFiles.h"
#include "app/media/GfxListWidget.h"
#include "app/project/ProjectManager.h"
#include "app/studio/KinetStudio.h"
#include "app/studio/KinetStudioForm.h"
#include "app/studio/canvas/DragDropManager.h"
#include "app/studio/canvas/GraphicsView.h"
#include "app/common/TimecodeDisplay.h"
#include "app/studio/timeline/TimeLine.h"
#include "app/studio/timeline/TimeLineLayer.h"
#include "app/studio/timeline/TimeLineTrack.h"
#include "app/studio/library/EffectView.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/library/StylesView.h"
#include "app/studio/strips/PlayWidget.h"
#include "app/studio/strips/ToolsWidget.h"
#include "app/system/CredentialStore.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/MixStandIn.h"
#include "app/tests/StudioEmbeddedSupport.h"
#include "app/tests/StudioTestSupport.h"
#include "app/window/WindowManager.h"
#include "libcommon/image/ImageOps.h"
#include "libkinetengine/engine/IVideoRender.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libkinetstudio/values/Text.h"
#include "libwidgets/widgets/containers/Splitter.h"
#include "libwidgets/widgets/containers/TabWidget.h"
#include "libwidgets/widgets/small/TreeWidget.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QClipboard>
#include <QFileInfo>
#include <QListWidget>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using apptest::TempHome;
using apptest::waitUntil;
using namespace KStudio;

namespace {

QStringList tabTitles(QTabWidget* tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

using embeddedtest::StudioEmbedded;

} // namespace

TEST_F(StudioEmbedded, ThePlusButtonOpensTheStudioInAWindowOfItsOwnWithoutMenusAndCollapsedPanels)
{
    const QString path = addProject("Opener");
    ASSERT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(studio->objectName(), "KinetStudio");
    EXPECT_EQ(studio->windowTitle(), "KinetStudio");
    // A window of its own (a tool window would take the main window's hotkeys as well).
    EXPECT_TRUE(studio->isWindow());
    EXPECT_NE(studio->windowType(), Qt::Tool);
    EXPECT_TRUE(studio->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(studio->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(studio->size(), QSize(1430, 663));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE((studio->geometry().center() - area.center()).manhattanLength(), 2) << "centred on the screen";
    EXPECT_TRUE(studio->form()->menubar->actions().isEmpty()) << "no menu bar in the program";
    EXPECT_EQ(tabTitles(studio->form()->mediaTab), QStringList{"Kinet"});
    EXPECT_EQ(tabTitles(studio->form()->propertyTab), (QStringList{"Property", "Effect", "Style"}));
    EXPECT_TRUE(studio->playWidget()->ui.collapsible->isChecked());
    EXPECT_TRUE(studio->toolsWidget()->ui->collapsible->isChecked());
    EXPECT_EQ(studio->savedLeftWidth(), 120);
    EXPECT_EQ(studio->savedBottomHeight(), 180);
    EXPECT_EQ(studio->updater(), nullptr);
    EXPECT_EQ(studio->projectSelectDialog(), nullptr);
    EXPECT_EQ(studio->form()->mainSplitter->sizes().value(1), 0) << "the timeline starts collapsed";
    EXPECT_EQ(studio->form()->leftSplitter->sizes().value(0), 0) << "the left panel starts collapsed";

    Kinet* playing = dynamic_cast<Kinet*>(MediaManager::instance()->itemOfType(LayoutType::Me, 0)->media());
    ASSERT_NE(playing, nullptr);
    EXPECT_EQ(studio->sceneManager(), playing->sceneManager()) << "the studio edits the slot's document";
    EXPECT_EQ(studio->sceneUrl().toLocalFile(), path);
    EXPECT_FALSE(me->listWidget()->isEnabled()) << "the browser waits for the studio";

    // The first click on a collapse toggle brings the panel back at its remembered size.
    QTest::mouseClick(studio->playWidget()->ui.collapsible, Qt::LeftButton);
    EXPECT_FALSE(studio->playWidget()->ui.collapsible->isChecked());
    EXPECT_GT(studio->form()->mainSplitter->sizes().value(1), 0);
}

TEST_F(StudioEmbedded, HidingSavesTheSceneWithAThumbnailAndHandsTheBrowserBack)
{
    const QString path = addProject("Lower third");
    SceneManager* document = studio->sceneManager();
    ASSERT_NE(document, nullptr);
    SceneEditor* scene = document->currentScene();
    ASSERT_NE(scene, nullptr);
    const QString sceneName = scene->name();
    BaseEditor* bar = studiotest::addRectangle(document, scene, QRectF(-100, -20, 200, 40), QPointF(160, 140));
    ASSERT_NE(bar, nullptr);
    const QString barName = bar->name();

    EXPECT_TRUE(scene->editorOpen) << "the players know the studio shows the scene";
    QSignalSpy saved(studio, &KinetStudio::sceneSaved);
    studio->hide();
    EXPECT_FALSE(scene->editorOpen);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().at(0).toString(), path);
    EXPECT_EQ(studio->sceneManager(), nullptr);
    EXPECT_TRUE(studio->sceneUrl().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return me->listWidget()->isEnabled(); })) << "sceneSaved unlocks the browser";

    // Read back by the studio's file tool: the scene with its rectangle and a 140 x 78 thumbnail.
    EXPECT_EQ(studiotest::savedValue(path, sceneName, "thumbnail").toObject(),
              (QJsonObject{{"width", 140}, {"height", 78}}));
    EXPECT_EQ(studiotest::savedValue(path, barName, "size").toArray().size(), 4);
    std::unique_ptr<SceneManager, void (*)(SceneManager*)> first(SceneFiles::instance()->load(path),
                                                                  SceneManager::destorySceneManager);
    ASSERT_TRUE(first);
    const QImage thumbnail = first->scene(sceneName) ? first->scene(sceneName)->thumbnail() : QImage();
    ASSERT_EQ(thumbnail.size(), QSize(140, 78));
    // The bar is white on a transparent frame, in the lower part of the picture.
    EXPECT_GT(qAlpha(thumbnail.pixel(70, 60)), 200);
    EXPECT_EQ(qAlpha(thumbnail.pixel(70, 10)), 0);

    // An animated scene is saved and handed back as well; it keeps the thumbnail it had.
    me->edit(nullptr, true);
    ASSERT_TRUE(waitUntil([&] { return studio->isVisible() && studio->sceneManager(); }));
    document = studio->sceneManager();
    scene = document->currentScene();
    bar = document->findObjectName(barName, 0);
    ASSERT_NE(bar, nullptr);
    bar->addKeyframe(305, true);
    ASSERT_TRUE(scene->isAnimation());
    BaseEditor* top = studiotest::addRectangle(document, scene, QRectF(-100, -20, 200, 40), QPointF(160, 30));
    ASSERT_NE(top, nullptr);
    const QString topName = top->name();
    studio->hide();
    ASSERT_EQ(saved.size(), 2);
    EXPECT_TRUE(waitUntil([&] { return me->listWidget()->isEnabled(); }));
    EXPECT_EQ(studiotest::savedValue(path, topName, "size").toArray().size(), 4) << "the edit was saved";
    std::unique_ptr<SceneManager, void (*)(SceneManager*)> second(SceneFiles::instance()->load(path),
                                                                   SceneManager::destorySceneManager);
    ASSERT_TRUE(second && second->scene(sceneName));
    EXPECT_EQ(ImageOps::converted(second->scene(sceneName)->thumbnail(), QImage::Format_ARGB32),
              ImageOps::converted(thumbnail, QImage::Format_ARGB32));
}

// The thumbnail shows a shape that carries a live input as the shape itself (its own fill), not
// the input's picture, drawn like the canvas through OpenGL; the scene draws live inputs again
// afterwards.
TEST_F(StudioEmbedded, TheThumbnailDrawsLiveInputShapesWithTheirOwnFill)
{
    addProject("Live box");
    SceneManager* document = studio->sceneManager();
    ASSERT_NE(document, nullptr);
    SceneEditor* scene = document->currentScene();
    ASSERT_NE(scene, nullptr);
    auto* live = dynamic_cast<ShapeEditor*>(
        studiotest::addRectangle(document, scene, QRectF(-50, -30, 100, 60), QPointF(80, 90)));
    auto* plain = dynamic_cast<ShapeEditor*>(
        studiotest::addRectangle(document, scene, QRectF(-50, -30, 100, 60), QPointF(240, 90)));
    ASSERT_TRUE(live && plain);
    live->setFill(FillStyle(FillStyle::Solid, Qt::red));
    plain->setFill(FillStyle(FillStyle::Solid, Qt::green));
    VirtualPreset camera;
    camera.layoutType = 1; // the first camera slot
    camera.layoutIndex = 0;
    live->setVirtualPreset(camera);
    ASSERT_TRUE(scene->drawVirtualTextures);

    studio->hide();
    const QImage thumbnail = ImageOps::converted(scene->thumbnail(), QImage::Format_ARGB32);
    ASSERT_EQ(thumbnail.size(), QSize(140, 78));
    // 320 x 180 into 140 x 78: the boxes' middles land near (35, 39) and (105, 39).
    const QColor left = thumbnail.pixelColor(35, 39);
    const QColor right = thumbnail.pixelColor(105, 39);
    EXPECT_GT(left.red(), 200) << "the live box in its own red";
    EXPECT_LT(left.green(), 60);
    EXPECT_GT(left.alpha(), 200);
    EXPECT_GT(right.green(), 200) << "the plain box as it is";
    EXPECT_LT(right.red(), 60);
    EXPECT_EQ(thumbnail.pixelColor(70, 5).alpha(), 0) << "transparent around them";
    EXPECT_TRUE(scene->drawVirtualTextures) << "the live input is drawn again afterwards";
}

TEST_F(StudioEmbedded, TheLibraryReachesThePanelsActionsAndKeysThroughTheWindow)
{
    SceneManager* document = openEditDocument();
    SceneEditor* scene = document->currentScene();
    ISystemManager* host = LibKinetStudio::instance()->systemManager();
    ASSERT_EQ(host, static_cast<ISystemManager*>(studio));
    EXPECT_TRUE(host->internalMode());
    EXPECT_EQ(LibKinetStudio::instance()->actions, static_cast<IActions*>(studio));

    BaseEditor* one = studiotest::addRectangle(document, scene, QRectF(-20, -10, 40, 20), QPointF(60, 60));
    BaseEditor* two = studiotest::addRectangle(document, scene, QRectF(-20, -10, 40, 20), QPointF(200, 60));
    QMap<QString, PropertyValue> map;
    map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
    map.insert("displayType", PropertyValue{PT_BOOL, true, QString()});
    BaseEditor* group = document->createEditorObject(scene, "Group", map, false, true, true);
    ASSERT_TRUE(one && two && group);

    PropertyView* properties = studio->propertyView();
    EffectStackView* effects = studio->effectStackView();
    StylesView* styles = studio->stylesView();
    struct Case {
        const char* what;
        BaseEditor* presented;
        BaseEditor* property;
        BaseEditor* style;
        BaseEditor* effect;
    };
    MultiSelEditor* selection = scene->getSelection();
    // Each case starts from panels that show a marker (the second rectangle), so that a panel
    // left unchanged shows.
    const auto route = [&](BaseEditor* presented) {
        properties->presentView(two);
        styles->presentView(two);
        effects->presentView(two);
        host->presentPropertiesView(presented);
    };
    selection->setSelection(QList<BaseEditor*>{one, two});
    const Case cases[] = {
        {"a rectangle: all three", one, one, one, one},
        {"a group: property and style, the effect stack unchanged", group, group, group, two},
        {"two shapes: the selection in property and style, the effect stack unchanged", selection, selection,
         selection, two},
        {"nothing: property and effect stack cleared", nullptr, nullptr, two, nullptr},
    };
    for (const Case& c : cases) {
        route(c.presented);
        EXPECT_EQ(properties->lastObject(), c.property) << c.what;
        EXPECT_EQ(styles->presented(), c.style) << c.what;
        EXPECT_EQ(effects->presented(), c.effect) << c.what;
    }
    selection->setSelection(one);
    route(selection);
    EXPECT_EQ(properties->lastObject(), one) << "a selection of one shape shows the shape";
    selection->clearSelection();
    route(selection);
    EXPECT_EQ(properties->lastObject(), nullptr) << "an empty selection clears the panels";
    EXPECT_EQ(effects->presented(), nullptr);

    // Undo follows the library's notifications, with the step's caption.
    UndoManager* undo = UndoManager::instance();
    undo->beginCollection("Move Object");
    static_cast<NodeEditor*>(one)->setPosition(QPointF(70, 70));
    undo->endCollection(true, false);
    EXPECT_TRUE(studio->actionUndo->isEnabled());
    EXPECT_EQ(studio->actionUndo->toolTip(), "Undo Move Object");
    undo->clear();
    undo->beginCollection("Nothing");
    undo->endCollection(true, false);

    // setEnableAction: 0 Delete's state, 1-4 the toggles' checks without running them.
    host->setEnableAction(0, false);
    EXPECT_FALSE(studio->actionDelete->isEnabled());
    host->setEnableAction(0, true);
    QSignalSpy visible(studio->actionVisible, &QAction::toggled);
    host->setEnableAction(1, false);
    EXPECT_FALSE(studio->actionVisible->isChecked());
    EXPECT_TRUE(visible.isEmpty());
    EXPECT_TRUE(one->isVisible()) << "the command did not run";

    // Group needs one parent and no effect; UnGroup one group with children.
    const auto groupable = [&](const QList<BaseEditor*>& objects) {
        selection->setSelection(objects);
        host->updateGroupCheck();
        return std::make_pair(studio->actionGroup->isEnabled(), studio->actionUnGroup->isEnabled());
    };
    EXPECT_EQ(groupable({one, two}), std::make_pair(true, false));
    EXPECT_EQ(groupable({group}), std::make_pair(true, false)) << "an empty group does not ungroup";
    two->setParent(group);
    EXPECT_EQ(groupable({one, two}), std::make_pair(false, false)) << "children of two parents";
    EXPECT_EQ(groupable({group}), std::make_pair(true, true));

    // Alt alone, not with Shift; any release clears it (the keys go to the window itself, active
    // or not).
    QTest::keyPress(studio, Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(host->isAltModifier());
    QTest::keyRelease(studio, Qt::Key_A, Qt::AltModifier);
    EXPECT_FALSE(host->isAltModifier());
    QTest::keyPress(studio, Qt::Key_A, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_FALSE(host->isAltModifier());
    QTest::keyRelease(studio, Qt::Key_A, Qt::AltModifier | Qt::ShiftModifier);

    // The canvas and both timeline areas take drops from the effect tree; a second handler under
    // a key replaces the first.
    void* tree = studio->effectView()->treeWidget;
    EXPECT_EQ(studio->graphicsView()->dragDropHandler(tree), studio->effectView());
    EXPECT_EQ(studio->form()->timeline->trackArea()->dragDropHandler(tree), studio->effectView());
    DragDropManager* outside = DragDropManager::instance();
    ASSERT_NE(outside, nullptr);
    host->registerDragDropHandler(ISystemManager::DragDropTimeLineTrack, tree, outside);
    EXPECT_EQ(studio->form()->timeline->trackArea()->dragDropHandler(tree), outside);
    EXPECT_EQ(studio->form()->timeline->layerList()->dragDropHandler(tree), studio->effectView());
    host->registerDragDropHandler(ISystemManager::DragDropRegisterType(3), outside, studio->effectView());
    EXPECT_EQ(studio->graphicsView()->dragDropHandler(outside), outside) << "an unknown target registers nothing";

    // Text copied elsewhere replaces the studio's own text clipboard, and Paste is offered.
    studio->setClipBoard(new KStudio::Text);
    studio->actionPaste->setEnabled(false);
    QApplication::clipboard()->setText("from another program");
    EXPECT_TRUE(waitUntil([&] { return studio->clipBoard() == nullptr; }));
    EXPECT_TRUE(studio->actionPaste->isEnabled());

    // A null manager opens nothing.
    studio->openScene(nullptr, QUrl::fromLocalFile("/nowhere.ksprj"));
    EXPECT_EQ(studio->sceneManager(), document);
    EXPECT_EQ(studio->sceneUrl().toLocalFile(), home.path() + "/edited.ksprj");
}

// Inside the program the timeline lists the layers under the band of the ruler beside them, with
// the export toggle on every row, and runs no pulse of its own (the program's engine plays the
// scene).
TEST_F(StudioEmbedded, TheTimelineListsLayersWithTheExportToggleAndWithoutAPulseOfItsOwn)
{
    BaseEditor* box = boxInProject("Layers", "Box");
    ASSERT_NE(box, nullptr);
    SceneEditor* scene = edited->currentScene();
    QTest::mouseClick(studio->playWidget()->ui.collapsible, Qt::LeftButton);
    TimeLine* timeline = studio->form()->timeline;
    auto* layers = timeline->findChild<TimeLineLayer*>("m_layerList");
    ASSERT_NE(layers, nullptr);
    ASSERT_TRUE(waitUntil([&] { return layers->isVisible() && layers->height() > 20 && layers->width() > 100; }));
    EXPECT_FALSE(timeline->hasPulse());
    EXPECT_EQ(layers->headerHeight(), timeline->trackArea()->headerHeight());
    layers->repaint();
    ASSERT_EQ(layers->drawLayers().size(), 1);
    const TimeLineLayer::DrawLayer row = layers->drawLayers().at(0);
    EXPECT_EQ(row.text, "Box");
    EXPECT_EQ(row.rowRect.top(), layers->headerHeight() - 1) << "the first row starts under the ruler's band";
    EXPECT_EQ(row.exportRect.left(), layers->width() - 21);
    EXPECT_EQ(row.visibleRect.left(), layers->width() - 81);

    UndoManager* undo = UndoManager::instance();
    QTest::mouseClick(layers, Qt::LeftButton, Qt::NoModifier, row.exportRect.center());
    EXPECT_EQ(undo->getUndoString(), "exported");
    QTest::mouseClick(layers, Qt::LeftButton, Qt::NoModifier, row.visibleRect.center());
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(undo->getUndoString(), "visible");

    // Play starts no frames by itself here.
    const int frame = scene->currentSceneFrame();
    timeline->play(true);
    QTest::qWait(200);
    timeline->play(false);
    EXPECT_EQ(scene->currentSceneFrame(), frame);
}

// The timeline unfolded inside the program shows each layer's track beside its row, under the
// frame ruler with the playhead, and takes the edits of the studio of its own: a bar dragged
// moves the layer's frames, its end dragged sets its last frame, a press and drag on the ruler's
// band scrubs the scene, each as the operator works them with the pointer.
TEST_F(StudioEmbedded, TheUnfoldedTimelineDrawsTracksAndTakesBarDragsAndScrubs)
{
    BaseEditor* box = boxInProject("Tracks", "Rectangle");
    ASSERT_NE(box, nullptr);
    SceneEditor* scene = edited->currentScene();
    // Through the scene, as the rectangle tool makes it.
    box->setStartFrame(0);
    box->setEndFrame(scene->duration() - 1);
    QTest::mouseClick(studio->playWidget()->ui.collapsible, Qt::LeftButton);
    TimeLine* timeline = studio->form()->timeline;
    TimeLineLayer* layers = timeline->layerList();
    TimeLineTrack* tracks = timeline->trackArea();
    ASSERT_TRUE(waitUntil([&] { return layers->isVisible() && layers->height() > 40; }));
    timeline->durationChange(150);
    for (const QSize size : {studio->size(), QSize(1600, 800)}) {
        SCOPED_TRACE(size.width());
        studio->resize(size);
        ASSERT_TRUE(waitUntil([&] { return tracks->isVisible() && tracks->width() > 300; }))
            << "the track area is " << tracks->width() << " wide in a frame of "
            << tracks->parentWidget()->width();
        EXPECT_GE(tracks->width(), tracks->parentWidget()->width() - 2) << "it fills its pane";
    }

    // The track lies beside its row, under the ruler.
    layers->repaint();
    tracks->repaint();
    ASSERT_EQ(tracks->drawTracks().size(), 1);
    ASSERT_EQ(layers->drawLayers().size(), 1);
    const TimeLineTrack::DrawTrack track = tracks->drawTracks().at(0);
    EXPECT_EQ(track.layer, box);
    EXPECT_EQ(track.rowRect.top(), layers->drawLayers().at(0).rowRect.top()) << "beside the layer's row";
    EXPECT_GT(track.barRect.width(), 100) << "the bar spans the layer's frames";
    // Ruler and bar are painted: the band and the bar differ from the empty area below the rows.
    const QImage shot = tracks->grab().toImage();
    const QColor empty = shot.pixelColor(tracks->getFrameX(5), track.rowRect.bottom() + 30);
    EXPECT_NE(shot.pixelColor(tracks->getFrameX(5), track.barRect.center().y()), empty) << "the bar";
    EXPECT_NE(shot.pixelColor(tracks->getFrameX(7), tracks->headerHeight() / 2), empty) << "the ruler";

    const auto send = [&](QEvent::Type type, const QPoint& at, Qt::MouseButtons held) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, tracks->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(tracks, &event);
    };
    const auto drag = [&](const QPoint& from, const QPoint& to) {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    };
    const int y = track.barRect.center().y();
    const int start = box->startFrame();
    const int end = box->endFrame();
    UndoManager* undo = UndoManager::instance();

    // The bar dragged 30 frames later.
    drag(QPoint(tracks->getFrameX(start + 10), y), QPoint(tracks->getFrameX(start + 40), y));
    EXPECT_EQ(box->startFrame(), start + 30);
    EXPECT_EQ(box->endFrame(), end + 30);
    EXPECT_EQ(undo->getUndoString(), "track move");
    undo->undo();
    EXPECT_EQ(box->startFrame(), start);

    // Its end dragged back to frame 60.
    tracks->repaint();
    const int right = tracks->drawTracks().at(0).barRect.right();
    drag(QPoint(right, y), QPoint(tracks->getFrameX(60), y));
    EXPECT_EQ(box->startFrame(), start);
    EXPECT_EQ(box->endFrame(), 60);
    EXPECT_EQ(undo->getUndoString(), "track resize");

    // A press on the ruler's band and a drag scrub the scene; the frame field follows.
    const int band = tracks->headerHeight() / 2;
    send(QEvent::MouseButtonPress, QPoint(tracks->getFrameX(20), band), Qt::LeftButton);
    EXPECT_EQ(scene->currentSceneFrame(), 20);
    send(QEvent::MouseMove, QPoint(tracks->getFrameX(45), band), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(tracks->getFrameX(45), band), Qt::NoButton);
    EXPECT_EQ(scene->currentSceneFrame(), 45);
    EXPECT_EQ(tracks->status().currentFrame, 45);
    EXPECT_EQ(timeline->findChild<TimecodeDisplay*>("currentFrameSpin")->getValue(), 45);
}

namespace {

// How the operator or the system ends the program.
enum class Quit { WindowDontSave, WindowSave, System };

class StudioQuit : public StudioEmbedded, public ::testing::WithParamInterface<Quit> {};

} // namespace

TEST_P(StudioQuit, QuittingTheProgramWithTheStudioOpenSavesTheEditedScene)
{
    const Quit how = GetParam();
    const QString path = addProject(QStringLiteral("Quit"));
    SceneManager* document = studio->sceneManager();
    ASSERT_NE(document, nullptr);
    SceneEditor* scene = document->currentScene();
    ASSERT_NE(scene, nullptr);
    BaseEditor* bar = studiotest::addRectangle(document, scene, QRectF(-100, -20, 200, 40), QPointF(160, 140));
    ASSERT_NE(bar, nullptr);
    const QString barName = bar->name();
    ASSERT_TRUE(studio->isVisible());
    if (how == Quit::System) {
        window->quitFromSystem();
    } else {
        // The main window's close asks about the project: Save or Don't Save.
        const QMessageBox::StandardButton answer = how == Quit::WindowSave ? QMessageBox::Yes : QMessageBox::No;
        bool answered = false;
        apptest::answerNext<QMessageBox>([&](QMessageBox* box) {
            if (QAbstractButton* button = box->button(answer)) {
                answered = true;
                button->click();
            }
        });
        window->close();
        ASSERT_TRUE(waitUntil([&] { return answered || !window->isVisible(); }));
    }
    EXPECT_TRUE(waitUntil([&] { return !studio->isVisible(); })) << "the studio closes with the program";
    // Read back by the studio's file tool: the edit is in the scene file.
    EXPECT_EQ(studiotest::savedValue(path, barName, "size").toArray().size(), 4)
        << "the rectangle drawn before quitting was saved";
}

INSTANTIATE_TEST_SUITE_P(EveryWay, StudioQuit, ::testing::Values(Quit::WindowDontSave, Quit::WindowSave, Quit::System));

TEST_F(StudioEmbedded, ShowingAndHidingThePanelsOverAStreamsOnlySceneKeepsTheCanvasOnScreen)
{
    const QString path = home.path() + "/streams.ksprj";
    const studiotest::ToolResult made = studiotest::runTool(
        "new\ncreate NetStream - Feed {\"displayType\":true}\ncreate HlsStream - Live {\"displayType\":true}\n"
        "save " + path + "\n");
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    std::unique_ptr<SceneManager, void (*)(SceneManager*)> streams(SceneFiles::instance()->load(path),
                                                                    SceneManager::destorySceneManager);
    ASSERT_TRUE(streams);
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        studio->openScene(streams.get(), QUrl::fromLocalFile(path));
        studio->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(studio));
        GraphicsView* canvas = studio->graphicsView();
        ASSERT_TRUE(waitUntil([&] { return canvas->height() > 100; }));
        const int collapsedHeight = canvas->height();
        QToolButton* timeline = studio->playWidget()->ui.collapsible;
        QToolButton* left = studio->toolsWidget()->ui->collapsible;
        // The timeline and the left panel shown, and collapsed again, with the mouse.
        for (QToolButton* toggle : {timeline, left, left, timeline}) {
            QTest::mouseClick(toggle, Qt::LeftButton);
            QTest::qWait(50);
            EXPECT_GT(canvas->height(), 100) << "timeline " << !timeline->isChecked() << " left " << !left->isChecked();
            EXPECT_GT(canvas->width(), 100);
        }
        EXPECT_EQ(canvas->height(), collapsedHeight) << "with both collapsed the canvas has its first height again";
        studio->hide();
    }
}

TEST_F(StudioEmbedded, TheNextSceneOpensWithThePropertyPanelAtItsTop)
{
    SceneManager* document = openEditDocument();
    SceneEditor* scene = document->currentScene();
    BaseEditor* bar = studiotest::addRectangle(document, scene, QRectF(-100, -20, 200, 40), QPointF(160, 140));
    ASSERT_NE(bar, nullptr);
    scene->getSelection()->setSelection({bar});
    studio->form()->propertyTab->setCurrentWidget(studio->propertyView());
    auto* scroll = studio->propertyView()->findChild<QScrollArea*>("propertyScrollArea");
    ASSERT_NE(scroll, nullptr);
    QScrollBar* scrollBar = scroll->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return scrollBar->maximum() > 0; })) << "the object's groups are taller than the panel";
    // Scrolled down with the wheel, as the operator does.
    const QPoint inside = scroll->viewport()->rect().center();
    for (int i = 0; i < 20; ++i) {
        QWheelEvent wheel(inside, scroll->viewport()->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(scroll->viewport(), &wheel);
    }
    ASSERT_GT(scrollBar->value(), 0);
    studio->hide();
    openEditDocument();
    EXPECT_EQ(scrollBar->value(), 0);
}

namespace {

// The canvas's picture, its colour at a point of the scene.
QColor canvasColourAt(GraphicsView* canvas, const QPointF& at)
{
    canvas->viewport()->repaint();
    const QImage shot = ImageOps::converted(canvas->viewportWidget()->grabFrameBuffer(), QImage::Format_RGB32);
    return shot.pixelColor(canvas->mapFromScene(at));
}

// The document's current scene filled with the program mix.
SceneEditor* putOnTheProgramMix(SceneManager* document)
{
    SceneEditor* scene = document ? document->currentScene() : nullptr;
    if (!scene)
        return nullptr;
    VirtualPreset onProgram = scene->virtualPreset();
    onProgram.layoutType = 8;
    onProgram.layoutIndex = 0;
    scene->setVirtualPreset(onProgram);
    return scene;
}

} // namespace

// A scene whose virtual preset names a mix shows that live mix behind it on the canvas, from
// the pictures the engine's frame reads back for the canvas (which never draws the engine's
// frame buffer itself): each new picture of the mix reaches the canvas.
TEST_F(StudioEmbedded, ASceneOnAMixShowsTheLiveMixBehindItAsTheMixChanges)
{
    KinetEngine* engine = KinetEngine::instance();
    ASSERT_NE(engine, nullptr);
    apptest::MixStandIn painter;
    engine->addVideoRender(&painter);
    SceneManager* document = openEditDocument();
    ASSERT_NE(putOnTheProgramMix(document), nullptr);
    GraphicsView* canvas = studio->graphicsView();
    const auto shown = [&] { return canvasColourAt(canvas, QPointF(160, 90)); };
    for (const QRgb colour : {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}) {
        SCOPED_TRACE(QColor(colour).name().toStdString());
        painter.colour = colour;
        painter.top = colour;
        EXPECT_TRUE(waitUntil([&] { return shown() == QColor(colour); }, 10000))
            << "the canvas shows " << shown().name().toStdString();
    }
    studio->hide();
    engine->removeVideoRender(&painter);
}

// The live mix stands on the canvas as the program's own grab of it shows it: a mix with a red
// band along its top shows the band along the top of the canvas's frame, not its bottom.
TEST_F(StudioEmbedded, TheLiveMixBehindASceneStandsTheRightWayUp)
{
    KinetEngine* engine = KinetEngine::instance();
    ASSERT_NE(engine, nullptr);
    apptest::MixStandIn painter;
    painter.colour = qRgb(0, 0, 255);
    painter.top = qRgb(255, 0, 0);
    engine->addVideoRender(&painter);
    SceneManager* document = openEditDocument();
    ASSERT_NE(putOnTheProgramMix(document), nullptr);
    // The fixture's top as the engine reads the program: the band at the top of its grab.
    ASSERT_TRUE(waitUntil([&] { return !painter.grab().isNull(); }, 10000));
    const QImage grab = painter.grab();
    ASSERT_EQ(grab.pixelColor(grab.width() / 2, grab.height() / 10).rgb(), qRgb(255, 0, 0)) << "the grab's top";
    ASSERT_EQ(grab.pixelColor(grab.width() / 2, grab.height() * 9 / 10).rgb(), qRgb(0, 0, 255));
    GraphicsView* canvas = studio->graphicsView();
    const QSizeF frame = QSizeF(GraphicsScene::canvasSize());
    const QPointF high(frame.width() / 2, frame.height() / 10);
    const QPointF low(frame.width() / 2, frame.height() * 9 / 10);
    EXPECT_TRUE(waitUntil(
        [&] {
            return canvasColourAt(canvas, high) == QColor(255, 0, 0) && canvasColourAt(canvas, low) == QColor(0, 0, 255);
        },
        10000))
        << "the canvas's top shows " << canvasColourAt(canvas, high).name().toStdString() << ", its bottom "
        << canvasColourAt(canvas, low).name().toStdString();
    studio->hide();
    engine->removeVideoRender(&painter);
}

// A live mix that is not drawn again is neither copied for the canvas nor repainted there, however
// many frames the engine runs; its next drawing is copied and shown.
TEST_F(StudioEmbedded, AStillLiveMixIsNotCopiedOrRepaintedAgain)
{
    KinetEngine* engine = KinetEngine::instance();
    ASSERT_NE(engine, nullptr);
    apptest::MixStandIn painter;
    painter.colour = qRgb(0, 255, 0);
    painter.top = qRgb(0, 255, 0);
    engine->addVideoRender(&painter);
    SceneManager* document = openEditDocument();
    ASSERT_NE(putOnTheProgramMix(document), nullptr);
    GraphicsView* canvas = studio->graphicsView();
    const QPointF middle(160, 90);
    ASSERT_TRUE(waitUntil([&] { return canvasColourAt(canvas, middle) == QColor(0, 255, 0); }, 10000));
    // Settled: the mix painted, its copy shown, no paint asked for.
    const auto settled = [&] {
        const int paintings = painter.paintings.load();
        const int copies = canvas->liveMixCopies();
        const int repaints = canvas->pictureRepaints();
        const qint64 from = engine->framesRendered();
        waitUntil([&] { return engine->framesRendered() >= from + 5; }, 10000);
        QCoreApplication::processEvents();
        return painter.paintings.load() == paintings && canvas->liveMixCopies() == copies &&
               canvas->pictureRepaints() == repaints;
    };
    ASSERT_TRUE(waitUntil(settled, 10000)) << "the engine or the stand-in went on drawing the mix";
    const int copies = canvas->liveMixCopies();
    const int repaints = canvas->pictureRepaints();
    const qint64 from = engine->framesRendered();
    ASSERT_TRUE(waitUntil([&] { return engine->framesRendered() >= from + 50; }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(canvas->liveMixCopies(), copies) << "a still mix was copied again";
    EXPECT_EQ(canvas->pictureRepaints(), repaints) << "the canvas was repainted for a still mix";
    painter.colour = qRgb(255, 0, 0);
    painter.top = qRgb(255, 0, 0);
    EXPECT_TRUE(waitUntil([&] { return canvasColourAt(canvas, middle) == QColor(255, 0, 0); }, 10000));
    EXPECT_GT(canvas->liveMixCopies(), copies);
    studio->hide();
    engine->removeVideoRender(&painter);
}

