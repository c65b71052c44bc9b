// Costs of the studio's off-screen export on the user-interface thread (llvmpipe under Xvfb,
// 8 samples asked for, clamped to the driver's 4): one frame of a scene of 50 rectangles
// painted, resolved and read back at 320 x 180 and at 1920 x 1080, counted as frames per second
// over 90 frames; and a whole 90-frame preview movie at 384 x 216 made from a saved scene.
// The window runs standalone on its own engine, whose hidden context the export draws in.

#include "app/studio/KinetStudio.h"
#include "bench/app/StudioBench.h"
#include "app/studio/dialogs/MakeMovie.h"
#include "app/studio/render/SceneFrameRender.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/model/PropertyValue.h"

#include <QApplication>

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using studiobench::Document;
using studiobench::studio;

// A play-only document of one 90-frame scene of count rectangles over the frame.
Document sceneOf(int count)
{
    Document document = studiobench::sceneDocument(false);
    KStudio::SceneEditor* scene = document->currentScene();
    scene->setDuration(90);
    const studiobench::Properties lasting{{"endFrame", KStudio::PropertyValue{KStudio::PT_INT, 89, QString()}}};
    for (int i = 0; i < count; ++i) {
        studiobench::Properties map =
            studiobench::rectangle(QRectF(-60, -40, 120, 80), QPointF(80 + (i % 10) * 180, 60 + (i / 10) * 200), lasting);
        document->createEditorObject(scene, "RectangleShape", map, false, true, true);
    }
    return document;
}

void BM_ExportFrames(benchmark::State& state)
{
    studio();
    const QSize size(int(state.range(0)), int(state.range(1)));
    Document document = sceneOf(50);
    KStudio::SceneEditor* scene = document->currentScene();
    if (!makeStudioContextCurrent()) {
        state.SkipWithError("no studio context");
        return;
    }
    auto render = std::make_unique<SceneFrameRender>(size);
    if (!render->isValid()) {
        state.SkipWithError("no frame buffers");
        return;
    }
    std::vector<unsigned char> buffer(size_t(size.width()) * size.height() * 4);
    for (auto _ : state) {
        for (int f = 0; f < 90; ++f) {
            render->paint(scene, f, true, true);
            render->readBack(buffer.data());
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["fps"] = benchmark::Counter(90.0 * state.iterations(), benchmark::Counter::kIsRate);
    render.reset();
}
BENCHMARK(BM_ExportFrames)->Args({320, 180})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreviewMovie90Frames(benchmark::State& state)
{
    KinetStudio* window = studio();
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("bench.ksprj");
    Document document = sceneOf(50);
    if (!document->saveScene(path)) {
        state.SkipWithError("scene not saved");
        return;
    }
    // The preview follows the studio scene's length: 90 frames, one each.
    window->sceneManager()->currentScene()->setDuration(90);
    for (auto _ : state) {
        MakeMovie maker(nullptr);
        if (!maker.makeMovie(path, QSize(384, 216))) {
            state.SkipWithError("no preview");
            return;
        }
    }
    state.counters["fps"] = benchmark::Counter(90.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PreviewMovie90Frames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return studiobench::runBenchmarks(argc, argv);
}
