// The studio's lists on the user-interface thread: loading 100 list items of pictures, the scene
// list's icon refresh after a canvas draw (the canvas reduced on the graphics card, the small
// buffer read back; under 1 ms), and one hover scrub step on a 1080p clip (the running decode
// cancelled, the next one started on the item's worker; within 5 ms). Runs under Xvfb with Mesa.

#include "BenchApp.h"
#include "StudioBench.h"

#include "app/studio/KinetStudioForm.h"
#include "app/studio/canvas/GraphicsView.h"
#include "app/studio/library/MovieItem.h"
#include "app/studio/library/SceneListView.h"
#include "libcommon/gl/GLWrappers.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/TextureManager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QGLWidget>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// 100 pictures of 640 x 360 with a corner mark, written once.
QStringList pictures()
{
    static QStringList made;
    if (made.isEmpty())
        for (int i = 0; i < 100; ++i) {
            QImage image(640, 360, QImage::Format_RGB32);
            image.fill(QColor::fromHsv((i * 37) % 360, 200, 200));
            QPainter(&image).fillRect(0, 0, 160, 90, Qt::white);
            const QString path = scratch().filePath(QStringLiteral("picture%1.png").arg(i));
            image.save(path);
            made << path;
        }
    return made;
}

// A 10 s 1080p clip with B-frames, made once by the ffmpeg tool.
QString clip1080()
{
    static QString path;
    if (path.isEmpty()) {
        const QString file = scratch().filePath(QStringLiteral("clip1080.mp4"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-y", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=10",
                      "-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", "veryfast", "-bf", "2", "-g", "60", file});
        if (ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0)
            path = file;
    }
    return path;
}

void BM_LoadListItems(benchmark::State& state)
{
    const QStringList files = pictures();
    QListWidget list;
    list.setIconSize(QSize(96, 54));
    for (auto _ : state) {
        for (const QString& file : files) {
            auto* item = new MovieItem;
            if (item->load(file, nullptr, QSize(96, 54), list.font(), false, 960))
                list.addItem(item);
            else
                delete item;
        }
        state.PauseTiming();
        if (list.count() != files.size())
            state.SkipWithError("a picture did not load");
        list.clear();
        state.ResumeTiming();
    }
    state.counters["items"] = double(files.size());
}
BENCHMARK(BM_LoadListItems)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SceneIconRefresh(benchmark::State& state)
{
    KinetStudio* studio = studiobench::studio(true);
    SceneListView* scenes = studio->form()->sceneListView;
    TextureManager* textures = KinetEngine::instance() ? KinetEngine::instance()->textureManager() : nullptr;
    QGLWidget* canvas = studio->graphicsView()->viewportWidget();
    // The canvas has drawn at least once, and its copy for the icons exists.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    GLFramebufferObject* drawn = textures ? textures->sceneFbo() : nullptr;
    if (!drawn || !canvas || !scenes->list()->currentItem()) {
        state.SkipWithError("no canvas drawn");
        return;
    }
    canvas->makeCurrent();
    for (auto _ : state) {
        // What one icon refresh costs: the reduction, then the read-back of the small copy (the
        // icon itself is made again only when the picture changed).
        scenes->thumbnail(drawn);
        scenes->createIcon(scenes->documentGeneration());
    }
}
BENCHMARK(BM_SceneIconRefresh)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_HoverScrubStep(benchmark::State& state)
{
    const QString clip = clip1080();
    MovieItem item;
    if (clip.isEmpty() || !item.load(clip, nullptr, QSize(140, 78), QFont(), true, 960)) {
        state.SkipWithError("no 1080p clip");
        return;
    }
    item.seek(0);
    int percent = 0;
    for (auto _ : state) {
        // A pointer move over the entry: the next share of the clip.
        percent = (percent + 7) % 100;
        item.seek(percent);
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    item.stop();
}
BENCHMARK(BM_HoverScrubStep)->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace

int main(int argc, char** argv)
{
    return studiobench::runBenchmarks(argc, argv);
}
