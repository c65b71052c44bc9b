#pragma once
// The main of a studio benchmark that draws with OpenGL: the benchmarks registered, run inside a
// GUI application (its contexts and surfaces need one).

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace studiobench {

inline int runInGuiApplication(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace studiobench
