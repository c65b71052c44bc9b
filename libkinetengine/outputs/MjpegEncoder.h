#pragma once
// Compresses planar full-range YUV 4:2:2 frames into MJPEG packets (one JPEG picture per
// frame) with FFmpeg's MJPEG encoder, set up from a codec preset as the video stream of a
// Matroska output. No file is written: each packet goes back to the caller with its size,
// flags and time stamps.

#include "libcommon/presets/CodecPreset.h"

#include <QtGlobal>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

class MjpegEncoder {
public:
    MjpegEncoder();
    ~MjpegEncoder();
    MjpegEncoder(const MjpegEncoder&) = delete;
    MjpegEncoder& operator=(const MjpegEncoder&) = delete;

    // Copies the preset and opens the encoder; false (logged) when it cannot be opened.
    bool initialize(const CodecPreset* preset);

    // Encodes one frame of 2 x width x height bytes (Y, then Cb and Cr at half width).
    // destinationSize is the destination's capacity on entry and the packet's size on return.
    // True when a packet came out; false when none did (the encoder may hold frames back,
    // see flush), on bad input, or when the packet does not fit (the packet is then lost).
    bool encode(const unsigned char* source, unsigned sourceSize, unsigned char* destination,
                unsigned& destinationSize, unsigned& flags, qint64& pts, qint64& dts);
    // After the last frame: hands out one packet the encoder still holds, like encode; false
    // once none is left. The destructor drains what nobody took.
    bool flush(unsigned char* destination, unsigned& destinationSize, unsigned& flags, qint64& pts, qint64& dts);

    const unsigned char* extraData() const { return extraDataBuffer; }
    int extraDataSize() const { return extraDataLength; }

    // The opened codec context (null before initialize succeeds), for inspection.
    const AVCodecContext* codec() const { return codecContext; }
    // The frame last handed to the encoder, for inspection.
    const AVFrame* lastFrame() const { return frame; }
    qint64 encodedFrames() const { return frameCount; }
    // The largest packet a frame of this encoder's size can give, a safe destination size.
    unsigned maxPacketSize() const;

private:
    void close();
    bool receive(unsigned char* destination, unsigned& destinationSize, unsigned& flags, qint64& pts,
                 qint64& dts);

    CodecPreset preset;
    AVFormatContext* formatContext = nullptr;
    AVCodecContext* codecContext = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    unsigned char extraDataBuffer[128] = {};
    int extraDataLength = 0;
    unsigned char* copy = nullptr;
    unsigned copySize = 0;
    int fieldOrder = 0;
    qint64 frameCount = 0;
    bool flushing = false;
};
