/*
 * Lends out the picture slots of a segment shared with the helper process. A slot is free when the
 * helper has given it back and no share in this process holds it; take() checks both and marks the
 * slot, and the deleter of the returned share clears the mark. Slots count from 1, so 0 can mean
 * that a pointer is no slot.
 */
#include "libencoder/codecs/x264/FrameSlots.h"

#include <sys/mman.h>

// Null when the layout does not fit the segment or mmap fails. The descriptor is not closed here.
std::shared_ptr<FrameSlots> FrameSlots::map(int fd, long long segmentBytes, const x264channel::Layout& layout,
                                            int frameBytes)
{
    if (fd < 0 || layout.slotCount <= 0 || layout.slotBytes < frameBytes || layout.segmentBytes() > segmentBytes)
        return nullptr;
    void* base = mmap(nullptr, size_t(segmentBytes), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (base == MAP_FAILED)
        return nullptr;
    return std::shared_ptr<FrameSlots>(
        new FrameSlots(static_cast<unsigned char*>(base), segmentBytes, layout, frameBytes));
}

FrameSlots::FrameSlots(unsigned char* base, long long bytes, const x264channel::Layout& layout, int frameBytes)
    : m_base(base), m_bytes(bytes), m_layout(layout), m_frameBytes(frameBytes), m_control(base, bytes)
{
}

FrameSlots::~FrameSlots()
{
    munmap(m_base, size_t(m_bytes));
}

std::shared_ptr<PictureBytes> FrameSlots::take(size_t size)
{
    if (m_closed.load() || size != size_t(m_frameBytes))
        return nullptr;
    const int first = m_next.load(std::memory_order_relaxed);
    for (int i = 0; i < m_layout.slotCount; ++i) {
        // Round robin from the slot after the last one lent: with 4 slots and first = 3 the order
        // is 3, 4, 1, 2.
        const int slot = 1 + (first - 1 + i) % m_layout.slotCount;
        // the helper first: a slot it has not given back stays lent, whatever the program holds
        if (!m_control.isBack(slot) || m_taken[slot].load(std::memory_order_acquire))
            continue;
        bool expected = false;
        // Another thread may have taken the slot since the check above; the exchange lets one of
        // them win and the other tries the next slot.
        if (!m_taken[slot].compare_exchange_strong(expected, true, std::memory_order_acq_rel))
            continue;
        m_next.store(1 + slot % m_layout.slotCount, std::memory_order_relaxed);
        unsigned char* room = m_base + m_layout.slotOffset(slot);
        auto* bytes = new PictureBytes(size, PictureAllocator(room, size_t(m_layout.slotBytes)));
        // the share keeps the mapping; its last copy gives the slot back to the program's takes
        std::shared_ptr<FrameSlots> self = shared_from_this();
        return std::shared_ptr<PictureBytes>(bytes, [self, slot](PictureBytes* gone) {
            delete gone;
            self->giveBack(slot);
        });
    }
    return nullptr;
}

// Matches only the exact start of a slot; a pointer into the middle of one gives 0.
int FrameSlots::slotOf(const unsigned char* data, size_t size) const
{
    if (!data || size != size_t(m_frameBytes))
        return 0;
    for (int slot = 1; slot <= m_layout.slotCount; ++slot)
        if (data == m_base + m_layout.slotOffset(slot))
            return slot;
    return 0;
}

int FrameSlots::freeSlots() const
{
    int n = 0;
    for (int slot = 1; slot <= m_layout.slotCount; ++slot)
        n += m_control.isBack(slot) && !m_taken[slot].load() ? 1 : 0;
    return n;
}
