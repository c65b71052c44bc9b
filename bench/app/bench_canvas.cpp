// The studio canvas on the user-interface thread while the standalone studio's engine renders
// its scene: the latency from a finished engine frame to the canvas painted (the queued repaint,
// the scene texture, the trackers under the engine's canvas-change mutex, the overlays and
// rulers, GL work finished), which must stay under one 60 Hz frame (16.7 ms); and a repaint
// that rebuilds the checkerboard and ruler caches against one that draws them from the cache.
// Runs under Xvfb with Mesa.

#include "app/studio/KinetStudio.h"
#include "app/studio/canvas/GraphicsView.h"
#include "app/studio/canvas/ViewManager.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/model/PropertyValue.h"
#include "libwidgets/style/DarkUX.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGLWidget>
#include <QThread>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<KinetStudio>& window()
{
    static std::unique_ptr<KinetStudio> made;
    return made;
}

// The standalone studio on a new scene of 100 rectangles, shown, its engine rendering.
KinetStudio* studio()
{
    if (window())
        return window().get();
    window() = std::make_unique<KinetStudio>(nullptr);
    window()->initializeGui();
    ProjectPreset preset;
    window()->initializeEngine(preset, nullptr);
    window()->initializeProject(QString());
    using KStudio::PropertyValue;
    KStudio::SceneManager* document = window()->sceneManager();
    KStudio::SceneEditor* scene = document->currentScene();
    for (int i = 0; i < 100; ++i) {
        QMap<QString, PropertyValue> map;
        map.insert("init", PropertyValue{KStudio::PT_STRING, QString(), QString()});
        map.insert("displayType", PropertyValue{KStudio::PT_BOOL, true, QString()});
        map.insert("size", PropertyValue{KStudio::PT_RECT, QRectF(0, 0, 80, 40), QString()});
        map.insert("position", PropertyValue{KStudio::PT_POINT, QPointF(20 + (i % 10) * 180, 20 + (i / 10) * 100),
                                             QString()});
        document->createEditorObject(scene, "RectangleShape", map, false, true, true);
    }
    window()->resize(1600, 900);
    window()->show();
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return window().get();
}

void finishGl(GraphicsView* view)
{
    view->viewportWidget()->makeCurrent();
    glFinish();
}

void BM_CanvasPaintAfterEngineFrame(benchmark::State& state)
{
    GraphicsView* view = studio()->graphicsView();
    std::vector<double> latencies;
    for (auto _ : state) {
        QElapsedTimer clock;
        const int before = view->paints();
        clock.start();
        // The frame brings a new picture of the scene, as an edit's next frame does.
        studio()->sceneManager()->sceneFramesDrawn.fetch_add(1);
        view->mixingFinished();
        while (view->paints() == before && clock.elapsed() < 1000)
            QApplication::processEvents(QEventLoop::AllEvents);
        finishGl(view);
        const double ms = clock.nsecsElapsed() / 1e6;
        latencies.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_ms"] = latencies[latencies.size() / 2];
    state.counters["p95_ms"] = latencies[latencies.size() * 95 / 100];
    state.counters["slowest_ms"] = latencies.back();
    state.counters["under_one_frame"] = latencies[latencies.size() * 95 / 100] < 16.7 ? 1 : 0;
}
BENCHMARK(BM_CanvasPaintAfterEngineFrame)->UseManualTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// rebuild: 1 drops the checkerboard and both rulers' pictures first.
void BM_CanvasRepaint(benchmark::State& state)
{
    GraphicsView* view = studio()->graphicsView();
    ViewManager* manager = ViewManager::instance();
    const bool rebuild = state.range(0) != 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        if (rebuild) {
            view->invalidateBackgroundCache();
            manager->resize(view->size());
        }
        view->viewport()->repaint();
        finishGl(view);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
    state.SetLabel(rebuild ? "caches rebuilt" : "from the caches");
}
BENCHMARK(BM_CanvasRepaint)->Arg(1)->Arg(0)->UseManualTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName("BrellinBench");
    QApplication::setApplicationName("TornquilBench");
    new DarkUX;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    window().reset();
    delete DarkUX::instance();
    return 0;
}
