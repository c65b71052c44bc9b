/*
 * Keeps one process-wide atomic counter per kind of pass, raised by count and copied out by
 * totals.
 */
#include "libkinetengine/gpu/GpuPasses.h"

namespace GpuPasses {
namespace {
std::atomic<std::uint64_t> g_counts[int(Pass::Count)];
} // namespace

void count(Pass pass)
{
    // Count is the array's size, so it has no slot of its own.
    if (pass != Pass::Count)
        g_counts[int(pass)].fetch_add(1, std::memory_order_relaxed);
}

Totals totals()
{
    // Four separate loads: a pass counted meanwhile may or may not show.
    Totals t;
    t.draws = g_counts[int(Pass::Draw)].load(std::memory_order_relaxed);
    t.blits = g_counts[int(Pass::Blit)].load(std::memory_order_relaxed);
    t.clears = g_counts[int(Pass::Clear)].load(std::memory_order_relaxed);
    t.packs = g_counts[int(Pass::Pack)].load(std::memory_order_relaxed);
    return t;
}

} // namespace GpuPasses
