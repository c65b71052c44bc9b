// A clip on repeat loops by itself: played on program through the engine's frames (driven by
// hand) and recorded, each of its pictures comes once across three and more loops, its last
// followed by its first, and its tone has no quiet block; with marks it loops from its mark-out
// to its mark-in. A repeat turned off while it plays ends the play at the end of the pass under
// way, on the pass's last picture.

#include "libkinetengine/tests/LoopClip.h"
#include "libkinetengine/tests/MovieEngineFixture.h"
#include "libkinetengine/tests/PlaybackFaultSupport.h"
#include "testsupport/MediaFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr int kFps = 25;
constexpr int kFrames = 40; // 1.6 s
constexpr int kPlayAt = 10;

struct Case {
    const char* name;
    int sampleRate;
    int markIn = 0;  // frames; 0 and 0: no marks
    int markOut = 0;
};

std::string caseName(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

class MovieLoop : public enginetest::MovieThroughEngine, public testing::WithParamInterface<Case> {
};

} // namespace

TEST_P(MovieLoop, ItsPicturesComeEachOnceAndItsToneGoesOnAcrossItsLoops)
{
    const Case& c = GetParam();
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("loop.mp4");
    ASSERT_TRUE(looptest::makeLoopClip(path, kFrames, kFps, c.sampleRate));
    Movie* movie = openMovie(path);
    ASSERT_NE(movie, nullptr);
    const bool marked = c.markOut > 0;
    if (marked) {
        movie->setMarkIn(double(c.markIn) / kFps);
        movie->setMarkOut(double(c.markOut) / kFps);
    }
    movie->setRepeat(true);
    engine->setProgram(0, movie);
    engine->fadeToBlack(false, 0.04);
    const int from = marked ? c.markIn : 0;
    const int to = marked ? c.markOut : kFrames;
    // The first pass from the first picture on, then three and a half loops.
    const QString recorded = record(*dir, kPlayAt + to + int(3.5 * (to - from)), movie, kPlayAt);
    EXPECT_EQ(movie->playState(), int(EnumType::Playing)) << "a clip on repeat plays on";
    removeMovie(movie);
    ASSERT_FALSE(recorded.isEmpty());

    const std::vector<int> numbers = looptest::pictureNumbers(faulttest::toolLuma(recorded, kW, kH, dir->path()), kW, kH);
    const looptest::LoopSequence seq = looptest::loopSequence(numbers, from, to);
    EXPECT_GE(seq.wraps, 3) << "the clip went round";
    EXPECT_GE(seq.checked, to + 3 * (to - from));
    EXPECT_TRUE(seq.faults.empty()) << "each picture once, the last followed by the first:\n" << joined(seq.faults);

    const std::vector<short> sound = faulttest::decodeAudioWithTool(recorded, dir->path());
    ASSERT_FALSE(sound.empty());
    const std::vector<double> quiet = looptest::quietBlocks(sound);
    std::string at;
    for (double t : quiet)
        at += std::to_string(t) + " ";
    EXPECT_TRUE(quiet.empty()) << quiet.size() << " quiet blocks of 10 ms in the tone, at " << at;
    // From a second in: the silence before the play's start is not the tone.
    const faulttest::ToneMeasure tone = faulttest::measureTone(sound, 48000);
    EXPECT_NEAR(tone.frequency, 1000.0, 20.0) << "the tone at its pitch";
}

INSTANTIATE_TEST_SUITE_P(Clips, MovieLoop,
                         testing::Values(Case{"Sound48k", 48000}, Case{"Sound44k", 44100},
                                         Case{"BetweenMarks", 48000, 10, 30}),
                         caseName);

namespace {

// Turned off at this picture of the second pass: half-way, and once the reading has gone on
// into the third pass.
class MovieLoopTurnedOff : public enginetest::MovieThroughEngine, public testing::WithParamInterface<int> {
};

} // namespace

TEST_P(MovieLoopTurnedOff, EndsThePlayAtTheEndOfThePassOnItsLastPicture)
{
    const int offAt = GetParam();
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("loop.mp4");
    ASSERT_TRUE(looptest::makeLoopClip(path, kFrames, kFps, 48000));
    Movie* movie = openMovie(path);
    ASSERT_NE(movie, nullptr);
    movie->setRepeat(true);
    engine->setProgram(0, movie);
    engine->fadeToBlack(false, 0.04);
    movie->play(false);
    std::vector<unsigned char> block(3840);
    for (int i = 0; i < kFrames + offAt; ++i) {
        ASSERT_TRUE(tick());
        KinetEngine::audioMixerCallback(engine.get(), block.data(), int(block.size()));
        KinetEngine::audioMixerCallback(engine.get(), block.data(), int(block.size()));
        ASSERT_TRUE(enginetest::waitForDecoding(*movie));
    }
    EXPECT_EQ(movie->playState(), int(EnumType::Playing));
    movie->setRepeat(false);
    const QString recorded = record(*dir, kFrames, movie);
    EXPECT_EQ(movie->playState(), int(EnumType::Finished)) << "play ends with the pass";
    removeMovie(movie);
    ASSERT_FALSE(recorded.isEmpty());
    const std::vector<int> numbers = looptest::pictureNumbers(faulttest::toolLuma(recorded, kW, kH, dir->path()), kW, kH);
    ASSERT_GE(numbers.size(), size_t(kFrames / 2));
    // From where it was turned off to the pass's last picture, which it stands on: never the
    // first again.
    EXPECT_GE(numbers.front(), offAt - 2);
    EXPECT_EQ(numbers.back(), kFrames - 1);
    for (size_t i = 1; i < numbers.size(); ++i)
        ASSERT_GE(numbers[i], numbers[i - 1]) << "picture " << i << ": the clip went round again";
}

INSTANTIATE_TEST_SUITE_P(Points, MovieLoopTurnedOff, testing::Values(kFrames / 2, kFrames - 3));
