// A call's pipeline goes down only once webrtcbin has run what it was handed: the wait for its
// operations answers in order, for a webrtcbin that never ran and one that has closed too, and
// the stopped pipeline holds no element that is not NULL.
#include "librtcpeer/peer/GstPipelineParts.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

void noteReply(GstPromise*, gpointer data)
{
    static_cast<std::atomic<bool>*>(data)->store(true);
}

// The elements inside the bin, at any depth, whose state is not NULL.
int running(GstElement* bin)
{
    int count = 0;
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(bin));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        GstState state = GST_STATE_VOID_PENDING;
        gst_element_get_state(GST_ELEMENT(g_value_get_object(&item)), &state, nullptr, 0);
        if (state != GST_STATE_NULL)
            ++count;
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return count;
}

} // namespace

TEST(PipelineRelease, WebrtcbinsOperationsRunBeforeThePipelineGoesDown)
{
    gst_init(nullptr, nullptr);
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* webrtc = GstPipelineParts::make("webrtcbin");
    ASSERT_NE(webrtc, nullptr);
    gst_object_ref_sink(pipeline);
    gst_bin_add(GST_BIN(pipeline), webrtc);

    // Without a thread to run them, webrtcbin answers while it is handed the request.
    EXPECT_TRUE(GstPipelineParts::waitForOperations(webrtc, 0)) << "a webrtcbin that never ran answers at once";

    ASSERT_NE(gst_element_set_state(pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    std::atomic<bool> offered{false};
    GstPromise* offer = gst_promise_new_with_change_func(noteReply, &offered, nullptr);
    g_signal_emit_by_name(webrtc, "create-offer", nullptr, offer);
    gst_promise_unref(offer);
    EXPECT_TRUE(GstPipelineParts::waitForOperations(webrtc, 10000));
    EXPECT_TRUE(offered.load()) << "the operation handed over first has run";

    GstPipelineParts::stopPipeline(pipeline, webrtc);
    EXPECT_EQ(running(pipeline), 0);
    EXPECT_TRUE(GstPipelineParts::waitForOperations(webrtc, 0)) << "a closed webrtcbin answers at once";
    gst_object_unref(pipeline);
}
