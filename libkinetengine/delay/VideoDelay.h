#pragma once
// Delays a source's pictures by a number of milliseconds. The producing thread pushes every
// new frame with enqueue() and shows what dequeue() gives in its place; until the line holds
// the whole delay, dequeue() gives null. The delay may be set from any thread; it takes
// effect at the next enqueue().

#include "libcommon/media/RingBuffer.h"

#include <atomic>

class VideoDelay {
public:
    VideoDelay() = default;
    VideoDelay(const VideoDelay&) = delete;
    VideoDelay& operator=(const VideoDelay&) = delete;

    void setDelay(double ms) { m_delay.store(ms, std::memory_order_relaxed); }
    double delay() const { return m_delay.load(std::memory_order_relaxed); }
    bool isEnable() const { return delay() > 0.0; }

    // Number of frames the ring keeps for a delay at a frame rate (rounded to nearest, halves
    // upward); 0 for a delay or rate of 0 or less.
    static int slotCount(double delayMs, double fps);

    // Sizes the ring for the current delay at fps and copies size bytes of frame into it. A
    // frame of another byte size than the ring's slots empties the ring first.
    void enqueue(double fps, unsigned char* frame, int size);
    // The oldest frame once the ring is full, else null. Valid until the next enqueue().
    unsigned char* dequeue();

    int ringSlots() const { return m_ring.count(); }

private:
    std::atomic<double> m_delay{0.0};
    RingBuffer m_ring;
};
