#pragma once
// Block-by-block conversion of interleaved PCM between sample rates, between one, two and six
// channels and between sample formats. The rate change is polyphase FIR resampling in 16-bit
// fixed point (a bank of windowed-sinc filters, one per fractional phase, optionally
// interpolated between neighbouring phases); the filter state carries from block to block so
// that consecutive blocks form one continuous signal.

#include <cstdint>

namespace AR {

// A sample-format converter between two formats with the same channel count.
struct AVAudioConvert {
    int inChannels = 0;
    int outChannels = 0;
    int formatPair = 0; // output format + 5 x input format
};

// The resampling state of one stream, shared by its channels.
struct AVResampleContext {
    int16_t* filterBank = nullptr; // tapCount x (phase count + 1) coefficients
    int tapCount = 0;
    int idealStep = 0;
    int step = 0; // input advance per output sample, in 1 / (phase count x outRate) samples
    int position = 0; // input position in 1 / phase count samples
    int fraction = 0; // remainder of position in 1 / outRate
    int outRate = 0;
    int compensationLeft = 0;
    int phaseShift = 0;
    int phaseMask = 0;
    int linear = 0;
};

class AudioResample {
public:
    enum SampleFormat {
        FormatU8 = 0,
        FormatS16 = 1,
        FormatS32 = 2,
        FormatFloat = 3,
        FormatDouble = 4,
    };

    struct ReSampleContext {
        AVResampleContext* resampler = nullptr;
        int16_t* carry[2] = {nullptr, nullptr};
        int carryLength = 0;
        float ratio = 1.0f;
        int inputChannels = 0;
        int outputChannels = 0;
        int filterChannels = 0;
        AVAudioConvert* convert[2] = {nullptr, nullptr}; // input to S16, S16 to output
        SampleFormat sampleFormat[2] = {FormatS16, FormatS16};
        unsigned sampleSize[2] = {2, 2};
        int16_t* staging[2] = {nullptr, nullptr};
        unsigned stagingSize[2] = {0, 0};
    };

    AudioResample();
    ~AudioResample();
    AudioResample(const AudioResample&) = delete;
    AudioResample& operator=(const AudioResample&) = delete;

    // Sets up a conversion. Input channels 1, 2 or 6; output channels 1, 2 or 6 (six output
    // channels need at least two input channels). False (logged) for any other set-up, for
    // non-positive rates or unknown formats, and on a failed allocation. A second call
    // replaces the previous set-up.
    bool av_audio_resample_initialize(int outputChannels, int inputChannels, int outputRate, int inputRate,
                                      int outputFormat, int inputFormat, int filterLength, int log2PhaseCount,
                                      int linear, double cutoff);
    // Converts frames input frames; returns the number of output frames written, 0 on
    // failure. The output must have room for maxOutputFrames(frames) frames.
    int audio_resample(void* output, const void* input, int frames);
    // The most output frames one call with this many input frames can write.
    int maxOutputFrames(int frames) const;

    const ReSampleContext* resampleContext() const { return context; }

    static void audio_resample_close(ReSampleContext* context);

    static AVResampleContext* av_resample_initialize(int outRate, int inRate, int filterSize, int phaseShift,
                                                     int linear, double cutoff);
    static int av_resample(AVResampleContext* c, int16_t* dst, const int16_t* src, int* consumed, int srcSize,
                           int dstSize, int update);
    static void av_resample_close(AVResampleContext* c);
    static void build_filter(int16_t* bank, double factor, int tapCount, int phaseCount, int scale, int type);
    static double bessel(double x);

    static int av_get_bits_per_sample_format(int format);
    static AVAudioConvert* av_audio_convert_alloc(int outFormat, int outChannels, int inFormat, int inChannels,
                                                  const float* matrix, int flags);
    // Converts count samples per channel; 0 on success, -1 for an invalid converter. Strides
    // are in bytes; a channel with a null output pointer is skipped.
    static int av_audio_convert(AVAudioConvert* ctx, void* const out[], const int outStride[],
                                const void* const in[], const int inStride[], int count);
    static void av_audio_convert_free(AVAudioConvert* ctx);

    static void stereo_to_mono(int16_t* output, const int16_t* input, int frames);
    static void mono_to_stereo(int16_t* output, const int16_t* input, int frames);
    static void multi_to_stereo_split(int16_t* left, int16_t* right, const int16_t* input, int frames,
                                      int inputChannels);
    static void stereo_mux(int16_t* output, const int16_t* left, const int16_t* right, int frames);
    static void ac3_5p1_mux(int16_t* output, const int16_t* left, const int16_t* right, int frames);
    static int16_t clip_short(int value);

private:
    bool growStaging(int which, unsigned bytes);

    ReSampleContext* context = nullptr;
};

} // namespace AR
