#pragma once
// Conversion of audio blocks between sample formats, rates and channel layouts.

#include <cstdint>
#include <vector>

// Sample formats, in the order of their stored values; any other value is taken as AudioS16.
enum AudioFormat {
    AudioU8 = 0,
    AudioS16 = 1,
    AudioS32 = 2,
    AudioFloat = 3,
    AudioU8Planar = 4,
    AudioS16Planar = 5,
    AudioS32Planar = 6,
    AudioFloatPlanar = 7
};

// Speaker layouts. For the common layouts the value equals the channel count, and callers pass
// channel counts as layouts. Any other value has no channels.
enum ChannelLayout {
    LayoutMono = 1,        // front centre
    LayoutStereo = 2,      // front left, front right
    Layout2_1 = 3,         // + back centre
    LayoutQuad = 4,        // front left/right, back left/right
    Layout4_1 = 5,         // front left/right/centre, LFE, back centre
    Layout5_1 = 6,         // front left/right/centre, LFE, side left/right
    Layout5_1Back = 7,     // front left/right/centre, LFE, back left/right
    Layout7_1 = 8,         // the six of Layout5_1Back + side left/right
    Layout7_1Wide = 9,     // the six of Layout5_1Back + front left/right of centre
    LayoutSurround = 10    // front left/right/centre
};

// Describes the input of a resampler.
struct AudioInfo {
    int sampleRate = 48000;
    int format = AudioS16;  // an AudioFormat
    int layout = LayoutStereo; // a ChannelLayout, in practice the channel count
};

struct AudioResamplerState;

class AudioResampler {
public:
    AudioResampler(AudioFormat format, int sampleRate, ChannelLayout layout);
    ~AudioResampler();
    AudioResampler(const AudioResampler&) = delete;
    AudioResampler& operator=(const AudioResampler&) = delete;

    // Drops any previous conversion and builds one from input to the constructor's output.
    // False (with a warning) when the conversion cannot be set up; the resampler then has none.
    bool initialize(const AudioInfo* input);

    // Converts inFrames frames (one pointer per input plane; null input drains the converter).
    // output receives one pointer per output plane into the resampler's own buffer, valid until
    // the next resample, initialize or destroy; outFrames the frames produced; delayNs the
    // converter's delay before this call's output, in nanoseconds.
    bool resample(unsigned char** output, unsigned int* outFrames, unsigned long long* delayNs,
                  const unsigned char* const* input, unsigned int inFrames);

    void destroy();

    bool isInitialized() const { return state != nullptr; }
    // Output planes (the channel count for planar formats, else 1), channels and the buffer's
    // capacity in frames; 0 without a conversion.
    int outputPlanes() const;
    int outputChannels() const;
    int bufferFrames() const;

    // Speaker mask and channel count of a layout value (0 for values outside 1..10).
    static uint64_t channelMask(int layout);
    static int channelCount(int layout);
    // Gains of the single input channel on each output channel when mono is spread over
    // outputChannels channels (2..8); empty otherwise.
    static std::vector<double> monoUpmixGains(int outputChannels);

private:
    AudioResamplerState* state = nullptr;
    int inputSampleRate = 48000;
    int inputFormat = AudioS16;
    int inputLayout = LayoutStereo;
    int outputSampleRate;
    AudioFormat outputFormat;
    ChannelLayout outputLayout;
};
