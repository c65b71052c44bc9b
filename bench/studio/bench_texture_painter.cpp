// A 1280 x 720 picture drawn through the texture painter onto a 1600 x 900 canvas, as the
// studio's window draws a live input on its canvas at each repaint: under no clip, under an
// upright rectangle on whole pixels (a scissor) and under a circle (the clip's mask, made for
// each draw). CPU time per draw of the calling thread, the driver's drawing finished; on
// llvmpipe the GL part is the rasteriser's, the mask's making the thread's own. Needs an X
// display with GL.
#include "libkinetstudio/gl/TexturePainter.h"

#include <QApplication>
#include <QGLFramebufferObject>
#include <QGLWidget>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QPainterPath>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kCanvasW = 1600, kCanvasH = 900;
constexpr int kPictureW = 1280, kPictureH = 720;

enum Clip { NoClip = 0, Scissor = 1, Mask = 2 };

void BM_TexturePainterDraw(benchmark::State& state)
{
    const Clip clip = Clip(state.range(0));
    QGLWidget widget;
    widget.makeCurrent();
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    std::vector<unsigned char> pixels(size_t(kPictureW) * kPictureH * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i * 7);
    GLuint texture = 0;
    gl->glGenTextures(1, &texture);
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kPictureW, kPictureH, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    QGLFramebufferObject canvas(kCanvasW, kCanvasH);
    QPainterPath circle;
    circle.addEllipse(QRectF(160, 90, 1280, 720));
    for (auto _ : state) {
        QPainter painter(&canvas);
        if (clip == Scissor)
            painter.setClipRect(QRect(160, 90, 1280, 720));
        else if (clip == Mask)
            painter.setClipPath(circle);
        const bool drawn = KStudio::drawTextureInPainter(&painter, QRectF(160, 90, kPictureW, kPictureH), texture,
                                                         QSize(kPictureW, kPictureH),
                                                         QRectF(0, 0, kPictureW, kPictureH));
        painter.end();
        gl->glFinish();
        if (!drawn) {
            state.SkipWithError("the painter does not paint with OpenGL");
            break;
        }
    }
    gl->glDeleteTextures(1, &texture);
}
BENCHMARK(BM_TexturePainterDraw)->Arg(NoClip)->Arg(Scissor)->Arg(Mask)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
