/*
 * Keeps the last blocks of a delay line in slots that are allocated on first write and reused on
 * later laps. initialize() sets the slot count, enqueue() fills the slot at the write index and
 * moves on, and dequeue() looks back relative to that index.
 */
#include "libcommon/media/RingBuffer.h"

#include <QtDebug>

#include <cstring>

RingBuffer::RingBuffer() = default;

RingBuffer::~RingBuffer()
{
    clear();
}

void RingBuffer::freeSlots()
{
    // Takes no lock itself: initialize() and clear() call it with the non-recursive m_mutex
    // already held.
    for (unsigned char* slot : m_slots)
        delete[] slot;
    m_slots.clear();
    m_capacities.clear();
}

bool RingBuffer::initialize(int count, int size)
{
    QMutexLocker lock(&m_mutex);
    const int slotCount = count > 0 ? count : 0;
    // clear() empties m_slots but leaves m_count, so the vector's size is compared too; otherwise
    // initializing again with the old geometry would leave no slots.
    if (slotCount == int(m_slots.size()) && slotCount == m_count && size == m_slotSize)
        return false;

    freeSlots();
    m_count = slotCount;
    m_slotSize = size;
    m_slots.assign(size_t(slotCount), nullptr);
    m_capacities.assign(size_t(slotCount), 0);
    m_writeIndex = 0;
    m_bufferFull = false;
    return true;
}

bool RingBuffer::enqueue(unsigned char* src, int len)
{
    QMutexLocker lock(&m_mutex);
    if (m_slots.empty())
        return false;
    if (len < 0 || (!src && len > 0)) {
        qWarning("RingBuffer: refused a block of %d bytes from %p", len, static_cast<void*>(src));
        return false;
    }

    const int count = int(m_slots.size());
    if (!m_bufferFull && m_writeIndex == count - 1)
        m_bufferFull = true;

    unsigned char*& slot = m_slots[size_t(m_writeIndex)];
    int& capacity = m_capacities[size_t(m_writeIndex)];
    if (!slot || len > capacity) {
        delete[] slot;
        // At least 1 byte, so a slot that got an empty block is not null like an unwritten one.
        capacity = len > 0 ? len : 1;
        slot = new unsigned char[size_t(capacity)]();
    }
    if (len > 0)
        std::memcpy(slot, src, size_t(len));
    m_writeIndex = (m_writeIndex + 1) % count;
    return true;
}

unsigned char* RingBuffer::dequeue(int back)
{
    QMutexLocker lock(&m_mutex);
    if (m_slots.empty())
        return nullptr;
    const int count = int(m_slots.size());
    if (back == -1)
        back = 0;
    // With 4 slots and write index 1, back 3 gives slot 0, the newest block; back -2 gives -1,
    // wrapped to 3.
    int index = (m_writeIndex + back) % count;
    if (index < 0)
        index += count;
    return m_slots[size_t(index)];
}

bool RingBuffer::isBufferFull() const
{
    QMutexLocker lock(&m_mutex);
    return m_bufferFull;
}

void RingBuffer::clear()
{
    QMutexLocker lock(&m_mutex);
    freeSlots();
}

int RingBuffer::count() const
{
    QMutexLocker lock(&m_mutex);
    return m_count;
}

int RingBuffer::slotSize() const
{
    QMutexLocker lock(&m_mutex);
    return m_slotSize;
}

int RingBuffer::writeIndex() const
{
    QMutexLocker lock(&m_mutex);
    return m_writeIndex;
}
