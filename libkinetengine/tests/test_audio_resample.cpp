/*
 * Checks the resampler from its filter tables up to whole conversions of rate, channel count and
 * sample format. Helpers make a sine, push it through a resampler in blocks as a stream would be,
 * and measure the frequency and peak of what comes out. The resampler keeps state between calls,
 * so the blocks of one signal have to go through the same object in order, after a successful
 * initialisation. The single-step tests of filters, channel helpers and format conversions use
 * exact values, while the filtered signals are judged within tolerances.
 */
#include "libkinetengine/audio/AudioResample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using AR::AudioResample;

namespace {

// All channels get the same sample. The amplitude is a fraction of full scale: 0.5 peaks at
// 16383.5, which rounds to 16384, the level the rate test looks for in the output.
std::vector<int16_t> sine(int frames, int channels, double hz, double rate, double amplitude)
{
    std::vector<int16_t> out(size_t(frames) * size_t(channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out[size_t(i * channels + c)] = int16_t(std::lround(amplitude * 32767.0 * std::sin(2 * M_PI * hz * i / rate)));
    return out;
}

// Runs the whole input through the resampler in blocks; returns the interleaved output.
std::vector<int16_t> runBlocks(AudioResample& r, const std::vector<int16_t>& in, int inChannels, int outChannels,
                               int block, std::vector<int>* counts = nullptr)
{
    std::vector<int16_t> out;
    const int frames = int(in.size()) / inChannels;
    for (int at = 0; at < frames; at += block) {
        const int n = std::min(block, frames - at);
        // The number of frames made varies from call to call, so the buffer is sized by the upper
        // bound for n input frames. A bound that is too small would mean a write past the end, so
        // every call checks it, and just the frames really made are kept.
        std::vector<int16_t> buf(size_t(r.maxOutputFrames(n)) * size_t(outChannels));
        const int made = r.audio_resample(buf.data(), in.data() + size_t(at) * size_t(inChannels), n);
        EXPECT_LE(made, r.maxOutputFrames(n));
        if (counts)
            counts->push_back(made);
        out.insert(out.end(), buf.begin(), buf.begin() + size_t(made) * size_t(outChannels));
    }
    return out;
}

// The frequency of one channel from its rising zero crossings (interpolated), skipping the
// start-up of the filter.
double measuredFrequency(const std::vector<int16_t>& samples, int channels, int channel, double rate, int skip)
{
    std::vector<double> crossings;
    const int frames = int(samples.size()) / channels;
    for (int i = skip + 1; i < frames; ++i) {
        const double a = samples[size_t((i - 1) * channels + channel)];
        const double b = samples[size_t(i * channels + channel)];
        // One strict and one inclusive comparison count a crossing once even if a sample is
        // exactly 0. The position is interpolated: with a = -100 and b = 300 the crossing lies a
        // quarter of the way after the earlier sample.
        if (a < 0 && b >= 0)
            crossings.push_back(i - 1 + (-a) / (b - a));
    }
    if (crossings.size() < 2)
        return 0.0;
    // N crossings enclose N - 1 periods: two crossings 48 frames apart at 48000 Hz give 1 * 48000
    // / 48 = 1000 Hz. With fewer than two there is no period to measure, hence the early return of
    // 0.
    return (crossings.size() - 1) * rate / (crossings.back() - crossings.front());
}

int peakOf(const std::vector<int16_t>& samples, int channels, int channel, int skip)
{
    int peak = 0;
    // The step is a whole frame, so the index stays on the chosen channel. Samples are widened to
    // int before abs, as 32768 would not fit into 16 bits.
    for (size_t i = size_t(skip) * size_t(channels) + size_t(channel); i < samples.size(); i += size_t(channels))
        peak = std::max(peak, std::abs(int(samples[i])));
    return peak;
}

TEST(AudioResample, FilterLengthAndStartPositionFollowTheRates)
{
    struct Case {
        int outRate, inRate, filter, shift;
        double cutoff;
        int taps, position;
    };
    // The tap counts follow from the filter size divided by the smaller of 1 and the rate ratio
    // times the cutoff, rounded up. For 44100 to 48000 at 0.8 that is 16 / 0.8707 = 18.4, so 19
    // taps. The start position goes back by half the filter, (19 - 1) / 2 = 9 whole input samples
    // of 1024 phases each, which is -9216.
    const Case cases[] = {
        {48000, 44100, 16, 10, 0.8, 19, -9216},
        {44100, 48000, 16, 10, 0.8, 22, -1024 * 10},
        {48000, 44100, 16, 10, 1.0, 16, -1024 * 7},
        {48000, 48000, 1, 0, 1.0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inRate << " -> " << c.outRate << " cutoff " << c.cutoff);
        AR::AVResampleContext* s = AudioResample::av_resample_initialize(c.outRate, c.inRate, c.filter, c.shift, 0, c.cutoff);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->tapCount, c.taps);
        EXPECT_EQ(s->position, c.position);
        EXPECT_EQ(s->step, c.inRate << c.shift);
        EXPECT_EQ(s->outRate, c.outRate);
        // every phase sums to unity gain (within the rounding of each tap)
        for (int p = 0; p <= (1 << c.shift); p += std::max(1, (1 << c.shift) / 4)) {
            int sum = 0;
            for (int i = 0; i < s->tapCount; ++i)
                sum += s->filterBank[p * s->tapCount + i];
            EXPECT_NEAR(sum, 32768, s->tapCount) << "phase " << p;
        }
        AudioResample::av_resample_close(s);
    }
}

TEST(AudioResample, BesselAndFilterTypes)
{
    EXPECT_DOUBLE_EQ(AudioResample::bessel(0.0), 1.0);
    EXPECT_NEAR(AudioResample::bessel(1.0), 1.2660658777520082, 1e-12);
    // The tolerance is wider here because the value is about a thousand times that of the line
    // above.
    EXPECT_NEAR(AudioResample::bessel(9.0), 1093.5883545113745, 1e-8);
    // phase 0 of the windowed sincs is the unit impulse at the centre tap
    for (int type : {1, 9}) {
        SCOPED_TRACE(type);
        std::vector<int16_t> bank(8 * 4);
        AudioResample::build_filter(bank.data(), 1.0, 8, 4, 32768, type);
        // The impulse sits at tap 3, which is (8 - 1) / 2. Unity is 32768 in this scale, one more
        // than a 16-bit tap can hold, so the tap is clipped to 32767.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(bank[size_t(i)], i == 3 ? 32767 : 0) << i;
        int sum = 0;
        for (int i = 0; i < 8; ++i)
            sum += bank[size_t(16 + i)]; // phase 2, half a sample off
        EXPECT_NEAR(sum, 32768, 8);
    }
}

TEST(AudioResample, EqualRatesWithOneTapCopySamplesAcrossBlocks)
{
    AudioResample r;
    ASSERT_TRUE(r.av_audio_resample_initialize(1, 1, 48000, 48000, AudioResample::FormatS16, AudioResample::FormatS16, 1, 0, 0, 1.0));
    std::vector<int16_t> in(1000);
    // The ramp runs from -15000 to 21963, so it stays in the 16-bit range and no two samples are
    // alike. A sample lost or repeated where two blocks of 100 meet would shift all that follow.
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = int16_t(i * 37 - 15000);
    const std::vector<int16_t> out = runBlocks(r, in, 1, 1, 100);
    ASSERT_GE(out.size(), in.size() - 1);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], in[i]) << i;
}

TEST(AudioResample, OutputLengthAndToneFrequencyAfterRateChange)
{
    struct Case {
        int inRate, outRate, inChannels, outChannels, linear, block;
        double cutoff;
    };
    // The rows mix raising and lowering the rate, both settings of the linear flag and several
    // channel paths. Some block sizes do not divide the second of input: 44100 frames in blocks of
    // 1024 leave a last block of 68.
    const Case cases[] = {
        {44100, 48000, 2, 2, 0, 1024, 0.8},
        {48000, 44100, 2, 2, 1, 1024, 0.8},
        {32000, 48000, 1, 2, 0, 500, 1.0},
        {48000, 16000, 2, 1, 1, 960, 0.9},
        {22050, 48000, 6, 2, 0, 333, 0.8},
    };
    const double hz = 1000.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inRate << " -> " << c.outRate << ", " << c.inChannels << " -> "
                                        << c.outChannels << " channels");
        AudioResample r;
        ASSERT_TRUE(r.av_audio_resample_initialize(c.outChannels, c.inChannels, c.outRate, c.inRate,
                                                   AudioResample::FormatS16, AudioResample::FormatS16, 16, 10,
                                                   c.linear, c.cutoff));
        const int inFrames = c.inRate; // one second
        std::vector<int16_t> in = sine(inFrames, c.inChannels, hz, c.inRate, 0.5);
        // In six channels the fronts are at 0 and 2. Were the other channels left at the same
        // tone, the mix down would add them to the fronts and the peak would no longer be 16384.
        if (c.inChannels == 6) // only the front left and right carry the tone
            for (int i = 0; i < inFrames; ++i)
                for (int ch : {1, 3, 4, 5})
                    in[size_t(i * 6 + ch)] = 0;
        std::vector<int> counts;
        const std::vector<int16_t> out = runBlocks(r, in, c.inChannels, c.outChannels, c.block, &counts);
        const int outFrames = int(out.size()) / c.outChannels;
        // the filter holds back about half its length of input
        const int taps = r.resampleContext()->resampler->tapCount;
        // For 44100 to 48000 the expected length is 48000 frames. With 19 taps held back, about
        // 20.7 output frames, anything from 47977 to 48001 is accepted.
        const double expected = double(inFrames) * c.outRate / c.inRate;
        EXPECT_LE(outFrames, int(expected) + 1);
        EXPECT_GE(outFrames, int(expected - double(taps) * c.outRate / c.inRate) - 2);

        const int skip = 200;
        for (int ch = 0; ch < c.outChannels; ++ch) {
            EXPECT_NEAR(measuredFrequency(out, c.outChannels, ch, c.outRate, skip), hz, 0.5) << "channel " << ch;
            EXPECT_NEAR(peakOf(out, c.outChannels, ch, skip), 16384, 16384 * 0.04) << "channel " << ch;
        }
    }
}

TEST(AudioResample, RefusesSetUpsItCannotConvert)
{
    struct Case {
        int outChannels, inChannels, outRate, inRate, outFormat, inFormat;
        bool accepted;
    };
    // The refused rows have 3, 4 or 8 input channels, 0, 3 or 4 output channels, a rate that is
    // zero or negative, or an unknown format. Six channels from one are refused as well, though
    // six from two are accepted, so the pair matters and not just each count.
    const Case cases[] = {
        {2, 2, 48000, 44100, 1, 1, true},  {1, 6, 48000, 48000, 1, 1, true},  {6, 2, 48000, 48000, 1, 1, true},
        {2, 3, 48000, 48000, 1, 1, false}, {2, 4, 48000, 48000, 1, 1, false}, {2, 8, 48000, 48000, 1, 1, false},
        {3, 2, 48000, 48000, 1, 1, false}, {4, 2, 48000, 48000, 1, 1, false}, {0, 2, 48000, 48000, 1, 1, false},
        {6, 1, 48000, 48000, 1, 1, false}, {2, 2, 0, 48000, 1, 1, false},     {2, 2, 48000, -1, 1, 1, false},
        {2, 2, 48000, 48000, 7, 1, false}, {2, 2, 48000, 48000, 1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inChannels << " -> " << c.outChannels << " channels, rates "
                                        << c.inRate << " -> " << c.outRate << ", formats " << c.inFormat << " -> "
                                        << c.outFormat);
        AudioResample r;
        EXPECT_EQ(r.av_audio_resample_initialize(c.outChannels, c.inChannels, c.outRate, c.inRate, c.outFormat,
                                                 c.inFormat, 16, 10, 0, 0.8),
                  c.accepted);
        // 600 samples are 100 frames of six channels, enough for the widest layout accepted here.
        // After a refused set-up, and for an object that was not set up at all, the call has to
        // return 0 frames.
        const std::vector<int16_t> in(600, 1000);
        std::vector<int16_t> out(4096, 0);
        const int made = r.audio_resample(out.data(), in.data(), 100);
        if (!c.accepted) {
            EXPECT_EQ(made, 0);
        }
    }
    AudioResample idle;
    int16_t buf[16] = {};
    EXPECT_EQ(idle.audio_resample(buf, buf, 4), 0);
}

TEST(AudioResample, ChannelHelpers)
{
    struct Mono {
        int16_t l, r, expected;
    };
    // The average rounds down and not towards zero: 3 / 2 gives 1 but -3 / 2 gives -2. The rows at
    // both ends of the range show that the sum is formed in more than 16 bits.
    const Mono mono[] = {{3, 0, 1}, {-3, 0, -2}, {32767, 32767, 32767}, {-32768, -32768, -32768}, {100, -101, -1}};
    for (const Mono& m : mono) {
        const int16_t in[2] = {m.l, m.r};
        int16_t out = 0;
        AudioResample::stereo_to_mono(&out, in, 1);
        EXPECT_EQ(out, m.expected) << m.l << " + " << m.r;
    }

    struct Down {
        int16_t frame[6];
        int16_t left, right;
    };
    // A frame holds left, centre, right, the two surrounds and the LFE. The centre counts for
    // about 0.7 on both sides, so 32767 gives 22936, and each surround for a half on its own side:
    // 1000 + 2000 / 2 = 2000. Sums beyond 16 bits are clipped, not wrapped.
    const Down down[] = {
        {{0, 32767, 0, 0, 0, 0}, 22936, 22936},
        {{32767, 32767, 0, 32767, 0, 0}, 32767, 22936},
        {{-32768, -32768, 0, -32768, 0, 0}, -32768, -22937},
        {{1000, 0, -1000, 2000, -2000, 32767}, 2000, -2000}, // the LFE is dropped
    };
    for (const Down& d : down) {
        int16_t l = 0, r = 0;
        AudioResample::multi_to_stereo_split(&l, &r, d.frame, 1, 6);
        EXPECT_EQ(l, d.left);
        EXPECT_EQ(r, d.right);
    }

    const int16_t left[2] = {100, -7};
    const int16_t right[2] = {-50, 3};
    int16_t six[12];
    AudioResample::ac3_5p1_mux(six, left, right, 2);
    // The centre is the mean of both sides, (100 - 50) / 2 = 25 and (-7 + 3) / 2 = -2, and the
    // remaining three channels are written as zeros.
    const int16_t expectedSix[12] = {100, 25, -50, 0, 0, 0, -7, -2, 3, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(six, expectedSix, sizeof six));
    int16_t two[4];
    AudioResample::stereo_mux(two, left, right, 2);
    const int16_t expectedTwo[4] = {100, -50, -7, 3};
    EXPECT_EQ(0, std::memcmp(two, expectedTwo, sizeof two));
    AudioResample::mono_to_stereo(two, left, 2);
    const int16_t expectedDup[4] = {100, 100, -7, -7};
    EXPECT_EQ(0, std::memcmp(two, expectedDup, sizeof two));

    EXPECT_EQ(AudioResample::clip_short(40000), 32767);
    EXPECT_EQ(AudioResample::clip_short(-40000), -32768);
    EXPECT_EQ(AudioResample::clip_short(-5), -5);
}

TEST(AudioResample, SixChannelLayoutsThroughWholeBlocks)
{
    // one tap at equal rates: the channel paths alone decide the output
    std::vector<int16_t> in(6 * 50, 0);
    for (int i = 0; i < 50; ++i)
        in[size_t(i * 6 + 1)] = 32767; // centre only

    AudioResample toStereo;
    ASSERT_TRUE(toStereo.av_audio_resample_initialize(2, 6, 48000, 48000, 1, 1, 1, 0, 0, 1.0));
    std::vector<int16_t> out(size_t(toStereo.maxOutputFrames(50)) * 2);
    int made = toStereo.audio_resample(out.data(), in.data(), 50);
    // One of the 50 frames is held back by the resampler even with a single tap, so a first call
    // makes 49; the same happens with 20 and 19 below.
    ASSERT_EQ(made, 49);
    EXPECT_EQ(out[0], 22936);
    EXPECT_EQ(out[1], 22936);

    AudioResample toMono;
    ASSERT_TRUE(toMono.av_audio_resample_initialize(1, 6, 48000, 48000, 1, 1, 1, 0, 0, 1.0));
    std::vector<int16_t> mono(size_t(toMono.maxOutputFrames(50)), -1);
    made = toMono.audio_resample(mono.data(), in.data(), 50);
    ASSERT_EQ(made, 49);
    for (int i = 0; i < made; ++i)
        ASSERT_EQ(mono[size_t(i)], 22936) << i;

    AudioResample toSix;
    ASSERT_TRUE(toSix.av_audio_resample_initialize(6, 2, 48000, 48000, 1, 1, 1, 0, 0, 1.0));
    std::vector<int16_t> stereo(2 * 20);
    for (int i = 0; i < 20; ++i) {
        stereo[size_t(2 * i)] = 1000;
        stereo[size_t(2 * i + 1)] = -3001;
    }
    // The buffer starts filled with 7 so that the three silent channels must really be written as
    // zeros.
    std::vector<int16_t> six(size_t(toSix.maxOutputFrames(20)) * 6, 7);
    made = toSix.audio_resample(six.data(), stereo.data(), 20);
    ASSERT_EQ(made, 19);
    // The centre comes to -1000, although the exact mean of 1000 and -3001 is -1000.5. This path
    // rounds towards zero, while stereo_to_mono rounds down and would give -1001.
    const int16_t frame[6] = {1000, 500 - 1500, -3001, 0, 0, 0};
    for (int i = 0; i < made; ++i)
        ASSERT_EQ(0, std::memcmp(&six[size_t(i) * 6], frame, sizeof frame)) << i;
}

TEST(AudioResample, SampleFormatConversions)
{
    struct Case {
        // Formats 0 to 4 are unsigned 8-bit, signed 16-bit, signed 32-bit, float and double.
        // Unsigned samples are centred on 128, so 64 becomes (64 - 128) / 128 = -0.5. Going to
        // fewer bits rounds down, so the 16-bit -1 becomes 127, and floating values outside -1 to
        // 1 are clipped.
        int inFormat, outFormat;
        double in, out;
    };
    // values are written and read in each format's own type
    const Case cases[] = {
        {0, 1, 0, -32768},        {0, 1, 255, 127 * 256},   {0, 2, 129, 1 << 24},    {1, 0, -32768, 0},
        {1, 0, -1, 127},          {1, 0, 32767, 255},       {1, 2, 1000, 1000 * 65536.0}, {2, 1, -65536.0 * 3, -3},
        {2, 0, 2147483647.0, 255}, {1, 3, 16384, 0.5},      {0, 4, 64, -0.5},        {2, 3, 1073741824.0, 0.5},
        {3, 1, 0.5, 16384},       {3, 1, 2.0, 32767},       {4, 1, -1.5, -32768},    {4, 0, -1.0, 0},
        {3, 0, 0.0, 128},         {3, 2, -1.0, -2147483648.0}, {3, 4, 0.25, 0.25},   {4, 3, -0.125, -0.125},
        {1, 1, -77, -77},
    };
    auto write = [](int format, double v, unsigned char* p) {
        switch (format) {
        case 0: *p = uint8_t(v); break;
        case 1: { int16_t s = int16_t(v); std::memcpy(p, &s, 2); } break;
        case 2: { int32_t s = int32_t(v); std::memcpy(p, &s, 4); } break;
        case 3: { float s = float(v); std::memcpy(p, &s, 4); } break;
        default: std::memcpy(p, &v, 8); break;
        }
    };
    auto read = [](int format, const unsigned char* p) -> double {
        switch (format) {
        case 0: return *p;
        case 1: { int16_t s; std::memcpy(&s, p, 2); return s; }
        case 2: { int32_t s; std::memcpy(&s, p, 4); return s; }
        case 3: { float s; std::memcpy(&s, p, 4); return s; }
        default: { double s; std::memcpy(&s, p, 8); return s; }
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.inFormat << " -> " << c.outFormat << ", " << c.in);
        AR::AVAudioConvert* cv = AudioResample::av_audio_convert_alloc(c.outFormat, 1, c.inFormat, 1, nullptr, 0);
        ASSERT_NE(cv, nullptr);
        // Eight bytes hold one sample of the widest format, the double. A single sample is
        // converted per case, so the strides of 8 do not lead beyond either buffer.
        unsigned char inBytes[8] = {}, outBytes[8] = {};
        write(c.inFormat, c.in, inBytes);
        void* const outs[1] = {outBytes};
        const void* const ins[1] = {inBytes};
        const int os[1] = {8}, is[1] = {8};
        EXPECT_EQ(AudioResample::av_audio_convert(cv, outs, os, ins, is, 1), 0);
        EXPECT_DOUBLE_EQ(read(c.outFormat, outBytes), c.out);
        AudioResample::av_audio_convert_free(cv);
    }
    // The output has two channels and the input one: this converter changes sample formats and not
    // channel counts, so it refuses and returns null.
    EXPECT_EQ(AudioResample::av_audio_convert_alloc(1, 2, 3, 1, nullptr, 0), nullptr);
    AR::AVAudioConvert bad;
    bad.formatPair = 25;
    bad.outChannels = 1;
    int16_t x = 0;
    void* const outs[1] = {&x};
    const void* const ins[1] = {&x};
    const int st[1] = {2};
    EXPECT_EQ(AudioResample::av_audio_convert(&bad, outs, st, ins, st, 1), -1);
    // The last entry is a format number beyond the five known ones, which has to give 0 bits.
    const int bits[] = {8, 16, 32, 32, 64, 0};
    for (int f = 0; f < 6; ++f)
        EXPECT_EQ(AudioResample::av_get_bits_per_sample_format(f), bits[f]);
}

TEST(AudioResample, FloatInputToUnsignedOutputAroundTheFilter)
{
    AudioResample r;
    ASSERT_TRUE(r.av_audio_resample_initialize(2, 2, 48000, 44100, AudioResample::FormatU8, AudioResample::FormatFloat, 16, 10, 1, 0.8));
    const int frames = 4410;
    std::vector<float> in(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i)
        in[size_t(2 * i)] = in[size_t(2 * i + 1)] = float(0.5 * std::sin(2 * M_PI * 500.0 * i / 44100.0));
    std::vector<uint8_t> out;
    // Ten blocks of 441 frames are a tenth of a second, which makes about 4800 output frames less
    // the few the filter holds back, comfortably above the 4000 asked for below.
    for (int at = 0; at < frames; at += 441) {
        std::vector<uint8_t> buf(size_t(r.maxOutputFrames(441)) * 2);
        const int made = r.audio_resample(buf.data(), in.data() + size_t(at) * 2, 441);
        out.insert(out.end(), buf.begin(), buf.begin() + made * 2);
    }
    ASSERT_GT(out.size(), 4000u * 2);
    int lo = 255, hi = 0;
    // Each sample is one byte, so starting at 400 skips the first 200 stereo frames, where the
    // filter is still filling up. A sine of half scale swings about 64 steps around the midpoint
    // 128.
    for (size_t i = 400; i < out.size(); ++i) {
        lo = std::min<int>(lo, out[i]);
        hi = std::max<int>(hi, out[i]);
    }
    EXPECT_NEAR(hi, 128 + 63, 3);
    EXPECT_NEAR(lo, 128 - 64, 3);
}

} // namespace
