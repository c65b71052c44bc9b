#pragma once
// Decodes single compressed video packets that arrive without a container (remote and
// peer streams) into pictures, and converts them into NV12, or BGRA for streams with alpha.
//
// Each packet is copied into a padded FFmpeg packet, so a decoder never reads past the bytes
// that came from the network. The converter and the picture follow the stream when its
// picture size or format changes.

#include "libkinetengine/playback/decode/ConvertedPicture.h"

struct AVCodec;
struct AVCodecContext;
struct AVFrame;
struct SwsContext;

class FFMpegVideoDecoder {
public:
    FFMpegVideoDecoder() = default;
    ~FFMpegVideoDecoder();
    FFMpegVideoDecoder(const FFMpegVideoDecoder&) = delete;
    FFMpegVideoDecoder& operator=(const FFMpegVideoDecoder&) = delete;

    // Opens a decoder for the FFmpeg codec id; width and height may be 0 when the stream
    // brings its size. threadType: FFmpeg's thread type (2 slice threading).
    bool initialize(int codecId, int width, int height, int threadType);
    // Decodes one packet; non-zero when a picture came out.
    int decode(const unsigned char* data, int size);
    AVFrame* decodedFrame() const { return m_frame; }
    const ConvertedPicture& decodedPicture() const { return m_picture; }
    // Converts the last picture into decodedPicture(); false without a picture or converter.
    bool convertColorSpace(bool rebuild);

    int decodedWidth() const { return m_decodedWidth; }
    int decodedHeight() const { return m_decodedHeight; }

private:
    AVCodecContext* m_codecContext = nullptr;
    const AVCodec* m_codec = nullptr;
    AVFrame* m_frame = nullptr;
    SwsContext* m_scaler = nullptr;
    ConvertedPicture m_picture;
    int m_decodedWidth = -1;
    int m_decodedHeight = -1;
    int m_scalerWidth = 0;
    int m_scalerHeight = 0;
    int m_scalerFormat = -1;
    bool m_hasPicture = false;
};
