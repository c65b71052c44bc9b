// A clip on program whose decoding a busy machine holds up keeps its clock: the frames go on
// by hand while the decoding thread is held (the test's own hold) at a picture for two frames,
// which stand on the picture before; from the first frame after the hold on, each frame shows
// the clip's picture of its own time (the engine's record of the picture each frame took), as
// before the hold: never the held one late and the clip then a frame behind its clock and its
// sound for good. With sound pulled as the device would and without.
// A clip on program through a stall of the whole engine (no frame drawn and no sound taken for
// eight periods of the frames' clock) keeps its time too: the frame after the stall skips the
// pictures of the stall, and once the sound has left out the time it stood (the frames' time
// moved on without it), each frame shows the picture of its own time again at once, not the
// pictures a frame behind the sound and the clock, caught up one a frame.
// Both from the clip's first play on program, and from a play again after the clip was paused and
// rewound to its first picture (as a take after the last one gives it): the frames' time starts
// from the picture the play's first step hands over either way.

#include "libcommon/tests/FakeTimingClock.h"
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
    bool rewound; // played a while, paused, rewound to its first picture and played again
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

    // A 10 s clip of a picture a period, each a key frame (with the case's sound), made at path
    // and playing on program; null on failure.
    Movie* playClip(const QString& path)
    {
        QStringList args{"-f", "lavfi", "-i", QString("testsrc2=s=%1x%2:r=%3:d=10").arg(kW).arg(kH).arg(kRate)};
        if (GetParam().sound)
            args << "-f" << "lavfi" << "-i" << "sine=f=440:d=10:sample_rate=48000" << "-c:a" << "aac";
        args << "-c:v" << "libx264" << "-g" << "1" << "-bf" << "0" << "-pix_fmt" << "yuv420p" << path;
        movie = tqtest::ffmpeg(args) ? playMovie(path) : nullptr;
        if (movie && GetParam().rewound && !playAgainFromItsStart(*movie))
            return nullptr;
        return movie;
    }

    // The clip (movie) played for a few frames, paused, rewound to its first picture by frame
    // (the queued pictures cleared), that picture shown, and played again; false when it did not
    // come.
    bool playAgainFromItsStart(Movie& played)
    {
        const auto next = [&] {
            clock.advanceMicros(kPeriodMicros);
            return frame();
        };
        for (int i = 0; i < 6; ++i) {
            next();
            if (!waitForDecoding(played))
                return false;
        }
        played.pause();
        played.setSeekFrame(0, true, true);
        if (!waitFor([&] { return played.pendingSeekFrames() == 0 && next() == 0; }, 20000))
            return false;
        played.play(false);
        return true;
    }

    Movie* movie = nullptr;
    // The frames' periods counted by a clock of the test's, where one is set (it outlives the
    // engine, which the fixture shuts down after the test).
    FakeTimingClock clock{1000};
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
    movie = playClip(dir->filePath("clip.mp4"));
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

TEST_P(ClipCatchUp, AClipThroughAStallOfTheEngineShowsThePictureOfEachFrameOnceItsSoundLeftTheStallOut)
{
    // One period a frame by the test's clock, and the stall's.
    engine->setPulseClock(&clock);
    auto dir = tqtest::scratchDir();
    movie = playClip(dir->filePath("clip.mp4"));
    ASSERT_NE(movie, nullptr);

    constexpr int kBefore = 12;
    constexpr int kStallPeriods = 8;
    // The frames after the stall the sound takes to leave its time out (it does once the frames'
    // time has gone on without it for a tenth of a second; a frame's sound may be taken before
    // or after its decoding step), and the pictures to follow it.
    constexpr int kSettle = 6;
    constexpr int kAfter = 16;
    std::vector<qint64> shown;
    for (int i = 0; i < kBefore; ++i) {
        clock.advanceMicros(kPeriodMicros);
        shown.push_back(frame());
        ASSERT_TRUE(waitForDecoding(*movie));
    }
    // Neither a frame nor sound for the stall's periods: the frame after it counts them.
    clock.advanceMicros(kStallPeriods * kPeriodMicros);
    const size_t afterStall = shown.size();
    for (int i = 0; i < kAfter; ++i) {
        clock.advanceMicros(kPeriodMicros);
        shown.push_back(frame());
        ASSERT_TRUE(waitForDecoding(*movie));
    }
    std::printf("  pictures shown:%s\n", numbers(shown).c_str());

    const qint64 start = shown[kBefore - 1] - qint64(kBefore - 1) * kPeriodMicros;
    for (int i = 0; i < kBefore; ++i)
        ASSERT_EQ(shown[size_t(i)], start + i * kPeriodMicros) << "frame " << i << ";" << numbers(shown);
    for (size_t i = afterStall; i < shown.size(); ++i) {
        const qint64 own = start + (qint64(i) + kStallPeriods) * kPeriodMicros;
        EXPECT_LE(shown[i], own) << "frame " << i << " shows no picture ahead of its time;" << numbers(shown);
        if (i >= afterStall + kSettle) {
            EXPECT_EQ(shown[i], own) << "frame " << i << " after the stall shows the picture of its own time;"
                                     << numbers(shown);
        }
    }
    removeMovie(movie);
    movie = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Clips, ClipCatchUp,
                         ::testing::Values(Case{"Silent", false, false}, Case{"WithSound", true, false},
                                           Case{"SilentRewound", false, true}, Case{"WithSoundRewound", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
