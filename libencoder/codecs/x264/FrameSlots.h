#pragma once
// The frame slots of an x264 helper's segment, program side (HelperLayout): pictures for that
// helper made straight in memory it maps, so that they reach it without a copy.
//
// take() hands a free slot out as a picture's bytes (framebytes::roomFor offers them to the
// direct road); a slot is free once every share of the picture made in it has gone and the
// helper gave back every lending of it, so no picture is written where the helper still reads
// and no reader of a picture sees it change. A helper that died or hangs keeps the slots it was
// lent, and takes then find none free: they never wait, and the picture is made on the heap.
//
// The slots map the segment on their own, so the pictures made in them stay readable after the
// adapter let the channel go (a recording's last picture held for a repeat, another output's
// queue); the mapping goes with the last of them.
//
// Threads: take() on any thread (the processing thread's frames); lend() and slotOf() on the
// encoder's video thread; the shares go on whichever thread drops them.

#include "libcommon/media/FrameBytes.h"
#include "libencoder/codecs/x264/HelperLayout.h"

#include <atomic>
#include <memory>

class FrameSlots : public std::enable_shared_from_this<FrameSlots> {
public:
    // Maps the segment of fd (segmentBytes long) again; null when it cannot.
    static std::shared_ptr<FrameSlots> map(int fd, long long segmentBytes, const x264channel::Layout& layout,
                                           int frameBytes);
    ~FrameSlots();

    // A free slot as a picture of size bytes (the frame's), or null: none free, another size,
    // or closed.
    std::shared_ptr<PictureBytes> take(size_t size);
    // The slot (1 to count()) whose picture starts at data, 0 for bytes elsewhere.
    int slotOf(const unsigned char* data, size_t size) const;
    // The next message names the slot: it is the helper's until it gives it back.
    void lend(int slot) { m_control.lend(slot); }
    // No more takes (the adapter is going); pictures made already stay as they are.
    void close() { m_closed.store(true); }

    int count() const { return m_layout.slotCount; }
    int freeSlots() const;

    FrameSlots(const FrameSlots&) = delete;
    FrameSlots& operator=(const FrameSlots&) = delete;

private:
    FrameSlots(unsigned char* base, long long bytes, const x264channel::Layout& layout, int frameBytes);
    void giveBack(int slot) { m_taken[slot].store(false, std::memory_order_release); }

    unsigned char* m_base;
    long long m_bytes;
    x264channel::Layout m_layout;
    int m_frameBytes;
    x264channel::ControlPage m_control;
    std::atomic<bool> m_taken[x264channel::kMaxSlots + 1] = {};
    std::atomic<int> m_next{1};
    std::atomic<bool> m_closed{false};
};
