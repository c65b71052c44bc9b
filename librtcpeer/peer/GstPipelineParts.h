#pragma once
// Building blocks of a call's pipeline: elements made by name (a missing one logged), RTP caps,
// element chains added and linked into a bin, a sending branch linked to webrtcbin with its
// transceiver made sendrecv with the branch's caps as codec preferences, app sinks with a
// sample callback, and the host addresses ICE may gather on. Called on the call's threads.

#define GST_USE_UNSTABLE_API
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/webrtc/webrtc.h>

#include <QString>

#include <initializer_list>

namespace GstPipelineParts {

GstElement* make(const char* factory);
GstCaps* rtpCaps(const char* media, const QString& encoding, int pt, int clockRate, const QString& extra = {});
// Links the last element of a sending branch to webrtcbin; its transceiver becomes sendrecv
// with caps as codec preferences, so an offer can be made before any data flows.
bool linkToWebrtc(GstElement* last, GstElement* webrtc, GstCaps* caps);
// A new sending pad of webrtcbin, asked for with the given codec preferences (several
// structures offer several formats, all of one kind), whose transceiver is sendrecv with them
// and of their kind from the start; null when webrtcbin has none.
GstPad* requestSendPad(GstElement* webrtc, GstCaps* preferences);
// Links the last element of a sending branch to a pad of requestSendPad and makes caps the
// transceiver's only codec preference. The branch's caps reach webrtcbin without the
// sender's own "sprop-" properties, so what an offer matches never depends on whether the
// branch's data has begun to flow.
bool linkToPad(GstElement* last, GstPad* sink, GstCaps* caps);
// Adds the elements to the pipeline, links them in order and syncs their states; false (the
// elements released when none was added) when one is missing or a link fails.
bool addChain(GstElement* pipeline, std::initializer_list<GstElement*> chain);
GstAppSink* makeAppSink(GstCaps* caps, GstFlowReturn (*callback)(GstAppSink*, gpointer), gpointer data);
// With host addresses configured, the ICE agent gathers only those.
void restrictHostAddresses(GstElement* webrtc);
// Waits until webrtcbin's own thread has run every operation handed to it so far (a remote
// description, a candidate, an answer to make), at most waitMs; false at the time-out.
bool waitForOperations(GstElement* webrtc, int waitMs);
// How long stopPipeline waits for webrtcbin's pending operations (some milliseconds as a rule).
constexpr int kOperationsWaitMs = 1000;
// Takes the pipeline and every element inside it to NULL. webrtcbin's threads (its operations,
// its DTLS and ICE callbacks) run on until webrtcbin itself is NULL and may set a transport's
// element going again meanwhile: left running, its streaming thread would keep the pipeline's
// release waiting for ever. So webrtcbin's pending operations are run first,
// every element is taken to NULL again after the pipeline, and one still streaming then is taken
// through PAUSED to NULL once more (logged). The pipeline's state changes are not bounded: they
// end once its streaming threads and webrtcbin's own thread have ended.
void stopPipeline(GstElement* pipeline, GstElement* webrtc);

} // namespace GstPipelineParts
