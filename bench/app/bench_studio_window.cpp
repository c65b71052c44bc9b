// Costs of the studio window on the user-interface thread with a scene of 1,000 rectangles: the
// thumbnail the hidden studio renders while it holds the engine's canvas-change mutex (the
// engine's frames wait for it: it should stay under one 60 Hz frame, 16.7 ms), opening the
// scene in the window, and menu actions on the whole selection (each within 50 ms).
// The window runs standalone on its own engine (Xvfb and Mesa are enough).

#include "app/studio/KinetStudio.h"
#include "bench/app/StudioBench.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/model/PropertyValue.h"
#include "libkinetstudio/undo/UndoManager.h"

#include <QAction>
#include <QElapsedTimer>
#include <QApplication>
#include <QMutexLocker>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

using studiobench::Document;
using studiobench::studio;

// An edit-mode document of one scene holding count rectangles spread over the frame.
Document sceneOf(int count)
{
    Document document = studiobench::sceneDocument(true);
    KStudio::SceneEditor* scene = document->currentScene();
    for (int i = 0; i < count; ++i) {
        studiobench::Properties map =
            studiobench::rectangle(QRectF(-30, -20, 60, 40), QPointF(40 + (i % 40) * 46, 30 + (i / 40) * 40));
        KStudio::BaseEditor* box = document->createEditorObject(scene, "RectangleShape", map, false, true, true);
        studiobench::addKeyframeManager(document.get(), box);
    }
    return document;
}

// The hidden studio's thumbnail, timed with the canvas-change mutex held as the hide holds it.
void BM_HideThumbnailOf1000Objects(benchmark::State& state)
{
    KinetStudio* window = studio();
    Document document = sceneOf(1000);
    KStudio::SceneEditor* scene = document->currentScene();
    QMutex* mutex = KinetEngine::instance()->canvasChangeMutex();
    for (auto _ : state) {
        QMutexLocker lock(mutex);
        scene->setThumbnail(window->sceneThumbnail(scene));
    }
    state.counters["width"] = scene->thumbnail().width();
}
BENCHMARK(BM_HideThumbnailOf1000Objects)->Unit(benchmark::kMillisecond)->Iterations(20);

// The window showing a document of 1,000 objects (canvas scene, panels, guides, fit).
void BM_OpenSceneOf1000Objects(benchmark::State& state)
{
    KinetStudio* window = studio();
    KStudio::SceneManager* own = window->sceneManager();
    const QUrl own_url = window->sceneUrl();
    Document document = sceneOf(1000);
    for (auto _ : state) {
        window->openScene(document.get(), QUrl::fromLocalFile("/tmp/bench.ksprj"));
        state.PauseTiming();
        window->openScene(own, own_url);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenSceneOf1000Objects)->Unit(benchmark::kMillisecond)->Iterations(20);

// Menu actions on 1,000 selected objects: "&Visible" off (hiding deselects them), "&Visible"
// on again over the same selection, and Undo of a move of all of them; each with the events it
// posts handled. Reported per action.
void BM_MenuActionsOn1000SelectedObjects(benchmark::State& state)
{
    KinetStudio* window = studio();
    KStudio::SceneManager* own = window->sceneManager();
    const QUrl ownUrl = window->sceneUrl();
    Document document = sceneOf(1000);
    KStudio::SceneEditor* scene = document->currentScene();
    window->openScene(document.get(), QUrl());
    QList<KStudio::BaseEditor*> all;
    for (KStudio::BaseLayer* layer : scene->children(KStudio::AnimationTypes(1)))
        if (auto* object = dynamic_cast<KStudio::BaseEditor*>(layer))
            if (object->isDisplayType())
                all << object;
    KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    const auto timed = [&](QAction* action, double* slowest) {
        QElapsedTimer clock;
        clock.start();
        action->trigger();
        QCoreApplication::processEvents();
        *slowest = std::max(*slowest, clock.nsecsElapsed() / 1e6);
    };
    double hide = 0, show = 0, undoMove = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene->getSelection()->setSelection(all);
        undo->beginCollection("Move Object");
        for (KStudio::BaseEditor* object : all)
            static_cast<KStudio::NodeEditor*>(object)->setPosition(QPointF(100, 100));
        undo->endCollection(true, false);
        state.ResumeTiming();
        timed(window->actionVisible, &hide);
        state.PauseTiming();
        scene->getSelection()->setSelection(all);
        state.ResumeTiming();
        timed(window->actionVisible, &show);
        timed(window->actionUndo, &undoMove);
    }
    state.counters["slowest_hide_ms"] = hide;
    state.counters["slowest_show_ms"] = show;
    state.counters["slowest_undo_ms"] = undoMove;
    window->openScene(own, ownUrl);
}
BENCHMARK(BM_MenuActionsOn1000SelectedObjects)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    return studiobench::runBenchmarks(argc, argv);
}
