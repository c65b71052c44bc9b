/*
 * Feeds blocks of 8-bit and 16-bit samples to VolumeMeter and checks the levels and held peaks it
 * reports. The tone helpers build sample blocks, and expectedLevel turns a linear peak into the
 * level the meter should give. Most tests run a block through computeWavePeaks and then read it
 * back with getVolumeMeter; others call the per-layout peak functions and the rounding helper
 * directly. Peak decay depends on time, so that test replaces the clock and moves it by hand.
 */
#include "libkinetengine/audio/VolumeMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Interleaved 16-bit sine tones, one amplitude (0..1 of full scale) per channel.
std::vector<int16_t> tone16(int frames, std::vector<double> amplitudes, double hz = 1000.0, double rate = 48000.0)
{
    // At the default pitch and rate a period is 48 samples, so frame 12 lands on the crest.
    // Amplitude 0.5 gives 16383.5 there, which lround takes away from zero to 16384, hence the
    // 16384 in the expected values. Amplitudes above 1 would overflow the int16_t cast.
    const size_t ch = amplitudes.size();
    std::vector<int16_t> out(size_t(frames) * ch);
    for (int i = 0; i < frames; ++i)
        for (size_t c = 0; c < ch; ++c)
            out[size_t(i) * ch + c] = int16_t(std::lround(amplitudes[c] * 32767.0 * std::sin(2 * M_PI * hz * i / rate)));
    return out;
}

// Unsigned 8-bit samples centred on 128, which is silence. Full amplitude spans 1 to 255, so the
// cast can't wrap; amplitude 0.5 swings 64 either way, from 64 to 192.
std::vector<uint8_t> tone8(int frames, double amplitude)
{
    std::vector<uint8_t> out(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        out[size_t(i)] = uint8_t(128 + std::lround(amplitude * 127.0 * std::sin(2 * M_PI * 1000.0 * i / 48000.0)));
    return out;
}

double expectedLevel(double linearPeak)
{
    // Keeps log10 away from zero; a peak this small lies far below the -40 dB floor anyway.
    if (linearPeak < 0.0001)
        return 0.0;
    // Maps -40..0 dB linearly onto 0..1. Half of full scale is about -6.02 dB, so 1 - 6.02 / 40 =
    // 0.849485; anything under -40 dB is clamped to 0.
    return std::max(0.0, 1.0 + 20.0 * std::log10(linearPeak) / 40.0);
}

TEST(VolumeMeter, NewMeterReportsHalfLevelsTakenAsPeaks)
{
    VolumeMeter m;
    m.setClock([] { return qint64(5000); });
    float l = -1, r = -1, lp = -1, rp = -1;
    m.getVolumeMeter(l, r, lp, rp);
    EXPECT_FLOAT_EQ(l, 0.5f);
    EXPECT_FLOAT_EQ(r, 0.5f);
    EXPECT_FLOAT_EQ(lp, 0.5f);
    EXPECT_FLOAT_EQ(rp, 0.5f);
}

TEST(VolumeMeter, SixteenBitLevelsOnTonesAndEdgeValues)
{
    struct Case {
        const char* name;
        std::vector<int16_t> samples;
        unsigned channels;
        double left, right;
    };
    const std::vector<int16_t> minimum{0, -32768, 100, 0};
    const std::vector<int16_t> half{16384, -100, 0, 0};
    const std::vector<int16_t> quiet{327, -327, 12, 0};
    // 327 / 32768 is about -40.02 dB, just past the floor, so the level must be exactly clamped
    // and not slightly negative.
    const Case cases[] = {
        {"full-scale negative sample", minimum, 1, 1.0, 1.0},
        {"peak 16384, about -6 dB", half, 1, 0.849485, 0.849485},
        {"peak 327, just under -40 dB", quiet, 1, 0.0, 0.0},
        {"silence", std::vector<int16_t>(64, 0), 2, 0.0, 0.0},
        {"stereo tone, 0.5 and 0.1", tone16(480, {0.5, 0.1}), 2, expectedLevel(16384.0 / 32768.0), expectedLevel(3277.0 / 32768.0)},
        {"mono tone, full scale", tone16(480, {1.0}), 1, expectedLevel(32767.0 / 32768.0), expectedLevel(32767.0 / 32768.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VolumeMeter m;
        // The last argument counts frames, not samples: 64 stereo samples are passed as 32. Mono
        // cases expect the same level on both sides.
        m.computeWavePeaks(c.samples.data(), 16, c.channels, unsigned(c.samples.size() / c.channels));
        float l, r, lp, rp;
        m.setClock([] { return qint64(1); });
        m.getVolumeMeter(l, r, lp, rp);
        EXPECT_NEAR(l, c.left, 1e-3);
        EXPECT_NEAR(r, c.right, 1e-3);
    }
}

TEST(VolumeMeter, EightBitLevels)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> samples;
        unsigned channels;
        double left, right;
    };
    const Case cases[] = {
        {"all 128 is silence", std::vector<uint8_t>(100, 128), 1, 0.0, 0.0},
        {"0 is full scale", {128, 0, 130}, 1, 1.0, 1.0},
        {"255 is 127/128", {255, 128}, 1, expectedLevel(127.0 / 128.0), expectedLevel(127.0 / 128.0)},
        {"left loud, right silent", {0, 128, 128, 128}, 2, 1.0, 0.0},
        {"tone at half scale", tone8(480, 0.5), 1, expectedLevel(64.0 / 128.0), expectedLevel(64.0 / 128.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VolumeMeter m;
        m.computeWavePeaks(c.samples.data(), 8, c.channels, unsigned(c.samples.size() / c.channels));
        float l, r, lp, rp;
        m.getVolumeMeter(l, r, lp, rp);
        EXPECT_NEAR(l, c.left, 1e-3);
        EXPECT_NEAR(r, c.right, 1e-3);
    }
}

TEST(VolumeMeter, UnsupportedLayoutsAndEmptyBlocksGiveZero)
{
    // Loud data, so that a zero reading can't come from the samples themselves. Its 128 bytes
    // cover the largest layout below, 16 bits by 6 channels by 8 frames, which is 96 bytes.
    const std::vector<int16_t> loud(64, 30000);
    struct Case {
        unsigned bits, channels, frames;
    };
    const Case cases[] = {{24, 2, 8}, {16, 6, 8}, {32, 1, 8}, {8, 3, 8}, {16, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.channels << " channels, " << c.frames << " frames");
        VolumeMeter m;
        m.computeWavePeaks(loud.data(), c.bits, c.channels, c.frames);
        // A new meter reads 0.5 and these start at -1, so a 0 shows that the call itself cleared
        // the levels.
        float l = -1, r = -1, lp, rp;
        m.getVolumeMeter(l, r, lp, rp);
        EXPECT_EQ(l, 0.0f);
        EXPECT_EQ(r, 0.0f);
    }
    VolumeMeter m;
    m.computeWavePeaks(nullptr, 16, 2, 10); // no data: nothing read
    float l = -1, r = -1, lp, rp;
    m.getVolumeMeter(l, r, lp, rp);
    EXPECT_EQ(l, 0.0f);
}

TEST(VolumeMeter, LinearPeaksPerLayout)
{
    // Distances from the centre are 0, 128, 72 and 0. Mono takes the largest for both outputs,
    // while stereo splits them into left 0, 72 and right 128, 0. These functions return linear
    // peaks, not the dB-scaled levels.
    const uint8_t u8[] = {128, 0, 200, 128};
    const int16_t s16[] = {-32768, 1000, 16384, -2000};
    float a, b;
    VolumeMeter::computeWavePeaks_8M(u8, 4, a, b);
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(b, 1.0f);
    VolumeMeter::computeWavePeaks_8S(u8, 2, a, b);
    EXPECT_FLOAT_EQ(a, 72.0f / 128.0f); // left: 128, 200
    EXPECT_FLOAT_EQ(b, 1.0f); // right: 0, 128
    VolumeMeter::computeWavePeaks_16M(s16, 4, a, b);
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(b, 1.0f);
    VolumeMeter::computeWavePeaks_16S(s16, 2, a, b);
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(b, 2000.0f / 32768.0f);
}

TEST(VolumeMeter, PeakHoldFallsByATenthPerSecondWhileTheLevelDropsAtOnce)
{
    VolumeMeter m;
    qint64 now = 10000;
    // Captured by reference, so assigning to now moves the meter's time.
    m.setClock([&now] { return now; });
    const std::vector<int16_t> loud(32, -32768);
    const std::vector<int16_t> silent(32, 0);
    float l, r, lp, rp;

    m.computeWavePeaks(loud.data(), 16, 2, 16);
    // This read sets the held peak at time 10000, from which the fall below is counted: at 12500
    // it is 1 - 0.1 * 2.5 = 0.75.
    m.getVolumeMeter(l, r, lp, rp);
    EXPECT_FLOAT_EQ(l, 1.0f);
    EXPECT_FLOAT_EQ(lp, 1.0f);

    m.computeWavePeaks(silent.data(), 16, 2, 16);
    struct Step {
        qint64 at;
        float peak;
    };
    // once the fallen peak is below the silent level, that level (0) is held instead
    const Step steps[] = {{10000, 1.0f}, {11000, 0.9f}, {12500, 0.75f}, {20000, 0.0f}, {29000, 0.0f}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        now = s.at;
        m.getVolumeMeter(l, r, lp, rp);
        EXPECT_EQ(l, 0.0f);
        EXPECT_EQ(r, 0.0f);
        EXPECT_NEAR(lp, s.peak, 1e-5);
        EXPECT_NEAR(rp, s.peak, 1e-5);
    }

    // a level above the fallen peak becomes the new peak
    const std::vector<int16_t> half(32, 16384);
    m.computeWavePeaks(half.data(), 16, 2, 16);
    now = 30000;
    m.getVolumeMeter(l, r, lp, rp);
    EXPECT_NEAR(lp, 0.849485f, 1e-4);
    // A second's fall alone would leave about 0.749, but the held peak can't drop below the
    // current level.
    now = 31000;
    m.getVolumeMeter(l, r, lp, rp);
    EXPECT_NEAR(lp, 0.849485f, 1e-4); // the level still equals the peak it set
}

TEST(VolumeMeter, RoundToIntFastRoundsHalfToEven)
{
    struct Case {
        float x;
        int expected;
    };
    // Exact halves go to the even neighbour: 0.5 gives 0, while 1.5 and 2.5 both give 2. The
    // negative cases mirror this, which tells it apart from truncation and from rounding halves
    // away from zero.
    const Case cases[] = {{0.0f, 0},     {0.4f, 0},       {0.5f, 0},       {1.5f, 2},
                          {2.5f, 2},     {3.7f, 4},       {-0.5f, 0},      {-1.5f, -2},
                          {-2.5f, -2},   {-3.7f, -4},     {1000000.4f, 1000000}, {-4194303.0f, -4194303}};
    for (const Case& c : cases)
        EXPECT_EQ(VolumeMeter::roundToIntFast(c.x), c.expected) << c.x;
}

} // namespace
