/*
 * Checks what the device catalogue reports in controlled surroundings: a scripted camera list, a
 * shared PulseAudio server and a private X server. The camera lister and the X display name are
 * process-wide settings, so they are put back after use and cannot affect the next test.
 * Destroying a DeviceManager is under test too, because the board managers it brings up are
 * expected to go with it.
 */
#include "libcommon/constants/SharedConstants.h"
#include "libingest/aja/AjaManager.h"
#include "libingest/decklink/DecklinkManager.h"
#include "libingest/devices/DeviceManager.h"
#include "libingest/screen/linux/ScreenCaptureX11.h"
#include "testsupport/LiveServers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QVariant>
#include <gtest/gtest.h>

using tqtest::PulseServer;

namespace {

// A failed assertion in SetUp makes gtest skip the test body, so the tests do not run against a
// dead sound server; TearDown still runs and clears the injected lister.
class Catalogue : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(PulseServer::shared().running()); }
    void TearDown() override { DeviceManager::setCameraLister(nullptr); }
};

QStringList paths(const DeviceManager& manager)
{
    QStringList list;
    for (int i = 0; i < manager.count(); ++i)
        list << manager.itemOfIndex(i)->mediaInfo()->id;
    return list;
}

} // namespace

TEST_F(Catalogue, CamerasAreSortedCaseSensitivelyAndBoardDriverEntriesLeftOut)
{
    DeviceManager::setCameraLister([] {
        // The last entry holds 11 path characters, a zero byte and 4 more, 16 in all. The length
        // is passed explicitly because QByteArray would otherwise stop at the zero and the cut
        // would go untested.
        return QList<DeviceManager::CameraEntry>{{"/dev/video2", "webcam"},
                                                 {"/dev/video0", "Zoom Cam"},
                                                 {"/dev/video4", "AJA NTV2"},
                                                 {"/dev/video5", "AJA Device"},
                                                 {"/dev/video6", "aja ntv2"},
                                                 {QByteArray("/dev/video1\0junk", 16), "Studio"}};
    });
    ProjectPreset project;
    DeviceManager manager;
    manager.initialize(project, false, false);
    // Upper case sorts before lower case by character code: S, Z, a, w. The skipped board entries
    // are matched with case as well, which is why "aja ntv2" stays in the list.
    EXPECT_EQ(paths(manager), (QStringList{"Studio", "Zoom Cam", "aja ntv2", "webcam"}));
    MediaPreset* studio = manager.itemOfName("Studio");
    ASSERT_NE(studio, nullptr);
    EXPECT_EQ(studio->videoDevice()->name, "/dev/video1"); // up to the first zero byte
    EXPECT_EQ(studio->mediaInfo()->kind, EnumType::MediaCapture);
    EXPECT_TRUE(studio->mediaInfo()->live);
    EXPECT_EQ(manager.itemOfName("studio"), nullptr);
    EXPECT_EQ(manager.itemOfIndex(-1), nullptr);
    EXPECT_EQ(manager.itemOfIndex(manager.count()), nullptr);
    // No DeckLink manager without the flag; the AJA manager is always asked.
    EXPECT_EQ(DecklinkManager::instance(), nullptr);
    EXPECT_NE(AjaManager::instance(), nullptr);
}

TEST_F(Catalogue, SystemAudioDevicesAreListedWithTheStoredDriverIndex)
{
    DeviceManager::setCameraLister([] { return QList<DeviceManager::CameraEntry>{}; });
    ProjectPreset project;
    {
        DeviceManager manager;
        manager.initialize(project, true, false);
        // Audio devices are not items of the catalogue: with no cameras the count stays 0 even
        // though the sound server offers devices.
        EXPECT_EQ(manager.count(), 0);
        EXPECT_NE(DecklinkManager::instance(), nullptr);
        // Gives a default device when nothing matches, so an empty name in the checks below means
        // not listed.
        auto named = [](const QList<MediaModel::AudioDevice>& list, const QString& name) {
            for (const MediaModel::AudioDevice& d : list)
                if (d.name == name)
                    return d;
            return MediaModel::AudioDevice();
        };
        const MediaModel::AudioDevice monitor = named(manager.audioInputDevices(), "null.monitor");
        EXPECT_EQ(monitor.id, "null.monitor");
        EXPECT_EQ(monitor.api, 3);
        EXPECT_TRUE(monitor.input);
        EXPECT_EQ(named(manager.audioRenderDevices(), "null").api, 3);
        // The ALSA plugin's routes into the same server are not offered beside it.
        EXPECT_TRUE(named(manager.audioInputDevices(), "oss").name.isEmpty());
        for (int kind : {1, 2, 5})
            EXPECT_TRUE(manager.audioInputDevices(kind).isEmpty()) << kind;
        EXPECT_TRUE(manager.audioOutputDevices(2).isEmpty());
        EXPECT_EQ(manager.audioInputDevices(0).size(), manager.audioInputDevices().size());
    }
    // The catalogue ends the board managers with itself.
    EXPECT_EQ(DecklinkManager::instance(), nullptr);
    EXPECT_EQ(AjaManager::instance(), nullptr);
}

TEST_F(Catalogue, AnAudioDeviceArrivingIsAnnounced)
{
    DeviceManager manager;
    int announced = 0;
    // Connected before the sink is loaded so the announcement cannot be missed; no initialize call
    // is needed for this.
    QObject::connect(&manager, &DeviceManager::audioDevicesChanged, [&] { ++announced; });
    const QString module = PulseServer::shared().pactl({"load-module", "module-null-sink", "sink_name=extra"}).trimmed();
    ASSERT_FALSE(module.isEmpty());
    QElapsedTimer clock;
    clock.start();
    while (announced == 0 && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    // Not fatal, so the unload below is still reached and the shared server does not keep the
    // extra sink.
    EXPECT_GT(announced, 0);
    PulseServer::shared().pactl({"unload-module", module});
}

TEST_F(Catalogue, DisplaysComeFromTheXServer)
{
    tqtest::XServer server({QSize(320, 200), QSize(800, 600)});
    ASSERT_TRUE(server.running());
    ScreenCaptureX11::setDisplayName(server.display());
    DeviceManager manager;
    const QList<DisplayInfo> displays = manager.displayInfos();
    // Reset before the first fatal check, since an early return there would leave later captures
    // pointed at a server that is gone.
    ScreenCaptureX11::setDisplayName(QString());
    ASSERT_EQ(displays.size(), 2);
    EXPECT_EQ(displays[1].geometry.size(), QSize(800, 600));
    EXPECT_TRUE(displays[1].name.endsWith(" (800x600)"));
    EXPECT_TRUE(QVariant::fromValue(displays[0]).canConvert<DisplayInfo>());
}
