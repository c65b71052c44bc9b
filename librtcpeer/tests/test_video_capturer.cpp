#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include "librtcpeer/media/VideoCapturer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Loop {
    GstElement* pipeline = nullptr;
    GstElement* src = nullptr;
    GstElement* sink = nullptr;
    Loop()
    {
        gst_init(nullptr, nullptr);
        pipeline = gst_parse_launch("appsrc name=src caps=video/x-vp8 format=time ! appsink name=sink sync=false", nullptr);
        src = gst_bin_get_by_name(GST_BIN(pipeline), "src");
        sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
    }
    ~Loop()
    {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(src);
        gst_object_unref(sink);
        gst_object_unref(pipeline);
    }
    // The next buffer's bytes and whether it was marked as a delta frame.
    std::vector<unsigned char> pull(bool* delta)
    {
        GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 5 * GST_SECOND);
        if (!sample)
            return {};
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_READ);
        std::vector<unsigned char> out(map.data, map.data + map.size);
        gst_buffer_unmap(buffer, &map);
        *delta = GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT);
        gst_sample_unref(sample);
        return out;
    }
};

} // namespace

// One encoded frame handed to two calls: each gets its own copy, so the encoder may reuse its
// output at once; key frames carry the extra data first, delta frames exactly the frame.
TEST(VideoCapturer, EachCallGetsItsOwnCopyWithExtraDataOnKeyFrames)
{
    Loop first, second;
    VideoCapturer a, b;
    EXPECT_FALSE(a.sendEncodedFrame(nullptr, 0, 0, 0, 1, nullptr, 0));
    std::vector<unsigned char> frame(10000);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<unsigned char>(i * 7);
    std::vector<unsigned char> extra(30, 0xEE);
    EXPECT_FALSE(a.sendEncodedFrame(frame.data(), frame.size(), 320, 180, 1, extra.data(), 30)); // not attached
    a.attach(first.src);
    b.attach(second.src);
    const std::vector<unsigned char> original = frame;
    ASSERT_TRUE(a.sendEncodedFrame(frame.data(), frame.size(), 320, 180, 1, extra.data(), 30));
    ASSERT_TRUE(b.sendEncodedFrame(frame.data(), frame.size(), 320, 180, 0, extra.data(), 30));
    std::fill(frame.begin(), frame.end(), 0); // the encoder reuses its buffer
    bool delta = true;
    const auto key = first.pull(&delta);
    ASSERT_EQ(key.size(), 10030u);
    EXPECT_FALSE(delta);
    EXPECT_TRUE(std::equal(extra.begin(), extra.end(), key.begin()));
    EXPECT_TRUE(std::equal(original.begin(), original.end(), key.begin() + 30));
    const auto plain = second.pull(&delta);
    EXPECT_TRUE(delta);
    EXPECT_EQ(plain, original);
    EXPECT_EQ(a.framesSent(), 1u);
    a.detach();
    EXPECT_FALSE(a.sendEncodedFrame(original.data(), original.size(), 320, 180, 0, nullptr, 0));
}
