#pragma once
// The pixel-pack buffer a read-back reads its packed frame into (GL_STREAM_READ): filled by
// glReadPixels on the processing thread, mapped on the download thread.

#include "libcommon/gl/GLWrappers.h"

#include <QSize>

// What a pack buffer is made for: a frame of size in a packed format, in bytes (at least the
// frame's; more where its packing target is larger).
struct PackShape {
    QSize size;
    int format = 0;
    int bytes = 0;
};

class DownloadBuffer {
public:
    DownloadBuffer() = default;
    ~DownloadBuffer();
    DownloadBuffer(const DownloadBuffer&) = delete;
    DownloadBuffer& operator=(const DownloadBuffer&) = delete;

    // Creates the buffer for one frame of width x height in a packed format, or of minimumBytes
    // when that is more (a packing target larger than the frame). False on a bad size or format
    // or when the buffer cannot be made. Needs a current GL context.
    bool initialize(int width, int height, int format, int minimumBytes = 0);
    bool initialize(const PackShape& shape)
    {
        return initialize(shape.size.width(), shape.size.height(), shape.format, shape.bytes);
    }
    // Whether it was made for shape (a buffer of the shape's bytes exactly).
    bool madeFor(const PackShape& shape) const
    {
        return m_size == shape.bytes && m_width == shape.size.width() && m_height == shape.size.height()
               && m_format == shape.format;
    }

    void bind();
    void release();
    // Binds and maps the buffer read-only; null when it cannot be mapped (the buffer stays
    // released then).
    const char* map();
    void unmap();

    // Reads width x height pixels of the frame-buffer as BGR bytes into the buffer; false when
    // the buffer is too small for them.
    bool fboToPbo(GLFramebufferObject* framebuffer);

    GLBuffer* currentBuffer() { return buffer; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int format() const { return m_format; }
    int size() const { return m_size; }

private:
    bool createrGLBuffer(int size);

    GLBuffer* buffer = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_format = 0;
    int m_size = 0;
};
