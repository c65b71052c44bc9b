#pragma once
// How the program's benchmark programs run: in an application named apart from the program
// (its settings never the user's), with the program's dark style, every benchmark chosen on the
// command line.

#include "libwidgets/style/DarkUX.h"

#include <QApplication>
#include <benchmark/benchmark.h>

inline int runAppBenchmarks(int& argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName("BrellinBench");
    QApplication::setApplicationName("TornquilBench");
    new DarkUX;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    delete DarkUX::instance();
    return 0;
}
