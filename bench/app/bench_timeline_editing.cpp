// Costs of editing in the studio timeline's track area on the user-interface thread, as the
// pointer and keys reach it: one step of a track drag with 100 selected objects (their tracks
// moved, the scene rendered at its frame, the area repainted; within 50 ms), one move of a rubber
// band over 1,000 keyframes (selection and repaint within one 60 Hz frame, 16.7 ms), and Delete
// with 500 selected keyframes (within 50 ms). The window runs standalone on its own engine.

#include "app/studio/KinetStudio.h"
#include "app/studio/KinetStudioForm.h"
#include "app/studio/timeline/TimeLine.h"
#include "app/studio/timeline/TimeLineTrack.h"
#include "bench/app/StudioBench.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/undo/UndoManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

using studiobench::Document;

KinetStudio* studio()
{
    return studiobench::studio(true);
}

// An edit-mode document of count rectangles with tracks over frames 0..trackEnd, each keyed on
// Position at keys frames spaced 10 apart from 0.
Document sceneOf(int count, int keys, int trackEnd)
{
    Document document = studiobench::sceneDocument(true);
    KStudio::SceneEditor* scene = document->currentScene();
    std::vector<KStudio::BaseEditor*> boxes;
    for (int i = 0; i < count; ++i) {
        studiobench::Properties map =
            studiobench::rectangle(QRectF(-30, -20, 60, 40), QPointF(40 + (i % 40) * 46, 30 + (i / 40) * 40));
        KStudio::BaseEditor* box = document->createEditorObject(scene, "RectangleShape", map, false, true, true);
        studiobench::addKeyframeManager(document.get(), box);
        box->setEndFrame(trackEnd);
        boxes.push_back(box);
    }
    for (int k = 0; k < keys; ++k) {
        scene->setCurrentSceneFrame(10 * k);
        for (KStudio::BaseEditor* box : boxes)
            box->addKeyframe(305, true);
    }
    scene->setCurrentSceneFrame(0);
    return document;
}

void send(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Opens the document in the window for the benchmark and gives the window its own back after.
class Opened {
public:
    explicit Opened(Document document) : m_document(std::move(document))
    {
        KinetStudio* window = studio();
        m_own = window->sceneManager();
        m_ownUrl = window->sceneUrl();
        window->openScene(m_document.get(), QUrl());
        tracks = window->form()->timeline->trackArea();
        QCoreApplication::processEvents();
        tracks->repaint();
    }
    ~Opened() { studio()->openScene(m_own, m_ownUrl); }
    KStudio::SceneEditor* scene() const { return m_document->currentScene(); }
    TimeLineTrack* tracks = nullptr;

private:
    Document m_document;
    KStudio::SceneManager* m_own = nullptr;
    QUrl m_ownUrl;
};

void BM_TrackDragStepWith100SelectedObjects(benchmark::State& state)
{
    Opened opened(sceneOf(100, 3, 149));
    TimeLineTrack* tracks = opened.tracks;
    for (KStudio::BaseLayer* object : opened.scene()->children(KStudio::AnimationAll))
        object->setSelected(true);
    const TimeLineTrack::DrawTrack first = tracks->drawTracks().first();
    const int y = first.barRect.center().y();
    send(tracks, QEvent::MouseButtonPress, QPoint(tracks->getFrameX(30), y), Qt::LeftButton);
    int frame = 30;
    double slowest = 0;
    for (auto _ : state) {
        frame = frame == 30 ? 31 : 30;
        QElapsedTimer clock;
        clock.start();
        send(tracks, QEvent::MouseMove, QPoint(tracks->getFrameX(frame), y), Qt::LeftButton);
        tracks->repaint();
        slowest = std::max(slowest, clock.nsecsElapsed() / 1e6);
    }
    send(tracks, QEvent::MouseButtonRelease, QPoint(tracks->getFrameX(frame), y), Qt::NoButton);
    state.counters["objects"] = 100;
    state.counters["slowest_ms"] = slowest;
    state.counters["target_ms"] = 50;
}
BENCHMARK(BM_TrackDragStepWith100SelectedObjects)->Unit(benchmark::kMillisecond)->Iterations(60);

// state.range(0): 0 the band's edge swept one frame per move across the keys and back (a
// column of 100 keys flips every tenth move), 1 every move flipping 500 keys at once.
void BM_RubberBandMoveOver1000Keys(benchmark::State& state)
{
    // 100 rows of 10 keys on tracks ending at frame 100: the band starts beside a track.
    Opened opened(sceneOf(100, 10, 100));
    TimeLineTrack* tracks = opened.tracks;
    const QList<TimeLineTrack::DrawTrack> rows = tracks->drawTracks();
    const QPoint from(tracks->getFrameX(130), rows.first().rowRect.center().y());
    const int bottom = rows.last().rowRect.bottom();
    const bool jumps = state.range(0) == 1;
    send(tracks, QEvent::MouseButtonPress, from, Qt::LeftButton);
    int frame = 100;
    int step = -1;
    double slowest = 0;
    for (auto _ : state) {
        if (jumps) {
            frame = frame == 0 ? 45 : 0;
        } else {
            if (frame + step < 0 || frame + step > 100)
                step = -step;
            frame += step;
        }
        const QPoint to(tracks->getFrameX(frame) - 8, bottom);
        QElapsedTimer clock;
        clock.start();
        send(tracks, QEvent::MouseMove, to, Qt::LeftButton);
        tracks->repaint();
        slowest = std::max(slowest, clock.nsecsElapsed() / 1e6);
    }
    send(tracks, QEvent::MouseButtonRelease, from, Qt::NoButton);
    state.counters["keys"] = 1000;
    state.counters["slowest_ms"] = slowest;
    state.counters["target_ms"] = 16.7;
}
BENCHMARK(BM_RubberBandMoveOver1000Keys)->Arg(0)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RubberBandMoveOver1000Keys)->Arg(1)->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_DeleteOf500SelectedKeys(benchmark::State& state)
{
    Opened opened(sceneOf(50, 10, 149));
    TimeLineTrack* tracks = opened.tracks;
    KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    double slowest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (KStudio::BaseLayer* object : opened.scene()->children(KStudio::AnimationAll))
            for (KStudio::BaseLayer* key : object->keyframes(1, false))
                key->setSelected(true);
        tracks->repaint();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(tracks, &press);
        tracks->repaint();
        slowest = std::max(slowest, clock.nsecsElapsed() / 1e6);
        state.PauseTiming();
        if (undo)
            undo->undo();
        state.ResumeTiming();
    }
    state.counters["keys"] = 500;
    state.counters["slowest_ms"] = slowest;
    state.counters["target_ms"] = 50;
}
BENCHMARK(BM_DeleteOf500SelectedKeys)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return studiobench::runBenchmarks(argc, argv);
}
