// OpenGL read-back per frame: pack the finished frame, read it into the pack buffer and hand it
// out of the ring, at encoder sizes in NV12, UYVY, UYVA and BGRA. Arguments: format, width,
// height. Needs a GL display (xvfb-run).

#include "libkinetengine/readback/DownloadGL.h"

#include "bench/engine/EngineBench.h"
#include "libcommon/gl/GLWrappers.h"

namespace {

void BM_ReadbackGL(benchmark::State& state)
{
    const int format = int(state.range(0)), w = int(state.range(1)), h = int(state.range(2));
    GLFramebufferObject fbo(w, h);
    fbo.bind();
    glClearColor(0.2f, 0.5f, 0.8f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    fbo.release();
    DownloadGL download;
    if (!fbo.isValid() || !download.initialize(w, h, format) || !download.enqueue(&fbo, fbo.size(), format)) {
        state.SkipWithError("read-back set-up failed");
        return;
    }
    download.data();
    for (auto _ : state) {
        download.enqueue(&fbo, fbo.size(), format);
        unsigned char* frame = download.data();
        benchmark::DoNotOptimize(frame);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(download.frameSize()));
}

void cases(benchmark::internal::Benchmark* b)
{
    for (int format : {7, 11})
        for (auto size : {std::pair<int, int>{1920, 1080}, {1280, 720}, {960, 540}})
            b->Args({format, size.first, size.second});
    b->Args({13, 1920, 1080});
    b->Args({20, 1920, 1080});
}

BENCHMARK(BM_ReadbackGL)->Apply(cases)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return enginebench::benchMain(argc, argv, enginebench::runBenchmarks);
}
