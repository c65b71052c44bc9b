#include "librtcpeer/peer/PeerSession.h"
#include "librtcpeer/peer/GstPipelineParts.h"

PeerSession::~PeerSession()
{
    GstPipelineParts::stopPipeline(pipeline);
    if (channel)
        g_object_unref(channel);
    if (GstElement* source = audioSrc.load())
        gst_object_unref(source);
    if (videoSrc)
        gst_object_unref(videoSrc);
    if (videoPad)
        gst_object_unref(videoPad);
    if (videoDepay)
        gst_object_unref(videoDepay);
    if (webrtc)
        gst_object_unref(webrtc);
    if (pipeline)
        gst_object_unref(pipeline);
}
