#pragma once
// One guest call: joins a room of a socket.io signalling server, and when the server says the
// room is "ready" builds a GStreamer pipeline around webrtcbin with one sending audio branch
// (the program mix, Opus), one sending video branch (frames already encoded by the manager's
// shared encoder) and the pre-negotiated chat channel "dataChannel", on an SCTP association
// no other peer connection of the process shares (SctpAssociations). Role 0 offers (its sound
// and every video format the bridge can send; the video branch is built for the one the answer
// picks), any other role answers: its sending branches are built for the offer, before it is
// set, the sound at the offer's Opus payload type and the video in the offer's first format
// the bridge can send, and an offer without one of them gets no branch of it. Each branch's
// pad is asked of webrtcbin with its caps, so that its transceiver's kind is known and the
// m-lines of an offer are tied to the branches of their kind in whatever order it lists them.
// The branches' caps reach webrtcbin without the sender's own "sprop-" properties, so an
// offer (a second one too) matches them whether their data flows yet or not, and sound and
// picture go to a peer connection once its media path is ready. The guest's key-frame requests
// go to the manager's shared encoder, and so does one for each peer connection once its media
// path is ready, for guests that never ask. Session descriptions and candidates travel as
// JSON texts; the text that is sent carries the bandwidth and Opus edits while webrtcbin keeps
// the unedited one. What the guest sends comes back to the receiver: its video still encoded
// (compressVideo), its sound decoded in 10 ms blocks (uncompressAudio), its name (onUserName)
// and its chat (onChatMessage).
//
// Threads: the socket.io client's thread runs the signalling handlers; webrtcbin's and the
// streaming threads run the GStreamer callbacks; encoders and the engine's audio callback call
// queueCompressVideo and queueUncompressAudio; an ICE failure releases the pipeline on the
// thread that owns the Conductor (queued). The current session is swapped under a mutex and
// handed to its PeerRelease, which cuts its callbacks off the call before the call goes on and
// stops the pipeline on a thread of its own: neither an ICE failure nor close() waits for it,
// the next "ready" does (PeerRelease::kReleaseWaitMs). Owned by WebrtcManager, which closes a
// call at once and ends it on the manager's thread (CallRetirement).

#include "librtcpeer/media/KeyFrameThrottle.h"
#include "librtcpeer/peer/IWebrtcReciveInterface.h"

#include <QJsonArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class AudioCapturer;
class PeerRelease;
class SocketIoClient;
class VideoCapturer;
struct PeerSession;
struct SdpVideoFormat;
typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;

struct UserInfo {
    int role = 0;
    std::string url;
    std::string room;
    std::string userName;
    int videoBitrate = 2000; // kbit/s
    int audioBitrate = 128; // kbit/s
};

class Conductor : public QObject, public IWebrtcReciveAudio, public IWebrtcReciveVideo {
    Q_OBJECT
public:
    // Owner-thread callback ids.
    enum CallbackId { DeletePeerConnection = 3 };

    explicit Conductor(IWebrtcReciveInterface* receiver);
    ~Conductor() override;

    void startLogin(const UserInfo& info);
    // Ends the call: its signalling, its sound pulse and its peer connection stop here (the
    // peer connection goes down on its release's thread), and nothing of it reaches the
    // receiver or the key-frame listener afterwards; what is handed to it later is dropped. The
    // call itself may go later, on another thread. On a thread none of the call's callbacks
    // waits for; again, it does nothing.
    void close();
    // Runs first in the destructor, on the thread the call ends on (tests and diagnostics).
    // Set before the call may end.
    void setEndListener(std::function<void()> listener) { m_endListener = std::move(listener); }
    bool connectionActive() const;
    bool isConnected() const { return m_connected.load(); }
    QString videoCodec() const;
    QString room() const { return QString::fromStdString(m_room); }
    IWebrtcReciveInterface* receiver() const { return m_receiver; }
    int role() const { return m_role; }
    QString userNameText() const { return QString::fromStdString(m_userName); }

    void sendChatMessage(const QString& text);
    void queueUncompressAudio(const unsigned char* data, int size);
    void queueCompressVideo(const unsigned char* data, int size, int width, int height, unsigned int keyFrame,
                            const unsigned char* extraData, int extraDataSize);

    // Called with the sending codec's name when the guest asks for a key frame (picture loss
    // or full intra request), and once a peer connection's media path is ready (ICE connected
    // and the DTLS handshake done, so the guest can decrypt what comes): a guest that never
    // asks starts at that key frame. On a GStreamer thread. Set before startLogin.
    void setKeyFrameListener(std::function<void(const QString& codec, KeyFrameCause cause)> listener);
    // Asks the guest for a key frame of its video (a picture-loss request), as the receiving
    // branch does by itself after packet loss. False without a video receive branch.
    bool requestKeyFrameFromGuest();
    // Key-frame requests of the guest seen so far.
    int keyFrameRequestsSeen() const { return m_keyRequestsSeen.load(); }

    // H.264 packets the current peer connection sent in packetization mode 0: with one whole
    // NAL unit each, and with a fragment or several units (which a guest in that mode may
    // refuse; logged once).
    struct SingleNalPackets {
        int whole = 0;
        int split = 0;
    };
    SingleNalPackets singleNalPackets() const;

    // Reconnection delays of the signalling client (tests shorten them).
    void setReconnectDelays(int firstMs, int maxMs);
    // Number of times the signalling socket has opened.
    int signallingOpens() const;
    // Peer connections built so far (one per "ready").
    int peerConnectionsMade() const { return m_sessionsMade.load(); }

    // IWebrtcReciveAudio, IWebrtcReciveVideo: forwarded to the receiver.
    void uncompressAudio(const unsigned char* data, int bits, int sampleRate, int channels, int frames) override;
    void compressVideo(int codecId, int rotation, const unsigned char* data, int size, int rtpTimestamp,
                       bool keyFrame) override;

    // Called from the GStreamer side (conductor internals).
    void onOfferOrAnswerCreated(PeerSession* session, bool offer, const std::string& sdp);
    void onLocalCandidate(PeerSession* session, unsigned mline, const std::string& candidate);
    void onIceState(PeerSession* session, int state);
    void onConnectionState(PeerSession* session, int state);
    void onIncomingPad(PeerSession* session, GstPad* pad);
    void onChatText(PeerSession* session, const QString& text);
    void onRemoteDescriptionSet(PeerSession* session);
    void onVideoSample(PeerSession* session, const unsigned char* data, int size, bool keyFrame);
    void onAudioSample(PeerSession* session, const unsigned char* data, int size);
    void onKeyFrameRequest(PeerSession* session);

Q_SIGNALS:
    void onChatMessage(QString room, QString text);
    void queueUIThreadCallback(int msgId, void* data);

private Q_SLOTS:
    void uiThreadCallback(int msgId, void* data);

private:
    void onConnected();
    void ready();
    void userName(const QString& name);
    void offerAndAnswer(const QString& text);
    void candidate(const QString& text);
    bool connectToPeer();
    // Takes the current session out and starts its release; no callback of it reaches the call
    // once this returns.
    void deletePeerConnection();
    // Emits a signalling event, unless the client is gone.
    void send(const QString& event, const QJsonArray& args);
    bool buildAudioBranch(PeerSession* session, int payloadType);
    bool buildVideoBranch(PeerSession* session, const SdpVideoFormat& format);
    std::shared_ptr<PeerSession> currentSession() const;
    bool isCurrent(PeerSession* session) const;
    void setVideoCodec(const QString& codec);

    IWebrtcReciveInterface* m_receiver;
    QMutex m_clientMutex; // guards m_client against the callbacks while the destructor takes it
    std::unique_ptr<SocketIoClient> m_client;
    std::unique_ptr<AudioCapturer> m_audioDevice;
    std::unique_ptr<VideoCapturer> m_videoSource;
    mutable QMutex m_sessionMutex;
    std::shared_ptr<PeerSession> m_session; // a handle lent by its release
    std::shared_ptr<PeerRelease> m_lastRelease; // of the session before it
    std::atomic<bool> m_connected{false};
    std::atomic<int> m_sessionsMade{0};
    std::atomic<int> m_keyRequestsSeen{0};
    std::atomic<unsigned> m_sessionSerial{0};
    std::function<void(const QString&, KeyFrameCause)> m_keyFrameListener;
    std::function<void()> m_endListener;
    mutable QMutex m_codecMutex;
    QString m_videoCodec;
    int m_role = 0;
    std::string m_url;
    std::string m_room;
    std::string m_userName;
    int m_videoBitrate = 2000;
    int m_audioBitrate = 128;
    unsigned long long m_audioBase = 0;
};
