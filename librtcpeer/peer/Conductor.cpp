/*
 * Runs one guest's call: signalling events arrive from the SocketIoClient, and each "ready" builds
 * a new PeerSession around a webrtcbin pipeline, replacing the one before. Offers, answers and
 * candidates pass between the signalling and that pipeline; the program's sound and encoded
 * pictures go in through appsrc elements, and the guest's come out through appsinks to the
 * receiver. GStreamer callbacks carry a raw session pointer, cross its owner link to the call, and
 * in many handlers are dropped when the session is no longer current. Media flows once ICE has
 * connected and the peer connection is ready. Teardown cuts the session off first and lets its
 * pipeline stop on a release of its own.
 */
#include "librtcpeer/peer/PeerSession.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/rtp/gstrtpbuffer.h>
#include <gst/sdp/sdp.h>
#include <gst/video/video.h>

#include "librtcpeer/media/AudioCapturer.h"
#include "librtcpeer/media/Bitstream.h"
#include "librtcpeer/media/RtpPacketSize.h"
#include "librtcpeer/media/VideoCapturer.h"
#include "librtcpeer/peer/Conductor.h"
#include "librtcpeer/peer/GstPipelineParts.h"
#include "librtcpeer/peer/GuestCallServices.h"
#include "librtcpeer/peer/PeerRelease.h"
#include "librtcpeer/peer/SctpAssociations.h"
#include "librtcpeer/sdp/SdpCodecs.h"
#include "librtcpeer/sdp/SdpEdits.h"
#include "librtcpeer/signalling/SocketIoClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QtDebug>

#include <mutex>

namespace {

// The Opus payload type of our own offers; an answering call uses the number found in the guest's
// offer instead.
constexpr int kOpusPayload = 111;

// What an offer says of one video format: the format itself and the feedback a browser needs
// to ask us for key frames (picture loss and full intra requests) and lost packets.
GstCaps* offeredVideoCaps()
{
    // Each format becomes one structure in the same caps, so a single video pad can offer them all
    // and the answer chooses among them. The caller owns the returned caps and must unref them.
    GstCaps* all = gst_caps_new_empty();
    for (const SdpVideoFormat& f : SdpCodecs::offeredVideoFormats()) {
        QString extra = QStringLiteral("rtcp-fb-nack=(boolean)true,rtcp-fb-nack-pli=(boolean)true,"
                                       "rtcp-fb-ccm-fir=(boolean)true");
        if (!f.profileId.isEmpty())
            extra += QStringLiteral(",profile-id=(string)%1").arg(f.profileId);
        if (f.codec == QLatin1String("H264"))
            extra += QStringLiteral(",packetization-mode=(string)%1,level-asymmetry-allowed=(string)1,"
                                    "profile-level-id=(string)%2")
                         .arg(f.packetizationMode(), f.profileLevelId);
        gst_caps_append(all, GstPipelineParts::rtpCaps("video", f.codec, f.payloadType, 90000, extra));
    }
    return all;
}

void initialiseGStreamer()
{
    // Every Conductor passes through here in its constructor. call_once makes a second one, built
    // at the same moment on another thread, wait until GStreamer is ready instead of running
    // ahead.
    static std::once_flag once;
    std::call_once(once, [] {
        gst_init(nullptr, nullptr);
        // The first DTLS certificate of a process is slow to make: make it now, not at a join.
        if (GstElement* dtls = gst_element_factory_make("dtlsdec", nullptr))
            gst_object_unref(dtls);
    });
}

// Styled JSON: members in key order, indented, ending with a line break.
QString styled(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

// ---- GStreamer callbacks: user data is the session, which its release frees only once the
// pipeline's threads have ended; they reach the call only across the session's owner link. ----

void onDescriptionCreated(GstPromise* promise, gpointer data, bool offer)
{
    // The reply belongs to the promise, so the description is read out of it before the promise is
    // released. What gst_structure_get returns is a copy of our own, freed further down once its
    // text has been taken.
    auto* session = static_cast<PeerSession*>(data);
    const GstStructure* reply = gst_promise_get_reply(promise);
    GstWebRTCSessionDescription* desc = nullptr;
    if (reply)
        gst_structure_get(reply, offer ? "offer" : "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &desc, nullptr);
    gst_promise_unref(promise);
    if (!desc) {
        qWarning() << "Conductor: creating the" << (offer ? "offer" : "answer") << "failed";
        return;
    }
    // The local description is set before its text goes to the guest. From here webrtcbin may
    // gather candidates, so onLocalCandidate can run before the call has recorded the media ids of
    // this description.
    g_signal_emit_by_name(session->webrtc, "set-local-description", desc, nullptr);
    gchar* text = gst_sdp_message_as_text(desc->sdp);
    const std::string sdp = text ? text : "";
    g_free(text);
    gst_webrtc_session_description_free(desc);
    if (auto call = session->owner.cross())
        call->onOfferOrAnswerCreated(session, offer, sdp);
}

void onOfferCreated(GstPromise* promise, gpointer data)
{
    onDescriptionCreated(promise, data, true);
}

void onAnswerCreated(GstPromise* promise, gpointer data)
{
    onDescriptionCreated(promise, data, false);
}

void onRemoteSet(GstPromise* promise, gpointer data)
{
    gst_promise_unref(promise);
    auto* session = static_cast<PeerSession*>(data);
    if (auto call = session->owner.cross())
        call->onRemoteDescriptionSet(session);
}

void onIceCandidate(GstElement*, guint mline, gchar* candidate, gpointer data)
{
    auto* session = static_cast<PeerSession*>(data);
    if (auto call = session->owner.cross())
        call->onLocalCandidate(session, mline, candidate ? candidate : "");
}

void onIceStateChanged(GstElement* webrtc, GParamSpec*, gpointer data)
{
    auto* session = static_cast<PeerSession*>(data);
    GstWebRTCICEConnectionState state = GST_WEBRTC_ICE_CONNECTION_STATE_NEW;
    g_object_get(webrtc, "ice-connection-state", &state, nullptr);
    if (auto call = session->owner.cross())
        call->onIceState(session, int(state));
}

void onConnectionStateChanged(GstElement* webrtc, GParamSpec*, gpointer data)
{
    auto* session = static_cast<PeerSession*>(data);
    GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
    g_object_get(webrtc, "connection-state", &state, nullptr);
    if (auto call = session->owner.cross())
        call->onConnectionState(session, int(state));
}

// Holds each video packet until the call's pace lets it go: a key frame leaves over some
// milliseconds, not as one burst.
GstPadProbeReturn onPacedVideoPacket(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!buffer)
        return GST_PAD_PROBE_OK;
    auto* session = static_cast<PeerSession*>(data);
    // The sleep is on the streaming thread that carries the packets, so those behind wait too and
    // their order is kept. The pacer counts a packet as sent at now plus the wait, which is why
    // the sleep must follow each non-zero result.
    const long long waitUs = session->videoPacer.wait((long long)gst_buffer_get_size(buffer), g_get_monotonic_time());
    if (waitUs > 0)
        g_usleep(gulong(waitUs));
    return GST_PAD_PROBE_OK;
}

void onPadAdded(GstElement*, GstPad* pad, gpointer data)
{
    // webrtcbin reports its sending pads through the same signal. Those are sinks seen from here;
    // a source pad is one that brings a stream from the guest.
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    auto* session = static_cast<PeerSession*>(data);
    if (auto call = session->owner.cross())
        call->onIncomingPad(session, pad);
}

void onMessageString(GstWebRTCDataChannel*, gchar* text, gpointer data)
{
    auto* session = static_cast<PeerSession*>(data);
    if (auto call = session->owner.cross())
        call->onChatText(session, QString::fromUtf8(text ? text : ""));
}

void onMessageData(GstWebRTCDataChannel*, GBytes* bytes, gpointer data)
{
    auto* session = static_cast<PeerSession*>(data);
    gsize size = 0;
    // A null or empty message leaves size at 0, and the call then gets an empty text. The size is
    // passed on because the bytes need not end with a zero.
    const char* raw = bytes ? static_cast<const char*>(g_bytes_get_data(bytes, &size)) : nullptr;
    if (auto call = session->owner.cross())
        call->onChatText(session, QString::fromUtf8(raw ? raw : "", int(size)));
}

GstPadProbeReturn onRtpBuffer(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    auto* session = static_cast<PeerSession*>(data);
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
    if (buffer && gst_rtp_buffer_map(buffer, GST_MAP_READ, &rtp)) {
        // Kept for onVideoSample, which hands it over with the finished picture: the RTP header is
        // gone once the packet has been depayloaded.
        session->lastRtpTimestamp.store(gst_rtp_buffer_get_timestamp(&rtp));
        gst_rtp_buffer_unmap(&rtp);
    }
    return GST_PAD_PROBE_OK;
}

// Key-frame requests of the guest (RTCP picture loss or full intra request) travel upstream
// from webrtcbin through the payloader to the sending video source.
GstPadProbeReturn onUpstreamVideoEvent(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    // Other upstream events pass without notice. A key-frame request is reported to the call and
    // still travels on, as the probe returns OK in both cases.
    if (!event || !gst_video_event_is_force_key_unit(event))
        return GST_PAD_PROBE_OK;
    auto* session = static_cast<PeerSession*>(data);
    if (auto call = session->owner.cross())
        call->onKeyFrameRequest(session);
    return GST_PAD_PROBE_OK;
}

// In packetization mode 0 each packet must hold one whole NAL unit (types 1 to 23), never a
// fragment (FU-A, FU-B) or an aggregate (STAP, MTAP).
GstPadProbeReturn onSingleNalPacket(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    auto* session = static_cast<PeerSession*>(data);
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
    if (buffer && gst_rtp_buffer_map(buffer, GST_MAP_READ, &rtp)) {
        const auto* payload = static_cast<const guint8*>(gst_rtp_buffer_get_payload(&rtp));
        const guint size = gst_rtp_buffer_get_payload_len(&rtp);
        if (payload && size > 0) {
            // The low five bits of the first payload byte hold the type. 0x65 gives 5, a whole IDR
            // slice; 0x7c gives 28, an FU-A fragment, which is counted as split.
            const int type = payload[0] & 0x1f;
            if (type >= 1 && type <= 23) {
                session->wholeNalPackets.fetch_add(1);
            } else if (session->splitNalPackets.fetch_add(1) == 0) {
                // fetch_add returns the count before the addition, so the warning appears for the
                // first split packet of a session and later ones are just counted.
                qWarning() << "Conductor: an H.264 unit of" << size
                           << "bytes did not fit one packet; a guest in packetization mode 0 may drop it";
            }
        }
        gst_rtp_buffer_unmap(&rtp);
    }
    return GST_PAD_PROBE_OK;
}

GstFlowReturn onVideoSampleReady(GstAppSink* sink, gpointer data)
{
    auto* session = static_cast<PeerSession*>(data);
    // The pull returns null when the sink is at its end or stopping. That is no error for the
    // stream, so the callback still answers OK.
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        // Key frames are recognised by a missing delta flag, the same convention VideoCapturer
        // follows for the pictures we send.
        const bool key = !GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT);
        if (auto call = session->owner.cross())
            call->onVideoSample(session, map.data, int(map.size), key);
        // The data pointer given to the call dies with this unmap, so a receiver that wants the
        // bytes for longer must copy them before it returns.
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

GstFlowReturn onAudioSampleReady(GstAppSink* sink, gpointer data)
{
    auto* session = static_cast<PeerSession*>(data);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        if (auto call = session->owner.cross())
            call->onAudioSample(session, map.data, int(map.size));
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

} // namespace

using namespace GstPipelineParts;

Conductor::Conductor(IWebrtcReciveInterface* receiver)
    : m_receiver(receiver)
{
    initialiseGStreamer();
    m_client = std::make_unique<SocketIoClient>();
    // The call is itself the device's receiver: blocks of the guest's sound come back from the
    // pulse thread through uncompressAudio, which forwards them to m_receiver.
    m_audioDevice = std::make_unique<AudioCapturer>(this);
    m_videoSource = std::make_unique<VideoCapturer>();
    // Emitted on a GStreamer thread, the signal is queued to the thread this object lives on. The
    // teardown then runs there and not inside a callback of the pipeline it takes down.
    connect(this, &Conductor::queueUIThreadCallback, this, &Conductor::uiThreadCallback, Qt::QueuedConnection);
    m_audioDevice->setRecordSink([this](const unsigned char* block, int size, unsigned long long tick) {
        // Only once the peer connection's media path is ready: until then webrtcbin holds what
        // comes on its blocked pad, to send it late, and a new peer connection would begin with
        // the sound queued for the one before.
        std::shared_ptr<PeerSession> session = currentSession();
        GstElement* source = session && session->mediaReady.load() ? session->audioSrc.load() : nullptr;
        if (!source)
            return;
        GstBuffer* buffer = gst_buffer_new_memdup(block, gsize(size));
        if (!session->audioClockSet.load()) {
            GstClock* clock = gst_element_get_clock(session->pipeline);
            const GstClockTime base = gst_element_get_base_time(session->pipeline);
            // Running time of the pipeline at the first block. Later stamps are counted from the
            // tick number, so a late pulse does not shift them: with a start of 2,000 ms and first
            // tick 500, tick 503 is stamped 2,030 ms. When the ring had no block for a tick, its
            // 10 ms stay as a gap in the stamps.
            session->audioStart = clock ? gst_clock_get_time(clock) - base : 0;
            if (clock)
                gst_object_unref(clock);
            session->audioFirstTick = tick;
            session->audioClockSet.store(true);
        }
        GST_BUFFER_PTS(buffer) = session->audioStart + (tick - session->audioFirstTick) * 10 * GST_MSECOND;
        GST_BUFFER_DURATION(buffer) = 10 * GST_MSECOND;
        // The push takes over the buffer, so there is no unref here, whatever the result.
        gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
    });
}

// The end listener runs first, while the client, the session and the devices still exist. The
// video source and the audio device go last, after close() has cut off the session callbacks that
// use them.
Conductor::~Conductor()
{
    if (m_endListener)
        m_endListener();
    close();
    m_videoSource.reset();
    m_audioDevice.reset();
}

// May run twice, as the destructor calls it again after an explicit close: by then the client is
// null, the stopped pulse is left alone, and deletePeerConnection finds no session.
void Conductor::close()
{
    // Signalling first, so no handler starts another peer connection; callbacks meanwhile find
    // the client gone.
    std::unique_ptr<SocketIoClient> client;
    {
        QMutexLocker lock(&m_clientMutex);
        // The client is moved out under the mutex but destroyed after it is released. A callback
        // that is in send() meanwhile can take the mutex, see null and return, instead of waiting
        // for the whole shutdown.
        client.swap(m_client);
    }
    client.reset();
    // The pulse hands the guest's sound to the receiver: it ends here.
    m_audioDevice->stop();
    // Cuts the session's callbacks off the call before anything they reach goes; its release
    // runs on without the call, and the program's exit waits for it.
    deletePeerConnection();
}

// Callable from signalling and GStreamer threads. Holding the mutex during the emit keeps close()
// from taking the client away halfway; after close() events are dropped silently.
void Conductor::send(const QString& event, const QJsonArray& args)
{
    QMutexLocker lock(&m_clientMutex);
    if (m_client)
        m_client->emitEvent(event, args);
}

// Stores the settings, registers the handlers and connects last, so that no early event finds its
// handler or the room name missing. Role 0 makes the offer, any other role waits for one. The
// bitrates are in kbit/s. Must be called before close(), which takes the client away.
void Conductor::startLogin(const UserInfo& info)
{
    m_role = info.role;
    m_url = info.url;
    m_room = info.room;
    m_userName = info.userName;
    m_videoBitrate = info.videoBitrate;
    m_audioBitrate = info.audioBitrate;
    m_client->setOpenListener([this] { onConnected(); });
    m_client->on(QStringLiteral("ready"), [this](const QJsonArray&) { ready(); });
    m_client->on(QStringLiteral("username"), [this](const QJsonArray& args) {
        if (!args.isEmpty() && args.at(0).isString())
            userName(args.at(0).toString());
    });
    auto description = [this](const QJsonArray& args) {
        if (!args.isEmpty() && args.at(0).isString())
            offerAndAnswer(args.at(0).toString());
    };
    // Both events share one handler, since the "type" field inside the message decides how a
    // description is treated, not the event's name.
    m_client->on(QStringLiteral("offer"), description);
    m_client->on(QStringLiteral("answer"), description);
    m_client->on(QStringLiteral("candidate"), [this](const QJsonArray& args) {
        if (!args.isEmpty() && args.at(0).isString())
            candidate(args.at(0).toString());
    });
    // The pulse may run before there is a session: the record sink then finds no source and
    // returns, and the sound of that time is discarded.
    m_audioDevice->start();
    m_client->connectTo(QString::fromStdString(m_url));
}

// Uses the client without a check, so it has to come before close().
void Conductor::setReconnectDelays(int firstMs, int maxMs)
{
    m_client->setReconnectDelays(firstMs, maxMs);
}

int Conductor::signallingOpens() const
{
    return m_client ? m_client->openCount() : 0;
}

// Says that a session exists, not that media flows: it is already true while the offer is still on
// its way.
bool Conductor::connectionActive() const
{
    return currentSession() != nullptr;
}

QString Conductor::videoCodec() const
{
    QMutexLocker lock(&m_codecMutex);
    return m_videoCodec;
}

void Conductor::setVideoCodec(const QString& codec)
{
    QMutexLocker lock(&m_codecMutex);
    m_videoCodec = codec;
}

// Returns a shared handle, so the session stays whole for the caller even if deletePeerConnection
// lets go of it the next moment. Callers keep the handle for as long as they use the session's
// elements.
std::shared_ptr<PeerSession> Conductor::currentSession() const
{
    QMutexLocker lock(&m_sessionMutex);
    return m_session;
}

// Filters late callbacks of a session that has been replaced, or of a call without one. The answer
// can change right after the mutex is released, so it holds for the moment of asking.
bool Conductor::isCurrent(PeerSession* session) const
{
    QMutexLocker lock(&m_sessionMutex);
    return m_session.get() == session;
}

// Joining the room is all that happens on connecting; the peer connection is made later, when the
// server's "ready" event arrives.
void Conductor::onConnected()
{
    send(QStringLiteral("join"), QJsonArray{QString::fromStdString(m_room)});
    qDebug() << "Conductor::onConnected";
}

void Conductor::ready()
{
    if (!connectToPeer())
        qWarning() << "Error";
}

// The name sent by the server replaces the one given at login, and the receiver is told of it.
void Conductor::userName(const QString& name)
{
    m_userName = name.toStdString();
    if (m_receiver)
        m_receiver->onUserName(name);
}

// Builds a fresh session in a fixed order: old one away, pipeline and webrtcbin, signal handlers,
// our sending pads when we offer, PLAYING, chat channel, publication as m_session, and the offer
// last. False means that no session was published; the half-built one then goes through the same
// release as a finished one.
bool Conductor::connectToPeer()
{
    deletePeerConnection();
    // The new pipeline is made once the last one has gone down, as a rule.
    std::shared_ptr<PeerRelease> last;
    {
        QMutexLocker lock(&m_sessionMutex);
        // Taken out under the mutex and waited for outside it, because callbacks need this mutex
        // in isCurrent and would otherwise be held up for the length of the wait.
        last.swap(m_lastRelease);
    }
    if (last && !last->wait(PeerRelease::kReleaseWaitMs))
        qWarning() << "Conductor: the last peer connection's release did not end within" << PeerRelease::kReleaseWaitMs
                   << "ms; the next one is made beside it";
    std::shared_ptr<PeerSession> session = PeerRelease::adopt(new PeerSession(this));
    session->serial = ++m_sessionSerial;
    session->pipeline = gst_pipeline_new(nullptr);
    session->webrtc = make("webrtcbin");
    if (!session->pipeline || !session->webrtc) {
        qWarning() << "CreatePeerConnection failed";
        PeerRelease::start(std::move(session));
        return false;
    }
    gst_object_ref_sink(session->pipeline);
    // gst_bin_add below takes over the element's floating reference, so the session needs this one
    // for itself. It lets the callbacks and the call use the element through the session.
    gst_object_ref(session->webrtc);
    // The chat channel's SCTP association is this peer connection's own, whatever id webrtcbin
    // draws for it.
    if (!SctpAssociations::keepApart(session->pipeline))
        qWarning() << "Conductor: no SCTP association id is free; the chat channel takes webrtcbin's own";
    // Sound, picture and chat share one transport, so a guest needs a single ICE and DTLS
    // handshake.
    g_object_set(session->webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
    const IceServerSettings ice = GuestCallServices::iceServersFor(GuestCallServices::services(),
                                                                   QString::fromStdString(m_url));
    if (!ice.stunServer.isEmpty())
        g_object_set(session->webrtc, "stun-server", ice.stunServer.toUtf8().constData(), nullptr);
    if (!ice.turnServer.isEmpty())
        g_object_set(session->webrtc, "turn-server", ice.turnServer.toUtf8().constData(), nullptr);
    gst_bin_add(GST_BIN(session->pipeline), session->webrtc);
    restrictHostAddresses(session->webrtc);

    // The handlers are connected before the pipeline starts, so that no candidate, state change or
    // incoming pad can pass unheard.
    g_signal_connect(session->webrtc, "on-ice-candidate", G_CALLBACK(onIceCandidate), session.get());
    g_signal_connect(session->webrtc, "notify::ice-connection-state", G_CALLBACK(onIceStateChanged), session.get());
    g_signal_connect(session->webrtc, "notify::connection-state", G_CALLBACK(onConnectionStateChanged),
                     session.get());
    g_signal_connect(session->webrtc, "pad-added", G_CALLBACK(onPadAdded), session.get());

    if (m_role == 0) {
        // The offer carries our sound and every video format we can send; the video branch
        // is built for the one the answer picks. An answering call builds both for the offer.
        if (!buildAudioBranch(session.get(), kOpusPayload))
            qWarning() << "Failed to add audio track to PeerConnection";
        GstCaps* offered = offeredVideoCaps();
        // The requested pad carries the caps of every format and stays unlinked for now.
        // buildVideoBranch links to it once the answer has settled the format, and
        // onOfferOrAnswerCreated sends the description made from it.
        session->videoPad = requestSendPad(session->webrtc, offered);
        gst_caps_unref(offered);
        if (!session->videoPad)
            qWarning() << "Failed to add video track to PeerConnection";
    }

    // webrtcbin must have left the NULL state before it can create a data channel, so the start
    // comes ahead of the chat channel below.
    if (gst_element_set_state(session->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        qWarning() << "CreatePeerConnection failed";
        PeerRelease::start(std::move(session));
        return false;
    }

    // The chat channel, negotiated by both sides with id 0.
    GstStructure* options = gst_structure_new("application/data-channel", "ordered", G_TYPE_BOOLEAN, TRUE,
                                              "negotiated", G_TYPE_BOOLEAN, TRUE, "id", G_TYPE_INT, 0, "protocol",
                                              G_TYPE_STRING, "", nullptr);
    GstWebRTCDataChannel* channel = nullptr;
    g_signal_emit_by_name(session->webrtc, "create-data-channel", "dataChannel", options, &channel);
    gst_structure_free(options);
    // "negotiated" means that no opening message announces the channel: the guest's side has to
    // create one with id 0 as well. Without a channel the call goes on, and sendChatMessage does
    // nothing.
    if (channel) {
        session->channel = channel;
        g_signal_connect(channel, "on-message-string", G_CALLBACK(onMessageString), session.get());
        g_signal_connect(channel, "on-message-data", G_CALLBACK(onMessageData), session.get());
    }

    {
        QMutexLocker lock(&m_sessionMutex);
        // Must come before the offer is requested. The offer's callback runs on another thread and
        // checks isCurrent; with the session not yet published, the offer would be dropped and the
        // guest would never be called.
        m_session = session;
    }
    m_sessionsMade.fetch_add(1);
    if (m_role == 0) {
        session->offerMade.store(true);
        GstPromise* promise = gst_promise_new_with_change_func(onOfferCreated, session.get(), nullptr);
        g_signal_emit_by_name(session->webrtc, "create-offer", nullptr, promise);
    }
    return true;
}

// Builds source, converters, Opus encoder, payloader and caps filter, and links them to webrtcbin.
// It is called with our own payload type when offering and with the guest's when answering.
bool Conductor::buildAudioBranch(PeerSession* session, int payloadType)
{
    // The program mix in 10 ms blocks, encoded to Opus here.
    GstElement* asrc = make("appsrc");
    GstElement* aconv = make("audioconvert");
    GstElement* aresample = make("audioresample");
    GstElement* opus = make("opusenc");
    GstElement* apay = make("rtpopuspay");
    GstElement* afilter = make("capsfilter");
    GstCaps* audioCaps = rtpCaps("audio", QStringLiteral("OPUS"), payloadType, 48000,
                                 QStringLiteral("encoding-params=(string)2"));
    // The queue limit of 48,000 bytes is 250 ms of sound: 48,000 frames a second of 2 channels and
    // 2 bytes make 192,000 bytes a second, or 25 blocks of 10 ms.
    if (asrc) {
        GstCaps* raw = gst_caps_from_string("audio/x-raw,format=S16LE,rate=48000,channels=2,layout=interleaved");
        // A stalled pipeline drops the oldest sound instead of queueing without bound.
        g_object_set(asrc, "caps", raw, "is-live", TRUE, "format", GST_FORMAT_TIME, "max-bytes", guint64(48000),
                     "leaky-type", GST_APP_LEAKY_TYPE_DOWNSTREAM, nullptr);
        gst_caps_unref(raw);
    }
    // opusenc counts in bits per second and takes no less than 6,000. A setting of 64 gives
    // 64,000; a setting of 0 or 4 is raised to 6,000.
    if (opus)
        g_object_set(opus, "bitrate", std::max(6000, m_audioBitrate * 1000), nullptr);
    if (apay)
        g_object_set(apay, "pt", payloadType, nullptr);
    if (afilter)
        g_object_set(afilter, "caps", audioCaps, nullptr);
    const bool ok = addChain(session->pipeline, {asrc, aconv, aresample, opus, apay, afilter})
                    && linkToWebrtc(afilter, session->webrtc, audioCaps);
    gst_caps_unref(audioCaps);
    // Stored after the whole chain is linked, because the record sink on the pulse thread pushes
    // into this element as soon as it sees it and the media path is ready. The extra reference
    // belongs to the session.
    if (ok)
        session->audioSrc.store(GST_ELEMENT(gst_object_ref(asrc)));
    return ok;
}

// Builds the sending path for one negotiated format. The pictures arrive already encoded, so the
// branch has a payloader but no encoder, and the codec of the frames fed in must be the one chosen
// here. False leaves session->videoSrc unset.
bool Conductor::buildVideoBranch(PeerSession* session, const SdpVideoFormat& format)
{
    const QString& codec = format.codec;
    const int payloadType = format.payloadType;
    GstElement* vsrc = make("appsrc");
    GstElement* parse = nullptr;
    GstElement* pay = nullptr;
    GstElement* mode = nullptr;
    GstCaps* srcCaps = nullptr;
    GstCaps* caps = nullptr;
    if (codec == QLatin1String("VP8")) {
        srcCaps = gst_caps_from_string("video/x-vp8");
        pay = make("rtpvp8pay");
        if (pay)
            g_object_set(pay, "picture-id-mode", 2, nullptr); // 15-bit
        caps = rtpCaps("video", codec, payloadType, 90000);
    } else if (codec == QLatin1String("VP9")) {
        srcCaps = gst_caps_from_string("video/x-vp9");
        pay = make("rtpvp9pay");
        caps = rtpCaps("video", codec, payloadType, 90000);
    } else if (codec == QLatin1String("H264")) {
        // With alignment "au" each pushed buffer has to hold one complete picture with its start
        // codes, which is how the frames reach sendEncodedFrame.
        srcCaps = gst_caps_from_string("video/x-h264,stream-format=byte-stream,alignment=au");
        parse = make("h264parse");
        // -1 repeats the parameter sets ahead of every IDR picture, so that a guest who joins late
        // or lost the first ones can decode from the next key frame.
        if (parse)
            g_object_set(parse, "config-interval", -1, nullptr);
        // In packetization mode 0 every NAL unit goes whole into a packet of its own: the shared
        // encoder's slices fit one (RtpPacketSize), so the payloader neither fragments nor,
        // with aggregation off, bundles them. The payloader's caps say mode 1 whatever it
        // sends; a caps setter puts the negotiated mode in their place. Mode 1 bundles the
        // parameter sets with the slice.
        const bool singleNal = format.packetization == H264Packetization::SingleNalUnit;
        pay = make("rtph264pay");
        if (pay)
            g_object_set(pay, "config-interval", -1, "aggregate-mode", singleNal ? 0 : 1, nullptr); // none, zero-latency
        if (singleNal) {
            mode = make("capssetter");
            GstCaps* setting = gst_caps_from_string("application/x-rtp,packetization-mode=(string)0");
            if (mode)
                g_object_set(mode, "caps", setting, nullptr);
            gst_caps_unref(setting);
        }
        caps = rtpCaps("video", codec, payloadType, 90000,
                       QStringLiteral("packetization-mode=(string)%1").arg(format.packetizationMode()));
    } else {
        // For an unknown codec the source is the one element made so far. It is in no bin yet, so
        // it is released here by hand.
        if (vsrc)
            gst_object_unref(vsrc);
        return false;
    }
    GstElement* filter = make("capsfilter");
    // VideoCapturer puts no time on its buffers, so do-timestamp makes the source stamp each
    // picture with the moment it comes in. The queue holds up to 8 MiB and then drops the oldest
    // pictures.
    if (vsrc)
        g_object_set(vsrc, "caps", srcCaps, "is-live", TRUE, "format", GST_FORMAT_TIME, "do-timestamp", TRUE,
                     "max-bytes", guint64(8 * 1024 * 1024), "leaky-type", GST_APP_LEAKY_TYPE_DOWNSTREAM, nullptr);
    // Packets of at most 1,200 bytes leave 100 bytes beside a NAL unit of the largest permitted
    // size, 1,100, for the headers.
    if (pay)
        g_object_set(pay, "pt", payloadType, "mtu", guint(RtpPacketSize::kMtu), nullptr);
    if (filter)
        g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(srcCaps);
    bool ok = mode    ? addChain(session->pipeline, {vsrc, parse, pay, mode, filter})
              : parse ? addChain(session->pipeline, {vsrc, parse, pay, filter})
                      : addChain(session->pipeline, {vsrc, pay, filter});
    // When we offered, the video pad already exists and the filter is linked to it. When we answer
    // there is none, and webrtcbin is asked for one with exactly these caps.
    ok = ok && (session->videoPad ? linkToPad(filter, session->videoPad, caps)
                                  : linkToWebrtc(filter, session->webrtc, caps));
    gst_caps_unref(caps);
    if (!ok)
        return false;
    // The session's own reference, and at the same time the mark that the branch exists:
    // offerAndAnswer tests it, so a repeated offer or answer builds no second one.
    session->videoSrc = GST_ELEMENT(gst_object_ref(vsrc));
    // The payloader sends a picture's packets as one list; the caps filter passes them on one by
    // one, and they leave it at the call's pace.
    session->videoPacer.setRate(m_videoBitrate);
    if (GstPad* paced = gst_element_get_static_pad(filter, "src")) {
        gst_pad_add_probe(paced, GST_PAD_PROBE_TYPE_BUFFER, onPacedVideoPacket, session, nullptr);
        gst_object_unref(paced);
    }
    if (mode) {
        if (GstPad* packets = gst_element_get_static_pad(pay, "src")) {
            gst_pad_add_probe(packets, GST_PAD_PROBE_TYPE_BUFFER, onSingleNalPacket, session, nullptr);
            gst_object_unref(packets);
        }
    }
    // At the source's own pad a request has already come through the payloader and, for H.264, the
    // parser, so a single probe here serves all three codecs.
    if (GstPad* srcPad = gst_element_get_static_pad(vsrc, "src")) {
        gst_pad_add_probe(srcPad, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, onUpstreamVideoEvent, session, nullptr);
        gst_object_unref(srcPad);
    }
    {
        QMutexLocker lock(&session->mutex);
        session->videoCodec = codec;
    }
    // The video source is shared by the call's successive sessions. A branch finished for a
    // session that has been replaced must not draw the pictures away from the current one.
    if (isCurrent(session))
        m_videoSource->attach(vsrc);
    return true;
}

// Takes the session out first, so that isCurrent fails for its callbacks, then closes the gates
// for sound and picture, and starts the release last. Without a session it still clears the
// connected flag and the codec, so a repeated call does no harm.
void Conductor::deletePeerConnection()
{
    std::shared_ptr<PeerSession> old;
    {
        QMutexLocker lock(&m_sessionMutex);
        old.swap(m_session);
    }
    m_connected.store(false);
    setVideoCodec(QString());
    if (m_videoSource)
        m_videoSource->detach();
    if (!old)
        return;
    // Its callbacks are cut off the call here; the pipeline goes down on the release's thread,
    // which the next "ready" waits for.
    std::shared_ptr<PeerRelease> release = PeerRelease::start(std::move(old));
    // The mutex is taken again after the release has started, not held across the start.
    // connectToPeer picks this handle up and waits on it.
    QMutexLocker lock(&m_sessionMutex);
    m_lastRelease = std::move(release);
}

// Records the media ids, edits the text and sends it to the room. A description of a replaced
// session is dropped here, since the guest would answer to a connection that no longer exists.
void Conductor::onOfferOrAnswerCreated(PeerSession* session, bool offer, const std::string& sdp)
{
    if (!isCurrent(session))
        return;
    {
        QMutexLocker lock(&session->mutex);
        session->localMids = SdpCodecs::mediaIds(QString::fromStdString(sdp));
    }
    // The bandwidth lines and Opus parameters go into the copy sent to the guest. webrtcbin was
    // given the unedited description before this, so the edits steer what the other side sends and
    // do not change our own pipeline.
    std::string edited = sdp;
    SdpEdits::addVideoBandwidth(edited, m_videoBitrate);
    SdpEdits::addOpusParameters(edited, m_audioBitrate);
    QJsonObject message;
    message.insert(QStringLiteral("type"), offer ? QStringLiteral("offer") : QStringLiteral("answer"));
    message.insert(QStringLiteral("sdp"), QString::fromStdString(edited));
    const QString json = styled(message);
    send(offer ? QStringLiteral("offer") : QStringLiteral("answer"), QJsonArray{json, QString::fromStdString(m_room)});
    qDebug().noquote() << "Conductor::OnSuccess" << (offer ? "offer" : "answer");
}

// Handles a description from the guest in stages: check the JSON, parse the SDP, build the sending
// branches it calls for, hand it to webrtcbin, and for an offer ask for the answer. A message that
// fails a check is logged and leaves the session as it was.
void Conductor::offerAndAnswer(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qWarning().noquote() << "Received unknown message. " << text;
        return;
    }
    const QJsonObject message = doc.object();
    const QString type = message.value(QStringLiteral("type")).toString();
    if (type.isEmpty()) {
        qDebug() << "Conductor::offerAndAnswer" << type;
        return;
    }
    GstWebRTCSDPType sdpType;
    if (type == QLatin1String("offer"))
        sdpType = GST_WEBRTC_SDP_TYPE_OFFER;
    else if (type == QLatin1String("pranswer"))
        sdpType = GST_WEBRTC_SDP_TYPE_PRANSWER;
    else if (type == QLatin1String("answer"))
        sdpType = GST_WEBRTC_SDP_TYPE_ANSWER;
    else if (type == QLatin1String("rollback"))
        sdpType = GST_WEBRTC_SDP_TYPE_ROLLBACK;
    else {
        qWarning().noquote() << "Unknown SDP type: " << type;
        return;
    }
    if (!message.contains(QStringLiteral("sdp")) || !message.value(QStringLiteral("sdp")).isString()) {
        qWarning() << "Can't parse received session description message.";
        return;
    }
    const QString sdpText = message.value(QStringLiteral("sdp")).toString();
    std::shared_ptr<PeerSession> session = currentSession();
    if (!session)
        return; // no peer connection yet (or any more)
    GstSDPMessage* sdp = nullptr;
    gst_sdp_message_new(&sdp);
    const QByteArray bytes = sdpText.toUtf8();
    // A text that parses but has no media section is refused too, as there would be nothing to
    // connect. On this path the message is still ours to free; further down the session
    // description takes it over.
    if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(bytes.constData()), guint(bytes.size()), sdp)
            != GST_SDP_OK
        || gst_sdp_message_medias_len(sdp) == 0) {
        gst_sdp_message_free(sdp);
        qWarning() << "Can't parse received session description message. SdpParseError was: not a description";
        return;
    }
    qDebug() << " Received session description :" << type;

    const SdpVideoFormat video = SdpCodecs::firstSendableVideo(sdpText);
    if (sdpType == GST_WEBRTC_SDP_TYPE_OFFER) {
        // Answering: the sending branches are made for the offer before it is set, the sound
        // at the offer's Opus payload type, the video in the offer's first format we can send;
        // an offer without sound (or video) gets no branch of it.
        const int opus = SdpCodecs::opusPayloadType(sdpText);
        // A negative payload type means that the offer has no Opus. The test of audioSrc keeps a
        // second offer in the same session from adding another sound branch.
        if (!session->audioSrc.load() && opus >= 0 && !buildAudioBranch(session.get(), opus))
            qWarning() << "Failed to add audio track to PeerConnection";
        if (!session->videoSrc && !video.codec.isEmpty() && !buildVideoBranch(session.get(), video))
            qWarning() << "Failed to add video track to PeerConnection";
        if (!video.codec.isEmpty())
            setVideoCodec(video.codec);
    } else if (sdpType == GST_WEBRTC_SDP_TYPE_ANSWER) {
        // Offering: the sending branch is built for the format the answer picked of ours.
        if (!session->videoSrc && session->videoPad) {
            // The answer is matched against the list we offered, so the branch gets one of our own
            // formats with its payload type and packetization. An empty codec means that the
            // answer took none of them.
            const SdpVideoFormat picked = SdpCodecs::answeredVideoFormat(sdpText, SdpCodecs::offeredVideoFormats());
            if (picked.codec.isEmpty() || !buildVideoBranch(session.get(), picked))
                qWarning() << "Failed to add video track to PeerConnection";
        }
        QString sending;
        {
            QMutexLocker lock(&session->mutex);
            sending = session->videoCodec;
        }
        // The codec comes from the session, where buildVideoBranch records it on success. If no
        // branch could be built it is empty, the call's codec stays unset, and no key frames are
        // requested for it.
        if (!sending.isEmpty())
            setVideoCodec(sending);
    }
    // The description takes over the parsed message, so from here freeing the description frees
    // both.
    GstWebRTCSessionDescription* desc = gst_webrtc_session_description_new(sdpType, sdp);
    GstPromise* promise = gst_promise_new_with_change_func(onRemoteSet, session.get(), nullptr);
    g_signal_emit_by_name(session->webrtc, "set-remote-description", desc, promise);
    gst_webrtc_session_description_free(desc);
    // The answer can be requested without waiting for onRemoteSet: webrtcbin carries out such
    // requests one after another, so the offer is in place when the answer is made.
    if (sdpType == GST_WEBRTC_SDP_TYPE_OFFER) {
        GstPromise* answer = gst_promise_new_with_change_func(onAnswerCreated, session.get(), nullptr);
        g_signal_emit_by_name(session->webrtc, "create-answer", nullptr, answer);
    }
    qDebug() << "Conductor::offerAndAnswer" << type;
}

// Runs once webrtcbin has dealt with the guest's description, and passes on the candidates that
// came too early, in the order of their arrival.
void Conductor::onRemoteDescriptionSet(PeerSession* session)
{
    std::vector<std::pair<unsigned, std::string>> pending;
    {
        QMutexLocker lock(&session->mutex);
        // The flag and the list change under one lock. A candidate arriving at the same time is
        // either in the list before the swap or sees the flag and goes straight to webrtcbin, so
        // none is left behind.
        session->remoteSet = true;
        pending.swap(session->pendingCandidates);
    }
    for (const auto& c : pending)
        g_signal_emit_by_name(session->webrtc, "add-ice-candidate", c.first, c.second.c_str());
}

// Takes one ICE candidate of the guest. All three fields must be present with the right type,
// though the m-line index alone says where the candidate belongs; the media id is checked and not
// used further.
void Conductor::candidate(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qWarning().noquote() << "Received unknown message. " << text;
        return;
    }
    const QJsonObject message = doc.object();
    const QJsonValue mid = message.value(QStringLiteral("sdpMid"));
    const QJsonValue index = message.value(QStringLiteral("sdpMLineIndex"));
    const QJsonValue line = message.value(QStringLiteral("candidate"));
    if (!mid.isString() || !index.isDouble() || !line.isString()) {
        qWarning() << "Can't parse received message.";
        return;
    }
    std::shared_ptr<PeerSession> session = currentSession();
    if (!session)
        return;
    // toInt gives the default for a number that is not whole, so 0.5 becomes -1 and is refused
    // together with negative indexes.
    const int mline = index.toInt(-1);
    if (mline < 0) {
        qWarning() << "Can't parse received candidate message. SdpParseError was: bad m-line index";
        return;
    }
    std::string candidateLine = line.toString().toStdString();
    if (candidateLine.empty())
        return; // end of candidates
    {
        QMutexLocker lock(&session->mutex);
        // Candidates travel as messages of their own and can overtake the handling of the
        // description. webrtcbin cannot place them before it knows the guest's media sections, so
        // they wait in the session.
        if (!session->remoteSet) {
            session->pendingCandidates.emplace_back(unsigned(mline), candidateLine);
            return;
        }
    }
    g_signal_emit_by_name(session->webrtc, "add-ice-candidate", guint(mline), candidateLine.c_str());
    qDebug() << " Received candidate :" << mline;
}

void Conductor::onLocalCandidate(PeerSession* session, unsigned mline, const std::string& candidateLine)
{
    if (!isCurrent(session))
        return;
    QString mid;
    {
        QMutexLocker lock(&session->mutex);
        mid = session->localMids.value(int(mline), QString::number(mline));
    }
    QJsonObject message;
    message.insert(QStringLiteral("sdpMid"), mid);
    message.insert(QStringLiteral("sdpMLineIndex"), int(mline));
    message.insert(QStringLiteral("candidate"), QString::fromStdString(candidateLine));
    send(QStringLiteral("candidate"), QJsonArray{styled(message), QString::fromStdString(m_room)});
}

// Follows the ICE state on webrtcbin's thread. It sets m_connected, the first of the two gates for
// outgoing pictures and the gate for the program's sound, and asks for the teardown when ICE has
// failed.
void Conductor::onIceState(PeerSession* session, int state)
{
    if (!isCurrent(session))
        return;
    switch (GstWebRTCICEConnectionState(state)) {
    case GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED:
    case GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED:
        // Connected is normally followed by completed. exchange returns the old value, so the
        // change is logged once while the flag stays true.
        if (!m_connected.exchange(true))
            qDebug() << "OnIceConnectionChange" << "connected";
        break;
    case GST_WEBRTC_ICE_CONNECTION_STATE_FAILED:
        // The gates close at once on this thread, while the teardown is left to the owner's
        // thread, because the pipeline cannot be taken down from within its own callback.
        m_connected.store(false);
        setVideoCodec(QString());
        qDebug() << "OnIceConnectionChange" << "failed";
        // By its serial, not its address: a later session may be made at the same address
        // before the owner thread gets to this.
        Q_EMIT queueUIThreadCallback(DeletePeerConnection, reinterpret_cast<void*>(quintptr(session->serial)));
        break;
    // ICE can recover from this state by itself, so the session and the connected flag stay as
    // they are; a failure is what ends the session.
    case GST_WEBRTC_ICE_CONNECTION_STATE_DISCONNECTED:
        qDebug() << "OnIceConnectionChange" << "disconnected";
        break;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CLOSED:
        qDebug() << "OnIceConnectionChange" << "closed";
        break;
    default:
        break;
    }
}

// Opens the second gate, mediaReady, when the whole peer connection is up, the DTLS handshake
// included. exchange lets this through once per session. The flag is set before the listener is
// called, so the key frame made in response is not turned away by queueCompressVideo.
void Conductor::onConnectionState(PeerSession* session, int state)
{
    if (!isCurrent(session) || GstWebRTCPeerConnectionState(state) != GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED
        || session->mediaReady.exchange(true))
        return;
    // The picture goes to the guest from here on, and a shared encoder already running for
    // other guests is in the middle of its pictures: this guest starts at a key frame made now,
    // whether it ever asks for one or not.
    const QString codec = videoCodec();
    qDebug().noquote() << "Conductor: the media path is ready; a key frame of" << codec << "for the guest";
    // Without a codec no video was negotiated, so there is no encoder to ask.
    if (m_keyFrameListener && !codec.isEmpty())
        m_keyFrameListener(codec, KeyFrameCause::GuestJoined);
}

// The pointer is a number in disguise and is not dereferenced. If session 3 fails and a "ready"
// makes session 4 before this runs, the serials differ and the new session is left alone.
void Conductor::uiThreadCallback(int msgId, void* data)
{
    if (msgId != DeletePeerConnection)
        return;
    std::shared_ptr<PeerSession> session = currentSession();
    if (session && session->serial == unsigned(reinterpret_cast<quintptr>(data)))
        deletePeerConnection();
}

// Builds the receiving chain for one stream of the guest, chosen by the encoding name in the pad's
// caps, and links the pad to it at the end. Sound is decoded here to the format the audio device
// expects; video stays encoded and goes to the receiver as it is.
void Conductor::onIncomingPad(PeerSession* session, GstPad* pad)
{
    GstCaps* caps = gst_pad_get_current_caps(pad);
    // A new pad may not have fixed caps yet; then the caps it could take are asked for instead.
    // Both calls return a reference, which is released below.
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const GstStructure* s = caps ? gst_caps_get_structure(caps, 0) : nullptr;
    const QString encoding = QString::fromUtf8(s ? gst_structure_get_string(s, "encoding-name") : "").toUpper();
    if (caps)
        gst_caps_unref(caps);
    qDebug().noquote() << "OnAddTrack" << encoding;

    GstElement* first = nullptr;
    bool ok = false;
    if (encoding == QLatin1String("OPUS")) {
        GstElement* depay = make("rtpopusdepay");
        GstElement* dec = make("opusdec");
        GstElement* conv = make("audioconvert");
        GstElement* resample = make("audioresample");
        GstCaps* raw = gst_caps_from_string("audio/x-raw,format=S16LE,rate=48000,channels=2,layout=interleaved");
        GstAppSink* sink = makeAppSink(raw, onAudioSampleReady, session);
        gst_caps_unref(raw);
        first = depay;
        ok = addChain(session->pipeline, {depay, dec, conv, resample, GST_ELEMENT(sink)});
    } else if (encoding == QLatin1String("VP8") || encoding == QLatin1String("VP9")
               || encoding == QLatin1String("H264")) {
        GstElement* depay = make(encoding == QLatin1String("VP8")   ? "rtpvp8depay"
                                 : encoding == QLatin1String("VP9") ? "rtpvp9depay"
                                                                    : "rtph264depay");
        first = depay;
        // Stored before the pad is linked, so that the first picture already finds its codec
        // number: 139 for VP8, 167 for VP9, 27 for H.264.
        session->receiveCodec.store(encoding == QLatin1String("VP8")   ? Bitstream::HostVP8
                                    : encoding == QLatin1String("VP9") ? Bitstream::HostVP9
                                                                       : Bitstream::HostH264);
        if (depay) {
            // The guest's stream starts at a key frame, and after a loss we ask for one.
            g_object_set(depay, "request-keyframe", TRUE, "wait-for-keyframe", TRUE, nullptr);
            {
                QMutexLocker lock(&session->mutex);
                // The first video stream is kept as the target for requestKeyFrameFromGuest; a
                // later one does not replace it. The reference is taken under the session's mutex
                // because that method runs on other threads.
                if (!session->videoDepay)
                    session->videoDepay = GST_ELEMENT(gst_object_ref(depay));
            }
            // The probe sits ahead of the depayloader, the last point where the packets still have
            // their RTP headers and thus their timestamps.
            GstPad* sinkPad = gst_element_get_static_pad(depay, "sink");
            gst_pad_add_probe(sinkPad, GST_PAD_PROBE_TYPE_BUFFER, onRtpBuffer, session, nullptr);
            gst_object_unref(sinkPad);
        }
        if (encoding == QLatin1String("H264")) {
            // The parser gathers the NAL units into whole pictures with start codes, so each
            // sample the sink delivers is one complete access unit.
            GstElement* parse = make("h264parse");
            GstCaps* au = gst_caps_from_string("video/x-h264,stream-format=byte-stream,alignment=au");
            GstAppSink* sink = makeAppSink(au, onVideoSampleReady, session);
            gst_caps_unref(au);
            ok = addChain(session->pipeline, {depay, parse, GST_ELEMENT(sink)});
        } else {
            GstAppSink* sink = makeAppSink(nullptr, onVideoSampleReady, session);
            ok = addChain(session->pipeline, {depay, GST_ELEMENT(sink)});
        }
    } else {
        // A stream of another kind still gets a sink that discards it, because data arriving on an
        // unlinked pad would be an error in the pipeline.
        GstElement* sink = make("fakesink");
        first = sink;
        ok = addChain(session->pipeline, {sink});
    }
    if (!ok || !first)
        return;
    GstPad* sinkPad = gst_element_get_static_pad(first, "sink");
    if (gst_pad_link(pad, sinkPad) != GST_PAD_LINK_OK)
        qWarning().noquote() << "Conductor: the guest's" << encoding << "stream could not be received";
    gst_object_unref(sinkPad);
}

void Conductor::onVideoSample(PeerSession* session, const unsigned char* data, int size, bool keyFrame)
{
    if (!m_receiver || size <= 0)
        return;
    // Rotation is given as 0. RTP timestamps use all 32 bits, so 3,000,000,000 reaches the
    // receiver as -1,294,967,296; it has to convert back to unsigned before comparing. The stamp
    // is the latest one seen at the depayloader.
    compressVideo(session->receiveCodec.load(), 0, data, size, int(session->lastRtpTimestamp.load()), keyFrame);
}

// The counts belong to the current session: they begin anew with each peer connection, and are
// those of a fresh SingleNalPackets when there is none.
Conductor::SingleNalPackets Conductor::singleNalPackets() const
{
    SingleNalPackets counts;
    if (std::shared_ptr<PeerSession> session = currentSession()) {
        counts.whole = session->wholeNalPackets.load();
        counts.split = session->splitNalPackets.load();
    }
    return counts;
}

// The listener is read without a lock on GStreamer threads, so it has to be in place before
// startLogin.
void Conductor::setKeyFrameListener(std::function<void(const QString&, KeyFrameCause)> listener)
{
    m_keyFrameListener = std::move(listener);
}

// Called for each request the probe sees, on the thread that carries the event. Requests are
// counted even without a listener; nothing is paced here, so a guest that repeats itself reaches
// the listener each time.
void Conductor::onKeyFrameRequest(PeerSession* session)
{
    if (!isCurrent(session))
        return;
    m_keyRequestsSeen.fetch_add(1);
    const QString codec = videoCodec();
    qDebug().noquote() << "Conductor: the guest asks for a key frame of" << codec;
    if (m_keyFrameListener && !codec.isEmpty())
        m_keyFrameListener(codec, KeyFrameCause::GuestAsked);
}

// Asks the guest for a key frame of its own video. The depayloader is referenced under the
// session's mutex and used outside it. False means that there is no session, no video stream yet,
// or that the event was not accepted.
bool Conductor::requestKeyFrameFromGuest()
{
    std::shared_ptr<PeerSession> session = currentSession();
    if (!session)
        return false;
    GstElement* depay = nullptr;
    {
        QMutexLocker lock(&session->mutex);
        if (session->videoDepay)
            depay = GST_ELEMENT(gst_object_ref(session->videoDepay));
    }
    if (!depay)
        return false;
    // The event leaves the depayloader upstream towards webrtcbin, which turns it into an RTCP
    // request to the guest. TRUE asks for the codec headers as well.
    const bool sent = gst_element_send_event(
        depay, gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
    gst_object_unref(depay);
    return sent;
}

// Puts the decoded sound into the device's playout ring and returns. The pulse thread cuts it into
// 10 ms blocks and delivers them, so the receiver does not run on this streaming thread.
void Conductor::onAudioSample(PeerSession*, const unsigned char* data, int size)
{
    if (m_audioDevice && size > 0)
        m_audioDevice->onPlayoutData(data, static_cast<unsigned long>(size));
}

void Conductor::onChatText(PeerSession* session, const QString& text)
{
    if (!isCurrent(session))
        return;
    qDebug().noquote() << "Conductor::OnMessage" << text;
    // Emitted on a GStreamer thread: a receiver living on another thread gets the message through
    // its event loop if it is connected in Qt's default way.
    Q_EMIT onChatMessage(QString::fromStdString(m_room), text);
}

// Text is sent when the channel is open and otherwise dropped without a notice or a queue, so a
// message written before the guest has connected is lost.
void Conductor::sendChatMessage(const QString& text)
{
    std::shared_ptr<PeerSession> session = currentSession();
    if (!session || !session->channel)
        return;
    GstWebRTCDataChannelState state = GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED;
    g_object_get(session->channel, "ready-state", &state, nullptr);
    if (state != GST_WEBRTC_DATA_CHANNEL_STATE_OPEN)
        return;
    gst_webrtc_data_channel_send_string_full(session->channel, text.toUtf8().constData(), nullptr);
}

// Copies the program's sound into the device's ring, which is quick enough for the engine's audio
// callback; the encoding happens later in the pipeline. Before ICE connects nothing is stored, so
// old sound does not pile up.
void Conductor::queueUncompressAudio(const unsigned char* data, int size)
{
    if (m_connected.load() && m_audioDevice && data && size > 0)
        m_audioDevice->onIncomingData(data, static_cast<unsigned long>(size));
}

// Called on an encoder's thread. A picture passes two gates, m_connected from the ICE state and
// mediaReady from the connection state; one refused by either is dropped and not kept for later.
void Conductor::queueCompressVideo(const unsigned char* data, int size, int width, int height, unsigned int keyFrame,
                                   const unsigned char* extraData, int extraDataSize)
{
    if (!m_connected.load() || !m_videoSource || !data || size <= 0)
        return;
    // Only once the peer connection's media path is ready, as the sound: until then webrtcbin
    // holds what comes on its blocked pad and sends it late, seconds of pictures after a slow
    // handshake, which the guest's jitter buffer plays out at their own pace before the key
    // frame made for the join.
    const std::shared_ptr<PeerSession> session = currentSession();
    if (!session || !session->mediaReady.load())
        return;
    m_videoSource->sendEncodedFrame(data, static_cast<unsigned long>(size), width, height, int(keyFrame), extraData,
                                    extraDataSize);
}

// The audio device calls this on its pulse thread with one 10 ms block: 16 bits, 48,000 Hz, 2
// channels, 480 frames.
void Conductor::uncompressAudio(const unsigned char* data, int bits, int sampleRate, int channels, int frames)
{
    if (m_receiver)
        m_receiver->uncompressAudio(data, bits, sampleRate, channels, frames);
}

// Passes a picture of the guest on still encoded. The data is valid during the call, as it points
// into the mapped GStreamer buffer.
void Conductor::compressVideo(int codecId, int rotation, const unsigned char* data, int size, int rtpTimestamp,
                              bool keyFrame)
{
    if (m_receiver)
        m_receiver->compressVideo(codecId, rotation, data, size, rtpTimestamp, keyFrame);
}
