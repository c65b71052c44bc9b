// An idle show: a blank 1920x1080 50 fps project opened in the program (engine on its own pulse,
// the main window with its preview and program monitors shown), no output running. Prints the
// CPU seconds per second of the process over each state, the frames the engine counted and
// mixed and the pictures the monitors showed:
//   idle   nothing on the buses (target: at most 0.6);
//   title  a title (a keyed plate, a text and a logo picture) in M/E 1, taken to program and
//          played to its end, standing still there (target: at most 0.15);
//   armed  the same, with the background bus armed as the operator arms it: BKGD switched off
//          and on again puts the T-bar's rest position on the bus's scene transition, which
//          then holds it (target: at most 0.15).
// The title's package is made by kstudio-tool beside the benchmark.
//
// Run under Xvfb (with the tests' display variables); never run by CTest. Arguments: [seconds]
// per state (default 20).

#include "app/control/Model.h"
#include "app/control/ModelData.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/Kinet.h"
#include "app/inputs/KinetTransition.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SourcePath.h"
#include "app/project/ProjectManager.h"
#include "app/render/RenderViewGL.h"
#include "app/window/WindowManager.h"
#include "bench/app/BenchApp.h"
#include "bench/app/ProcessCpu.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libwidgets/style/DarkUX.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using benchapp::waitFor;

constexpr double kIdleTarget = 0.60;
constexpr double kTitleTarget = 0.15;

// A lower third of 1.5 s at 30 frames a second: a plate fading in, a text and a logo picture
// (written beside it), saved as a package in folder; its path, empty when the tool failed.
QString titlePackage(const QString& folder)
{
    QImage logo(300, 150, QImage::Format_ARGB32);
    logo.fill(QColor(240, 240, 240));
    const QString logoPath = folder + "/logo.png";
    logo.save(logoPath);
    const QString path = folder + "/title.ksprj";
    const QString script =
        QString("new\nset @Scene duration 45\nset @Scene endSceneFrame 44\n"
                "create RectangleShape - Plate {\"size\": [-700, -80, 1400, 160], \"position\": [960, 900], "
                "\"fill\": {\"type\": 1, \"color\": \"#e0203040\"}}\n"
                "frame 0\nset @Plate opacity 0\nkey @Plate Opacity\nframe 30\nset @Plate opacity 100\n"
                "key @Plate Opacity\nframe 0\n"
                "create Text - Name {\"position\": [400, 880], \"text\": {\"lines\": [{\"formats\": [{\"text\": "
                "\"Evening news\", \"font\": {\"family\": \"Liberation Sans\", \"pointSize\": 60}}]}]}}\n"
                "create Image - Logo {\"mediaPreset\": {\"mediaInfo\": {\"url\": \"%1\", \"id\": \"%1\", "
                "\"kind\": %2}}, \"size\": [-150, -75, 300, 150], \"position\": [1650, 150]}\n"
                "save %3\n")
            .arg(logoPath)
            .arg(int(EnumType::MediaImage))
            .arg(path);
    QString error;
    if (!benchapp::editScenes(script, &error)) {
        std::fprintf(stderr, "kstudio-tool: %s\n", qPrintable(error));
        return QString();
    }
    return path;
}

// Measures seconds of the event loop and prints a row; the CPU seconds per second.
double measure(const char* state, KinetEngine* engine, RenderViewGL* view, int seconds, double target)
{
    const double cpuStart = benchcpu::ownSeconds();
    const QMap<QString, double> threadsStart = benchcpu::byThread();
    const qint64 rendered = engine->framesRendered();
    const qint64 mixed = engine->framesMixed();
    const qint64 shown = view->picturesShown();
    QElapsedTimer clock;
    clock.start();
    spin(seconds * 1000);
    const double wall = double(clock.nsecsElapsed()) / 1e9;
    const double cpu = benchcpu::ownSeconds() - cpuStart;
    std::printf("  %-6s : %.3f CPU s per s (%.1f CPU s over %.1f s; target at most %.2f) %s\n", state, cpu / wall, cpu,
                wall, target, cpu / wall <= target ? "ok" : "OVER");
    std::printf("           engine %lld frames counted, %lld mixed; monitors %lld pictures shown\n",
                static_cast<long long>(engine->framesRendered() - rendered),
                static_cast<long long>(engine->framesMixed() - mixed),
                static_cast<long long>(view->picturesShown() - shown));
    const QMap<QString, double> threadsEnd = benchcpu::byThread();
    benchcpu::printThreads(threadsStart, threadsEnd, wall, 11);
    std::fflush(stdout);
    return cpu / wall;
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
            std::printf("blank 1080p50 project, main window %dx%d, %d s per state\n", window->width(), window->height(),
                        seconds);
            measure("idle", engine, view, seconds, kIdleTarget);

            const QString title = titlePackage(home.path());
            MediaManager* inputs = MediaManager::instance();
            ModelManager* model = ModelManager::instance();
            MediaPreset scene(preset);
            scene.mediaInfo()->kind = EnumType::MediaScene;
            SourcePath::set(scene, title);
            Kinet* played = nullptr;
            if (!title.isEmpty() && inputs && model && inputs->setMedia(LayoutType::Me, 0, &scene))
                played = dynamic_cast<Kinet*>(inputs->itemOfType(LayoutType::Me, 0)->media());
            if (!played) {
                std::fprintf(stderr, "the title did not load\n");
            } else {
                model->variant(CommandType::SwitcherSelectPgm, LayoutType::Switcher, 0)->setValue(QString("M/E 1"));
                spin(1000);
                inputs->itemOfType(LayoutType::Me, 0)->play(false);
                const bool began = waitFor([&] { return played->playState() == 2; }, 10000);
                const bool ended = began && waitFor([&] { return played->playState() == 0; }, 30000);
                std::printf("  (the title %s)\n", ended ? "played to its end" : "did not play to its end");
                spin(3000);
                KStudio::SceneManager* document = played->sceneManager();
                const unsigned drawn = document ? document->sceneFramesDrawn.load() : 0u;
                measure("title", engine, view, seconds, kTitleTarget);
                std::printf("           the title's scene pictures: %u\n",
                            (document ? document->sceneFramesDrawn.load() : 0u) - drawn);

                // BKGD off and on, as its button does: the bus holds its transition at rest.
                Variant* bkgd = model->variant(CommandType::SwitcherBkgd, LayoutType::Switcher, 0);
                GfxTransition* bus = engine->transition(0);
                bkgd->setValue(QString("0"));
                spin(500);
                bkgd->setValue(QString("1"));
                const bool armed = bus && waitFor([&] { return bus->isSeekingActive(); }, 5000);
                auto* effect = bus ? dynamic_cast<KinetTransition*>(bus->transition()) : nullptr;
                std::printf("  (the background bus %s, its transition %s)\n", armed ? "armed" : "not armed",
                            effect ? qPrintable(effect->scenePath()) : "none");
                spin(2000);
                KStudio::SceneManager* held = effect ? effect->sceneManager() : nullptr;
                const unsigned heldDrawn = held ? held->sceneFramesDrawn.load() : 0u;
                const unsigned titleDrawn = document ? document->sceneFramesDrawn.load() : 0u;
                measure("armed", engine, view, seconds, kTitleTarget);
                std::printf("           the transition's scene pictures: %u, the title's: %u\n",
                            (held ? held->sceneFramesDrawn.load() : 0u) - heldDrawn,
                            (document ? document->sceneFramesDrawn.load() : 0u) - titleDrawn);
                result = ended && armed ? 0 : 1;
            }
        }
    }
    delete DarkUX::instance();
    return result;
}
