// A clip on repeat loops by itself: played on program through the engine's frames (driven by
// hand) and recorded, each of its pictures comes once across three and more loops, its last
// followed by its first, and its tone has no quiet block; with marks it loops from its mark-out
// to its mark-in. A repeat turned off while it plays ends the play at the end of the pass under
// way, on the pass's last picture.

#include "libkinetengine/playback/demux/Demuxer.h"
#include "libkinetengine/tests/LoopClip.h"
#include "libkinetengine/tests/MovieEngineFixture.h"
#include "libkinetengine/tests/PlaybackFaultSupport.h"
#include "testsupport/MediaFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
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

// The case as the test list shows it (rather than its bytes, padding included).
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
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

    const std::vector<int> numbers =
        looptest::pictureNumbers(faulttest::toolLuma(recorded, kW, kH, dir->path()), kW, kH);
    // The loops are judged: the play's first pictures come as its decoding starts up, which a
    // loaded machine may hold up a frame (this harness's wait for the decoding allows a period).
    constexpr int kSettle = 6;
    const looptest::LoopSequence seq = looptest::loopSequence(numbers, from, to, kSettle);
    EXPECT_GE(seq.wraps, 3) << "the clip went round";
    EXPECT_GE(seq.checked, to + 3 * (to - from) - kSettle);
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

// Turned off at a picture of the second pass: half-way and near the end of a short clip, when
// the reading has gone on into the third pass already, and early in a longer one, before the
// reading reaches its end.
struct OffCase {
    int frames;
    int offAt;
};

class MovieLoopTurnedOff : public enginetest::MovieThroughEngine, public testing::WithParamInterface<OffCase> {
protected:
    // One engine frame with the two blocks of sound the audio device asks for meanwhile, the
    // decoding caught up with it.
    bool frame(Movie& movie)
    {
        std::vector<unsigned char> block(3840);
        if (!tick())
            return false;
        KinetEngine::audioMixerCallback(engine.get(), block.data(), int(block.size()));
        KinetEngine::audioMixerCallback(engine.get(), block.data(), int(block.size()));
        return enginetest::waitForDecoding(movie);
    }
};

} // namespace

TEST_P(MovieLoopTurnedOff, EndsThePlayAtTheEndOfThePassOnItsLastPicture)
{
    const OffCase c = GetParam();
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("loop.mp4");
    ASSERT_TRUE(looptest::makeLoopClip(path, c.frames, kFps, 48000));
    Movie* movie = openMovie(path);
    ASSERT_NE(movie, nullptr);
    movie->setRepeat(true);
    engine->setProgram(0, movie);
    engine->fadeToBlack(false, 0.04);
    movie->play(false);
    for (int i = 0; i < c.frames + c.offAt; ++i)
        ASSERT_TRUE(frame(*movie));
    EXPECT_EQ(movie->playState(), int(EnumType::Playing));
    movie->setRepeat(false);
    const QString recorded = record(*dir, c.frames - c.offAt + 20, movie);
    EXPECT_EQ(movie->playState(), int(EnumType::Finished)) << "play ends with the pass";
    removeMovie(movie);
    ASSERT_FALSE(recorded.isEmpty());
    const std::vector<int> numbers =
        looptest::pictureNumbers(faulttest::toolLuma(recorded, kW, kH, dir->path()), kW, kH);
    ASSERT_GE(numbers.size(), size_t(c.frames - c.offAt));
    // From where it was turned off to the pass's last picture, which it stands on: never the
    // first again.
    EXPECT_GE(numbers.front(), c.offAt - 2);
    EXPECT_EQ(numbers.back(), c.frames - 1);
    for (size_t i = 1; i < numbers.size(); ++i)
        ASSERT_GE(numbers[i], numbers[i - 1]) << "picture " << i << ": the clip went round again";
}

INSTANTIATE_TEST_SUITE_P(Points, MovieLoopTurnedOff,
                         testing::Values(OffCase{kFrames, kFrames / 2}, OffCase{kFrames, kFrames - 3},
                                         OffCase{250, 10}));

// A clip of a fifth of a second is read whole before it plays: put on repeat as its play starts
// (as a slot does), it goes round from its first pass, each picture once.
TEST_F(MovieLoopTurnedOff, AShortClipReadWholeBeforeItsPlayLoopsFromItsFirstPass)
{
    constexpr int kShort = 5;
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("short.mp4");
    ASSERT_TRUE(looptest::makeLoopClip(path, kShort, kFps, 48000));
    Movie* movie = openMovie(path);
    ASSERT_NE(movie, nullptr);
    engine->setProgram(0, movie);
    engine->fadeToBlack(false, 0.04);
    ASSERT_TRUE(enginetest::waitFor([&] { return movie->movieDecoder()->demuxer()->inputReadToEnd(); }));
    movie->setRepeat(true);
    const QString recorded = record(*dir, 8 * kShort, movie, 0);
    EXPECT_EQ(movie->playState(), int(EnumType::Playing)) << "it plays on";
    removeMovie(movie);
    ASSERT_FALSE(recorded.isEmpty());
    const std::vector<int> numbers =
        looptest::pictureNumbers(faulttest::toolLuma(recorded, kW, kH, dir->path()), kW, kH);
    const looptest::LoopSequence seq = looptest::loopSequence(numbers, 0, kShort);
    EXPECT_GE(seq.wraps, 5);
    std::string faults;
    for (const std::string& f : seq.faults)
        faults += f + "\n";
    EXPECT_TRUE(seq.faults.empty()) << faults;
}

// Turned on once the codecs may be giving out the clip's last pictures: the play goes on round
// (the pictures the video codec still held at that moment may be left out), and from its second
// loop on each picture comes once.
TEST_F(MovieLoopTurnedOff, OnAfterTheWholeClipWasReadItPlaysOnRound)
{
    constexpr int kShort = 5;
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("short.mp4");
    ASSERT_TRUE(looptest::makeLoopClip(path, kShort, kFps, 48000));
    Movie* movie = openMovie(path);
    ASSERT_NE(movie, nullptr);
    engine->setProgram(0, movie);
    engine->fadeToBlack(false, 0.04);
    movie->play(false);
    ASSERT_TRUE(enginetest::waitFor([&] { return movie->movieDecoder()->demuxer()->inputReadToEnd(); }));
    for (int i = 0; i < kShort - 2; ++i)
        ASSERT_TRUE(frame(*movie));
    movie->setRepeat(true);
    const QString recorded = record(*dir, 6 * kShort, movie);
    EXPECT_EQ(movie->playState(), int(EnumType::Playing)) << "it plays on";
    removeMovie(movie);
    ASSERT_FALSE(recorded.isEmpty());
    const std::vector<int> numbers =
        looptest::pictureNumbers(faulttest::toolLuma(recorded, kW, kH, dir->path()), kW, kH);
    // From the first picture of its second loop.
    size_t second = 0;
    for (int wraps = 0; second + 1 < numbers.size() && wraps < 2; ++second)
        wraps += numbers[second + 1] < numbers[second] ? 1 : 0;
    ASSERT_LT(second + 2 * kShort, numbers.size()) << "the clip went round twice";
    const std::vector<int> later(numbers.begin() + long(second) - 1, numbers.end());
    const looptest::LoopSequence seq = looptest::loopSequence(later, 0, kShort);
    EXPECT_GE(seq.wraps, 2);
    std::string faults;
    for (const std::string& f : seq.faults)
        faults += f + "\n";
    EXPECT_TRUE(seq.faults.empty()) << faults;
}
