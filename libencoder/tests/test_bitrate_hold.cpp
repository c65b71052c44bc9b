// Every video codec holds the bit rate it is given with every frame kept: recordings through the
// encoding facade of a still picture, a moving pattern and busy content (fresh noise in the top
// quarter of every frame), measured from the written file in two-second windows after the first
// key frame.

#include "CodecTestSupport.h"
#include "EncodeRun.h"

#include "testsupport/LogCapture.h"
#include "testsupport/MediaFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

constexpr int Width = 640, Height = 360, Frames = 150;
constexpr double Fps = 25.0;
constexpr double Tolerance = 1.15;

struct CodecCase {
    const char* codec;
    const char* container;
    const char* audio;
    int bitRate; // kbit/s: as hard at this size as 2000 at 1280x720; MJPEG at a rate it can reach
    // Ceiling of a window on busy pictures, as a multiple of the setting: Tolerance, except for
    // OpenH264, whose library says nothing of its quantiser: its pictures are softened only
    // after a second above the rate, which the first window holds.
    double busyRatio = Tolerance;
};

std::ostream& operator<<(std::ostream& os, const CodecCase& c)
{
    return os << c.codec << "/" << c.container;
}

// Bit rates (kbit/s) of the 2-second windows, one second apart, that follow the first key frame.
std::vector<double> windowRates(const std::vector<enctest::VideoPacket>& packets, double& end)
{
    std::vector<double> rates;
    end = packets.empty() ? 0 : packets.back().time + 1.0 / Fps;
    if (packets.size() < 2)
        return rates;
    const double eps = 1e-3;
    for (double start = packets.front().time + 1.0 / Fps; start + 2.0 <= end + eps; start += 1.0) {
        long long bytes = 0;
        for (size_t i = 1; i < packets.size(); ++i)
            if (packets[i].time >= start - eps && packets[i].time < start + 2.0 - eps)
                bytes += packets[i].size;
        rates.push_back(double(bytes) * 8.0 / 2.0 / 1000.0);
    }
    return rates;
}

class VideoBitRate : public ::testing::TestWithParam<CodecCase> {};

TEST_P(VideoBitRate, HoldsTheSetRateOnEasyAndBusyPictures)
{
    const CodecCase c = GetParam();
    for (enctest::RateContent content :
         {enctest::RateContent::Still, enctest::RateContent::Moving, enctest::RateContent::Busy}) {
        SCOPED_TRACE(enctest::rateContentName(content));
        auto dir = tqtest::scratchDir();
        CodecPreset* preset = enctest::makePreset(c.container, c.codec, c.audio, Width, Height, Fps, dir->path());
        preset->videoCodec()->bitRate = c.bitRate;
        auto run = enctest::runEncoder({preset}, Frames, 1, {}, 1000, 20000, 0,
                                       [content](int f) { return enctest::rateContent(content, Width, Height, f); });
        ASSERT_EQ(run.result, 0);
        EXPECT_EQ(run.laterFailures, 0);
        ASSERT_EQ(run.files.size(), 1);
        const auto packets = enctest::videoPackets(run.files[0]);
        // every frame given reaches the file: the rate is held by the quantiser alone
        ASSERT_EQ(packets.size(), size_t(Frames));
        EXPECT_TRUE(packets.front().key);
        double end = 0;
        const std::vector<double> rates = windowRates(packets, end);
        EXPECT_NEAR(end - packets.front().time, Frames / Fps, 0.05);
        const double ceiling = content == enctest::RateContent::Busy ? c.busyRatio : Tolerance;
        ASSERT_GE(rates.size(), 3u);
        std::string line;
        double sum = 0;
        for (double r : rates) {
            line += " " + std::to_string(int(r));
            sum += r;
            EXPECT_LE(r, c.bitRate * ceiling) << "windows:" << line;
        }
        std::printf("[ rate     ] %s %s %s: %zu packets, windows%s kbit/s (set %d)\n", c.codec, c.container,
                    enctest::rateContentName(content), packets.size(), line.c_str(), c.bitRate);
        // busy pictures use the rate they are given, they are not starved
        if (content == enctest::RateContent::Busy) {
            EXPECT_GE(sum / double(rates.size()), c.bitRate * 0.7) << "windows:" << line;
        }
        if (*c.audio) {
            auto p = enctest::probe(run.files[0]);
            EXPECT_EQ(p.value("streams"), "2");
            EXPECT_NEAR(p.value("format.duration").toDouble(), Frames / Fps, 0.3);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, VideoBitRate,
                         ::testing::Values(CodecCase{"X264", "mp4", "AAC", 500}, CodecCase{"H264", "mp4", "AAC", 500, 1.6},
                                           CodecCase{"H264", "mkv", "AAC", 500, 1.6}, CodecCase{"VP8", "webm", "", 500},
                                           CodecCase{"VP9", "webm", "", 500}, CodecCase{"MJPEG", "avi", "PCM", 8000}),
                         [](const ::testing::TestParamInfo<CodecCase>& info) {
                             std::string n = std::string(info.param.codec) + "_" + info.param.container;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

} // namespace

namespace {

// Two recordings sharing one OpenH264 codec on busy pictures: every frame reaches both files
// through their packet queues, so each keeps its time and its sound, and each holds the rate
// once the pictures are softened (the first window: the second before).
TEST(VideoBitRateShared, EveryFrameReachesEveryFile)
{
    auto dirA = tqtest::scratchDir();
    auto dirB = tqtest::scratchDir();
    CodecPreset* a = enctest::makePreset("mp4", "H264", "AAC", Width, Height, Fps, dirA->path());
    CodecPreset* b = enctest::makePreset("mkv", "H264", "MP3", Width, Height, Fps, dirB->path());
    for (CodecPreset* p : {a, b})
        p->videoCodec()->bitRate = 500;
    auto run = enctest::runEncoder({a, b}, Frames, 1, {}, 1000, 20000, 0, [](int f) {
        return enctest::rateContent(enctest::RateContent::Busy, Width, Height, f);
    });
    ASSERT_EQ(run.result, 0);
    EXPECT_EQ(run.sharedEncoders, 1);
    ASSERT_EQ(run.files.size(), 2);
    for (const QString& file : run.files) {
        SCOPED_TRACE(file.toStdString());
        const auto packets = enctest::videoPackets(file);
        ASSERT_EQ(packets.size(), size_t(Frames)); // no frame let go for the rate
        double end = 0;
        const std::vector<double> rates = windowRates(packets, end);
        for (size_t i = 0; i < rates.size(); ++i)
            EXPECT_LE(rates[i], 500 * (i == 0 ? 1.6 : Tolerance)) << "window " << i;
        EXPECT_NEAR(end - packets.front().time, Frames / Fps, 0.05);
        auto p = enctest::probe(file);
        EXPECT_NEAR(p.value("format.duration").toDouble(), Frames / Fps, 0.3);
    }
}

} // namespace

namespace {

// MJPEG set below what its coarsest quantiser needs for busy pictures: the recording goes on at
// the least the codec can do, and the rate control's complaint about every frame reaches the log
// once, then as a count, not 25 times a second.
TEST(VideoBitRateShared, UnreachableMjpegRateIsReportedOnce)
{
    tqtest::LogCapture log;
    auto dir = tqtest::scratchDir();
    CodecPreset* preset = enctest::makePreset("avi", "MJPEG", "", 320, 180, Fps, dir->path());
    preset->videoCodec()->bitRate = 100;
    auto run = enctest::runEncoder({preset}, 50, 1, {}, 1000, 20000, 0, [](int f) {
        return enctest::rateContent(enctest::RateContent::Busy, 320, 180, f);
    });
    ASSERT_EQ(run.result, 0);
    ASSERT_EQ(run.files.size(), 1);
    EXPECT_EQ(enctest::probe(run.files[0]).value("stream.0.nb_read_frames"), "50");
    EXPECT_GE(tqtest::LogCapture::count(QtWarningMsg, "rc buffer underflow"), 1);
    EXPECT_LE(tqtest::LogCapture::count(QtWarningMsg, "rc buffer underflow"), 2);
    EXPECT_TRUE(tqtest::LogCapture::contains("more times"));
}

} // namespace
