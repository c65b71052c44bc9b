#pragma once
// MP3 through the shine fixed-point encoder.

#include "libencoder/codecs/IAudioCodec.h"
#include "libencoder/core/OutputSettings.h"

#include <vector>

extern "C" {
struct shine_global_flags;
}

class ShineMP3 : public IAudioCodec {
public:
    ShineMP3() = default;
    ~ShineMP3() override;

    bool initialize(CodecPreset* preset) override;
    // Encodes at the profile's own "SampleRate" and channel count: the encoder resamples the
    // project audio to exactly that, and the muxer declares it.
    bool configure(const OutputSettings& settings);
    bool encode(unsigned char* in, unsigned inSize, unsigned char* out, unsigned& outSize) override;
    unsigned needSize() override;
    unsigned char* extraData() override { return nullptr; }
    int extraDataSize() override { return 0; }

    int sampleRate() const { return m_rate; }

    // Length in bytes of the MP3 frame whose header starts at data, 0 when it is no header.
    static int frameLength(const unsigned char* data, size_t size);

private:
    OutputSettings m_settings;
    shine_global_flags* m_shine = nullptr;
    int m_rate = 0;
    int m_channels = 2;
    // shine hands out bytes per pass, not whole frames; they are cut into frames here so that
    // every packet a container gets is one MP3 frame.
    std::vector<unsigned char> m_pending;
};
