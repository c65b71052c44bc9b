// What the scene player's drawing of a 1920 x 1080 scene costs the driver before the picture can
// be read: the scene frame-buffer (one sample) cleared, a few shapes painted, and the picture
// turned upside down into the player's texture (TextureManager::blitFramebuffer), as one turned
// copy (OneTurnedCopy, what a GPU is given) or as a straight copy per row (RowByRow, what a
// software rasteriser is given). Each iteration is one picture with the driver's work finished
// (glFinish), the process's CPU time measured, so that the software rasteriser's threads are
// counted. Needs a GL display (xvfb-run).
#include "bench/studio/GuiBenchMain.h"
#include "libkinetengine/gpu/ConversionPath.h"
#include "libkinetengine/gpu/TextureManager.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

const QSize kScene(1920, 1080);

void drawAndCopy(benchmark::State& state, ConversionPath path)
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    context.create();
    if (!context.makeCurrent(&surface)) {
        state.SkipWithError("no GL context");
        return;
    }
    TextureManager manager(0);
    if (!manager.initialize(kScene.width(), kScene.height())) {
        state.SkipWithError("no frame-buffers");
        return;
    }
    ConversionPaths::setCurrent(path);
    GLFramebufferObject* samples = manager.sceneSamplesFbo();
    GLFramebufferObject* target = manager.fbos(0);
    QOpenGLFunctions* gl = context.functions();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        samples->bind();
        gl->glClearColor(0, 0, 0, 0);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        samples->release();
        {
            // A lower third and a moving box.
            QPainter painter(samples);
            painter.fillRect(QRect(400, 860, 1100, 120), QColor(20, 20, 20, 200));
            painter.fillRect(QRect(300 + frame % 100, 200, 200, 100), Qt::red);
        }
        manager.blitFramebuffer(target, QRect(0, kScene.height(), kScene.width(), -kScene.height()), samples,
                                QRect(QPoint(0, 0), kScene), manager.tempFbos(0));
        gl->glFinish();
    }
    ConversionPaths::setCurrent(ConversionPath::Gpu);
}

void BM_OneTurnedCopy(benchmark::State& state)
{
    drawAndCopy(state, ConversionPath::Gpu);
}

void BM_RowByRow(benchmark::State& state)
{
    drawAndCopy(state, ConversionPath::Cpu);
}

} // namespace

BENCHMARK(BM_OneTurnedCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_RowByRow)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

int main(int argc, char** argv)
{
    return studiobench::runInGuiApplication(argc, argv);
}
