// The program played out through an AJA board's output comes back in through an input of the
// same board (our board layer's loopback) as an engine source: upright, with its sound and the
// playout's time code; a capture whose channel is taken leaves the source stopped.

#include "libcommon/constants/SharedConstants.h"
#include "libingest/aja/AjaManager.h"
#include "libingest/aja/AjaOutput.h"
#include "libingest/output/DeviceOutputManager.h"
#include "libkinetengine/sources/aja/AjaCapture.h"
#include "libkinetengine/sources/live/AVCapture.h"
#include "libkinetengine/sources/live/DeviceCapture.h"
#include "libkinetengine/tests/EngineRunFixture.h"

#include <QElapsedTimer>
#include <QImage>
#include <QVideoFrame>
#include <QVideoSurfaceFormat>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

using enginetest::EngineRunTest;
using enginetest::waitFor;

namespace {

// The board playout, with the program sound given by the test in place of the mixer's (this
// engine runs without a sound source).
class TonePlayout : public AjaOutput {
public:
    void enqueueAudio(unsigned char*, int) override {}
    void playSound(unsigned char* data, int size) { AjaOutput::enqueueAudio(data, size); }
};

std::atomic<TonePlayout*> g_playout{nullptr};
IOutputDevice* makePlayout(int type)
{
    if (type != 6)
        return nullptr;
    auto* device = new TonePlayout;
    g_playout.store(device);
    return device;
}

class FedCamera : public AVCapture {
public:
    using AVCapture::AVCapture;

protected:
    bool openCamera(const QByteArray&) override { return true; }
    void startCamera() override {}
    void stopCamera() override {}
};

// Top-left green, top-right red, bottom-left white, bottom-right blue: not the runtime's own
// test picture, so only what the output played can show it.
const int kQuadrant[4][3] = {{0, 255, 0}, {255, 0, 0}, {255, 255, 255}, {0, 0, 255}};

QVideoFrame quadrants(int w, int h)
{
    QVideoFrame frame(w * h * 4, QSize(w, h), w * 4, QVideoFrame::Format_RGB32);
    frame.map(QAbstractVideoBuffer::WriteOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int* c = kQuadrant[(y >= h / 2) * 2 + (x >= w / 2)];
            unsigned char* p = frame.bits() + (y * w + x) * 4;
            p[0] = uchar(c[2]), p[1] = uchar(c[1]), p[2] = uchar(c[0]), p[3] = 255;
        }
    frame.unmap();
    return frame;
}

// Which painted quadrant each quarter of the picture shows (-1: none).
std::vector<int> quartersOf(const QImage& picture)
{
    std::vector<int> shows;
    const int w = picture.width(), h = picture.height();
    const QPoint centres[4] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
    for (const QPoint& c : centres) {
        const QRgb px = picture.pixel(c);
        int found = -1;
        for (int k = 0; k < 4; ++k)
            if (std::abs(qRed(px) - kQuadrant[k][0]) < 48 && std::abs(qGreen(px) - kQuadrant[k][1]) < 48 &&
                std::abs(qBlue(px) - kQuadrant[k][2]) < 48)
                found = k;
        shows.push_back(found);
    }
    return shows;
}

class AjaLoopback : public EngineRunTest {
protected:
    void SetUp() override
    {
        EngineRunTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_EQ(ntv2sim::loadModel(R"JSON({"boards":[{"displayName":"Kona Loop","sdiInputs":4,"hdmiInputs":1,
            "videoChannels":4,"sdiOutputs":4,"audioChannels":16,"formats":[2,6,34]}]})JSON"), 0);
        manager = std::make_unique<AjaManager>();
        ASSERT_FALSE(manager->videoDevices().isEmpty());
    }
    void TearDown() override
    {
        if (engine) {
            engine->stopOutput();
            if (capture)
                engine->deleteMedia(&owner, capture);
            if (camera)
                engine->deleteMedia(&owner, camera);
        }
        DeviceOutputManager::setDeviceMaker(nullptr);
        g_playout.store(nullptr);
        EngineRunTest::TearDown();
        manager.reset();
    }

    // The camera as program, played out of board 0 in the 160x90 test mode.
    void playProgram()
    {
        engine->registry()->setCreator(EnumType::MediaCapture, [](MediaPreset& p) -> Media* { return new FedCamera(p); });
        MediaPreset p(preset);
        p.mediaInfo()->kind = EnumType::MediaCapture;
        p.mediaInfo()->id = "Fed Camera";
        camera = engine->createMedia(&owner, p, false);
        ASSERT_NE(camera, nullptr);
        fed = static_cast<FedCamera*>(camera);
        ASSERT_TRUE(fed->start(QVideoSurfaceFormat(QSize(kW, kH), QVideoFrame::Format_RGB32)));
        engine->setProgram(0, camera);
        engine->fadeToBlack(false, 0.04);
        DeviceOutputManager::setDeviceMaker(&makePlayout);
        OutputInfo info;
        info.deviceType = 6;
        info.deviceName = "Kona Loop Output 1";
        info.text2 = "160x90p29.97";
        info.format = EnumType::UYVY;
        info.usage = 7;
        ASSERT_TRUE(engine->startOutput({info}));
        ASSERT_NE(g_playout.load(), nullptr);
    }

    // The board's input as an engine source, as the device catalogue lists it.
    void openInput()
    {
        MediaPreset p(preset);
        p.mediaInfo()->kind = EnumType::MediaAja;
        p.mediaInfo()->live = true;
        *p.videoDevice() = manager->videoDevices().at(1);
        p.videoDevice()->format = 2; // 160x90p29.97
        *p.audioDevice() = manager->audioDevices().at(1);
        capture = engine->createMedia(&owner, p, false);
        ASSERT_NE(capture, nullptr);
        board = dynamic_cast<AjaCapture*>(static_cast<DeviceCapture*>(capture)->delegate());
        ASSERT_NE(board, nullptr);
    }

    // Feeds the program and plays a 1 kHz tone into the output's sound, ticking the engine,
    // until cond holds.
    bool run(const std::function<bool()>& cond, int ticks = 300)
    {
        std::vector<short> tone(1024 * 2);
        if (!m_clock.isValid())
            m_clock.start();
        for (int i = 0; i < ticks; ++i) {
            fed->present(quadrants(kW, kH));
            if (!tick())
                return false;
            // The sound of the time gone by (plus a little lead), in blocks of 1024 sample frames.
            while (m_sample < (m_clock.elapsed() + 100) * 48) {
                for (int n = 0; n < 1024; ++n)
                    tone[size_t(n) * 2] = tone[size_t(n) * 2 + 1] =
                        short(8000 * std::sin(2 * M_PI * 1000.0 * double(m_sample + n) / 48000.0));
                m_sample += 1024;
                if (TonePlayout* out = g_playout.load())
                    out->playSound(reinterpret_cast<unsigned char*>(tone.data()), int(tone.size() * 2));
            }
            if (cond())
                return true;
            QThread::msleep(15);
        }
        return cond();
    }

    std::unique_ptr<AjaManager> manager;
    Media* camera = nullptr;
    FedCamera* fed = nullptr;
    Media* capture = nullptr;
    AjaCapture* board = nullptr;
    long long m_sample = 0;
    QElapsedTimer m_clock;
};

} // namespace

TEST_F(AjaLoopback, TheProgramPlayedOutComesBackUprightWithItsSoundAndTimeCode)
{
    playProgram();
    openInput();
    EXPECT_EQ(capture->playState(), 2);
    ASSERT_TRUE(run([&] { return quartersOf(capture->snapshot(QSize(160, 90)).toImage()) == std::vector<int>{0, 1, 2, 3}; }))
        << "the input never showed the program upright; it shows "
        << ::testing::PrintToString(quartersOf(capture->snapshot(QSize(160, 90)).toImage()));
    EXPECT_EQ(capture->width(), 160);
    EXPECT_EQ(capture->height(), 90);
    EXPECT_TRUE(board->lastTimeCode().startsWith("10:00:")) << board->lastTimeCode().toStdString();
    // Four frames of sound in the ring: 16 x 1601 or 1602 sample frames at 29.97.
    ASSERT_TRUE(run([&] { return board->audioQueueCapacity() > 0; }));
    EXPECT_TRUE(board->audioQueueCapacity() == 16 * 1601 || board->audioQueueCapacity() == 16 * 1602)
        << board->audioQueueCapacity();
    int peak = 0, crossings = 0;
    for (int attempt = 0; attempt < 40 && peak <= 6000; ++attempt) {
        ASSERT_TRUE(run([&] { return board->audioQueued() >= 6400; }));
        capture->decodeAudio(6400);
        const short* s = reinterpret_cast<const short*>(capture->audioBuffer());
        peak = crossings = 0;
        int quiet = 0;
        for (int i = 1; i < 1600; ++i) {
            peak = std::max(peak, std::abs(int(s[i * 2])));
            quiet += std::abs(int(s[i * 2])) < 100 && std::abs(int(s[i * 2 - 2])) < 100;
            crossings += (s[i * 2 - 2] < 0) != (s[i * 2] < 0);
        }
        if (quiet > 20)
            peak = 0;
    }
    EXPECT_GT(peak, 6000);
    EXPECT_NEAR(crossings, 2 * 1600 * 1000 / 48000, 8) << "1 kHz over 1600 sample frames";
}

TEST_F(AjaLoopback, ACaptureThatCannotStartLeavesTheSourceStopped)
{
    ASSERT_TRUE(manager->registeDeviceChannel({0, 1, false})) << "someone else holds input 2";
    openInput();
    EXPECT_EQ(capture->playState(), 0) << "not playing: no frame would ever come";
    EXPECT_FALSE(board->controller()->isCapturing());
}

TEST_F(AjaLoopback, AnInputTheBoardListDoesNotHoldDoesNotLoad)
{
    MediaPreset p(preset);
    p.mediaInfo()->kind = EnumType::MediaAja;
    p.videoDevice()->name = "Kona Gone Input 1";
    EXPECT_EQ(engine->createMedia(&owner, p, false), nullptr);
}
