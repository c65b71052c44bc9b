#pragma once
// The audio codec adapter interface. The output encoder's audio thread hands each adapter
// blocks of exactly needSize() bytes of signed 16-bit interleaved samples at the profile's
// rate and channel count.

class CodecPreset;

class IAudioCodec {
public:
    IAudioCodec() = default;
    virtual ~IAudioCodec() = default;

    virtual bool initialize(CodecPreset* preset) = 0;
    // Sets outSize and writes one compressed frame to out; true when a packet came.
    virtual bool encode(unsigned char* in, unsigned inSize, unsigned char* out, unsigned& outSize) = 0;
    // Input bytes one encode() call consumes.
    virtual unsigned needSize() = 0;
    // Codec configuration bytes (AAC: AudioSpecificConfig); may be null with size 0.
    virtual unsigned char* extraData() = 0;
    virtual int extraDataSize() = 0;

    IAudioCodec(const IAudioCodec&) = delete;
    IAudioCodec& operator=(const IAudioCodec&) = delete;
};
