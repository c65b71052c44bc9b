#pragma once
// The engine source of one guest of a call (media kind 0x80000). Loading opens a call on the
// peer bridge (signalling server = the media info's url, room = its id, role = its transport
// text as 0 or 1, user name = its display text); the bridge then hands the guest's video,
// still encoded, its decoded sound and its name to this source. Video is decoded here,
// packed at the picture's width and queued on the uploader; the processing thread draws the
// newest picture into the source texture; the audio mixer pulls the guest's sound from a
// 100 ms queue. Until the first sound block the source is 0 × 0; the first picture sets its
// size, and size, rotation and name changes are announced to the owners.
//
// Threads: the bridge's threads (compressVideo, uncompressVideo, uncompressAudio, onUserName);
// the processing thread (decodeVideo, under the source mutex with the picture path); the
// audio thread (decodeAudio, audioBuffer; the queue has its own lock). A picture that comes
// while the engine changes its canvas, or that the uploader's queue (full of earlier pictures)
// refuses, is kept and queued on the processing thread once the change is done and there is
// room. Destruction closes the call first, after which no bridge call arrives.

#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/gpu/WaitingPicture.h"
#include "libkinetengine/sources/Media.h"
#include "librtcpeer/peer/IWebrtcReciveInterface.h"

#include <QMutex>

#include <atomic>
#include <vector>

class CapturedAudio;
class AudioResampler;
class FFMpegVideoDecoder;
class UploadTexture;

class WebrtcStream : public Media, public MediaPreset, public IWebrtcReciveInterface {
public:
    static constexpr int kAudioBytes = 6400;
    static constexpr int kQueueBytes = 19200; // 100 ms of 16-bit stereo at 48 kHz

    explicit WebrtcStream(MediaPreset& preset);
    ~WebrtcStream() override;

    bool loadMedia(bool load) override;
    MediaPreset* mediaPreset() override { return this; }
    bool decodeVideo(const TimeStamp* stamp) override;
    void decodeAudio(int len) override;
    void play(bool fromStart) override;
    void pause() override;
    void stop() override;
    bool enableVideoDelay() override { return true; }
    bool enableAudioDelay() override { return true; }
    unsigned char* audioBuffer() override;
    QPixmap snapshot(const QSize& size) const override;
    int width() override;
    int height() override;
    double fps() override { return 30.0; }

    // IWebrtcReciveInterface
    void uncompressAudio(const unsigned char* data, int bits, int rate, int channels, int frames) override;
    void compressVideo(int codec, int rotation, const unsigned char* data, int size, int extra, bool keyFrame) override;
    void onUserName(const QString& name) override;
    void uncompressVideo(const unsigned char** planes, int* pitches, int width, int height, int format) override;

    // The role a transport text asks for: its decimal value clamped to 0..1, 0 when not a number.
    static int roleFromText(const QString& text);

    bool isVideoStarted() const { return videoStarted.load(); }
    bool isAudioStarted() const { return audioStarted.load(); }
    int queuedAudioBytes() const;
    int frameBufferSize() const;

private:
    void announce();
    void queuePicture(int width, int height, const QList<int>& pitches, int format);

    mutable QMutex mutex; // picture state: size, frame buffer, uploader, decoder
    UploadTexture* uploader = nullptr;
    // A picture kept for the uploader's queue (its own lock, taken under the mutex).
    WaitingPicture waiting;
    CapturedAudio* audioQueue = nullptr;
    AudioResampler* audioResampler = nullptr;
    int resamplerRate = 0;
    std::atomic<int> videoStarted{0};
    std::atomic<int> audioStarted{0};
    FFMpegVideoDecoder* videoDecoder = nullptr;
    int codec = 0;
    int rotation = 0;
    std::vector<unsigned char> frameBuffer;
    bool callOpen = false;
};
