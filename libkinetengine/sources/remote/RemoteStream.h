#pragma once
// The engine source of a remote sender (media kind 2048, "MediaRemoteStream"): a WebSocket
// client that connects to the preset's address, greets the server with a hello packet and
// plays the compressed video (FFmpeg decoders) and AAC audio it receives. A lost connection is
// announced once with remoteDisconnected; the source never reconnects by itself.
//
// Threads: packets are parsed and decoded on the socket thread; decodeVideo runs on the
// processing thread, decodeAudio and audioBuffer on the audio thread, the disconnection
// notice on the thread that loaded the source. The uploader, the audio queue and the
// resampler are replaced by a stream restart only under m_swapMutex, which decodeVideo and
// decodeAudio also take; a replaced uploader is deleted on the processing thread (it holds GL
// objects). The decoders are used by the socket thread alone. A picture the uploader's full
// queue refuses, or one that comes while the engine changes its canvas, is kept (its own lock,
// taken under m_swapMutex) and queued by decodeVideo once there is room; none is queued while
// the engine changes its canvas.
//
// Ownership: the source owns the socket thread and stops and deletes it first thing in its
// destructor, so no packet is being handled while the rest goes.

#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/gpu/WaitingPicture.h"
#include "libkinetengine/sources/Media.h"
#include "libkinetengine/sources/remote/IMessageCallback.h"
#include "libkinetengine/sources/remote/RemotePacket.h"

#include <QList>
#include <QMutex>
#include <QObject>

#include <atomic>
#include <memory>
#include <vector>

class AVResampler;
class FFMpegAudioDecoder;
class FFMpegVideoDecoder;
class UploadTexture;
class WebSocketThread;
struct SwsContext;
template <typename T>
class CircuitQueue;

class RemoteStream : public QObject, public Media, public MediaPreset, public IMessageCallback {
    Q_OBJECT
public:
    static constexpr int AudioBlock = 4096;
    static constexpr int AudioQueueBytes = 3 * AudioBlock;
    static constexpr int AudioBufferBytes = 6400;

    explicit RemoteStream(MediaPreset& preset);
    ~RemoteStream() override;

    bool loadMedia(bool load) override;
    MediaPreset* mediaPreset() override { return this; }
    bool decodeVideo(const TimeStamp* stamp) override;
    void decodeAudio(int size) override;
    void play(bool fromStart) override;
    void pause() override;
    void stop() override;
    unsigned char* audioBuffer() override;
    int width() override { return 0; }
    int height() override { return 0; }
    double fps() override { return 0.0; }

    void connected() override;
    void disconnected() override;
    void destory() override;
    void processMessage(QByteArray& message) override;

    // Counts for tests and the status display: pictures handed over for upload (queued, or
    // kept for later), audio blocks queued, messages dropped.
    int queuedPictures() const { return m_pictures.load(); }
    int queuedAudioBlocks() const { return m_audioBlocks.load(); }
    int droppedMessages() const { return m_dropped.load(); }

signals:
    void remoteDisconnected(Media* media);

private:
    void startVideo(const remote::Packet& packet);
    void handleVideo(const remote::Packet& packet);
    void startAudio();
    void handleAudio(const remote::Packet& packet);
    bool packPicture();
    void releaseStreamObjects();
    void retireUploader();

    std::unique_ptr<CircuitQueue<unsigned char>> audioQueue;
    std::unique_ptr<AVResampler> resampler;
    WebSocketThread* thread = nullptr;
    std::unique_ptr<FFMpegVideoDecoder> videoDecoder;
    std::unique_ptr<FFMpegAudioDecoder> audioDecoder;
    UploadTexture* uploader = nullptr;
    WaitingPicture waiting;
    std::vector<unsigned char> videoBuffer;
    std::vector<unsigned char> audioPacketBuffer;
    std::vector<unsigned char> decodedAudioBuffer;
    int videoWidth = 0;
    int videoHeight = 0;
    int videoCodec = 0;
    qint64 videoBufferSize = 0;
    std::atomic<int> receiving{0};
    std::atomic<int> loaded{0};
    std::atomic<bool> m_announced{false};

    SwsContext* m_scaler = nullptr; // socket thread
    QMutex m_swapMutex; // uploader, audioQueue, resampler pointers and the picture size
    QList<UploadTexture*> m_retired; // replaced uploaders waiting for the processing thread
    std::atomic<int> m_pictures{0};
    std::atomic<int> m_audioBlocks{0};
    std::atomic<int> m_dropped{0};
};
