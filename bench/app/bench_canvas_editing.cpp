// Editing on the studio canvas over a busy scene, as user-interface time: a rubber band over
// 1,000 objects (each pointer move, and the whole band from press to release), moving 1,000
// selected objects with an arrow key, aligning 1,000 objects, and turning a text of 200
// characters into shapes. A band or move should answer within 50 ms. Runs under Xvfb with Mesa,
// the standalone studio's engine rendering the scene meanwhile.

#include "app/studio/KinetStudio.h"
#include "app/studio/canvas/GraphicsView.h"
#include "bench/app/StudioBench.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/TextEditor.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libkinetengine/engine/KinetEngine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMutexLocker>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

// The shown studio at 100 % on a scene of 1,000 rectangles 40 x 20 in rows of 40.
KinetStudio* busyStudio()
{
    // Lives for the whole process, as the window does, so the benchmarks here share one scene, and
    // what one leaves behind (moved or aligned objects, a selection) the next one finds.
    static bool filled = false;
    KinetStudio* studio = studiobench::studio(true);
    if (!filled) {
        filled = true;
        QMutexLocker lock(KinetEngine::instance()->canvasChangeMutex());
        KStudio::SceneManager* document = studio->sceneManager();
        KStudio::SceneEditor* scene = document->currentScene();
        for (int i = 0; i < 1000; ++i) {
            // Each rectangle is centred on its position. Columns step by 46 and rows by 40,
            // leaving gaps of 6 and 20; the last one, i = 999, is in column 39, row 24, at (1834,
            // 1000), still inside a 1920 x 1080 scene.
            studiobench::Properties map =
                studiobench::rectangle(QRectF(-20, -10, 40, 20), QPointF(40 + (i % 40) * 46, 40 + (i / 40) * 40));
            if (KStudio::BaseEditor* object = document->createEditorObject(scene, "RectangleShape", map, false, true, true))
                studiobench::addKeyframeManager(document, object);
        }
        // Given back before events run: kept to the end of the block, it would hold up the engine
        // for the whole settling second.
        lock.unlock();
        GraphicsView* view = studio->graphicsView();
        view->setFitZoom(false);
        view->setZoom(100);
        view->centerOn(QPointF(600, 400));
        QElapsedTimer settle;
        settle.start();
        // Lets the repaints and layout work queued by the fill run now, so they don't land in the
        // first measurement.
        while (settle.elapsed() < 1000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return studio;
}

// Takes no lock itself: callers hold the canvas-change mutex while it walks the scene. Children
// that are not BaseEditor objects are left out.
QList<KStudio::BaseEditor*> allObjects(KinetStudio* studio)
{
    QList<KStudio::BaseEditor*> objects;
    for (KStudio::BaseLayer* child : studio->sceneManager()->currentScene()->displayChildren())
        if (auto* object = dynamic_cast<KStudio::BaseEditor*>(child))
            objects << object;
    return objects;
}

// Delivers the event synchronously, so a clock around the call covers its handling but not a
// repaint that is only queued. button is the one that changed, held those down afterwards: a drag
// move has no button but the left one held, a release the reverse.
void send(GraphicsView* view, QEvent::Type type, const QPoint& pos, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, pos, view->viewport()->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &event);
}

void BM_BandOverAThousandObjects(benchmark::State& state)
{
    KinetStudio* studio = busyStudio();
    GraphicsView* view = studio->graphicsView();
    view->setSelectTool(ToolSelect);
    // The first rectangle's corner is at (20, 30), so a press at (10, 10) misses it and can begin
    // a band instead of dragging an object.
    const QPoint from = view->mapFromScene(QPointF(10, 10)) + QPoint(0, 0);
    const QPoint to = view->viewport()->rect().bottomRight() - QPoint(10, 10);
    std::vector<double> moves;
    for (auto _ : state) {
        {
            // The lock ends with this block, before the clock starts: neither waiting for the
            // mutex nor clearing the old selection is timed, and the engine may render during the
            // band.
            QMutexLocker lock(KinetEngine::instance()->canvasChangeMutex());
            studio->sceneManager()->getSelection()->clearSelection();
        }
        QElapsedTimer clock;
        clock.start();
        send(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= 10; ++step) {
            QElapsedTimer move;
            move.start();
            // Tenths of the way, rounded to whole pixels; step 10 lands exactly on the point where
            // the button is released.
            send(view, QEvent::MouseMove, from + (to - from) * step / 10, Qt::NoButton, Qt::LeftButton);
            moves.push_back(move.nsecsElapsed() / 1e6);
        }
        send(view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
    std::sort(moves.begin(), moves.end());
    // Five bands of ten moves give 50 samples; after sorting, index 25 is the median and the last
    // one the slowest.
    state.counters["move_median_ms"] = moves[moves.size() / 2];
    state.counters["move_slowest_ms"] = moves.back();
    state.counters["selected"] = studio->sceneManager()->getSelection()->getSelection().size();
}
BENCHMARK(BM_BandOverAThousandObjects)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ArrowKeyMovesAThousandObjects(benchmark::State& state)
{
    KinetStudio* studio = busyStudio();
    GraphicsView* view = studio->graphicsView();
    view->setSelectTool(ToolSelect);
    {
        QMutexLocker lock(KinetEngine::instance()->canvasChangeMutex());
        studio->sceneManager()->getSelection()->setSelection(allObjects(studio));
    }
    // Direction alternates, so the ten presses make five steps each way and the objects don't
    // drift across the scene.
    bool right = true;
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, right ? Qt::Key_Right : Qt::Key_Left, Qt::ControlModifier);
        QElapsedTimer clock;
        clock.start();
        // Sent straight to the view, so the key arrives whether or not the window has keyboard
        // focus.
        QApplication::sendEvent(view, &press);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        right = !right;
    }
    state.counters["objects"] = studio->sceneManager()->getSelection()->getSelection().size();
}
BENCHMARK(BM_ArrowKeyMovesAThousandObjects)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_AlignAThousandObjects(benchmark::State& state)
{
    KinetStudio* studio = busyStudio();
    GraphicsView* view = studio->graphicsView();
    {
        QMutexLocker lock(KinetEngine::instance()->canvasChangeMutex());
        studio->sceneManager()->getSelection()->setSelection(allObjects(studio));
    }
    // Alternating edges gives every pass objects to move; repeating one edge would find them
    // already aligned.
    bool top = true;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        if (top)
            view->itemTop();
        else
            view->itemBottom();
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        top = !top;
    }
}
BENCHMARK(BM_AlignAThousandObjects)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_TextOfTwoHundredCharactersToShapes(benchmark::State& state)
{
    KinetStudio* studio = busyStudio();
    GraphicsView* view = studio->graphicsView();
    KStudio::SceneManager* document = studio->sceneManager();
    KStudio::SceneEditor* scene = document->currentScene();
    KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    QString words;
    while (words.size() < 200)
        words += QStringLiteral("Lower third ");
    // Seventeen repeats of the 12 characters make 204, cut here to exactly 200.
    words.truncate(200);
    studiobench::Properties map;
    map.insert("init", KStudio::PropertyValue{KStudio::PT_STRING, QString(), QString()});
    map.insert("displayType", KStudio::PropertyValue{KStudio::PT_BOOL, true, QString()});
    map.insert("position", KStudio::PropertyValue{KStudio::PT_POINT, QPointF(200, 900), QString()});
    for (auto _ : state) {
        // The engine's thread walks the scene every frame: changes only under its mutex.
        QMutexLocker lock(KinetEngine::instance()->canvasChangeMutex());
        // A fresh copy for each pass, so map stays as built whatever creation does with its
        // argument.
        studiobench::Properties values = map;
        auto* text = dynamic_cast<KStudio::TextEditor*>(document->createEditorObject(scene, "Text", values, true, true, true));
        if (!text) {
            state.SkipWithError("no text object");
            break;
        }
        text->setPlainText(words);
        // Kept because the text is looked up again after the undo, when the old pointer may no
        // longer be the object in the scene.
        const QString name = text->name();
        // convertToPath() takes no argument: it works on what is selected.
        scene->getSelection()->setSelection(text);
        QElapsedTimer clock;
        clock.start();
        view->convertToPath();
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        undo->undo(); // the text back, the shapes gone
        // Removes the restored text, so each pass starts with the same scene and texts don't pile
        // up.
        if (KStudio::BaseEditor* back = document->findObjectName(name, 0))
            document->destroyEditorObject(back, false);
    }
    state.counters["characters"] = 200;
}
BENCHMARK(BM_TextOfTwoHundredCharactersToShapes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

// The studio is made by the first benchmark that asks for it, when the application already exists.
int main(int argc, char** argv)
{
    return studiobench::runBenchmarks(argc, argv);
}
