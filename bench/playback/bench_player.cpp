// Player throughput on a 1080p H.264 file: frames decoded and handed over per second when the
// player is ticked at the engine's pace (50 ticks a second, as the movie source drives it) and
// when it is asked for the next frame as fast as it can give them.
//
// Paced: a 25 fps file on a 50 fps engine hands over one frame every second tick; counters
// give the frames handed over per second of wall time (expect 25), the late ticks (a tick whose
// decode ran past its 20 ms slot), and the time of the ticks that handed a frame over (p50, max).
// Unpaced: frames per second the player can deliver at all; the headroom over 25 fps is what
// several sources on one engine share.

#include "libcommon/media/VideoQueue.h"
#include "libkinetengine/playback/demux/Demuxer.h"
#include "libkinetengine/playback/player/MpegDecoder.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFileFps = 25.0;
constexpr double kEngineFps = 50.0;
constexpr int kSeconds = 6;
constexpr int kFrames = static_cast<int>(kSeconds * kFileFps);

const QString& clipPath()
{
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        path = dir.filePath("player1080.mp4");
        QProcess::execute("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                     QString("testsrc2=size=1920x1080:rate=25:duration=%1").arg(kSeconds),
                                     "-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", "veryfast", path});
    }
    return path;
}

// Opens and starts the player; waits (bounded) for the first seek and a few packets, so the
// measurement does not include the file's opening.
bool start(MpegDecoder& player)
{
    if (!player.open(clipPath(), EnumType::DecoderSoftware, true, false))
        return false;
    player.play();
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < until) {
        if (player.performedSeeks() >= 1 && player.demuxer()->getVideoPacketSize() >= 3)
            return true;
        QThread::msleep(1);
    }
    return false;
}

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

void BM_PlayerAtEnginePace(benchmark::State& state)
{
    int frames = 0;
    int late = 0;
    int ticks = 0;
    std::vector<double> decodeMs;
    double wall = 0;
    for (auto _ : state) {
        MpegDecoder player;
        if (!start(player)) {
            state.SkipWithError("cannot open the clip");
            return;
        }
        frames = late = ticks = 0;
        decodeMs.clear();
        const auto slot = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kEngineFps));
        const auto begin = Clock::now();
        auto next = begin;
        while (frames < kFrames && ticks < kFrames * 4) {
            next += slot;
            VideoQueue queue;
            int ms = 0;
            const auto tick = Clock::now();
            if (player.decodeVideo(kEngineFps, &queue, ms)) {
                ++frames;
                benchmark::DoNotOptimize(queue.data(0));
                decodeMs.push_back(seconds(tick) * 1000.0);
            }
            ++ticks;
            if (Clock::now() > next)
                ++late;
            std::this_thread::sleep_until(next);
            if (player.getStatus() == EnumType::Finished)
                break;
        }
        wall = seconds(begin);
        state.SetIterationTime(wall);
    }
    std::sort(decodeMs.begin(), decodeMs.end());
    state.counters["frames"] = frames;
    state.counters["ticks"] = ticks;
    state.counters["handed_fps"] = wall > 0 ? frames / wall : 0;
    state.counters["late_ticks"] = late;
    state.counters["frame_tick_ms_p50"] = decodeMs.empty() ? 0 : decodeMs[decodeMs.size() / 2];
    state.counters["frame_tick_ms_max"] = decodeMs.empty() ? 0 : decodeMs.back();
}
BENCHMARK(BM_PlayerAtEnginePace)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PlayerAsFastAsPossible(benchmark::State& state)
{
    int frames = 0;
    double wall = 0;
    for (auto _ : state) {
        MpegDecoder player;
        if (!start(player)) {
            state.SkipWithError("cannot open the clip");
            return;
        }
        frames = 0;
        const auto begin = Clock::now();
        const auto limit = begin + std::chrono::seconds(60);
        while (frames < kFrames && Clock::now() < limit) {
            VideoQueue queue;
            if (player.decodeVideo(&queue)) {
                ++frames;
                benchmark::DoNotOptimize(queue.data(0));
                continue;
            }
            if (player.getStatus() == EnumType::Finished)
                break;
            std::this_thread::yield(); // the demuxer's thread has not queued the next packet yet
        }
        wall = seconds(begin);
        state.SetIterationTime(wall);
    }
    state.counters["frames"] = frames;
    state.counters["handed_fps"] = wall > 0 ? frames / wall : 0;
    state.counters["realtime_factor"] = wall > 0 ? frames / wall / kFileFps : 0;
}
BENCHMARK(BM_PlayerAsFastAsPossible)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
