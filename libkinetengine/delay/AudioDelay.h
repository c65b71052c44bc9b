#pragma once
// Delays a source's sound by a number of milliseconds. Blocks are interleaved stereo 16-bit
// samples (4 bytes per sample frame). The producing thread pushes every block with enqueue()
// and plays what dequeue() gives in its place: silence of the block's size until the line
// holds the whole delay.

#include "libcommon/media/RingBuffer.h"

#include <atomic>
#include <vector>

class AudioDelay {
public:
    AudioDelay() = default;
    AudioDelay(const AudioDelay&) = delete;
    AudioDelay& operator=(const AudioDelay&) = delete;

    void setDelay(double ms) { m_delay.store(ms, std::memory_order_relaxed); }
    double delay() const { return m_delay.load(std::memory_order_relaxed); }
    bool isEnable() const { return delay() > 0.0; }

    // Number of blocks of blockSize bytes that the delay spans at rate sample frames per
    // second (rounded to nearest, halves upward); 0 when any value is 0 or less.
    static int slotCount(double delayMs, double rate, int blockSize);

    // Sizes the ring for the current delay and copies size bytes of block into it. A block of
    // another size empties the ring and re-makes the silent block at the new size.
    void enqueue(double rate, unsigned char* block, int size);
    // The oldest block once the ring is full, else the silent block (zeros of the last size
    // given; null before the first enqueue). Valid until the next enqueue().
    unsigned char* dequeue();

    int ringSlots() const { return m_ring.count(); }
    int silentSize() const { return m_silentSize; }

private:
    std::atomic<double> m_delay{0.0};
    RingBuffer m_ring;
    std::vector<unsigned char> m_silent;
    int m_silentSize = 0;
};
