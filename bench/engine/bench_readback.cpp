// OpenGL read-back per frame: pack the finished frame, read it into the pack buffer and hand it
// out of the ring, at encoder sizes in NV12, UYVY, UYVA and BGRA, on the GPU conversion path
// (shader packers) and, for NV12 and UYVY, on the CPU path (BGRA read, swscale pack on the
// download thread). Besides the time of a whole frame it prints "pack_ms", the packing passes
// and the read into the pack buffer up to glFinish (the GPU's share: on llvmpipe this is the
// shader work), and "passes", the packing passes per frame (gpu/GpuPasses).
// Arguments: path (0 GPU, 1 CPU), format, width, height. Needs a GL display (xvfb-run).

#include "libkinetengine/gpu/ConversionPath.h"
#include "libkinetengine/gpu/GpuPasses.h"
#include "libkinetengine/readback/DownloadGL.h"

#include "bench/engine/EngineBench.h"
#include "libcommon/gl/GLWrappers.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

// Colour gradients, so that the packers convert a picture rather than one colour.
void fillPicture(GLFramebufferObject& fbo)
{
    const int w = fbo.width(), h = fbo.height();
    std::vector<unsigned char> rgba(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = static_cast<unsigned char>(x * 255 / w);
            p[1] = static_cast<unsigned char>(y * 255 / h);
            p[2] = static_cast<unsigned char>((x + y) & 255);
            p[3] = 255;
        }
    glBindTexture(GL_TEXTURE_2D, fbo.texture());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

void BM_ReadbackGL(benchmark::State& state)
{
    const auto path = ConversionPath(state.range(0));
    const int format = int(state.range(1)), w = int(state.range(2)), h = int(state.range(3));
    ConversionPaths::setCurrent(path);
    GLFramebufferObject fbo(w, h);
    fillPicture(fbo);
    DownloadGL download;
    if (!fbo.isValid() || !download.initialize(w, h, format) || !download.enqueue(&fbo, fbo.size(), format)) {
        state.SkipWithError("read-back set-up failed");
        return;
    }
    download.data();
    const GpuPasses::Totals passesStart = GpuPasses::totals();
    double packNs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        download.enqueue(&fbo, fbo.size(), format);
        glFinish();
        packNs += double(timer.nsecsElapsed());
        unsigned char* frame = download.data();
        benchmark::DoNotOptimize(frame);
    }
    const double frames = double(state.iterations());
    state.counters["pack_ms"] = packNs / 1e6 / frames;
    state.counters["passes"] = double((GpuPasses::totals() - passesStart).packs) / frames;
    state.SetBytesProcessed(state.iterations() * int64_t(download.frameSize()));
    ConversionPaths::setCurrent(ConversionPath::Gpu);
}

void cases(benchmark::internal::Benchmark* b)
{
    for (int path : {int(ConversionPath::Gpu), int(ConversionPath::Cpu)})
        for (int format : {7, 11})
            for (auto size : {std::pair<int, int>{1920, 1080}, {1280, 720}, {960, 540}})
                b->Args({path, format, size.first, size.second});
    b->Args({int(ConversionPath::Gpu), 13, 1920, 1080});
    b->Args({int(ConversionPath::Gpu), 20, 1920, 1080});
}

BENCHMARK(BM_ReadbackGL)
    ->Apply(cases)
    ->ArgNames({"path", "format", "w", "h"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return enginebench::benchMain(argc, argv, [](int& count, char** values) {
        std::printf("GL renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        return enginebench::runBenchmarks(count, values);
    });
}
