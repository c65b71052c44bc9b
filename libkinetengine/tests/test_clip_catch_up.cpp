// A clip on program whose decoding a busy machine holds up keeps its clock: the frames go on
// by hand while the decoding thread is held (the test's own hold) at a picture for two frames,
// which stand on the picture before; from the first frame after the hold on, each frame shows
// the clip's picture of its own time (the engine's record of the picture each frame took), as
// before the hold: never the held one late and the clip then a frame behind its clock and its
// sound for good. With sound pulled as the device would and without.

#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/tests/MovieEngineFixture.h"
#include "testsupport/MediaFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace enginetest;

constexpr int kRate = 25;
constexpr qint64 kPeriodMicros = 1000000 / kRate;

// Holds the decoding thread at the next picture it decodes, once armed, until released (at
// most 20 s), before the movie hands that picture over.
class DecodingHold : public IDecodedCallback {
public:
    void decodedCallback(int, unsigned char*, unsigned char*, unsigned char*, int*, int, int) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_armed)
            return;
        m_armed = false;
        m_held = true;
        m_changed.notify_all();
        m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_released; });
    }
    void decodedAudioCallback(unsigned char*, int) override {}
    void arm()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = true;
    }
    bool waitHeld()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_held; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_armed = false;
    bool m_held = false;
    bool m_released = false;
};

struct Case {
    const char* name;
    bool sound;
};

class ClipCatchUp : public MovieThroughEngine, public ::testing::WithParamInterface<Case> {
protected:
    // One engine frame by hand and the two 20 ms blocks of sound the device would ask for in
    // its 40 ms; the picture time the clip's texture took (-1: none).
    qint64 frame()
    {
        if (!tick())
            return -2;
        if (GetParam().sound) {
            std::vector<unsigned char> block(3840);
            KinetEngine::audioMixerCallback(engine.get(), block.data(), int(block.size()));
            KinetEngine::audioMixerCallback(engine.get(), block.data(), int(block.size()));
        }
        return movie->texture() ? movie->texture()->pictureTime() : -1;
    }

    Movie* movie = nullptr;
};

// The pictures' numbers (their times in periods) as the frames showed them.
std::string numbers(const std::vector<qint64>& shown)
{
    std::string text;
    for (qint64 time : shown)
        text += " " + (time < 0 ? std::to_string(time) : std::to_string((time + kPeriodMicros / 2) / kPeriodMicros));
    return text;
}

TEST_P(ClipCatchUp, AClipWhoseDecodingWasHeldShowsThePictureOfEachFrameAfterIt)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("clip.mp4");
    QStringList args{"-f", "lavfi", "-i", QString("testsrc2=s=%1x%2:r=%3:d=10").arg(kW).arg(kH).arg(kRate)};
    if (GetParam().sound)
        args << "-f" << "lavfi" << "-i" << "sine=f=440:d=10:sample_rate=48000" << "-c:a" << "aac";
    args << "-c:v" << "libx264" << "-g" << "1" << "-bf" << "0" << "-pix_fmt" << "yuv420p" << path;
    ASSERT_TRUE(tqtest::ffmpeg(args));
    movie = playMovie(path);
    ASSERT_NE(movie, nullptr);
    DecodingHold hold;
    movie->addCallback(&hold);

    constexpr int kBefore = 12;
    constexpr int kHeldFrames = 2;
    constexpr int kAfter = 12;
    std::vector<qint64> shown;
    for (int i = 0; i < kBefore; ++i) {
        shown.push_back(frame());
        ASSERT_TRUE(waitForDecoding(*movie));
    }
    // The step after this frame is held at its picture while the frames go on.
    hold.arm();
    shown.push_back(frame());
    ASSERT_TRUE(hold.waitHeld()) << "the decoding came to its next picture";
    for (int i = 0; i < kHeldFrames; ++i)
        shown.push_back(frame());
    hold.release();
    ASSERT_TRUE(waitForDecoding(*movie));
    const size_t afterHold = shown.size();
    for (int i = 0; i < kAfter; ++i) {
        shown.push_back(frame());
        ASSERT_TRUE(waitForDecoding(*movie));
    }
    movie->removeCallback(&hold);
    std::printf("  pictures shown:%s\n", numbers(shown).c_str());

    // Before the hold each frame shows the picture one period after the one before: the clip's
    // clock stands to the frames so. The frames of the hold stand on the picture before it.
    const qint64 start = shown[kBefore - 1] - qint64(kBefore - 1) * kPeriodMicros;
    for (int i = 0; i < kBefore; ++i)
        ASSERT_EQ(shown[size_t(i)], start + i * kPeriodMicros) << "frame " << i << ";" << numbers(shown);
    for (size_t i = afterHold; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], start + qint64(i) * kPeriodMicros)
            << "frame " << i << " after the hold shows the picture of its own time;" << numbers(shown);
    removeMovie(movie);
    movie = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Clips, ClipCatchUp, ::testing::Values(Case{"Silent", false}, Case{"WithSound", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
