/*
 * Declares a video codec that wraps a libavcodec encoder and owns its context, frame and packet.
 * configure() must succeed before encode(), and the inspection getters read what it chose.
 */
#pragma once
// Intra-frame video codecs of libavcodec: MJPEG, Apple ProRes and QuickTime Animation (RLE).

#include "libencoder/codecs/IVideoCodec.h"
#include "libencoder/core/OutputSettings.h"

#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

class FFmpegVideo : public IVideoCodec {
public:
    FFmpegVideo() = default;
    ~FFmpegVideo() override;

    bool initialize(CodecPreset* preset) override;
    bool configure(const OutputSettings& settings);
    bool encode(unsigned char* in, unsigned inSize, int inFormat, unsigned char* out, unsigned& outSize,
                unsigned& key, long long& pts, long long& dts) override;
    unsigned char* extraData() override { return m_extraSize > 0 ? m_extra : nullptr; }
    int extraDataSize() override { return m_extraSize; }
    int supportFormat() override { return m_inputFormat; }

    // Values chosen at configure(), for inspection.
    int codecPixelFormat() const;
    int timeBaseNum() const;
    int timeBaseDen() const;
    int fieldOrder() const { return m_fieldOrder; }
    int profile() const;

private:
    OutputSettings m_settings;
    AVCodecContext* m_codec = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    int m_inputFormat = 1;
    // Filled by configure(), which refuses longer extradata; extraData() returns null while
    // m_extraSize is 0.
    unsigned char m_extra[128] = {};
    int m_extraSize = 0;
    // The picture being encoded; m_frame's planes point into it during encode().
    std::vector<unsigned char> m_input;
    int m_fieldOrder = 0;
    // Next time stamp, raised by one for each picture that passes the size check.
    long long m_frameCounter = 0;
};
