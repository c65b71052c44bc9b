// Frame loop cost per frame: the engine renders frames paced by hand (one pulse, wait for the
// views' mixingFinished) with 1, 4 and 8 playing sources that upload a BGRA picture every
// frame, on program, preview and the keyers, with and without the default colour effects.
// Reports the engine's own frame timer (median and p99 ms) and the wall time per pulse, and
// prints a table at the end. Run under xvfb-run; never run by CTest.

#include "bench/engine/EngineBench.h"
#include "libcommon/timing/RenderAnalysis.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using enginebench::CountingView;
using enginebench::UploadedSource;

struct Row {
    int width, height, sources;
    bool effects;
    double median, p99, wallMedian;
};
std::vector<Row> g_rows;

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

void BM_FrameLoop(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = width * 9 / 16;
    const int count = int(state.range(1));
    const bool effects = state.range(2) != 0;

    ProjectPreset preset;
    preset.videoOutput()->width = width;
    preset.videoOutput()->height = height;
    preset.videoOutput()->frameRate = 25.0;
    preset.processing()->meCount = 4;
    std::unique_ptr<KinetEngine> engine = enginebench::makeEngine(preset);
    if (!engine) {
        state.SkipWithError("engine initialization failed");
        return;
    }
    std::vector<Media*> sources; // the registry deletes them
    for (int i = 0; i < count; ++i) {
        MediaPreset media(preset);
        media.mediaInfo()->kind = EnumType::MediaImage;
        auto* source = new UploadedSource(media, width, height, 7, i * 31);
        source->enableEffects(effects);
        sources.push_back(source);
        engine->addMedia(source);
    }
    // Program and preview of the background first, then the keyers' programs and previews.
    for (int i = 0; i < count; ++i) {
        Media* m = sources[size_t(i)];
        if (i == 0)
            engine->setProgram(0, m);
        else if (i == 1)
            engine->setPreview(0, m, true);
        else if (i < 6)
            engine->setProgram(i - 1, m);
        else
            engine->setPreview(i - 5, m, true);
    }
    CountingView view;
    enginebench::startManualFrames(*engine, view);

    std::vector<double> frameMs;
    std::vector<double> wallMs;
    int done = 0;
    auto tick = [&]() -> bool {
        QElapsedTimer clock;
        clock.start();
        const bool ok = enginebench::renderNextFrame(*engine, view, done);
        wallMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        return ok;
    };
    for (int i = 0; i < 3; ++i) // warm-up: textures, shaders
        tick();
    wallMs.clear();
    for (auto _ : state) {
        if (!tick()) {
            state.SkipWithError("frame did not finish");
            break;
        }
        frameMs.push_back(engine->renderAnalysis()->elapsedTime(0));
    }
    const double median = percentile(frameMs, 0.5);
    const double p99 = percentile(frameMs, 0.99);
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = p99;
    state.counters["fps_held"] = median > 0.0 ? std::min(25.0, 1000.0 / percentile(wallMs, 0.5)) : 0.0;
    g_rows.push_back({width, height, count, effects, median, p99, percentile(wallMs, 0.5)});

    enginebench::endEngine(engine, nullptr, sources);
}

void cases(benchmark::internal::Benchmark* b)
{
    for (int width : {1280, 1920})
        for (int count : {1, 4, 8})
            for (int effects : {0, 1})
                b->Args({width, count, effects});
}

BENCHMARK(BM_FrameLoop)->Apply(cases)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);

} // namespace

int main(int argc, char** argv)
{
    return enginebench::benchMain(argc, argv, [](int& count, char** args) {
        enginebench::runBenchmarks(count, args);
        std::printf("\n%-11s %7s %8s %10s %8s %12s\n", "canvas", "sources", "effects", "median ms", "p99 ms",
                    "wall/pulse ms");
        for (const Row& r : g_rows)
            std::printf("%4dx%-6d %7d %8s %10.2f %8.2f %12.2f\n", r.width, r.height, r.sources,
                        r.effects ? "on" : "off", r.median, r.p99, r.wallMedian);
        return 0;
    });
}
