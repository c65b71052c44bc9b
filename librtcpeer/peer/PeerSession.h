#pragma once
// The GStreamer objects of one peer connection of a call: the pipeline around webrtcbin, its
// sending sources, the chat channel, remote candidates waiting for the remote description and
// the media ids of the local description. Made on every "ready" and released as a whole by
// its PeerRelease, which owns it; callbacks reach the call through the owner link, cut when the
// release begins, and compare their session with the call's current one before acting.

#include "librtcpeer/media/PacketPacer.h"
#include "librtcpeer/peer/OwnerLink.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#define GST_USE_UNSTABLE_API
#include <gst/gst.h>
#include <gst/webrtc/webrtc.h>

class Conductor;

struct PeerSession {
    explicit PeerSession(Conductor* call)
        : owner(call)
    {
    }
    PeerSession(const PeerSession&) = delete;
    PeerSession& operator=(const PeerSession&) = delete;

    OwnerLink<Conductor> owner; // the call, for the GStreamer callbacks
    unsigned serial = 0; // which of the call's peer connections (1, 2, ...): never reused
    GstElement* pipeline = nullptr;
    GstElement* webrtc = nullptr;
    std::atomic<GstElement*> audioSrc{nullptr}; // set on the signalling thread, read on the sound's pulse
    GstElement* videoSrc = nullptr;
    GstPad* videoPad = nullptr; // webrtcbin's video pad while it waits for the answer's format
    GstElement* videoDepay = nullptr; // the video receive branch's depayloader
    GstWebRTCDataChannel* channel = nullptr;

    QMutex mutex; // guards the members below
    bool remoteSet = false;
    std::vector<std::pair<unsigned, std::string>> pendingCandidates;
    QStringList localMids;
    QString videoCodec; // the codec of the sending branch
    std::atomic<unsigned> lastRtpTimestamp{0};
    std::atomic<int> receiveCodec{0}; // host codec id of the video receive branch
    std::atomic<bool> audioClockSet{false};
    GstClockTime audioStart = 0;
    unsigned long long audioFirstTick = 0;
    std::atomic<bool> offerMade{false};
    std::atomic<bool> mediaReady{false}; // ICE connected and the DTLS handshake done
    PacketPacer videoPacer; // on the video branch's streaming thread only
    // H.264 packets sent in packetization mode 0: holding one whole NAL unit, or (never
    // wanted) a fragment or an aggregate of them.
    std::atomic<int> wholeNalPackets{0};
    std::atomic<int> splitNalPackets{0};

    // No signal of webrtcbin or of the chat channel reaches the session afterwards.
    void disconnectSignals();
    // Releases the GStreamer objects; the pipeline must be stopped.
    ~PeerSession();
};
