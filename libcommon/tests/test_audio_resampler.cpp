/*
 * Pushes raw sample blocks through AudioResampler and measures what comes back. A test fills an
 * AudioInfo, calls initialize, then calls resample with input plane pointers and a frame count;
 * that call hands back output pointers, a frame count and a delay. When the rate changes, the
 * filter holds samples between calls, so totals are taken over a run of blocks, and a call with
 * null planes and zero frames drains the rest. The last test compares the output with that of the
 * ffmpeg tool, which has to be runnable for it to pass.
 */
#include "libcommon/convert/AudioResampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Interleaved signed 16-bit sine of the given channels.
std::vector<short> sineS16(unsigned int frames, int channels, double freq, double rate, double amplitude,
                           unsigned int offset = 0)
{
    std::vector<short> s(frames * channels);
    for (unsigned int i = 0; i < frames; ++i) {
        // The offset is in frames and shifts the phase, so a block made with offset 1024 carries
        // on where a 1024-frame block with offset 0 stopped. Without it each block would start
        // again at phase 0, and the jumps would disturb a level measured across blocks.
        const double v = amplitude * std::sin(2.0 * M_PI * freq * (i + offset) / rate);
        for (int c = 0; c < channels; ++c)
            s[i * channels + c] = static_cast<short>(std::lround(v * 32767.0));
    }
    return s;
}

} // namespace

// The channel count is the number of bits set in the mask: 0x10F has four low bits and one high
// bit, which makes 5. Values 1 to 10 are known; 0, 11 and -1 lie just outside and must give a zero
// mask and no channels.
TEST(AudioResamplerLayouts, MasksAndChannelCountsOfEveryValue)
{
    struct Case {
        int layout;
        uint64_t mask;
        int channels;
    } cases[] = {
        {1, 0x4, 1},   {2, 0x3, 2},   {3, 0x103, 3}, {4, 0x33, 4}, {5, 0x10F, 5}, {6, 0x60F, 6},
        {7, 0x3F, 6},  {8, 0x63F, 8}, {9, 0xFF, 8},  {10, 0x7, 3}, {0, 0, 0},      {11, 0, 0},
        {-1, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AudioResampler::channelMask(c.layout), c.mask) << c.layout;
        EXPECT_EQ(AudioResampler::channelCount(c.layout), c.channels) << c.layout;
    }
    EXPECT_TRUE(AudioResampler::monoUpmixGains(1).empty());
    EXPECT_TRUE(AudioResampler::monoUpmixGains(9).empty());
    // The row for value 7 has seven gains although channelCount(7) is 6, so the length of a row
    // can't stand in for the channel count.
    EXPECT_EQ(AudioResampler::monoUpmixGains(7), (std::vector<double>{1, 1, 1, 0, 1, 1, 1}));
}

TEST(AudioResamplerConvert, StereoS16At48kToFloatPlanarAt44k1)
{
    AudioResampler r(AudioFloatPlanar, 44100, LayoutStereo);
    EXPECT_FALSE(r.isInitialized());
    AudioInfo in; // 48000 Hz, s16, stereo
    ASSERT_TRUE(r.initialize(&in));
    EXPECT_EQ(r.outputPlanes(), 2);

    const unsigned int block = 1024;
    unsigned long long total = 0;
    double sumSquares = 0.0;
    unsigned long long measured = 0;
    // Starts at 1 so that the later check for 0 passes only if the first call really wrote the
    // delay.
    unsigned long long firstDelay = 1;
    for (int b = 0; b < 40; ++b) {
        std::vector<short> s = sineS16(block, 2, 1000.0, 48000.0, 0.5, b * block);
        // Interleaved input is a single plane holding both channels, while the planar output sets
        // one pointer per channel.
        const unsigned char* planes[1] = {reinterpret_cast<const unsigned char*>(s.data())};
        unsigned char* out[8] = {};
        unsigned int frames = 0;
        unsigned long long delay = 0;
        ASSERT_TRUE(r.resample(out, &frames, &delay, planes, block));
        if (b == 0) {
            firstDelay = delay;
            EXPECT_GE(r.bufferFrames(), 941); // 1024 * 44100 / 48000 rounded up, no delay yet
        }
        ASSERT_NE(out[0], nullptr);
        ASSERT_NE(out[1], nullptr);
        const float* left = reinterpret_cast<const float*>(out[0]);
        const float* right = reinterpret_cast<const float*>(out[1]);
        for (unsigned int i = 0; i < frames; ++i) {
            // Both input channels carry the same samples, so the outputs must agree. Swapped
            // channels would not show here.
            ASSERT_FLOAT_EQ(left[i], right[i]);
            // total counts the frames of earlier blocks, so total + i is the position in the whole
            // output. At about 941 frames a block, measuring starts in the third block.
            if (total + i > 2000) { // past the filter's start-up
                sumSquares += double(left[i]) * left[i];
                ++measured;
            }
        }
        total += frames;
    }
    EXPECT_EQ(firstDelay, 0u);
    // 40 blocks at 48 kHz make 37632 frames at 44.1 kHz, less what the filter still holds.
    EXPECT_GT(total, 37632u - 64u);
    // The run ends without a drain, so the total may fall short of 40 * 1024 * 44100 / 48000 =
    // 37632 but must not pass it.
    EXPECT_LE(total, 37632u);
    // A 1 kHz sine keeps its amplitude: RMS of 0.5 / sqrt(2).
    EXPECT_NEAR(std::sqrt(sumSquares / measured), 0.5 / std::sqrt(2.0), 0.005);
}

// Input and output both run at 48000 Hz, so one frame in gives one frame out and the expected
// floats follow from the scale alone. Signed integers are divided by half their range: 16384 /
// 32768 = 0.5 and -2^29 / 2^31 = -0.25.
TEST(AudioResamplerConvert, SampleFormatsAtTheSameRate)
{
    struct Case {
        int in; // an AudioFormat value, or one outside the enumeration
        std::vector<unsigned char> bytes; // one stereo frame in the input format
        float left, right;
    };
    std::vector<Case> cases;
    {
        short s[2] = {16384, -32768};
        std::vector<unsigned char> b(4);
        // The sample is copied byte for byte in the machine's own order, because the resampler
        // takes its input through a byte pointer whatever the format.
        std::memcpy(b.data(), s, 4);
        cases.push_back({AudioS16, b, 0.5f, -1.0f});
    }
    {
        int32_t s[2] = {1 << 30, -(1 << 29)};
        std::vector<unsigned char> b(8);
        std::memcpy(b.data(), s, 8);
        cases.push_back({AudioS32, b, 0.5f, -0.25f});
    }
    // Unsigned 8-bit has its zero at 128: (192 - 128) / 128 = 0.5 and (64 - 128) / 128 = -0.5.
    cases.push_back({AudioU8, {192, 64}, 0.5f, -0.5f});
    {
        float s[2] = {0.25f, -0.75f};
        std::vector<unsigned char> b(8);
        std::memcpy(b.data(), s, 8);
        cases.push_back({AudioFloat, b, 0.25f, -0.75f});
    }
    // Any value outside 0..7 is taken as signed 16-bit.
    {
        short s[2] = {8192, 8192};
        std::vector<unsigned char> b(4);
        std::memcpy(b.data(), s, 4);
        cases.push_back({42, b, 0.25f, 0.25f});
    }
    for (const Case& c : cases) {
        AudioResampler r(AudioFloat, 48000, LayoutStereo);
        AudioInfo in;
        in.format = c.in;
        ASSERT_TRUE(r.initialize(&in)) << c.in;
        EXPECT_EQ(r.outputPlanes(), 1);
        const unsigned char* planes[1] = {c.bytes.data()};
        unsigned char* out[8] = {};
        unsigned int frames = 0;
        unsigned long long delay = 0;
        ASSERT_TRUE(r.resample(out, &frames, &delay, planes, 1));
        ASSERT_EQ(frames, 1u) << c.in;
        // Packed output is one plane with the channels side by side, so f[0] is left and f[1] is
        // right.
        const float* f = reinterpret_cast<const float*>(out[0]);
        EXPECT_NEAR(f[0], c.left, 1e-4) << c.in;
        EXPECT_NEAR(f[1], c.right, 1e-4) << c.in;
    }
}

// A row lists one gain per output channel, so its length is also the expected channel and plane
// count. Gains are 0 or 1, with no scaling for the number of channels: 0.25 in gives 0.25 on each
// of the four planes of LayoutQuad.
TEST(AudioResamplerConvert, MonoUpmixPutsTheSignalOnTheChannelsOfEachRow)
{
    struct Case {
        ChannelLayout layout;
        std::vector<float> gains;
    } cases[] = {
        {LayoutStereo, {1, 1}},
        {Layout2_1, {1, 1, 0}},
        {LayoutQuad, {1, 1, 1, 1}},
        {Layout4_1, {1, 1, 1, 0, 1}},
        {Layout5_1, {1, 1, 1, 1, 1, 1}},     // LFE included
        {Layout5_1Back, {1, 1, 1, 1, 1, 1}},
        {Layout7_1, {1, 1, 1, 0, 1, 1, 1, 1}}, // all but the LFE
        {Layout7_1Wide, {1, 1, 1, 0, 1, 1, 1, 1}},
        {LayoutSurround, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        AudioResampler r(AudioFloatPlanar, 48000, c.layout);
        AudioInfo in;
        in.format = AudioFloat;
        in.layout = LayoutMono;
        ASSERT_TRUE(r.initialize(&in)) << c.layout;
        ASSERT_EQ(r.outputChannels(), static_cast<int>(c.gains.size()));
        ASSERT_EQ(r.outputPlanes(), static_cast<int>(c.gains.size()));
        std::vector<float> mono(64, 0.25f);
        const unsigned char* planes[1] = {reinterpret_cast<const unsigned char*>(mono.data())};
        unsigned char* out[8] = {};
        unsigned int frames = 0;
        unsigned long long delay = 0;
        ASSERT_TRUE(r.resample(out, &frames, &delay, planes, 64));
        ASSERT_EQ(frames, 64u);
        for (size_t ch = 0; ch < c.gains.size(); ++ch) {
            const float* p = reinterpret_cast<const float*>(out[ch]);
            // The input is constant, so one sample from inside the block stands for the whole
            // plane.
            EXPECT_NEAR(p[10], 0.25f * c.gains[ch], 1e-6) << "layout " << c.layout << " channel " << ch;
        }
    }
}

TEST(AudioResamplerErrors, RefusedSetupsAndCallsWithoutState)
{
    struct Case {
        const char* name;
        int rate, layout;
        ChannelLayout outLayout;
    } cases[] = {
        {"unknown input layout", 48000, 0, LayoutStereo},
        {"unknown output layout", 48000, 2, static_cast<ChannelLayout>(12)},
        {"zero rate", 0, 2, LayoutStereo},
        {"negative rate", -44100, 2, LayoutStereo},
    };
    for (const Case& c : cases) {
        AudioResampler r(AudioS16, 44100, c.outLayout);
        AudioInfo in;
        in.sampleRate = c.rate;
        in.layout = c.layout;
        EXPECT_FALSE(r.initialize(&in)) << c.name;
        EXPECT_FALSE(r.isInitialized()) << c.name;
        unsigned char* out[8] = {};
        unsigned int frames = 0;
        unsigned long long delay = 0;
        // Null planes with zero frames would drain a resampler that is set up. Without state the
        // same call must report failure.
        EXPECT_FALSE(r.resample(out, &frames, &delay, nullptr, 0)) << c.name;
        // Usable again after a good initialise.
        AudioResampler good(AudioS16, 44100, LayoutStereo);
        AudioInfo ok;
        EXPECT_TRUE(good.initialize(&ok));
    }
    AudioResampler r(AudioS16, 44100, LayoutStereo);
    // A null description is refused, and the same object must still accept a good one right
    // afterwards.
    EXPECT_FALSE(r.initialize(nullptr));
    AudioInfo ok;
    ASSERT_TRUE(r.initialize(&ok));
    r.destroy();
    EXPECT_FALSE(r.isInitialized());
    // destroy also resets the capacity, so it is the one step in these tests that makes
    // bufferFrames fall.
    EXPECT_EQ(r.bufferFrames(), 0);
}

TEST(AudioResamplerConvert, BufferGrowsButNeverShrinksAndDrainReturnsTheTail)
{
    AudioResampler r(AudioS16, 44100, LayoutStereo);
    AudioInfo in;
    ASSERT_TRUE(r.initialize(&in));
    unsigned char* out[8] = {};
    unsigned int frames = 0;
    unsigned long long delay = 0;
    std::vector<short> big = sineS16(4800, 2, 440.0, 48000.0, 0.3);
    const unsigned char* planes[1] = {reinterpret_cast<const unsigned char*>(big.data())};
    ASSERT_TRUE(r.resample(out, &frames, &delay, planes, 4800));
    // 4800 frames at 48 kHz need 4800 * 44100 / 48000 = 4410 output frames. The next call needs
    // only about 441, and the capacity must stay as it was.
    const int capacity = r.bufferFrames();
    EXPECT_GE(capacity, 4410);
    // planes still points at the start of big, so this call reads its first 480 frames again.
    ASSERT_TRUE(r.resample(out, &frames, &delay, planes, 480));
    EXPECT_EQ(r.bufferFrames(), capacity);
    EXPECT_GT(delay, 0u); // the filter holds samples now
    ASSERT_TRUE(r.resample(out, &frames, &delay, nullptr, 0)); // drain
    EXPECT_GT(frames, 0u);
}

#include "testsupport/MediaFixtures.h"

#include <QFile>

namespace {

QByteArray readAll(const QString& path)
{
    // A file that can't be opened reads as empty, which the size checks in the test turn into a
    // failure before the data is used.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(AudioResamplerReference, MatchesTheFfmpegToolOverASecondOfStereo)
{
    auto dir = tqtest::scratchDir();
    const QString in = dir->filePath("in.s16");
    const QString ref = dir->filePath("ref.f32");
    // The two channels get different gains and opposite signs, so swapped channels or a lost sign
    // would show up in the comparison.
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=997:sample_rate=48000:duration=1", "-af",
                                "pan=stereo|c0=0.8*c0|c1=-0.5*c0", "-f", "s16le", "-c:a", "pcm_s16le", in}));
    // Raw samples have no header, so format, rate and channel count are given again and must match
    // what the first command wrote.
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "s16le", "-ar", "48000", "-ac", "2", "-i", in, "-af", "aresample=44100",
                                "-f", "f32le", "-c:a", "pcm_f32le", ref}));
    const QByteArray input = readAll(in);
    const QByteArray expected = readAll(ref);
    // One second is 48000 frames of two 16-bit samples, 4 bytes a frame. The reference holds
    // floats, 8 bytes a frame, for about 44100 frames.
    ASSERT_EQ(input.size(), 48000 * 4);
    ASSERT_GT(expected.size(), 44000 * 8);

    AudioResampler r(AudioFloat, 44100, LayoutStereo);
    AudioInfo info;
    ASSERT_TRUE(r.initialize(&info));
    std::vector<float> ours;
    // Feeds one block and appends the result to ours. The samples are copied at once because the
    // next call may write over the same output buffer. A failed ASSERT in here leaves the lambda,
    // not the test, so the loop below would go on with the next block.
    auto take = [&](const unsigned char* const* planes, unsigned int frames) {
        unsigned char* out[8] = {};
        unsigned int produced = 0;
        unsigned long long delay = 0;
        ASSERT_TRUE(r.resample(out, &produced, &delay, planes, frames));
        const float* f = reinterpret_cast<const float*>(out[0]);
        ours.insert(ours.end(), f, f + produced * 2);
    };
    const unsigned int total = input.size() / 4;
    // A block of 1000 frames is worth 918.75 output frames, so the resampler has to carry a
    // fraction from call to call.
    for (unsigned int at = 0; at < total; at += 1000) { // blocks that do not divide the rates evenly
        const unsigned char* planes[1] = {reinterpret_cast<const unsigned char*>(input.constData()) + at * 4};
        take(planes, std::min(1000u, total - at));
    }
    take(nullptr, 0); // drain the filter's tail
    const float* theirs = reinterpret_cast<const float*>(expected.constData());
    // n counts floats, not frames, so the difference of 2 allowed below is one stereo frame.
    const size_t n = expected.size() / 4;
    ASSERT_NEAR(static_cast<double>(ours.size()), static_cast<double>(n), 2.0);
    float worst = 0.0f;
    for (size_t i = 0; i < std::min(n, ours.size()); ++i)
        worst = std::max(worst, std::fabs(ours[i] - theirs[i]));
    EXPECT_LT(worst, 1e-4f);
}
