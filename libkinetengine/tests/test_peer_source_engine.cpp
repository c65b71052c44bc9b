// A guest's call through the engine: a second bridge in the test joins the room of a peer
// stream source through a relay on 127.0.0.1 and sends its pictures and sound; the source
// plays on program and reads back upright, and the program the engine sends back to the guest
// decodes there as the same picture; a guest's still picture that a full upload queue or a
// canvas change would have lost.

#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/sources/peer/WebrtcStream.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "libkinetengine/tests/GuestSourceSupport.h"
#include "librtcpeer/peer/Conductor.h"
#include "librtcpeer/peer/GuestCallServices.h"
#include "librtcpeer/peer/WebrtcManager.h"
#include "librtcpeer/tests/FakeRelay.h"
#include "librtcpeer/tests/PeerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using enginetest::EngineRunTest;

namespace {

bool near(QRgb pixel, int level, int tolerance)
{
    return std::abs(qRed(pixel) - level) <= tolerance && std::abs(qGreen(pixel) - level) <= tolerance
           && std::abs(qBlue(pixel) - level) <= tolerance;
}

} // namespace

class PeerSourceThroughEngine : public EngineRunTest {};

TEST_F(PeerSourceThroughEngine, GuestOnProgramIsUprightAndSeesTheProgram)
{
    GuestCallServices::setLocalAddresses({QStringLiteral("127.0.0.1")});
    FakeRelay relay(500, 1000);
    ASSERT_TRUE(relay.listen());
    WebrtcManager* bridge = WebrtcManager::instance();
    ASSERT_NE(bridge, nullptr);
    bridge->setCodecPreset(peertest::callPreset(kW, kH, 25));

    peertest::Receiver atGuest;
    peertest::PictureRing ring;
    WebrtcManager guest;
    guest.setCodecPreset(peertest::callPreset(kW, kH, 25));

    WebrtcStream* source = enginetest::guestSource(*engine, owner, preset, relay.url(), "studio", "1");
    ASSERT_NE(source, nullptr);
    Media* media = source;
    guest.createWebrtc(&atGuest, relay.url(), "studio", "Guest", 0);

    auto connected = [](WebrtcManager& m) {
        const auto calls = m.conductors();
        return !calls.isEmpty() && calls.first()->isConnected() && !calls.first()->videoCodec().isEmpty();
    };
    ASSERT_TRUE(enginetest::waitFor([&] { return connected(*bridge) && connected(guest); }, 20000));

    bool onProgram = false;
    bool upright = false;
    long long sample = 0;
    int frame = 0;
    auto step = [&] {
        guest.enqueueVideo(ring.next(kW, kH, frame++), kW, kH, 1);
        auto tone = peertest::sine(1920, sample);
        sample += 1920;
        guest.enqueueAudio(tone.data(), int(tone.size()));
        return tick();
    };
    enginetest::waitFor(
        [&] {
            if (!step())
                return false;
            if (!onProgram && source->isVideoStarted()) {
                engine->setProgram(0, media);
                engine->fadeToBlack(false, 0.04);
                onProgram = true;
            }
            const QImage program = view.image(0);
            if (program.size() != QSize(kW, kH))
                return false;
            upright = near(program.pixel(kW / 4, kH / 4 + 10), 28, 30) && near(program.pixel(kW * 3 / 4, kH / 4 + 10), 98, 30)
                      && near(program.pixel(kW / 4, kH * 3 / 4), 168, 30)
                      && near(program.pixel(kW * 3 / 4, kH * 3 / 4), 237, 30);
            // The guest's sound track may start after its picture: both must be there.
            return upright && source->isAudioStarted() && atGuest.frameCount() > 30;
        },
        30000);
    // The guest's last pictures are programs made after it was upright (frames still on their
    // way were made before).
    const int seen = atGuest.frameCount();
    enginetest::waitFor([&] { return step() && atGuest.frameCount() >= seen + 10; }, 20000);
    EXPECT_TRUE(onProgram);
    EXPECT_TRUE(upright);
    EXPECT_EQ(source->width(), kW);
    EXPECT_EQ(source->height(), kH);
    EXPECT_TRUE(source->isAudioStarted());
    {
        QMutexLocker lock(&atGuest.mutex);
        ASSERT_GT(atGuest.frames.size(), 30u);
        EXPECT_EQ(atGuest.codec, 139);
        // The guest sees the program: its own picture, coming back through the engine.
        std::vector<std::vector<unsigned char>> last(atGuest.frames.begin(), atGuest.frames.end());
        const peertest::Decoded d = peertest::decode(atGuest.codec, last);
        EXPECT_EQ(d.width, kW);
        EXPECT_EQ(d.height, kH);
        // Upright: the guest's top row comes back at the top.
        EXPECT_NEAR(d.topLeft, 40, 25);
        EXPECT_NEAR(d.topRight, 100, 25);
        EXPECT_NEAR(d.bottomLeft, 40 + 60 * 2, 25);
        EXPECT_NEAR(d.bottomRight, 100 + 60 * 2, 25);
    }
    engine->setProgram(0, nullptr);
    tick();
    engine->deleteMedia(&owner, media);
    guest.deleteWebrtc(&atGuest);
    GuestCallServices::setLocalAddresses({});
}

// A guest sharing a still screen may send its picture once. Pictures that come faster than the
// engine takes them (blank ones, then the screen) fill the upload queue, which refuses the last
// one whole: it still shows after them, and stays. So does one that comes while the engine
// changes its canvas, once the change is done.
TEST_F(PeerSourceThroughEngine, AStillGuestPictureBehindAFullQueueOrACanvasChangeShowsAndStays)
{
    // Nothing answers at the call's address: the test alone gives the pictures.
    WebrtcStream* source = enginetest::guestSource(*engine, owner, preset, "http://127.0.0.1:9", "still", "0");
    ASSERT_NE(source, nullptr);
    Media* media = source;

    // A decoded picture as the bridge hands it over: luma top in its upper half, bottom in its
    // lower half, no colour.
    const int w = 64, h = 36;
    const auto send = [&](int top, int bottom) {
        std::vector<unsigned char> y(size_t(w) * h, static_cast<unsigned char>(bottom));
        std::fill_n(y.begin(), size_t(w) * h / 2, static_cast<unsigned char>(top));
        std::vector<unsigned char> u(size_t(w / 2) * (h / 2), 128), v(u);
        const unsigned char* planes[3] = {y.data(), u.data(), v.data()};
        int pitches[3] = {w, w / 2, w / 2};
        source->uncompressVideo(planes, pitches, w, h, EnumType::YUV420P);
    };
    // Whether program shows such a picture (video-range luma, so 16 is black).
    const auto shows = [&](int top, int bottom) {
        const QImage program = view.image(0);
        const auto level = [](int luma) { return (luma - 16) * 255 / 219; };
        return program.size() == QSize(kW, kH) && near(program.pixel(kW / 2, kH / 4), level(top), 12)
               && near(program.pixel(kW / 2, kH * 3 / 4), level(bottom), 12);
    };
    const auto comesToShow = [&](int top, int bottom) {
        return enginetest::waitFor([&] { return tick() && shows(top, bottom); }, 30000);
    };
    send(120, 120);
    ASSERT_TRUE(source->isVideoStarted());
    engine->setProgram(0, media);
    engine->fadeToBlack(false, 0.04);
    ASSERT_TRUE(comesToShow(120, 120));

    const int queued = std::max(1, preset.processing()->uploadQueueSize);
    for (int i = 0; i < queued; ++i)
        send(16, 16);
    send(200, 80);
    EXPECT_TRUE(comesToShow(200, 80)) << "the still picture behind a full queue never showed";
    for (int i = 0; i < queued + 2; ++i)
        ASSERT_TRUE(tick());
    EXPECT_TRUE(shows(200, 80));

    ASSERT_TRUE(engine->canvasChange(preset, false));
    ASSERT_TRUE(engine->isCanvasChinging());
    send(60, 220);
    ASSERT_TRUE(enginetest::waitFor([&] { return tick() && !engine->isCanvasChinging(); }, 30000));
    engine->setProgram(0, media); // the change resets the buses
    engine->fadeToBlack(false, 0.04);
    EXPECT_TRUE(comesToShow(60, 220)) << "the picture sent during the canvas change never showed";
    for (int i = 0; i < queued + 2; ++i)
        ASSERT_TRUE(tick());
    EXPECT_TRUE(shows(60, 220));

    engine->setProgram(0, nullptr);
    tick();
    engine->deleteMedia(&owner, media);
}
