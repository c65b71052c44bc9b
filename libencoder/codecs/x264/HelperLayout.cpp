/*
 * Sizes the segment, publishes that layout in its control page and checks it on the helper's side.
 * The program runs slotsFor(), layoutFor() and publish(); the helper answers with acceptChannel().
 * Both then share only the page's atomic words, where a pair of counters per slot tells who holds
 * it.
 */
#include "libencoder/codecs/x264/HelperLayout.h"

#include "libencoder/codecs/x264/SharedMem.h"

#include <algorithm>

namespace x264channel {

namespace {

constexpr long long kSlotBudgetBytes = 64LL * 1024 * 1024;
// The read-back keeps at least and at most this many pictures it handed out (DownloadGL).
constexpr int kKeptAtLeast = 3;
constexpr int kKeptAtMost = 30;

int aligned(long long bytes)
{
    return int((bytes + kAlign - 1) / kAlign * kAlign);
}

} // namespace

int slotsFor(int frameBytes, int keptFrames)
{
    if (frameBytes <= 0)
        return 0;
    const long long wanted = std::clamp(keptFrames, kKeptAtLeast, kKeptAtMost) + 3;
    // With 3110400-byte frames the budget holds 21: 5 kept frames give 8 slots, 30 give 33, cut to
    // 21 and then to 16. The floor of 2 wins even over the budget.
    return int(std::clamp<long long>(std::min(wanted, kSlotBudgetBytes / frameBytes), 2, kMaxSlots));
}

Layout layoutFor(int frameBytes, int wantSlots, long long segmentBytes)
{
    Layout layout;
    const long long room = segmentBytes - kControlBytes;
    if (frameBytes <= 0 || room <= 0)
        return layout;
    const int frame = aligned(frameBytes);
    // Whole pages are used where there is at least one, otherwise the few bytes left.
    if (room < frame) {
        // a frame does not fit: it goes in chunks through what there is, and no slot
        layout.exchangeBytes = int(room / kAlign * kAlign > 0 ? room / kAlign * kAlign : room);
        return layout;
    }
    layout.exchangeBytes = frame;
    layout.slotBytes = frame;
    // The exchange area takes its frame first, so room for four aligned frames leaves at most
    // three slots.
    layout.slotCount = int(std::clamp<long long>((room - frame) / frame, 0, std::clamp(wantSlots, 0, kMaxSlots)));
    if (layout.slotCount == 0)
        layout.slotBytes = 0;
    return layout;
}

ControlPage::ControlPage(unsigned char* segment, long long size)
{
    if (segment && size >= kControlBytes)
        m_words = reinterpret_cast<uint32_t*>(segment + size - kControlBytes);
}

uint32_t ControlPage::load(int word) const
{
    return m_words ? __atomic_load_n(m_words + word, __ATOMIC_ACQUIRE) : 0;
}

void ControlPage::store(int word, uint32_t value)
{
    if (m_words)
        __atomic_store_n(m_words + word, value, __ATOMIC_RELEASE);
}

void ControlPage::publish(const Layout& layout)
{
    if (!m_words)
        return;
    // Zeroing both counters of each slot makes them equal, so every slot starts out free.
    for (int w = 2; w < 8 + 2 * kMaxSlots; ++w)
        store(w, 0);
    store(3, uint32_t(layout.exchangeBytes));
    store(4, uint32_t(layout.slotBytes));
    store(5, uint32_t(layout.slotCount));
    // The magic goes last: its release store pairs with the acquire load in programVersion(), so a
    // helper that sees it also sees the layout.
    store(1, kVersion);
    store(0, kMagic);
}

void ControlPage::lend(int slot)
{
    if (m_words && slot >= 1 && slot <= kMaxSlots)
        __atomic_add_fetch(m_words + 8 + slot - 1, 1u, __ATOMIC_ACQ_REL);
}

bool ControlPage::isBack(int slot) const
{
    // Comparing counts rather than a flag means that returning lending 4 does not free a slot
    // already lent a fifth time.
    return slot >= 1 && slot <= kMaxSlots && load(8 + slot - 1) == load(8 + kMaxSlots + slot - 1);
}

bool ControlPage::readLayout(Layout& layout, long long segmentBytes, int frameBytes, std::string& error) const
{
    const uint32_t version = programVersion();
    if (version != kVersion) {
        error = "the program's channel is of version " + std::to_string(version) + ", this helper speaks version "
                + std::to_string(kVersion) + " (the program and its helper come from different builds)";
        return false;
    }
    layout.exchangeBytes = int(load(3));
    layout.slotBytes = int(load(4));
    layout.slotCount = int(load(5));
    // Words beyond the int range turn negative and are refused here. An exchange area smaller than
    // a frame passes, since frames may go in chunks.
    const bool fits = layout.exchangeBytes > 0 && layout.slotCount >= 0 && layout.slotCount <= kMaxSlots
                      && (layout.slotCount == 0 || layout.slotBytes >= frameBytes) && layout.slotBytes >= 0
                      && layout.segmentBytes() <= segmentBytes;
    if (!fits) {
        error = "the program's channel layout does not fit its segment";
        return false;
    }
    return true;
}

bool acceptChannel(SharedMem& channel, int frameBytes, Layout& layout, std::string& error)
{
    ControlPage control(channel.data(), channel.size());
    if (!control.isValid()) {
        error = "the program's channel has no control page";
        return false;
    }
    if (!control.readLayout(layout, channel.size(), frameBytes, error))
        return false;
    channel.setTransferBytes(layout.exchangeBytes);
    // Written only after every check has passed, so a refused channel keeps the 0 from publish().
    control.setHelperVersion(kVersion);
    return true;
}

} // namespace x264channel
