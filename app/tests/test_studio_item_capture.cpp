// The capture pages of the Property group against the studio's own device catalogue (cameras
// from an injected camera list, our DeckLink runtime's loopback board, a simulated AJA board):
// each pick is one undo step, the rows follow the device kind, a device list rebuilt between a
// load and a pick still picks the device the row names and a device gone changes nothing, and a
// screen capture whose display is not connected keeps it through a change on its page.
#include "app/studio/itempages/CapturePages.h"
#include "app/studio/itempages/VideoCaptureProperty.h"
#include "app/tests/ItemPageFixture.h"
#include "libcommon/presets/MediaPreset.h"
#include "libingest/decklink/DecklinkApi.h"
#include "libingest/devices/DeviceManager.h"
#include "libingest/screen/linux/ScreenCaptureX11.h"
#include "libkinetstudio/media/EngineSourceEditor.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "runtimes/aja/ntv2.h"

#include <QFileInfo>
#include <new>

namespace {

// Tests the capture pages by picking rows in their lists and reading back the media preset stored
// in the scene object. CaptureStudio puts known cameras and boards in place before the page
// fixture starts, and owns the DeviceManager that the studio works with. A derived fixture
// supplies the scene through documentScript(); a test then selects the object with choose(),
// changes a widget and compares the undo position before and after. rebuildDevices() swaps the
// catalogue beneath a loaded page, which shows whether a pick relies on the row's text or on
// outdated entries.
QList<DeviceManager::CameraEntry> twoCameras()
{
    return {{"/dev/video-test0", "Desk Camera"}, {"/dev/video-test1", "Room Camera"}};
}

QStringList itemTexts(const QComboBox* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

// Shared base for the capture page fixtures. Because the base class depends on Page, its members
// are not found by bare name, which is why they are written with this-> or the class name.
template <class Page>
class CaptureStudio : public ItemPageStudio<Page> {
protected:
    // The sources of devices are set first and the base SetUp() runs last, so a catalogue made
    // from there on sees the test devices.
    void SetUp() override
    {
        DeviceManager::setCameraLister(twoCameras);
        // Resolves the link to the running test program, so the runtime folder is found relative
        // to the program and not to the current directory.
        const QString exe = QFileInfo("/proc/self/exe").canonicalFilePath();
        DecklinkApi::setLibraryFolder(QFileInfo(exe).dir().absoluteFilePath("../runtimes/decklink"));
        ASSERT_EQ(ntv2sim::loadModel(R"({"boards":[{"displayName":"Studio AJA","sdiInputs":1,"hdmiInputs":1,)"
                                     R"("videoChannels":1,"sdiOutputs":1,"hdmiOutputs":0,"formats":[8,10,14]}]})"),
                  0);
        ItemPageStudio<Page>::SetUp();
    }
    // Undoes SetUp() in reverse: the page and studio go first, then the catalogue they may point
    // to, and last the settings beneath it. Those settings are static and would otherwise carry
    // over into later tests of the same process.
    void TearDown() override
    {
        ItemPageStudio<Page>::TearDown();
        m_devices.reset();
        ntv2sim::loadModel(R"({"boards":[]})");
        DecklinkApi::setLibraryFolder(QString());
        DeviceManager::setCameraLister(nullptr);
    }
    // Hands out a plain pointer while m_devices keeps ownership, so the catalogue lives until
    // TearDown() resets it.
    DeviceManager* devices() override
    {
        m_devices = std::make_unique<DeviceManager>();
        m_devices->initialize(this->project(), true, false);
        return m_devices.get();
    }
    // The catalogue made again in place, as a rescan of the system would: its old presets go.
    void rebuildDevices(DeviceManager::CameraLister cameras)
    {
        DeviceManager::setCameraLister(std::move(cameras));
        // Ownership is released so that the object can be destroyed by hand without freeing its
        // memory. The new manager is built at the same address, so a kept pointer to the manager
        // still leads to a live one, while pointers to its old presets do not. The memory came
        // from make_unique, so m_devices can take it back and delete it normally.
        DeviceManager* at = m_devices.release();
        at->~DeviceManager();
        m_devices.reset(new (at) DeviceManager);
        m_devices->initialize(this->project(), true, false);
        this->studio->setDeviceManager(m_devices.get());
    }
    static void pickRow(ComboBox* list, const QString& text)
    {
        // findText() gives -1 for a missing row, and the message then lists the rows there are.
        // QComboBox signals an index change only if the index differs, so a test has to pick a row
        // that is not current.
        const int at = list->findText(text);
        ASSERT_GE(at, 0) << text.toStdString() << " in " << itemTexts(list).join(", ").toStdString();
        list->setCurrentIndex(at);
    }

    std::unique_ptr<DeviceManager> m_devices;
};

// The stored camera matches the first entry of twoCameras() in name and path. Deinterlace 2 and
// delay 40 are there to be recognised again after a change of device.
class VideoCapturePage : public CaptureStudio<VideoCaptureProperty> {
protected:
    QString documentScript() const override
    {
        return "new\ncreate VideoCapture - Cam {\"displayType\":true,\"mediaPreset\":{\"mediaInfo\":{\"kind\":1,"
               "\"id\":\"Desk Camera\",\"deinterlace\":2,\"audioDelay\":40},\"videoDevice\":{\"name\":"
               "\"/dev/video-test0\"}}}\n";
    }
};

// Screen "99" stands for a display that is absent, so the stored id, rectangle and name have no
// counterpart in the list.
class ScreenCapturePage : public CaptureStudio<ScreenCaptureProperty> {
protected:
    QString documentScript() const override
    {
        return "new\ncreate ScreenCapture - Away {\"displayType\":true,\"mediaPreset\":{\"mediaInfo\":{\"kind\":8,"
               "\"id\":\"Side Display (1280x1024)\"},\"screenCaptureInfo\":{\"screenId\":\"99\",\"rect\":[0,0,"
               "1280,1024],\"cursor\":true}}}\n";
    }
};

} // namespace

TEST_F(VideoCapturePage, RowsFollowTheDeviceKindAndAPickKeepsDeinterlaceAndDelay)
{
    auto* capture = object<KStudio::EngineSourceEditor>("Cam");
    choose(capture);
    const QStringList rows = itemTexts(page->videoList);
    // Two cameras, one DeckLink row and one simulated AJA board.
    ASSERT_EQ(rows.size(), 4) << rows.join(", ").toStdString();
    EXPECT_EQ(page->videoList->currentText(), "Desk Camera");
    EXPECT_EQ(itemTexts(page->deinterlace), (QStringList{"None", "Bob", "Linear"})) << "a 60 fps project";
    EXPECT_EQ(page->deinterlace->currentText(), "Linear");

    // The order matters: starting from Desk Camera, each pick goes to a different row and so is a
    // real change with an undo step of its own.
    const struct {
        const char* row; // a row's text starts with it
        bool connections;
        bool alpha;
        bool audioInputs;
    } kinds[] = {{"DeckLink", true, true, false}, {"Studio AJA", true, false, false}, {"Room Camera", false, false, true}};
    for (const auto& k : kinds) {
        QString text;
        for (const QString& row : itemTexts(page->videoList))
            if (row.startsWith(k.row))
                text = row;
        ASSERT_FALSE(text.isEmpty()) << k.row;
        const int steps = undo()->position();
        pickRow(page->videoList, text);
        EXPECT_EQ(undo()->position(), steps + 1) << k.row;
        EXPECT_EQ(undo()->getUndoString(), capture->name() + "'s videoCapture change");
        const MediaPreset stored = capture->mediaPreset();
        EXPECT_EQ(stored.mediaInfo()->deinterlace, 2) << k.row;
        EXPECT_EQ(stored.mediaInfo()->audioDelay, 40) << k.row;
        EXPECT_EQ(page->videoList->currentText(), text);
        // isVisibleTo() asks whether the widget would show if the page did, so the result does not
        // depend on the page being on screen.
        EXPECT_EQ(page->videoConnection->isVisibleTo(page), k.connections) << k.row;
        EXPECT_EQ(page->videoFormat->isVisibleTo(page), k.connections) << k.row;
        EXPECT_EQ(page->audioConnection->isVisibleTo(page), k.connections) << k.row;
        EXPECT_EQ(page->useAlpha->isVisibleTo(page), k.alpha) << k.row;
        EXPECT_EQ(page->audioList->isVisibleTo(page), k.audioInputs) << k.row;
    }
}

TEST_F(VideoCapturePage, APickAfterARebuildFindsTheDeviceByNameAndNumberAndAGoneOneChangesNothing)
{
    auto* capture = object<KStudio::EngineSourceEditor>("Cam");
    choose(capture);
    ASSERT_GE(page->videoList->findText("Room Camera"), 0);

    // Rebuilt between the load and the pick, in another order: the row still names its camera.
    rebuildDevices([] { return QList<DeviceManager::CameraEntry>{twoCameras().at(1), twoCameras().at(0)}; });
    pickRow(page->videoList, "Room Camera");
    EXPECT_EQ(capture->mediaPreset().videoDevice()->name, "/dev/video-test1");
    EXPECT_EQ(capture->mediaPreset().mediaInfo()->id, "Room Camera");

    // Unplugged between the load and the pick: nothing changes.
    rebuildDevices([] { return QList<DeviceManager::CameraEntry>{twoCameras().at(1)}; });
    // The page still lists Desk Camera from its last load, so the row can be picked although the
    // catalogue has lost it.
    const int steps = undo()->position();
    pickRow(page->videoList, "Desk Camera");
    EXPECT_EQ(undo()->position(), steps);
    EXPECT_EQ(capture->mediaPreset().videoDevice()->name, "/dev/video-test1");
    EXPECT_EQ(page->videoList->findText("Desk Camera"), -1) << "the reload lists what is there";
}

TEST_F(ScreenCapturePage, ADisplayNotConnectedIsKeptThroughAChange)
{
    auto* capture = object<KStudio::EngineSourceEditor>("Away");
    choose(capture);
    const QList<DisplayInfo> displays = ScreenCaptureX11::displayInfos();
    ASSERT_FALSE(displays.isEmpty());
    EXPECT_EQ(page->screenCaptureVideoList->count(), displays.size());
    EXPECT_EQ(page->screenCaptureVideoList->currentIndex(), -1) << "display 99 is not connected";

    const int steps = undo()->position();
    // Clicks near the left edge, where the check box has its indicator, since the widget may be
    // wider than its text.
    QTest::mouseClick(page->showCursor, Qt::LeftButton, Qt::NoModifier, QPoint(6, page->showCursor->height() / 2));
    EXPECT_EQ(undo()->position(), steps + 1);
    const MediaPreset kept = capture->mediaPreset();
    EXPECT_FALSE(kept.screenCaptureInfo()->cursor);
    EXPECT_EQ(kept.screenCaptureInfo()->screenId, "99");
    EXPECT_EQ(kept.screenCaptureInfo()->rect, QRect(0, 0, 1280, 1024));
    EXPECT_EQ(kept.mediaInfo()->id, "Side Display (1280x1024)");
    EXPECT_TRUE(kept.screenCaptureInfo()->lowLatency) << "the hidden flag is written back as loaded";

    // Picking a connected display takes its id, rectangle and name.
    page->screenCaptureVideoList->setCurrentIndex(0);
    const MediaPreset picked = capture->mediaPreset();
    EXPECT_EQ(picked.screenCaptureInfo()->screenId, displays.at(0).id);
    EXPECT_EQ(picked.screenCaptureInfo()->rect, displays.at(0).geometry);
    EXPECT_EQ(picked.mediaInfo()->id, displays.at(0).name);
}
