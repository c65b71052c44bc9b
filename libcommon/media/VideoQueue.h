#pragma once
// One video frame handed between threads and libraries: up to three planes or one packed
// buffer, with sizes, pitches, pixel format (EnumType::ColorSpace) and the tick's time stamp.
//
// Ownership: with endOfDelete set the frame frees its planes and its packed buffer when it is
// destroyed (never the handle of a TEXTURE frame). Buffers the frame allocates come from
// std::malloc; a buffer handed in with setData() while endOfDelete is set must come from
// std::malloc too. Frames are not copyable; a receiver builds its own copy from the bytes.
// No locking: a frame belongs to one thread at a time.

#include "libcommon/media/TimeStamp.h"

class VideoQueue {
public:
    static constexpr int PlaneCount = 3;

    // An empty, non-owning frame.
    VideoQueue();
    // A planar frame owning zero-filled planes: plane 0 is pitch x height bytes; planes 1 and
    // 2 a quarter of that for YUV420P/YUVJ420P, half for YUV422P/UYVY/YUYV, empty otherwise.
    // The planes are copied from y, u, v only when all three are given.
    VideoQueue(void* y, void* u, void* v, int width, int height, int pitch, int format);
    // A packed frame of width x bytesPerPixel(format) per row. TEXTURE frames and non-owning
    // frames keep the given pointer; owning frames copy size() bytes from it when given.
    VideoQueue(void* data, int width, int height, int format, bool endOfDelete, TimeStamp* stamp);
    // An owning packed buffer of size bytes, zero-filled, copied from data when given.
    VideoQueue(void* data, int size);
    ~VideoQueue();

    VideoQueue(const VideoQueue&) = delete;
    VideoQueue& operator=(const VideoQueue&) = delete;

    // Bytes per pixel of a packed frame of the format; 0 for formats without a packed row.
    static double bytesPerPixel(int format);
    // width x bytesPerPixel(format), truncated.
    static int rowSize(int width, int format);

    unsigned char* data() const { return m_data; }
    unsigned char* data(int plane) const;
    void setData(unsigned char* data) { m_data = data; }
    void setData(int plane, unsigned char* data);
    // Copies size(plane) bytes from src into the plane's existing buffer (never more than the
    // frame allocated for it); false when the plane has no buffer or src is null.
    bool setCopyData(int plane, unsigned char* src);

    int size() const { return m_size; }
    int size(int plane) const;
    void setSize(int size) { m_size = size; }
    void setSize(int plane, int size);

    int width() const { return m_width; }
    int height() const { return m_height; }
    void setWidth(int width) { m_width = width; }
    void setHeight(int height) { m_height = height; }

    int pitch() const { return m_pitches[0]; }
    int pitch(int plane) const;
    void setPitch(int plane, int pitch);

    int format() const { return m_format; }
    void setFormat(int format) { m_format = format; }

    bool endOfDelete() const { return m_endOfDelete; }
    void setEndOfDelete(bool endOfDelete) { m_endOfDelete = endOfDelete; }

    TimeStamp* timeStamp() { return &m_timeStamp; }
    const TimeStamp* timeStamp() const { return &m_timeStamp; }
    void setTimeStamp(const TimeStamp& stamp) { m_timeStamp = stamp; }

    // True when plane 0 and the packed buffer are both null.
    bool isNull() const { return m_planes[0] == nullptr && m_data == nullptr; }

private:
    static bool validPlane(int plane);

    unsigned char* m_planes[PlaneCount] = {nullptr, nullptr, nullptr};
    unsigned char* m_data = nullptr;
    int m_sizes[PlaneCount] = {0, 0, 0};
    // Bytes allocated for each plane by this frame; -1 for a buffer handed in by setData().
    int m_capacities[PlaneCount] = {0, 0, 0};
    int m_width = 0;
    int m_height = 0;
    int m_pitches[PlaneCount] = {0, 0, 0};
    int m_size = 0;
    int m_format = 0;
    bool m_endOfDelete = false;
    TimeStamp m_timeStamp;
};
