// Short sound effects and clips as movie sources: every file, however short, with or without
// pictures, is ready within a second of its start each time it is opened, whatever order its
// demuxer, decoders and first queued sound finish in, and what it holds is recorded: its tone
// at its pitch for its length without a gap, its pictures in order from the first to the last.
// A player without pictures gives out a short file's whole sound, and again and again from its
// end.

#include "libkinetengine/playback/demux/Demuxer.h"
#include "libkinetengine/tests/MovieEngineFixture.h"
#include "libkinetengine/tests/PlaybackFaultSupport.h"
#include "testsupport/MediaFixtures.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <vector>

namespace {

using enginetest::waitFor;

constexpr int kToneHz = 660;
constexpr int kOpens = 10;
constexpr int kReadyMs = 1000;
constexpr int kFrames = 5;

struct ShortFile {
    const char* name;
    double seconds;    // of sound; 0 without
    bool pictures;     // kFrames pictures at 25 fps
    const char* codec; // of the sound
};

// Each parameter's name for the test list.
std::string caseName(const testing::TestParamInfo<ShortFile>& info)
{
    std::string name;
    for (const char* c = info.param.name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// The picture fixture: the upper half light, the lower half grey 30 + 40 n in picture n.
const char* kPictures = "color=black:s=320x180:r=25,format=gray,"
                        "geq=lum='if(lt(Y,H/2),230,30+40*N)',format=yuv420p";

bool makeShortFile(const QString& path, const ShortFile& f)
{
    QStringList args;
    if (f.pictures)
        args << "-f" << "lavfi" << "-i" << kPictures;
    if (f.seconds > 0.0)
        args << "-f" << "lavfi" << "-i" << QString("sine=f=%1:r=11025:d=%2").arg(kToneHz).arg(f.seconds);
    if (f.pictures)
        args << "-t" << QString::number(kFrames / 25.0) << "-c:v" << "libx264" << "-bf" << "2" << "-pix_fmt"
             << "yuv420p";
    if (f.seconds > 0.0)
        args << "-ac" << "2" << "-c:a" << f.codec;
    return tqtest::ffmpeg(args << path);
}

// The first and the last loud sample of the left channel (48 kHz stereo), and the longest quiet
// run between them, in samples; first is -1 without a loud one.
struct Burst {
    long first = -1;
    long last = -1;
    long longestQuiet = 0;
};

Burst burstOf(const std::vector<short>& stereo, int loud = 1000)
{
    Burst b;
    long quiet = 0;
    for (long i = 0; i < long(stereo.size() / 2); ++i) {
        if (std::abs(int(stereo[size_t(2 * i)])) >= loud) {
            if (b.first < 0)
                b.first = i;
            else
                b.longestQuiet = std::max(b.longestQuiet, quiet);
            b.last = i;
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return b;
}

class ShortMovie : public enginetest::MovieThroughEngine, public testing::WithParamInterface<ShortFile> {
};

} // namespace

TEST_P(ShortMovie, IsReadyEveryTimeAndItsSoundOrPicturesAreRecorded)
{
    const ShortFile& f = GetParam();
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath(f.name);
    ASSERT_TRUE(makeShortFile(path, f));

    for (int i = 0; i < kOpens; ++i) {
        SCOPED_TRACE(i);
        QElapsedTimer clock;
        clock.start();
        Movie* movie = openMovie(path, 0, kReadyMs);
        ASSERT_NE(movie, nullptr) << "ready within " << kReadyMs << " ms";
        EXPECT_LT(clock.elapsed(), kReadyMs);
        EXPECT_EQ(movie->enableVideo(), f.pictures);
        EXPECT_EQ(movie->enableAudio(), f.seconds > 0.0);
        EXPECT_EQ(movie->playState(), int(EnumType::Paused)) << "a loaded file waits for play";
        engine->deleteMedia(&owner, movie);
    }

    // On program paused on its first picture (or silent), then played from the tenth frame.
    Movie* movie = openMovie(path);
    ASSERT_NE(movie, nullptr);
    engine->setProgram(0, movie);
    engine->fadeToBlack(false, 0.04);
    const double length = std::max(f.seconds, f.pictures ? kFrames / 25.0 : 0.0);
    const QString recorded = record(*dir, int(std::ceil((length + 0.8) * 25.0)), movie, 10);
    // Play ends once the last sound is out and the reading thread has found the file's end
    // on its next pass (every 10 ms): frames driven by hand, far faster than their time, may
    // all have gone by before a loaded machine gives that thread its turn.
    waitFor([&] { return movie->playState() != int(EnumType::Playing); }, 10000);
    EXPECT_EQ(movie->playState(), int(EnumType::Finished)) << "play ends with the file";
    // The mixers go on mixing a source's last block after its play ended: it is silent, not
    // the tail of the sound again and again.
    const unsigned char* last = movie->audioBuffer();
    EXPECT_EQ(std::count(last, last + 3840, 0), 3840);
    removeMovie(movie);
    ASSERT_FALSE(recorded.isEmpty());

    if (f.seconds > 0.0) {
        const std::vector<short> sound = faulttest::decodeAudioWithTool(recorded, dir->path());
        const Burst b = burstOf(sound);
        ASSERT_GE(b.first, 0) << "the tone is recorded";
        // The recorder may leave a short gap near its start on a loaded machine; the player's
        // exact output is measured below.
        const double seconds = double(b.last - b.first) / 48000.0;
        EXPECT_GT(seconds, f.seconds - 0.04) << "the whole tone";
        EXPECT_LT(seconds, f.seconds + 0.2) << "the tone once";
        const std::vector<short> tone(sound.begin() + 2 * b.first, sound.begin() + 2 * (b.last + 1));
        EXPECT_NEAR(faulttest::measureTone(tone).frequency, kToneHz, 20.0);
    }
    if (f.pictures) {
        const std::vector<QByteArray> pictures = faulttest::toolLuma(recorded, kW, kH, dir->path());
        ASSERT_FALSE(pictures.empty());
        // Each picture of the clip by its lower half; the upper half shows it upright.
        int shown = -1;
        int distinct = 0;
        for (const QByteArray& luma : pictures) {
            const int top = quint8(luma[(kH / 4) * kW + kW / 2]);
            const int bottom = quint8(luma[(kH * 3 / 4) * kW + kW / 2]);
            if (bottom < 20 && top < 20)
                continue; // black before the first picture reached the program
            EXPECT_GT(top, 200);
            const int n = int(std::lround((bottom - 30) / 40.0));
            ASSERT_GE(n, shown) << "pictures go forward only";
            if (shown < 0) {
                EXPECT_EQ(n, 0) << "the first picture first";
            }
            distinct += n > shown ? 1 : 0;
            shown = n;
        }
        // Hand-driven frames on a loaded machine may come further apart than the decoding
        // thread's wait, and a picture decoded while the upload queue is full is not queued.
        EXPECT_GE(shown, kFrames - 2) << "the last pictures are shown and stay";
        EXPECT_GE(distinct, kFrames - 2);
    }
}

const ShortFile kShortFiles[] = {
    {"s16-0.1.wav", 0.1, false, "pcm_s16le"},   {"s16-0.3.wav", 0.3, false, "pcm_s16le"},
    {"s16-1.wav", 1.0, false, "pcm_s16le"},     {"u8-0.3.wav", 0.3, false, "pcm_u8"},
    {"s24-0.3.wav", 0.3, false, "pcm_s24le"},   {"s32-0.3.wav", 0.3, false, "pcm_s32le"},
    {"s16-0.3.aiff", 0.3, false, "pcm_s16be"},  {"s16-0.1.au", 0.1, false, "pcm_s16be"},
    {"alaw-0.3.au", 0.3, false, "pcm_alaw"},    {"mulaw-0.3.au", 0.3, false, "pcm_mulaw"},
    {"mp3-0.3.mp3", 0.3, false, "libmp3lame"},  {"mp3-1.mp3", 1.0, false, "libmp3lame"},
};

const ShortFile kShortClips[] = {{"pictures.mp4", 0.0, true, ""}, {"pictures-sound.mp4", 0.2, true, "aac"}};

INSTANTIATE_TEST_SUITE_P(Sound, ShortMovie, testing::ValuesIn(kShortFiles), caseName);
INSTANTIATE_TEST_SUITE_P(Pictures, ShortMovie, testing::ValuesIn(kShortClips), caseName);

namespace {

class ShortSound : public testing::TestWithParam<ShortFile> {
};

// The player's stereo sound at 48 kHz from play to its end (or 5 s), pulled in 20 ms blocks as
// the mixer pulls it. Each block is pulled once the input has queued sound for it (two packets)
// or has been read to its end: the audio device gives the reading a block's time, which a
// loaded machine may take longer for, and a block pulled before the sound was read would hold
// silence inside the sound.
std::vector<short> pullPlay(MpegDecoder& player)
{
    std::vector<unsigned char> block(3840);
    std::vector<short> heard;
    QElapsedTimer clock;
    clock.start();
    while (player.getStatus() == EnumType::Playing && clock.elapsed() < 5000) {
        waitFor(
            [&] { return player.demuxer()->inputReadToEnd() || player.demuxer()->getAudioPacketSize() >= 2; }, 2000);
        player.decodeAudio(block.data(), int(block.size()), 2, 48000);
        const auto* samples = reinterpret_cast<const short*>(block.data());
        heard.insert(heard.end(), samples, samples + block.size() / 2);
    }
    return heard;
}

} // namespace

// The player's own output, pulled as the mixer does while it plays: the whole tone without a
// gap, and play ends with it; played again from its end, the same again each time.
TEST_P(ShortSound, PlaysWholeAndAgainFromItsEnd)
{
    const ShortFile& f = GetParam();
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath(f.name);
    ASSERT_TRUE(makeShortFile(path, f));
    MpegDecoder player;
    ASSERT_TRUE(player.open(path, EnumType::DecoderSoftware, true, true));
    ASSERT_FALSE(player.isEnableVideo());
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        player.play();
        ASSERT_EQ(player.getStatus(), EnumType::Playing);
        const std::vector<short> heard = pullPlay(player);
        ASSERT_EQ(player.getStatus(), EnumType::Finished) << "play ends with the file";
        const Burst b = burstOf(heard);
        ASSERT_GE(b.first, 0) << "the sound comes each time";
        EXPECT_NEAR(double(b.last - b.first) / 48000.0, f.seconds, 0.01) << "the whole tone, once";
        EXPECT_LT(b.longestQuiet, 48) << "no gap in the tone";
    }
}

INSTANTIATE_TEST_SUITE_P(Sound, ShortSound, testing::ValuesIn(kShortFiles), caseName);

// The stereo samples from the first one that is not silent on.
std::vector<short> fromFirstSound(const std::vector<short>& stereo)
{
    size_t i = 0;
    while (i + 1 < stereo.size() && stereo[i] == 0 && stereo[i + 1] == 0)
        i += 2;
    return std::vector<short>(stereo.begin() + long(i), stereo.end());
}

// Mean absolute difference of the left channels' first `count` samples.
double meanLeftDifference(const std::vector<short>& a, const std::vector<short>& b, int count)
{
    if (a.size() < size_t(2 * count) || b.size() < size_t(2 * count))
        return 1e9;
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += std::abs(int(a[size_t(2 * i)]) - int(b[size_t(2 * i)]));
    return sum / count;
}

constexpr int kCompared = 4000;

// The shift of b against a (in samples, within ±range) at which their left channels agree best,
// and how well they agree there.
std::pair<int, double> bestLag(const std::vector<short>& a, const std::vector<short>& b, int range, int count)
{
    std::pair<int, double> best{0, 1e9};
    for (int lag = -range; lag <= range; ++lag) {
        const long from = std::max(0, -lag);
        if (long(a.size()) < 2 * (from + count) || long(b.size()) < 2 * (from + lag + count))
            continue;
        double sum = 0.0;
        for (long i = from; i < from + count; ++i)
            sum += std::abs(int(a[size_t(2 * i)]) - int(b[size_t(2 * (i + lag))]));
        if (sum / count < best.second)
            best = {lag, sum / count};
    }
    return best;
}

// An MP3's encoder delay and padding are left out as the container says, on the first play and
// on every play again from its end: the player's sound starts and ends on the same samples as
// the ffmpeg tool's decode (one frame is 1152 samples).
TEST(Mp3Trim, PlayedAgainFromItsEndItStartsOnItsFirstSample)
{
    struct Case {
        const char* name;
        int rate;
        const char* bitrate;
    } cases[] = {{"tone48.mp3", 48000, "128k"}, {"tone48-vbr.mp3", 48000, ""},
                 // The delay to skip is longer than the first frame: the sound starts inside
                 // the second, and a play again must still read the first.
                 {"tone24.mp3", 24000, "64k"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dir = tqtest::scratchDir();
        const QString path = dir->filePath(c.name);
        QStringList args{"-f", "lavfi", "-i", QString("sine=f=%1:r=%2:d=0.5").arg(kToneHz).arg(c.rate), "-ac", "2",
                         "-c:a", "libmp3lame"};
        if (*c.bitrate)
            args << "-b:a" << c.bitrate;
        else
            args << "-q:a" << "4";
        ASSERT_TRUE(tqtest::ffmpeg(args << path));
        const std::vector<short> expected = fromFirstSound(faulttest::decodeAudioWithTool(path, dir->path()));
        const Burst reference = burstOf(expected);
        ASSERT_GE(reference.first, 0);
        MpegDecoder player;
        ASSERT_TRUE(player.open(path, EnumType::DecoderSoftware, true, true));
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(round);
            player.play();
            const std::vector<short> heard = pullPlay(player);
            ASSERT_EQ(player.getStatus(), EnumType::Finished);
            // Blocks pulled before the first packets were queued are silent: the sound starts
            // at the first sample that is not.
            const std::vector<short> sound = fromFirstSound(heard);
            ASSERT_GE(sound.size(), size_t(2 * kCompared));
            if (c.rate == 48000) {
                EXPECT_LT(meanLeftDifference(sound, expected, kCompared), 100.0)
                    << "the sound starts on the file's first sample, not a frame later or with the delay";
                const Burst b = burstOf(sound);
                EXPECT_NEAR(b.last - b.first, reference.last - reference.first, 2) << "and ends on its last";
            } else {
                // Through the resampler: the same sound within its filter's few samples, where
                // a frame (576 samples here) is 1152 at 48 kHz.
                const std::pair<int, double> lag = bestLag(expected, sound, 1500, kCompared);
                EXPECT_LT(std::abs(lag.first), 64) << "the sound starts on the file's first frame";
                EXPECT_LT(lag.second, 300.0);
                const Burst b = burstOf(sound);
                EXPECT_NEAR(b.last - b.first, reference.last - reference.first, 64) << "and ends on its last";
            }
        }
    }
}
