#include "libkinetengine/gpu/ConversionPath.h"

#include <atomic>

namespace {
std::atomic<int> g_path{int(ConversionPath::Gpu)};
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
