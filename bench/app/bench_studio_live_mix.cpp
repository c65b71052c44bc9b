// What the embedded studio's canvas costs the running program, as the operator works it: a
// 1920x1080 30 fps project, the main window at its default size, a clip of a moving test
// picture in CLIP 1 on program, a title (shapes and a text) in M/E 1 on preview, opened in the
// studio as its browser opens it. Prints the CPU seconds per second of the process in each
// state, with where they went by thread, the frames the engine counted and mixed, the canvas's
// paints (those for new pictures) and the copies of the live mix that reached it.
//
// With the clip paused (nothing changes on the canvas):
//   closed    the studio closed;
//   plain     the studio open on the title;
//   mix       the same title over the program mix (its fill PROGRAM);
//   minimised the studio minimised on it;
//   monitor   the studio closed, a PROGRAM monitor window of the canvas's picture size shown;
//   preview   the title over the still program mix while a second clip plays on preview (the
//             engine mixes every frame, the program's picture stays the same), against the
//             studio closed with that clip playing;
//   (target: plain, mix and preview within 0.02 of closed; the monitor's cost, monitor less
//   closed, is printed beside the canvas's, mix less closed)
// With the clip playing (the program mix moves):
//   closed    the studio closed;
//   plain     the studio open on the title;
//   mix       the title over the moving program mix;
//   monitor   the studio closed, a PROGRAM monitor window of the canvas's picture size shown;
//   (target: what the moving mix adds to the canvas, mix less plain, at most what the monitor
//   costs to show the same mix, monitor less closed, per second, with the canvas showing the mix
//   at the pace the switcher's views show moving pictures (ViewPace), not fewer; the cost per
//   picture of each, the canvas's over its paints for pictures and the monitor's over the
//   pictures it showed (every frame), is printed beside: the canvas's picture holds the scene
//   drawn over the mix as well)
// The moving states' differences are printed thread by thread as well: the window's rasteriser
// threads carry every window's drawing and swing the most from one measure to the next. The last
// line sums up the canvas's and the monitor's costs, still and moving, with the load average seen
// over the run.
//
// Run under Xvfb (with the tests' display variables); never run by CTest. Arguments: [seconds]
// per state (default 15), [rounds] of the moving states, turn about (default 1).

#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SourcePath.h"
#include "app/media/GfxListWidget.h"
#include "app/project/ProjectManager.h"
#include "app/render/Projector.h"
#include "app/render/ViewPace.h"
#include "app/studio/KinetStudio.h"
#include "app/studio/canvas/GraphicsView.h"
#include "app/window/WindowManager.h"
#include "bench/app/BenchApp.h"
#include "bench/app/BenchProject.h"
#include "bench/app/ProcessCpu.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/presets/MediaPreset.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libingest/output/OutputInfo.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/shapes/CanvasLock.h"
#include "libwidgets/style/DarkUX.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr double kRate = 30.0;
constexpr double kStillOverClosed = 0.02;

// The lowest and highest load average the states were measured at.
struct LoadSpan {
    double low = 1e9;
    double high = 0.0;
    void add(double load)
    {
        low = std::min(low, load);
        high = std::max(high, load);
    }
};
LoadSpan g_load;

double loadAverage()
{
    QFile f("/proc/loadavg");
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(' ', 0, 0).toDouble() : -1.0;
}

void setValue(int command, int type, int index, const QString& value)
{
    if (Variant* v = ModelManager::instance()->variant(command, type, index))
        v->setValue(value, false);
}

// A moving test picture of 960x540 at 30 fps, long enough for every moving state of every round.
bool makeClip(const QString& path, int seconds)
{
    QProcess tool;
    tool.start("ffmpeg", {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                          QString("testsrc2=s=960x540:r=30:d=%1").arg(seconds), "-c:v", "libx264", "-preset",
                          "ultrafast", "-g", "30", "-pix_fmt", "yuv420p", path});
    return tool.waitForFinished(300000) && tool.exitCode() == 0;
}

// A still title of the live program: a band, a disc and a text.
bool makeTitle(const QString& path)
{
    QString error;
    const bool made = benchapp::editScenes(
        "new\nset @Root internalMode 1\nset @Scene aliasName \"Title\"\n"
        "create RectangleShape - Band {\"displayType\": true, \"size\": [-500, -60, 1000, 120], "
        "\"position\": [960, 900], \"fill\": {\"type\": 1, \"color\": \"#c0202020\"}}\n"
        "create EllipseShape - Disc {\"displayType\": true, \"size\": [-150, -150, 300, 300], "
        "\"position\": [1600, 250], \"fill\": {\"type\": 1, \"color\": \"#ff2080e0\"}}\n"
        "create Text - Name {\"displayType\": true, \"position\": [600, 880]}\n"
        "save " + path + "\n",
        &error);
    if (!made)
        std::fprintf(stderr, "kstudio-tool: %s\n", qPrintable(error));
    return made;
}

struct Counts {
    qint64 rendered = 0;
    qint64 mixed = 0;
    int paints = 0;
    int repaints = 0;
    int copies = 0;
    qint64 shown = 0;
};

Counts countsOf(KinetEngine* engine, GraphicsView* canvas, Projector* monitor)
{
    return {engine->framesRendered(), engine->framesMixed(), canvas->paints(), canvas->pictureRepaints(),
            canvas->liveMixCopies(), monitor ? monitor->picturesShown() : 0};
}

// What a state cost: the CPU seconds per second, and the pictures per second the canvas was
// painted for and the monitor showed.
struct Measured {
    double cpu = 0;
    double canvasPictures = 0;
    double monitorPictures = 0;
    double mixed = 0; // frames the engine mixed per second
    QMap<QString, double> threads; // CPU seconds per second by thread
    // One of rounds measures of a state, into their mean.
    void add(const Measured& one, int rounds)
    {
        cpu += one.cpu / rounds;
        canvasPictures += one.canvasPictures / rounds;
        monitorPictures += one.monitorPictures / rounds;
        mixed += one.mixed / rounds;
        for (auto it = one.threads.cbegin(); it != one.threads.cend(); ++it)
            threads[it.key()] += it.value() / rounds;
    }
};

// What one state cost beyond another, thread by thread (the largest differences, either way):
// the window's rasteriser threads carry every window's drawing and swing the most from one
// measure to the next, the others show where a state's own work went.
void printThreadCosts(const char* what, const Measured& state, const Measured& base)
{
    QList<QPair<double, QString>> rows;
    QStringList names = state.threads.keys() + base.threads.keys();
    names.removeDuplicates();
    for (const QString& name : names) {
        const double more = state.threads.value(name) - base.threads.value(name);
        if (std::abs(more) >= 0.002)
            rows.append({more, name});
    }
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return std::abs(a.first) > std::abs(b.first); });
    std::printf("  %s by thread:", what);
    for (const auto& row : rows)
        std::printf(" %s %+.3f;", qPrintable(row.second), row.first);
    std::printf("\n");
}

// Runs the event loop for seconds and prints a row.
Measured measure(const char* state, KinetEngine* engine, GraphicsView* canvas, Projector* monitor, int seconds)
{
    spin(2000);
    const double cpuStart = benchcpu::ownSeconds();
    const QMap<QString, double> threadsStart = benchcpu::byThread();
    const Counts before = countsOf(engine, canvas, monitor);
    const double load = loadAverage();
    g_load.add(load);
    QElapsedTimer clock;
    clock.start();
    spin(seconds * 1000);
    const double wall = double(clock.nsecsElapsed()) / 1e9;
    const double cpu = benchcpu::ownSeconds() - cpuStart;
    const Counts after = countsOf(engine, canvas, monitor);
    g_load.add(loadAverage());
    std::printf("  %-9s : %.3f CPU s per s (%.1f CPU s over %.1f s, load %.0f)\n", state, cpu / wall, cpu, wall, load);
    std::printf("              engine %lld frames counted, %lld mixed; canvas %d paints, %d for pictures, %d mix "
                "copies; monitor %lld pictures\n",
                static_cast<long long>(after.rendered - before.rendered),
                static_cast<long long>(after.mixed - before.mixed), after.paints - before.paints,
                after.repaints - before.repaints, after.copies - before.copies,
                static_cast<long long>(after.shown - before.shown));
    const QMap<QString, double> threadsEnd = benchcpu::byThread();
    benchcpu::printThreads(threadsStart, threadsEnd, wall, 14);
    std::fflush(stdout);
    Measured measured{cpu / wall, double(after.repaints - before.repaints) / wall,
                      double(after.shown - before.shown) / wall, double(after.mixed - before.mixed) / wall, {}};
    for (auto it = threadsEnd.cbegin(); it != threadsEnd.cend(); ++it)
        measured.threads[it.key()] = (it.value() - threadsStart.value(it.key())) / wall;
    return measured;
}

// CPU milliseconds per picture of a cost in CPU seconds per second spread over pictures per
// second; 0 when there were none.
double perPicture(double cost, double pictures)
{
    return pictures > 0 ? 1000.0 * cost / pictures : 0.0;
}

// The open scene's fill: the program mix, or none.
void fillWithProgram(KinetStudio* studio, bool program)
{
    KStudio::SceneManager* document = studio->sceneManager();
    KStudio::SceneEditor* scene = document ? document->currentScene() : nullptr;
    if (!scene)
        return;
    KStudio::CanvasLocker lock;
    KStudio::VirtualPreset preset = scene->virtualPreset();
    preset.layoutType = program ? LayoutType::Program : -1;
    preset.layoutIndex = program ? 0 : -1;
    scene->setVirtualPreset(preset);
}

// A PROGRAM monitor window (a projector of the program) of the size given, shown.
std::unique_ptr<Projector> programMonitor(ProjectPreset* preset, const QSize& size)
{
    auto monitor = std::make_unique<Projector>(nullptr);
    OutputInfo info;
    info.deviceType = 1;
    info.usage = LayoutType::Program;
    info.index = 0;
    info.deviceName = MonitorOutput::screenText(QGuiApplication::primaryScreen());
    monitor->initialize(preset, info);
    monitor->start();
    monitor->showNormal();
    monitor->setGeometry(QRect(QPoint(100, 100), size));
    return monitor;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    useFreshHome(home.path());
    QApplication app(argc, argv);
    nameBenchApp();
    const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 15;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;

    int result = 1;
    {
        const QString clip = home.path() + "/moving.mp4";
        const QString title = home.path() + "/title.ksprj";
        if (!makeClip(clip, rounds * 5 * (seconds + 4) + 30) || !makeTitle(title)) {
            std::fprintf(stderr, "the clip or the title was not made\n");
            delete DarkUX::instance();
            return 1;
        }
        ProjectManager manager;
        ProjectPreset preset;
        KinetEngine* engine = openBenchProject(manager, preset, home.path() + "/mix.tqprj", kRate);
        WindowManager* window = WindowManager::instance();
        MediaManager* media = MediaManager::instance();
        KinetStudio* studio = engine ? manager.studio() : nullptr;
        GfxListWidget* browser = window ? window->gfxListWidget(0) : nullptr;
        if (!engine || !window || !media || !studio || !browser) {
            std::fprintf(stderr, "the project did not open\n");
            delete DarkUX::instance();
            return 1;
        }
        window->resize(1650, 876); // the window's default size
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            std::fprintf(stderr, "the main window did not show\n");

        MediaPreset moving(preset);
        moving.mediaInfo()->kind = EnumType::MediaStream;
        SourcePath::set(moving, clip);
        MediaPreset still(preset);
        still.mediaInfo()->kind = EnumType::MediaScene;
        SourcePath::set(still, title);
        if (!media->setMedia(LayoutType::Clip, 0, &moving) || !media->setMedia(LayoutType::Clip, 1, &moving)
            || !media->setMedia(LayoutType::Me, 0, &still)
            || !benchapp::waitFor(
                [&] {
                    return media->itemOfType(LayoutType::Clip, 0)->media() != nullptr
                           && media->itemOfType(LayoutType::Clip, 1)->media() != nullptr;
                },
                20000)) {
            std::fprintf(stderr, "the clip or the title did not load\n");
            delete DarkUX::instance();
            return 1;
        }
        setValue(CommandType::SwitcherSelectPgm, LayoutType::Switcher, 0, "CLIP 1");
        setValue(CommandType::SwitcherSelectPvw, LayoutType::Switcher, 0, "M/E 1");
        spin(3000);
        GraphicsView* canvas = studio->graphicsView();
        const auto open = [&] {
            browser->edit(nullptr, true);
            if (!QTest::qWaitForWindowExposed(studio))
                std::fprintf(stderr, "the studio did not show\n");
            studio->resize(1600, 1000);
            benchapp::waitFor([&] { return canvas->paints() > 0; }, 10000);
            // What the studio does once as it opens (its lists, the scene's first pictures) is
            // over before a state is measured.
            spin(3000);
        };
        const auto close = [&] {
            studio->hide();
            benchapp::waitFor([&] { return !studio->sceneManager(); }, 10000);
        };

        std::printf("1080p%.0f project, the main window shown, %d s per state\n", kRate, seconds);
        std::printf(" the clip paused:\n");
        const double closed = measure("closed", engine, canvas, nullptr, seconds).cpu;
        open();
        const double plain = measure("plain", engine, canvas, nullptr, seconds).cpu;
        fillWithProgram(studio, true);
        if (!benchapp::waitFor([&] { return canvas->liveMixCopies() > 0; }, 10000))
            std::printf("  (the canvas never showed the program mix)\n");
        const double mix = measure("mix", engine, canvas, nullptr, seconds).cpu;
        const QSize frame = canvas->mapFromScene(QRectF(0, 0, 1920, 1080)).boundingRect().size();
        studio->showMinimized();
        measure("minimised", engine, canvas, nullptr, seconds);
        studio->showNormal();
        fillWithProgram(studio, false);
        close();
        double stillShown = 0;
        {
            std::unique_ptr<Projector> monitor = programMonitor(&preset, frame);
            stillShown = measure("monitor", engine, canvas, monitor.get(), seconds).cpu;
            monitor->stop();
        }
        // The engine mixes every frame for the preview; the program stays as it is.
        setValue(CommandType::SwitcherSelectPvw, LayoutType::Switcher, 0, "CLIP 2");
        setValue(CommandType::MediaPlay, LayoutType::Clip, 1, "1");
        const double previewClosed = measure("closed", engine, canvas, nullptr, seconds).cpu;
        open();
        fillWithProgram(studio, true);
        const double previewMix = measure("preview", engine, canvas, nullptr, seconds).cpu;
        fillWithProgram(studio, false);
        close();
        setValue(CommandType::MediaPlay, LayoutType::Clip, 1, "0");
        setValue(CommandType::SwitcherSelectPvw, LayoutType::Switcher, 0, "M/E 1");
        const double stillOver = std::max({plain - closed, mix - closed, previewMix - previewClosed});
        std::printf("  open over closed: %+.3f (at most %+.3f) %s\n", stillOver, kStillOverClosed,
                    stillOver <= kStillOverClosed ? "ok" : "OVER");

        // The moving states turn about, round after round, so that the machine's drift from one
        // minute to the next falls on each of them alike; each state's figures are the mean of
        // its rounds.
        std::printf(" the clip playing (%d rounds):\n", rounds);
        setValue(CommandType::MediaPlay, LayoutType::Clip, 0, "1");
        Measured closedMeasured;
        Measured plainMeasured;
        Measured movingMix;
        Measured shown;
        // Each moving state's figures stand only while the engine mixed a moving program at the
        // project's rate all through it.
        double leastMixed = kRate;
        const auto stillMoving = [&](const Measured& one) {
            leastMixed = std::min(leastMixed, one.mixed);
            return one;
        };
        for (int round = 0; round < rounds; ++round) {
            closedMeasured.add(stillMoving(measure("closed", engine, canvas, nullptr, seconds)), rounds);
            open();
            plainMeasured.add(stillMoving(measure("plain", engine, canvas, nullptr, seconds)), rounds);
            fillWithProgram(studio, true);
            movingMix.add(stillMoving(measure("mix", engine, canvas, nullptr, seconds)), rounds);
            fillWithProgram(studio, false);
            close();
            std::unique_ptr<Projector> monitor = programMonitor(&preset, frame);
            shown.add(stillMoving(measure("monitor", engine, canvas, monitor.get(), seconds)), rounds);
            monitor->stop();
        }
        const bool allMoving = leastMixed >= 0.9 * kRate;
        if (!allMoving)
            std::printf("  (a moving state mixed only %.1f frames a second: the clip stood still in it, and the "
                        "figures below do not stand)\n",
                        leastMixed);
        setValue(CommandType::MediaPlay, LayoutType::Clip, 0, "0");
        const double movingClosed = closedMeasured.cpu;
        const double movingPlain = plainMeasured.cpu;
        printThreadCosts("the moving mix on the canvas (mix less plain)", movingMix, plainMeasured);
        printThreadCosts("the monitor (monitor less closed)", shown, closedMeasured);
        const double mixCost = movingMix.cpu - movingPlain;
        const double monitorCost = shown.cpu - movingClosed;
        const double mixPicture = perPicture(mixCost, movingMix.canvasPictures);
        const double monitorPicture = perPicture(monitorCost, shown.monitorPictures);
        // The canvas costs no more than the monitor to show the mix, and shows it at the views'
        // pace: its figure is not one of pictures left out.
        const bool paced = movingMix.canvasPictures >= 0.8 * ViewPace::kMovingFps;
        const bool movingOk = mixCost <= monitorCost && paced;
        std::printf("  the moving mix on the canvas (%dx%d): %+.3f, %.1f pictures a second (%.1f ms each); the "
                    "monitor of that size: %+.3f, %.1f pictures a second (%.1f ms each) %s\n",
                    frame.width(), frame.height(), mixCost, movingMix.canvasPictures, mixPicture, monitorCost,
                    shown.monitorPictures, monitorPicture, movingOk ? "ok" : paced ? "OVER" : "BEHIND ITS PACE");
        std::printf("CPU s per s over the closed studio: canvas over the mix still %+.3f, moving %+.3f (over the "
                    "plain title); monitor still %+.3f, moving %+.3f; load %.0f-%.0f\n",
                    mix - closed, mixCost, stillShown - closed, monitorCost, g_load.low, g_load.high);
        result = stillOver <= kStillOverClosed && movingOk && allMoving ? 0 : 1;
        media->clearItems();
    }
    delete DarkUX::instance();
    return result;
}
