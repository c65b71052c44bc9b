// Parametric shape costs: one handle-drag step (moveHandle, which rebuilds the path with
// updatePath) of a rounded 100-corner star and of a rounded rectangle (target: well under 1 ms,
// with the node count unchanged from step to step), and a compiled enhanced-path formula's
// evaluate() against the same expression written in C++ (the "ratio" counter of the formula
// case is its time over the C++ time measured in the same run).
#include "libkinetstudio/shapes/EnhancedPathFormula.h"
#include "libkinetstudio/shapes/EnhancedPathShape.h"
#include "libkinetstudio/shapes/RectangleShape.h"
#include "libkinetstudio/shapes/StarShape.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <cmath>

using namespace KStudio;

namespace {

void BM_StarDragStep(benchmark::State& state)
{
    StarShape star;
    star.setCornerCount(100);
    star.setTipRoundness(3);
    star.setBaseRoundness(2);
    const int points = star.pointCount();
    const QPointF centre = star.starCenter();
    int step = 0;
    bool stable = true;
    for (auto _ : state) {
        const double a = (step++ % 360) * M_PI / 180;
        star.moveHandle(0, centre + QPointF(60 * std::cos(a), 60 * std::sin(a)));
        stable = stable && star.pointCount() == points;
    }
    if (!stable)
        state.SkipWithError("the node count changed during the drag");
    state.counters["points"] = points;
}
BENCHMARK(BM_StarDragStep)->Unit(benchmark::kMicrosecond);

void BM_RoundedRectangleDragStep(benchmark::State& state)
{
    RectangleShape rect;
    rect.setSize(QSizeF(400, 300));
    rect.moveHandle(0, QPointF(150, -100));
    const int points = rect.pointCount();
    int step = 0;
    bool stable = true;
    for (auto _ : state) {
        // Between radius 10 and 90 of the 150 units available: always eight nodes.
        const double r = 10 + (step++ % 80);
        rect.moveHandle(0, QPointF(200 - r, -150 + r));
        stable = stable && rect.pointCount() == points;
    }
    if (!stable)
        state.SkipWithError("the node count changed during the drag");
    state.counters["points"] = points;
}
BENCHMARK(BM_RoundedRectangleDragStep)->Unit(benchmark::kMicrosecond);

// The same expression as the formula below.
double written(double m0, double m1, double width)
{
    return std::sin(m0 / 2) * width + (m1 > m0 ? m1 : m0) - 3 * m0;
}

void BM_FormulaAgainstCpp(benchmark::State& state)
{
    EnhancedPathShape shape(QRect(0, 0, 100, 100));
    shape.addModifiers("0.7 12");
    EnhancedPathFormula formula("sin($0/2)*width + max($0, $1) - 3*$0", &shape);
    const double expected = written(0.7, 12, 100);
    if (std::abs(formula.evaluate() - expected) > 1e-9) {
        state.SkipWithError("the formula disagrees with the C++ expression");
        return;
    }
    // The C++ time, measured here so that the ratio compares one machine state.
    volatile double m0 = 0.7, m1 = 12, width = 100;
    const int cppRuns = 1000000;
    QElapsedTimer timer;
    timer.start();
    double sink = 0;
    for (int i = 0; i < cppRuns; ++i)
        sink += written(m0, m1, width);
    benchmark::DoNotOptimize(sink);
    const double cppNs = double(timer.nsecsElapsed()) / cppRuns;

    QElapsedTimer formulaTimer;
    formulaTimer.start();
    for (auto _ : state)
        benchmark::DoNotOptimize(formula.evaluate());
    const double formulaNs = double(formulaTimer.nsecsElapsed()) / double(state.iterations());
    state.counters["cpp_ns"] = cppNs;
    state.counters["ratio"] = cppNs > 0 ? formulaNs / cppNs : 0;
}
BENCHMARK(BM_FormulaAgainstCpp);

} // namespace

BENCHMARK_MAIN();
