#pragma once
// The frames waiting for one output device's playout thread, bounded to a few frames. A frame
// is copied in by the engine's download thread; when the queue is full the oldest waiting
// frame is dropped (and counted) so a stalled device never grows memory and the newest picture
// is the one that goes out. Buffers are reused once allocated.
//
// Threads: push on the producer's thread, take/release on the consumer's; one mutex guards all.

#include "libcommon/media/TimeStamp.h"

#include <QMutex>
#include <QWaitCondition>

#include <cstdint>
#include <deque>
#include <vector>

class OutputFrameQueue {
public:
    struct Frame {
        std::vector<unsigned char> bytes;
        int width = 0;
        int height = 0;
        int format = 0;
        // The engine's time stamp of the frame, where the caller gave one (interlaced senders
        // pair fields by it).
        bool stamped = false;
        TimeStamp stamp;
    };

    explicit OutputFrameQueue(int capacity = 3);

    // Copies size bytes as one frame; drops the oldest waiting frame when full.
    void push(const unsigned char* data, int size, int width, int height, int format,
              const TimeStamp* stamp = nullptr);
    // Waits up to timeoutMs for a frame and moves it into out; false on time-out or close.
    bool take(Frame& out, int timeoutMs);
    // Wakes every waiter; later takes return false at once.
    void close();

    int size() const;
    int capacity() const { return m_capacity; }
    int64_t drops() const;

private:
    const int m_capacity;
    mutable QMutex m_mutex;
    QWaitCondition m_ready;
    std::deque<Frame> m_frames;
    std::vector<Frame> m_spare;
    int64_t m_drops = 0;
    bool m_closed = false;
};
