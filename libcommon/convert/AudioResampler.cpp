/*
 * Wraps one libswresample context, held in a state object that exists from a successful initialize
 * until the next initialize or destroy. The constructor fixes the output side and initialize adds
 * the input side; resample then sizes its buffer from the converter's delay, converts, and hands
 * out pointers into that buffer. A later resample reuses the same memory and nothing here takes a
 * lock, so calls on one object must not overlap.
 */
#include "libcommon/convert/AudioResampler.h"

#include <QtGlobal>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <cstring>

namespace {

// The largest layouts in channelMask have eight speakers, and a planar output needs one plane
// pointer for each.
const int kMaxPlanes = 8;

// Mapped case by case because FFmpeg numbers its formats differently: there 4 is packed double, so
// a plain cast of AudioU8Planar (4) would select the wrong format.
AVSampleFormat sampleFormat(int format)
{
    switch (format) {
    case AudioU8: return AV_SAMPLE_FMT_U8;
    case AudioS16: return AV_SAMPLE_FMT_S16;
    case AudioS32: return AV_SAMPLE_FMT_S32;
    case AudioFloat: return AV_SAMPLE_FMT_FLT;
    case AudioU8Planar: return AV_SAMPLE_FMT_U8P;
    case AudioS16Planar: return AV_SAMPLE_FMT_S16P;
    case AudioS32Planar: return AV_SAMPLE_FMT_S32P;
    case AudioFloatPlanar: return AV_SAMPLE_FMT_FLTP;
    default: return AV_SAMPLE_FMT_S16;
    }
}

// The layout of a value; an uninitialised (zero-channel) layout for unknown values.
AVChannelLayout channelLayout(int layout)
{
    AVChannelLayout l;
    std::memset(&l, 0, sizeof l);
    const uint64_t mask = AudioResampler::channelMask(layout);
    if (mask == 0 || av_channel_layout_from_mask(&l, mask) < 0)
        std::memset(&l, 0, sizeof l);
    return l;
}

} // namespace

struct AudioResamplerState {
    SwrContext* context = nullptr;
    int inputRate = 0;
    AVChannelLayout inputLayout = {};
    AVSampleFormat inputFormat = AV_SAMPLE_FMT_S16;
    // One allocation holds all planes: planes[0] owns it and the other entries point into it, so
    // the destructor frees planes[0] alone.
    uint8_t* planes[kMaxPlanes] = {};
    // Frames per channel that fit in planes; zero goes with having no buffer.
    int capacity = 0;
    AVChannelLayout outputLayout = {};
    AVSampleFormat outputFormat = AV_SAMPLE_FMT_S16;
    int outputChannels = 0;
    int outputRate = 0;
    int outputPlanes = 0;

    ~AudioResamplerState()
    {
        swr_free(&context);
        av_freep(&planes[0]);
        av_channel_layout_uninit(&inputLayout);
        av_channel_layout_uninit(&outputLayout);
    }
};

uint64_t AudioResampler::channelMask(int layout)
{
    switch (layout) {
    case LayoutMono: return AV_CH_LAYOUT_MONO;
    case LayoutStereo: return AV_CH_LAYOUT_STEREO;
    case Layout2_1: return AV_CH_LAYOUT_2_1;
    case LayoutQuad: return AV_CH_LAYOUT_QUAD;
    case Layout4_1: return AV_CH_LAYOUT_4POINT1;
    case Layout5_1: return AV_CH_LAYOUT_5POINT1;
    case Layout5_1Back: return AV_CH_LAYOUT_5POINT1_BACK;
    case Layout7_1: return AV_CH_LAYOUT_7POINT1;
    case Layout7_1Wide: return AV_CH_LAYOUT_7POINT1_WIDE_BACK;
    case LayoutSurround: return AV_CH_LAYOUT_SURROUND;
    default: return 0;
    }
}

int AudioResampler::channelCount(int layout)
{
    // Counted from the speakers of the mask, so buffers always match what the converter writes.
    const uint64_t mask = channelMask(layout);
    int n = 0;
    // Clearing the lowest set bit runs the loop once per speaker. LayoutQuad gives 4, but
    // Layout5_1Back, whose value is 7, gives 6.
    for (uint64_t m = mask; m; m &= m - 1)
        ++n;
    return n;
}

std::vector<double> AudioResampler::monoUpmixGains(int outputChannels)
{
    // Entries follow the speaker order of the mask. With five and eight channels the fourth entry
    // is the LFE, which stays silent; with six channels the LFE is fed as well.
    switch (outputChannels) {
    case 2: return {1, 1};
    case 3: return {1, 1, 0};
    case 4: return {1, 1, 1, 1};
    case 5: return {1, 1, 1, 0, 1};
    case 6: return {1, 1, 1, 1, 1, 1};
    case 7: return {1, 1, 1, 0, 1, 1, 1};
    case 8: return {1, 1, 1, 0, 1, 1, 1, 1};
    default: return {};
    }
}

AudioResampler::AudioResampler(AudioFormat format, int sampleRate, ChannelLayout layout)
    : outputSampleRate(sampleRate), outputFormat(format), outputLayout(layout)
{
}

AudioResampler::~AudioResampler()
{
    destroy();
}

void AudioResampler::destroy()
{
    delete state;
    state = nullptr;
}

int AudioResampler::outputPlanes() const
{
    return state ? state->outputPlanes : 0;
}

int AudioResampler::outputChannels() const
{
    return state ? state->outputChannels : 0;
}

int AudioResampler::bufferFrames() const
{
    return state ? state->capacity : 0;
}

bool AudioResampler::initialize(const AudioInfo* input)
{
    // The old conversion goes first, so every failure below leaves state null.
    destroy();
    if (!input) {
        qWarning("AudioResampler: no input description");
        return false;
    }
    inputSampleRate = input->sampleRate;
    inputFormat = input->format;
    inputLayout = input->layout;

    auto* s = new AudioResamplerState;
    s->inputRate = inputSampleRate;
    s->inputLayout = channelLayout(inputLayout);
    s->inputFormat = sampleFormat(inputFormat);
    s->outputLayout = channelLayout(outputLayout);
    s->outputFormat = sampleFormat(outputFormat);
    s->outputChannels = s->outputLayout.nb_channels;
    s->outputRate = outputSampleRate;
    // Packed formats interleave all channels in one plane: stereo AudioS16 has one plane, stereo
    // AudioS16Planar two.
    s->outputPlanes = av_sample_fmt_is_planar(s->outputFormat) ? s->outputChannels : 1;

    int rc = swr_alloc_set_opts2(&s->context, &s->outputLayout, s->outputFormat, s->outputRate,
                                 &s->inputLayout, s->inputFormat, s->inputRate, 0, nullptr);
    if (rc < 0 || !s->context) {
        qWarning("swr_alloc_set_opts failed");
        delete s;
        return false;
    }

    // The matrix has a single input column, hence the stride of 1, and must be set before
    // swr_init. If it is refused, set-up still goes on with the library's own mix.
    if (s->inputLayout.nb_channels == 1 && s->outputChannels >= 2) {
        const std::vector<double> gains = monoUpmixGains(s->outputChannels);
        if (gains.empty() || swr_set_matrix(s->context, gains.data(), 1) < 0)
            qWarning("swr_set_matrix failed for mono upmix");
    }

    rc = swr_init(s->context);
    if (rc < 0) {
        qWarning("avresample_open failed: error code %d", rc);
        delete s;
        return false;
    }
    state = s;
    return true;
}

bool AudioResampler::resample(unsigned char** output, unsigned int* outFrames, unsigned long long* delayNs,
                              const unsigned char* const* input, unsigned int inFrames)
{
    if (!state || !output || !outFrames) {
        qWarning("AudioResampler: resample without a conversion or an output");
        return false;
    }
    AudioResamplerState& s = *state;
    // Frames held back from earlier calls can come out with this block, so they count towards the
    // room needed. Rounding up keeps the buffer from falling short: 1024 frames from 48000 to
    // 44100 Hz with none pending make 940.8, so 941.
    const int64_t pending = swr_get_delay(s.context, s.inputRate);
    const int64_t expected = av_rescale_rnd(pending + inFrames, s.outputRate, s.inputRate, AV_ROUND_UP);
    // Read before swr_convert takes the new input. 48 frames held at 48000 Hz read as 1000000.
    if (delayNs)
        *delayNs = static_cast<unsigned long long>(swr_get_delay(s.context, 1000000000));
    if (expected > 0x7fffffff) {
        qWarning("AudioResampler: block of %u frames is too large", inFrames);
        return false;
    }
    // The buffer grows but never shrinks. Pointers and capacity are cleared first because the
    // later plane pointers still refer to the freed block, and a failed allocation must leave an
    // empty buffer that the next call can replace.
    if (s.capacity < expected) {
        av_freep(&s.planes[0]);
        std::memset(s.planes, 0, sizeof s.planes);
        s.capacity = 0;
        const int rc = av_samples_alloc(s.planes, nullptr, s.outputChannels, static_cast<int>(expected),
                                        s.outputFormat, 1);
        if (rc < 0) {
            qWarning("AudioResampler: cannot allocate %d output frames", static_cast<int>(expected));
            return false;
        }
        s.capacity = static_cast<int>(expected);
    }
    int produced = 0;
    // With nothing expected and no buffer yet, the call succeeds with zero frames.
    if (s.capacity > 0) {
        // The limit is the whole capacity, which can exceed expected after an earlier, larger
        // block; produced is the real count.
        produced = swr_convert(s.context, s.planes, s.capacity, const_cast<const uint8_t**>(input),
                               static_cast<int>(inFrames));
        if (produced < 0) {
            qWarning("swr_convert failed: %d", produced);
            return false;
        }
    }
    for (int p = 0; p < s.outputPlanes; ++p)
        output[p] = s.planes[p];
    *outFrames = static_cast<unsigned int>(produced);
    return true;
}
