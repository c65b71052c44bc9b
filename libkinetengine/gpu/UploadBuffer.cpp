/*
 * Keeps one pixel-unpack buffer per plane of a picture format, so that frames reach GL through
 * mapped buffer memory. initialize() must succeed first, with a GL context current: it takes the
 * plane sizes from layout() and creates only the buffers that format uses. After that a frame is
 * either copied in by the uploadBuffer() overload matching its plane count, or written in place
 * between map() and unmap(), which serve packed RGB only.
 */
#include "libkinetengine/gpu/UploadBuffer.h"

#include "libcommon/constants/SharedConstants.h"

#include <QtDebug>

#include <cstring>

UploadBuffer::UploadBuffer() = default;

UploadBuffer::~UploadBuffer()
{
    release();
}

void UploadBuffer::release()
{
    // Going through the members' addresses nulls each one, so a repeated release() deletes nothing
    // twice.
    for (GLBuffer** b : {&m_rgb, &m_ycbcr, &m_cbcr, &m_y, &m_cb, &m_cr}) {
        delete *b;
        *b = nullptr;
    }
}

// Sizes are bytes, indexed in the order of the planes array in initialize(); 0 means the format
// lacks that plane. A 1920x1080 YUV420P picture gives 2073600 for Y and 518400 each for Cb and Cr.
bool UploadBuffer::layout(int format, int width, int height, int sizes[6])
{
    for (int i = 0; i < 6; ++i)
        sizes[i] = 0;
    const int wh = width * height;
    using namespace EnumType;
    switch (format) {
    case YUV420P:
    case YV12:
        sizes[3] = wh;
        sizes[4] = sizes[5] = wh / 4;
        return true;
    case YUV422P:
        sizes[3] = wh;
        sizes[4] = sizes[5] = wh / 2;
        return true;
    case YUVA444P:
        sizes[3] = sizes[4] = sizes[5] = wh;
        return true;
    case NV12:
        sizes[3] = wh;
        sizes[2] = wh / 2;
        return true;
    case UYVY:
    case YUYV:
        sizes[1] = 2 * wh;
        return true;
    case UYVA:
        sizes[1] = 3 * wh;
        return true;
    case RGB24:
        sizes[0] = 3 * wh;
        return true;
    case RGB32:
    case ARGB:
    case BGRA:
    case BGRX:
    case RGBA:
    case RGBX:
        sizes[0] = 4 * wh;
        return true;
    default:
        return false;
    }
}

GLBuffer* UploadBuffer::createrGLBuffer(int size)
{
    auto* buffer = new GLBuffer(QGLBuffer::PixelUnpackBuffer);
    buffer->setUsagePattern(QGLBuffer::StreamDraw);
    if (!buffer->create() || !buffer->bind()) {
        qWarning("UploadBuffer: a pixel-unpack buffer could not be created");
        delete buffer;
        return nullptr;
    }
    // Null data reserves the storage without filling it; fill() later copies exactly this many
    // bytes.
    buffer->allocate(nullptr, size);
    buffer->release();
    return buffer;
}

bool UploadBuffer::initialize(int pitch, int width, int height, int format)
{
    release();
    m_pitch = pitch;
    m_width = width;
    m_height = height;
    m_format = format;
    int sizes[6];
    if (width <= 0 || height <= 0 || !layout(format, width, height, sizes))
        return false;
    initializeGLFunctions(QGLContext::currentContext());
    GLBuffer** planes[6] = {&m_rgb, &m_ycbcr, &m_cbcr, &m_y, &m_cb, &m_cr};
    for (int i = 0; i < 6; ++i) {
        if (sizes[i] <= 0)
            continue;
        *planes[i] = createrGLBuffer(sizes[i]);
        if (!*planes[i]) {
            // Drops the planes already made, so a failure never leaves a partial set.
            release();
            return false;
        }
    }
    return true;
}

void UploadBuffer::fill(GLBuffer* buffer, const unsigned char* source)
{
    if (!buffer || !source)
        return;
    buffer->bind();
    if (void* target = buffer->map(QGLBuffer::WriteOnly)) {
        // The source must hold the whole plane with rows tightly packed, as no stride is applied.
        std::memcpy(target, source, size_t(buffer->size()));
        buffer->unmap();
    }
    buffer->release();
}

void UploadBuffer::uploadBuffer(unsigned char* data)
{
    // The range test relies on the packed RGB formats being consecutive in the enum.
    fill(m_format >= EnumType::RGB24 && m_format <= EnumType::RGBX ? m_rgb : m_ycbcr, data);
}

void UploadBuffer::uploadBuffer(unsigned char* y, unsigned char* cbcr)
{
    fill(m_y, y);
    fill(m_cbcr, cbcr);
}

void UploadBuffer::uploadBuffer(unsigned char* y, unsigned char* cb, unsigned char* cr)
{
    fill(m_y, y);
    fill(m_cb, cb);
    fill(m_cr, cr);
}

char* UploadBuffer::map()
{
    if (!m_rgb)
        return nullptr;
    m_rgb->bind();
    char* data = static_cast<char*>(m_rgb->map(QGLBuffer::WriteOnly));
    // On success the buffer stays bound until unmap().
    if (!data)
        m_rgb->release();
    return data;
}

void UploadBuffer::unmap()
{
    if (!m_rgb)
        return;
    m_rgb->unmap();
    m_rgb->release();
}
