// An idle show: a blank 1920x1080 50 fps project opened in the program (engine on its own pulse,
// the main window with its preview and program monitors shown), nothing on the buses, no output
// running. Prints the CPU seconds per second of the process over the run (target: at most 0.6),
// the frames the engine counted and mixed and the pictures the monitors showed.
//
// Run under Xvfb (with the tests' display variables); never run by CTest. Arguments: [seconds]
// (default 20).

#include "app/control/ModelData.h"
#include "app/project/ProjectManager.h"
#include "app/render/RenderViewGL.h"
#include "app/window/WindowManager.h"
#include "bench/app/BenchApp.h"
#include "bench/app/ProcessCpu.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libwidgets/style/DarkUX.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QTemporaryDir home;
    useFreshHome(home.path());
    QApplication app(argc, argv);
    nameBenchApp();
    const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 20;

    int result = 1;
    {
        ProjectManager manager;
        ModelData defaults(nullptr);
        QJsonObject document = defaults.defaultJson();
        document.insert("APPLICATION",
                        QJsonObject{{"APPNAME", "TornquilBench"}, {"RESOLUTION", "1920x1080"}, {"FRAMERATE", "50"}});
        ProjectPreset preset;
        preset.videoOutput()->width = 1920;
        preset.videoOutput()->height = 1080;
        preset.videoOutput()->frameRate = 50;
        manager.setJsonObject(document);
        KinetEngine* engine = nullptr;
        if (manager.initializeEngine(preset)) {
            manager.projectLoad(home.path() + "/idle.tqprj", preset, true);
            engine = KinetEngine::instance();
        }
        WindowManager* window = WindowManager::instance();
        if (!engine || !window || !window->renderer()) {
            std::fprintf(stderr, "the project did not open\n");
        } else {
            RenderViewGL* view = window->renderer();
            spin(3000); // the start, the fade from black and the first pictures settle
            const double cpuStart = benchcpu::ownSeconds();
            const qint64 rendered = engine->framesRendered();
            const qint64 mixed = engine->framesMixed();
            const qint64 shown = view->picturesShown();
            QElapsedTimer clock;
            clock.start();
            spin(seconds * 1000);
            const double wall = double(clock.nsecsElapsed()) / 1e9;
            const double cpu = benchcpu::ownSeconds() - cpuStart;
            std::printf("blank 1080p50 project, main window %dx%d\n", window->width(), window->height());
            std::printf("  idle   : %.2f CPU s per s (%.1f CPU s over %.1f s; target at most 0.60)\n", cpu / wall, cpu,
                        wall);
            std::printf("  engine : %lld frames counted, %lld mixed\n",
                        static_cast<long long>(engine->framesRendered() - rendered),
                        static_cast<long long>(engine->framesMixed() - mixed));
            std::printf("  monitors: %lld pictures shown\n", static_cast<long long>(view->picturesShown() - shown));
            std::fflush(stdout);
            result = 0;
        }
    }
    delete DarkUX::instance();
    return result;
}
