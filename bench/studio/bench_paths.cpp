// Path geometry costs: the outline of a 1,000-node path against building the same QPainterPath
// directly (target: at most twice its time, the canvas lock uncontended), the bounding box of
// that path, and the per-segment nearestPoint and length(0.005) that the path tool's hover runs
// for every segment near the pointer. Without an engine the outline takes no lock; the "locked"
// case holds a recursive mutex of the engine's kind around it the way a running engine makes
// every outline lock one.
#include "libkinetstudio/shapes/PathSegment.h"
#include "libkinetstudio/shapes/PathShape.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPainterPath>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace KStudio;

namespace {

constexpr int kNodes = 1000;

// A wavy closed path of mixed cubics and lines, and the points it is made of.
struct Wave {
    std::vector<QPointF> points;
    std::vector<QPointF> controls1;
    std::vector<QPointF> controls2;
    Wave()
    {
        for (int i = 0; i < kNodes; ++i) {
            const double a = i * 2 * M_PI / kNodes;
            const double r = 400 + 40 * std::sin(i * 0.37);
            points.emplace_back(500 + r * std::cos(a), 500 + r * std::sin(a));
            controls1.emplace_back(points.back() + QPointF(3 * std::sin(a), -3 * std::cos(a)));
            controls2.emplace_back(points.back() + QPointF(-3 * std::sin(a), 3 * std::cos(a)));
        }
    }
    void build(PathShape& shape) const
    {
        shape.moveTo(points[0]);
        for (int i = 1; i < kNodes; ++i) {
            if (i % 3 == 0)
                shape.lineTo(points[i]);
            else
                shape.curveTo(controls2[i - 1], controls1[i], points[i]);
        }
        shape.close();
    }
    QPainterPath direct() const
    {
        QPainterPath path;
        path.moveTo(points[0]);
        for (int i = 1; i < kNodes; ++i) {
            if (i % 3 == 0)
                path.lineTo(points[i]);
            else
                path.cubicTo(controls2[i - 1], controls1[i], points[i]);
        }
        path.closeSubpath();
        return path;
    }
};

const Wave& wave()
{
    static const Wave w;
    return w;
}

void BM_QPainterPathDirect1000(benchmark::State& state)
{
    for (auto _ : state) {
        QPainterPath path = wave().direct();
        benchmark::DoNotOptimize(path.elementCount());
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_QPainterPathDirect1000);

void BM_PathOutline1000(benchmark::State& state)
{
    PathShape shape;
    wave().build(shape);
    for (auto _ : state) {
        QPainterPath path = shape.outline();
        benchmark::DoNotOptimize(path.elementCount());
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_PathOutline1000);

void BM_PathOutline1000UnderRecursiveLock(benchmark::State& state)
{
    PathShape shape;
    wave().build(shape);
    QMutex mutex(QMutex::Recursive);
    for (auto _ : state) {
        QMutexLocker lock(&mutex);
        QPainterPath path = shape.outline();
        benchmark::DoNotOptimize(path.elementCount());
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_PathOutline1000UnderRecursiveLock);

void BM_PathBoundingRect1000(benchmark::State& state)
{
    PathShape shape;
    wave().build(shape);
    for (auto _ : state) {
        const QRectF box = shape.boundingRect();
        benchmark::DoNotOptimize(box.width());
    }
}
BENCHMARK(BM_PathBoundingRect1000);

// The hover's work per segment: one nearest point and one length for a cubic and a line.
void BM_SegmentNearestPoint(benchmark::State& state)
{
    const bool cubic = state.range(0);
    const PathSegment segment = cubic ? PathSegment(QPointF(0, 0), QPointF(30, 90), QPointF(70, -40), QPointF(100, 20))
                                      : PathSegment(QPointF(0, 0), QPointF(100, 20));
    state.SetLabel(cubic ? "cubic" : "line");
    double x = 0;
    for (auto _ : state) {
        x = x > 100 ? 0 : x + 0.37;
        benchmark::DoNotOptimize(segment.nearestPoint(QPointF(x, 30)));
    }
}
BENCHMARK(BM_SegmentNearestPoint)->ArgName("cubic")->Arg(1)->Arg(0);

void BM_SegmentLength(benchmark::State& state)
{
    const PathSegment segment(QPointF(0, 0), QPointF(30, 90), QPointF(70, -40), QPointF(100, 20));
    for (auto _ : state)
        benchmark::DoNotOptimize(segment.length(0.005));
}
BENCHMARK(BM_SegmentLength);

} // namespace

BENCHMARK_MAIN();
