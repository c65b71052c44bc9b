#pragma once
// What the capture-board loopback tests share: a camera fed by hand as the program, a picture
// of four coloured quadrants (orientation and order show) and the reading of which quadrant
// each quarter shows, the board playout with the program sound given by the test (this engine
// runs without a sound source), and a running engine that plays the program out of the board
// while the test waits for what comes back in.
//
// Threads: the test's thread; the playout's own threads behind the device output manager.

#include "libcommon/constants/SharedConstants.h"
#include "libingest/output/DeviceOutputManager.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "libkinetengine/tests/FedCamera.h"

#include <QElapsedTimer>
#include <QImage>
#include <QVideoFrame>
#include <QVideoSurfaceFormat>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace boardloop {

using enginetest::FedCamera;

// Top-left green, top-right red, bottom-left white, bottom-right blue: not the runtimes' own
// test pictures, so only what the output played can show it.
inline constexpr int kQuadrant[4][3] = {{0, 255, 0}, {255, 0, 0}, {255, 255, 255}, {0, 0, 255}};

inline QVideoFrame quadrants(int w, int h)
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
inline std::vector<int> quartersOf(const QImage& picture)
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

// The board playout, with the program sound given by the test in place of the mixer's.
template <class Output>
class TonePlayout : public Output {
public:
    void enqueueAudio(unsigned char*, int) override {}
    void playSound(unsigned char* data, int size) { Output::enqueueAudio(data, size); }
};

// Output: the board's output device; deviceType: the output type the manager makes it for.
template <class Output, int deviceType>
class BoardLoopbackTest : public enginetest::EngineRunTest {
protected:
    using Playout = TonePlayout<Output>;

    static std::atomic<Playout*>& playout()
    {
        static std::atomic<Playout*> device{nullptr};
        return device;
    }
    static IOutputDevice* makePlayout(int type)
    {
        if (type != deviceType)
            return nullptr;
        auto* device = new Playout;
        playout().store(device);
        return device;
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
        playout().store(nullptr);
        EngineRunTest::TearDown();
    }

    // The camera as program, played out of the board as info says.
    void playProgram(const OutputInfo& info)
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
        ASSERT_TRUE(engine->startOutput({info}));
        ASSERT_NE(playout().load(), nullptr);
    }

    // The camera as program, played out of the board's output deviceName in mode (UYVY, picture
    // and sound).
    void playProgram(const QString& deviceName, const QString& mode, int deviceIndex = -1)
    {
        OutputInfo info;
        info.deviceType = deviceType;
        info.deviceName = deviceName;
        info.deviceIndex = deviceIndex;
        info.text2 = mode;
        info.format = EnumType::UYVY;
        info.usage = 7;
        playProgram(info);
    }

    // Whether the input shows the program upright within run()'s ticks; if not, what it shows.
    ::testing::AssertionResult programComesBackUpright()
    {
        const auto shows = [this] { return quartersOf(capture->snapshot(QSize(160, 90)).toImage()); };
        if (run([&] { return shows() == std::vector<int>{0, 1, 2, 3}; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the input never showed the program upright; it shows "
                                             << ::testing::PrintToString(shows());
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
                if (Playout* out = playout().load())
                    out->playSound(reinterpret_cast<unsigned char*>(tone.data()), int(tone.size() * 2));
            }
            if (cond())
                return true;
            QThread::msleep(15);
        }
        return cond();
    }

    // The tone comes back: a full mixer block, loud, crossing zero about 2 times per ms.
    // Blocks the mixer takes: the first ones may be the silence before playout began.
    // blockQueued: whether the source holds a mixer block of 6400 bytes.
    void expectToneBack(const std::function<bool()>& blockQueued)
    {
        int peak = 0, crossings = 0;
        for (int attempt = 0; attempt < 40 && peak <= 6000; ++attempt) {
            ASSERT_TRUE(run(blockQueued));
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
                peak = 0; // a block with silence in it: look at the next
        }
        EXPECT_GT(peak, 6000);
        EXPECT_NEAR(crossings, 2 * 1600 * 1000 / 48000, 8) << "1 kHz over 1600 sample frames";
    }

    Media* camera = nullptr;
    FedCamera* fed = nullptr;
    Media* capture = nullptr;
    long long m_sample = 0;
    QElapsedTimer m_clock;
};

} // namespace boardloop
