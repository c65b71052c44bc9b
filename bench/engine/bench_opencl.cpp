// OpenCL conversions per frame on the machine's OpenCL device, with frames in client memory:
// the NV12 read-back conversion (hand-over, kernel, ring), the whole-frame filter both ways and
// the 4:2:2 upload kernel. Arguments: width, height.

#include "libkinetengine/opencl/DownloadCL.h"
#include "libkinetengine/opencl/OpenCLFilter.h"
#include "libkinetengine/opencl/UploadCL.h"

#include <QCoreApplication>
#include <QThread>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Devices of every type count, so an OpenCL implementation running on the CPU is enough. With
// none, the benchmarks report a skip instead of a time.
bool haveDevice()
{
    return !QCLDevice::devices(CL_DEVICE_TYPE_ALL).isEmpty();
}

// Fills a buffer with repeatable bytes, so each run converts the same data. Byte i is i * 131 / 8
// modulo 256: i = 1 gives 16, i = 2 gives 32, and i = 16 gives 262, which wraps to 6.
std::vector<unsigned char> pattern(size_t bytes)
{
    std::vector<unsigned char> v(bytes);
    for (size_t i = 0; i < bytes; ++i)
        v[i] = static_cast<unsigned char>((i * 131) >> 3);
    return v;
}

// Keeps one frame in flight: each iteration hands a frame over and waits until it comes out, so
// the figure is the full delay of a frame, not the throughput of a filled ring.
void BM_DownloadNv12(benchmark::State& state)
{
    if (!haveDevice()) {
        state.SkipWithError("no OpenCL device");
        return;
    }
    const int w = int(state.range(0)), h = int(state.range(1));
    DownloadCL download;
    if (!download.initializeHost(w, h, DownloadCL::NV12)) {
        state.SkipWithError("initialisation failed");
        return;
    }
    const auto rgba = pattern(size_t(w) * h * 4);
    for (auto _ : state) {
        download.enqueueHost(rgba.data(), QSize(w, h));
        unsigned char* p = nullptr;
        // A null pointer means no frame is out yet. Yielding instead of sleeping keeps the sleep
        // timer's granularity out of the measured time.
        while (!(p = download.data()))
            QThread::yieldCurrentThread();
        benchmark::DoNotOptimize(p);
    }
    // Counts the RGBA input, 8,294,400 bytes for a 1920x1080 frame, not the smaller NV12 result.
    state.SetBytesProcessed(state.iterations() * int64_t(w) * h * 4);
}

void BM_FilterRgbaToYuv420(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    OpenCL::OpenCLFilter filter;
    // The device test comes first, so initializeHost runs only when there is a device.
    if (!haveDevice() || !filter.initializeHost(w, h)) {
        state.SkipWithError("no OpenCL device or initialisation failed");
        return;
    }
    const auto rgba = pattern(size_t(w) * h * 4);
    for (auto _ : state)
        benchmark::DoNotOptimize(filter.hostRgbaToYuv420(rgba.data()));
}

void BM_FilterYuv420ToRgba(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    OpenCL::OpenCLFilter filter;
    if (!haveDevice() || !filter.initializeHost(w, h)) {
        state.SkipWithError("no OpenCL device or initialisation failed");
        return;
    }
    // One quarter-size plane stands in for both chroma planes. At 1920x1080 luma has 2,073,600
    // bytes and chroma 518,400.
    const auto y = pattern(size_t(w) * h), u = pattern(size_t(w) * h / 4);
    std::vector<unsigned char> rgba(size_t(w) * h * 4);
    for (auto _ : state)
        benchmark::DoNotOptimize(filter.hostYuv420pToRgba(rgba.data(), y.data(), u.data(), u.data(), w, w, h));
}

void BM_Uyvy422Kernel(benchmark::State& state)
{
    if (!haveDevice()) {
        state.SkipWithError("no OpenCL device");
        return;
    }
    const int w = int(state.range(0)), h = int(state.range(1));
    QCLContextGL context;
    if (!context.createOn(QCLDevice::devices(CL_DEVICE_TYPE_ALL), QString())) {
        state.SkipWithError("no context");
        return;
    }
    QCLProgram program = context.createProgramFromSourceFile(":/resources/cvtcolor.cl");
    // Builds with the options UploadCL supplies, so the kernel timed here is compiled as that
    // class asks.
    if (program.isNull() || !program.build(UploadCL::buildOptions())) {
        state.SkipWithError("kernel build failed");
        return;
    }
    QCLKernel kernel = program.createKernel("YUV2RGB_422");
    const auto uyvy = pattern(size_t(w) * h * 2);
    QCLBuffer in = context.createBufferHost(nullptr, uyvy.size(), QCLMemoryObject::ReadWrite);
    QCLBuffer out = context.createBufferDevice(size_t(w) * h * 4, QCLMemoryObject::ReadWrite);
    kernel.setRoundedGlobalWorkSize(w, h);
    // Kernel arguments persist between runs, so they are set once outside the timed loop.
    // Arguments 1 and 4 are bytes per row: 3840 for UYVY and 7680 for RGBA at a width of 1920.
    // Height goes before width at the end.
    kernel.setArg(0, in), kernel.setArg(1, 2 * w), kernel.setArg(2, 0);
    kernel.setArg(3, out), kernel.setArg(4, 4 * w), kernel.setArg(5, 0);
    kernel.setArg(6, h), kernel.setArg(7, w);
    for (auto _ : state) {
        in.write(0, uyvy.data(), uyvy.size());
        // Starting a kernel only queues it; the wait brings its execution into the measured time.
        kernel.run().waitForFinished();
    }
}

// Real time is reported because the calling thread's CPU time would miss work done on the device.
BENCHMARK(BM_DownloadNv12)->Args({1920, 1080})->Args({1280, 720})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilterRgbaToYuv420)->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilterYuv420ToRgba)->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Uyvy422Kernel)->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
