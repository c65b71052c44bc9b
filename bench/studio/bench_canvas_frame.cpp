// What drawing the canvas's frame costs the driver for each new picture of the live mix behind a
// scene: the checkerboard, the mix and the scene picture (both 1920 x 1080) drawn into the frame
// as a 1200 x 900 canvas shows it (1134 x 638), one draw over the other with the margin filled
// under them (Separate), or in one pass (Layers); against what a monitor of that size does for
// the same picture, the mix drawn once (Monitor). OverOpaqueMix is the frame as the canvas draws
// it over a moving program: the engine's copy of the mix scaled to the frame's size (opaque all
// over, so the checkerboard is left out) under the scene picture; OverOpaqueMixAtItsSize the same
// with the mix copied at the project's size. ScaleMixToFrame is the engine's side of a copy
// scaled to the frame's size before it is read (the mix's frame buffer blitted, filtered, into
// one of the frame's size), which OverOpaqueMix needs and OverOpaqueMixAtItsSize does not;
// ReadIntoPixelBuffer and ReadIntoMemory the read of such a copy. HandOverAtItsSize,
// HandOverScaledToFrame and HandOverSampledDown: the whole hand-over of a picture, read at its
// size, scaled by the engine's driver before the read, or read at its size and sampled down on
// the exchange's own thread before the window takes it (each with the CPU time a picture of the
// engine's side, engine_ms, and of the window's take, window_ms, beside the process's: the rest is
// the driver's threads and the sampling's). SpreadTitle and
// SpreadTitleFromItsCopy: a title spread over most of the frame over the mix (SpreadTitleFromItsCopyOverTheFramedMix
// over the mix taken at the frame's size, drawn texel for pixel). Each iteration is one picture
// with the driver's work finished (glFinish), the process's CPU time measured, so that the
// software rasteriser's threads are counted. Needs a GL display (xvfb-run).
#include "bench/studio/GuiBenchMain.h"
#include "libcommon/gl/GLWrappers.h"
#include "libkinetstudio/gl/PictureExchange.h"
#include "libkinetstudio/gl/TexturePainter.h"

#include <QColor>
#include <QGLFramebufferObject>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <QRegion>
#include <QVector>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <mutex>
#include <memory>
#include <vector>

namespace {

const QSize kPicture(1920, 1080);
const QSize kCanvas(1198, 912);
const QRectF kFrame(32, 137, 1134, 638);

struct Scene {
    Scene()
    {
        surface.create();
        context.create();
        ok = surface.isValid() && context.isValid() && context.makeCurrent(&surface);
        if (!ok)
            return;
        target = std::make_unique<QGLFramebufferObject>(kCanvas, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D,
                                                        GL_RGBA8);
        QImage checker(kFrame.size().toSize(), QImage::Format_RGBA8888_Premultiplied);
        for (int y = 0; y < checker.height(); ++y)
            for (int x = 0; x < checker.width(); ++x)
                checker.setPixelColor(x, y, ((x / 8 + y / 8) % 2) ? QColor(233, 233, 233) : QColor(203, 203, 203));
        QImage mix(kPicture, QImage::Format_RGBA8888_Premultiplied);
        for (int y = 0; y < mix.height(); ++y)
            for (int x = 0; x < mix.width(); ++x)
                mix.setPixelColor(x, y, QColor(x % 256, y % 256, 128));
        // A lower third: a band over the bottom of a transparent picture.
        QImage title(kPicture, QImage::Format_RGBA8888_Premultiplied);
        title.fill(Qt::transparent);
        for (int y = 860; y < 980; ++y)
            for (int x = 400; x < 1500; ++x)
                title.setPixelColor(x, y, QColor(20, 20, 20, 200));
        // A title of the live program: a band, a disc and a name, most of the frame between its
        // corners and little of it drawn.
        QImage spread(kPicture, QImage::Format_RGBA8888_Premultiplied);
        spread.fill(Qt::transparent);
        {
            QPainter p(&spread);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.fillRect(QRect(460, 840, 1000, 120), QColor(20, 20, 20, 192));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(32, 128, 224));
            p.drawEllipse(QRect(1450, 100, 300, 300));
            p.setPen(Qt::white);
            p.setFont(QFont(QStringLiteral("Sans"), 40));
            p.drawText(QPointF(600, 900), QStringLiteral("Name"));
        }
        spreadDrawn = QRect(460, 100, 1290, 860);
        // The same title at the frame's size, as the canvas keeps it over a live mix, and the
        // squares of it that hold anything.
        const QImage framed = spread.scaled(kFrame.size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const int cell = 32;
        for (int y = 0; y < framed.height(); y += cell)
            for (int x = 0; x < framed.width(); x += cell) {
                const QRect square = QRect(x, y, cell, cell) & framed.rect();
                bool held = false;
                for (int v = square.top(); v <= square.bottom() && !held; ++v)
                    for (int u = square.left(); u <= square.right() && !held; ++u)
                        held = framed.pixel(u, v) != 0;
                if (held)
                    framedParts.append(square);
            }
        checkerTexture = upload(checker);
        spreadTexture = upload(spread);
        framedTexture = upload(framed);
        mixTexture = upload(mix);
        frameMixTexture = upload(mix.copy(QRect(QPoint(0, 0), kFrame.size().toSize())));
        sceneTexture = upload(title);
    }
    GLuint upload(const QImage& image)
    {
        QOpenGLFunctions* gl = context.functions();
        GLuint texture = 0;
        gl->glGenTextures(1, &texture);
        gl->glBindTexture(GL_TEXTURE_2D, texture);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         image.constBits());
        return texture;
    }
    KStudio::TextureLayer checker() const
    {
        const QSizeF size = kFrame.size();
        return {checkerTexture, size.toSize(), QRectF(0, size.height(), size.width(), -size.height()), true, QRectF()};
    }
    KStudio::TextureLayer mix() const
    {
        return {mixTexture, kPicture, QRectF(QPointF(0, 0), QSizeF(kPicture)), false, QRectF()};
    }
    // The mix as the engine copies it for the canvas: at the frame's size.
    KStudio::TextureLayer frameMix() const
    {
        const QSizeF size = kFrame.size();
        return {frameMixTexture, size.toSize(), QRectF(QPointF(0, 0), size), false, QRectF()};
    }
    // The part the title draws, as the window finds it when it takes the picture.
    KStudio::TextureLayer scene() const
    {
        return {sceneTexture, kPicture, QRectF(QPointF(0, 0), QSizeF(kPicture)), false, QRectF(400, 860, 1100, 120)};
    }

    // The spread title as the canvas read it from the scene picture in the frame's pass.
    KStudio::TextureLayer spreadTitle() const
    {
        return {spreadTexture, kPicture, QRectF(QPointF(0, 0), QSizeF(kPicture)), false, QRectF(spreadDrawn)};
    }

    QOffscreenSurface surface;
    QOpenGLContext context;
    QRect spreadDrawn;
    QVector<QRect> framedParts;
    GLuint spreadTexture = 0;
    GLuint framedTexture = 0;
    std::unique_ptr<QGLFramebufferObject> target;
    GLuint checkerTexture = 0;
    GLuint mixTexture = 0;
    GLuint frameMixTexture = 0;
    GLuint sceneTexture = 0;
    bool ok = false;
};

const QColor kMargin(40, 40, 40);

void draw(const KStudio::TextureLayer& layer, QPainter* painter)
{
    KStudio::drawTextureInPainter(painter, kFrame, layer.texture, layer.size, layer.source);
}

// Each iteration one picture drawn into the canvas's frame buffer by draw, the driver done.
void paintEach(benchmark::State& state, const std::function<void(const Scene&, QPainter*)>& draw)
{
    Scene scene;
    if (!scene.ok) {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state) {
        QPainter painter(scene.target.get());
        draw(scene, &painter);
        painter.end();
        scene.context.functions()->glFinish();
    }
}

void BM_Separate(benchmark::State& state)
{
    paintEach(state, [](const Scene& scene, QPainter* painter) {
        painter->fillRect(QRect(QPoint(0, 0), kCanvas), kMargin);
        draw(scene.checker(), painter);
        draw(scene.mix(), painter);
        draw(scene.scene(), painter);
    });
}

void BM_Layers(benchmark::State& state)
{
    paintEach(state, [](const Scene& scene, QPainter* painter) {
        const QRegion margins = QRegion(QRect(QPoint(0, 0), kCanvas)) - QRegion(kFrame.toAlignedRect());
        for (const QRect& part : margins)
            painter->fillRect(part, kMargin);
        KStudio::drawLayersInPainter(painter, kFrame, kMargin, scene.checker(), scene.mix(), scene.scene());
    });
}

void BM_OverOpaqueMix(benchmark::State& state)
{
    paintEach(state, [](const Scene& scene, QPainter* painter) {
        KStudio::drawLayersInPainter(painter, kFrame, kMargin, KStudio::TextureLayer(), scene.frameMix(),
                                     scene.scene());
    });
}

void BM_OverOpaqueMixAtItsSize(benchmark::State& state)
{
    paintEach(state, [](const Scene& scene, QPainter* painter) {
        KStudio::drawLayersInPainter(painter, kFrame, kMargin, KStudio::TextureLayer(), scene.mix(), scene.scene());
    });
}

// The canvas over a moving program with a title spread over most of the frame: read from the
// project-sized scene picture in the frame's pass (SpreadTitle), or drawn after the mix from its
// copy at the frame's size, pixel for pixel, where that holds anything (SpreadTitleFromItsCopy).
void BM_SpreadTitle(benchmark::State& state)
{
    paintEach(state, [](const Scene& scene, QPainter* painter) {
        KStudio::drawLayersInPainter(painter, kFrame, kMargin, KStudio::TextureLayer(), scene.mix(),
                                     scene.spreadTitle());
    });
}

void spreadTitleFromItsCopy(benchmark::State& state, bool mixAtFrameSize)
{
    paintEach(state, [mixAtFrameSize](const Scene& scene, QPainter* painter) {
        KStudio::TextureLayer mix = scene.mix();
        if (mixAtFrameSize) {
            mix = scene.frameMix();
            mix.sharp = true;
        }
        KStudio::drawLayersInPainter(painter, kFrame, kMargin, KStudio::TextureLayer(), mix, KStudio::TextureLayer());
        const QSizeF size = kFrame.size();
        KStudio::drawTexturePartsInPainter(painter, kFrame, scene.framedTexture, size.toSize(),
                                           QRectF(QPointF(0, 0), size), scene.framedParts);
    });
}

void BM_SpreadTitleFromItsCopy(benchmark::State& state)
{
    spreadTitleFromItsCopy(state, false);
}

// The same over the mix taken at the frame's size, drawn texel for pixel.
void BM_SpreadTitleFromItsCopyOverTheFramedMix(benchmark::State& state)
{
    spreadTitleFromItsCopy(state, true);
}

// The engine's side of a copy scaled to the frame's size before it is read: the mix's frame
// buffer blitted, filtered, into one of the frame's size.
void BM_ScaleMixToFrame(benchmark::State& state)
{
    Scene scene;
    if (!scene.ok) {
        state.SkipWithError("no GL context");
        return;
    }
    QGLFramebufferObject mix(kPicture, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
    QGLFramebufferObject scaled(kFrame.size().toSize(), QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
    {
        QPainter painter(&mix);
        draw(scene.mix(), &painter);
    }
    for (auto _ : state) {
        QGLFramebufferObject::blitFramebuffer(&scaled, QRect(QPoint(0, 0), scaled.size()), &mix,
                                              QRect(QPoint(0, 0), mix.size()), GL_COLOR_BUFFER_BIT, GL_LINEAR);
        scene.context.functions()->glFinish();
    }
}

// The read of the frame-sized copy: into a pixel buffer (fenced, the driver done), or into the
// process's memory at once.
void readFrame(benchmark::State& state, bool intoBuffer)
{
    Scene scene;
    if (!scene.ok) {
        state.SkipWithError("no GL context");
        return;
    }
    QOpenGLExtraFunctions* gl = scene.context.extraFunctions();
    QGLFramebufferObject scaled(kFrame.size().toSize(), QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
    const QSize size = scaled.size();
    const qint64 bytes = qint64(size.width()) * size.height() * 4;
    GLuint buffer = 0;
    gl->glGenBuffers(1, &buffer);
    gl->glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
    gl->glBufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
    gl->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    std::vector<unsigned char> memory(static_cast<size_t>(bytes), 0);
    for (auto _ : state) {
        gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, scaled.handle());
        if (intoBuffer) {
            gl->glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
            gl->glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            GLsync fence = gl->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            gl->glFlush();
            gl->glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(1000000000));
            gl->glDeleteSync(fence);
            const void* mapped = gl->glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, bytes, GL_MAP_READ_BIT);
            benchmark::DoNotOptimize(mapped);
            gl->glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
            gl->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        } else {
            gl->glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, memory.data());
        }
    }
    gl->glDeleteBuffers(1, &buffer);
}

void BM_ReadIntoPixelBuffer(benchmark::State& state)
{
    readFrame(state, true);
}

void BM_ReadIntoMemory(benchmark::State& state)
{
    readFrame(state, false);
}

// The hand-over of each new picture of the mix from the engine to the canvas: the engine's read
// of its frame buffer (scaled to the frame's size first, or at its own size), the driver done and
// the read published, and the window's upload of it into its texture with the look for what it
// holds. Both sides in one context here (they are two in the program, sharing nothing). A
// picture taken smaller than it was read is taken once the exchange's thread has sampled it down.
void handOver(benchmark::State& state, const QSize& scaledTo, const QSize& takenAt = QSize())
{
    const auto threadSeconds = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    };
    Scene scene;
    if (!scene.ok) {
        state.SkipWithError("no GL context");
        return;
    }
    // The mix fills its frame buffer, opaque all over, as a mix of pictures that fill the frame.
    GLFramebufferObject mix(kPicture, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
    {
        QPainter painter(&mix);
        const KStudio::TextureLayer layer = scene.mix();
        KStudio::drawTextureInPainter(&painter, QRectF(QPointF(0, 0), QSizeF(kPicture)), layer.texture, layer.size,
                                      layer.source);
    }
    KStudio::PictureExchange exchange;
    std::mutex sampledMutex;
    std::condition_variable sampled;
    exchange.onSampled([&] {
        std::lock_guard<std::mutex> lock(sampledMutex);
        sampled.notify_all();
    });
    const bool sampling = !takenAt.isEmpty() && takenAt != kPicture;
    if (sampling)
        exchange.take(takenAt); // the size the window takes pictures at, from the first on
    quint64 serial = 0;
    double engine = 0;
    double window = 0;
    for (auto _ : state) {
        double begun = threadSeconds();
        if (!exchange.offer(&mix, ++serial, QRect(), scaledTo)) {
            state.SkipWithError("no read started");
            break;
        }
        scene.context.functions()->glFinish();
        exchange.collect();
        engine += threadSeconds() - begun;
        if (sampling) {
            exchange.sampleNewest();
            std::unique_lock<std::mutex> lock(sampledMutex);
            if (!sampled.wait_for(lock, std::chrono::seconds(10),
                                  [&] { return exchange.newestFor(takenAt) == serial; })) {
                state.SkipWithError("the picture was not sampled down");
                break;
            }
        }
        begun = threadSeconds();
        KStudio::PictureExchange::Taken taken = exchange.take(takenAt);
        if (taken.isNull() || taken.serial() != serial || !taken.opaque()) {
            state.SkipWithError("the picture read was not taken");
            break;
        }
        scene.context.functions()->glFinish();
        window += threadSeconds() - begun;
    }
    const double pictures = double(std::max<qint64>(state.iterations(), 1));
    state.counters["engine_ms"] = benchmark::Counter(1000.0 * engine / pictures);
    state.counters["window_ms"] = benchmark::Counter(1000.0 * window / pictures);
    exchange.clear();
}

void BM_HandOverAtItsSize(benchmark::State& state)
{
    handOver(state, QSize());
}

void BM_HandOverScaledToFrame(benchmark::State& state)
{
    handOver(state, kFrame.size().toSize());
}

// Read at its own size and sampled down to the frame's on the exchange's own thread.
void BM_HandOverSampledDown(benchmark::State& state)
{
    handOver(state, QSize(), kFrame.size().toSize());
}


void BM_Monitor(benchmark::State& state)
{
    paintEach(state, [](const Scene& scene, QPainter* painter) { draw(scene.mix(), painter); });
}

} // namespace

BENCHMARK(BM_Separate)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_Layers)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_OverOpaqueMix)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_OverOpaqueMixAtItsSize)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_SpreadTitle)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_SpreadTitleFromItsCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_SpreadTitleFromItsCopyOverTheFramedMix)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_ScaleMixToFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_ReadIntoPixelBuffer)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_ReadIntoMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_HandOverAtItsSize)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_HandOverScaledToFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_HandOverSampledDown)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_Monitor)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

int main(int argc, char** argv)
{
    return studiobench::runInGuiApplication(argc, argv);
}
