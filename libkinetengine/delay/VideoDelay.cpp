#include "libkinetengine/delay/VideoDelay.h"

#include <QtGlobal>

int VideoDelay::slotCount(double delayMs, double fps)
{
    if (delayMs <= 0.0 || fps <= 0.0)
        return 0;
    return qRound(delayMs / 1000.0 * fps);
}

void VideoDelay::enqueue(double fps, unsigned char* frame, int size)
{
    if (!frame || size <= 0)
        return;
    // The ring re-makes itself when the count or the slot size differs, so a frame of a new
    // size never lands in a slot made for a smaller one.
    m_ring.initialize(slotCount(delay(), fps), size);
    m_ring.enqueue(frame, size);
}

unsigned char* VideoDelay::dequeue()
{
    if (!m_ring.isBufferFull())
        return nullptr;
    return m_ring.dequeue(-1);
}
