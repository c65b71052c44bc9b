#pragma once
// The host side of a guest call, implemented by the engine's peer stream source: the guest's
// decoded sound, the guest's video still encoded (or, from a decoding path, as planes) and the
// guest's user name. Called on the bridge's threads; data is valid only during the call. The
// bridge never deletes a receiver.

#include <QString>

class IWebrtcReciveAudio {
public:
    // 10 ms of interleaved signed PCM: always 16 bits, 48000 Hz, 2 channels, 480 frames.
    virtual void uncompressAudio(const unsigned char* data, int bits, int sampleRate, int channels, int frames) = 0;

protected:
    ~IWebrtcReciveAudio() = default;
};

class IWebrtcReciveVideo {
public:
    // One encoded frame: codecId in FFmpeg's numbering (27 H.264, 139 VP8, 167 VP9), rotation
    // in quarter turns, the frame's RTP time stamp, and whether it is a key frame.
    virtual void compressVideo(int codecId, int rotation, const unsigned char* data, int size, int rtpTimestamp,
                               bool keyFrame) = 0;

protected:
    ~IWebrtcReciveVideo() = default;
};

class IWebrtcReciveInterface : public IWebrtcReciveAudio, public IWebrtcReciveVideo {
public:
    virtual void onUserName(const QString& name) = 0;
    // One decoded frame as Y, U, V planes with their strides, pixel format 1 (YUV420P).
    virtual void uncompressVideo(const unsigned char** planes, int* strides, int width, int height,
                                 int pixelFormat) = 0;

protected:
    ~IWebrtcReciveInterface() = default;
};
