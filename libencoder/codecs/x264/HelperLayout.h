#pragma once
// The layout of the x264 helper's segment, which the program writes before it starts the helper
// and the helper checks before it says it is ready:
//
//   [exchange area][slot 1] ... [slot N][control page, the segment's last 4096 bytes]
//
// The exchange area carries what the transfers of SharedMem carry (a frame copied in, a packet
// behind its header in one message), chunk by chunk where a frame or a packet does not fit it. The slots hold one frame
// each, written by the program straight where the helper reads it (FrameSlots): a frame message
// names the slot its frame lies in (0: the exchange area), the helper encodes it where it lies and
// gives the slot back once the encoder has taken the picture (libx264 copies its input picture
// inside x264_encoder_encode), before it answers.
//
// The control page, 32-bit words read and written atomically by both processes:
//   0 magic "TQSL"           1 the program's channel version   2 the helper's, once it is ready
//   3 exchange area bytes    4 slot bytes                      5 slot count (0 to kMaxSlots)
//   6 the slot of the frame of the current message             7 unused
//   8 + s - 1                  times slot s was lent to the helper (program)
//   8 + kMaxSlots + s - 1      the lending of slot s the helper gave back (helper)
// A program and a helper of different versions do not talk: the helper refuses a channel of
// another version (or none, an older program's), and the program refuses a helper that did not
// write its version as it became ready (an older helper).

#include <cstdint>
#include <string>

class SharedMem;

namespace x264channel {

constexpr uint32_t kMagic = 0x4c535154; // "TQSL" in memory order
constexpr uint32_t kVersion = 3;
constexpr int kControlBytes = 4096;
constexpr int kMaxSlots = 16;
constexpr int kAlign = 4096;

struct Layout {
    int exchangeBytes = 0;
    int slotBytes = 0;
    int slotCount = 0;

    long long segmentBytes() const
    {
        return (long long)exchangeBytes + (long long)slotBytes * slotCount + kControlBytes;
    }
    // Slot s (1 to slotCount) from the segment's start.
    long long slotOffset(int s) const { return (long long)exchangeBytes + (long long)slotBytes * (s - 1); }
};

// Frame slots for frames of frameBytes on a road whose read-back keeps the pictures it handed out
// for keptFrames frames (the project's output queue: receivers may read them that long): those,
// the picture being made, the one the texture holds and the one the helper takes, as far as
// kSlotBudgetBytes holds them, at least 2 and at most kMaxSlots. A picture the ring has no slot
// for is made on the heap and copied in.
int slotsFor(int frameBytes, int keptFrames);
// The layout of frames of frameBytes with slots, for a segment of segmentBytes: fewer slots where
// they do not fit, none and an exchange area smaller than a frame (chunks) where one frame does not.
Layout layoutFor(int frameBytes, int wantSlots, long long segmentBytes);

// The control page of a mapped segment of size bytes (null when it has none).
class ControlPage {
public:
    ControlPage() = default;
    ControlPage(unsigned char* segment, long long size);
    bool isValid() const { return m_words != nullptr; }

    // Program side, before the helper starts.
    void publish(const Layout& layout);
    uint32_t helperVersion() const { return load(2); }
    void setFrameSlot(int slot) { store(6, uint32_t(slot)); }
    // The slot goes to the helper with the next message: its lending count moves on.
    void lend(int slot);
    // The helper gave back every lending of the slot.
    bool isBack(int slot) const;

    // Helper side.
    uint32_t programVersion() const { return load(0) == kMagic ? load(1) : 0; }
    // The layout the program published, checked against the segment's size and the frame's.
    bool readLayout(Layout& layout, long long segmentBytes, int frameBytes, std::string& error) const;
    void setHelperVersion(uint32_t version) { store(2, version); }
    int frameSlot() const { return int(load(6)); }
    uint32_t lending(int slot) const { return load(8 + slot - 1); }
    void giveBack(int slot, uint32_t lending) { store(8 + kMaxSlots + slot - 1, lending); }

private:
    uint32_t load(int word) const;
    void store(int word, uint32_t value);
    uint32_t* m_words = nullptr;
};

// The helper's side of the start: reads and checks the layout, fits the channel's transfers to
// the exchange area and says which version it speaks (before it unlocks the segment, which the
// program waits for). False with the reason when the program's channel is not this helper's.
bool acceptChannel(SharedMem& channel, int frameBytes, Layout& layout, std::string& error);

} // namespace x264channel
