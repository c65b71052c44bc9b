/*
 * Copies each encoded frame into a new GStreamer buffer and pushes it into the attached source
 * element. attach and detach change the held element under the mutex, while sendEncodedFrame takes
 * a reference of its own there and does the copy and the push unlocked.
 */
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include "librtcpeer/media/VideoCapturer.h"

#include <QMutexLocker>

#include <cstring>

VideoCapturer::~VideoCapturer()
{
    detach();
}

void VideoCapturer::attach(GstElement* appsrc)
{
    QMutexLocker lock(&m_mutex);
    if (m_appsrc)
        gst_object_unref(m_appsrc);
    m_appsrc = appsrc ? GST_ELEMENT(gst_object_ref(appsrc)) : nullptr;
}

void VideoCapturer::detach()
{
    QMutexLocker lock(&m_mutex);
    if (m_appsrc)
        gst_object_unref(m_appsrc);
    m_appsrc = nullptr;
}

bool VideoCapturer::attached() const
{
    QMutexLocker lock(&m_mutex);
    return m_appsrc != nullptr;
}

bool VideoCapturer::sendEncodedFrame(const unsigned char* data, unsigned long size, int, int, int keyFrame,
                                     const unsigned char* extraData, int extraDataSize)
{
    if (!data || size == 0)
        return false;
    GstElement* appsrc = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_appsrc)
            return false;
        // With this reference the element stays valid for the push even when detach runs in
        // between.
        appsrc = GST_ELEMENT(gst_object_ref(m_appsrc));
    }
    const bool prefix = keyFrame != 0 && extraData && extraDataSize > 0;
    // A key frame of 1,000 bytes with 30 bytes of extra data makes a buffer of 1,030; for a delta
    // frame the extra data is ignored.
    const gsize total = size + (prefix ? gsize(extraDataSize) : 0);
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, total, nullptr);
    GstMapInfo map;
    if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
        if (buffer)
            gst_buffer_unref(buffer);
        gst_object_unref(appsrc);
        return false;
    }
    gsize at = 0;
    if (prefix) {
        std::memcpy(map.data, extraData, size_t(extraDataSize));
        at = gsize(extraDataSize);
    }
    std::memcpy(map.data + at, data, size);
    gst_buffer_unmap(buffer, &map);
    // GStreamer takes a buffer without this flag for a key frame, so delta frames must carry it.
    if (!keyFrame)
        GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT);
    const bool ok = gst_app_src_push_buffer(GST_APP_SRC(appsrc), buffer) == GST_FLOW_OK; // takes the buffer
    gst_object_unref(appsrc);
    if (ok)
        m_sent.fetch_add(1);
    return ok;
}
