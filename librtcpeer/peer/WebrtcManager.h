#pragma once
// The guest-call manager: opens and closes calls (one Conductor each) for the engine's peer
// stream sources, and hands the program picture and sound to every connected call. Video is
// encoded once per codec that connected calls negotiated, by shared encoders the manager
// owns, and each encoded frame goes, still encoded and copied once per call, to the calls of
// that codec; sound goes raw to each connected call, which encodes it to Opus. A manager
// without calls reports itself uninitialised and takes nothing.
//
// The encoders are asked for what browsers decode: no B-frames, parameter sets in band, a key
// frame every second and whenever a guest asks for one (paced); VP8 is what calls negotiate
// first. The H.264 encoder cuts its pictures into slices that each fit one packet, so that
// guests in packetization mode 0 (and mode 1) can share it.
//
// Threads: calls are made and closed on the engine's loading thread; enqueueVideo runs on the
// download thread, enqueueAudio on the audio callback, encodedVideo on the encoders' threads,
// setCodecPreset and sendChatMessage on the user-interface thread. The calls and the preset
// have a mutex each, held only to read or change them; the encoders' mutex is held across the
// encoders' calls, and nothing but the download thread and the encoders waits for it (the
// guests' key-frame asks are queued when it is busy). Encoders are deleted outside it (their
// threads may be waiting for it). The feeding walks hold the calls they feed by shared handles,
// so a call closed meanwhile stays whole until the walk is done; deleteWebrtc closes the call
// at once (nothing of it reaches its receiver afterwards) and takes it off the feeds, and the
// call itself, whoever lets it go last, ends on the manager's thread (CallRetirement), never on
// the audio callback or an encoder's thread. onChatMessage is delivered on the manager's
// thread. A closed call's peer connection goes down on a thread of its own (PeerRelease); the
// manager's destructor, the program's exit, waits for those still running at most
// PeerRelease::kReleaseWaitMs and leaves the rest.
//
// Besides the calls, plain connections (PeerConnection, not owned) can be added: they get the
// program picture and sound raw, as the engine hands them to the bridge. They are added and
// removed on any thread; removeConnection() returns only once no feeding call uses the
// connection any more.

#include "libcommon/presets/CodecPreset.h"
#include "libencoder/core/IEncoder.h"
#include "librtcpeer/media/KeyFrameThrottle.h"
#include "librtcpeer/peer/IWebrtcReciveInterface.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CallRetirement;
class Conductor;
class Encoder;
class PeerConnection;

class WebrtcManager : public QObject, public IEncodingCallback {
    Q_OBJECT
public:
    WebrtcManager();
    ~WebrtcManager() override;
    WebrtcManager(const WebrtcManager&) = delete;
    WebrtcManager& operator=(const WebrtcManager&) = delete;

    // The process's manager: the first one made (the engine's), until it is deleted.
    static WebrtcManager* instance();

    // True when at least one call (connected or not) or plain connection exists.
    bool isInitialize() const;
    // Calls and plain connections.
    int connectionCount() const;
    void addConnection(PeerConnection* connection);
    void removeConnection(PeerConnection* connection);

    void createWebrtc(IWebrtcReciveInterface* receiver, const QString& url, const QString& room,
                      const QString& userName, int role);
    void deleteWebrtc(IWebrtcReciveInterface* receiver);
    void setCodecPreset(const CodecPreset& preset);
    CodecPreset codecPreset() const;

    void enqueueVideo(unsigned char* data, int width, int height, int format);
    void enqueueAudio(unsigned char* data, int size);
    void sendChatMessage(const QString& excludedRoom, const QString& text);
    void deleteEncoders();

    // IEncodingCallback
    void encodedVideo(const QString& key, unsigned char* data, int size, int width, int height, unsigned int keyFrame,
                      unsigned char* extraData, int extraDataSize) override;
    void encodedAudio(unsigned char*, int, unsigned char*, int) override {}

    // A guest of this codec asked for a key frame: its shared encoder makes one, at most one
    // every KeyFrameThrottle interval (repeated and simultaneous requests share it). A guest
    // that joined is owed one: within the interval it comes once the interval has passed, and
    // before its codec's encoder runs, with the encoder's first frames. Any thread; never waits
    // for the encoders (an ask made while they are busy is answered with the next frame).
    void requestKeyFrame(const QString& codec, KeyFrameCause cause = KeyFrameCause::GuestAsked);
    // Key frames asked of the shared encoders so far.
    int keyFramesRequested() const { return m_keyFramesRequested.load(); }

    // For tests and diagnostics: the codec names with a running shared encoder.
    QStringList encoderNames() const;
    // Shared encoders made so far (a preset change makes them anew).
    int encodersMade() const { return m_encodersMade.load(); }
    // The calls, in creation order (tests drive them).
    QList<std::shared_ptr<Conductor>> conductors() const;
    // Closed calls still waiting for the manager's thread to end them.
    int callsWaitingToEnd() const;

    // The feeding walks over the calls: the program sound to the calls, the program pictures
    // to the shared encoders (under the encoders' mutex) and the encoded pictures to the calls.
    enum class Feed { Sound, Pictures, EncodedPictures };
    // For tests: runs in each feeding walk while it holds the calls, on the feeding thread. Set
    // while nothing feeds the manager.
    void setFeedListener(std::function<void(Feed)> listener) { m_feedListener = std::move(listener); }
    // Shorter reconnection delays for the calls made afterwards (tests).
    void setReconnectDelays(int firstMs, int maxMs);

    // The preset the bridge's encoders get from a stored one: what every guest can decode.
    static CodecPreset bridgePreset(const CodecPreset& preset, const QString& codec);

Q_SIGNALS:
    void onChatMessage(QString room, QString text);

private:
    std::vector<std::unique_ptr<Encoder>> takeEncoders();
    // Answers the key-frame asks waiting. Under m_mutex.
    void answerKeyFrameAsks();
    // Asks the running encoders for the key frames owed to guests that joined, as far as the
    // pace allows. Under m_mutex.
    void settleOwedKeyFrames();
    // The encoders count their key-frame interval in the pictures they encode; a busy machine's
    // encoder skips pictures and its key frames come seconds apart, while a guest that lost one
    // (and never asks) waits for the next. Each encoder is asked for one when its interval has
    // passed in time without one. Under m_mutex.
    void keepKeyFramesByTheClock();

    // The calls as they are now, for a walk: its handles keep them whole while it lasts.
    QList<std::shared_ptr<Conductor>> callsNow() const;

    // The shared encoders, their frames and key frames.
    mutable QMutex m_mutex;
    // The calls.
    mutable QMutex m_callsMutex;
    // The preset, the change flag and the reconnection delays.
    mutable QMutex m_presetMutex;
    // Plain connections; held while they are fed, so removal waits for a feed in progress.
    mutable QMutex m_connectionMutex;
    QList<PeerConnection*> m_connections;
    // Program frames are copied here before the encoders see them: an encoder reads a frame
    // after enqueueVideo returns, and the caller's buffer may be gone by then (the engine ends
    // its read-back before its bridge). Deeper than any encoder's queue.
    std::vector<std::vector<unsigned char>> m_frames;
    size_t m_nextFrame = 0;
    QList<std::shared_ptr<Conductor>> m_conductors;
    std::unique_ptr<CallRetirement> m_retirement;
    std::function<void(Feed)> m_feedListener;
    std::map<QString, std::unique_ptr<Encoder>> m_encoders;
    CodecPreset m_codecPreset;
    bool m_presetChanged = false;
    CodecPreset m_encoderPreset; // the preset the encoders run on, under m_mutex
    int m_reconnectFirstMs = 5000;
    int m_reconnectMaxMs = 25000;
    std::atomic<int> m_encodersMade{0};
    struct KeyFrameAsk {
        QString codec;
        KeyFrameCause cause;
    };
    QMutex m_keyAskMutex;
    std::vector<KeyFrameAsk> m_keyAsks; // under m_keyAskMutex, answered under m_mutex
    std::map<QString, KeyFrameThrottle> m_keyThrottles;
    std::map<QString, long long> m_lastKeyFrameMs; // m_clock time of each codec's last key frame or request
    QElapsedTimer m_clock;
    std::atomic<int> m_keyFramesRequested{0};
    static std::atomic<WebrtcManager*> s_instance;
};
