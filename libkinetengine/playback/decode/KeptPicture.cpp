/*
 * Holds one planar picture in one of two ways. keep() checks the queue, then either clones the
 * frame and points the planes into its buffers, or copies the rows into m_own and points them
 * there. The accessors and copyTight() use the same pointers, pitches and row counts either way.
 * release() undoes both and runs before a picture is kept, moved in or destroyed. A budget unit is
 * held exactly while m_frame is set.
 */
#include "libkinetengine/playback/decode/KeptPicture.h"

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/media/VideoQueue.h"
#include "libkinetengine/playback/decode/FrameHandover.h"

#include <cstring>
#include <utility>

extern "C" {
#include <libavutil/frame.h>
}

namespace FrameHandover {

namespace {

// Whether the bytes from..from+bytes lie in one of the frame's buffers.
bool inBuffers(const AVFrame* frame, const unsigned char* from, size_t bytes)
{
    for (const AVBufferRef* buffer : frame->buf) {
        if (!buffer || !buffer->data)
            continue;
        const unsigned char* begin = buffer->data;
        const unsigned char* end = begin + buffer->size;
        // The length is compared with the bytes left, so no pointer beyond the buffer is formed:
        // in a 100-byte buffer, 60 bytes from offset 40 fit and 61 do not.
        if (from >= begin && from <= end && bytes <= size_t(end - from))
            return true;
    }
    return false;
}

} // namespace

bool KeptPicture::Budget::take()
{
    int left = m_left.load();
    while (left > 0) {
        // A failed exchange loads the current count into left and the loop tests it again, so two
        // threads after the last unit cannot both get it and the count never goes below zero here.
        if (m_left.compare_exchange_weak(left, left - 1))
            return true;
    }
    return false;
}

KeptPicture::~KeptPicture()
{
    release();
}

KeptPicture::KeptPicture(KeptPicture&& other) noexcept
{
    *this = std::move(other);
}

KeptPicture& KeptPicture::operator=(KeptPicture&& other) noexcept
{
    // Without this test a self-move would release the very picture it is to keep.
    if (this == &other)
        return *this;
    release();
    m_frame = std::exchange(other.m_frame, nullptr);
    m_budget = std::move(other.m_budget);
    m_own = std::move(other.m_own); // its bytes stay where they are: the plane pointers hold
    m_format = other.m_format;
    m_width = other.m_width;
    m_height = other.m_height;
    // isEmpty() reads m_planes, so zero makes the source empty although its format and sizes stay
    // behind.
    m_planes = std::exchange(other.m_planes, 0);
    for (int plane = 0; plane < 3; ++plane) {
        m_data[plane] = std::exchange(other.m_data[plane], nullptr);
        m_pitch[plane] = other.m_pitch[plane];
        m_rows[plane] = other.m_rows[plane];
        m_rowBytes[plane] = other.m_rowBytes[plane];
    }
    return *this;
}

void KeptPicture::release()
{
    // Only a referenced picture owes a unit. The frame goes first, so the unit is not on offer
    // while the buffers are still held.
    if (m_frame) {
        av_frame_free(&m_frame);
        if (m_budget)
            m_budget->giveBack();
    }
    m_budget.reset();
    m_own.clear();
    m_planes = 0;
    for (const unsigned char*& data : m_data)
        data = nullptr;
}

bool KeptPicture::keep(const AVFrame* frame, const VideoQueue& queue, const std::shared_ptr<Budget>& budget,
                       Copy copy)
{
    release();
    const int format = queue.format();
    if (format != EnumType::YUV420P && format != EnumType::YUV422P && format != EnumType::NV12)
        return false;
    const int planes = format == EnumType::NV12 ? 2 : 3;
    for (int plane = 0; plane < planes; ++plane) {
        const int row = FrameHandover::rowBytes(queue, plane);
        // A positive row and a pitch no smaller than it make the later division by the pitch
        // valid, and a size of at least one pitch gives at least one row.
        if (!queue.data(plane) || row <= 0 || queue.pitch(plane) < row || queue.size(plane) < queue.pitch(plane))
            return false;
    }
    m_format = format;
    m_width = queue.width();
    m_height = queue.height();
    bool referenced = frame != nullptr;
    // One plane outside the buffers rules the reference out. This is settled before take(), so a
    // converted picture uses up no unit.
    for (int plane = 0; plane < planes && referenced; ++plane)
        referenced = inBuffers(frame, queue.data(plane), size_t(queue.size(plane)));
    if (referenced && budget && budget->take()) {
        m_frame = av_frame_clone(frame);
        if (m_frame) {
            m_budget = budget;
            for (int plane = 0; plane < planes; ++plane) {
                m_data[plane] = queue.data(plane);
                m_pitch[plane] = queue.pitch(plane);
                // The row count comes from the plane's size: 552960 bytes at a pitch of 1024 are
                // 540 rows.
                m_rows[plane] = queue.size(plane) / queue.pitch(plane);
                m_rowBytes[plane] = FrameHandover::rowBytes(queue, plane);
            }
            m_planes = planes;
            return true;
        }
        // The clone failed, so its unit goes back and the picture is treated like one that found
        // no budget.
        budget->giveBack();
    }
    if (copy == Copy::Never) {
        release();
        return false;
    }
    // The decoder writes these bytes again (a converted picture), or its references are all
    // taken: the picture's own copy.
    m_own.resize(size_t(FrameHandover::tightBytes(queue)));
    FrameHandover::copyTight(queue, m_own.data());
    unsigned char* to = m_own.data();
    for (int plane = 0; plane < planes; ++plane) {
        m_rowBytes[plane] = FrameHandover::rowBytes(queue, plane);
        m_pitch[plane] = m_rowBytes[plane];
        m_rows[plane] = queue.size(plane) / queue.pitch(plane);
        m_data[plane] = to;
        // The offsets must follow the order in which copyTight() laid the planes: a 4 x 2 YUV420P
        // picture has them at 0, 8 and 10, 12 bytes in all.
        to += size_t(m_rowBytes[plane]) * size_t(m_rows[plane]);
    }
    m_planes = planes;
    return true;
}

int KeptPicture::tightBytes() const
{
    int bytes = 0;
    for (int plane = 0; plane < m_planes; ++plane)
        bytes += m_rowBytes[plane] * m_rows[plane];
    return bytes;
}

void KeptPicture::copyTight(unsigned char* to) const
{
    for (int plane = 0; plane < m_planes; ++plane) {
        const size_t row = size_t(m_rowBytes[plane]);
        // Rows without padding are contiguous and go in one copy; otherwise each row is taken at
        // its pitch and written at its own width.
        if (m_pitch[plane] == m_rowBytes[plane]) {
            std::memcpy(to, m_data[plane], row * size_t(m_rows[plane]));
        } else {
            for (int r = 0; r < m_rows[plane]; ++r)
                std::memcpy(to + row * size_t(r), m_data[plane] + size_t(m_pitch[plane]) * size_t(r), row);
        }
        to += row * size_t(m_rows[plane]);
    }
}

} // namespace FrameHandover
