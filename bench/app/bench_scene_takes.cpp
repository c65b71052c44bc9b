// Takes through scenes in the running program at 1920x1080 and 30 fps: a frame of the built-in
// "Fade" during a take, and of a stinger with its clip, against a frame with the clip alone on
// program. Two 1920x1080 clips play in CLIP 1 (program) and CLIP 2 (preview); takes are started
// with AUTO one after the other. For each case it prints the engine's own time per frame
// (median and 90th percentile, wall), the process's CPU time per frame, the frames the engine
// rendered per second, and for the takes their length from AUTO to the end and from the first
// frame drawn with the take to the end (what program shows) against the set length; one engine
// frame is 33.3 ms.
//
// Run under Xvfb (with the tests' display variables); never run by CTest. Arguments:
// [seconds per case] (default 6).

#include "app/control/Model.h"
#include "app/control/ModelData.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/KinetTransition.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SourcePath.h"
#include "app/project/ProjectManager.h"
#include "app/switcher/SwitcherMixerWidget.h"
#include "app/switcher/TransitionItems.h"
#include "app/switcher/TransitionWidget.h"
#include "app/switcher/VideoMixerWidget.h"
#include "app/window/WindowManager.h"
#include "bench/app/BenchApp.h"
#include "bench/app/BenchProject.h"
#include "bench/app/ProcessCpu.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libcommon/timing/RenderAnalysis.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libwidgets/style/DarkUX.h"
#include "libwidgets/widgets/lists/ListWidget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr double kRate = 30.0;

bool ffmpeg(const QStringList& args)
{
    QProcess tool;
    tool.start("ffmpeg", QStringList{"-y", "-loglevel", "error"} + args);
    return tool.waitForFinished(180000) && tool.exitCode() == 0;
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
    return true;
}

struct Figures {
    std::vector<double> frameMs;
    double cpuMs = 0.0;
    double fps = 0.0;
    std::vector<double> takeSeconds;
    // From the first frame the bus drew the take to the frame it ended on: what program shows.
    std::vector<double> shownSeconds;
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// Runs for the seconds, sampling the engine's frame time once per rendered frame; with take,
// AUTO is pressed again whenever the last take has ended and each take's length is kept.
Figures measure(KinetEngine* engine, int seconds, QPushButton* autoButton)
{
    Figures f;
    GfxTransition* bus = engine->transition(0);
    const double cpuBefore = benchcpu::treeSeconds();
    const qint64 rendered = engine->framesRendered();
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer take;
    bool running = false;
    std::atomic<qint64> firstDrawnNs{-1};
    QObject guard;
    QObject::connect(bus, &GfxTransition::transitionState, &guard,
                     [&](int, int state, bool immediate, qreal) {
                         qint64 none = -1;
                         if (state == GfxTransition::TakeRunning && !immediate)
                             firstDrawnNs.compare_exchange_strong(none, clock.nsecsElapsed());
                     },
                     Qt::DirectConnection);
    qint64 seen = engine->framesRendered();
    while (clock.elapsed() < seconds * 1000) {
        QApplication::processEvents(QEventLoop::AllEvents, 2);
        QThread::usleep(500);
        const qint64 now = engine->framesRendered();
        if (now != seen) {
            seen = now;
            if (!autoButton || running)
                f.frameMs.push_back(engine->renderAnalysis()->elapsedTime(0));
        }
        if (!autoButton)
            continue;
        const bool idle = !bus->isTaking();
        if (running && idle && take.elapsed() > 100) {
            f.takeSeconds.push_back(take.nsecsElapsed() / 1e9);
            if (firstDrawnNs.load() >= 0)
                f.shownSeconds.push_back((clock.nsecsElapsed() - firstDrawnNs.load()) / 1e9);
            firstDrawnNs = -1;
            running = false;
            QThread::msleep(300);
        } else if (!running && autoButton->isEnabled()) {
            autoButton->click();
            take.start();
            running = true;
        }
    }
    const double wall = clock.nsecsElapsed() / 1e9;
    const qint64 frames = std::max<qint64>(1, engine->framesRendered() - rendered);
    f.cpuMs = (benchcpu::treeSeconds() - cpuBefore) * 1000.0 / double(frames);
    f.fps = double(frames) / wall;
    return f;
}

void print(const char* name, const Figures& f, double setSeconds)
{
    std::printf("%-26s frame %6.1f ms median %6.1f ms p90   cpu %6.1f ms/frame   %5.1f frames/s", name,
                percentile(f.frameMs, 0.5), percentile(f.frameMs, 0.9), f.cpuMs, f.fps);
    if (setSeconds > 0.0 && !f.takeSeconds.empty())
        std::printf("   take %.2f s median from AUTO, %.2f s shown (set %.2f s, %zu takes)",
                    percentile(f.takeSeconds, 0.5), percentile(f.shownSeconds, 0.5), setSeconds, f.takeSeconds.size());
    std::printf("   [one frame %.1f ms]\n", 1000.0 / kRate);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    useFreshHome(home.path());
    QApplication app(argc, argv);
    nameBenchApp();
    const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 6;

    const QString size = "1920x1080";
    const QString quadrants = home.path() + "/testsrc.mp4";
    const QString magenta = home.path() + "/magenta.mp4";
    const QString sting = home.path() + "/sting.mp4";
    const QString length = QString::number(seconds * 4 + 20);
    if (!ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=" + size + ":r=30:d=" + length, "-c:v", "libx264", "-preset",
                 "veryfast", "-pix_fmt", "yuv420p", quadrants}) ||
        !ffmpeg({"-f", "lavfi", "-i", "color=c=magenta:s=" + size + ":r=30:d=" + length, "-c:v", "libx264", "-preset",
                 "veryfast", "-pix_fmt", "yuv420p", magenta}) ||
        !ffmpeg({"-f", "lavfi", "-i", "color=c=yellow:s=" + size + ":r=30:d=0.75", "-f", "lavfi", "-i",
                 "color=c=cyan:s=" + size + ":r=30:d=0.75", "-filter_complex", "[0][1]concat=n=2:v=1:a=0,format=yuv420p[v]",
                 "-map", "[v]", "-c:v", "libx264", "-preset", "veryfast", sting})) {
        std::fprintf(stderr, "the ffmpeg tool could not make the clips\n");
        return 1;
    }
    int result = 1;
    {
        ProjectManager manager;
        ProjectPreset preset;
        KinetEngine* engine = openBenchProject(manager, preset, home.path() + "/takes.tqprj", kRate);
        WindowManager* window = WindowManager::instance();
        MediaManager* media = MediaManager::instance();
        ModelManager* model = ModelManager::instance();
        if (!engine || !window || !media || !model) {
            std::fprintf(stderr, "the project did not open\n");
            delete DarkUX::instance();
            return 1;
        }
        window->resize(1650, 876);
        window->show();
        waitUntil([] { return false; }, 1500);
        for (int i = 0; i < 2; ++i) {
            MediaPreset p(preset);
            p.mediaInfo()->kind = EnumType::MediaStream;
            SourcePath::set(p, i == 0 ? quadrants : magenta);
            media->setMedia(LayoutType::Clip, i, &p);
        }
        if (!waitUntil([&] {
                for (int i = 0; i < 2; ++i) {
                    MediaGroup* slot = media->itemOfType(LayoutType::Clip, i);
                    if (!slot->media() || !slot->texture() || !slot->texture()->textureFbo())
                        return false;
                }
                return true;
            }, 30000)) {
            std::fprintf(stderr, "the clips did not load\n");
            delete DarkUX::instance();
            return 1;
        }
        media->itemOfType(LayoutType::Clip, 0)->play(false);
        media->itemOfType(LayoutType::Clip, 1)->play(false);
        model->variant(CommandType::SwitcherSelectPgm, LayoutType::Switcher, 0)->setValue(QString("CLIP 1"));
        model->variant(CommandType::SwitcherSelectPvw, LayoutType::Switcher, 0)->setValue(QString("CLIP 2"));
        waitUntil([] { return false; }, 1500);

        TransitionWidget* panel = window->videoMixerWidget()->switcherMixerWidget()->transitionWidget();
        auto* button = window->videoMixerWidget()->findChild<QPushButton*>("switcher_auto_btn");
        auto choose = [&](const QString& name) -> KinetTransition* {
            auto* rows = panel->form()->listWidget;
            for (int row = 0; row < rows->count(); ++row)
                if (rows->item(row)->text() == name) {
                    panel->currentRowChange(row);
                    return dynamic_cast<KinetTransition*>(TransitionItems::transitionOf(panel->currentItem()));
                }
            return nullptr;
        };

        std::printf("1920x1080 at %.0f fps, %d s per case, load average before: ", kRate, seconds);
        QFile loadavg("/proc/loadavg");
        if (loadavg.open(QIODevice::ReadOnly))
            std::printf("%s", loadavg.readLine().constData());
        else
            std::printf("?\n");
        print("clip alone on program", measure(engine, seconds, nullptr), 0.0);

        KinetTransition* fade = choose("Fade");
        if (fade && button) {
            model->variant(CommandType::DskDuration, LayoutType::Switcher, 0)->setValue(8); // 0.8 s
            waitUntil([] { return false; }, 500);
            print("Fade 0.8 s, during takes", measure(engine, seconds, button), 0.8);
        } else {
            std::fprintf(stderr, "no Fade\n");
        }

        // The last Fade ends first: a bus takes no other effect while one plays.
        waitUntil([&] { return engine->transition(0)->state() == GfxTransition::Idle && (!fade || fade->playState() == 0); },
                  10000);
        // A stinger is picked in the browser, which hands it to the bus.
        std::unique_ptr<ITransition> owned(
            TransitionItems::createTransition(":/resources/contents/stinger/Stinger2.ksprj"));
        auto* stinger = dynamic_cast<KinetTransition*>(owned.get());
        if (stinger && button && engine->transition(0)->setTransition(stinger) && stinger->setStingerPath(sting)) {
            waitUntil([&] { return stinger->stingerDuration() > 0.0; }, 20000);
            engine->transition(0)->setTimeScale(int(stinger->stingerDuration() * 10 + 0.5) / 10.0);
            waitUntil([] { return false; }, 1000);
            print("stinger 1.5 s clip, takes", measure(engine, seconds, button), stinger->stingerDuration());
            result = 0;
        } else {
            std::fprintf(stderr, "no stinger\n");
        }
        engine->transition(0)->releaseTransition(stinger);
        media->clearItems();
        window->hide();
        waitUntil([] { return false; }, 300);
    }
    delete DarkUX::instance();
    return result;
}
