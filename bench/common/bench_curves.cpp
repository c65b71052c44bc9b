// Curve sampling costs: dense ordered spline reads with and without the remembered interval, and
// whole-curve sampling of the 3D spline and Bezier curves.
#include "libcommon/curves/BSpline.h"
#include "libcommon/curves/BSpline3D.h"
#include "libcommon/curves/Bezier3D.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Spaces the points 10 apart in x, swings y within ±50 and cycles z through 0, 1, 2, so the curve
// bends on all three axes; i = 4 gives x = 40 and z = 1.
QVector<QVector3D> wave(int n)
{
    QVector<QVector3D> points;
    for (int i = 0; i < n; ++i)
        points.append(QVector3D(i * 10.0f, float(std::sin(i * 0.7) * 50.0), float(i % 3)));
    return points;
}

// Knots sit at x = 0 to n - 1, which bounds the sweeps below; prepare() comes after the last
// add_point and before the first read.
BSpline spline(int n)
{
    BSpline s(n);
    for (int i = 0; i < n; ++i)
        s.add_point(i, std::sin(i * 0.7), 1.0);
    s.prepare();
    return s;
}

void BM_SplineSweepStateful(benchmark::State& state)
{
    const int n = int(state.range(0));
    BSpline s = spline(n);
    for (auto _ : state) {
        double sum = 0.0;
        // Positions only ascend, which is the order a remembered interval profits from. With n =
        // 16 the step is 0.0015 and the last read is at 14.9985, just short of the final knot at
        // 15.
        for (int i = 0; i < 10000; ++i)
            sum += s.get_stateful((n - 1) * i / 10000.0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_SplineSweepStateful)->Arg(16)->Arg(1024);

void BM_SplineSweepBisect(benchmark::State& state)
{
    const int n = int(state.range(0));
    BSpline s = spline(n);
    for (auto _ : state) {
        double sum = 0.0;
        // Same positions as the stateful sweep, so the two results differ only by the read call.
        for (int i = 0; i < 10000; ++i)
            sum += s.get((n - 1) * i / 10000.0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_SplineSweepBisect)->Arg(16)->Arg(1024);

void BM_BSpline3DSampling(benchmark::State& state)
{
    BSpline3D c;
    for (const QVector3D& p : wave(int(state.range(0))))
        c.addPoint(p, 1.0);
    c.setClosed(state.range(1) != 0);
    for (auto _ : state) {
        // Called inside the loop so that each iteration pays for sampling the curve again; the
        // points are added once, outside the timing.
        c.initialize();
        benchmark::DoNotOptimize(c.curve()->constData());
    }
}
// The second argument closes the curve, so the two 64-point runs compare open with closed.
BENCHMARK(BM_BSpline3DSampling)->Args({8, 0})->Args({64, 0})->Args({64, 1});

void BM_Bezier3DPrepare(benchmark::State& state)
{
    Bezier3D c;
    c.addPoints(wave(int(state.range(0))), 0.8);
    for (auto _ : state) {
        c.prepare();
        benchmark::DoNotOptimize(c.curve()->constData());
    }
    // Items are sampled curve points, not the control points passed in.
    state.SetItemsProcessed(state.iterations() * c.curve()->size());
}
BENCHMARK(BM_Bezier3DPrepare)->Arg(8)->Arg(64);

} // namespace

BENCHMARK_MAIN();
