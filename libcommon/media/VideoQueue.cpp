/*
 * Holds one picture or buffer for the encoder, either as three separate planes or as one block in
 * m_data, depending on the constructor. m_endOfDelete decides whether the destructor frees that
 * memory, except that a TEXTURE pointer is never freed. Sizes come from the pitch for planes and
 * from the bytes-per-pixel table for a block.
 */
#include "libcommon/media/VideoQueue.h"

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/media/BytesPerPixel.h"

#include <QtDebug>

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

unsigned char* allocZeroed(int size)
{
    if (size <= 0)
        return nullptr;
    // calloc pairs with the std::free in the destructor; zeroed memory gives planes without a
    // source defined contents.
    return static_cast<unsigned char*>(std::calloc(size_t(size), 1));
}

// Byte counts are 32-bit in this record; anything that would not fit gives an empty frame.
int checkedProduct(qint64 a, qint64 b, const char* what)
{
    if (a <= 0 || b <= 0)
        return 0;
    // Multiplied in 64 bits, so the product of two int values cannot overflow before the range
    // test.
    const qint64 product = a * b;
    if (product > std::numeric_limits<int>::max()) {
        qWarning("VideoQueue: %s of %lld x %lld bytes is too large", what, a, b);
        return 0;
    }
    return int(product);
}

} // namespace

VideoQueue::VideoQueue() = default;

VideoQueue::VideoQueue(void* y, void* u, void* v, int width, int height, int pitch, int format)
    : m_width(width), m_height(height), m_format(format), m_endOfDelete(true)
{
    if (width < 0 || height < 0 || pitch < 0)
        qWarning("VideoQueue: negative frame geometry %d x %d, pitch %d", width, height, pitch);

    const int plane0 = checkedProduct(pitch, height, "plane");
    int chroma = 0;
    switch (format) {
    case EnumType::YUV420P:
    case EnumType::YUVJ420P:
        // 4:2:0 example: pitch 1920 and height 1080 give 2073600 bytes for plane 0, 518400 for
        // each chroma plane, 3110400 in all.
        chroma = plane0 / 4;
        break;
    case EnumType::YUV422P:
    case EnumType::UYVY:
    case EnumType::YUYV:
        chroma = plane0 / 2;
        break;
    default:
        break;
    }

    m_sizes[0] = plane0;
    m_sizes[1] = chroma;
    m_sizes[2] = chroma;
    m_pitches[0] = pitch > 0 ? pitch : 0;
    m_size = plane0 + 2 * chroma;

    void* sources[PlaneCount] = {y, u, v};
    // All three sources or none: if one is null, every plane stays zeroed.
    const bool copy = y && u && v;
    for (int i = 0; i < PlaneCount; ++i) {
        m_planes[i] = allocZeroed(m_sizes[i]);
        m_capacities[i] = m_planes[i] ? m_sizes[i] : 0;
        if (copy && m_planes[i])
            std::memcpy(m_planes[i], sources[i], size_t(m_sizes[i]));
    }
}

VideoQueue::VideoQueue(void* data, int width, int height, int format, bool endOfDelete, TimeStamp* stamp)
    : m_width(width), m_height(height), m_format(format), m_endOfDelete(endOfDelete)
{
    // The row is taken as tightly packed: 1920 pixels of YUV420P at 1.5 bytes make 2880. A format
    // this reader does not count gives 0, hence an m_size of 0.
    m_pitches[0] = width > 0 ? rowSize(width, format) : 0;
    m_size = checkedProduct(m_pitches[0], height, "frame");
    if (stamp)
        m_timeStamp = *stamp;

    if (format == EnumType::TEXTURE || !endOfDelete) {
        // Only the pointer is kept here, so the caller's memory must outlive its use through this
        // object.
        m_data = static_cast<unsigned char*>(data);
    } else if (data) {
        m_data = allocZeroed(m_size);
        if (m_data)
            std::memcpy(m_data, data, size_t(m_size));
    }
}

VideoQueue::VideoQueue(void* data, int size) : m_endOfDelete(true)
{
    if (size < 0) {
        qWarning("VideoQueue: negative buffer size %d", size);
        size = 0;
    }
    m_size = size;
    m_data = allocZeroed(size);
    if (data && m_data)
        std::memcpy(m_data, data, size_t(size));
}

VideoQueue::~VideoQueue()
{
    if (!m_endOfDelete)
        return;
    for (unsigned char* plane : m_planes)
        std::free(plane);
    if (m_format != EnumType::TEXTURE)
        std::free(m_data);
}

double VideoQueue::bytesPerPixel(int format)
{
    return BytesPerPixel::of(format, BytesPerPixel::Reader::VideoQueue);
}

int VideoQueue::rowSize(int width, int format)
{
    if (width <= 0)
        return 0;
    const double row = double(width) * bytesPerPixel(format);
    if (row > std::numeric_limits<int>::max())
        return 0;
    // The fraction is cut off: 3 pixels at 1.5 bytes give 4.
    return int(row);
}

bool VideoQueue::validPlane(int plane)
{
    if (plane >= 0 && plane < PlaneCount)
        return true;
    qWarning("VideoQueue: plane index %d out of range", plane);
    return false;
}

unsigned char* VideoQueue::data(int plane) const
{
    return validPlane(plane) ? m_planes[plane] : nullptr;
}

void VideoQueue::setData(int plane, unsigned char* data)
{
    if (validPlane(plane)) {
        m_planes[plane] = data;
        // -1 marks a buffer of unknown capacity; setCopyData() then relies on m_sizes alone, so
        // setSize() must match the new buffer.
        m_capacities[plane] = -1;
    }
}

bool VideoQueue::setCopyData(int plane, unsigned char* src)
{
    if (!validPlane(plane) || !src || !m_planes[plane])
        return false;
    int bytes = m_sizes[plane];
    // setSize() can raise the size above what was allocated. With 518400 bytes allocated and a
    // size of 600000, only 518400 are copied, and the result is still true.
    if (m_capacities[plane] >= 0 && bytes > m_capacities[plane]) {
        qWarning("VideoQueue: plane %d holds %d bytes, not %d", plane, m_capacities[plane], bytes);
        bytes = m_capacities[plane];
    }
    if (bytes > 0)
        std::memcpy(m_planes[plane], src, size_t(bytes));
    return true;
}

int VideoQueue::size(int plane) const
{
    return validPlane(plane) ? m_sizes[plane] : 0;
}

void VideoQueue::setSize(int plane, int size)
{
    if (validPlane(plane))
        m_sizes[plane] = size;
}

int VideoQueue::pitch(int plane) const
{
    return validPlane(plane) ? m_pitches[plane] : 0;
}

void VideoQueue::setPitch(int plane, int pitch)
{
    if (validPlane(plane))
        m_pitches[plane] = pitch;
}
