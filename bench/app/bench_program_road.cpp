// The program's own road, as the operator runs it: a fresh home, a 1920x1080 30 fps project,
// the main window at its default size (preview, program, the multiview tiles and the meters
// shown), a 1280x720 30 fps clip of four colour quadrants with a 1 kHz tone in the first CLIP
// slot, chosen for preview and cut to program with the TAKE button, playing while a road runs.
// Three roads follow one another in the same run, each started and stopped with the window's
// buttons: a recording
// entry (X264 veryfast 4000 kbit/s, tune "none" as the editor's first entry gives it, AAC 192
// kbit/s, MP4); the same entry with no tune (the live default, zero latency); and the first
// entry recorded while a streaming entry (the same settings, live default) publishes to a local
// nginx with the RTMP module, which keeps what it receives. For each road it measures the CPU
// seconds of the whole process tree (the program, the x264 helpers and any browser process; the
// server not) per second recorded, and by thread where they go; the ffmpeg tool does the same
// work once before and once after it in the same run (one decode of the clip scaled to
// 1920x1080 at 30 fps, encoded into each output with the helper's rate buffer, key frame
// interval, no B-frames, Main, its stream published to the same server), the mean of the two
// standing for the tool. Prints each side, the ratio against its target, the engine's frames and
// the encoders' drops, the frames of every file written and of every stream as the server
// received it (each against its own length), and both sides' x264 option strings as libx264
// wrote them into each file and stream, with where they differ (they should not).
//
// Run under Xvfb (with the tests' display variables) with x264encoder next to the binary;
// never run by CTest. Arguments: [seconds per road] (default 15) [hidden or shown] [road number].

#include "app/control/Model.h"
#include "app/control/ModelData.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SourcePath.h"
#include "app/outputs/RecordingSetup.h"
#include "app/outputs/StreamingSetup.h"
#include "app/project/ProjectManager.h"
#include "app/render/NormalRenderer.h"
#include "app/render/RenderViewGL.h"
#include "app/switcher/SwitcherMixerWidget.h"
#include "app/switcher/VideoMixerWidget.h"
#include "app/window/Ui_WindowManager.h"
#include "app/window/WindowManager.h"
#include "bench/app/BenchApp.h"
#include "bench/app/BenchProject.h"
#include "bench/app/BenchWindow.h"
#include "bench/app/ProcessCpu.h"
#include "bench/app/RoadFiles.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/presets/CodecPreset.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libcommon/interfaces/AVSync.h"
#include "libencoder/core/IEncoder.h"
#include "libencoder/core/LibEncoder.h"
#include "libwidgets/style/DarkUX.h"
#include "testsupport/RtmpServer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using namespace roadfiles;

constexpr int kRate = 30;
constexpr int kKbps = 4000;

bool waitUntil(const std::function<bool()>& cond, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!cond()) {
        if (clock.elapsed() > ms)
            return false;
        spin(20);
    }
    return true;
}

bool makeClip(const QString& path, int seconds)
{
    QStringList args = {"-y", "-loglevel", "error"};
    for (const char* colour : {"0xFF0000", "0x00FF00", "0x0000FF", "0xFFFFFF"})
        args << "-f" << "lavfi" << "-i" << QString("color=c=%1:s=640x360:r=30:d=%2").arg(colour).arg(seconds);
    args << "-f" << "lavfi" << "-i" << QString("sine=frequency=1000:sample_rate=48000:duration=%1").arg(seconds)
         << "-filter_complex" << "[0][1]hstack[t];[2][3]hstack[b];[t][b]vstack,format=yuv420p[v]" << "-map" << "[v]"
         << "-map" << "4:a" << "-c:v" << "libx264" << "-preset" << "veryfast" << "-bf" << "2" << "-g" << "30"
         << "-c:a" << "aac" << "-b:a" << "128k" << path;
    return QProcess::execute("ffmpeg", args) == 0;
}

// One output of the tool: an encode of the scaled picture (label) and the sound with the
// entry's settings as the helper applies them, into target.
QStringList toolOutput(const QString& label, const QString& tune, const QString& format, const QString& target)
{
    QStringList args = {"-map", label, "-map", "0:a", "-c:v", "libx264", "-preset", "veryfast"};
    if (tune != "none")
        args << "-tune" << tune;
    args << "-b:v" << QString("%1k").arg(kKbps) << "-maxrate" << QString("%1k").arg(kKbps) << "-bufsize"
         << QString("%1k").arg(kKbps) << "-g" << QString::number(kRate) << "-bf" << "0" << "-profile:v" << "main"
         << "-pix_fmt" << "yuv420p" << "-color_primaries" << "bt709" << "-color_trc" << "bt709" << "-colorspace"
         << "bt709" << "-c:a" << "aac" << "-b:a" << "192k" << "-ar" << "48000" << "-f" << format << target;
    return args;
}

// The tool's CPU seconds for the same work: the clip decoded once, scaled to the project at its
// rate, and encoded into each of the outputs (a file, and for the stream a second encode
// published to the local server) with the entries' settings.
double toolSeconds(const QString& clip, const QString& file, const QString& fileTune, const QString& streamUrl,
                   const QString& streamTune, int seconds)
{
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    const bool stream = !streamUrl.isEmpty();
    QStringList args = {"-y", "-loglevel", "error", "-t", QString::number(seconds), "-i", clip, "-filter_complex",
                        QString("[0:v]scale=1920:1080,fps=%1%2").arg(kRate).arg(stream ? ",split=2[v0][v1]" : "[v0]")};
    args << toolOutput("[v0]", fileTune, "mp4", file);
    if (stream)
        args << toolOutput("[v1]", streamTune, "flv", streamUrl);
    if (QProcess::execute("ffmpeg", args) != 0)
        return -1.0;
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    auto secs = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return secs(after.ru_utime) + secs(after.ru_stime) - secs(before.ru_utime) - secs(before.ru_stime);
}

// An entry with the program road's settings: X264 veryfast 4000 kbit/s with the tune ("none" as
// the editor's first entry gives it, empty for the live default, zero latency), AAC 192 kbit/s.
CodecPreset roadEntry(const QString& tune)
{
    CodecPreset p;
    p.videoCodec()->codec = "X264";
    p.videoCodec()->preset = "veryfast";
    p.videoCodec()->tune = tune;
    p.videoCodec()->width = 1920;
    p.videoCodec()->height = 1080;
    p.videoCodec()->frameRate = kRate;
    p.videoCodec()->bitRate = kKbps;
    p.videoOutput()->width = 1920;
    p.videoOutput()->height = 1080;
    p.videoOutput()->frameRate = kRate;
    p.audioCodec()->enabled = true;
    p.audioCodec()->codec = "AAC";
    p.audioCodec()->bitRate = 192;
    p.audioCodec()->sampleRate = 48000;
    p.audioCodec()->channels = 2;
    return p;
}

CodecPreset recordingEntry(const QString& folder, const QString& tune, const QString& tag)
{
    CodecPreset p = roadEntry(tune);
    *p.container() = "mp4";
    p.local()->enabled = true;
    p.local()->path = folder;
    p.local()->fileTag = tag + " %C";
    p.presetName = "Program road";
    return p;
}

CodecPreset streamingEntry(quint16 port, const QString& key)
{
    CodecPreset p = roadEntry(QString()); // a stream keeps the live default
    *p.container() = "flv";
    p.local()->enabled = false;
    p.streaming()->enabled = true;
    p.streaming()->url = QString("rtmp://127.0.0.1:%1/live").arg(port);
    p.streaming()->key = key;
    p.presetName = "Program road stream";
    return p;
}

void setValue(int command, int type, int index, const QString& value)
{
    if (Variant* v = ModelManager::instance()->variant(command, type, index))
        v->setValue(value, false);
}

// One road of the run: the recording entry's tune, and whether a stream runs beside it.
struct Road {
    const char* name;
    const char* fileTune; // "none", or empty for the live default (zero latency)
    bool stream;
};

// The tool's tune for an entry's: the live default is zero latency.
QString toolTune(const QString& tune)
{
    return tune.isEmpty() ? QStringLiteral("zerolatency") : tune;
}

// Frames a file of this length should hold at the project's rate, less those it holds.
long long missingFrames(const Kept& kept)
{
    if (kept.frames < 0)
        return -1;
    return std::max(0LL, std::llround(kept.video * kRate) - static_cast<long long>(kept.frames));
}

void printKept(const char* what, const QString& file, const Kept& kept)
{
    if (kept.frames < 0) {
        std::printf("  %-11s: nothing decodable in %s\n", what, qPrintable(QFileInfo(file).fileName()));
        return;
    }
    std::printf("  %-11s: %d frames over %.2f s of picture (%lld missing for its length), sound %.2f s (%s)\n", what,
                kept.frames, kept.video, missingFrames(kept), kept.sound, qPrintable(QFileInfo(file).fileName()));
}

quint64 encoderDrops(KinetEngine* engine)
{
    quint64 drops = 0;
    for (LibEncoder* encoder : {engine->libEncoder(), engine->streamingEncoder()}) {
        if (!encoder)
            continue;
        for (IEncoder* e : encoder->encoders())
            drops += e->getSyncInfo()->inputDrops + e->getSyncInfo()->outputDrops;
    }
    return drops;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    useFreshHome(home.path());
    QApplication app(argc, argv);
    nameBenchApp();
    const int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 15;
    // "hidden": the same roads with the window never shown, so its views draw nothing: the
    // difference is what the monitors, the multiview tiles and the meters cost.
    const bool hidden = argc > 2 && QString(argv[2]) == "hidden";
    // a road's number (1 to 3) runs that road alone
    const int only = argc > 3 ? std::atoi(argv[3]) : 0;
    const Road roads[] = {{"recording, tune none", "none", false},
                          {"recording, zero latency (the live default, no tune)", "", false},
                          {"recording (tune none) and RTMP stream (zero latency)", "none", true}};
    const int roadCount = int(sizeof(roads) / sizeof(roads[0]));

    const QString clip = home.path() + "/quadrants.mp4";
    // the clip plays through every road and the settling around it (it stands still while the
    // tool runs), so no road meets its end
    if (!makeClip(clip, roadCount * (seconds + 20) + 20)) {
        std::fprintf(stderr, "the ffmpeg tool could not make the clip\n");
        return 1;
    }
    tqtest::RtmpServer rtmp; // records what is published to it into rtmp/rec/<key>.flv
    if (!rtmp.start(home.path() + "/rtmp", QStringLiteral("live"), true)) {
        std::fprintf(stderr, "no local nginx with the RTMP module\n");
        return 1;
    }
    const QString received = home.path() + "/rtmp/rec/";
    const QStringList server = {"nginx"}; // the local server is neither side's work

    int result = 1;
    {
        ProjectManager manager;
        ProjectPreset preset;
        KinetEngine* engine = openBenchWindow(manager, preset, home.path() + "/road.tqprj", kRate, hidden);
        if (!engine) {
            delete DarkUX::instance();
            return 1;
        }
        WindowManager* window = WindowManager::instance();
        MediaManager* media = MediaManager::instance();

        MediaPreset source(preset);
        source.mediaInfo()->kind = EnumType::MediaStream;
        SourcePath::set(source, clip);
        if (!media->setMedia(LayoutType::Clip, 0, &source)
            || !waitUntil([&] { return media->itemOfType(LayoutType::Clip, 0)->media() != nullptr; }, 20000)) {
            std::fprintf(stderr, "the clip did not load\n");
            delete DarkUX::instance();
            return 1;
        }
        setValue(CommandType::SwitcherSelectPvw, LayoutType::Switcher, 0, "CLIP 1");
        spin(500);
        QPushButton* take = window->videoMixerWidget()->switcherMixerWidget()->takeBtn();
        auto click = [&](QAbstractButton* button) {
            if (hidden) // a hidden button takes no mouse
                button->click();
            else
                QTest::mouseClick(button, Qt::LeftButton);
        };
        click(take);
        if (!waitUntil([&] { return !engine->transitions().isEmpty() && engine->transitions().at(0)->programMedia(); },
                       10000)) {
            std::fprintf(stderr, "the take did not put the clip on program\n");
            delete DarkUX::instance();
            return 1;
        }
        spin(1500);

        result = 0;
        for (int r = 0; r < roadCount; ++r) {
            if (only > 0 && only != r + 1)
                continue;
            const Road& road = roads[r];
            const QString folder = home.path() + QString("/rec%1").arg(r);
            QDir().mkpath(folder);
            const QString toolFile = home.path() + QString("/tool%1.mp4").arg(r);
            const QString toolKey = QString("tool%1").arg(r);
            const QString ourKey = QString("road%1").arg(r);
            const QString toolUrl = road.stream ? QString("rtmp://127.0.0.1:%1/live/%2").arg(rtmp.port).arg(toolKey)
                                                : QString();
            // The tool runs once before the program and once after it, in the same run: the mean
            // stands for it, so a machine whose pace drifts over the run weighs on both sides alike.
            auto tool = [&] {
                return toolSeconds(clip, toolFile, toolTune(road.fileTune), toolUrl, "zerolatency", seconds);
            };
            const double toolBefore = tool();

            setValue(CommandType::MediaPlay, LayoutType::Clip, 0, "1");
            window->recordingSetupDialog()->setCodecPresets({recordingEntry(folder, road.fileTune, "road")});
            if (road.stream)
                window->streamingSetupDialog()->setCodecPresets({streamingEntry(rtmp.port, ourKey)});
            spin(1000);
            click(window->form()->recording);
            if (road.stream)
                click(window->form()->streaming);
            if (!waitUntil([&] { return engine->isRecording() && (!road.stream || engine->isStreaming()); }, 20000)) {
                std::fprintf(stderr, "%s: the Recording (and Streaming) button did not start the output\n", road.name);
                result = 1;
                break;
            }
            spin(2000); // the helpers start and the first frames settle

            RenderViewGL* view = window->renderer();
            const QMap<QString, double> threadsBefore = benchcpu::byThread();
            const double cpuBefore = benchcpu::treeSeconds(server);
            const qint64 rendered = engine->framesRendered();
            const qint64 direct = engine->framesDirect();
            const qint64 shown = view ? view->picturesShown() : 0;
            const qint64 pixelsBefore = view ? view->pixelsPresented() : 0;
            const quint64 dropsBefore = encoderDrops(engine);
            const double load = loadAverage();
            QElapsedTimer clock;
            clock.start();
            spin(seconds * 1000);
            const double wall = double(clock.nsecsElapsed()) / 1e9;
            const double cpu = benchcpu::treeSeconds(server) - cpuBefore;
            const QMap<QString, double> threadsAfter = benchcpu::byThread();
            const qint64 frames = engine->framesRendered() - rendered;
            const qint64 directFrames = engine->framesDirect() - direct;
            const qint64 pictures = view ? view->picturesShown() - shown : 0;
            const qint64 pixels = view ? view->pixelsPresented() - pixelsBefore : 0;
            const double viewPixels = view ? double(view->width()) * view->height() * view->devicePixelRatioF()
                                                 * view->devicePixelRatioF()
                                           : 0.0;
            const quint64 drops = encoderDrops(engine) - dropsBefore;

            click(window->form()->recording);
            if (road.stream)
                click(window->form()->streaming);
            waitUntil([&] { return !engine->isRecording() && !engine->isStreaming(); }, 30000);
            waitUntil([&] { return !engine->isFinishingOutputs(); }, 30000); // the files are whole
            setValue(CommandType::MediaPlay, LayoutType::Clip, 0, "0");
            spin(1500); // the server closes what it received

            const QStringList files = QDir(folder).entryList(QDir::Files);
            const QString file = files.isEmpty() ? QString() : folder + "/" + files.first();
            const Kept kept = keptIn(file);
            const Kept keptStream = road.stream ? keptIn(received + ourKey + ".flv") : Kept();
            const Kept toolKept = keptIn(toolFile);
            const Kept toolStream = road.stream ? keptIn(received + toolKey + ".flv") : Kept();

            const double toolAfter = tool();
            const double theirs = toolBefore >= 0 && toolAfter >= 0 ? (toolBefore + toolAfter) / 2.0 / seconds : -1.0;
            const double ours = cpu / wall;
            const double target = road.stream ? 1.2 : (QString(road.fileTune).isEmpty() ? 1.3 : 1.15);
            std::printf("program road, %s%s: 1080p30 project, main window %dx%d, 1280x720 30 fps clip on program, "
                        "X264 veryfast %d kbit/s + AAC 192k, load %.2f\n",
                        road.name, hidden ? " (window hidden)" : "", window->width(), window->height(), kKbps, load);
            std::printf("  program : %.2f CPU s per recorded s (%.1f CPU s over %.1f s, whole process tree but the "
                        "server)\n",
                        ours, cpu, wall);
            std::printf("  engine  : %lld frames of %.0f (%.1f %%), %lld on the direct road, %llu dropped by the "
                        "encoders; monitors %lld pictures, %.0f %% of the view's pixels put on the window a picture\n",
                        static_cast<long long>(frames), wall * kRate, 100.0 * double(frames) / (wall * kRate),
                        static_cast<long long>(directFrames), static_cast<unsigned long long>(drops),
                        static_cast<long long>(pictures),
                        pictures > 0 && viewPixels > 0 ? 100.0 * double(pixels) / (double(pictures) * viewPixels) : 0.0);
            printKept("file", file, kept);
            if (road.stream)
                printKept("stream", received + ourKey + ".flv", keptStream);
            printKept("tool file", toolFile, toolKept);
            if (road.stream)
                printKept("tool stream", received + toolKey + ".flv", toolStream);
            std::printf("  x264 file   : program %s\n", qPrintable(optionsText(x264Options(file))));
            std::printf("                tool    %s\n", qPrintable(optionsText(x264Options(toolFile))));
            std::printf("                %s\n", qPrintable(optionDifferences(x264Options(file), x264Options(toolFile))));
            if (road.stream) {
                const auto ourStream = x264Options(received + ourKey + ".flv");
                const auto theirStream = x264Options(received + toolKey + ".flv");
                std::printf("  x264 stream : program %s\n", qPrintable(optionsText(ourStream)));
                std::printf("                tool    %s\n", qPrintable(optionsText(theirStream)));
                std::printf("                %s\n", qPrintable(optionDifferences(ourStream, theirStream)));
            }
            std::printf("  ffmpeg  : %.2f CPU s per recorded s (%.2f in the run before the program, %.2f in the run "
                        "after; one decode, %s)\n",
                        theirs, toolBefore / double(seconds), toolAfter / double(seconds),
                        road.stream ? "a file and a stream to the same server" : "one file");
            std::printf("  ratio   : %.2f (target at most %.2f)\n", theirs > 0 ? ours / theirs : -1.0, target);
            std::printf("  where the CPU goes (CPU s per s, by thread):\n");
            std::vector<std::pair<double, QString>> rows;
            for (auto it = threadsAfter.begin(); it != threadsAfter.end(); ++it)
                if (!it.key().startsWith("child nginx"))
                    rows.emplace_back((it.value() - threadsBefore.value(it.key())) / wall, it.key());
            std::sort(rows.rbegin(), rows.rend());
            for (const auto& [share, name] : rows) {
                if (share >= 0.01)
                    std::printf("    %-28s %.2f\n", qPrintable(name), share);
            }
            std::fflush(stdout);
        }
        spin(1000);
    }
    delete DarkUX::instance();
    return result;
}
