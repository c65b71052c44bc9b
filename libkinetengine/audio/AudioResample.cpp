/*
 * Converts interleaved PCM block by block to another rate, channel count and sample format, with
 * 16-bit samples as the common form in between. audio_resample turns a block into 16-bit, reduces
 * it to one or two separate channels, puts the tail kept from the block before in front, filters
 * each channel with av_resample, then interleaves and converts the result.
 * av_audio_resample_initialize must succeed first, since it builds the context holding the filter
 * bank, converters, tails and staging buffers. Both channels share one filter position, so it may
 * advance only once per block.
 */
#include "libkinetengine/audio/AudioResample.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace AR {

namespace {

// Also the base of formatPair, so it has to match the number of SampleFormat values, which run
// from 0 to 4 without gaps.
constexpr int kFormatCount = 5;

bool validFormat(int f) { return f >= 0 && f < kFormatCount; }

// A sample read from any format as a double on its own integer scale, and written back.
template <typename T>
inline T load(const uint8_t* p)
{
    // Going through memcpy lets p be unaligned, which a byte stride can produce; reading through a
    // cast pointer would be undefined there.
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
inline void store(uint8_t* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

inline int64_t clip64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// One sample of the pair (input format, output format).
void convertSample(int inFormat, int outFormat, const uint8_t* in, uint8_t* out)
{
    using F = AudioResample;
    // Equal formats are copied bit for bit, so no scaling or clipping touches them and a float
    // beyond 1.0 stays as it is.
    if (inFormat == outFormat) {
        std::memcpy(out, in, size_t(F::av_get_bits_per_sample_format(inFormat) / 8));
        return;
    }
    const bool inFloat = inFormat == F::FormatFloat || inFormat == F::FormatDouble;
    const bool outFloat = outFormat == F::FormatFloat || outFormat == F::FormatDouble;

    if (!inFloat && !outFloat) {
        // integers: widen to a signed 32-bit full-scale value, then narrow
        int32_t v32 = 0;
        switch (inFormat) {
        // Taking off the 128 offset makes silence 0. A byte of 200 gives 72 x 2^24 = 1207959552,
        // which narrows to 72 x 256 = 18432 in S16.
        case F::FormatU8: v32 = int32_t(int(load<uint8_t>(in)) - 128) * (1 << 24); break;
        case F::FormatS16: v32 = int32_t(load<int16_t>(in)) * 65536; break;
        default: v32 = load<int32_t>(in); break;
        }
        // Narrowing keeps the top bits and drops the rest, so it rounds down: -1 in S16 widens to
        // -65536 and becomes 127 in U8.
        switch (outFormat) {
        case F::FormatU8: store<uint8_t>(out, uint8_t((v32 >> 24) + 128)); break;
        case F::FormatS16: store<int16_t>(out, int16_t(v32 >> 16)); break;
        default: store<int32_t>(out, v32); break;
        }
        return;
    }
    if (!inFloat) {
        double v = 0.0;
        // The most negative integer maps to exactly -1.0 and the most positive to just under 1.0,
        // although the largest S32 value rounds up to 1.0 when stored as a float.
        switch (inFormat) {
        case F::FormatU8: v = (int(load<uint8_t>(in)) - 128) / 128.0; break;
        case F::FormatS16: v = load<int16_t>(in) / 32768.0; break;
        default: v = load<int32_t>(in) / 2147483648.0; break;
        }
        if (outFormat == F::FormatFloat)
            store<float>(out, float(v));
        else
            store<double>(out, v);
        return;
    }
    const double v = inFormat == F::FormatFloat ? double(load<float>(in)) : load<double>(in);
    switch (outFormat) {
    // Clipping comes before the narrowing cast because +1.0 lies one step past the integer range:
    // 1.0 x 128 + 128 = 256 becomes 255, and in S16 32768 becomes 32767. Without it the cast would
    // wrap to the opposite extreme.
    case F::FormatU8: store<uint8_t>(out, uint8_t(clip64(std::llrint(v * 128.0 + 128.0), 0, 255))); break;
    case F::FormatS16: store<int16_t>(out, int16_t(clip64(std::llrint(v * 32768.0), -32768, 32767))); break;
    case F::FormatS32:
        store<int32_t>(out, int32_t(clip64(std::llrint(v * 2147483648.0), std::numeric_limits<int32_t>::min(),
                                           std::numeric_limits<int32_t>::max())));
        break;
    case F::FormatFloat: store<float>(out, float(v)); break;
    default: store<double>(out, v); break;
    }
}

} // namespace

AudioResample::AudioResample() = default;

AudioResample::~AudioResample()
{
    if (context)
        audio_resample_close(context);
}

int AudioResample::av_get_bits_per_sample_format(int format)
{
    switch (format) {
    case FormatU8: return 8;
    case FormatS16: return 16;
    case FormatS32: return 32;
    case FormatFloat: return 32;
    case FormatDouble: return 64;
    default: return 0;
    }
}

int16_t AudioResample::clip_short(int value)
{
    if (value < -32768)
        return -32768;
    if (value > 32767)
        return 32767;
    return int16_t(value);
}

// Sums the power series of the modified Bessel function I0, from which the Kaiser window is made.
// Each term is the previous one times (x * x / 4) / (k * k), so no factorials are needed; for x =
// 2 the terms 1, 1, 0.25, 0.0278 and so on approach 2.2796. The loop ends once a term is too small
// to change the sum.
double AudioResample::bessel(double x)
{
    double sum = 1.0, term = 1.0;
    const double q = x * x / 4.0;
    for (int k = 1; k < 1000; ++k) {
        term *= q / (double(k) * double(k));
        const double next = sum + term;
        if (next == sum)
            break;
        sum = next;
    }
    return sum;
}

// Fills phaseCount rows of tapCount coefficients; row p serves an output lying p / phaseCount of a
// sample after an input sample. A type of 0 gives a cubic, 1 a sinc under a four-term cosine
// window, and other values a sinc under a Kaiser window with type as its beta. The extra row that
// av_resample_initialize allocates is not written here.
void AudioResample::build_filter(int16_t* bank, double factor, int tapCount, int phaseCount, int scale, int type)
{
    if (!bank || tapCount <= 0 || phaseCount <= 0)
        return;
    if (factor > 1.0)
        factor = 1.0;
    // With an even tap count the lower of the two middle taps is taken, e.g. 7 of 16. The starting
    // position in av_resample_initialize uses the same expression, so the two must change
    // together.
    const int centre = (tapCount - 1) / 2;
    std::vector<double> y(static_cast<size_t>(tapCount));
    for (int p = 0; p < phaseCount; ++p) {
        double norm = 0.0;
        for (int i = 0; i < tapCount; ++i) {
            const double t = double(i - centre) - double(p) / phaseCount;
            const double x = M_PI * t * factor;
            // The centre tap of phase 0 has x = 0, where sin(x) / x would be 0 / 0; its limit is
            // 1.
            double v = x == 0.0 ? 1.0 : std::sin(x) / x;
            if (type == 0) {
                const double a = -0.5;
                const double u = std::fabs(t * factor);
                if (u < 1.0)
                    v = 1.0 - 3.0 * u * u + 2.0 * u * u * u + a * (-u * u + u * u * u);
                else
                    v = a * (-4.0 + 8.0 * u - 5.0 * u * u + u * u * u);
            } else if (type == 1) {
                const double w = 2.0 * x / (factor * tapCount) + M_PI;
                v *= 0.3635819 - 0.4891775 * std::cos(w) + 0.1365995 * std::cos(2.0 * w) - 0.0106411 * std::cos(3.0 * w);
            } else {
                const double w = 2.0 * x / (factor * tapCount * M_PI);
                // With an odd tap count the taps can reach past the window's edge: for 17 taps t
                // goes down to almost -9 and w to about -1.06. The clamp to 0 keeps the square
                // root real.
                v *= bessel(type * std::sqrt(std::max(1.0 - w * w, 0.0)));
            }
            y[size_t(i)] = v;
            norm += v;
        }
        for (int i = 0; i < tapCount; ++i) {
            // Dividing by the row's own sum makes every row add up to about scale, so a steady
            // signal keeps its level whatever the phase. A single tap would come to 32768 for a
            // scale of 1 << 15, one more than int16_t holds, and is stored as 32767.
            const long c = lrintf(float(y[size_t(i)] * scale / norm));
            bank[p * tapCount + i] = clip_short(int(std::max(-32768L, std::min(32767L, c))));
        }
    }
}

AVResampleContext* AudioResample::av_resample_initialize(int outRate, int inRate, int filterSize, int phaseShift,
                                                         int linear, double cutoff)
{
    if (outRate <= 0 || inRate <= 0 || filterSize <= 0 || phaseShift < 0 || phaseShift > 16 || !(cutoff > 0.0))
        return nullptr;
    // When the rate goes down, the filter must cut lower and grow longer to match: 48000 to 24000
    // with cutoff 1.0 and filterSize 16 gives factor 0.5 and 32 taps. Going up with the same
    // settings, factor is capped at 1 and the 16 taps stay.
    const double factor = std::min(outRate * cutoff / inRate, 1.0);
    const int phaseCount = 1 << phaseShift;
    // the step is kept in an int: input rate x phase count must fit
    if (int64_t(inRate) * phaseCount > std::numeric_limits<int>::max())
        return nullptr;

    auto* c = new (std::nothrow) AVResampleContext;
    if (!c)
        return nullptr;
    c->phaseShift = phaseShift;
    c->phaseMask = phaseCount - 1;
    c->linear = linear;
    c->tapCount = std::max(1, int(std::ceil(filterSize / factor)));
    const size_t entries = size_t(c->tapCount) * size_t(phaseCount + 1);
    c->filterBank = new (std::nothrow) int16_t[entries];
    if (!c->filterBank) {
        delete c;
        return nullptr;
    }
    std::memset(c->filterBank, 0, entries * sizeof(int16_t));
    build_filter(c->filterBank, factor, c->tapCount, phaseCount, 1 << 15, 9);
    // one extra phase: the first phase shifted by one sample, for interpolating from the last
    c->filterBank[size_t(c->tapCount) * phaseCount] = c->filterBank[c->tapCount - 1];
    std::memcpy(c->filterBank + size_t(c->tapCount) * phaseCount + 1, c->filterBank,
                size_t(c->tapCount - 1) * sizeof(int16_t));

    c->outRate = outRate;
    c->step = c->idealStep = inRate * phaseCount;
    // Starts the window early enough for its centre tap to fall on input sample 0, so the output
    // is not delayed: 16 taps and 1024 phases give -7168, seven whole samples before the block.
    c->position = -phaseCount * ((c->tapCount - 1) / 2);
    c->fraction = 0;
    c->compensationLeft = 0;
    return c;
}

void AudioResample::av_resample_close(AVResampleContext* c)
{
    if (!c)
        return;
    delete[] c->filterBank;
    delete c;
}

// Steps through src, making each output from a window of src weighted by the filter row for its
// phase, until dst is full or the window would pass the end of src. The return value counts the
// outputs. consumed counts the leading samples that are finished with; the caller must put the
// remaining ones at the start of the next block.
int AudioResample::av_resample(AVResampleContext* c, int16_t* dst, const int16_t* src, int* consumed, int srcSize,
                               int dstSize, int update)
{
    if (consumed)
        *consumed = 0;
    if (!c || !dst || !src || srcSize <= 0 || dstSize <= 0)
        return 0;

    int index = c->position;
    int frac = c->fraction;
    // The step is split into whole phases and a remainder to stay exact in integers. From 44100 to
    // 48000 with 1024 phases it is 45158400, so incr is 940 and incrFrac 38400: 940.8 phases, or
    // 0.91875 samples, per output.
    int incrFrac = c->step % c->outRate;
    int incr = c->step / c->outRate;
    int compensation = c->compensationLeft;
    int made = 0;

    if (compensation == 0 && c->tapCount == 1 && c->phaseShift == 0) {
        // one tap and one phase: pick samples, no filtering
        int64_t pos = int64_t(index) * (int64_t(1) << 32);
        const int64_t step = (int64_t(1) << 32) * c->step / c->outRate;
        // Works out beforehand how many outputs src allows. With 9 samples, index 0 and two input
        // samples per output this is 8 / 2 = 4, which reads samples 0, 2, 4 and 6 and leaves index
        // at 8.
        const int64_t limit = std::max<int64_t>(0, int64_t(srcSize - 1 - index) * c->outRate / c->step);
        const int count = int(std::min<int64_t>(dstSize, limit));
        for (made = 0; made < count; ++made) {
            const int64_t at = pos >> 32;
            dst[made] = (at >= 0 && at < srcSize) ? src[at] : 0;
            pos += step;
        }
        frac += made * incrFrac;
        index += made * incr;
        index += frac / c->outRate;
        frac %= c->outRate;
    } else {
        const int taps = c->tapCount;
        for (made = 0; made < dstSize; ++made) {
            // Mask and shift also work together for a negative index: -6228 with 1024 phases gives
            // row 940 and a first of -7, and -7 x 1024 + 940 is -6228 again.
            const int16_t* filter = c->filterBank + size_t(taps) * size_t(index & c->phaseMask);
            const int first = index >> c->phaseShift;
            // A window that would pass the end waits for the next block. A negative first skips
            // this test because the reads for it are folded back into range below.
            if (first >= 0 && first + taps > srcSize)
                break;
            int64_t val = 0, val2 = 0;
            for (int i = 0; i < taps; ++i) {
                // Before the start of the stream the signal is mirrored around sample 0, so a
                // first of -7 reads samples 7, 6, 5 and so on. The modulo keeps a block shorter
                // than the window within bounds.
                const int16_t s = first < 0 ? src[std::abs(first + i) % srcSize] : src[first + i];
                val += int64_t(s) * filter[i];
                if (c->linear)
                    val2 += int64_t(s) * filter[i + taps];
            }
            // Blends with the result of the next phase's row in proportion to frac. For the last
            // phase that next row is the extra one at the end of the bank.
            if (c->linear)
                val += (val2 - val) * int64_t(frac) / c->outRate;
            // Coefficients carry 15 fraction bits, so adding half of 1 << 15 rounds to nearest. A
            // filter can overshoot near full scale, hence the clip.
            dst[made] = clip_short(int((val + (1 << 14)) >> 15));

            frac += incrFrac;
            index += incr;
            // frac and incrFrac are both below outRate, so a single subtraction is enough to bring
            // the sum back under it.
            if (frac >= c->outRate) {
                frac -= c->outRate;
                ++index;
            }
            if (made + 1 == compensation) {
                compensation = 0;
                incrFrac = c->idealStep % c->outRate;
                incr = c->idealStep / c->outRate;
            }
        }
    }

    if (consumed)
        *consumed = std::max(index, 0) >> c->phaseShift;
    // Whole samples go into consumed and only the phase stays: with 1024 phases an index of 2500
    // gives 2 consumed and 452 kept. A negative index is kept as it is, because nothing has been
    // consumed yet.
    if (index >= 0)
        index &= c->phaseMask;
    if (compensation)
        compensation = std::max(0, compensation - made);
    // With update at 0 the state stays untouched, so the next channel of the same block can start
    // from the same position.
    if (update) {
        c->fraction = frac;
        c->position = index;
        c->step = incr * c->outRate + incrFrac;
        c->compensationLeft = compensation;
    }
    return made;
}

AVAudioConvert* AudioResample::av_audio_convert_alloc(int outFormat, int outChannels, int inFormat, int inChannels,
                                                      const float* /*matrix*/, int /*flags*/)
{
    if (inChannels != outChannels || inChannels <= 0 || !validFormat(outFormat) || !validFormat(inFormat))
        return nullptr;
    auto* ctx = new (std::nothrow) AVAudioConvert;
    if (!ctx)
        return nullptr;
    ctx->inChannels = inChannels;
    ctx->outChannels = outChannels;
    // Packs both formats into one number: S16 to float is 3 + 5 x 1 = 8, which av_audio_convert
    // splits again into 8 / 5 = 1 and 8 % 5 = 3.
    ctx->formatPair = outFormat + kFormatCount * inFormat;
    return ctx;
}

// Each channel has its own pointers and strides, so interleaved data can also be passed as one
// channel with a larger count, as audio_resample does.
int AudioResample::av_audio_convert(AVAudioConvert* ctx, void* const out[], const int outStride[],
                                    const void* const in[], const int inStride[], int count)
{
    if (!ctx || ctx->formatPair < 0 || ctx->formatPair >= kFormatCount * kFormatCount || !out || !in)
        return -1;
    const int inFormat = ctx->formatPair / kFormatCount;
    const int outFormat = ctx->formatPair % kFormatCount;
    for (int ch = 0; ch < ctx->outChannels; ++ch) {
        if (!out[ch] || !in[ch])
            continue;
        auto* po = static_cast<uint8_t*>(out[ch]);
        const auto* pi = static_cast<const uint8_t*>(in[ch]);
        for (int i = 0; i < count; ++i)
            convertSample(inFormat, outFormat, pi + size_t(i) * inStride[ch], po + size_t(i) * outStride[ch]);
    }
    return 0;
}

void AudioResample::av_audio_convert_free(AVAudioConvert* ctx) { delete ctx; }

void AudioResample::stereo_to_mono(int16_t* output, const int16_t* input, int frames)
{
    // The sum is taken in int because two loud samples can exceed 16 bits. The shift rounds down,
    // so -3 and 0 give -2.
    for (int i = 0; i < frames; ++i)
        output[i] = int16_t((int(input[2 * i]) + int(input[2 * i + 1])) >> 1);
}

void AudioResample::mono_to_stereo(int16_t* output, const int16_t* input, int frames)
{
    // Output must not share memory with input: writing the first frame would overwrite the second
    // input sample before it is read.
    for (int i = 0; i < frames; ++i)
        output[2 * i] = output[2 * i + 1] = input[i];
}

void AudioResample::multi_to_stereo_split(int16_t* left, int16_t* right, const int16_t* input, int frames,
                                          int inputChannels)
{
    // input order: left, centre, right, left surround, right surround, LFE (dropped)
    for (int i = 0; i < frames; ++i) {
        const int16_t* f = input + size_t(i) * size_t(inputChannels);
        // Reads the first five channels, so inputChannels must be at least 5. The weights add up
        // to 2.2, so loud input can pass the 16-bit range and is clipped; 10000 in all channels
        // gives 22000.
        const double l = f[0] + 0.7 * f[1] + 0.5 * f[3];
        const double r = f[2] + 0.7 * f[1] + 0.5 * f[4];
        left[i] = clip_short(int(l));
        right[i] = clip_short(int(r));
    }
}

void AudioResample::stereo_mux(int16_t* output, const int16_t* left, const int16_t* right, int frames)
{
    for (int i = 0; i < frames; ++i) {
        output[2 * i] = left[i];
        output[2 * i + 1] = right[i];
    }
}

void AudioResample::ac3_5p1_mux(int16_t* output, const int16_t* left, const int16_t* right, int frames)
{
    for (int i = 0; i < frames; ++i) {
        int16_t* f = output + size_t(i) * 6;
        f[0] = left[i];
        // Each side is halved before adding, so the centre always fits in 16 bits, at the cost of
        // truncation: 3 and 5 give 1 + 2 = 3.
        f[1] = int16_t(left[i] / 2 + right[i] / 2);
        f[2] = right[i];
        f[3] = f[4] = f[5] = 0;
    }
}

// Also accepts a half-built context, because its pointers start as null and freeing null does
// nothing. The caller's own pointer is not cleared.
void AudioResample::audio_resample_close(ReSampleContext* s)
{
    if (!s)
        return;
    av_resample_close(s->resampler);
    for (int i = 0; i < 2; ++i) {
        std::free(s->carry[i]);
        std::free(s->staging[i]);
        av_audio_convert_free(s->convert[i]);
    }
    delete s;
}

bool AudioResample::av_audio_resample_initialize(int outputChannels, int inputChannels, int outputRate,
                                                 int inputRate, int outputFormat, int inputFormat,
                                                 int filterLength, int log2PhaseCount, int linear, double cutoff)
{
    // The previous set-up goes before the new arguments are checked, so after a failed call there
    // is no context and audio_resample returns 0.
    if (context) {
        audio_resample_close(context);
        context = nullptr;
    }
    auto channelsOk = [](int n) { return n == 1 || n == 2 || n == 6; };
    if (!channelsOk(inputChannels)) {
        qWarning() << "AudioResample: unsupported input channel count" << inputChannels;
        return false;
    }
    // other output counts would leave the output unwritten; six outputs need two filtered channels
    if (!channelsOk(outputChannels) || (outputChannels == 6 && inputChannels == 1)) {
        qWarning() << "AudioResample: unsupported conversion from" << inputChannels << "to" << outputChannels
                   << "channels";
        return false;
    }
    if (!validFormat(inputFormat) || !validFormat(outputFormat) || inputRate <= 0 || outputRate <= 0) {
        qWarning() << "AudioResample: unsupported format or rate" << inputFormat << outputFormat << inputRate
                   << outputRate;
        return false;
    }

    auto* s = new (std::nothrow) ReSampleContext;
    if (!s)
        return false;
    s->ratio = float(outputRate) / float(inputRate);
    s->inputChannels = inputChannels;
    s->outputChannels = outputChannels;
    // At most two channels are filtered: 6 to 6 filters two, while 6 to 1 and 1 to 2 filter one.
    s->filterChannels = std::min(2, std::min(inputChannels, outputChannels));
    s->sampleFormat[0] = SampleFormat(inputFormat);
    s->sampleFormat[1] = SampleFormat(outputFormat);
    s->sampleSize[0] = unsigned(av_get_bits_per_sample_format(inputFormat) / 8);
    s->sampleSize[1] = unsigned(av_get_bits_per_sample_format(outputFormat) / 8);

    bool ok = true;
    // The converters are made for one channel because interleaved samples are handed to them as a
    // single run. S16 needs none, and its pointer stays null.
    if (inputFormat != FormatS16)
        ok = (s->convert[0] = av_audio_convert_alloc(FormatS16, 1, inputFormat, 1, nullptr, 0)) != nullptr;
    if (ok && outputFormat != FormatS16)
        ok = (s->convert[1] = av_audio_convert_alloc(outputFormat, 1, FormatS16, 1, nullptr, 0)) != nullptr;
    if (ok)
        ok = (s->resampler = av_resample_initialize(outputRate, inputRate, filterLength, log2PhaseCount, linear,
                                                    cutoff)) != nullptr;
    if (!ok) {
        qWarning() << "AudioResample: set-up failed";
        audio_resample_close(s);
        return false;
    }
    context = s;
    return true;
}

int AudioResample::maxOutputFrames(int frames) const
{
    if (!context || frames < 0)
        return 0;
    // Leaves generous room: 1024 frames from 44100 to 48000 give 4458 + 16 = 4474, though about
    // 1115 are expected. audio_resample passes this to av_resample as the hard limit on its
    // output.
    return int(4.0f * float(frames) * context->ratio) + 16;
}

bool AudioResample::growStaging(int which, unsigned bytes)
{
    ReSampleContext* s = context;
    if (s->stagingSize[which] >= bytes)
        return true;
    // The buffer only grows, so blocks of a steady size stop allocating after the first. If
    // realloc fails, the old buffer and its recorded size remain valid.
    void* p = std::realloc(s->staging[which], bytes);
    if (!p)
        return false;
    s->staging[which] = static_cast<int16_t*>(p);
    s->stagingSize[which] = bytes;
    return true;
}

// A result of 0 need not mean failure: a block too short to fill the filter window produces
// nothing yet, and its samples wait in carry for the next call.
int AudioResample::audio_resample(void* output, const void* input, int n)
{
    ReSampleContext* s = context;
    if (!s || !output || !input || n <= 0)
        return 0;
    const int inCh = s->inputChannels;
    const int outCh = s->outputChannels;

    const int16_t* in16 = static_cast<const int16_t*>(input);
    if (s->sampleFormat[0] != FormatS16) {
        if (!growStaging(0, unsigned(n) * unsigned(inCh) * 2u))
            return 0;
        void* const outs[1] = {s->staging[0]};
        const void* const ins[1] = {input};
        const int os[1] = {2};
        const int is[1] = {int(s->sampleSize[0])};
        if (av_audio_convert(s->convert[0], outs, os, ins, is, n * inCh) < 0)
            return 0;
        in16 = s->staging[0];
    }

    const int lenout = maxOutputFrames(n);
    int16_t* out16 = static_cast<int16_t*>(output);
    if (s->sampleFormat[1] != FormatS16) {
        if (!growStaging(1, unsigned(lenout) * unsigned(outCh) * 2u))
            return 0;
        out16 = s->staging[1];
    }

    // Each channel's work buffer holds the carried tail first and the new samples after it, so the
    // filter sees an unbroken signal across the block boundary.
    const int work = s->carryLength + n;
    std::vector<int16_t> bufin[2];
    std::vector<int16_t> bufout[2];
    for (int ch = 0; ch < s->filterChannels; ++ch) {
        bufin[ch].resize(size_t(work));
        if (s->carryLength)
            std::memcpy(bufin[ch].data(), s->carry[ch], size_t(s->carryLength) * sizeof(int16_t));
        bufout[ch].resize(size_t(lenout));
    }
    int16_t* fresh0 = bufin[0].data() + s->carryLength;
    int16_t* fresh1 = s->filterChannels > 1 ? bufin[1].data() + s->carryLength : nullptr;

    if (outCh == 1) {
        if (inCh == 2) {
            stereo_to_mono(fresh0, in16, n);
        } else if (inCh == 6) {
            // down to stereo first, then to mono
            std::vector<int16_t> l(static_cast<size_t>(n)), r(static_cast<size_t>(n));
            multi_to_stereo_split(l.data(), r.data(), in16, n, inCh);
            for (int i = 0; i < n; ++i)
                fresh0[i] = int16_t((int(l[size_t(i)]) + int(r[size_t(i)])) >> 1);
        } else {
            std::memcpy(fresh0, in16, size_t(n) * sizeof(int16_t));
        }
    } else if (inCh == 1) {
        std::memcpy(fresh0, in16, size_t(n) * sizeof(int16_t));
    } else if (inCh == 2) {
        for (int i = 0; i < n; ++i) {
            fresh0[i] = in16[2 * i];
            fresh1[i] = in16[2 * i + 1];
        }
    } else {
        // Six-channel output takes this path too, so 6 to 6 is mixed down to two channels here and
        // spread out again by ac3_5p1_mux.
        multi_to_stereo_split(fresh0, fresh1, in16, n, inCh);
    }

    int made = 0;
    int newCarry = 0;
    for (int ch = 0; ch < s->filterChannels; ++ch) {
        int consumed = 0;
        const bool last = ch + 1 == s->filterChannels;
        // Only the last channel saves the filter state. Both channels thus start from the same
        // position with the same length, and made and consumed come out equal for them.
        made = av_resample(s->resampler, bufout[ch].data(), bufin[ch].data(), &consumed, work, lenout, last ? 1 : 0);
        // When the filter stops for lack of input, fewer samples than one window remain, e.g. at
        // most 15 with 16 taps. If it stops because the output is full, more can remain.
        newCarry = work - consumed;
        // A size of at least 1 is requested because realloc with size 0 may free the block and
        // return null, which would look like a failed allocation.
        void* p = std::realloc(s->carry[ch], size_t(std::max(newCarry, 1)) * sizeof(int16_t));
        if (!p)
            return 0;
        s->carry[ch] = static_cast<int16_t*>(p);
        if (newCarry > 0)
            std::memcpy(s->carry[ch], bufin[ch].data() + consumed, size_t(newCarry) * sizeof(int16_t));
    }
    s->carryLength = newCarry;

    if (outCh == 6)
        ac3_5p1_mux(out16, bufout[0].data(), bufout[1].data(), made);
    else if (outCh == 2 && inCh == 1)
        mono_to_stereo(out16, bufout[0].data(), made);
    else if (outCh == 2)
        stereo_mux(out16, bufout[0].data(), bufout[1].data(), made);
    else
        std::memcpy(out16, bufout[0].data(), size_t(made) * sizeof(int16_t));

    // made counts frames while the converter counts samples: 480 stereo frames to float are 960
    // samples, read as 1920 bytes and written as 3840.
    if (s->sampleFormat[1] != FormatS16) {
        void* const outs[1] = {output};
        const void* const ins[1] = {s->staging[1]};
        const int os[1] = {int(s->sampleSize[1])};
        const int is[1] = {2};
        if (av_audio_convert(s->convert[1], outs, os, ins, is, made * outCh) < 0)
            return 0;
    }
    return made;
}

} // namespace AR
