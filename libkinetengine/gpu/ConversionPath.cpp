#include "libkinetengine/gpu/ConversionPath.h"

#include <QtGlobal>

#include <atomic>

namespace {
std::atomic<int> g_path{int(ConversionPath::Gpu)};

// The software rasteriser starts one thread per core and wakes every one of them for each
// draw; the engine's few whole-canvas draws, blits and reads gain nothing from more than a
// handful, and the wake-ups of the rest cost more than the draws. Set before any GL context
// exists (at load); a value the user set is kept, and hardware drivers do not read it.
[[maybe_unused]] const bool g_softwareThreads = [] {
    if (!qEnvironmentVariableIsSet("LP_NUM_THREADS"))
        qputenv("LP_NUM_THREADS", "4");
    return true;
}();
} // namespace

namespace ConversionPaths {

ConversionPath forRenderer(const QString& renderer)
{
    const QString r = renderer.toLower();
    for (const char* software : {"llvmpipe", "softpipe", "software rasterizer", "swrast"}) {
        if (r.contains(QLatin1String(software)))
            return ConversionPath::Cpu;
    }
    return ConversionPath::Gpu;
}

ConversionPath current() { return ConversionPath(g_path.load(std::memory_order_acquire)); }

void setCurrent(ConversionPath path) { g_path.store(int(path), std::memory_order_release); }

} // namespace ConversionPaths
