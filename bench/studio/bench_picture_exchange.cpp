// What handing one 1920 x 1080 picture of the engine's to the studio's window costs: today's way
// (the window's contexts in a share group of their own, the picture read back by the engine's
// context into a buffer, fenced and mapped, and uploaded into a texture of the window's), against
// the GL copy the window took before (one share group: the engine blits the picture into a copy
// and fences it, the window waits on the fence). Each iteration is one picture, the driver's work
// finished on both sides (glFinish), so that the software rasteriser's threads are counted; the
// process's CPU time is measured with the wall time (drawing the picture itself included, the
// same both ways), and the engine's side (engine_ms: the read started and published, or the
// blit and fence) and the window's (window_ms: the upload, or the wait for the fence) apart.
// HandOverScaledToTheCanvas hands the same picture over scaled down on the engine's side first,
// to the size a canvas shows it at.
// Needs a GL display (xvfb-run).
#include "bench/studio/GuiBenchMain.h"
#include "libkinetstudio/gl/PictureExchange.h"

#include <QElapsedTimer>
#include <QGLFramebufferObject>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QRect>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using KStudio::PictureExchange;

namespace {

const QSize kPicture(1920, 1080);

struct Contexts {
    explicit Contexts(bool shared)
    {
        surface.create();
        engine.create();
        if (shared)
            window.setShareContext(&engine);
        window.create();
        ok = surface.isValid() && engine.isValid() && window.isValid();
    }
    bool engineCurrent() { return engine.makeCurrent(&surface); }
    bool windowCurrent() { return window.makeCurrent(&surface); }
    QOffscreenSurface surface;
    QOpenGLContext engine;
    QOpenGLContext window;
    bool ok = false;
};

// A picture of the engine's: a frame buffer cleared to a colour that changes each frame.
void drawPicture(QOpenGLExtraFunctions* gl, GLFramebufferObject* picture, int frame)
{
    picture->bind();
    gl->glClearColor(float(frame % 255) / 255.0f, 0.3f, 0.6f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    picture->release();
}

// The picture handed over at size, scaled down on the engine's side first when it is smaller
// than the picture (the canvas's copy of the live mix, at the size the canvas shows it).
void handOver(benchmark::State& state, const QSize& size)
{
    Contexts contexts(false);
    if (!contexts.ok || !contexts.engineCurrent()) {
        state.SkipWithError("no GL context");
        return;
    }
    auto picture = std::make_unique<GLFramebufferObject>(kPicture, QGLFramebufferObject::NoAttachment,
                                                         GL_TEXTURE_2D, GL_RGBA8);
    PictureExchange exchange;
    int frame = 0;
    qint64 engineNs = 0;
    qint64 windowNs = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        contexts.engineCurrent();
        QOpenGLExtraFunctions* gl = contexts.engine.extraFunctions();
        ++frame;
        drawPicture(gl, picture.get(), frame);
        gl->glFinish();
        // The engine's side: the read started, the driver's work finished (the rasteriser's
        // threads do it; a loop asking for the fence meanwhile would add its own spinning to the
        // process's time), and published.
        clock.start();
        exchange.offer(picture.get(), quint64(frame), QRect(), size);
        gl->glFinish();
        while (exchange.publishedSerial() != quint64(frame))
            exchange.collect();
        engineNs += clock.nsecsElapsed();
        contexts.windowCurrent();
        clock.start();
        {
            const PictureExchange::Taken taken = exchange.take();
            benchmark::DoNotOptimize(taken.texture());
            contexts.window.functions()->glFinish();
        }
        windowNs += clock.nsecsElapsed();
    }
    state.counters["engine_ms"] = double(engineNs) / 1e6 / std::max(1, frame);
    state.counters["window_ms"] = double(windowNs) / 1e6 / std::max(1, frame);
    contexts.windowCurrent();
    exchange.clear();
    contexts.engineCurrent();
    FboRetirement::collect();
    picture.reset();
    state.counters["skipped"] = exchange.skippedOffers();
}

void BM_HandOverThroughMemory(benchmark::State& state)
{
    handOver(state, kPicture);
}

// At the size a canvas of a 1600 x 1000 studio window shows a 1920 x 1080 frame.
void BM_HandOverScaledToTheCanvas(benchmark::State& state)
{
    handOver(state, QSize(1134, 638));
}

void BM_GLCopyInOneShareGroup(benchmark::State& state)
{
    Contexts contexts(true);
    if (!contexts.ok || !contexts.engineCurrent()) {
        state.SkipWithError("no GL context");
        return;
    }
    auto picture = std::make_unique<GLFramebufferObject>(kPicture, QGLFramebufferObject::NoAttachment,
                                                         GL_TEXTURE_2D, GL_RGBA8);
    auto copy = std::make_unique<GLFramebufferObject>(kPicture, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D,
                                                      GL_RGBA8);
    int frame = 0;
    qint64 engineNs = 0;
    qint64 windowNs = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        contexts.engineCurrent();
        QOpenGLExtraFunctions* gl = contexts.engine.extraFunctions();
        ++frame;
        drawPicture(gl, picture.get(), frame);
        gl->glFinish();
        clock.start();
        QGLFramebufferObject::blitFramebuffer(copy.get(), QRect(QPoint(0, 0), kPicture), picture.get(),
                                              QRect(QPoint(0, 0), kPicture), GL_COLOR_BUFFER_BIT, GL_NEAREST);
        GLsync written = gl->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        gl->glFlush();
        engineNs += clock.nsecsElapsed();
        contexts.windowCurrent();
        clock.start();
        QOpenGLExtraFunctions* window = contexts.window.extraFunctions();
        window->glWaitSync(written, 0, GL_TIMEOUT_IGNORED);
        // The window then draws from the copy, as it draws from its own texture today: that
        // drawing costs the same both ways and is left out of both.
        benchmark::DoNotOptimize(copy->texture());
        window->glFinish();
        window->glDeleteSync(written);
        windowNs += clock.nsecsElapsed();
    }
    state.counters["engine_ms"] = double(engineNs) / 1e6 / std::max(1, frame);
    state.counters["window_ms"] = double(windowNs) / 1e6 / std::max(1, frame);
    contexts.engineCurrent();
    copy.reset();
    picture.reset();
}

} // namespace

BENCHMARK(BM_HandOverThroughMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_HandOverScaledToTheCanvas)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_GLCopyInOneShareGroup)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

int main(int argc, char** argv)
{
    return studiobench::runInGuiApplication(argc, argv);
}
