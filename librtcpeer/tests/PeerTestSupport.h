#pragma once
// Helpers of the call tests: a receiver that records what a call hands to the host, test
// pictures that show orientation, a tone, and a libavcodec decoder for received frames.

#include "libcommon/presets/CodecPreset.h"
#include "librtcpeer/peer/IWebrtcReciveInterface.h"

#include <QMutex>
#include <QString>

#include <functional>
#include <vector>

namespace peertest {

struct Receiver : public IWebrtcReciveInterface {
    mutable QMutex mutex;
    std::vector<std::vector<unsigned char>> frames; // from the first key frame on
    std::vector<bool> keys;
    int codec = 0;
    int videoCalls = 0; // every compressVideo, key frame or not
    int audioBlocks = 0;
    int loudBlocks = 0;
    QString name;

    void uncompressAudio(const unsigned char* data, int bits, int rate, int channels, int frames) override;
    void compressVideo(int codecId, int rotation, const unsigned char* data, int size, int rtp, bool key) override;
    void onUserName(const QString& n) override;
    void uncompressVideo(const unsigned char**, int*, int, int, int) override {}

    int frameCount() const;
    int videoCallCount() const;
    int audioBlockCount() const;
    int loud() const;
};

// An I420 picture whose four quadrants have luma 40, 100, 160, 220 (top left, top right,
// bottom left, bottom right), with a bar moving by frame along the top.
std::vector<unsigned char> quadrants(int width, int height, int frame);
// Pictures handed to a bridge stay readable for a while: its encoders read them after
// enqueueVideo returns, as they read the engine's read-back ring. This keeps the last 32.
class PictureRing {
public:
    unsigned char* next(int width, int height, int frame);

private:
    std::vector<std::vector<unsigned char>> m_pictures = std::vector<std::vector<unsigned char>>(32);
    size_t m_next = 0;
};
// Interleaved 16-bit stereo sine of 440 Hz.
std::vector<unsigned char> sine(int frames, long long start);

struct Decoded {
    int pictures = 0;
    int width = 0;
    int height = 0;
    int topLeft = -1, topRight = -1, bottomLeft = -1, bottomRight = -1; // mean luma of the last one
};
// Decodes the frames with libavcodec (codec id in FFmpeg's numbering).
Decoded decode(int codecId, const std::vector<std::vector<unsigned char>>& frames);

bool waitFor(const std::function<bool()>& done, int ms);

// A small call preset, quick to encode in tests: the picture size, rate and bit rate (kbit/s).
CodecPreset callPreset(int width = 320, int height = 180, int frameRate = 30, int kbps = 800);

} // namespace peertest
