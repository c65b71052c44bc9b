/*
 * Declares an audio codec that wraps a libavcodec encoder and owns its context, frame and packet
 * until destruction.
 */
#pragma once
// AAC through libavcodec's native encoder (planar float input).

#include "libencoder/codecs/IAudioCodec.h"
#include "libencoder/core/OutputSettings.h"

#include <vector>

// Forward declarations are enough for the pointers, so includers need no libavcodec headers.
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

class FFmpegAudio : public IAudioCodec {
public:
    FFmpegAudio() = default;
    ~FFmpegAudio() override;

    bool initialize(CodecPreset* preset) override;
    bool configure(const OutputSettings& settings);
    bool encode(unsigned char* in, unsigned inSize, unsigned char* out, unsigned& outSize) override;
    unsigned needSize() override;
    unsigned char* extraData() override { return m_extraSize > 0 ? m_extra : nullptr; }
    int extraDataSize() override { return m_extraSize; }

    // One 16-bit sample as the encoder sees it.
    static float toFloat(int16_t sample) { return float(sample / 32767.0); }

private:
    AVCodecContext* m_codec = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    // Copy of the encoder's extradata, valid up to m_extraSize. extraData() hands out a pointer
    // into this object, which must not be used after the object is gone.
    unsigned char m_extra[40] = {};
    int m_extraSize = 0;
    OutputSettings m_settings;
};
