// Canvas object costs against pointer rates of 125-1000 Hz (8 to 1 ms between mouse events):
// - the tracker's hit shape on the UI thread while a processing thread renders frames holding the
//   engine's canvas-change mutex (the shape waits only to read the tool); reported as the mean,
//   the 99th percentile and the share of calls slower than one mouse interval at each rate;
// - one snapping move step of a dragged selection with 500 other objects on the canvas (grid,
//   scene guides, the canvas guides and six edge guides per object).
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/canvas/view/ViewConverter.h"

#include "StudioBench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

using namespace KStudio;

namespace {

// The host's canvas with a grid of 80 and every kind of snapping on.
struct BenchCanvas : studiobench::Canvas {
    BenchCanvas() : Canvas(true) {}
};

class BenchHost : public ISystemManager {
public:
    void presentPropertiesView(BaseEditor*) override {}
    void setEnableAction(int, bool) override {}
    QFont defaultFont() override { return QFont(); }
    bool isAltModifier() override { return false; }
};

class BenchView : public QGraphicsView, public IGraphicsView {
public:
    using QGraphicsView::QGraphicsView;
    TOOL_TYPE toolType() override { return ToolSelect; }
};

// A document with n layers of the Group's base kind spread over a 1920 x 1080 canvas.
struct Canvas {
    explicit Canvas(int n)
    {
        GraphicsScene::setCanvasSize(QSize(1920, 1080));
        library = std::make_unique<LibKinetStudio>();
        library->setSystemManager(&host);
        library->setViewManager(&canvas);
        doc = SceneManager::createSceneManager(true);
        library->setSceneManager(doc);
        scene = doc->createScene(false, true, QSizeF(1920, 1080));
        doc->setCurrentScene(scene);
        doc->afterLoadScene();
        view = std::make_unique<BenchView>(scene->graphicsScene());
        library->setGraphicsView(view.get());
        for (int i = 0; i < n; ++i) {
            QMap<QString, PropertyValue> map;
            map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
            auto* e = dynamic_cast<NodeEditor*>(doc->createEditorObject(scene, "Shape", map, false, true, true));
            e->setNativeRect(QRectF(-20 - i % 25, -15 - i % 20, 40 + i % 50, 30 + i % 40));
            e->setPosition(QPointF(40 + (i * 37) % 1800, 40 + (i * 53) % 1000));
            e->updateTracker();
            layers.append(e);
        }
    }
    ~Canvas()
    {
        library->setGraphicsView(nullptr);
        view.reset();
        library->setSceneManager(nullptr);
        SceneManager::destorySceneManager(doc);
    }
    void send(QEvent::Type type, const QPointF& at)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
        event.setScenePos(at);
        event.setButtonDownScenePos(Qt::LeftButton, pressedAt);
        event.setLastScenePos(lastAt);
        if (type == QEvent::GraphicsSceneMousePress)
            pressedAt = at;
        lastAt = at;
        QApplication::sendEvent(scene->graphicsScene(), &event);
    }

    BenchHost host;
    BenchCanvas canvas;
    std::unique_ptr<LibKinetStudio> library;
    SceneManager* doc = nullptr;
    SceneEditor* scene = nullptr;
    std::unique_ptr<BenchView> view;
    QList<NodeEditor*> layers;
    QPointF pressedAt, lastAt;
};

// Args: mouse rate in Hz, and the render time of a 60 Hz frame in ms during which the processing
// thread holds the canvas-change mutex.
void BM_TrackerShapeWhileRendering(benchmark::State& state)
{
    const int rate = int(state.range(0));
    const int renderMs = int(state.range(1));
    KinetEngine engine;
    Canvas canvas(1);
    NodeEditor* object = canvas.layers.first();
    object->QGraphicsItem::setSelected(true);
    std::atomic<bool> stop{false};
    std::thread processing([&] {
        while (!stop.load()) {
            {
                QMutexLocker lock(engine.canvasChangeMutex());
                std::this_thread::sleep_for(std::chrono::milliseconds(renderMs));
            }
            std::this_thread::sleep_for(std::chrono::microseconds(16667 - renderMs * 1000));
        }
    });
    const auto interval = std::chrono::microseconds(1000000 / rate);
    std::vector<double> latencies;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(object->shape());
        latencies.push_back(clock.nsecsElapsed() / 1e6);
        state.PauseTiming();
        std::this_thread::sleep_for(interval);
        state.ResumeTiming();
    }
    stop = true;
    processing.join();
    std::sort(latencies.begin(), latencies.end());
    double sum = 0;
    int late = 0;
    for (double ms : latencies) {
        sum += ms;
        late += ms > 1000.0 / rate ? 1 : 0;
    }
    const size_t n = latencies.size();
    state.counters["mean_ms"] = n ? sum / n : 0;
    state.counters["p99_ms"] = n ? latencies[std::min(n - 1, size_t(n * 0.99))] : 0;
    state.counters["max_ms"] = n ? latencies.back() : 0;
    state.counters["late_share"] = n ? double(late) / n : 0;
}
BENCHMARK(BM_TrackerShapeWhileRendering)
    ->Args({125, 4})
    ->Args({500, 4})
    ->Args({1000, 4})
    ->Args({1000, 12})
    ->Iterations(400)
    ->Unit(benchmark::kMicrosecond);

// One move step of a dragged object with 500 others: Qt's move, the position property and the
// snapping step over grid, canvas and edge guides.
void BM_SnappedMoveStep(benchmark::State& state)
{
    Canvas canvas(501);
    NodeEditor* dragged = canvas.layers.first();
    dragged->QGraphicsItem::setSelected(true);
    const QPointF start = dragged->pos();
    canvas.send(QEvent::GraphicsSceneMousePress, start);
    int step = 0;
    for (auto _ : state) {
        const QPointF p = start + QPointF(step % 900, (step * 7) % 500);
        ++step;
        canvas.send(QEvent::GraphicsSceneMouseMove, p);
    }
    canvas.send(QEvent::GraphicsSceneMouseRelease, canvas.lastAt);
    state.counters["objects"] = canvas.scene->graphicsScene()->unSelectedLayers().size();
    state.counters["moved"] = dragged->trackerStatus() == -1 && dragged->pos() != start ? 1 : 0;
}
BENCHMARK(BM_SnappedMoveStep)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
