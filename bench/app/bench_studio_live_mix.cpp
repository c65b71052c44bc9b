// The embedded studio's canvas on a scene filled with the program mix, nothing moving: a blank
// 1920x1080 50 fps project opened in the program (engine on its own pulse, the main window's
// monitors shown), nothing on the buses, nothing playing. Prints the CPU seconds per second of
// the process in each state, the frames the engine counted and mixed, the canvas's repaints
// after engine frames and the copies of the live mix that reached it:
//   closed  the studio closed;
//   mix     the studio open on a new scene whose fill is the program mix (target: within 0.05
//           of closed: a mix that is not drawn again is neither copied nor repainted);
//   plain   the same scene with no mix behind it;
//   again   the studio closed again.
//
// Run under Xvfb (with the tests' display variables); never run by CTest. Arguments: [seconds]
// per state (default 20).

#include "app/project/ProjectManager.h"
#include "app/studio/KinetStudio.h"
#include "app/studio/canvas/GraphicsView.h"
#include "app/window/WindowManager.h"
#include "bench/app/BenchApp.h"
#include "bench/app/BenchProject.h"
#include "bench/app/ProcessCpu.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libwidgets/style/DarkUX.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {



constexpr double kOverClosed = 0.05;

// Measures seconds of the event loop and prints a row; the CPU seconds per second.
double measure(const char* state, KinetEngine* engine, GraphicsView* canvas, int seconds)
{
    const double cpuStart = benchcpu::ownSeconds();
    const QMap<QString, double> threadsStart = benchcpu::byThread();
    const qint64 rendered = engine->framesRendered();
    const qint64 mixed = engine->framesMixed();
    const int repaints = canvas ? canvas->pictureRepaints() : 0;
    const int copies = canvas ? canvas->liveMixCopies() : 0;
    const int paints = canvas ? canvas->paints() : 0;
    QElapsedTimer clock;
    clock.start();
    spin(seconds * 1000);
    const double wall = double(clock.nsecsElapsed()) / 1e9;
    const double cpu = benchcpu::ownSeconds() - cpuStart;
    std::printf("  %-6s : %.3f CPU s per s (%.1f CPU s over %.1f s)\n", state, cpu / wall, cpu, wall);
    std::printf("           engine %lld frames counted, %lld mixed; canvas %d paints, %d for pictures, %d mix copies\n",
                static_cast<long long>(engine->framesRendered() - rendered),
                static_cast<long long>(engine->framesMixed() - mixed), canvas ? canvas->paints() - paints : 0,
                canvas ? canvas->pictureRepaints() - repaints : 0, canvas ? canvas->liveMixCopies() - copies : 0);
    const QMap<QString, double> threadsEnd = benchcpu::byThread();
    benchcpu::printThreads(threadsStart, threadsEnd, wall, 11);
    std::fflush(stdout);
    return cpu / wall;
}

void fillWithMix(KStudio::SceneEditor* scene, int index)
{
    KStudio::VirtualPreset preset = scene->virtualPreset();
    preset.layoutType = index >= 0 ? 8 : -1;
    preset.layoutIndex = index;
    scene->setVirtualPreset(preset);
}

} // namespace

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
        ProjectPreset preset;
        KinetEngine* engine = openBenchProject(manager, preset, home.path() + "/mix.tqprj", 50);
        KinetStudio* studio = engine ? manager.studio() : nullptr;
        if (!engine || !WindowManager::instance() || !studio) {
            std::fprintf(stderr, "the project did not open\n");
        } else {
            spin(3000);
            std::printf("blank 1080p50 project, %d s per state\n", seconds);
            const double closed = measure("closed", engine, nullptr, seconds);

            KStudio::SceneManager* edited = KStudio::SceneManager::createSceneManager(true);
            KStudio::SceneEditor* scene = edited->createScene(false, true, QSizeF(1920, 1080));
            edited->setCurrentScene(scene);
            edited->afterLoadScene();
            scene->setDuration(150);
            fillWithMix(scene, 0);
            studio->openScene(edited, QUrl::fromLocalFile(home.path() + "/edited.ksprj"));
            studio->show();
            GraphicsView* canvas = studio->graphicsView();
            const bool painted = benchapp::waitFor([&] { return canvas->liveMixCopies() > 0; }, 10000);
            std::printf("  (the canvas %s the live mix)\n", painted ? "shows" : "never showed");
            spin(3000);
            const double mix = measure("mix", engine, canvas, seconds);
            std::printf("           %s (at most %.3f)\n", mix <= closed + kOverClosed ? "ok" : "OVER",
                        closed + kOverClosed);
            fillWithMix(scene, -1);
            canvas->viewport()->update();
            spin(2000);
            measure("plain", engine, canvas, seconds);
            studio->hide();
            spin(2000);
            measure("again", engine, nullptr, seconds);
            KStudio::SceneManager::destorySceneManager(edited);
            result = mix <= closed + kOverClosed ? 0 : 1;
        }
    }
    delete DarkUX::instance();
    return result;
}
