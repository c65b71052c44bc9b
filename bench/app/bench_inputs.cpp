// Costs of the input slots on the display side, against one frame at 60 fps (16.7 ms): the
// slot lookup every tile of two views makes each frame, and one 33 ms meter tick of every
// audio strip of the main window (37 strips) on monitors that carry sound.

#include "app/control/Model.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/switcher/AudioMixerWidget.h"
#include "libcommon/audio/AudioMonitor.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr double kFrameNs = 1e9 / 60.0;

struct Tile {
    int type;
    int index;
};

std::vector<Tile> everySlot()
{
    std::vector<Tile> tiles;
    const int kinds[][2] = {{LayoutType::Cam, SlotCount::Cam}, {LayoutType::Clip, SlotCount::Clip},
                            {LayoutType::Still, SlotCount::Still}, {LayoutType::Me, SlotCount::Me},
                            {LayoutType::Audio, SlotCount::Audio}};
    for (const auto& kind : kinds)
        for (int i = 0; i < kind[1]; ++i)
            tiles.push_back({kind[0], i});
    return tiles;
}

// Two views, each looking up the slot of every one of its tiles once per frame.
void BM_ItemOfTypeTwoViewsPerFrame(benchmark::State& state)
{
    MediaManager inputs;
    const std::vector<Tile> tiles = everySlot();
    for (auto _ : state)
        for (int view = 0; view < 2; ++view)
            for (const Tile& tile : tiles)
                benchmark::DoNotOptimize(inputs.itemOfType(tile.type, tile.index));
    state.counters["frame_share_%"] =
        benchmark::Counter(kFrameNs * 1e-9 / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ItemOfTypeTwoViewsPerFrame);

void BM_MeterTickAllStrips(benchmark::State& state)
{
    const int strips = 37;
    std::vector<std::unique_ptr<AudioMonitor>> monitors;
    std::vector<std::unique_ptr<AudioMixerWidget>> widgets;
    std::vector<short> block(2 * 480);
    for (int i = 0; i < strips; ++i) {
        monitors.push_back(std::make_unique<AudioMonitor>(2, 1.0f, 0.0f));
        widgets.push_back(std::make_unique<AudioMixerWidget>(LayoutType::Cam, i));
        widgets.back()->resize(85, 351);
        widgets.back()->setAudioMonitor(QStringLiteral("CAM"), monitors.back().get());
    }
    short level = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        level = short(level % 30000 + 997);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = short(i % 2 ? level : -level);
        for (auto& monitor : monitors)
            monitor->measure(reinterpret_cast<const unsigned char*>(block.data()), unsigned(block.size() * 2));
        state.ResumeTiming();
        for (auto& strip : widgets)
            strip->renderVolumeMeter();
    }
}
BENCHMARK(BM_MeterTickAllStrips)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
