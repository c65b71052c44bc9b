// The chat channels of peer connections that live side by side run on SCTP associations of
// their own, also where webrtcbin draws one association id for several of them.
#include "librtcpeer/peer/GstPipelineParts.h"
#include "librtcpeer/peer/SctpAssociations.h"

#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace {

// What webrtcbin would draw for every SCTP transport of the test: one id for all of them.
constexpr unsigned kDrawnId = 4242;

bool isSctpElement(GstElement* element, const char* which = nullptr)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    const gchar* name = factory ? gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)) : "";
    if (which)
        return std::strcmp(name, which) == 0;
    return std::strcmp(name, "sctpenc") == 0 || std::strcmp(name, "sctpdec") == 0;
}

// Connected before the pipeline's ids are kept apart, so it runs first, as webrtcbin's own
// choice of the id does.
void drawTheSameId(GstBin*, GstBin*, GstElement* element, gpointer)
{
    if (isSctpElement(element))
        g_object_set(element, "sctp-association-id", kDrawnId, nullptr);
}

// The association id of the pipeline's SCTP element of the given kind, or -1 when it has none.
long associationOf(GstElement* pipeline, const char* which)
{
    long id = -1;
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(pipeline));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        if (isSctpElement(element, which)) {
            guint value = 0;
            g_object_get(element, "sctp-association-id", &value, nullptr);
            id = long(value);
        }
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return id;
}

// A playing peer connection with the chat channel, its offer made and set: its SCTP
// transport is made and started.
struct Peer {
    GstElement* pipeline = nullptr;
    GstElement* webrtc = nullptr;

    bool start()
    {
        pipeline = gst_pipeline_new(nullptr);
        webrtc = GstPipelineParts::make("webrtcbin");
        if (!pipeline || !webrtc)
            return false;
        gst_object_ref_sink(pipeline);
        gst_object_ref(webrtc);
        g_signal_connect(pipeline, "deep-element-added", G_CALLBACK(drawTheSameId), nullptr);
        if (!SctpAssociations::keepApart(pipeline))
            return false;
        gst_bin_add(GST_BIN(pipeline), webrtc);
        if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
            return false;
        GstStructure* options = gst_structure_new("application/data-channel", "negotiated", G_TYPE_BOOLEAN, TRUE,
                                                  "id", G_TYPE_INT, 0, nullptr);
        GstWebRTCDataChannel* channel = nullptr;
        g_signal_emit_by_name(webrtc, "create-data-channel", "dataChannel", options, &channel);
        gst_structure_free(options);
        if (!channel)
            return false;
        g_object_unref(channel);
        GstPromise* made = gst_promise_new();
        g_signal_emit_by_name(webrtc, "create-offer", nullptr, made);
        gst_promise_wait(made);
        GstWebRTCSessionDescription* offer = nullptr;
        if (const GstStructure* reply = gst_promise_get_reply(made))
            gst_structure_get(reply, "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &offer, nullptr);
        gst_promise_unref(made);
        if (!offer)
            return false;
        GstPromise* set = gst_promise_new();
        g_signal_emit_by_name(webrtc, "set-local-description", offer, set);
        gst_promise_wait(set);
        gst_promise_unref(set);
        gst_webrtc_session_description_free(offer);
        return true;
    }
    void stop()
    {
        if (pipeline) {
            GstPipelineParts::stopPipeline(pipeline, webrtc);
            gst_object_unref(webrtc);
            gst_object_unref(pipeline);
        }
        pipeline = webrtc = nullptr;
    }
};

// Each live peer connection's SCTP encoder and decoder share the pipeline's own id, and no two
// live peer connections share one.
void expectApart(const std::vector<Peer*>& peers)
{
    std::set<long> seen;
    for (Peer* peer : peers) {
        const long id = long(SctpAssociations::idOf(peer->pipeline));
        EXPECT_NE(id, 0);
        EXPECT_EQ(associationOf(peer->pipeline, "sctpenc"), id);
        EXPECT_EQ(associationOf(peer->pipeline, "sctpdec"), id);
        EXPECT_TRUE(seen.insert(id).second) << "association " << id << " shared";
    }
}

} // namespace

// Peer connections made side by side, and more made as some of them end (a guest joining
// again), whose webrtcbins all draw one association id: each keeps an association of its own,
// and the ids of those that ended are given back.
TEST(SctpAssociations, PeerConnectionsSideBySideKeepAssociationsOfTheirOwn)
{
    gst_init(nullptr, nullptr);
    const int before = SctpAssociations::inUse();
    Peer peers[9];
    std::vector<Peer*> live;
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(peers[i].start()) << "peer " << i;
        live.push_back(&peers[i]);
    }
    EXPECT_EQ(SctpAssociations::inUse(), before + 6);
    expectApart(live);

    // Every second one ends, and three more are made beside the rest.
    for (int i = 0; i < 6; i += 2)
        peers[i].stop();
    EXPECT_EQ(SctpAssociations::inUse(), before + 3);
    live = {&peers[1], &peers[3], &peers[5]};
    for (int i = 6; i < 9; ++i) {
        ASSERT_TRUE(peers[i].start()) << "peer " << i;
        live.push_back(&peers[i]);
    }
    expectApart(live);

    for (Peer& peer : peers)
        peer.stop();
    EXPECT_EQ(SctpAssociations::inUse(), before);
}
