// Screen capture of a 1920x1080 screen at 30 fps, against the ffmpeg tool's x11grab of the same
// screen in the same run. Reported per case: CPU seconds per second (cpu_per_s) and frames
// delivered per second (fps). Target: the source's capture at most the CPU of x11grab.
//   capture: the capturer and the copy into the uploader's queue, as the source's pulse does;
//   source:  the screen source with its pulse, uploaded by this thread once per frame (GL);
//   x11grab: ffmpeg -f x11grab -framerate 30 ... -f null -, measured from its own rusage.
// Runs its own Xvfb; needs a GL display for the source case (run under xvfb-run).

#include "BenchServers.h"
#include "bench/engine/EngineBench.h"

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libeffect/core/LibEffect.h"
#include "libingest/screen/linux/ScreenCaptureX11.h"
#include "libkinetengine/engine/EngineServices.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libkinetengine/sources/live/ScreenCapture.h"

#include <QApplication>
#include <QGLWidget>
#include <QThread>
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Three cases measure capture of one virtual 1920x1080 screen, and main prepares what they share.
// The in-process cases run a loop of kSeconds at a 33.333 ms pace and count the frames they
// obtain, while the third times a child process over the same length. main registers the effect
// library, the texture manager and g_preset with EngineServices, then starts the screen server and
// names its display, because the cases create their capturers and source while running. After the
// cases it withdraws these settings before the objects behind them are destroyed.
constexpr double kSeconds = 5.0;
std::unique_ptr<benchservers::Xvfb> g_screen;
ProjectPreset g_preset;

// Counts the calling thread alone, which suits the capture case, where this thread calls the
// capturer and does the copy. Work on other threads would not show up here.
double threadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Counts user and system time of all threads in this process, so whatever the source does off the
// calling thread is included. A child process is not.
double processCpu()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

void BM_CaptureAndQueue(benchmark::State& state)
{
    ScreenCaptureX11 capture;
    MediaModel::ScreenCaptureInfo info;
    info.screenId = "0";
    info.cursor = true;
    capture.initializeVideo(info);
    capture.startVideo();
    // One frame at 4 bytes per pixel, 1920 * 1080 * 4 = 8,294,400 bytes. The memcpy below takes
    // its length from this buffer, so the capturer must deliver at least that much contiguous
    // data.
    std::vector<unsigned char> queued(1920 * 1080 * 4);
    for (auto _ : state) {
        int frames = 0;
        // The baseline is taken after the capturer has started and the buffer is allocated, which
        // keeps the set-up out of the result.
        const double cpu0 = threadCpu();
        const auto start = std::chrono::steady_clock::now();
        auto next = start;
        while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(kSeconds)) {
            QRect rect(0, 0, 0, 0);
            // Cleared on each pass, so a capture that supplies no data cannot be mistaken for a
            // frame through the previous pointer.
            unsigned char* data = nullptr;
            int stride = 0, format = 0;
            if (capture.captureData(rect, &data, stride, format, false) && data) {
                std::memcpy(queued.data(), data, queued.size());
                ++frames;
            }
            // The deadline advances from the previous deadline, not from the current time. After a
            // slow pass sleep_until returns at once and the loop catches up, so about 150 passes
            // fit into 5 s.
            next += std::chrono::microseconds(33333);
            std::this_thread::sleep_until(next);
        }
        // The measured time is the divisor rather than kSeconds, since the last pass and its sleep
        // may run past the 5 s limit.
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["cpu_per_s"] = (threadCpu() - cpu0) / wall;
        state.counters["fps"] = frames / wall;
    }
}

void BM_ScreenSource(benchmark::State& state)
{
    // The rate has to be set before the next line, which builds the media preset from g_preset.
    g_preset.videoOutput()->frameRate = 30.0;
    MediaPreset preset(g_preset);
    preset.mediaInfo()->kind = EnumType::MediaDisplayCapture;
    preset.screenCaptureInfo()->screenId = "0";
    for (auto _ : state) {
        ScreenCapture source(preset);
        if (!source.loadMedia(true)) {
            state.SkipWithError("the screen source did not load");
            return;
        }
        int uploads = 0;
        TimeStamp stamp;
        stamp.frameRate = 30.0;
        const double cpu0 = processCpu();
        const auto start = std::chrono::steady_clock::now();
        auto next = start;
        while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(kSeconds)) {
            if (source.decodeVideo(&stamp)) {
                // Waits until GL has finished the commands issued so far, so the upload's work
                // falls inside the measured stretch instead of being left pending.
                glFinish();
                ++uploads;
            }
            next += std::chrono::microseconds(33333);
            std::this_thread::sleep_until(next);
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["cpu_per_s"] = (processCpu() - cpu0) / wall;
        state.counters["fps"] = uploads / wall;
        // The source's own count over the same wall time. A value above fps means frames were
        // captured that this loop did not pick up.
        state.counters["captured_fps"] = double(source.capturedFrames()) / wall;
        source.stop();
    }
}

void BM_FfmpegX11grab(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = benchservers::spawnQuiet({"ffmpeg", "-nostdin", "-loglevel", "error", "-f", "x11grab",
                                                    "-framerate", "30", "-video_size", "1920x1080", "-i",
                                                    g_screen->display.toStdString(), "-t", "5", "-c:v", "rawvideo",
                                                    "-f", "null", "-"});
        int status = 0;
        rusage u{};
        // The order matters: a failed spawn must not reach wait4, where a pid of -1 would mean any
        // child. On success wait4 blocks until ffmpeg exits and fills in the usage of that child,
        // so the benchmark's own CPU time stays out.
        if (pid <= 0 || wait4(pid, &status, 0, &u) != pid) {
            state.SkipWithError("ffmpeg did not run");
            return;
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu =
            double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
        state.counters["cpu_per_s"] = cpu / wall;
        // The frame count is assumed from the arguments, not read from ffmpeg. As wall includes
        // process start-up, a run of 5.2 s reports 150 / 5.2 = 28.8 fps.
        state.counters["fps"] = 150.0 / wall; // -t 5 at 30 fps
    }
}

// One iteration is enough because it already spans a fixed period, and the counters are
// overwritten, not summed, by a further one.
BENCHMARK(BM_CaptureAndQueue)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ScreenSource)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_FfmpegX11grab)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return enginebench::benchMain(argc, argv, [](int& count, char** values) {
        auto effects = std::make_unique<LibEffect>();
        auto textures = std::make_unique<TextureManager>(4);
        if (!effects->initialize(QSize(1920, 1080), 0) || !textures->initialize(1920, 1080))
            return 1;
        EngineServices::setLibEffect(effects.get());
        EngineServices::setTextureManager(textures.get());
        EngineServices::setProjectPreset(&g_preset);
        g_screen = std::make_unique<benchservers::Xvfb>("1920x1080x24");
        if (g_screen->display.isEmpty()) {
            std::fprintf(stderr, "Xvfb did not start\n");
            return 1;
        }
        ScreenCaptureX11::setDisplayName(g_screen->display);
        enginebench::runBenchmarks(count, values);
        // Teardown runs opposite to set-up: the display name is cleared before its server goes,
        // and the services are set to null while the objects are still alive. Those are destroyed
        // when the lambda returns.
        ScreenCaptureX11::setDisplayName(QString());
        g_screen.reset();
        EngineServices::setProjectPreset(nullptr);
        EngineServices::setTextureManager(nullptr);
        EngineServices::setLibEffect(nullptr);
        return 0;
    });
}
