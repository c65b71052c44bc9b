#include "libcommon/audio/AudioMonitor.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

using Routines = AudioMonitor::Routines;

std::vector<unsigned char> stereoBlock(const std::vector<short>& samples)
{
    std::vector<unsigned char> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

std::vector<short> samplesOf(const std::vector<unsigned char>& bytes)
{
    std::vector<short> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
}

// Runs one planar block of ones through every channel and returns the resulting samples.
std::vector<std::vector<float>> processOnes(AudioMonitor& m, unsigned int frames)
{
    std::vector<std::vector<float>> data(m.channels(), std::vector<float>(frames, 1.0f));
    std::vector<float*> ptrs;
    for (auto& d : data)
        ptrs.push_back(d.data());
    m.process(ptrs.data(), frames, 0);
    return data;
}

// A monitor whose fade-in has been consumed, so the next block runs at its steady gains.
std::unique_ptr<AudioMonitor> settledMonitor(Routines r, unsigned short channels, float gain, float pan)
{
    AudioMonitor::setDefaultRoutines(r);
    std::unique_ptr<AudioMonitor> m(new AudioMonitor(channels, gain, pan));
    AudioMonitor::setDefaultRoutines(Routines::Automatic);
    processOnes(*m, 8);
    return m;
}

class AudioMonitorRoutines : public ::testing::TestWithParam<Routines> {
};

} // namespace

TEST(AudioMonitorPanLaw, ChannelGainsKeepPowerAndCentreWindow)
{
    struct Case {
        float gain, pan, left, right;
    } cases[] = {
        {1.0f, -1.0f, 1.41421f, 0.0f},    {1.0f, 1.0f, 0.0f, 1.41421f},   {1.0f, 0.0f, 1.0f, 1.0f},
        {1.0f, 0.002f, 1.0f, 1.0f},       {1.0f, -0.002f, 1.0f, 1.0f},    {1.0f, -0.5f, 1.30656f, 0.54120f},
        {1.0f, 0.5f, 0.54120f, 1.30656f}, {0.5f, -1.0f, 0.70711f, 0.0f},  {2.0f, 0.0f, 2.0f, 2.0f},
    };
    for (const Case& c : cases) {
        float l = -1, r = -1;
        AudioMonitor::panGains(c.gain, c.pan, &l, &r);
        EXPECT_NEAR(l, c.left, 1e-5) << "pan " << c.pan;
        EXPECT_NEAR(r, c.right, 1e-5) << "pan " << c.pan;
        if (std::fabs(c.pan) > 0.01f) { // power is constant away from the centre window
            EXPECT_NEAR(l * l + r * r, 2.0f * c.gain * c.gain, 1e-4);
        }
    }
}

TEST_P(AudioMonitorRoutines, SteadyBlocksApplyPanAndGainPerChannel)
{
    struct Case {
        unsigned short channels;
        float gain, pan;
        std::vector<float> expected;
    } cases[] = {
        {2, 1.0f, -1.0f, {1.41421f, 0.0f}},
        {2, 1.0f, -0.5f, {1.30656f, 0.54120f}},
        {2, 0.5f, 0.0f, {0.5f, 0.5f}},
        {3, 1.0f, -1.0f, {1.41421f, 0.0f, 1.0f}},
        {4, 1.0f, 0.5f, {0.54120f, 1.30656f, 0.54120f, 1.30656f}},
        {1, 0.25f, -1.0f, {0.25f}},
    };
    for (const Case& c : cases) {
        auto m = settledMonitor(GetParam(), c.channels, c.gain, c.pan);
        auto out = processOnes(*m, 11); // odd length: unaligned remainder in the vector loops
        for (unsigned short ch = 0; ch < c.channels; ++ch) {
            for (float v : out[ch])
                ASSERT_NEAR(v, c.expected[ch], 1e-5) << c.channels << " channels, channel " << ch;
            EXPECT_NEAR(m->currentGain(ch), c.expected[ch], 1e-5);
        }
    }
}

TEST_P(AudioMonitorRoutines, GainChangeRampsOverOneBlockThenHolds)
{
    const bool vector = GetParam() == Routines::Vector;
    auto m = settledMonitor(GetParam(), 2, 1.0f, 0.0f);
    ASSERT_EQ(m->vectorRoutines(), vector && SampleRoutines::processorHasSse());
    m->setGain(0.5f);

    alignas(16) float left[8];
    alignas(16) float right[8];
    std::fill(left, left + 8, 1.0f);
    std::fill(right, right + 8, 1.0f);
    float* buffers[2] = {left, right};
    // Scalar: 1.0, 0.875, 0.75, 0.625 over four frames. SSE: the gain is held over each aligned
    // group of four, so four frames stay at 1.0 and eight go 1.0 x4, 0.75 x4.
    const unsigned int frames = vector ? 8 : 4;
    m->process(buffers, frames, 0);
    const std::vector<float> expected = vector ? std::vector<float>{1, 1, 1, 1, 0.75f, 0.75f, 0.75f, 0.75f}
                                               : std::vector<float>{1.0f, 0.875f, 0.75f, 0.625f};
    for (unsigned int i = 0; i < frames; ++i) {
        EXPECT_NEAR(left[i], expected[i], 1e-6) << i;
        EXPECT_NEAR(right[i], expected[i], 1e-6) << i;
    }
    EXPECT_FLOAT_EQ(m->peak(0), 1.0f);

    auto after = processOnes(*m, 4);
    for (float v : after[0])
        EXPECT_FLOAT_EQ(v, 0.5f);
}

TEST_P(AudioMonitorRoutines, FirstBlockFadesInAndSameGainDoesNotRamp)
{
    AudioMonitor::setDefaultRoutines(GetParam());
    AudioMonitor m(2, 1.0f, 0.0f);
    AudioMonitor::setDefaultRoutines(Routines::Automatic);
    auto first = processOnes(m, 1);
    EXPECT_EQ(first[0][0], 0.0f);
    EXPECT_EQ(first[1][0], 0.0f);

    m.setGain(1.0f); // unchanged value: no ramp
    auto steady = processOnes(m, 4);
    for (float v : steady[0])
        EXPECT_EQ(v, 1.0f);

    m.reset(); // next block fades in from silence again
    EXPECT_EQ(m.value(0), 0.0f);
    auto faded = processOnes(m, 1);
    EXPECT_EQ(faded[0][0], 0.0f);
    EXPECT_EQ(m.previousGain(0), 0.0f);
}

TEST_P(AudioMonitorRoutines, SixteenBitBlocksRoundTripClampAndPublishPeaks)
{
    struct Case {
        const char* name;
        float gain;
        std::vector<short> in, out;
        float level0, level1;
    } cases[] = {
        {"unity", 1.0f, {16384, -16384}, {16384, -16384}, 0.500015f, 0.0f},
        {"most negative", 1.0f, {-32768, 32767}, {-32767, 32767}, 0.0f, 1.0f},
        {"double gain clamps", 2.0f, {20000, -20000, 100, -100}, {32767, -32767, 200, -200}, 1.220740f, 0.0f},
        {"half gain truncates", 0.5f, {3, -3, 1000, 7}, {1, -1, 500, 3}, 0.015259f, 0.000107f},
    };
    for (const Case& c : cases) {
        auto m = settledMonitor(GetParam(), 2, c.gain, 0.0f);
        auto block = stereoBlock(c.in);
        // Negative samples never raise a level: it starts each block at 0.
        m->processing(block.data(), static_cast<unsigned int>(block.size()));
        EXPECT_EQ(samplesOf(block), c.out) << c.name;
        EXPECT_NEAR(m->value(0), c.level0, 1e-5) << c.name;
        EXPECT_NEAR(m->value(1), c.level1, 1e-5) << c.name;
    }
}

TEST_P(AudioMonitorRoutines, EverySampleValueRoundTripsAtUnityGain)
{
    auto m = settledMonitor(GetParam(), 2, 1.0f, 0.0f);
    std::vector<short> samples;
    for (int v = -32768; v <= 32767; ++v) {
        samples.push_back(static_cast<short>(v));
        samples.push_back(static_cast<short>(-1 - v));
    }
    auto block = stereoBlock(samples);
    m->processing(block.data(), static_cast<unsigned int>(block.size()));
    const std::vector<short> out = samplesOf(block);
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(out[i], samples[i] == -32768 ? -32767 : samples[i]) << "sample " << samples[i];
    EXPECT_FLOAT_EQ(m->value(0), 1.0f);
    EXPECT_FLOAT_EQ(m->value(1), 1.0f);
}

TEST_P(AudioMonitorRoutines, SixteenBitStereoOnOtherChannelCounts)
{
    struct Case {
        unsigned short channels;
        float gain, pan;
        std::vector<short> out;
        float level0, level1;
    } cases[] = {
        // Mono: both samples through the single channel, whose level is the larger of the two.
        {1, 0.5f, 0.0f, {5000, 2000}, 0.152593f, 0.0f},
        // Six channels: left and right through channels 0 and 1 only.
        {6, 0.5f, 0.0f, {5000, 2000}, 0.152593f, 0.061037f},
        {6, 1.0f, -1.0f, {14142, 0}, 0.431593f, 0.0f},
    };
    for (const Case& c : cases) {
        auto m = settledMonitor(GetParam(), c.channels, c.gain, c.pan);
        auto block = stereoBlock({10000, 4000});
        m->processing(block.data(), 4);
        EXPECT_EQ(samplesOf(block), c.out) << c.channels;
        EXPECT_NEAR(m->value(0), c.level0, 1e-5) << c.channels;
        EXPECT_NEAR(m->value(1), c.level1, 1e-5) << c.channels;
    }
}

TEST_P(AudioMonitorRoutines, PartialTrailingFrameIsLeftAlone)
{
    auto m = settledMonitor(GetParam(), 2, 0.5f, 0.0f);
    std::vector<unsigned char> block = stereoBlock({1000, 2000, 3000});
    m->processing(block.data(), 6);
    EXPECT_EQ(samplesOf(block), (std::vector<short>{500, 1000, 3000}));
    m->processing(nullptr, 16); // no data: nothing happens
    m->processing(block.data(), 0);
    EXPECT_EQ(m->value(0), 0.0f);
}

TEST_P(AudioMonitorRoutines, BufferCountsOtherThanChannelsMapByModulo)
{
    // More buffers than channels: buffer k goes with channel k mod channels.
    {
        auto m = settledMonitor(GetParam(), 2, 1.0f, -1.0f);
        std::vector<std::vector<float>> data(3, std::vector<float>(4, 1.0f));
        float* ptrs[3] = {data[0].data(), data[1].data(), data[2].data()};
        m->process(ptrs, 4, 3);
        EXPECT_NEAR(data[0][3], 1.41421f, 1e-5);
        EXPECT_NEAR(data[1][3], 0.0f, 1e-6);
        EXPECT_NEAR(data[2][3], 1.41421f, 1e-5);
    }
    // Fewer buffers than channels: a shared buffer is scaled by each of its channels' gains.
    {
        auto m = settledMonitor(GetParam(), 3, 0.5f, 0.0f);
        std::vector<float> one(4, 1.0f);
        float* ptrs[1] = {one.data()};
        m->process(ptrs, 4, 1);
        EXPECT_NEAR(one[0], 0.125f, 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(ScalarAndVector, AudioMonitorRoutines,
                         ::testing::Values(Routines::Scalar, Routines::Vector),
                         [](const ::testing::TestParamInfo<Routines>& info) {
                             return info.param == Routines::Scalar ? "Scalar" : "Vector";
                         });

TEST(AudioMonitorVector, GainLoopMatchesScalarAtEveryOffsetAndLength)
{
    if (!SampleRoutines::processorHasSse())
        GTEST_SKIP() << "no SSE on this processor";
    const SampleRoutines::Set& s = SampleRoutines::scalar();
    const SampleRoutines::Set& v = SampleRoutines::vector();
    ASSERT_TRUE(v.vector);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    alignas(16) float a[64];
    alignas(16) float b[64];
    for (unsigned int offset = 0; offset < 4; ++offset) {
        for (unsigned int frames : {0u, 1u, 3u, 4u, 5u, 8u, 17u, 40u}) {
            for (unsigned int i = 0; i < 64; ++i)
                a[i] = b[i] = dist(rng);
            float pa = -2.0f, pb = -2.0f;
            s.gain(a + offset, frames, 0.7f, &pa);
            v.gain(b + offset, frames, 0.7f, &pb);
            ASSERT_EQ(std::memcmp(a, b, sizeof a), 0) << offset << "/" << frames;
            ASSERT_EQ(pa, pb);

            // The vector ramp holds the gain over groups of four: within one group's worth of
            // steps of the scalar ramp, and never outside the ramp's range.
            for (unsigned int i = 0; i < 64; ++i)
                a[i] = b[i] = 1.0f;
            pa = pb = 0.0f;
            s.ramp(a + offset, frames, 0.2f, 1.0f, &pa);
            v.ramp(b + offset, frames, 0.2f, 1.0f, &pb);
            const float step = frames ? 0.8f / frames : 0.0f;
            for (unsigned int i = 0; i < frames; ++i) {
                ASSERT_NEAR(a[offset + i], b[offset + i], 3.0f * step + 1e-6f) << offset << "/" << frames;
                ASSERT_GE(b[offset + i], 0.2f - 1e-6f);
                ASSERT_LT(b[offset + i], 1.0f);
            }
        }
    }
}

TEST(AudioMonitorVector, SixteenBitPathMatchesScalarBitForBit)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> dist(-32768, 32767);
    for (unsigned int frames : {1u, 3u, 4u, 7u, 4096u}) {
        std::vector<short> samples(frames * 2);
        for (short& s : samples)
            s = static_cast<short>(dist(rng));
        // One byte in, so the vector loads are unaligned too.
        std::vector<unsigned char> a(frames * 4 + 1), b(frames * 4 + 1);
        std::memcpy(a.data() + 1, samples.data(), frames * 4);
        std::memcpy(b.data() + 1, samples.data(), frames * 4);
        auto ms = settledMonitor(Routines::Scalar, 2, 1.7f, 0.3f);
        auto mv = settledMonitor(Routines::Vector, 2, 1.7f, 0.3f);
        ms->processing(a.data() + 1, frames * 4);
        mv->processing(b.data() + 1, frames * 4);
        ASSERT_EQ(a, b) << frames;
        EXPECT_EQ(ms->value(0), mv->value(0));
        EXPECT_EQ(ms->value(1), mv->value(1));
    }
}

TEST(AudioMonitorThreads, UserSideStoresTargetsAndAudioSideAppliesThemAtBlockStart)
{
    auto m = settledMonitor(Routines::Automatic, 2, 1.0f, 0.0f);
    m->setGain(0.5f);
    m->setPanning(-1.0f);
    // Nothing the audio thread reads mid-block has changed yet.
    EXPECT_EQ(m->currentGain(0), 1.0f);
    EXPECT_EQ(m->currentGain(1), 1.0f);
    EXPECT_EQ(m->gain(), 0.5f);
    EXPECT_EQ(m->panning(), -1.0f);

    processOnes(*m, 4); // ramps from the gains in force to the new targets
    EXPECT_EQ(m->previousGain(0), 1.0f);
    EXPECT_NEAR(m->currentGain(0), 0.70711f, 1e-5);
    EXPECT_NEAR(m->currentGain(1), 0.0f, 1e-6);

    m->setGain(std::nanf(""));
    m->setPanning(INFINITY);
    EXPECT_EQ(m->gain(), 0.5f);
    EXPECT_EQ(m->panning(), -1.0f);
}

TEST(AudioMonitorThreads, ConcurrentChangesNeverProduceGainsOutsideTheTargets)
{
    auto m = settledMonitor(Routines::Automatic, 2, 1.0f, 0.0f);
    std::atomic<bool> done{false};
    std::thread ui([&] {
        for (int i = 0; i < 20000; ++i) {
            m->setGain(i % 2 ? 0.25f : 1.0f);
            m->setPanning(i % 3 ? -0.5f : 0.5f);
            m->setEnableMixer(i % 2);
            (void)m->value(0);
            if (i % 500 == 0)
                m->reset();
        }
        m->setGain(0.5f);
        m->setPanning(0.0f);
        m->setEnableMixer(true);
        done = true;
    });
    // The largest channel gain any target combination gives is 1.30656 (gain 1, pan +-0.5).
    std::vector<short> samples(256 * 2, 10000);
    int blocks = 0;
    while (!done.load() || blocks < 10) {
        auto block = stereoBlock(samples);
        m->processing(block.data(), static_cast<unsigned int>(block.size()));
        for (short s : samplesOf(block))
            ASSERT_TRUE(s >= 0 && s <= 13066) << s;
        ++blocks;
    }
    ui.join();
    processOnes(*m, 4);
    auto steady = processOnes(*m, 4);
    EXPECT_FLOAT_EQ(steady[0][0], 0.5f);
    EXPECT_FLOAT_EQ(steady[1][0], 0.5f);
    EXPECT_TRUE(m->enableMixer());
}

TEST(AudioMonitorFlags, DefaultsAndSetters)
{
    AudioMonitor m(2, 1.0f, 0.0f);
    EXPECT_TRUE(m.enableMixer());
    EXPECT_FALSE(m.enableHeadphone());
    EXPECT_FALSE(m.enableForcePgm());
    m.setEnableMixer(false);
    m.setEenableHeadphone(true);
    m.setEnableForcePgm(true);
    EXPECT_FALSE(m.enableMixer());
    EXPECT_TRUE(m.enableHeadphone());
    EXPECT_TRUE(m.enableForcePgm());
    EXPECT_EQ(m.value(5), 0.0f); // a channel the monitor does not have

    m.setChannels(0); // no channels: blocks pass untouched, changes only count
    m.setGain(0.3f);
    auto block = stereoBlock({100, 200});
    m.processing(block.data(), 4);
    EXPECT_EQ(samplesOf(block), (std::vector<short>{100, 200}));
    EXPECT_EQ(m.channels(), 0);
}

TEST(AudioMonitorScale, ValueToMeterScaleAndBack)
{
    struct Case {
        float value, scale, tolerance;
    } toScale[] = {
        {1.0f, 10000.0f, 0.0f}, {0.1f, 5000.0f, 0.1f},   {0.01f, 1500.0f, 0.1f}, {0.001f, 250.0f, 0.1f},
        {0.0001f, 0.0f, 0.0f},  {0.0f, 250.0f, 0.0f},    {-0.5f, 250.0f, 0.0f},  {2.0f, 11505.15f, 0.5f},
        {1.00001f, 10000.0f, 0.0f},
    };
    for (const Case& c : toScale)
        EXPECT_NEAR(AudioMonitor::scaleFromValue(c.value), c.scale, c.tolerance) << c.value;

    struct Back {
        float scale, value, tolerance;
    } toValue[] = {
        {10000.0f, 1.0f, 0.0f}, {5000.0f, 0.1f, 1e-6f}, {250.0f, 0.001f, 1e-8f}, {0.0f, 0.000316228f, 1e-8f},
        {-100.0f, 0.000199526f, 1e-8f}, {1500.0f, 0.01f, 1e-7f}, {3000.0f, 0.0316228f, 1e-6f},
    };
    for (const Back& c : toValue)
        EXPECT_NEAR(AudioMonitor::valueFromScale(c.scale), c.value, c.tolerance) << c.scale;

    // The two are inverse on the meter's range.
    for (float x = 100.0f; x <= 10000.0f; x += 350.0f)
        EXPECT_NEAR(AudioMonitor::scaleFromValue(AudioMonitor::valueFromScale(x)), x, 0.5f) << x;
}

TEST(AudioMonitorVector, AutomaticChoiceFollowsTheProcessorAndCanBeForced)
{
    const bool sse = SampleRoutines::processorHasSse();
#if defined(__x86_64__)
    EXPECT_TRUE(sse); // part of the x86-64 baseline
#endif
    struct Case {
        Routines r;
        bool vector;
    } cases[] = {{Routines::Automatic, sse}, {Routines::Scalar, false}, {Routines::Vector, sse}};
    for (const Case& c : cases) {
        AudioMonitor::setDefaultRoutines(c.r);
        AudioMonitor built(2, 1.0f, 0.0f);
        AudioMonitor::setDefaultRoutines(Routines::Automatic);
        EXPECT_EQ(built.vectorRoutines(), c.vector);
        AudioMonitor switched(2, 1.0f, 0.0f);
        switched.setRoutines(c.r);
        EXPECT_EQ(switched.vectorRoutines(), c.vector);
    }
}
