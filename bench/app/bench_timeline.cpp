// Costs of the studio timeline on the user-interface thread: both panes painted for a scene of
// 1,000 objects with 3 keyframes each (the rows are rebuilt from the scene at every paint; each
// paint should stay within one 60 Hz frame, 16.7 ms), one playback tick with 100 objects rendered
// at the new frame (within one 30 fps frame, 33.3 ms; compare with bench_animation's rendering),
// and the intervals of the 30-per-second pulse, idle and with every core busy (mean 33.33 ms).
// The window runs standalone on its own engine (Xvfb and Mesa are enough).

#include "app/studio/KinetStudio.h"
#include "bench/app/StudioBench.h"
#include "app/studio/KinetStudioForm.h"
#include "app/studio/timeline/TimeLine.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libcommon/timing/PulseTimer.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/model/PropertyValue.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QTest>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace {

using studiobench::Document;

KinetStudio* studio()
{
    return studiobench::studio(true);
}

// An edit-mode document of count rectangles, each keyed on Position at frames 0, 50 and 100.
Document sceneOf(int count)
{
    Document document = studiobench::sceneDocument(true);
    KStudio::SceneEditor* scene = document->currentScene();
    std::vector<KStudio::BaseEditor*> boxes;
    for (int i = 0; i < count; ++i) {
        studiobench::Properties map =
            studiobench::rectangle(QRectF(-30, -20, 60, 40), QPointF(40 + (i % 40) * 46, 30 + (i / 40) * 40));
        KStudio::BaseEditor* box = document->createEditorObject(scene, "RectangleShape", map, false, true, true);
        studiobench::addKeyframeManager(document.get(), box);
        boxes.push_back(box);
    }
    for (int frame : {0, 50, 100}) {
        scene->setCurrentSceneFrame(frame);
        for (KStudio::BaseEditor* box : boxes)
            box->addKeyframe(305, true);
    }
    scene->setCurrentSceneFrame(0);
    return document;
}

void BM_PaintBothPanes1000ObjectsOf3Keys(benchmark::State& state)
{
    KinetStudio* window = studio();
    KStudio::SceneManager* own = window->sceneManager();
    const QUrl ownUrl = window->sceneUrl();
    Document document = sceneOf(1000);
    window->openScene(document.get(), QUrl());
    TimeLine* timeline = window->form()->timeline;
    QCoreApplication::processEvents();
    double slowest = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        timeline->layerList()->repaint();
        timeline->trackArea()->repaint();
        slowest = std::max(slowest, clock.nsecsElapsed() / 1e6);
    }
    state.counters["rows"] = timeline->trackArea()->drawTracks().size();
    state.counters["slowest_ms"] = slowest;
    state.counters["target_ms"] = 16.7;
    window->openScene(own, ownUrl);
}
BENCHMARK(BM_PaintBothPanes1000ObjectsOf3Keys)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_PlaybackTickWith100Objects(benchmark::State& state)
{
    KinetStudio* window = studio();
    KStudio::SceneManager* own = window->sceneManager();
    const QUrl ownUrl = window->sceneUrl();
    Document document = sceneOf(100);
    window->openScene(document.get(), QUrl());
    TimeLine* timeline = window->form()->timeline;
    QCoreApplication::processEvents();
    double slowest = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        timeline->trackArea()->playNextFrame();
        QCoreApplication::processEvents();
        slowest = std::max(slowest, clock.nsecsElapsed() / 1e6);
    }
    state.counters["slowest_ms"] = slowest;
    state.counters["target_ms"] = 33.3;
    window->openScene(own, ownUrl);
}
BENCHMARK(BM_PlaybackTickWith100Objects)->Unit(benchmark::kMillisecond)->Iterations(150);

// Tick times of a pulse at the timeline's period.
class TickRecorder : public IPulseTimerCallBack {
public:
    void timerCallback() override
    {
        QMutexLocker lock(&mutex);
        ticks.push_back(clock.nsecsElapsed());
    }
    QMutex mutex;
    QElapsedTimer clock;
    std::vector<qint64> ticks;
};

// state.range(0): 0 idle, 1 every core kept busy by spinning threads.
void BM_PulseIntervals(benchmark::State& state)
{
    std::atomic<bool> spinning{state.range(0) == 1};
    std::vector<std::thread> load;
    if (spinning)
        for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
            load.emplace_back([&] {
                volatile double x = 1;
                while (spinning.load(std::memory_order_relaxed))
                    x = std::sqrt(x + 1.0);
            });
    double mean = 0, worst = 0;
    for (auto _ : state) {
        TickRecorder recorder;
        recorder.clock.start();
        PulseTimer pulse;
        pulse.initialize2(&recorder, TimeLine::PulsePeriod);
        pulse.start();
        QThread::msleep(3000);
        pulse.shutdown();
        QMutexLocker lock(&recorder.mutex);
        const std::vector<qint64>& t = recorder.ticks;
        if (t.size() > 1) {
            mean = (t.back() - t.front()) / 1e6 / (t.size() - 1);
            for (size_t i = 1; i < t.size(); ++i)
                worst = std::max(worst, (t[i] - t[i - 1]) / 1e6);
        }
    }
    spinning = false;
    for (std::thread& thread : load)
        thread.join();
    state.counters["mean_ms"] = mean;
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_PulseIntervals)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return studiobench::runBenchmarks(argc, argv);
}
