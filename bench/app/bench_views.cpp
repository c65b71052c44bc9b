// Picture costs of the switcher views and the multiview on the display thread, with the GL
// context current (on llvmpipe only the relative costs mean anything): one composed picture of
// the main view's tiled switcher (38 tiles) and of the multiview at 4, 10 and 16 tiles; the
// wait on the canvas-change mutex per source tile while the processing thread holds it for
// part of every frame; and how many heap allocations a steady multiview picture makes.

#include "app/render/MultiviewRenderer.h"
#include "app/render/MultiviewSetting.h"
#include "app/render/NormalRenderer.h"
#include "app/render/RenderViewGL.h"
#include "bench/app/BenchApp.h"

#include <QElapsedTimer>
#include <QGLWidget>
#include <QMutex>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QGLFramebufferObject>
#include <QResizeEvent>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace {

std::atomic<long> g_allocations{0};
std::atomic<bool> g_counting{false};

// A current GL context for the renderers, on a hidden widget.
QGLWidget* glWidget()
{
    static QGLWidget* widget = [] {
        auto* w = new QGLWidget;
        w->resize(16, 16);
        return w;
    }();
    widget->makeCurrent();
    return widget;
}

void finish()
{
    if (QOpenGLContext* gl = QOpenGLContext::currentContext())
        gl->functions()->glFinish();
}

void BM_SwitcherViewPicture(benchmark::State& state)
{
    glWidget();
    RenderViewGL view;
    view.resize(1600, 900);
    NormalRenderer renderer(&view);
    renderer.initialize(QSize(1920, 1080));
    QResizeEvent resize(view.size(), QSize());
    renderer.resizeEvent(&resize);
    glWidget();
    renderer.render(1.0, false);
    for (auto _ : state) {
        renderer.render(1.0, false);
        finish();
    }
    state.counters["tiles"] = double(renderer.items().size());
}
BENCHMARK(BM_SwitcherViewPicture)->Unit(benchmark::kMillisecond);

void BM_MultiviewPicture(benchmark::State& state)
{
    glWidget();
    RenderViewGL view;
    view.resize(1920, 1080);
    MultiviewRenderer renderer(&view);
    renderer.setFrameSize(QSize(1920, 1080));
    const MultiviewSetting setting = MultiviewSetting::defaults(int(state.range(0)));
    renderer.initialize(view.size(), &setting);
    glWidget();
    renderer.render(1.0, false);
    for (auto _ : state) {
        renderer.render(1.0, false);
        finish();
    }
    state.counters["tiles"] = double(renderer.items().size());
}
BENCHMARK(BM_MultiviewPicture)->Arg(4)->Arg(10)->Arg(16)->Unit(benchmark::kMillisecond);

// The processing thread holds the canvas-change mutex for 8 ms of every 20 ms frame; a
// picture takes it once per source tile (36 in the main view), as the renderers do.
void BM_CanvasMutexWaitPerTile(benchmark::State& state)
{
    QMutex canvas(QMutex::Recursive);
    std::atomic<bool> running{true};
    std::thread processing([&] {
        while (running.load()) {
            {
                QMutexLocker lock(&canvas);
                std::this_thread::sleep_for(std::chrono::milliseconds(8));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(12));
        }
    });
    const int tiles = 36;
    qint64 waited = 0;
    long pictures = 0;
    for (auto _ : state) {
        for (int t = 0; t < tiles; ++t) {
            QElapsedTimer clock;
            clock.start();
            QMutexLocker lock(&canvas);
            waited += clock.nsecsElapsed();
        }
        ++pictures;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    running = false;
    processing.join();
    state.counters["wait_per_picture_ms"] = pictures ? waited / 1e6 / pictures : 0;
    state.counters["wait_per_tile_us"] = pictures ? waited / 1e3 / pictures / tiles : 0;
}
BENCHMARK(BM_CanvasMutexWaitPerTile)->Unit(benchmark::kMillisecond)->Iterations(100);

// Heap allocations of one steady multiview picture (16 tiles, nothing changing).
void BM_MultiviewSteadyAllocations(benchmark::State& state)
{
    glWidget();
    RenderViewGL view;
    view.resize(1920, 1080);
    MultiviewRenderer renderer(&view);
    const MultiviewSetting setting = MultiviewSetting::defaults(16);
    renderer.initialize(view.size(), &setting);
    glWidget();
    for (int warm = 0; warm < 3; ++warm)
        renderer.render(1.0, false);
    long pictures = 0;
    g_allocations = 0;
    g_counting = true;
    for (auto _ : state) {
        renderer.render(1.0, false);
        ++pictures;
    }
    g_counting = false;
    finish();
    state.counters["allocations_per_picture"] = pictures ? double(g_allocations.load()) / pictures : 0;
    // What opening and ending a painter on the same frame buffer costs alone.
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 10; ++i) {
        QPainter painter(renderer.frameBuffer());
        painter.end();
    }
    g_counting = false;
    state.counters["painter_allocations"] = double(g_allocations.load()) / 10;
}
BENCHMARK(BM_MultiviewSteadyAllocations)->Unit(benchmark::kMillisecond)->Iterations(50);

// The same for the main view's tiled switcher (38 tiles).
void BM_SwitcherViewSteadyAllocations(benchmark::State& state)
{
    glWidget();
    RenderViewGL view;
    view.resize(1600, 900);
    NormalRenderer renderer(&view);
    renderer.initialize(QSize(1920, 1080));
    QResizeEvent resize(view.size(), QSize());
    renderer.resizeEvent(&resize);
    glWidget();
    for (int warm = 0; warm < 3; ++warm)
        renderer.render(1.0, false);
    long pictures = 0;
    g_allocations = 0;
    g_counting = true;
    for (auto _ : state) {
        renderer.render(1.0, false);
        ++pictures;
    }
    g_counting = false;
    finish();
    state.counters["allocations_per_picture"] = pictures ? double(g_allocations.load()) / pictures : 0;
}
BENCHMARK(BM_SwitcherViewSteadyAllocations)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

void* operator new(std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

int main(int argc, char** argv) { return runAppBenchmarks(argc, argv); }
