/*
 * Plays one side of a WebRTC call with webrtcbin and strips key-frame requests from the
 * descriptions of both sides, so that a lost key frame is not asked for again. join() starts a
 * SocketIoClient; its "ready" event builds a fresh pipeline, and descriptions and candidates then
 * travel as JSON strings through the relay. Received video passes a packet probe, which can drop
 * the start of early key frames, and then a decoder whose sink reports each picture. Callbacks
 * come from the signalling thread and GStreamer's threads, so m_mutex guards the client, the
 * pipeline, webrtcbin and the remote description.
 */
#include "KeylessGuest.h"

#define GST_USE_UNSTABLE_API
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include "librtcpeer/peer/GstPipelineParts.h"
#include "librtcpeer/peer/SctpAssociations.h"
#include "librtcpeer/signalling/SocketIoClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMutexLocker>
#include <QStringList>
#include <QtDebug>

namespace {

// The description without its key-frame feedback lines ("nack pli", "ccm fir"); plain
// retransmission requests ("nack") stay.
QString withoutKeyFrameFeedback(const QString& sdp)
{
    QStringList kept;
    for (const QString& line : sdp.split(QStringLiteral("\r\n"))) {
        // The leading space makes the match end on whole words: "a=rtcp-fb:96 nack pli" goes,
        // "a=rtcp-fb:96 nack" stays.
        if (line.startsWith(QLatin1String("a=rtcp-fb:"))
            && (line.endsWith(QLatin1String(" nack pli")) || line.endsWith(QLatin1String(" ccm fir"))))
            continue;
        kept << line;
    }
    return kept.join(QStringLiteral("\r\n"));
}

QString json(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Shared end of both promises. It releases the promise it is given; the description read from the
// reply is a copy of its own, so it outlives the promise and is freed here. A reply without the
// field, as after an error, leaves desc null and nothing is sent.
void onDescription(GstPromise* promise, gpointer data, bool offer)
{
    const GstStructure* reply = gst_promise_get_reply(promise);
    GstWebRTCSessionDescription* desc = nullptr;
    if (reply)
        gst_structure_get(reply, offer ? "offer" : "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &desc, nullptr);
    gst_promise_unref(promise);
    if (!desc)
        return;
    gchar* text = gst_sdp_message_as_text(desc->sdp);
    const std::string sdp = text ? text : "";
    g_free(text);
    static_cast<KeylessGuest*>(data)->onDescriptionCreated(offer, sdp);
    gst_webrtc_session_description_free(desc);
}

void onAnswer(GstPromise* promise, gpointer data)
{
    onDescription(promise, data, false);
}

void onOfferMade(GstPromise* promise, gpointer data)
{
    onDescription(promise, data, true);
}

// The caller owns the message returned and must free it or hand it on; text that does not parse
// gives null.
GstSDPMessage* parsed(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    GstSDPMessage* sdp = nullptr;
    gst_sdp_message_new(&sdp);
    if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(bytes.constData()), guint(bytes.size()), sdp)
        != GST_SDP_OK) {
        gst_sdp_message_free(sdp);
        return nullptr;
    }
    return sdp;
}

void onIceCandidate(GstElement*, guint mline, gchar* candidate, gpointer data)
{
    static_cast<KeylessGuest*>(data)->onLocalCandidate(mline, candidate ? candidate : "");
}

void onIceState(GstElement* webrtc, GParamSpec*, gpointer data)
{
    GstWebRTCICEConnectionState state = GST_WEBRTC_ICE_CONNECTION_STATE_NEW;
    // A notify signal carries no value, so the state is read back from the element; it may already
    // be newer than the change that caused the call.
    g_object_get(webrtc, "ice-connection-state", &state, nullptr);
    static_cast<KeylessGuest*>(data)->onIceState(int(state));
}

void onConnectionState(GstElement* webrtc, GParamSpec*, gpointer data)
{
    GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
    g_object_get(webrtc, "connection-state", &state, nullptr);
    static_cast<KeylessGuest*>(data)->onConnectionState(int(state));
}

void onPadAdded(GstElement*, GstPad* pad, gpointer data)
{
    // webrtcbin can announce sink pads too; received media comes out of source pads.
    if (GST_PAD_DIRECTION(pad) == GST_PAD_SRC)
        static_cast<KeylessGuest*>(data)->onIncomingPad(pad);
}

// Reduces a decoded picture to the mean brightness of a block in its upper left quarter, so a test
// can tell pictures apart by one number. For 640x480 the block spans x 80 to 239 and y 60 to 179,
// which is 19200 samples. The margin of an eighth keeps the picture's edges out of the mean.
GstFlowReturn onDecoded(GstAppSink* sink, gpointer data)
{
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    int width = 0, height = 0;
    if (GstCaps* caps = gst_sample_get_caps(sample)) {
        const GstStructure* s = gst_caps_get_structure(caps, 0);
        gst_structure_get_int(s, "width", &width);
        gst_structure_get_int(s, "height", &height);
    }
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    // Stays -1 if the size is unknown or the buffer cannot be mapped; the picture is still
    // counted.
    int luma = -1;
    if (buffer && width > 0 && height > 0 && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        // I420 with the luma plane first, rows of the width rounded up to 4
        const int stride = (width + 3) / 4 * 4;
        // The stride above matters for widths that are not a multiple of 4: a width of 642 has
        // rows of 644 bytes, and stepping by 642 would slant the block.
        long long sum = 0;
        int n = 0;
        for (int y = height / 8; y < height * 3 / 8; ++y) {
            for (int x = width / 8; x < width * 3 / 8; ++x, ++n)
                sum += map.data[size_t(y) * size_t(stride) + size_t(x)];
        }
        luma = n ? int(sum / n) : -1;
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    static_cast<KeylessGuest*>(data)->onPicture(luma);
    return GST_FLOW_OK;
}

// Where an RTP packet's payload starts, or -1.
int payloadOffset(const guint8* d, gsize size)
{
    // The fixed RTP header takes 12 bytes, and its top two bits hold the version, which is 2.
    if (size < 12 || (d[0] >> 6) != 2)
        return -1;
    // Adds 4 bytes for each contributing source, then the extension, whose length field counts
    // 32-bit words after its own 4 bytes. With no sources and an extension of one word the payload
    // starts at 12 + 4 + 4 = 20.
    gsize at = 12 + gsize(d[0] & 0x0f) * 4;
    if (d[0] & 0x10) {
        if (size < at + 4)
            return -1;
        at += 4 + gsize((d[at + 2] << 8) | d[at + 3]) * 4;
    }
    // A packet with nothing after its headers gives -1 too, so the caller may read at least one
    // payload byte.
    return at < size ? int(at) : -1;
}

// Whether a packet starts a picture and whether that picture is a key frame, from the VP8
// payload descriptor and header, or the H.264 NAL unit types.
void describe(const guint8* p, gsize size, bool h264, bool& starts, bool& key)
{
    // Both results start as false, so a payload too short to judge is never taken for a key frame.
    starts = key = false;
    if (size < 2)
        return;
    if (h264) {
        const int type = p[0] & 0x1f;
        // A fragment carries the real unit type in its second byte, next to the start bit 0x80.
        // Types 5 (IDR slice) and 7 (sequence parameter set) mark a key frame.
        if (type == 28) { // FU-A
            starts = (p[1] & 0x80) != 0;
            key = starts && ((p[1] & 0x1f) == 5 || (p[1] & 0x1f) == 7);
        } else if (type == 24) { // STAP-A
            starts = true;
            // An aggregate has one header byte and a two-byte size before its first unit, so that
            // unit's own header is at p[3].
            key = size > 3 && ((p[3] & 0x1f) == 7 || (p[3] & 0x1f) == 5);
        } else {
            starts = true;
            key = type == 5 || type == 7;
        }
        return;
    }
    gsize at = 1;
    // Skips the optional descriptor fields to reach the VP8 header: a picture id of one or two
    // bytes, one byte for the layer index, and one byte shared by the bits 0x20 and 0x10. With x =
    // 0x80 and a long picture id, at goes from 2 to 4.
    if (p[0] & 0x80) {
        const guint8 x = p[1];
        at = 2;
        if ((x & 0x80) && at < size)
            at += (p[at] & 0x80) ? 2 : 1;
        if (x & 0x40)
            ++at;
        if (x & 0x30)
            ++at;
    }
    // A picture begins where the start bit is set in partition 0; the lowest bit of the VP8 header
    // that follows is 0 for a key frame.
    starts = (p[0] & 0x10) && (p[0] & 0x07) == 0;
    key = starts && at < size && (p[at] & 0x01) == 0;
}

// Runs on the streaming thread for each video buffer before it reaches the depayloader. A dropped
// packet therefore looks like one lost on the network, with a gap in the sequence numbers.
GstPadProbeReturn onVideoPacket(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstMapInfo map;
    if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_READ))
        return GST_PAD_PROBE_OK;
    const int at = payloadOffset(map.data, map.size);
    bool lose = false;
    if (at > 0) {
        // The offset check has shown that there are at least 12 bytes, so bytes 4 to 7, the
        // timestamp in network byte order, can be read.
        const unsigned timestamp = (unsigned(map.data[4]) << 24) | (unsigned(map.data[5]) << 16)
                                   | (unsigned(map.data[6]) << 8) | unsigned(map.data[7]);
        auto* guest = static_cast<KeylessGuest*>(data);
        bool starts = false, key = false;
        describe(map.data + at, map.size - gsize(at), guest->receivesH264(), starts, key);
        lose = guest->loseVideoPacket(timestamp, starts, key);
    }
    gst_buffer_unmap(buffer, &map);
    return lose ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
}

} // namespace

KeylessGuest::KeylessGuest() = default;

KeylessGuest::~KeylessGuest()
{
    // The signal handlers and probes hold a bare pointer to this object, so the client and the
    // pipeline must end before the members do.
    leave();
}

void KeylessGuest::join(const QString& relayUrl, const QString& room, Side side, const QString& videoEncoding,
                        Order order, Direction direction)
{
    // Ends an earlier call first, so that its threads do not write into the values reset below.
    leave();
    m_room = room;
    m_offering = side == Side::Offers;
    m_videoEncoding = videoEncoding;
    m_order = order;
    m_direction = direction;
    {
        QMutexLocker lock(&m_mutex);
        m_remote.clear();
    }
    // In the times -1 means "not yet"; the callbacks replace it once and later events leave the
    // first time in place.
    m_connectedMs.store(-1);
    m_mediaReadyMs.store(-1);
    m_firstPictureMs.store(-1);
    m_firstKeyFrameMs.store(-1);
    m_pictures.store(0);
    m_topLeft.store(-1);
    m_pictureCount = 0;
    m_pictureIsKey = false;
    m_videoPackets.store(0);
    m_videoLost.store(0);
    m_keyFrames.store(0);
    // Started before the client connects, so the times measured include signalling as well as the
    // media's start.
    m_clock.start();
    auto client = std::make_unique<SocketIoClient>();
    client->setReconnectDelays(50, 100);
    // Runs after each opening, so a guest that was cut off enters its room again; the relay may
    // have forgotten it.
    client->setOpenListener([this] { send(QStringLiteral("join"), QJsonArray{m_room}); });
    client->on(QStringLiteral("ready"), [this](const QJsonArray&) { ready(); });
    auto description = [this](const QJsonArray& args) {
        if (!args.isEmpty())
            onRemoteDescription(args.at(0).toString());
    };
    client->on(QStringLiteral("offer"), description);
    client->on(QStringLiteral("answer"), description);
    client->on(QStringLiteral("candidate"), [this](const QJsonArray& args) {
        if (!args.isEmpty())
            onCandidate(args.at(0).toString());
    });
    QMutexLocker lock(&m_mutex);
    // Stored before connectTo(), because the open listener calls send(), which drops the event
    // when m_client is null. The listener runs on the client's thread and waits for this mutex if
    // it comes early.
    m_client = std::move(client);
    m_client->connectTo(relayUrl);
}

void KeylessGuest::leave()
{
    std::unique_ptr<SocketIoClient> client;
    {
        QMutexLocker lock(&m_mutex);
        // Taken out under the lock but destroyed after it: the destructor waits for the client's
        // thread, and a handler there may itself be waiting for m_mutex in send(). Destroying it
        // under the lock could block both for ever.
        client.swap(m_client);
    }
    client.reset(); // joins the signalling thread: no handler runs afterwards
    // Must follow the end of the client, since a late "ready" would otherwise build a new pipeline
    // after this stop.
    stopPipeline();
}

// Called from the signalling thread and from webrtcbin's callbacks. After leave() has taken the
// client, events are dropped without notice.
void KeylessGuest::send(const QString& event, const QJsonArray& args)
{
    QMutexLocker lock(&m_mutex);
    if (m_client)
        m_client->emitEvent(event, args);
}

void KeylessGuest::stopPipeline()
{
    GstElement* pipeline = nullptr;
    GstElement* webrtc = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        // Swapping under the lock makes a second call find nulls and do nothing, and makes
        // webrtc() give null to callbacks that come late. The stop itself runs without the lock,
        // as streaming threads may need it to finish.
        std::swap(pipeline, m_pipeline);
        std::swap(webrtc, m_webrtc);
    }
    if (webrtc)
        g_signal_handlers_disconnect_by_data(webrtc, this);
    if (pipeline) {
        GstPipelineParts::stopPipeline(pipeline, webrtc);
        gst_object_unref(pipeline);
    }
    if (webrtc)
        gst_object_unref(webrtc);
}

void KeylessGuest::ready()
{
    // A second "ready", as after a reconnection, starts again from nothing: the old pipeline and
    // its negotiated state go first.
    stopPipeline();
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* webrtc = GstPipelineParts::make("webrtcbin");
    if (!pipeline || !webrtc)
        return;
    // Turns the floating reference into one this guest owns; stopPipeline() releases it.
    gst_object_ref_sink(pipeline);
    // Its chat channel's SCTP association apart from the program's, as the program's are.
    if (!SctpAssociations::keepApart(pipeline))
        qWarning("KeylessGuest: no SCTP association id is free; the chat channel takes webrtcbin's own");
    g_object_set(webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
    // From here the bin owns webrtcbin; m_webrtc takes a further reference below, which
    // stopPipeline() gives back.
    gst_bin_add(GST_BIN(pipeline), webrtc);
    GstPipelineParts::restrictHostAddresses(webrtc);
    g_signal_connect(webrtc, "on-ice-candidate", G_CALLBACK(::onIceCandidate), this);
    // The :: selects the free function above; inside this method the plain name would mean the
    // member of the same name.
    g_signal_connect(webrtc, "notify::ice-connection-state", G_CALLBACK(::onIceState), this);
    g_signal_connect(webrtc, "pad-added", G_CALLBACK(onPadAdded), this);
    g_signal_connect(webrtc, "notify::connection-state", G_CALLBACK(::onConnectionState), this);
    if (m_offering) {
        // The program's picture and sound, in the order asked for.
        const QByteArray video = m_videoEncoding == QLatin1String("H264")
                                     ? QByteArrayLiteral("application/x-rtp,media=video,encoding-name=H264,payload=102,"
                                                         "clock-rate=90000,packetization-mode=(string)1,"
                                                         "profile-level-id=(string)42e01f,"
                                                         "level-asymmetry-allowed=(string)1;"
                                                         "application/x-rtp,media=video,encoding-name=H264,payload=103,"
                                                         "clock-rate=90000,packetization-mode=(string)0,"
                                                         "profile-level-id=(string)42e01f,"
                                                         "level-asymmetry-allowed=(string)1")
                                     : QByteArrayLiteral("application/x-rtp,media=video,encoding-name=VP8,payload=96,"
                                                         "clock-rate=90000");
        // The sprop fields tell the other side what a sender will produce, so they are left out
        // when the guest just receives.
        const QByteArray audio = m_direction == Direction::SendReceive
                                     ? QByteArrayLiteral("application/x-rtp,media=audio,encoding-name=OPUS,payload=111,"
                                                         "clock-rate=48000,encoding-params=(string)2,"
                                                         "sprop-stereo=(string)0,sprop-maxcapturerate=(string)48000")
                                     : QByteArrayLiteral("application/x-rtp,media=audio,encoding-name=OPUS,payload=111,"
                                                         "clock-rate=48000,encoding-params=(string)2");
        // The order of this list becomes the order of the media sections in the offer, as each
        // transceiver added gets the next one.
        QList<QByteArray> wanted;
        switch (m_order) {
        case Order::VideoFirst:
            wanted = {video, audio};
            break;
        case Order::AudioFirst:
            wanted = {audio, video};
            break;
        case Order::VideoOnly:
            wanted = {video};
            break;
        }
        const GstWebRTCRTPTransceiverDirection direction = m_direction == Direction::SendReceive
                                                               ? GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV
                                                               : GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY;
        for (const QByteArray& text : wanted) {
            GstCaps* caps = gst_caps_from_string(text.constData());
            GstWebRTCRTPTransceiver* transceiver = nullptr;
            // The signal hands back a reference to the new transceiver; webrtcbin keeps its own,
            // so this one is released at once.
            g_signal_emit_by_name(webrtc, "add-transceiver", direction, caps, &transceiver);
            gst_caps_unref(caps);
            if (transceiver)
                gst_object_unref(transceiver);
        }
    }
    // Comes before the data channel, because webrtcbin cannot create one while it is still in the
    // NULL state.
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    if (m_offering) {
        // The chat channel, negotiated by both sides with id 0, as the program's.
        GstStructure* options = gst_structure_new("application/data-channel", "ordered", G_TYPE_BOOLEAN, TRUE,
                                                  "negotiated", G_TYPE_BOOLEAN, TRUE, "id", G_TYPE_INT, 0, nullptr);
        GstWebRTCDataChannel* channel = nullptr;
        g_signal_emit_by_name(webrtc, "create-data-channel", "dataChannel", options, &channel);
        gst_structure_free(options);
        if (channel)
            g_object_unref(channel);
    }
    {
        QMutexLocker lock(&m_mutex);
        // The local reference to the pipeline passes to m_pipeline, so it is not released here.
        m_pipeline = pipeline;
        m_webrtc = GST_ELEMENT(gst_object_ref(webrtc));
    }
    // Last for two reasons: the offer has to contain the transceivers and the channel made above,
    // and its callback fetches the element through webrtc(), which gives null until m_webrtc is
    // set.
    if (m_offering)
        g_signal_emit_by_name(webrtc, "create-offer", nullptr, gst_promise_new_with_change_func(onOfferMade, this, nullptr));
}

// Renegotiates on the existing pipeline, with the transceivers and channel it already has. An
// answering guest does nothing, nor does one whose pipeline has not been built or is gone.
void KeylessGuest::offerAgain()
{
    if (!m_offering)
        return;
    if (GstElement* element = webrtc()) {
        g_signal_emit_by_name(element, "create-offer", nullptr, gst_promise_new_with_change_func(onOfferMade, this, nullptr));
        gst_object_unref(element);
    }
}

QString KeylessGuest::remoteDescription() const
{
    QMutexLocker lock(&m_mutex);
    return m_remote;
}

// Returns a reference of its own, which the caller must release. It keeps the element alive
// outside the lock even if stopPipeline() runs on another thread meanwhile.
GstElement* KeylessGuest::webrtc()
{
    QMutexLocker lock(&m_mutex);
    return m_webrtc ? GST_ELEMENT(gst_object_ref(m_webrtc)) : nullptr;
}

void KeylessGuest::onRemoteDescription(const QString& text)
{
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = message.value(QStringLiteral("type")).toString();
    const bool offer = type == QLatin1String("offer");
    // An offering guest takes just answers and an answering guest just offers. For an answering
    // guest a stray "answer" gives offer = false, equal to m_offering, and is ignored; for an
    // offering guest the second test catches an empty or unknown type. Text that is not JSON ends
    // here too, as its type is empty.
    if (offer == m_offering || (!offer && type != QLatin1String("answer")))
        return;
    const QString description = message.value(QStringLiteral("sdp")).toString();
    {
        QMutexLocker lock(&m_mutex);
        // Keeps the text as received, feedback lines included, so a test can inspect what the
        // other side really sent.
        m_remote = description;
    }
    // Filtered before webrtcbin sees it, so that it does not take the other side to accept
    // key-frame requests.
    GstSDPMessage* sdp = parsed(withoutKeyFrameFeedback(description));
    GstElement* element = webrtc();
    if (!sdp || !element) {
        if (sdp)
            gst_sdp_message_free(sdp);
        if (element)
            gst_object_unref(element);
        return;
    }
    // The new description takes over sdp, so from here freeing desc frees both.
    GstWebRTCSessionDescription* desc
        = gst_webrtc_session_description_new(offer ? GST_WEBRTC_SDP_TYPE_OFFER : GST_WEBRTC_SDP_TYPE_ANSWER, sdp);
    g_signal_emit_by_name(element, "set-remote-description", desc, nullptr);
    gst_webrtc_session_description_free(desc);
    // No wait is needed in between: webrtcbin queues its operations and runs them in order, so the
    // answer is made after the remote description is applied.
    if (offer)
        g_signal_emit_by_name(element, "create-answer", nullptr, gst_promise_new_with_change_func(onAnswer, this, nullptr));
    gst_object_unref(element);
}

// Runs on a webrtcbin thread once an offer or answer exists. The same filtered text is set locally
// and sent, so both sides work from one description. The local one is queued before the text goes
// out, so the reply cannot overtake it.
void KeylessGuest::onDescriptionCreated(bool offer, const std::string& sdp)
{
    const QString text = withoutKeyFrameFeedback(QString::fromStdString(sdp));
    GstSDPMessage* message = parsed(text);
    GstElement* element = webrtc();
    if (message && element) {
        GstWebRTCSessionDescription* desc = gst_webrtc_session_description_new(
            offer ? GST_WEBRTC_SDP_TYPE_OFFER : GST_WEBRTC_SDP_TYPE_ANSWER, message);
        g_signal_emit_by_name(element, "set-local-description", desc, nullptr);
        // Frees the message as well, which the description took over; the branch below frees it
        // when there is no element to give it to.
        gst_webrtc_session_description_free(desc);
    } else if (message) {
        gst_sdp_message_free(message);
    }
    if (element)
        gst_object_unref(element);
    QJsonObject description;
    description.insert(QStringLiteral("type"), offer ? QStringLiteral("offer") : QStringLiteral("answer"));
    description.insert(QStringLiteral("sdp"), text);
    // The description travels as a JSON string, not as an object, with the room as second
    // argument; onRemoteDescription() undoes the same wrapping.
    send(offer ? QStringLiteral("offer") : QStringLiteral("answer"), QJsonArray{json(description), m_room});
}

void KeylessGuest::onCandidate(const QString& text)
{
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    const std::string line = message.value(QStringLiteral("candidate")).toString().toStdString();
    // A missing or non-numeric index becomes -1 and the candidate is ignored, as is an empty one;
    // guint(mline) below would turn -1 into a huge index.
    const int mline = message.value(QStringLiteral("sdpMLineIndex")).toInt(-1);
    if (line.empty() || mline < 0)
        return;
    // Never into webrtcbin under the guest's lock: its own threads call back into the guest.
    if (GstElement* element = webrtc()) {
        g_signal_emit_by_name(element, "add-ice-candidate", guint(mline), line.c_str());
        gst_object_unref(element);
    }
}

void KeylessGuest::onLocalCandidate(unsigned mline, const std::string& candidate)
{
    QJsonObject message;
    // The section's index serves as its mid as well: section 1 gives the mid "1" and the index 1.
    message.insert(QStringLiteral("sdpMid"), QString::number(mline));
    message.insert(QStringLiteral("sdpMLineIndex"), int(mline));
    message.insert(QStringLiteral("candidate"), QString::fromStdString(candidate));
    send(QStringLiteral("candidate"), QJsonArray{json(message), m_room});
}

void KeylessGuest::onIceState(int state)
{
    // Both states count, as ICE may report one and then the other; the exchange below keeps the
    // earlier time.
    if (state == GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED || state == GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED) {
        qint64 none = -1;
        // Writes the time if the value is still -1. A failed exchange overwrites its first
        // argument, which is why none is a fresh local in each call.
        m_connectedMs.compare_exchange_strong(none, sinceJoin());
    }
}

void KeylessGuest::onConnectionState(int state)
{
    // This state also waits for the DTLS handshake, unlike the ICE state, so its time shows when
    // encrypted media can flow.
    if (state == GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED) {
        qint64 none = -1;
        m_mediaReadyMs.compare_exchange_strong(none, sinceJoin());
    }
}

void KeylessGuest::onPicture(int topLeftLuma)
{
    qint64 none = -1;
    m_firstPictureMs.compare_exchange_strong(none, sinceJoin());
    // Stored before the count rises, so a reader that sees the new count finds the brightness of
    // that picture or a later one.
    m_topLeft.store(topLeftLuma);
    m_pictures.fetch_add(1);
}

// Decides the fate of one packet and keeps the counts. With m_keyFramesToLose = 1 and VP8, the
// first key frame's opening packet has m_pictureCount 1 and m_keyFrames 1, so it is dropped; its
// second packet has m_pictureCount 2 and passes. The next key frame raises m_keyFrames to 2 and
// passes whole.
bool KeylessGuest::loseVideoPacket(unsigned timestamp, bool startsPicture, bool keyFrame)
{
    // Packets of one picture share their RTP timestamp, so a new value means a new picture. The
    // test for 0 covers the very first packet, when there is no earlier timestamp to compare with.
    if (m_pictureCount == 0 || timestamp != m_pictureTimestamp) {
        m_pictureTimestamp = timestamp;
        m_pictureCount = 0;
        m_pictureIsKey = false;
    }
    if (startsPicture && keyFrame) {
        m_pictureIsKey = true;
        m_keyFrames.fetch_add(1);
        qint64 none = -1;
        m_firstKeyFrameMs.compare_exchange_strong(none, sinceJoin());
    }
    ++m_pictureCount;
    // Counts dropped packets too, so m_videoLost is a part of this number and not an addition to
    // it.
    m_videoPackets.fetch_add(1);
    // a key frame's first packet: what follows of it is useless too
    const bool lose = m_pictureIsKey && m_keyFrames.load() <= m_keyFramesToLose && m_pictureCount == 1;
    if (lose)
        m_videoLost.fetch_add(1);
    return lose;
}

void KeylessGuest::onIncomingPad(GstPad* pad)
{
    GstCaps* caps = gst_pad_get_current_caps(pad);
    // The pad may not have fixed caps yet when it is announced; the query then gives what it can
    // carry. Both calls return a reference that is released below.
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const GstStructure* s = caps ? gst_caps_get_structure(caps, 0) : nullptr;
    const QString encoding = QString::fromUtf8(s ? gst_structure_get_string(s, "encoding-name") : "").toUpper();
    if (caps)
        gst_caps_unref(caps);
    GstElement* pipeline = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        // A reference of its own keeps the pipeline alive while the chain is built, even if
        // stopPipeline() takes the member meanwhile. If that has already happened, the pad is left
        // alone.
        if (m_pipeline)
            pipeline = GST_ELEMENT(gst_object_ref(m_pipeline));
    }
    if (!pipeline)
        return;
    GstElement* first = nullptr;
    bool ok = false;
    if (encoding == QLatin1String("VP8") || encoding == QLatin1String("H264")) {
        // Neither element asks for key frames: a loss or a start in the middle waits.
        const bool h264 = encoding == QLatin1String("H264");
        GstElement* depay = GstPipelineParts::make(h264 ? "rtph264depay" : "rtpvp8depay");
        GstElement* decoder = GstPipelineParts::make(h264 ? "avdec_h264" : "vp8dec");
        GstCaps* raw = gst_caps_from_string("video/x-raw,format=I420");
        GstAppSink* sink = GstPipelineParts::makeAppSink(raw, onDecoded, this);
        gst_caps_unref(raw);
        // Each picture as it is decoded, however late the guest's own clock takes it to be.
        if (sink)
            g_object_set(sink, "sync", FALSE, nullptr);
        if (depay)
            g_object_set(depay, "request-keyframe", FALSE, "wait-for-keyframe", FALSE, nullptr);
        if (decoder)
            g_object_set(decoder, "automatic-request-sync-points", FALSE, nullptr);
        first = depay;
        if (h264) {
            GstElement* parse = GstPipelineParts::make("h264parse");
            ok = GstPipelineParts::addChain(pipeline, {depay, parse, decoder, GST_ELEMENT(sink)});
        } else {
            ok = GstPipelineParts::addChain(pipeline, {depay, decoder, GST_ELEMENT(sink)});
        }
    } else {
        // Sound and unknown media are thrown away, but the pad still needs a peer: pushing into an
        // unlinked pad fails and can stop the stream with an error.
        first = GstPipelineParts::make("fakesink");
        ok = GstPipelineParts::addChain(pipeline, {first});
    }
    if (ok && first && (encoding == QLatin1String("VP8") || encoding == QLatin1String("H264"))) {
        // Set before the probe is added, because the probe reads it to choose how to parse the
        // first packet.
        m_receivesH264.store(encoding == QLatin1String("H264"));
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, onVideoPacket, this, nullptr);
    }
    if (ok && first) {
        GstPad* sinkPad = gst_element_get_static_pad(first, "sink");
        // Linked last, when the chain is in the pipeline and the probe is in place, so that the
        // first packet is seen and has somewhere to go.
        gst_pad_link(pad, sinkPad);
        gst_object_unref(sinkPad);
    }
    gst_object_unref(pipeline);
}
