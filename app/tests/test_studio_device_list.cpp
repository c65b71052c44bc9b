// The studio's device list: one black entry per capture device of the machine (our DeckLink
// runtime's boards and cameras listed by a stand-in), long names cut, the last "1080i59.94"
// format chosen for the picture size; a device dragged onto the canvas becomes its capture
// object in the placeholder's place as one undo step, a cancelled drag leaving nothing behind.

#include "app/studio/library/DeviceListView.h"

#include "app/studio/library/MovieItem.h"
#include "app/tests/StudioCanvasSupport.h"
#include "libingest/decklink/DecklinkApi.h"
#include "libingest/decklink/DecklinkManager.h"
#include "libingest/devices/DeviceManager.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/media/EngineSourceEditor.h"
#include "libkinetengine/sources/Media.h"
#include "libkinetstudio/undo/UndoManager.h"

#include <QFile>
#include <QListWidget>

#include <memory>

namespace {

using canvastest::StudioCanvas;

// Sets up a known set of devices before a panel exists, since the panel fills its list when it is
// initialized. SetUp describes two boards in a model file and lists two cameras through a
// callback; openStudio then opens a scene and builds the panel over it, and entry() finds a device
// by its shown caption. The drag test compares objects() before and after each step, while the
// test with the program's own device list builds its studio and panel itself.
class StudioDeviceList : public StudioCanvas {
protected:
    void SetUp() override
    {
        StudioCanvas::SetUp();
        // Two boards: one with two modes named "1080i59.94" of different sizes, one without.
        QFile model(home.path() + "/decklink-model.json");
        ASSERT_TRUE(model.open(QIODevice::WriteOnly));
        // The order of the modes matters, as the tests expect a format by its place in the list.
        // For the Duo that is 2, the 960 x 540 entry: taking the first match would give 1, and
        // taking the last mode of all would give 3.
        model.write(R"json({"boards": [
            {"displayName": "DeckLink Duo (1)", "modelName": "DeckLink Duo", "output": false,
             "inputModes": ["720p50", "1080i59.94", {"name": "1080i59.94 Half", "code": "Hh59",
                            "width": 960, "height": 540, "field": "uppr"}, "1080p25"]},
            {"displayName": "DeckLink Mini", "modelName": "DeckLink Mini", "output": false,
             "inputModes": ["720p50", "1080i50"]}]})json");
        model.close();
        qputenv("TQ_DECKLINK_MODEL", model.fileName().toLocal8Bit());
        // The runtime folder is found from the running executable's real path, so the test does
        // not depend on the directory it is started in.
        const QString exe = QFileInfo("/proc/self/exe").canonicalFilePath();
        DecklinkApi::setLibraryFolder(QFileInfo(exe).dir().absoluteFilePath("../runtimes/decklink"));
        DeviceManager::setCameraLister([] {
            return QList<DeviceManager::CameraEntry>{{"/dev/video-test0", "USB Camera 0123"},
                                                     {"/dev/video-test1", "USB Camera 01234"}};
        });
    }
    void TearDown() override
    {
        // The panel goes before the base class takes the studio down. The camera lister, library
        // folder and environment variable are process-wide, so they are put back for the tests
        // that follow.
        panel.reset();
        StudioCanvas::TearDown();
        DeviceManager::setCameraLister(nullptr);
        DecklinkApi::setLibraryFolder(QString());
        qunsetenv("TQ_DECKLINK_MODEL");
    }
    void openStudio()
    {
        open(canvastest::writeScene(home.path() + "/s.ksprj", "", QSize(1920, 1080)), QSize(1920, 1080));
        panel = std::make_unique<DeviceListView>();
        panel->initialize(true);
    }
    MovieItem* entry(const QString& caption) const
    {
        // The first row with the caption wins; an unknown caption gives null, which the callers
        // assert on.
        for (int row = 0; row < panel->list()->count(); ++row)
            if (panel->list()->item(row)->text() == caption)
                return dynamic_cast<MovieItem*>(panel->list()->item(row));
        return nullptr;
    }
    KStudio::UndoManager* undo() const { return KStudio::UndoManager::instance(); }
    // Returns a list by value, so a copy kept from before a drag can be compared with the scene
    // afterwards, pointer by pointer.
    QList<KStudio::BaseLayer*> objects() const { return studio->sceneManager()->currentScene()->childList(); }

    std::unique_ptr<DeviceListView> panel;
};

} // namespace

TEST_F(StudioDeviceList, EachDeviceIsABlackEntryWithItsNameCutAndTheLast1080i5994FormatsSize)
{
    openStudio();
    struct Case {
        QString caption;
        QString device;
        QSize mediaSize;
        int format; // the selected format; -1: the device's own choice is kept
    };
    // The caption is the cut name and the preset keeps the whole one: "DeckLink Duo (1)" has 16
    // characters, so its entry reads "DeckLink Duo (1" plus "...".
    const Case cases[] = {
        {"DeckLink Duo (1...", "DeckLink Duo (1)", QSize(960, 540), 2}, // the last of two "1080i59.94" formats
        {"DeckLink Mini", "DeckLink Mini", QSize(1280, 720), 0},     // none: 1280 x 720, first format kept
        {"USB Camera 0123", "USB Camera 0123", QSize(1280, 720), -1}, // 15 characters: whole
        {"USB Camera 0123...", "USB Camera 01234", QSize(1280, 720), -1}, // 16: cut to 15 and "..."
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device.toStdString());
        MovieItem* item = entry(c.caption);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(DeviceListView::deviceName(item->mediaPreset()), c.device);
        EXPECT_EQ(item->mediaSize(), c.mediaSize);
        // The cameras carry -1, so no format is read from their presets.
        if (c.format >= 0) {
            EXPECT_EQ(item->mediaPreset().videoDevice()->format, c.format);
        }
        const QImage icon = item->data(Qt::UserRole).value<QPixmap>().toImage();
        ASSERT_EQ(icon.size(), QSize(140, 78));
        EXPECT_EQ(icon.pixelColor(0, 0), QColor(Qt::black));
        // The last pixel of a 140 x 78 picture; with the first one, two opposite corners are
        // checked for black.
        EXPECT_EQ(icon.pixelColor(139, 77), QColor(Qt::black));
        EXPECT_FALSE(item->icon().isNull());
    }
    EXPECT_EQ(panel->list()->count(), 4);
    EXPECT_EQ(panel->itemCount(), 0) << "whatever the list holds";

    // A second fill appends; the list is not cleared first.
    panel->loadItems();
    // The same four devices again: 4 + 4 rows.
    EXPECT_EQ(panel->list()->count(), 8);
}

TEST_F(StudioDeviceList, TheProgramsDeviceListIsReadAndItsBoardManagerStays)
{
    auto devices = std::make_unique<DeviceManager>();
    devices->initialize(ProjectPreset(), true, false);
    // Two boards and two cameras, from the same model file and lister that the panel uses.
    ASSERT_EQ(devices->count(), 4);
    ProjectPreset preset;
    studio = std::make_unique<KinetStudio>(nullptr);
    ASSERT_TRUE(studio->initializeGui());
    ASSERT_TRUE(studio->initializeEngine(preset, devices.get()));
    ASSERT_TRUE(studio->initializeProject(canvastest::writeScene(home.path() + "/s.ksprj", "", QSize(320, 180))));
    // Kept before the panel is built, so that a board manager replaced during its initialization
    // shows up as a different pointer.
    DecklinkManager* boards = DecklinkManager::instance();
    ASSERT_NE(boards, nullptr);
    panel = std::make_unique<DeviceListView>();
    panel->initialize(true);
    EXPECT_EQ(panel->list()->count(), 4);
    EXPECT_EQ(DecklinkManager::instance(), boards) << "the program's board list is not ended by the panel";
    EXPECT_EQ(devices->itemOfIndex(0)->videoDevice()->format, 0) << "the entries hold copies";
    // The panel goes first, then the studio. The studio is a fixture member that was given a plain
    // pointer to the local device list, so it has to be gone before this function ends and the
    // list with it.
    panel.reset();
    studio.reset();
}

TEST_F(StudioDeviceList, ADroppedDeviceIsOneCaptureObjectWhereThePlaceholderLayAndACancelledDragLeavesNothing)
{
    openStudio();
    KStudio::SceneEditor* scene = studio->sceneManager()->currentScene();
    // Starts from an empty history, so the sizes checked below are absolute: 0 after the cancelled
    // drag, 1 after the drop.
    undo()->clear();
    const QList<KStudio::BaseLayer*> before = objects();

    // Without a current entry the drag is accepted and makes nothing.
    QPointF point(300, 200);
    panel->list()->setCurrentItem(nullptr);
    EXPECT_TRUE(panel->onDragEnter(nullptr, point));
    EXPECT_EQ(panel->placeholder(), nullptr);
    panel->onDragDropped(KStudio::HandlerCanvas, point);
    EXPECT_EQ(objects(), before);

    MovieItem* duo = entry("DeckLink Duo (1...");
    ASSERT_NE(duo, nullptr);
    panel->list()->setCurrentItem(duo);

    // Over the canvas and away again: the scene and the undo history are as they were.
    ASSERT_TRUE(panel->onDragEnter(nullptr, point));
    ASSERT_NE(panel->placeholder(), nullptr);
    EXPECT_TRUE(panel->placeholder()->isPreviewType());
    // The placeholder is a real child of the scene while the drag is over it, which is why leaving
    // has to take it out again.
    EXPECT_EQ(objects().size(), before.size() + 1);
    panel->onDragLeave();
    EXPECT_EQ(panel->placeholder(), nullptr);
    EXPECT_EQ(objects(), before);
    EXPECT_EQ(undo()->size(), 0);

    // Over the canvas, moved, dropped: the device's object covers the placeholder's area.
    ASSERT_TRUE(panel->onDragEnter(nullptr, point));
    KStudio::BaseEditor* placeholder = panel->placeholder();
    QPointF to(700, 400);
    EXPECT_TRUE(panel->onDragMove(KStudio::HandlerTimeLineTrack, 0, to));
    // Area and stacking order are read now because the drop ends the placeholder. Centred on (700,
    // 400) at 960 x 540, it starts near x = 700 - 480 = 220 and y = 400 - 270 = 130.
    const QRectF area = placeholder->mapRectToScene(placeholder->baseRect());
    EXPECT_NEAR(area.center().x(), 700, 1.5);
    EXPECT_NEAR(area.center().y(), 400, 1.5);
    EXPECT_EQ(area.size(), QSizeF(960, 540)) << "the device's picture size";
    const int z = placeholder->zIndex();
    panel->onDragDropped(KStudio::HandlerCanvas, to);
    EXPECT_EQ(panel->placeholder(), nullptr);
    // Still one more than before: the placeholder is gone and the device's object has taken its
    // place.
    ASSERT_EQ(objects().size(), before.size() + 1);
    KStudio::BaseEditor* made = nullptr;
    // The new object is the one child that was not in the scene before the drag.
    for (KStudio::BaseLayer* child : objects())
        if (!before.contains(child))
            made = dynamic_cast<KStudio::BaseEditor*>(child);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->typeName(), "VideoCapture");
    EXPECT_FALSE(made->isPreviewType());
    const MediaPreset preset = made->getProperty("mediaPreset")->variantValue().value<MediaPreset>();
    EXPECT_EQ(DeviceListView::deviceName(preset), "DeckLink Duo (1)");
    EXPECT_EQ(preset.videoDevice()->format, 2) << "the chosen format goes with the object";
    auto* capture = dynamic_cast<KStudio::EngineSourceEditor*>(made);
    ASSERT_NE(capture, nullptr);
    ASSERT_NE(capture->media(), nullptr) << "the engine runs the board's input for the object";
    EXPECT_EQ(capture->media()->mediaPreset()->videoDevice()->name, "DeckLink Duo (1)");
    const QRectF covered = made->mapRectToScene(made->baseRect());
    EXPECT_NEAR(covered.left(), area.left(), 1.5);
    EXPECT_NEAR(covered.top(), area.top(), 1.5);
    EXPECT_NEAR(covered.width(), area.width(), 1.5);
    EXPECT_NEAR(covered.height(), area.height(), 1.5);
    EXPECT_EQ(made->zIndex(), z);
    // Frames count from 0, so an object that lasts as long as the scene ends at duration - 1: 99
    // in a scene of 100 frames.
    EXPECT_EQ(made->endFrame(), scene->duration() - 1);
    QList<KStudio::BaseEditor*> selected;
    studio->sceneManager()->getSelection()->getSelection(selected, true, false);
    // The drop leaves the new object as the whole selection.
    EXPECT_EQ(selected, QList<KStudio::BaseEditor*>{made});
    // Entering, moving and dropping together leave a single step, so the placeholder's coming and
    // going is not in the history.
    ASSERT_EQ(undo()->size(), 1);
    EXPECT_EQ(undo()->getUndoString(), "Create Media");

    undo()->undo();
    EXPECT_EQ(objects(), before) << "one step takes the device's object away";
}
