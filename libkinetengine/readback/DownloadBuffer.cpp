/*
 * Owns one pixel-pack buffer and the shape of the frame it was made for. A GL read fills the
 * buffer, mapping exposes its bytes and unmapping ends that access. The recorded size stays 0
 * until storage is allocated, and mapping is refused while it is 0.
 */
#include "libkinetengine/readback/DownloadBuffer.h"

#include "libkinetengine/readback/ReadbackLayout.h"

#include <QtDebug>

DownloadBuffer::~DownloadBuffer()
{
    if (buffer)
        buffer->destroy();
    delete buffer;
}

bool DownloadBuffer::initialize(int width, int height, int format, int minimumBytes)
{
    const int bytes = qMax(ReadbackLayout::frameSize(width, height, format), minimumBytes);
    // The frame's own size is tested, so a large minimumBytes cannot carry a bad format through.
    if (ReadbackLayout::frameSize(width, height, format) <= 0) {
        qWarning("DownloadBuffer::initialize: no pack buffer for a %dx%d frame of format %d", width, height, format);
        return false;
    }
    m_width = width;
    m_height = height;
    m_format = format;
    return createrGLBuffer(bytes);
}

bool DownloadBuffer::createrGLBuffer(int size)
{
    if (buffer) {
        buffer->destroy();
        delete buffer;
    }
    m_size = 0;
    buffer = new GLBuffer(QGLBuffer::PixelPackBuffer);
    if (!buffer->create()) {
        qWarning("DownloadBuffer: cannot create a pixel-pack buffer");
        return false;
    }
    buffer->setUsagePattern(QGLBuffer::StreamRead);
    if (!buffer->bind()) {
        qWarning("DownloadBuffer: cannot bind the pixel-pack buffer");
        return false;
    }
    buffer->allocate(size);
    buffer->release();
    m_size = size;
    return true;
}

void DownloadBuffer::bind()
{
    if (buffer)
        buffer->bind();
}

void DownloadBuffer::release()
{
    if (buffer)
        buffer->release();
}

const char* DownloadBuffer::map()
{
    if (!buffer || m_size <= 0 || !buffer->bind())
        return nullptr;
    // On success the buffer stays bound until unmap(), so each non-null result needs that call.
    void* bytes = buffer->map(QGLBuffer::ReadOnly);
    if (!bytes) {
        buffer->release();
        return nullptr;
    }
    return static_cast<const char*>(bytes);
}

void DownloadBuffer::unmap()
{
    if (!buffer)
        return;
    buffer->unmap();
    buffer->release();
}

bool DownloadBuffer::fboToPbo(GLFramebufferObject* framebuffer)
{
    // Three bytes per pixel, multiplied in 64 bits: 1920x1080 needs 6,220,800.
    if (!framebuffer || !buffer || qint64(m_width) * m_height * 3 > m_size) {
        qWarning("DownloadBuffer::fboToPbo: the buffer cannot hold %dx%d BGR pixels", m_width, m_height);
        return false;
    }
    framebuffer->bind();
    buffer->bind();
    // Rows must follow each other without padding: 5 BGR pixels take 15 bytes, not 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // With a pack buffer bound, the null pointer means offset 0 in it.
    glReadPixels(0, 0, m_width, m_height, GL_BGR, GL_UNSIGNED_BYTE, nullptr);
    buffer->release();
    framebuffer->release();
    return true;
}
