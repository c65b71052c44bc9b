// A browser guest through the engine: a headless Chromium whose fake camera plays a picture
// of four grey quadrants joins a peer stream source's room through the npm socket.io relay,
// all inside a network namespace of the test with only the loopback interface. The guest's
// video plays on program and reads back upright, its sound reaches the source, and the guest
// decodes the program it gets back (from its own reports).

#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/sources/peer/WebrtcStream.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "libkinetengine/tests/GuestSourceSupport.h"
#include "librtcpeer/peer/Conductor.h"
#include "librtcpeer/peer/GuestCallServices.h"
#include "librtcpeer/peer/WebrtcManager.h"
#include "librtcpeer/tests/BrowserGuest.h"
#include "librtcpeer/tests/PeerTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

using enginetest::EngineRunTest;

namespace {

bool near(QRgb pixel, int level, int tolerance)
{
    return std::abs(qRed(pixel) - level) <= tolerance && std::abs(qGreen(pixel) - level) <= tolerance
           && std::abs(qBlue(pixel) - level) <= tolerance;
}

// A Y4M clip of the quadrant picture for Chromium's fake camera.
bool writeCameraClip(const QString& path, int w, int h)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral("YUV4MPEG2 W%1 H%2 F30:1 Ip A1:1 C420jpeg\n").arg(w).arg(h).toLatin1());
    for (int f = 0; f < 30; ++f) {
        const auto picture = peertest::quadrants(w, h, 0);
        file.write("FRAME\n");
        file.write(reinterpret_cast<const char*>(picture.data()), qint64(picture.size()));
    }
    return true;
}

} // namespace

class PeerSourceWithBrowserGuest : public EngineRunTest {};

TEST_F(PeerSourceWithBrowserGuest, GuestVideoOnProgramIsUpright)
{
    if (!browsertest::inPrivateNetwork()) {
        browsertest::runInPrivateNetwork("PeerSourceWithBrowserGuest.GuestVideoOnProgramIsUpright");
        return;
    }
    GuestCallServices::setLocalAddresses({QStringLiteral("127.0.0.1")});
    QTemporaryDir dir;
    const QString clip = dir.filePath("camera.y4m");
    ASSERT_TRUE(writeCameraClip(clip, kW, kH));
    browsertest::Relay relay;
    ASSERT_TRUE(relay.start(0));
    const QString server = QStringLiteral("http://127.0.0.1:%1").arg(relay.listening);
    WebrtcManager* bridge = WebrtcManager::instance();
    ASSERT_NE(bridge, nullptr);
    CodecPreset small;
    small.videoCodec()->width = kW;
    small.videoCodec()->height = kH;
    small.videoCodec()->frameRate = 25;
    small.videoCodec()->bitRate = 800;
    bridge->setCodecPreset(small);

    WebrtcStream* source = enginetest::guestSource(*engine, owner, preset, server, "studio", "0");
    ASSERT_NE(source, nullptr);
    Media* media = source;
    browsertest::Guest guest;
    ASSERT_TRUE(guest.start(server + "/guest.html?room=studio&name=Guest&role=answer",
                            {"--use-file-for-fake-video-capture=" + clip}));

    bool onProgram = false;
    bool upright = false;
    enginetest::waitFor(
        [&] {
            relay.read();
            if (!tick())
                return false;
            if (!onProgram && source->isVideoStarted()) {
                engine->setProgram(0, media);
                engine->fadeToBlack(false, 0.04);
                onProgram = true;
            }
            const QImage program = view.image(0);
            if (program.size() != QSize(kW, kH))
                return false;
            upright = near(program.pixel(kW / 4, kH / 4 + 10), 28, 30)
                      && near(program.pixel(kW * 3 / 4, kH / 4 + 10), 98, 30)
                      && near(program.pixel(kW / 4, kH * 3 / 4), 168, 30)
                      && near(program.pixel(kW * 3 / 4, kH * 3 / 4), 237, 30);
            return upright && relay.report.value("framesDecoded").toInt() > 30;
        },
        30000);
    EXPECT_TRUE(onProgram);
    EXPECT_TRUE(upright);
    EXPECT_GT(relay.report.value("framesDecoded").toInt(), 30);
    EXPECT_TRUE(source->isAudioStarted());
    EXPECT_EQ(source->mediaInfo()->display, "Guest");
    engine->setProgram(0, nullptr);
    tick();
    guest.stop();
    engine->deleteMedia(&owner, media);
    relay.stop();
    GuestCallServices::setLocalAddresses({});
}
