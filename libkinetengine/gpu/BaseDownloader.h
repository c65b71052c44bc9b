#pragma once
// The read-back interface: the engine's finished RGBA frame buffer is packed into the delivery
// pixel format (PixelFormat codes: 7 NV12, 11 UYVY, 13 UYVA, 20 BGRA) on the processing
// thread, and the packed bytes are handed out, oldest first, on the download thread.

#include "libcommon/media/FrameBytes.h"
#include "libcommon/media/TimeStamp.h"

#include <QSize>

class BaseDownloader {
public:
    virtual ~BaseDownloader() = default;
    virtual bool initialize(int width, int height, int format) = 0;
    // `framebuffer` is the engine's GLFramebufferObject holding the finished frame.
    virtual bool enqueue(void* framebuffer, const QSize& size, int format) = 0;
    // A frame already packed in memory (the direct road: a decoded picture in the delivery
    // format), handed out by data() as a read-back one would be, as the same share, uncopied.
    // False where the read-back cannot take it.
    virtual bool enqueuePicture(const FrameBytes&, const QSize&, int) { return false; }
    // Makes what enqueue() of size and format from a frame buffer of framebuffer's size reads
    // back with (processing thread, as a frame that asks for it would), so that the first frame
    // asking only reads: false where it cannot. A read-back whose objects are made at
    // initialize() has nothing to make.
    virtual bool prepare(const QSize&, int, const QSize&) { return true; }
    // Whether what enqueue() of size and format reads back with is made already (any thread).
    virtual bool prepared(const QSize&, int) { return true; }
    // The memory the read-back writes its frames into on the download thread, handed once
    // after it is made, for a preparation to make its pages ready (prefault::pages) before the
    // first of them; null where there is none or it was handed already.
    virtual void* takeFreshMemory(size_t* bytes)
    {
        *bytes = 0;
        return nullptr;
    }
    // The bytes of one packed frame, or null when none is ready.
    virtual unsigned char* data() = 0;
    // The share of the bytes the last data() handed out where they are one (a picture given
    // whole), so a receiver keeps them without a copy; null for bytes of the read-back's ring.
    virtual FrameBytes handedShare() const { return nullptr; }
    // The stamp of the frame the next enqueue() or enqueuePicture() reads (processing thread,
    // before that call); data() hands it out with that frame's bytes.
    void setRequestStamp(const TimeStamp& stamp) { m_requestStamp = stamp; }
    // The stamp of the frame whose bytes the last data() handed out (download thread), a
    // default one where none: it travels with the bytes, so a read started for a later frame
    // meanwhile never lends them its tick.
    virtual TimeStamp handedStamp() const { return TimeStamp(); }
    // The size and format of the frame the last data() handed out (download thread): frames
    // read before a size or format change are handed out as they were read.
    virtual QSize handedSize() const { return QSize(width(), height()); }
    virtual int handedFormat() const { return format(); }
    // The stamp of the frame the next data() hands out (download thread); false where none
    // waits or the read-back does not tell.
    virtual bool nextStamp(TimeStamp*) { return false; }
    virtual int width() const { return m_width; }
    virtual int height() const { return m_height; }
    virtual int format() const { return m_format; }
    // Bytes of one packed frame.
    int frameSize() const { return m_frameSize; }

protected:
    int m_width = 0;
    int m_height = 0;
    int m_frameSize = 0;
    int m_format = 0;
    TimeStamp m_requestStamp; // processing thread
};
