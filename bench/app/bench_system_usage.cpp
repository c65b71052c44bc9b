// The machine-load sampler's cost: one sample of every sampler from the real /proc and /sys, as
// the pulse thread takes it once a second (target: under 0.1 % of one core, that is under
// 1 ms of CPU time per sample). "core_percent_at_1Hz" gives the share of one core.

#include "app/system/linux/UsageSamplers.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace {
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
} // namespace

static void BM_SystemUsageSample(benchmark::State& state)
{
    const QString root = QStringLiteral("/");
    CpuUsage cpu(root);
    MemoryUsage memory(root);
    NetworkUsage network(root);
    DiskUsage disk(root);
    network.initialize();
    disk.initialize();
    double used = 0;
    for (auto _ : state) {
        const double start = cpuSeconds();
        double c = 0, m = 0;
        int rx = 0, tx = 0, rd = 0, wr = 0;
        cpu.getCpuUsage(c);
        memory.getMemoryUsage(m);
        network.getNetwotkUsage(rx, tx);
        disk.getDiskUsage(rd, wr);
        benchmark::DoNotOptimize(c + m + rx + tx + rd + wr);
        used += cpuSeconds() - start;
    }
    state.counters["core_percent_at_1Hz"] = used / double(state.iterations()) * 100.0;
}
BENCHMARK(BM_SystemUsageSample)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
