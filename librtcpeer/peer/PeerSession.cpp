#include "librtcpeer/peer/PeerSession.h"

void PeerSession::disconnectSignals()
{
    if (webrtc)
        g_signal_handlers_disconnect_by_data(webrtc, this);
    if (channel)
        g_signal_handlers_disconnect_by_data(channel, this);
}

PeerSession::~PeerSession()
{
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
