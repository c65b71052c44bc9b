#pragma once
// A guest of the call tests that never asks for a key frame, as some GStreamer guests are: a
// webrtcbin of its own (bundling its media, as browsers do) that joins a room of the relay,
// offers or answers, and decodes the video it receives (VP8 or H.264), without any
// picture-loss or full intra request: the key-frame feedback lines are taken out of the
// descriptions it reads and sends, and neither its depayloader nor its decoder asks. A picture
// counts when the decoder gives it, not when a display would show it: on a loaded machine the
// guest's own decoding falls behind its clock, and a display sink drops every picture late by
// more than 20 ms, which is the guest's machine and not what the program sent. Times are
// counted from join() in milliseconds.
//
// Threads: the signalling handlers run on the socket.io client's thread, the media callbacks
// on GStreamer's; the getters may be called from any thread. leave() and the destructor stop
// the pipeline and the signalling client.

#include <QElapsedTimer>
#include <QJsonArray>
#include <QMutex>
#include <QString>

#include <atomic>
#include <memory>
#include <string>

class SocketIoClient;
typedef struct _GstElement GstElement;

class KeylessGuest {
public:
    KeylessGuest();
    ~KeylessGuest();
    KeylessGuest(const KeylessGuest&) = delete;
    KeylessGuest& operator=(const KeylessGuest&) = delete;

    // A guest that offers asks for the program's picture in the given encoding ("VP8", or
    // "H264" in packetization modes 1 and 0) and its sound, and the chat channel; one that
    // answers takes what the program offers.
    enum class Side { Answers, Offers };
    // The m-lines of an offer, in order: its video, then its sound (as webrtcbin guests list
    // them), its sound first, or video alone; the chat channel comes last.
    enum class Order { VideoFirst, AudioFirst, VideoOnly };
    // Whether an offering guest only receives, or sends and receives as a guest with a camera
    // and microphone does: its transceivers sendrecv and its sound described as a running mono
    // microphone's Opus stream ("sprop-stereo=0"), though it sends nothing here.
    enum class Direction { ReceiveOnly, SendReceive };
    void join(const QString& relayUrl, const QString& room, Side side, const QString& videoEncoding = {},
              Order order = Order::VideoFirst, Direction direction = Direction::ReceiveOnly);
    // The program's description (offer or answer) that this join got last, as sent; empty before.
    QString remoteDescription() const;
    // An offering guest offers again on the peer connection it has, as a guest does to
    // renegotiate, while the program's picture and sound flow.
    void offerAgain();
    // The first so many key frames that come lose a packet each (their first), as a busy
    // receiver's socket buffer loses one: such a guest cannot use that key frame nor the
    // pictures after it, and waits for the next whole one. Set before join().
    void setKeyFramesLost(int count) { m_keyFramesToLose = count; }
    // Video packets that came (out of the peer connection), key frames whose packets came (lost
    // ones too), and video packets lost so far.
    int videoPacketsSeen() const { return m_videoPackets.load(); }
    int keyFramesSeen() const { return m_keyFrames.load(); }
    int videoPacketsLost() const { return m_videoLost.load(); }
    // For the pad probe: the video's encoding, and true when this packet is to be lost.
    bool receivesH264() const { return m_receivesH264.load(); }
    bool loseVideoPacket(unsigned timestamp, bool startsPicture, bool keyFrame);
    void leave();

    // Milliseconds from join() to ICE connected and to the first decoded picture; -1 before.
    qint64 connectedAfterMs() const { return m_connectedMs.load(); }
    // ... to the end of the DTLS handshake, when the media can be decrypted.
    qint64 mediaReadyAfterMs() const { return m_mediaReadyMs.load(); }
    qint64 firstPictureAfterMs() const { return m_firstPictureMs.load(); }
    // ... to the first packet of the first key frame that came (out of the peer connection).
    qint64 firstKeyFrameAfterMs() const { return m_firstKeyFrameMs.load(); }
    int pictures() const { return m_pictures.load(); }
    // Mean luma of the top left quarter of the last picture (the program's test picture has 40).
    int topLeftLuma() const { return m_topLeft.load(); }

    // For the GStreamer callbacks.
    void onRemoteDescription(const QString& json);
    void onCandidate(const QString& json);
    void onDescriptionCreated(bool offer, const std::string& sdp);
    void onLocalCandidate(unsigned mline, const std::string& candidate);
    void onIceState(int state);
    void onConnectionState(int state);
    void onPicture(int topLeftLuma);
    void onIncomingPad(struct _GstPad* pad);

private:
    void ready();
    void send(const QString& event, const QJsonArray& args);
    void stopPipeline();
    GstElement* webrtc(); // referenced, or null
    qint64 sinceJoin() const { return m_clock.elapsed(); }

    QString m_room;
    bool m_offering = false;
    QString m_videoEncoding;
    Order m_order = Order::VideoFirst;
    Direction m_direction = Direction::ReceiveOnly;
    std::unique_ptr<SocketIoClient> m_client;
    mutable QMutex m_mutex; // guards the signalling client, the pipeline pointers and m_remote
    QString m_remote;
    GstElement* m_pipeline = nullptr;
    GstElement* m_webrtc = nullptr;
    QElapsedTimer m_clock;
    std::atomic<qint64> m_connectedMs{-1};
    std::atomic<qint64> m_mediaReadyMs{-1};
    std::atomic<qint64> m_firstPictureMs{-1};
    std::atomic<qint64> m_firstKeyFrameMs{-1};
    std::atomic<int> m_pictures{0};
    std::atomic<int> m_topLeft{-1};
    int m_keyFramesToLose = 0;
    std::atomic<bool> m_receivesH264{false};
    // on the video pad's streaming thread only
    unsigned m_pictureTimestamp = 0;
    int m_pictureCount = 0; // packets of the picture m_pictureTimestamp so far
    bool m_pictureIsKey = false;
    std::atomic<int> m_videoPackets{0};
    std::atomic<int> m_videoLost{0};
    std::atomic<int> m_keyFrames{0};
};
