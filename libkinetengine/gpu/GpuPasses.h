#pragma once
// Counts the full-picture GPU passes the engine issues (shader draws, frame-buffer blits,
// clears, read-back packs), so a benchmark or a test can see what one frame costs the GPU and
// which passes a frame skipped. Counters only grow; callers take two snapshots and subtract.
// Any thread (relaxed atomics); no ownership.

#include <atomic>
#include <cstdint>

namespace GpuPasses {

enum class Pass { Draw = 0, Blit = 1, Clear = 2, Pack = 3, Count = 4 };

struct Totals {
    std::uint64_t draws = 0;
    std::uint64_t blits = 0;
    std::uint64_t clears = 0;
    std::uint64_t packs = 0;
    Totals operator-(const Totals& earlier) const
    {
        return {draws - earlier.draws, blits - earlier.blits, clears - earlier.clears, packs - earlier.packs};
    }
};

void count(Pass pass);
Totals totals();

} // namespace GpuPasses
