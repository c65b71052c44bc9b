// A 1080p50 ticker: the processing-thread cost of one frame of the scrolling-text source (the
// tile upload when a tile enters, two blits), as CPU per second of output, and how many
// frames per second show a new scroll offset (the target is every frame).

#include "BenchGL.h"

#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/sources/scrolltext/ScrollText.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <ctime>

namespace {

benchgl::Engine* g_engine = nullptr;

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void BM_ScrollText1080p50(benchmark::State& state)
{
    const int direction = int(state.range(0));
    g_engine->preset.videoOutput()->width = 1920;
    g_engine->preset.videoOutput()->height = 1080;
    g_engine->preset.videoOutput()->frameRate = 50.0;
    MediaPreset media;
    media.mediaInfo()->kind = EnumType::MediaTicker;
    ScrollText ticker(media);
    ticker.loadMedia(true);
    QString html = "<p style='font-size:64px;color:#ffffff'>";
    for (int i = 0; i < 12; ++i)
        html += QString("Breaking news item %1 &mdash; ").arg(i);
    html += "</p>";
    ticker.setPreset(html, direction, 6);
    ticker.waitForRender();
    TimeStamp stamp;
    stamp.frameRate = 50.0;
    int newOffsets = 0;
    int frames = 0;
    int last = ticker.state().offset;
    const double cpuStart = cpuSeconds();
    for (auto _ : state) {
        ticker.decodeVideo(&stamp);
        glFinish();
        const int now = ticker.state().offset;
        newOffsets += now != last;
        last = now;
        ++frames;
    }
    const double cpu = cpuSeconds() - cpuStart;
    state.counters["cpu_ms_per_output_second"] = frames ? cpu * 1000.0 / frames * 50.0 : 0.0;
    state.counters["new_offset_frames_per_50"] = frames ? 50.0 * newOffsets / frames : 0.0;
    state.SetLabel(direction < 2 ? "horizontal" : "vertical");
}

BENCHMARK(BM_ScrollText1080p50)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchgl::Engine engine;
    if (!engine.start())
        return 1;
    g_engine = &engine;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
