#include "librtcpeer/peer/GstPipelineParts.h"

#include <gst/app/gstappsink.h>
#include <agent.h>

#include "librtcpeer/peer/GuestCallServices.h"

#include <QStringList>
#include <QtDebug>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace GstPipelineParts {

GstElement* make(const char* factory)
{
    GstElement* e = gst_element_factory_make(factory, nullptr);
    if (!e)
        qWarning() << "Conductor: GStreamer element missing:" << factory;
    return e;
}

GstCaps* rtpCaps(const char* media, const QString& encoding, int pt, int clockRate, const QString& extra)
{
    QString text = QStringLiteral("application/x-rtp,media=%1,encoding-name=%2,payload=%3,clock-rate=%4")
                       .arg(QLatin1String(media), encoding)
                       .arg(pt)
                       .arg(clockRate);
    if (!extra.isEmpty())
        text += QLatin1Char(',') + extra;
    return gst_caps_from_string(text.toUtf8().constData());
}

namespace {

void setPreferences(GstPad* sink, GstCaps* caps)
{
    GstWebRTCRTPTransceiver* transceiver = nullptr;
    g_object_get(sink, "transceiver", &transceiver, nullptr);
    if (transceiver) {
        g_object_set(transceiver, "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV, "codec-preferences",
                     caps, nullptr);
        gst_object_unref(transceiver);
    }
}

gboolean keepNegotiated(GQuark field, GValue*, gpointer)
{
    return !g_str_has_prefix(g_quark_to_string(field), "sprop-");
}

// webrtcbin matches an offer against the caps that have reached a sending pad, once they
// have, and a payloader's caps carry its own stream's "sprop-" properties (Opus's stereo,
// H.264's parameter sets) where the offer carries the guest's: the program's stereo sound
// would match no offer of a guest with a mono microphone, and its m-line would be answered
// receive-only or refused. Those properties are declared by each sender, never negotiated
// (the sent description declares ours): the caps reaching webrtcbin leave them out.
GstPadProbeReturn withoutSenderProperties(GstPad*, GstPadProbeInfo* info, gpointer)
{
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (!event || GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return GST_PAD_PROBE_OK;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    GstCaps* negotiated = gst_caps_copy(caps);
    for (guint i = 0; i < gst_caps_get_size(negotiated); ++i)
        gst_structure_filter_and_map_in_place(gst_caps_get_structure(negotiated, i), keepNegotiated, nullptr);
    if (gst_caps_is_strictly_equal(negotiated, caps)) {
        gst_caps_unref(negotiated);
        return GST_PAD_PROBE_OK;
    }
    GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_caps(negotiated);
    gst_caps_unref(negotiated);
    gst_event_unref(event);
    return GST_PAD_PROBE_OK;
}

} // namespace

// The pad is asked for with the branch's caps, so its transceiver knows its kind (audio or
// video) from the start. webrtcbin ties the transceivers of its sending pads to the m-lines of
// a description when it is set, each m-line to the first untied transceiver whose kind is its
// own or not yet known, whatever create-answer matched: a transceiver of unknown kind (the
// sound's, made first) would take an offer's first m-line though it is video, and the video's
// pad would never send.
GstPad* requestSendPad(GstElement* webrtc, GstCaps* preferences)
{
    GstPadTemplate* sinks = gst_element_get_pad_template(webrtc, "sink_%u");
    GstPad* sink = sinks ? gst_element_request_pad(webrtc, sinks, nullptr, preferences) : nullptr;
    if (sink)
        setPreferences(sink, preferences);
    return sink;
}

bool linkToPad(GstElement* last, GstPad* sink, GstCaps* caps)
{
    GstPad* src = gst_element_get_static_pad(last, "src");
    if (src)
        gst_pad_add_probe(src, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, withoutSenderProperties, nullptr, nullptr);
    const bool linked = src && sink && gst_pad_link(src, sink) == GST_PAD_LINK_OK;
    if (linked)
        setPreferences(sink, caps);
    if (src)
        gst_object_unref(src);
    return linked;
}

// Links the last element of a sending branch to webrtcbin and makes its transceiver sendrecv
// with the branch's caps as codec preferences, so an offer can be made before any data flows.
bool linkToWebrtc(GstElement* last, GstElement* webrtc, GstCaps* caps)
{
    GstPad* sink = requestSendPad(webrtc, caps);
    const bool linked = linkToPad(last, sink, caps);
    if (sink)
        gst_object_unref(sink);
    return linked;
}

bool addChain(GstElement* pipeline, std::initializer_list<GstElement*> chain)
{
    for (GstElement* e : chain) {
        if (!e) {
            for (GstElement* other : chain) {
                if (other && !GST_OBJECT_PARENT(other))
                    gst_object_unref(other);
            }
            return false;
        }
    }
    for (GstElement* e : chain)
        gst_bin_add(GST_BIN(pipeline), e);
    GstElement* previous = nullptr;
    for (GstElement* e : chain) {
        if (previous && !gst_element_link(previous, e))
            return false;
        previous = e;
    }
    for (GstElement* e : chain)
        gst_element_sync_state_with_parent(e);
    return true;
}

GstAppSink* makeAppSink(GstCaps* caps, GstFlowReturn (*callback)(GstAppSink*, gpointer), gpointer session)
{
    GstElement* sink = make("appsink");
    if (!sink)
        return nullptr;
    g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
    if (caps)
        g_object_set(sink, "caps", caps, nullptr);
    GstAppSinkCallbacks callbacks = {};
    callbacks.new_sample = callback;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, session, nullptr);
    return GST_APP_SINK(sink);
}

// In place of the machine's interfaces, only the configured host addresses are gathered
// (libnice gathers only the local addresses it is given).
void restrictHostAddresses(GstElement* webrtc)
{
    const QStringList addresses = GuestCallServices::localAddresses();
    if (addresses.isEmpty())
        return;
    GObject* ice = nullptr;
    g_object_get(webrtc, "ice-agent", &ice, nullptr);
    if (!ice)
        return;
    NiceAgent* agent = nullptr;
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "agent"))
        g_object_get(ice, "agent", &agent, nullptr);
    if (agent) {
        for (const QString& a : addresses) {
            NiceAddress address;
            nice_address_init(&address);
            if (nice_address_set_from_string(&address, a.toLatin1().constData()))
                nice_agent_add_local_address(agent, &address);
        }
        g_object_unref(agent);
    } else {
        qWarning("Conductor: the ICE agent takes no host addresses; all interfaces are used");
    }
    g_object_unref(ice);
}

namespace {

// Set by the promise's change function, which may come after the waiter gave up: the two share it.
struct OperationsDone {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
};

void markDone(GstPromise*, gpointer data)
{
    const std::shared_ptr<OperationsDone>& done = *static_cast<std::shared_ptr<OperationsDone>*>(data);
    {
        std::lock_guard<std::mutex> lock(done->mutex);
        done->done = true;
    }
    done->changed.notify_all();
}

void releaseDone(gpointer data)
{
    delete static_cast<std::shared_ptr<OperationsDone>*>(data);
}

void setNull(GstElement* element)
{
    if (gst_element_set_state(element, GST_STATE_NULL) == GST_STATE_CHANGE_FAILURE)
        qWarning() << "Conductor: GStreamer element" << GST_OBJECT_NAME(element) << "did not stop";
}

// Each item of the iterator, which is freed.
template <typename Item, typename Call> void forEach(GstIterator* it, Call call)
{
    GValue item = G_VALUE_INIT;
    bool done = false;
    while (!done) {
        switch (gst_iterator_next(it, &item)) {
        case GST_ITERATOR_OK:
            call(static_cast<Item*>(g_value_get_object(&item)));
            g_value_reset(&item);
            break;
        case GST_ITERATOR_RESYNC:
            gst_iterator_resync(it);
            break;
        case GST_ITERATOR_ERROR:
        case GST_ITERATOR_DONE:
            done = true;
            break;
        }
    }
    g_value_unset(&item);
    gst_iterator_free(it);
}

// Every element inside the bin, at any depth.
template <typename Call> void forEachElement(GstElement* bin, Call call)
{
    forEach<GstElement>(gst_bin_iterate_recurse(GST_BIN(bin)), call);
}

// An element one of whose pads still runs its streaming task once the element is NULL (set going
// again by a thread of webrtcbin's while the pipeline went down: its state and its pads say
// stopped, its task does not) would keep the pipeline's release waiting for ever on that task.
// The element is taken through PAUSED to NULL once more: its own way down wakes and ends the task.
void stopIfStillStreaming(GstElement* element)
{
    bool streaming = false;
    forEach<GstPad>(gst_element_iterate_pads(element), [&streaming](GstPad* pad) {
        GST_OBJECT_LOCK(pad);
        streaming = streaming || GST_PAD_TASK(pad) != nullptr;
        GST_OBJECT_UNLOCK(pad);
    });
    if (!streaming)
        return;
    qWarning() << "Conductor: GStreamer element" << GST_OBJECT_NAME(element)
               << "still streamed after its pipeline stopped";
    gst_element_set_state(element, GST_STATE_PAUSED);
    setNull(element);
}

} // namespace

bool waitForOperations(GstElement* webrtc, int waitMs)
{
    if (!webrtc)
        return true;
    auto done = std::make_shared<OperationsDone>();
    GstPromise* promise =
        gst_promise_new_with_change_func(markDone, new std::shared_ptr<OperationsDone>(done), releaseDone);
    // webrtcbin runs its operations one after another on its own thread: the statistics are
    // gathered once every operation handed to it before has run. A closed webrtcbin answers at once.
    g_signal_emit_by_name(webrtc, "get-stats", nullptr, promise);
    gst_promise_unref(promise);
    std::unique_lock<std::mutex> lock(done->mutex);
    return done->changed.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return done->done; });
}

void stopPipeline(GstElement* pipeline, GstElement* webrtc)
{
    if (!pipeline)
        return;
    if (!waitForOperations(webrtc, kOperationsWaitMs))
        qWarning() << "Conductor: the peer connection's pending operations did not end within" << kOperationsWaitMs
                   << "ms";
    setNull(pipeline);
    if (!GST_IS_BIN(pipeline))
        return;
    forEachElement(pipeline, setNull);
    forEachElement(pipeline, stopIfStillStreaming);
}

} // namespace GstPipelineParts
