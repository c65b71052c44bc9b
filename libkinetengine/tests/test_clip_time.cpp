// A clip on program keeps the time of the engine's frames, also when the audio device takes less
// sound than that time (a device that lost time on a busy machine): driven by hand, frame by
// frame, with the two 20 ms blocks of sound the device asks for in a frame's 40 ms, but at every
// few frames one block fewer (the listener hears nothing for it). What goes on air is judged:
// the program's picture at each frame, and the program's sound laid out on the device's time,
// each beep of the clip against its beat. The pictures never fall behind the frames by more than
// a frame (one may be passed over), the beeps never come later than the first by more than two
// frames (the sound of the time the device lost is left out, a beep in it too), and the sound
// left out is the time the device lost; where the device loses nothing, no sound is left out.

#include "libkinetengine/audio/AudioMixer.h"
#include "libkinetengine/tests/LoopClip.h"
#include "libkinetengine/tests/MovieEngineFixture.h"
#include "testsupport/MediaFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kFps = 25;
constexpr int kFrames = 175;    // 7 s
constexpr int kPlayed = 160;    // frames played and judged
constexpr int kSettle = 10;     // frames the play's start takes before its pictures are judged
constexpr double kBeat = 0.4;   // s between beeps
constexpr double kBeepLength = 0.04;
constexpr double kBeepSlack = 0.008; // a beep's measured length against its own
constexpr int kRate = 48000;    // the engine's sound
constexpr int kBlockBytes = 3840; // 20 ms of stereo 16-bit sound
constexpr int kBlockFrames = kBlockBytes / 4;

struct Case {
    const char* name;
    int sampleRate;  // the clip's sound
    int lostEvery;   // the device takes one block fewer at every this many frames; 0: never
};

std::string caseName(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

// The case as the test list shows it (rather than its bytes, padding included).
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// The beeps in stereo sound: where each begins and how long it lasts (s), from the first sample
// above a quarter of the beep's level after at least 100 ms below it to the last one before
// such a pause.
struct Beep {
    double start = 0.0;
    double length = 0.0;
};

std::vector<Beep> beeps(const std::vector<short>& stereo)
{
    constexpr int kLoud = 4000;
    std::vector<Beep> found;
    long last = -kRate;
    for (long i = 0; i < long(stereo.size() / 2); ++i) {
        if (std::abs(int(stereo[size_t(2 * i)])) < kLoud)
            continue;
        if (i - last > kRate / 10)
            found.push_back(Beep{double(i) / kRate, 0.0});
        found.back().length = double(i) / kRate - found.back().start;
        last = i;
    }
    return found;
}

class ClipTime : public enginetest::MovieThroughEngine, public testing::WithParamInterface<Case> {
};

} // namespace

TEST_P(ClipTime, ItsPicturesAndItsSoundKeepTheFramesTimeWhenTheDeviceTakesLessSound)
{
    const Case& c = GetParam();
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("beeps.mp4");
    ASSERT_TRUE(looptest::makeLoopClip(path, kFrames, kFps, c.sampleRate, kBeat));
    Movie* movie = playMovie(path);
    ASSERT_NE(movie, nullptr);
    std::vector<int> pictures;
    std::vector<short> heard; // the program's sound on the device's time
    int lostBlocks = 0;
    std::vector<unsigned char> block(kBlockBytes);
    for (int frame = 0; frame < kPlayed; ++frame) {
        ASSERT_TRUE(tick());
        pictures.push_back(looptest::pictureNumber(view.image(0)));
        const bool lost = c.lostEvery > 0 && frame % c.lostEvery == c.lostEvery - 1;
        for (int b = 0; b < (lost ? 1 : 2); ++b) {
            KinetEngine::audioMixerCallback(engine.get(), block.data(), kBlockBytes);
            auto lock = engine->audioMixer()->lock();
            const auto* program = reinterpret_cast<const short*>(engine->audioMixer()->programBuffer());
            heard.insert(heard.end(), program, program + kBlockBytes / 2);
        }
        if (lost) {
            heard.insert(heard.end(), size_t(kBlockBytes / 2), short(0));
            ++lostBlocks;
        }
        ASSERT_TRUE(enginetest::waitForDecoding(*movie)) << "frame " << frame;
    }
    const double leftOut = movie->movieDecoder()->soundLeftOut();
    removeMovie(movie);

    // Each frame shows the picture of its time, or the one before it (a picture that waited for
    // the sound past its frame, passed over by the next one), never one of before that.
    std::string shown;
    for (size_t i = 0; i < pictures.size(); ++i)
        shown += std::to_string(pictures[i]) + " ";
    ASSERT_GE(pictures[kSettle], 0) << shown;
    const int behindAtStart = kSettle - pictures[kSettle];
    for (int i = kSettle + 1; i < kPlayed; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i) + " of " + shown);
        ASSERT_GE(pictures[size_t(i)], pictures[size_t(i - 1)]) << "the pictures go on";
        const int behind = i - pictures[size_t(i)];
        EXPECT_LE(behind, behindAtStart + 1) << "at most a frame behind the frames' time";
        EXPECT_GE(behind, behindAtStart - 1) << "never ahead of it";
    }

    // The whole beeps (one the device's lost time cut into, or that fell into it, is left out
    // with it) against their places in the clip, each on its beat from the first whole one on:
    // none later or earlier than that one by more than two frames.
    std::vector<Beep> whole;
    for (const Beep& beep : beeps(heard))
        if (std::fabs(beep.length - kBeepLength) < kBeepSlack)
            whole.push_back(beep);
    ASSERT_GE(whole.size(), size_t(kPlayed / kFps / kBeat) / 2) << "whole beeps heard";
    std::string offsets;
    for (const Beep& beep : whole) {
        const double beat = std::round((beep.start - whole.front().start) / kBeat);
        offsets += std::to_string(long(beat)) + ":" +
                   std::to_string(std::lround((beep.start - whole.front().start - beat * kBeat) * 1000)) + " ";
    }
    const double lostSeconds = double(lostBlocks) * kBlockFrames / kRate;
    std::printf("  beeps on their beats (beat:ms) %s; sound left out %.0f ms of %.0f ms lost\n", offsets.c_str(),
                leftOut * 1000, lostSeconds * 1000);
    for (const Beep& beep : whole) {
        const double beat = std::round((beep.start - whole.front().start) / kBeat);
        const double offset = beep.start - whole.front().start - beat * kBeat;
        EXPECT_LE(offset, 2.0 / kFps) << "a beep late; offsets (beat:ms) " << offsets;
        EXPECT_GE(offset, -2.0 / kFps) << "a beep early; offsets (beat:ms) " << offsets;
    }
    // What was left out is what the device lost, up to the two frames the sound may stand
    // behind at the end, never more than a block beyond it.
    EXPECT_GE(leftOut, lostSeconds - 2.0 / kFps) << "offsets (beat:ms) " << offsets;
    EXPECT_LE(leftOut, lostSeconds + double(kBlockFrames) / kRate) << "offsets (beat:ms) " << offsets;
    if (lostBlocks == 0) {
        EXPECT_EQ(leftOut, 0.0) << "a device that keeps time has all the sound";
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, ClipTime,
                         testing::Values(Case{"DeviceKeepsTime", 48000, 0}, Case{"DeviceLosesTime", 48000, 5},
                                         Case{"DeviceLosesTimeSound44k", 44100, 5}),
                         caseName);
