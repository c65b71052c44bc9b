// Every codec keeps every picture it is given: recordings through the encoding facade of busy
// content (fresh noise in the top quarter of every frame) at a rate the picture needs more than,
// decoded back with ffprobe. The codec holds the rate with its quantiser (and, past its
// coarsest, by softening the pictures), not by letting frames go; and the x264 helper hands over
// the frames its encoder still holds at the end, whatever its tune.

#include "CodecTestSupport.h"
#include "EncodeRun.h"

#include "testsupport/MediaFixtures.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

namespace {

constexpr double Fps = 25.0;

struct KeepCase {
    const char* codec;
    const char* container;
    const char* audio;
    int bitRate; // kbit/s
};

std::ostream& operator<<(std::ostream& os, const KeepCase& c)
{
    return os << c.codec << "/" << c.container;
}

// Mean video bit rate of a file in kbit/s over the time its frames cover.
double meanRate(const std::vector<enctest::VideoPacket>& packets, double seconds)
{
    long long bytes = 0;
    for (const auto& p : packets)
        bytes += p.size;
    return seconds > 0 ? double(bytes) * 8.0 / seconds / 1000.0 : 0;
}

class CodecKeepsFrames : public ::testing::TestWithParam<KeepCase> {};

// 1280x720 at 25 fps, 6 s of busy pictures: at least 95 % of the frames reach the file, and the
// rate over the recording lies within a quarter of the setting.
TEST_P(CodecKeepsFrames, BusyPicturesKeepTheirFramesAtTheSetRate)
{
    constexpr int Width = 1280, Height = 720, Frames = 150;
    const KeepCase c = GetParam();
    auto dir = tqtest::scratchDir();
    CodecPreset* preset = enctest::makePreset(c.container, c.codec, c.audio, Width, Height, Fps, dir->path());
    preset->videoCodec()->bitRate = c.bitRate;
    auto run = enctest::runEncoder({preset}, Frames, 1, {}, 1000, 20000, 0, [](int f) {
        return enctest::rateContent(enctest::RateContent::Busy, Width, Height, f);
    });
    ASSERT_EQ(run.result, 0);
    EXPECT_EQ(run.laterFailures, 0);
    ASSERT_EQ(run.files.size(), 1);
    const auto p = enctest::probe(run.files[0]);
    const int decoded = p.value("stream.0.nb_read_frames").toInt();
    const auto packets = enctest::videoPackets(run.files[0]);
    const double rate = meanRate(packets, Frames / Fps);
    std::printf("[ kept     ] %s %s: %d of %d frames, %.0f kbit/s (set %d)\n", c.codec, c.container, decoded, Frames,
                rate, c.bitRate);
    EXPECT_GE(decoded, Frames * 95 / 100);
    EXPECT_GE(int(packets.size()), Frames * 95 / 100);
    EXPECT_GE(rate, c.bitRate * 0.75);
    EXPECT_LE(rate, c.bitRate * 1.25);
    EXPECT_NEAR(p.value("format.duration").toDouble(), Frames / Fps, 0.3);
}

INSTANTIATE_TEST_SUITE_P(Codecs, CodecKeepsFrames,
                         ::testing::Values(KeepCase{"H264", "mp4", "AAC", 2000}, KeepCase{"H264", "mkv", "MP3", 2000},
                                           KeepCase{"VP8", "webm", "", 2000}, KeepCase{"VP9", "webm", "", 2000},
                                           KeepCase{"X264", "mp4", "AAC", 2000},
                                           // intra-only frames: the least this picture takes
                                           KeepCase{"MJPEG", "avi", "PCM", 20000}),
                         [](const ::testing::TestParamInfo<KeepCase>& info) {
                             std::string n = std::string(info.param.codec) + "_" + info.param.container;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

// Every tune of the x264 helper keeps every frame, the frames its look-ahead still holds when
// the recording ends included, and the sound of those frames.
TEST(X264KeepsFrames, EveryTuneKeepsEveryFrame)
{
    constexpr int Width = 640, Height = 360, Frames = 90;
    struct TuneCase {
        const char* tune;
        const char* preset;
    };
    const TuneCase cases[] = {{"none", ""}, {"film", ""}, {"zerolatency", ""}, {"", ""}, {"none", "medium"}};
    for (const TuneCase& c : cases) {
        SCOPED_TRACE(std::string("tune '") + c.tune + "' preset '" + c.preset + "'");
        auto dir = tqtest::scratchDir();
        CodecPreset* preset = enctest::makePreset("mp4", "X264", "AAC", Width, Height, 30.0, dir->path());
        preset->videoCodec()->tune = c.tune;
        preset->videoCodec()->preset = c.preset;
        preset->videoCodec()->profile = 100;
        auto run = enctest::runEncoder({preset}, Frames, 1, {}, 1000, 20000, 0, [](int f) {
            return enctest::rateContent(enctest::RateContent::Moving, Width, Height, f);
        });
        ASSERT_EQ(run.result, 0);
        EXPECT_EQ(run.laterFailures, 0);
        ASSERT_EQ(run.files.size(), 1);
        const auto p = enctest::probe(run.files[0]);
        EXPECT_EQ(p.value("stream.0.nb_read_frames").toInt(), Frames);
        EXPECT_NEAR(p.value("stream.0.duration").toDouble(), Frames / 30.0, 0.05);
        // the sound of the frames the codec held at the end is kept with them
        EXPECT_NEAR(p.value("stream.1.duration").toDouble(), Frames / 30.0, 0.1) << "the sound ends with the picture";
        // the frames keep their order: each decoded picture is the one given at its place
        int w = 0, h = 0;
        const auto luma = enctest::decodeFileLuma(run.files[0], Frames, w, h);
        ASSERT_EQ(int(luma.size()), Frames);
        for (int f : {0, Frames / 2, Frames - 1})
            EXPECT_LT(enctest::lumaError(luma[size_t(f)], w, h, f), 6.0) << "frame " << f;
    }
}

} // namespace
