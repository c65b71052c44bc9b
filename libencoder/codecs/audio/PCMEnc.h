/*
 * A pass-through audio codec that copies each block to the output and has no codec headers to
 * offer.
 */
#pragma once
// Uncompressed signed 16-bit little-endian PCM: blocks pass through unchanged.

#include "libencoder/codecs/IAudioCodec.h"
#include "libencoder/core/OutputSettings.h"

#include <cstring>

class PCMEnc : public IAudioCodec {
public:
    bool initialize(CodecPreset* preset) override;
    bool configure(const OutputSettings& settings)
    {
        m_settings = settings;
        return true;
    }
    bool encode(unsigned char* in, unsigned inSize, unsigned char* out, unsigned& outSize) override
    {
        if (!in || !out)
            return false;
        // out must have room for inSize bytes and may not overlap in, as memcpy requires.
        std::memcpy(out, in, inSize);
        outSize = inSize;
        return true;
    }
    // A fixed block size whatever the settings: 1024 stereo samples or 2048 mono ones, at two
    // bytes each.
    unsigned needSize() override { return 4096; }
    unsigned char* extraData() override { return nullptr; }
    int extraDataSize() override { return 0; }

private:
    OutputSettings m_settings;
};
