#pragma once
// The main window as the benchmarks of the program's road run it: the project opened the
// program's way (BenchProject.h), the window at its default size, shown until the display has
// exposed it, or never shown (its views then draw nothing).

#include "app/inputs/MediaManager.h"
#include "app/window/WindowManager.h"
#include "bench/app/BenchApp.h"
#include "bench/app/BenchProject.h"

#include <QTest>

#include <cstdio>

// The engine of the project at file with the main window ready; null (said on stderr) when the
// project did not open or the window did not show.
inline KinetEngine* openBenchWindow(ProjectManager& manager, ProjectPreset& preset, const QString& file, double rate,
                                    bool hidden)
{
    KinetEngine* engine = openBenchProject(manager, preset, file, rate);
    WindowManager* window = WindowManager::instance();
    if (!engine || !window || !MediaManager::instance()) {
        std::fprintf(stderr, "the project did not open\n");
        return nullptr;
    }
    window->resize(1650, 876); // the window's default size
    if (hidden) {
        window->hide();
    } else {
        window->show();
        if (!QTest::qWaitForWindowExposed(window)) {
            std::fprintf(stderr, "the main window did not show\n");
            return nullptr;
        }
    }
    spin(2000);
    return engine;
}
