#pragma once
// Decodes single AAC packets (with their ADTS headers) that arrive without a container into
// 48000 Hz interleaved signed 16-bit stereo.
//
// The caller says how much room its buffer has: never more is written. What a packet makes
// beyond that stays in the resampler and comes out with the next packets.

#include "libkinetengine/playback/decode/AudioConverter.h"

struct AVCodec;
struct AVCodecContext;
struct AVFrame;

class FFMpegAudioDecoder {
public:
    FFMpegAudioDecoder() = default;
    ~FFMpegAudioDecoder();
    FFMpegAudioDecoder(const FFMpegAudioDecoder&) = delete;
    FFMpegAudioDecoder& operator=(const FFMpegAudioDecoder&) = delete;

    bool initialize();
    // Decodes one packet into out (capacity bytes of room); outSize = bytes written. False,
    // with outSize unchanged, when the packet decodes to nothing or the conversion fails.
    bool decode(const unsigned char* data, int size, unsigned char* out, unsigned int capacity,
                unsigned int& outSize);
    AVFrame* decodedFrame() const { return m_frame; }
    // Samples per channel held back because the last buffer was full.
    int pendingSamples() const { return m_resampler.pending(); }

    static constexpr int OutputRate = 48000;
    static constexpr int OutputChannels = 2;

private:
    AVCodecContext* m_codecContext = nullptr;
    const AVCodec* m_codec = nullptr;
    AVFrame* m_frame = nullptr;
    AudioConverter m_resampler;
};
