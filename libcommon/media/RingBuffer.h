#pragma once
// A fixed ring of byte slots holding the last N frames or blocks of a delay line. The ring
// owns the slot buffers. Slot access is serialised by the ring's mutex, but a pointer from
// dequeue() is read after the lock is released: a ring is written and read by one thread.
//
// A slot never receives more bytes than it holds: initialize() with the same count but a new
// block size rebuilds the ring, and a block longer than its slot's buffer makes the slot grow.

#include <QMutex>

#include <vector>

class RingBuffer {
public:
    RingBuffer();
    virtual ~RingBuffer();

    RingBuffer(const RingBuffer&) = delete;
    RingBuffer& operator=(const RingBuffer&) = delete;

    // Makes count empty slots for blocks of size bytes (none for 0 or fewer), write index 0,
    // not full; true. With the same count and size as now it changes nothing and returns
    // false (the stored blocks and the write index stay). Callers reset their own
    // downstream state on true.
    bool initialize(int count, int size);
    // Copies len bytes into the slot at the write index and advances it; false without slots
    // or for a negative length or a null source.
    bool enqueue(unsigned char* src, int len);
    // The buffer of slot (writeIndex + back) mod count; back -1 is the slot at the write
    // index, which holds the oldest block once the ring is full. Null without slots or for a
    // slot never written. The ring keeps ownership; the bytes stay until that slot is written.
    unsigned char* dequeue(int back);
    bool isBufferFull() const;
    // Frees every slot and leaves the ring without slots until the next initialize().
    void clear();

    int count() const;
    int slotSize() const;
    int writeIndex() const;

private:
    void freeSlots();

    std::vector<unsigned char*> m_slots;
    std::vector<int> m_capacities; // bytes allocated for each slot
    int m_count = 0;
    int m_slotSize = 0;
    int m_writeIndex = 0;
    bool m_bufferFull = false;
    mutable QMutex m_mutex;
};
