// Frame-accurate seeks on files users have: 720p H.264 with B-frames and a key frame every
// two seconds, in MP4 (an index: the seek lands on the key frame at once) and in MPEG-TS (a
// timestamp search, checked against the key frame and made again further back when it landed
// after it). Counters: milliseconds per seek (mean over a fixed list of targets, far and back
// again) and the longest one. Compare the two containers; a TS seek costs more by the
// pictures decoded from the key frame up to the target and by any second search.

#include "libcommon/media/VideoQueue.h"
#include "libkinetengine/playback/player/MpegDecoder.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

const QString& clip(const QString& suffix)
{
    static QTemporaryDir dir;
    static QString paths[2];
    QString& path = paths[suffix == "ts" ? 1 : 0];
    if (path.isEmpty()) {
        path = dir.filePath("seek720." + suffix);
        QProcess::execute("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                     "testsrc2=size=1280x720:rate=25:duration=20", "-pix_fmt", "yuv420p", "-c:v",
                                     "libx264", "-preset", "veryfast", "-bf", "3", "-g", "50", path});
    }
    return path;
}

void seeks(benchmark::State& state, const QString& suffix)
{
    const int targets[] = {400, 37, 260, 120, 490, 5, 333, 75};
    double total = 0.0;
    double longest = 0.0;
    int count = 0;
    for (auto _ : state) {
        MpegDecoder player;
        if (!player.open(clip(suffix), EnumType::DecoderSoftware, true, false)) {
            state.SkipWithError("cannot open the clip");
            return;
        }
        for (int frame : targets) {
            VideoQueue queue;
            int ms = 0;
            const auto begin = Clock::now();
            if (!player.decodeVideo(frame, 25.0, &queue, ms, false)) {
                state.SkipWithError("a seek gave no picture");
                return;
            }
            const double took = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
            total += took;
            longest = std::max(longest, took);
            ++count;
        }
    }
    state.counters["ms_per_seek"] = count > 0 ? total / count : 0.0;
    state.counters["longest_ms"] = longest;
}

void BM_SeekMp4(benchmark::State& state) { seeks(state, "mp4"); }
void BM_SeekTs(benchmark::State& state) { seeks(state, "ts"); }
BENCHMARK(BM_SeekMp4)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeekTs)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
