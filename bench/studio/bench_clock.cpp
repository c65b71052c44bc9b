// The clock layer painted once per frame with "mm:ss.zzz" in a proportional font, the text
// changing every frame: text frame-buffer allocations per second of frames at 60 fps (target:
// none once the text's width is steady), and the cost of one paint into a GL frame-buffer.
// Needs an X display with GL (the test command's Xvfb).
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/media/ClockEditor.h"

#include "libcommon/timing/MonotonicClock.h"

#include <QApplication>
#include <QGLFramebufferObject>
#include <QGLWidget>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <atomic>

using namespace KStudio;

namespace {

class FrameClock : public MonotonicClock {
public:
    qint64 nowMicros() const override { return now.load(); }
    std::atomic<qint64> now{1000000};
};

void BM_ClockMillisecondsAtSixtyFrames(benchmark::State& state)
{
    QGLWidget widget;
    widget.makeCurrent();
    LibKinetStudio library;
    SceneManager* doc = SceneManager::createSceneManager(true);
    library.setSceneManager(doc);
    SceneEditor* scene = doc->createScene(false, true, QSizeF(1920, 1080));
    doc->setCurrentScene(scene);
    doc->afterLoadScene();
    QMap<QString, PropertyValue> map;
    map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
    auto* clock = dynamic_cast<ClockEditor*>(doc->createEditorObject(scene, "Clock", map, false, true, true));
    FrameClock time;
    clock->setClock(&time);
    clock->setFontFamily("Liberation Sans");
    clock->setClockType(ClockEditor::Stopwatch);
    clock->setFormatType("mm:ss.zzz");
    clock->play(true);

    QGLFramebufferObject target(1024, 256);
    // Warm up: the widest texts of the first second.
    auto frame = [&] {
        time.now += 16667;
        QPainter painter(&target);
        clock->paint(&painter, nullptr, nullptr);
    };
    for (int i = 0; i < 60; ++i)
        frame();
    const int before = clock->textFboAllocations();
    int frames = 0;
    for (auto _ : state) {
        frame();
        ++frames;
    }
    const double seconds = frames / 60.0;
    state.counters["fbo_allocations_per_s"] = seconds > 0 ? (clock->textFboAllocations() - before) / seconds : 0;
    state.counters["fbo_allocations_total"] = clock->textFboAllocations();
    library.setSceneManager(nullptr);
    SceneManager::destorySceneManager(doc);
}

BENCHMARK(BM_ClockMillisecondsAtSixtyFrames)->Iterations(600)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv); // GL through the X display
    GraphicsScene::setCanvasSize(QSize(1920, 1080));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
