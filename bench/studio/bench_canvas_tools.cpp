// Canvas tool costs at pointer rates of 125-1000 Hz (target: one step under 1 ms):
// - a path-tool hover over a path of 1,000 curved segments, where every segment near the pointer
//   is searched for its nearest point;
// - a snapped node drag with 500 objects on the canvas: the grid, guide-line and orthogonal
//   strategies with the six edge guides of every object, then the node move;
// - select-all and a selection drag step over 2,000 characters (the position search and the
//   highlight's band union; target: under one 60 Hz frame, 16 ms).
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/shapes/TextShape.h"
#include "libkinetstudio/tools/base/PointerEvent.h"
#include "libkinetstudio/canvas/view/ViewConverter.h"
#include "libkinetstudio/tools/path/PathTool.h"
#include "libkinetstudio/tools/path/PathToolSelection.h"
#include "libkinetstudio/tools/snapping/SnapGuide.h"
#include "libkinetstudio/tools/text/TextTool.h"
#include "StudioBench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsSceneMouseEvent>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

using namespace KStudio;

namespace {

// Every canvas here snaps to the grid and to guides.
struct BenchCanvas : studiobench::Canvas {
    BenchCanvas() : studiobench::Canvas(true) {}
};

void hover(PathTool& tool, const QPointF& p)
{
    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseMove);
    event.setPos(p);
    PointerEvent pointer(&event, p);
    tool.mouseMoveEvent(&pointer, true);
}

void BM_PathToolHover(benchmark::State& state)
{
    // A wave of 1,000 cubic segments, 4 units apart, folded into rows so many lie near each other.
    PathShape path;
    path.moveTo(QPointF(0, 0));
    for (int i = 1; i <= 1000; ++i) {
        const double x = (i % 250) * 4.0;
        const double y = (i / 250) * 3.0;
        path.curveTo(QPointF(x - 3, y + 2), QPointF(x - 1, y - 2), QPointF(x, y));
    }
    BenchCanvas canvas;
    PathTool tool(&canvas);
    tool.activate(ToolBase::NormalActivation, {&path});
    int step = 0;
    int hits = 0;
    for (auto _ : state) {
        const double x = 2 + (step % 997) * 1.003;
        const double y = 1.5 + (step / 997 % 3) * 3.0;
        ++step;
        hover(tool, QPointF(x, y));
        hits += tool.activeSegment() || tool.activeHandle() ? 1 : 0;
    }
    state.counters["hit_share"] = state.iterations() ? double(hits) / double(state.iterations()) : 0;
}
BENCHMARK(BM_PathToolHover)->Unit(benchmark::kMicrosecond);

void BM_SnappedPointDrag(benchmark::State& state)
{
    studiobench::Studio studio(true);
    SceneManager* doc = studio.doc;
    BaseEditor* dragged = nullptr;
    for (int i = 0; i < 501; ++i) {
        QMap<QString, PropertyValue> map;
        map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        BaseEditor* e = doc->createEditorObject(nullptr, "Shape", map, false, true, false);
        e->setPos(QPointF((i * 37) % 1800, (i * 53) % 1000));
        e->setBaseRect(QRectF(0, 0, 40 + i % 50, 30 + i % 40));
        if (i == 0) {
            e->setSelected(true);
            dragged = e;
        }
    }
    PathShape path;
    path.moveTo(QPointF(0, 0));
    path.lineTo(QPointF(100, 0));
    path.lineTo(QPointF(100, 100));
    PathTool tool(&studio.canvas);
    tool.activate(ToolBase::NormalActivation, {&path});
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setButton(Qt::LeftButton);
    press.setPos(QPointF(100, 0));
    PointerEvent pressed(&press, QPointF(100, 0));
    hover(tool, QPointF(100, 0));
    tool.mousePressEvent(&pressed);
    tool.pointSelectionChanged();
    SnapGuide* guide = studio.canvas.snapGuide();
    const SnapGuide::Strategies strategies = SnapGuide::SnapGuideLine | SnapGuide::SnapGrid | SnapGuide::SnapOrthogonal;
    int step = 0;
    for (auto _ : state) {
        const QPointF p(100 + (step % 900), 7 + (step % 500));
        ++step;
        const QPointF snapped = guide->snap(dragged, p, Qt::NoModifier, strategies);
        QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
        move.setButtons(Qt::LeftButton);
        move.setPos(snapped);
        PointerEvent pointer(&move, snapped);
        tool.mouseMoveEvent(&pointer, true);
    }
    state.counters["objects"] = GraphicsScene::unSelectedLayers(studio.scene).size();
}
BENCHMARK(BM_SnappedPointDrag)->Unit(benchmark::kMicrosecond);

void BM_TextSelectionDragStep(benchmark::State& state)
{
    TextShape text;
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(24);
    QList<TextRange> lines;
    for (int l = 0; l < 40; ++l) {
        QList<Text::CharFormat> formats;
        for (int c = 0; c < 50; ++c)
            formats << TextRange::makeFormat(QString(QChar('a' + (l + c) % 26)), font, FillStyle(), StrokeStyle(),
                                             QVector3D(), 0, 0);
        lines << TextRange(formats);
    }
    text.clear();
    text.insertText(0, lines);
    BenchCanvas canvas;
    TextTool tool(&canvas);
    tool.activate(ToolBase::NormalActivation, {&text});
    auto* selection = static_cast<TextToolSelection*>(tool.selection());
    int step = 0;
    double searchNs = 0;
    double highlightNs = 0;
    for (auto _ : state) {
        // One drag step: the position under the mouse, the span and its highlight.
        const QPointF mouse(20 + (step * 37) % 900, 10 + (step * 11) % 1100);
        ++step;
        QElapsedTimer part;
        part.start();
        const int at = tool.cursorFromMousePosition(mouse);
        searchNs += part.nsecsElapsed();
        part.restart();
        selection->selectText(0, at);
        benchmark::DoNotOptimize(selection->outline());
        highlightNs += part.nsecsElapsed();
    }
    state.counters["search_ms"] = state.iterations() ? searchNs / 1e6 / state.iterations() : 0;
    state.counters["highlight_ms"] = state.iterations() ? highlightNs / 1e6 / state.iterations() : 0;
    QElapsedTimer all;
    all.start();
    tool.selectAll();
    benchmark::DoNotOptimize(selection->outline());
    state.counters["select_all_ms"] = all.nsecsElapsed() / 1e6;
    state.counters["characters"] = text.plainText().size();
}
BENCHMARK(BM_TextSelectionDragStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv); // cursors and the scenes' graphics scenes need an application
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
