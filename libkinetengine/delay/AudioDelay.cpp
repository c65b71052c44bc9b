/*
 * Turns the delay into a whole number of blocks, re-applied to the ring on every push, with
 * silence handed out until the ring fills.
 */
#include "libkinetengine/delay/AudioDelay.h"

#include <QtGlobal>

int AudioDelay::slotCount(double delayMs, double rate, int blockSize)
{
    if (delayMs <= 0.0 || rate <= 0.0 || blockSize <= 0)
        return 0;
    // 100 ms at 48000 frames per second is 19200 bytes; in 4096-byte blocks that is 4.69, so 5
    // slots.
    return qRound(rate * 4.0 / 1000.0 * delayMs / blockSize);
}

void AudioDelay::enqueue(double rate, unsigned char* block, int size)
{
    if (!block || size <= 0)
        return;
    if (size != m_silentSize) {
        m_silent.assign(static_cast<size_t>(size), 0);
        m_silentSize = size;
    }
    m_ring.initialize(slotCount(delay(), rate, size), size);
    m_ring.enqueue(block, size);
}

unsigned char* AudioDelay::dequeue()
{
    if (m_ring.isBufferFull()) {
        if (unsigned char* oldest = m_ring.dequeue(-1))
            return oldest;
    }
    return m_silent.empty() ? nullptr : m_silent.data();
}
