// The canvas's right-click menu as the operator uses it: opened by a right press, its entries
// for the selection, the objects its Add entries make (one undo step each), the fill textures it
// sets in the live program; the names of the live program's slots.
#include "app/studio/canvas/CanvasObjects.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/strips/PlayWidget.h"
#include "app/studio/strips/ToolsWidget.h"
#include "app/studio/timeline/TimeLine.h"
#include "app/studio/timeline/TimeLineLayer.h"
#include "app/tests/CanvasMenuDriver.h"
#include "app/tests/StudioCanvasSupport.h"
#include "app/tests/StudioEmbeddedSupport.h"
#include "libingest/devices/DeviceManager.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/editors/TextEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libkinetstudio/values/ScenePresets.h"
#include "libcommon/presets/MediaPreset.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "testsupport/DialogAnswers.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMutexLocker>
#include <QProcess>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>

#include <functional>

using apptest::waitUntil;
using canvastest::StudioCanvas;
using canvastest::writeScene;
using embeddedtest::StudioEmbedded;
using namespace menutest;

namespace {


// The object the menu made: the one selected in the current scene.
KStudio::BaseEditor* selectedObject(KStudio::SceneManager* document)
{
    // The selection has to hold exactly one layer. An empty or multiple selection gives null, and
    // so does a layer that is not a BaseEditor, so the tests assert the result before they read
    // from it.
    QList<KStudio::BaseLayer*> selected;
    document->currentScene()->selectedChildren(selected);
    return selected.size() == 1 ? dynamic_cast<KStudio::BaseEditor*>(selected.first()) : nullptr;
}

// An id that the value map lacks yields a default entry, not an error. A wrong id therefore shows
// up as a failed comparison, for example a null rectangle from toRectF().
QVariant property(KStudio::BaseEditor* object, const QString& id)
{
    return object->getProperties()->getValueMap().value(id).value;
}

// The undo manager is a single instance, so its position depends on what ran before. Tests take a
// count first and compare against that, never against a fixed number.
int undoSteps()
{
    return KStudio::UndoManager::instance()->position();
}

class CanvasMenu : public StudioCanvas {
protected:
    KStudio::SceneManager* document() const { return studio->sceneManager(); }
    KStudio::SceneEditor* scene() const { return document()->currentScene(); }
    // Hands the layers straight to the view's contextMenu, with no pointer or click involved; the
    // test that drives the real pointer covers that way in. With an empty path nothing is chosen,
    // and look gets the menu while it is open.
    void menuOn(const QList<KStudio::BaseLayer*>& layers, const QStringList& path,
                const std::function<void(QMenu*)>& look = {})
    {
        onMenu([&] { view()->contextMenu(layers); }, path, look);
    }
    // Opens a menu just to read it and returns its entries as text, of the submenu if sub names
    // one. In the strings a trailing > is a submenu, a lone - a separator, a leading ~ an entry
    // that is off and a trailing * a checked one. Without marks the last two are left out, so a
    // comparison does not depend on them.
    QStringList canvasMenu(const QList<KStudio::BaseLayer*>& layers, const QString& sub = QString(), bool marks = true)
    {
        QStringList seen;
        menuOn(layers, {}, [&](QMenu* menu) { seen = layout(sub.isEmpty() ? menu : submenu(menu, sub), marks); });
        return seen;
    }
    // Whether the timeline's layer list draws the object's row as the selected one.
    bool timelineMarks(KStudio::BaseEditor* object)
    {
        // Found by type and object name, so renaming the widget makes this null. EXPECT with a
        // return of its own is used because ASSERT returns no value and does not compile in a
        // function returning bool.
        auto* layers = studio->form()->timeline->findChild<TimeLineLayer*>("m_layerList");
        EXPECT_NE(layers, nullptr);
        if (!layers)
            return false;
        // repaint() paints at once, where update() would only queue it, so the rows read next come
        // after a paint with the present selection.
        layers->repaint();
        bool marked = false;
        // The row must both belong to the object and be selected. An object that has no row at all
        // gives false, just like one whose row is not selected.
        for (const TimeLineLayer::DrawLayer& row : layers->drawLayers())
            marked = marked || (row.layer == object && row.layer->isSelected());
        return marked;
    }
    // The map is taken by value, so the two entries added here do not reach the caller's map. They
    // replace entries of the same name that a caller passed in.
    KStudio::BaseEditor* make(const QString& type, QMap<QString, KStudio::PropertyValue> map)
    {
        map.insert("init", KStudio::PropertyValue{KStudio::PT_STRING, QString(), QString()});
        map.insert("displayType", KStudio::PropertyValue{KStudio::PT_BOOL, true, QString()});
        return document()->createEditorObject(scene(), type, map, false, true, true);
    }
};

} // namespace

TEST_F(CanvasMenu, StandaloneMenusShowTheEntriesOfTheSelection)
{
    open(writeScene(home.path() + "/scene.ksprj", canvastest::redRectangle()));
    // Read without marks, so the check covers which entries exist and in what order, not whether
    // Paste is enabled at the moment.
    EXPECT_EQ(canvasMenu({}, QString(), false), (QStringList{"Add>", "-", "New Group", "-", "Paste", "-", "Select All"}))
        << "no Add Reference and no Fill Texture outside the live program";
    EXPECT_EQ(canvasMenu({}, "Add"), (QStringList{"Video Capture Device>", "Audio Capture Device>", "Screen Capture>",
                                                  "Media Source", "Network Stream>", "Webpage", "Widget>", "Shape>"}));

    // The box has no alias to look it up by, so it is picked by its editor type. If several
    // children matched, the last would win; if none does, box stays null and the assertion below
    // stops the test.
    KStudio::BaseEditor* box = nullptr;
    for (KStudio::BaseLayer* layer : scene()->displayChildren())
        if (layer->editorType() == 104)
            box = dynamic_cast<KStudio::BaseEditor*>(layer);
    KStudio::BaseEditor* group = make("Group", {});
    KStudio::BaseEditor* title =
        make("Text", {{"planeText", KStudio::PropertyValue{KStudio::PT_STRING, QStringLiteral("Hello"), QString()}}});
    ASSERT_TRUE(box && group && title);

    // One object: every group, the four Arrange entries on.
    const QStringList one = canvasMenu({box});
    // Only the opening of the menu is compared in order. The rest is checked entry by entry, so
    // adding another entry further down does not break this line.
    EXPECT_EQ(one.mid(0, 4), (QStringList{"Add>", "-", "Rename", "-"}));
    // The menu was read with marks, and contains() compares whole strings. An entry that is
    // present but off reads "~Arrange>" and fails here, so this checks that the entries are
    // enabled as well as there.
    for (const char* entry : {"Layer Effect>", "Effect>", "Arrange>", "Blend Mode>", "Time>", "Add to Template",
                              "Add to Styles"})
        EXPECT_TRUE(one.contains(entry)) << entry << " in " << one.join("|").toStdString();
    EXPECT_FALSE(one.contains("Fill Texture>"));
    EXPECT_FALSE(one.contains("Exported")) << "no live program";
    EXPECT_EQ(canvasMenu({box}, "Arrange"),
              (QStringList{"Bring To Front", "Bring Forward", "Send Backward", "Send To Back"}));
    // Several: the first describes the menu, Arrange is off.
    EXPECT_EQ(canvasMenu({box, title}, "Arrange"),
              (QStringList{"~Bring To Front", "~Bring Forward", "~Send Backward", "~Send To Back"}));
    // A group first: Blend Mode standalone, no Layer Effect.
    const QStringList grouped = canvasMenu({group, box});
    // The group comes first in the list and the box second, so a menu described by the box would
    // show Layer Effect here.
    EXPECT_FALSE(grouped.contains("Layer Effect>"));
    EXPECT_TRUE(grouped.contains("Blend Mode>"));

    // Convert To Bezier Path: a text always, a parametric rectangle, not a group.
    const auto convertEnabled = [&](KStudio::BaseEditor* object) {
        // False both when the entry is missing and when it is there but off, since the latter
        // reads with a leading ~. The group's check below accepts either.
        const QStringList seen = canvasMenu({object});
        return seen.contains("Convert To Bezier Path") && !seen.contains("~Convert To Bezier Path");
    };
    EXPECT_TRUE(convertEnabled(title));
    // The expected value is asked of the shape itself, so the check follows whatever the rectangle
    // in the written scene is instead of assuming it is parametric.
    EXPECT_EQ(convertEnabled(box), dynamic_cast<KStudio::ShapeEditor*>(box)->parametricShape());
    EXPECT_FALSE(convertEnabled(group));

    // A transition cannot be renamed.
    KStudio::BaseEditor* wipe = make("Transition", {});
    ASSERT_NE(wipe, nullptr);
    // For the box the third entry is Rename, followed by a separator. Here Cut stands in that
    // place, so both Rename and its separator are gone.
    EXPECT_EQ(canvasMenu({wipe}, QString(), false).mid(0, 3), (QStringList{"Add>", "-", "Cut"}));

    // Text being edited: the edit entries only.
    auto* text = dynamic_cast<KStudio::TextEditor*>(title);
    // Setting the interaction flags puts the text into its editing state without a double click.
    // It has to happen before the menu is built, as the menu's entries depend on it.
    text->setTextInteractionFlags(Qt::TextEditorInteraction);
    EXPECT_EQ(canvasMenu({title}, QString(), false), (QStringList{"Cut", "Copy", "Paste", "Delete"}));
    // Ends the editing state again, so the fixture does not close the studio with a text still
    // being edited.
    text->setTextInteractionFlags(Qt::NoTextInteraction);
}

// A right click of the display's pointer on the canvas opens the menu: on empty canvas the one
// that adds objects, on a selected object the object's own.
TEST_F(CanvasMenu, ARightClickOpensTheMenuOfWhatLiesUnderThePointer)
{
    // command -v is built into the shell, hence the detour through sh. QProcess::execute returns a
    // negative value when the shell cannot start, so that case skips the test as well.
    if (QProcess::execute("sh", {"-c", "command -v xdotool >/dev/null"}) != 0)
        GTEST_SKIP() << "xdotool is not installed";
    // Beside the red box of a file kstudio-tool wrote (no display object), one as the studio makes
    // its objects.
    open(writeScene(home.path() + "/scene.ksprj",
                    canvastest::redRectangle() +
                        "create RectangleShape - Shown {\"displayType\": true, \"size\": [0, 0, 200, 100], "
                        "\"position\": [700, 500], \"fill\": {\"type\": 1, \"color\": \"#ff00ff00\"}}\n"));
    QWidget* port = view()->viewport();
    // Takes a scene point and turns it into screen coordinates for the real pointer.
    // mapFromScene() gives viewport coordinates, so the viewport, not the view, has to do the
    // mapping to global; the view's frame would otherwise shift the click.
    const auto rightClick = [&](const QPointF& scenePoint) {
        const QStringList seen = rightClickMenu(port->mapToGlobal(view()->mapFromScene(scenePoint)), shownCanvasMenu);
        EXPECT_FALSE(seen.isEmpty()) << "no menu";
        return seen;
    };
    const QStringList empty = rightClick(QPointF(1400, 800));
    // value(0) gives an empty string for an empty list, so a menu that did not open is reported as
    // a failure here and does not crash the test.
    EXPECT_EQ(empty.value(0), "Add>") << empty.join("|").toStdString();
    EXPECT_TRUE(empty.contains("Select All"));
    EXPECT_FALSE(empty.contains("Rename"));

    KStudio::BaseEditor* box = nullptr;
    for (KStudio::BaseLayer* layer : scene()->displayChildren())
        if (layer->editorType() == 104)
            box = dynamic_cast<KStudio::BaseEditor*>(layer);
    ASSERT_NE(box, nullptr);
    // Looked up by the alias written in the create line above, which tells it apart from the red
    // box of the same shape type.
    auto* shown = dynamic_cast<KStudio::BaseEditor*>(scene()->findChildAlias("Shown"));
    ASSERT_NE(shown, nullptr);
    // Not selected before: the click makes it the selection its menu acts on, and it stays the
    // selection after the release and the menu's close. The panels follow a display object.
    const struct {
        KStudio::BaseEditor* object;
        QPointF at;
    } clicked[] = {{box, QPointF(300, 200)}, {shown, QPointF(700, 500)}};
    for (const auto& c : clicked) {
        SCOPED_TRACE(c.object->aliasName().toStdString());
        const QStringList unselected = rightClick(c.at);
        EXPECT_EQ(unselected.mid(0, 3), (QStringList{"Add>", "-", "Rename"})) << unselected.join("|").toStdString();
        // The popup has to be gone before the selection is examined and before the next round
        // clicks, since an open popup takes the mouse for itself.
        ASSERT_TRUE(waitUntil([&] { return !shownCanvasMenu(); }, 5000));
        // Runs the event loop a little longer, so a selection change that arrives late, after the
        // menu has closed, is seen by the check below.
        QTest::qWait(100);
        EXPECT_EQ(document()->getSelection()->getAsSingle(), c.object);
        // The box is not a display object, so its round ends after the selection check. The
        // Property tab and timeline checks run for the object named Shown.
        if (!c.object->isDisplayType())
            continue;
        EXPECT_EQ(studio->form()->propertyView->lastObject(), c.object) << "the Property tab follows";
        EXPECT_TRUE(timelineMarks(c.object)) << "its timeline row is the selected one";
    }
    {
        // The selection is changed while holding the engine's canvas change mutex. The inner block
        // releases it before the right click, which runs the event loop and code that may want the
        // same mutex.
        QMutexLocker lock(KinetEngine::instance()->canvasChangeMutex());
        document()->getSelection()->setSelection(box);
    }
    const QStringList object = rightClick(QPointF(300, 200));
    EXPECT_EQ(object.mid(0, 3), (QStringList{"Add>", "-", "Rename"})) << object.join("|").toStdString();
    EXPECT_TRUE(object.contains("Arrange>"));
}

// Each object the menu makes is the document's selection, which the Property tab and the
// timeline follow; a network stream has the canvas's frame before any source, so that a click on
// the canvas reaches it.
TEST_F(CanvasMenu, AnObjectTheMenuMakesIsTheSelectionThePanelsFollow)
{
    // The scene is written without objects, so those found below come from the menu.
    open(writeScene(home.path() + "/made.ksprj", QString()));
    const QStringList paths[] = {{"Add", "Shape", "Rectangle"},
                                 {"Add", "Widget", "Clock"},
                                 {"Add", "Widget", "Scroll Text"},
                                 {"Add", "Network Stream", "Stream"},
                                 {"Add", "Network Stream", "HLS"}};
    // Declared outside the loop because the checks after it use the last object made, the HLS
    // stream.
    KStudio::BaseEditor* made = nullptr;
    for (const QStringList& path : paths) {
        SCOPED_TRACE(path.join('>').toStdString());
        menuOn({}, path);
        // The objects of earlier rounds stay in the scene. This gives an object only if the new
        // one replaced the old selection; if it were added to it, two would be selected and the
        // result null.
        made = selectedObject(document());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(document()->getSelection()->getAsSingle(), made);
        EXPECT_EQ(studio->form()->propertyView->lastObject(), made) << "the Property tab shows it";
        EXPECT_TRUE(timelineMarks(made)) << "its timeline row is the selected one";
    }
    // The frame is measured from the object's own origin: a 1920 by 1080 canvas runs from -960 to
    // 960 and from -540 to 540.
    EXPECT_EQ(property(made, "size").toRectF(), QRectF(-960, -540, 1920, 1080)) << "the HLS object's frame";

    {
        QMutexLocker lock(KinetEngine::instance()->canvasChangeMutex());
        // Clears the selection, so the check after the click cannot pass on what was selected
        // before. The cast gives the null pointer the type of the overload that takes an object.
        document()->getSelection()->setSelection(static_cast<KStudio::BaseEditor*>(nullptr));
    }
    // The point lies 540 right of and 360 below the canvas centre (960, 540), inside the frame's
    // half size of 960 by 540. It is well off the centre, so a stream with only a small frame
    // would be missed.
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, view()->mapFromScene(QPointF(1500, 900)));
    EXPECT_EQ(document()->getSelection()->getAsSingle(), made) << "a click on the canvas reaches the stream";
    EXPECT_EQ(studio->form()->propertyView->lastObject(), made);
}

// Runs one menu choice per case and compares geometry, frame range and undo count. Cases with the
// same canvas size share one studio and scene; a new size opens another.
TEST_F(CanvasMenu, ShapesAreCentredOverTheWholeSceneInOneUndoStepAtEitherCanvasParity)
{
    struct Case {
        QSize canvas;
        const char* entry;
        // The rectangle is relative to the object's origin. The rectangle shape takes half the
        // canvas each way, 960 by 540, and the other sized shapes a square of 540. An empty
        // QRectF, as for Text, means the size is not checked.
        QRectF size;
    } cases[] = {
        {{1920, 1080}, "Rectangle", {-480, -270, 960, 540}}, {{1920, 1080}, "Ellipse", {-270, -270, 540, 540}},
        {{1920, 1080}, "Polygon", {-270, -270, 540, 540}},   {{1920, 1080}, "Star", {-270, -270, 540, 540}},
        {{1920, 1080}, "Text", {}},                          {{1921, 1081}, "Rectangle", {-480, -270, 960, 540}},
    };
    // A default QSize is invalid and equals no canvas in the table, so the first case opens a
    // studio too.
    QSize opened;
    for (const Case& c : cases) {
        if (c.canvas != opened) {
            // The old studio is destroyed before the next is opened, and with it the objects of
            // the earlier cases. No pointer to them is kept across the rounds.
            studio.reset();
            open(writeScene(home.path() + QStringLiteral("/s%1.ksprj").arg(c.canvas.width()), canvastest::redRectangle(),
                            c.canvas),
                 c.canvas);
            scene()->setDuration(300);
            opened = c.canvas;
        }
        // Counted after the scene is open and its duration set, so only the menu's own work adds
        // to it.
        const int steps = undoSteps();
        menuOn({}, {"Add", "Shape", c.entry});
        KStudio::BaseEditor* made = selectedObject(document());
        ASSERT_NE(made, nullptr) << c.entry;
        // A text takes the size of what it reads.
        if (!c.size.isNull()) {
            EXPECT_EQ(property(made, "size").toRectF(), c.size) << c.entry << " " << c.canvas.width();
        }
        // For the odd canvas, 1921 / 2 and 1081 / 2 are rounded down to 960 and 540. A position of
        // 960.5 would fail, so both canvases expect the same whole-pixel centre.
        EXPECT_EQ(property(made, "position").toPointF(), QPointF(960, 540)) << c.entry;
        EXPECT_EQ(made->startFrame(), 0);
        // The end frame is inclusive: 300 frames counted from 0 end at 299.
        EXPECT_EQ(made->endFrame(), 299) << "the whole 300-frame scene";
        QList<KStudio::BaseLayer*> keys;
        made->children(keys, {KStudio::EditorKeyframeManager}, false);
        EXPECT_EQ(keys.size(), 1) << "its keyframe container";
        // Exactly one more step: creating the object, placing it and giving it its keyframe
        // container must be undone together, not one by one.
        EXPECT_EQ(undoSteps(), steps + 1) << c.entry;
        EXPECT_EQ(KStudio::UndoManager::instance()->getUndoString(), "Create Object");
        if (QString(c.entry) == "Star") {
            EXPECT_TRUE(property(made, "starShape").toBool());
        }
        if (QString(c.entry) == "Text") {
            EXPECT_EQ(dynamic_cast<KStudio::TextEditor*>(made)->toPlainText(), "Sample Text");
        }
    }
    // One undo takes the last one away again.
    const int objects = scene()->displayChildren().size();
    // The last case's object is the newest step, and the count was taken with it still in the
    // scene, so undoing once has to leave one object fewer.
    KStudio::UndoManager::instance()->undo();
    EXPECT_EQ(scene()->displayChildren().size(), objects - 1);
}

TEST_F(CanvasMenu, MediaSourceFilesMakeTheirKindAndCancelOrUnknownFilesMakeNothing)
{
    open(writeScene(home.path() + "/scene.ksprj", canvastest::redRectangle()));
    // The suffixes of the movie and the logo are in upper case on purpose of the check: the kind
    // must be found whatever the case.
    const QString movie = home.path() + "/movie.MP4";
    // Makes a real one-second clip of 160 by 90 pixels. A nonzero result, including ffmpeg being
    // absent, stops the test here instead of surfacing later as a media failure.
    ASSERT_EQ(QProcess::execute("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x90:rate=25",
                                           "-t", "1", "-pix_fmt", "yuv420p", "-f", "mp4", movie}),
              0);
    const QString logo = home.path() + "/logo.SVG";
    QFile svg(logo);
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'><rect width='40' height='20' "
              "fill='red'/></svg>");
    // Closing writes out what QFile still buffers, so the file is complete on disk before the menu
    // reads it.
    svg.close();
    const QString notes = home.path() + "/notes.txt";
    QFile txt(notes);
    ASSERT_TRUE(txt.open(QIODevice::WriteOnly));
    txt.write("notes");
    txt.close();

    struct Case {
        QString file; // empty: the dialog is cancelled
        QString kind; // empty: nothing made
        // Read in the Clip case alone. The Svg branch compares the path instead, and cases with an
        // empty kind leave the loop body earlier.
        int mediaKind;
    } cases[] = {{movie, "Clip", 64}, {logo, "Svg", -1}, {notes, "", 0}, {"", "", 0}};
    for (const Case& c : cases) {
        const int steps = undoSteps();
        const int objects = scene()->displayChildren().size();
        // The dialog's answer is set up before the menu is used, because the dialog opens while
        // menuOn is still running and the test gets no turn in between.
        if (c.file.isEmpty())
            tqtest::cancelFileDialog();
        else
            tqtest::answerFileDialog(c.file);
        menuOn({}, {"Add", "Media Source"});
        if (c.kind.isEmpty()) {
            // Both the cancelled dialog and the text file end here: neither an undo step nor an
            // object may be left behind.
            EXPECT_EQ(undoSteps(), steps) << c.file.toStdString();
            EXPECT_EQ(scene()->displayChildren().size(), objects) << c.file.toStdString();
            continue;
        }
        KStudio::BaseEditor* made = selectedObject(document());
        ASSERT_NE(made, nullptr) << c.file.toStdString();
        EXPECT_EQ(made->typeName(), c.kind);
        if (c.kind == "Svg") {
            EXPECT_EQ(property(made, "mediaPath").toString(), c.file);
        } else {
            const MediaPreset preset = property(made, "mediaPreset").value<MediaPreset>();
            EXPECT_EQ(preset.mediaInfo()->kind, c.mediaKind) << c.file.toStdString();
            EXPECT_EQ(preset.mediaInfo()->url, c.file);
            // QUuid parses the text and is null if it is malformed, so this asks for a well-formed
            // id, not just a non-empty one.
            EXPECT_FALSE(QUuid(preset.mediaInfo()->id).isNull());
        }
        EXPECT_EQ(undoSteps(), steps + 1);
        // The folder is remembered, not the file. Both files that make an object lie directly in
        // the test's home folder, so the expected value is the same.
        EXPECT_EQ(QSettings().value("lastMediaPath").toString(), home.path());
    }
}

TEST_F(CanvasMenu, AVideoEntryKeepsItsDevicePresetThroughADeviceListRebuild)
{
    // The lister has to be in place before the device manager is initialised below, so the list it
    // builds contains this made-up camera and the test needs no hardware.
    DeviceManager::setCameraLister([] {
        return QList<DeviceManager::CameraEntry>{{"/dev/video-test0", "Desk Camera"}};
    });
    // Held by a unique_ptr so that the test can destroy it at a chosen moment, while the menu is
    // open.
    auto devices = std::make_unique<DeviceManager>();
    ProjectPreset project;
    devices->initialize(project, false, false);
    ProjectPreset preset;
    // The studio is put together by hand here instead of through open(), since the engine has to
    // be given this test's own device manager.
    studio = std::make_unique<KinetStudio>(nullptr);
    ASSERT_TRUE(studio->initializeGui());
    ASSERT_TRUE(studio->initializeEngine(preset, devices.get()));
    ASSERT_TRUE(studio->initializeProject(writeScene(home.path() + "/scene.ksprj", QString())));
    studio->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(studio.get()));
    ASSERT_GE(devices->count(), 1);
    const QString name = "Desk Camera";
    // The camera is expected as the last entry, whatever devices come before it. Its name is the
    // id the menu entry is then found by.
    ASSERT_EQ(devices->itemOfIndex(devices->count() - 1)->mediaInfo()->id, name);

    // The device list goes while the menu is open: the entry chosen still makes its camera.
    onMenu([&] { view()->contextMenu({}); }, {"Add", "Video Capture Device", name},
           [&](QMenu*) { devices.reset(); });
    // The device manager is already gone when the entry is chosen, so the preset checked below
    // cannot have been fetched from it at that point; the menu must have kept what it needs.
    KStudio::BaseEditor* made = selectedObject(document());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->typeName(), "VideoCapture");
    const MediaPreset kept = property(made, "mediaPreset").value<MediaPreset>();
    EXPECT_EQ(kept.mediaInfo()->id, name);
    // The lister's pair is split up: the first part becomes the video device's name, the second
    // the id of the media info.
    EXPECT_EQ(kept.videoDevice()->name, "/dev/video-test0");
    EXPECT_TRUE(property(made, "reference").toBool());
    studio.reset();
    // The lister is static and outlives this test. Cleared, it no longer offers the camera to
    // later tests in the same process.
    DeviceManager::setCameraLister(nullptr);
}

// Asks describe() directly, without a window, a menu or a scene. No files are created for these
// paths, so the kind can only come from the name.
TEST(CanvasObjectKinds, FilesChooseTheirKindByTheLowerCasedSuffix)
{
    struct Case {
        const char* file;
        const char* type;
        int kind;
        // True for the still pictures, the svg and the jpg, and false for the movie and the song,
        // which both become a Clip.
        bool reference;
    } cases[] = {{"/m/movie.MP4", "Clip", 64, false}, {"/m/logo.SVG", "Svg", -1, true},
                 {"/m/photo.JPG", "Image", 128, true}, {"/m/song.flac", "Clip", 256, false},
                 {"/m/notes.txt", "", 0, false}};
    for (const Case& c : cases) {
        CanvasObjects::Request request;
        request.entry = CanvasObjects::Entry::MediaSource;
        request.file = c.file;
        const CanvasObjects::Description made = CanvasObjects::describe(request, QSize(1920, 1080));
        EXPECT_EQ(made.typeName, c.type) << c.file;
        // An unknown suffix is reported by an empty type name. The properties must then be empty
        // too, so a caller can test the name alone; the round ends before a preset is read.
        if (made.typeName.isEmpty()) {
            EXPECT_TRUE(made.properties.isEmpty());
            continue;
        }
        const MediaPreset preset = made.properties.value("mediaPreset").value.value<MediaPreset>();
        EXPECT_EQ(preset.mediaInfo()->kind, c.kind) << c.file;
        EXPECT_EQ(made.properties.value("reference").value.toBool(), c.reference) << c.file;
    }
}

TEST(CanvasSlotNames, NumberedTypesTakeTheirSlotNumberAndNamesReadBackUpToSystem)
{
    // The index counts from 0 and the name from 1: type 4 with index 2 reads "M/E 3". With
    // translate false only the number is left, so index 4 gives "5". Types 7 and 11 carry no
    // number, whatever the index: 11 with index 3 is plain "MULTIVIEW".
    struct Name {
        int type, index;
        bool translate;
        QString text;
    } names[] = {{1, 0, true, "CAM 1"},          {4, 2, true, "M/E 3"},     {2, 4, false, "5"},
                 {9, 0, true, "PROGRAM(DELAY) 1"}, {11, 3, true, "MULTIVIEW"}, {7, 0, true, "PROGRAM"},
                 {16, 1, true, "AUDIO MIXER 2"}};
    for (const Name& n : names)
        EXPECT_EQ(GraphicsView::DisplayLayoutNameTranslation(n.type, n.index, n.translate, true), n.text)
            << n.type << "," << n.index;
    // With the last argument false the number is dropped, so "CAM 1" becomes "CAM".
    EXPECT_EQ(GraphicsView::DisplayLayoutNameTranslation(1, 0, true, false), "CAM");
    struct Type {
        const char* name;
        int type;
    } types[] = {{"VIDEO HUB", -1}, {"SYSTEM", 14}, {"cam", -1}, {"PTZ", -1}, {"NONE", 0}, {"PROGRAM(CLEAN)", 8}};
    // The lookup is exact, case included, so "cam" is not found. Not found is -1, while 0 is the
    // valid type of "NONE"; a caller has to compare with -1 and not treat 0 as a failure.
    for (const Type& t : types)
        EXPECT_EQ(GraphicsView::LayoutTypeFromName(t.name), t.type) << t.name;
}

// In the live program.

TEST_F(StudioEmbedded, TheCanvasMenuAddsReferencesAndSetsFillTexturesWithoutUndo)
{
    KStudio::SceneManager* document = openEditDocument();
    KStudio::SceneEditor* scene = document->currentScene();
    GraphicsView* canvas = studio->graphicsView();
    // Reads a menu of the embedded canvas. Marks are included for a submenu only, so the top-level
    // comparisons below do not depend on which entries are on.
    const auto shown = [&](const QList<KStudio::BaseLayer*>& layers, const QString& sub) {
        QStringList seen;
        onMenu([&] { canvas->contextMenu(layers); }, {},
               [&](QMenu* menu) { seen = layout(sub.isEmpty() ? menu : submenu(menu, sub), !sub.isEmpty()); });
        return seen;
    };

    // This is a copy, so the changes count only once setVirtualPreset hands it back. Type 8 is
    // PROGRAM(CLEAN); the index 5 is there to show that it plays no part in which entry is
    // checked.
    KStudio::VirtualPreset clean = scene->virtualPreset();
    clean.layoutType = 8;
    clean.layoutIndex = 5;
    scene->setVirtualPreset(clean);
    const QStringList top = shown({}, QString());
    EXPECT_EQ(top, (QStringList{"Add>", "-", "Add Reference>", "-", "Fill Texture>", "-", "New Group", "-", "Paste",
                                "-", "Select All"}));
    // With no object given, the submenu describes the scene's own texture: it starts with DEFAULT,
    // where the one for objects starts with NONE, and offers no cameras.
    EXPECT_EQ(shown({}, "Fill Texture"), (QStringList{"DEFAULT", "PROGRAM", "PROGRAM(CLEAN)*", "PREVIEW"}))
        << "the type alone decides";
    const QStringList references = shown({}, "Add Reference");
    EXPECT_EQ(references.value(0), "CAM 1");
    EXPECT_EQ(references.mid(references.size() - 3), (QStringList{"PROGRAM", "PROGRAM(CLEAN)", "PREVIEW"}));
    // 39 entries in all. The final 3 are the ones compared just above, and the list starts with
    // the cameras.
    EXPECT_EQ(references.size(), 24 + 2 + 2 + 8 + 3);

    // A reference to PREVIEW: the whole canvas at half scale.
    int steps = undoSteps();
    onMenu([&] { canvas->contextMenu({}); }, {"Add Reference", "PREVIEW"});
    KStudio::BaseEditor* preview = selectedObject(document);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->typeName(), "RectangleShape");
    // The size keeps the full 320 by 180 of the canvas, centred on the origin. The halving comes
    // from the scale alone, so the object is drawn at 160 by 90.
    EXPECT_EQ(property(preview, "size").toRectF(), QRectF(-160, -90, 320, 180));
    EXPECT_EQ(property(preview, "scale").value<QVector2D>(), QVector2D(0.5f, 0.5f));
    const KStudio::VirtualPreset made = dynamic_cast<KStudio::ShapeEditor*>(preview)->virtualPreset();
    EXPECT_EQ(made.layoutType, 10);
    EXPECT_EQ(made.layoutIndex, 2);
    EXPECT_EQ(made.placement, -1);
    // Adding a reference creates an object and so counts as a step, unlike setting a fill texture
    // further down.
    EXPECT_EQ(undoSteps(), steps + 1);

    // Two eligible objects and a group: none checked, both set, the group kept, no undo step.
    KStudio::BaseEditor* other = studiotest::addRectangle(document, scene, QRectF(-10, -10, 20, 20), QPointF(40, 40));
    QMap<QString, KStudio::PropertyValue> map;
    map.insert("init", KStudio::PropertyValue{KStudio::PT_STRING, QString(), QString()});
    KStudio::BaseEditor* group = document->createEditorObject(scene, "Group", map, false, true, true);
    ASSERT_TRUE(other && group);
    const QStringList fill = shown({preview, other, group}, "Fill Texture");
    EXPECT_EQ(fill.value(0), "NONE");
    // filter() with a string looks for that text, not for a wildcard pattern, so this counts the
    // entries marked as checked. The objects have different textures, so no single entry can stand
    // for both.
    EXPECT_EQ(fill.filter("*").size(), 0) << fill.join("|").toStdString();
    // Read without marks, so the absences below mean that the entries are not in the menu, not
    // merely that they are off. Standalone, a group in first place still had Blend Mode.
    const QStringList groupFirst = shown({group, preview}, QString());
    EXPECT_FALSE(groupFirst.contains("Layer Effect>"));
    EXPECT_FALSE(groupFirst.contains("Blend Mode>"));
    EXPECT_TRUE(groupFirst.contains("Exported"));
    EXPECT_FALSE(groupFirst.contains("Effect>"));
    EXPECT_FALSE(groupFirst.contains("Time>"));
    EXPECT_FALSE(groupFirst.contains("Add to Template"));

    // Taken again, because the rectangle and the group were made since the last count.
    steps = undoSteps();
    onMenu([&] { canvas->contextMenu({preview, other, group}); }, {"Fill Texture", "CAM 3"});
    for (KStudio::BaseEditor* object : {preview, other}) {
        const KStudio::VirtualPreset set = dynamic_cast<KStudio::ShapeEditor*>(object)->virtualPreset();
        EXPECT_EQ(set.layoutType, 1);
        // CAM 3 is type 1 with index 2, as the index counts from 0. The group in the list is
        // passed over without keeping the other two from being set.
        EXPECT_EQ(set.layoutIndex, 2);
    }
    EXPECT_EQ(undoSteps(), steps) << "fill textures are no undo step";
    // One eligible object shows its own choice.
    EXPECT_TRUE(shown({other}, "Fill Texture").contains("CAM 3*"));
}

// The M/E browser's lists answer a right click of the display's pointer with their menus at
// once after the studio window closed with its canvas menu used just before: the first
// click on each list as well as the next.
TEST_F(StudioEmbedded, TheBrowsersMenusOpenOnTheFirstRightClickAfterTheStudioClosed)
{
    if (QProcess::execute("sh", {"-c", "command -v xdotool >/dev/null"}) != 0)
        GTEST_SKIP() << "xdotool is not installed";
    addProject("First");
    ASSERT_TRUE(studio->isVisible());
    // The pointer acts on what is really on the screen, so the window has to be exposed and active
    // before the first click.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(studio));
    ASSERT_TRUE(activate());
    // The canvas's own menu, opened and dismissed with the pointer, before the window closes.
    QWidget* port = studio->graphicsView()->viewport();
    ASSERT_FALSE(rightClickMenu(port->mapToGlobal(port->rect().center())).isEmpty()) << "the canvas menu";
    // Waits for the canvas menu to disappear, so the window closes without a popup of its own
    // still open.
    ASSERT_TRUE(waitUntil([] { return !QApplication::activePopupWidget(); }, 3000));
    studio->close();
    // Both conditions matter: the window has to be hidden, and the list enabled again, as a
    // disabled list would not answer the click.
    ASSERT_TRUE(waitUntil([&] { return !studio->isVisible() && me->form()->contentsList->isEnabled(); }));
    // Clicks the middle of the list's first row, so the list must have one; the loop asserts that
    // before calling. The limit of 3000 ms is what makes a menu that comes too late a failure.
    const auto rightClick = [&](QListWidget* list) {
        return rightClickMenu(list->viewport()->mapToGlobal(list->visualItemRect(list->item(0)).center()),
                              shownPopupMenu, 3000);
    };
    // The scene list comes twice: once for the first click after the studio closed, and again
    // after the other list has had its menu.
    for (QListWidget* list : {me->form()->sceneList, me->form()->contentsList, me->form()->sceneList}) {
        SCOPED_TRACE(list->objectName().toStdString());
        ASSERT_GT(list->count(), 0);
        const QStringList menu = rightClick(list);
        EXPECT_FALSE(menu.isEmpty()) << "no menu";
        // A popup left open would take the next press, and the following list would seem not to
        // answer.
        ASSERT_TRUE(waitUntil([] { return !QApplication::activePopupWidget(); }, 3000));
    }
}

// A scene of network streams alone, made through the canvas menu: hiding and showing the
// timeline and the tools panel again and again gives each back at the size it had, the canvas
// the rest, its height and a usable zoom.
TEST_F(CanvasMenu, AStreamsOnlySceneKeepsTheCanvasAndThePanelsTheirSizesAsThePanelsHideAndShow)
{
    open(writeScene(home.path() + "/streams.ksprj", QString()));
    menuOn({}, {"Add", "Network Stream", "Stream"});
    menuOn({}, {"Add", "Network Stream", "HLS"});
    const struct {
        const char* name;
        QToolButton* toggle;
        QSplitter* splitter;
        // The panel's place in its splitter: the timeline is the second pane of the main splitter,
        // the tools panel the first of the left one.
        int panel;
    } panels[] = {{"timeline", studio->playWidget()->ui.collapsible, studio->form()->mainSplitter, 1},
                  {"tools", studio->toolsWidget()->ui->collapsible, studio->form()->leftSplitter, 0}};
    for (const auto& p : panels) {
        SCOPED_TRACE(p.name);
        const int shown = p.splitter->sizes().value(p.panel);
        const QSize canvas = view()->viewport()->size();
        // Were the panel hidden from the start, coming back at its size would compare 0 with 0 and
        // prove nothing.
        ASSERT_GT(shown, 0);
        // The rounds are all compared with the sizes taken before the first, so a loss of even one
        // pixel per round adds up and is caught.
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            QTest::mouseClick(p.toggle, Qt::LeftButton);
            // A checked button means the panel is hidden. Asserting it tells a click that missed
            // the button from a panel that did not react.
            ASSERT_TRUE(p.toggle->isChecked());
            EXPECT_EQ(p.splitter->sizes().value(p.panel), 0) << "hidden";
            QTest::mouseClick(p.toggle, Qt::LeftButton);
            ASSERT_FALSE(p.toggle->isChecked());
            EXPECT_EQ(p.splitter->sizes().value(p.panel), shown) << "back at its size";
            // Gives pending resize and layout events time to arrive before the canvas is measured.
            QTest::qWait(50);
            EXPECT_EQ(view()->viewport()->size(), canvas);
            // The horizontal scale of the view's transform. Zero, a negative value, infinity and
            // NaN are all refused, as the canvas could not be used at such a zoom.
            const double scale = view()->transform().m11();
            EXPECT_TRUE(std::isfinite(scale) && scale > 0) << scale;
        }
    }
}
