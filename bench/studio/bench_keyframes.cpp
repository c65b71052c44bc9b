// Keyframe costs: moving one point of a movement path of 100 Position keyframes (the keyframe's
// write-back, the path rebuilt and every segment sampled again; target: under 16 ms, one frame
// of dragging), the same point dragged on the canvas with the path tool and snapping (one move
// event: snap, move, write-back into every keyframe, sampling; target: under 16 ms), and keying a
// channel of an object that already holds 1,000 keyframes.
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/keyframe/ChannelEditors.h"
#include "libkinetstudio/keyframe/KeyframeManagerEditor.h"
#include "libkinetstudio/canvas/view/ViewConverter.h"
#include "libkinetstudio/undo/UndoManager.h"

#include "StudioBench.h"

#include <QApplication>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>

using namespace KStudio;

namespace {

// The host's canvas with a grid of 80 and every kind of snapping on.
struct BenchCanvas : studiobench::Canvas {
    BenchCanvas() : Canvas(true) {}
};

// A scene holding one group, with a keyframe manager created as the group's child. The view
// manager is passed in and not owned, so a caller that supplies one must declare it before this
// object, as the drag benchmark does.
struct AnimatedGroup {
    explicit AnimatedGroup(IViewManager* canvas = nullptr)
    {
        // Set before the document is created, so the view manager, or null when none is given, is
        // already in place when the objects are made.
        library.setViewManager(canvas);
        doc = SceneManager::createSceneManager(true);
        library.setSceneManager(doc);
        scene = doc->createScene(false, true, QSizeF(1920, 1080));
        doc->setCurrentScene(scene);
        doc->afterLoadScene();
        QMap<QString, PropertyValue> map;
        map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        group = dynamic_cast<NodeEditor*>(doc->createEditorObject(scene, "Group", map, false, true, true));
        QMap<QString, PropertyValue> container;
        container.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        keyframes = dynamic_cast<KeyframeManagerEditor*>(
            doc->createEditorObject(group, "KeyframeManager", container, false, true, true));
    }
    ~AnimatedGroup()
    {
        library.setSceneManager(nullptr);
        SceneManager::destorySceneManager(doc);
    }
    // addKeyframe takes no frame number, so the scene is moved to the frame first. The scene stays
    // there afterwards, which the keying benchmark uses when it removes the keyframe again.
    void key(int type, int frame)
    {
        scene->setCurrentSceneFrame(frame);
        group->addKeyframe(type, true);
    }
    LibKinetStudio library;
    SceneManager* doc = nullptr;
    SceneEditor* scene = nullptr;
    NodeEditor* group = nullptr;
    KeyframeManagerEditor* keyframes = nullptr;
};

// Keys positions at frames 0, 3, 6 up to 297, then moves one point in the middle, so the path has
// neighbours on both sides of the change.
void BM_MovePointOfHundredKeyframePath(benchmark::State& state)
{
    AnimatedGroup a;
    for (int i = 0; i < 100; ++i) {
        a.group->setPosition(QPointF(i * 10, (i % 7) * 20));
        a.key(305, i * 3);
    }
    // Index 50 was keyed at (500, 20), since 50 % 7 is 1. The static_cast is unchecked and relies
    // on the 305 list holding PositionEditor objects.
    auto* dragged = static_cast<PositionEditor*>(a.group->keyframes(305)[50]);
    double step = 0;
    for (auto _ : state) {
        // A new x on each pass keeps the move from repeating the position already set.
        step += 1;
        dragged->setPosition(QPointF(500 + step, 300));
        benchmark::DoNotOptimize(a.keyframes->kinetPaths().size());
    }
    state.counters["segments"] = double(a.keyframes->kinetPaths().size());
}

// Delivers the event straight to the item, with no search for what lies under the pointer. The
// item must already be in a scene. The same point is given as item and scene position, so callers
// need coordinates where the two agree.
void send(QGraphicsItem* item, QEvent::Type type, const QPointF& p, Qt::MouseButtons buttons)
{
    QGraphicsSceneMouseEvent event(type);
    event.setPos(p);
    event.setScenePos(p);
    // Qt reports no causing button for a move. The buttons held down travel separately in
    // setButtons, which is how a move is recognised as a drag.
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(buttons);
    item->scene()->sendEvent(item, &event);
}

// Plays a whole gesture: select, hover, press, many moves, release. Only the moves are timed, and
// the press has to come first for them to count as dragging.
void BM_DragPointOfHundredKeyframePath(benchmark::State& state)
{
    BenchCanvas canvas;
    AnimatedGroup a(&canvas);
    for (int i = 0; i < 100; ++i) {
        a.group->setPosition(QPointF(i * 10, (i % 7) * 20));
        a.key(305, i * 3);
    }
    a.group->setSelected(true);
    // The point keyed at index 50, which works out to (500, 20). The press must land on it, so
    // this has to follow the formula in the loop above.
    const QPointF start(500, (50 % 7) * 20);
    QGraphicsSceneHoverEvent hover(QEvent::GraphicsSceneHoverMove);
    hover.setPos(start);
    a.keyframes->scene()->sendEvent(a.keyframes, &hover);
    send(a.keyframes, QEvent::GraphicsSceneMousePress, start, Qt::LeftButton);
    double step = 0;
    for (auto _ : state) {
        step += 1;
        // The x offset runs through 1 to 36 and then 0, so successive moves differ while the point
        // stays near its place. The fixed 25 in y keeps the target off the start even when the x
        // offset is 0.
        send(a.keyframes, QEvent::GraphicsSceneMouseMove, start + QPointF(std::fmod(step, 37), 25), Qt::LeftButton);
        benchmark::DoNotOptimize(a.keyframes->kinetPaths().size());
    }
    send(a.keyframes, QEvent::GraphicsSceneMouseRelease, start, Qt::NoButton);
    state.counters["segments"] = double(a.keyframes->kinetPaths().size());
    // Shows that the gesture took hold: 0 means the point still lies at the start, and the timed
    // moves dragged nothing.
    state.counters["moved"] = static_cast<PositionEditor*>(a.group->keyframes(305)[50])->position() != start;
}

// The 1,000 keyframes lie on even frames from 0 to 1998 and the timed ones go on odd frames, so
// each is a new keyframe and not a second one on an occupied frame. From the 1,001st iteration, at
// frame 2001, they fall after the last one.
void BM_KeyAnObjectHoldingThousandKeyframes(benchmark::State& state)
{
    AnimatedGroup a;
    for (int i = 0; i < 1000; ++i)
        a.key(306, i * 2);
    int frame = 1;
    for (auto _ : state) {
        a.key(306, frame);
        // Removing the keyframe brings the object back to 1,000 and clearing the history stops it
        // from growing, so each iteration starts from the same state. The clock is stopped so that
        // neither is counted.
        state.PauseTiming();
        a.group->removeKeyframe(306);
        UndoManager::instance()->clear();
        state.ResumeTiming();
        frame += 2;
    }
}

} // namespace

BENCHMARK(BM_MovePointOfHundredKeyframePath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragPointOfHundredKeyframePath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyAnObjectHoldingThousandKeyframes)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Has to precede QApplication, which picks its platform when constructed. Running offscreen
    // lets these cases work without a display.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv); // the scenes' graphics scenes need an application
    GraphicsScene::setCanvasSize(QSize(1920, 1080));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
