// The program's own road, as the operator runs it: a fresh home, a 1920x1080 30 fps project,
// the main window at its default size (preview, program, the multiview tiles and the meters
// shown), a 1280x720 30 fps clip of four colour quadrants with a 1 kHz tone in the first CLIP
// slot, chosen for preview and cut to program with the TAKE button, playing, and a recording
// entry (X264 veryfast 4000 kbit/s, tune "none" as the editor's first entry gives it, AAC 192
// kbit/s, MP4) started with the window's Recording button. Over the run it measures the CPU
// seconds of the whole process tree (the program, the x264 helper and any browser process) per
// second recorded, and by thread where they go; the ffmpeg tool transcodes the same clip with
// the same settings twice before and twice after it in the same run (scaled to 1920x1080 at
// 30 fps, the helper's rate buffer, key frame interval, no B-frames, Main), the mean of the
// four standing for the tool. Prints each side, the ratio (target at most 1.5), the engine's
// frames and drops, the monitors' pictures, what the recorded file keeps and where the x264
// options written into the two files differ (they should not).
//
// Run under Xvfb (with the tests' display variables) with x264encoder next to the binary;
// never run by CTest. Arguments: [seconds] (default 25).

#include "app/control/Model.h"
#include "app/control/ModelData.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SourcePath.h"
#include "app/outputs/RecordingSetup.h"
#include "app/project/ProjectManager.h"
#include "app/render/NormalRenderer.h"
#include "app/render/RenderViewGL.h"
#include "app/switcher/SwitcherMixerWidget.h"
#include "app/switcher/VideoMixerWidget.h"
#include "app/window/Ui_WindowManager.h"
#include "app/window/WindowManager.h"
#include "bench/app/BenchApp.h"
#include "bench/app/BenchProject.h"
#include "bench/app/ProcessCpu.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/presets/CodecPreset.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libwidgets/style/DarkUX.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int kRate = 30;
constexpr int kKbps = 4000;

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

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

double loadAverage()
{
    QFile f("/proc/loadavg");
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(' ', 0, 0).toDouble() : -1.0;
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

// The tool's CPU seconds for the same work: the clip scaled to the project and recorded with the
// entry's settings as the helper applies them.
double toolSeconds(const QString& clip, const QString& out, int seconds)
{
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    const QStringList args = {"-y", "-loglevel", "error", "-t", QString::number(seconds), "-i", clip,
                              "-vf", "scale=1920:1080", "-r", QString::number(kRate),
                              "-c:v", "libx264", "-preset", "veryfast", "-b:v", QString("%1k").arg(kKbps),
                              "-maxrate", QString("%1k").arg(kKbps), "-bufsize", QString("%1k").arg(kKbps),
                              "-g", QString::number(kRate), "-bf", "0", "-profile:v", "main", "-pix_fmt", "yuv420p",
                              "-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace", "bt709",
                              "-c:a", "aac", "-b:a", "192k", "-ar", "48000", out};
    if (QProcess::execute("ffmpeg", args) != 0)
        return -1.0;
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    auto secs = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return secs(after.ru_utime) + secs(after.ru_stime) - secs(before.ru_utime) - secs(before.ru_stime);
}

QString probe(const QString& file, const QStringList& what)
{
    QProcess p;
    p.start("ffprobe", QStringList{"-v", "error"} + what + QStringList{"-of", "csv=p=0", file});
    p.waitForFinished(120000);
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

// The options libx264 wrote into the stream it made ("cabac=1 ref=1 ... threads=22 ..."), name to
// value; empty where the file holds none.
QMap<QString, QString> x264Options(const QString& file)
{
    QMap<QString, QString> options;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return options;
    const QByteArray head = f.read(4 << 20);
    const int at = head.indexOf("x264 - core");
    const int from = at < 0 ? -1 : head.indexOf("options: ", at);
    if (from < 0)
        return options;
    const int end = head.indexOf('\0', from);
    const QString text = QString::fromLatin1(head.mid(from + 9, end < 0 ? -1 : end - from - 9));
    for (const QString& pair : text.split(' ', Qt::SkipEmptyParts))
        options.insert(pair.section('=', 0, 0), pair.section('=', 1));
    return options;
}

// Where the program's encoder settings differ from the tool's: "same" when they match.
QString optionDifferences(const QMap<QString, QString>& ours, const QMap<QString, QString>& theirs)
{
    if (ours.isEmpty() || theirs.isEmpty())
        return "unknown (no x264 options in a file)";
    QStringList differences;
    QStringList names = ours.keys() + theirs.keys();
    names.removeDuplicates();
    for (const QString& name : names) {
        if (ours.value(name) != theirs.value(name))
            differences << QString("%1 %2/%3").arg(name, ours.value(name, "-"), theirs.value(name, "-"));
    }
    return differences.isEmpty() ? "same" : differences.join(", ") + " (program/tool)";
}

CodecPreset recordingEntry(const QString& folder)
{
    CodecPreset p;
    *p.container() = "mp4";
    p.videoCodec()->codec = "X264";
    p.videoCodec()->preset = "veryfast";
    p.videoCodec()->tune = "none"; // the editor's first entry: no tune, as the tool runs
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
    p.local()->enabled = true;
    p.local()->path = folder;
    p.local()->fileTag = "road %C";
    p.presetName = "Program road";
    return p;
}

void setValue(int command, int type, int index, const QString& value)
{
    if (Variant* v = ModelManager::instance()->variant(command, type, index))
        v->setValue(value, false);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    useFreshHome(home.path());
    QApplication app(argc, argv);
    nameBenchApp();
    const int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 25;
    // "hidden": the same road with the window never shown, so its views draw nothing: the
    // difference is what the monitors, the multiview tiles and the meters cost.
    const bool hidden = argc > 2 && QString(argv[2]) == "hidden";

    const QString clip = home.path() + "/quadrants.mp4";
    const QString folder = home.path() + "/rec";
    QDir().mkpath(folder);
    if (!makeClip(clip, seconds + 15)) {
        std::fprintf(stderr, "the ffmpeg tool could not make the clip\n");
        return 1;
    }

    // The tool runs twice before the program and twice after it: the mean stands for it, so a
    // machine whose pace drifts over the run weighs on both sides alike (one run of the tool
    // alone has ranged from 0.6 to 0.9 CPU s per s here).
    auto toolTwice = [&] {
        const double first = toolSeconds(clip, home.path() + "/tool.mp4", seconds);
        const double second = toolSeconds(clip, home.path() + "/tool.mp4", seconds);
        return first >= 0 && second >= 0 ? (first + second) / 2.0 : -1.0;
    };
    const double toolBefore = toolTwice();
    int result = 1;
    {
        ProjectManager manager;
        ProjectPreset preset;
        KinetEngine* engine = openBenchProject(manager, preset, home.path() + "/road.tqprj", kRate);
        WindowManager* window = WindowManager::instance();
        MediaManager* media = MediaManager::instance();
        if (!engine || !window || !media) {
            std::fprintf(stderr, "the project did not open\n");
            delete DarkUX::instance();
            return 1;
        }
        window->resize(1650, 876); // the window's default size
        if (hidden) {
            window->hide();
        } else {
            window->show();
            QTest::qWaitForWindowExposed(window);
        }
        spin(2000);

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
        if (hidden) // a hidden button takes no mouse
            take->click();
        else
            QTest::mouseClick(take, Qt::LeftButton);
        if (!waitUntil([&] { return !engine->transitions().isEmpty() && engine->transitions().at(0)->programMedia(); },
                       10000)) {
            std::fprintf(stderr, "the take did not put the clip on program\n");
            delete DarkUX::instance();
            return 1;
        }
        spin(1500);
        setValue(CommandType::MediaPlay, LayoutType::Clip, 0, "1");
        window->recordingSetupDialog()->setCodecPresets({recordingEntry(folder)});
        spin(1000);

        auto clickRecording = [&] {
            if (hidden)
                window->form()->recording->click();
            else
                QTest::mouseClick(window->form()->recording, Qt::LeftButton);
        };
        clickRecording();
        if (!waitUntil([&] { return engine->isRecording(); }, 20000)) {
            std::fprintf(stderr, "the Recording button did not start the recording\n");
            delete DarkUX::instance();
            return 1;
        }
        spin(2000); // the helper starts and the first frames settle

        RenderViewGL* view = window->renderer();
        const QMap<QString, double> threadsBefore = benchcpu::byThread();
        const double cpuBefore = benchcpu::treeSeconds();
        const qint64 rendered = engine->framesRendered();
        const qint64 direct = engine->framesDirect();
        const qint64 previewMixes = engine->previewMixes();
        const qint64 shown = view ? view->picturesShown() : 0;
        auto* tiles = view && !view->renderers().isEmpty() ? dynamic_cast<NormalRenderer*>(view->renderers().first())
                                                           : nullptr;
        const qint64 wholeBefore = tiles ? tiles->wholePictures() : 0;
        const qint64 tilesBefore = tiles ? tiles->tilesDrawn() : 0;
        const double load = loadAverage();
        QElapsedTimer clock;
        clock.start();
        spin(seconds * 1000);
        const double wall = double(clock.nsecsElapsed()) / 1e9;
        const double cpu = benchcpu::treeSeconds() - cpuBefore;
        const QMap<QString, double> threadsAfter = benchcpu::byThread();
        const qint64 frames = engine->framesRendered() - rendered;
        const qint64 directFrames = engine->framesDirect() - direct;
        const qint64 previews = engine->previewMixes() - previewMixes;
        const qint64 pictures = view ? view->picturesShown() - shown : 0;
        const qint64 wholes = tiles ? tiles->wholePictures() - wholeBefore : 0;
        const qint64 tilesDrawn = tiles ? tiles->tilesDrawn() - tilesBefore : 0;

        clickRecording();
        waitUntil([&] { return !engine->isRecording(); }, 30000);
        setValue(CommandType::MediaPlay, LayoutType::Clip, 0, "0");
        spin(1000);

        const QStringList files = QDir(folder).entryList(QDir::Files);
        const QString file = files.isEmpty() ? QString() : folder + "/" + files.first();
        const QString kept = file.isEmpty() ? QString()
                                            : probe(file, {"-count_frames", "-select_streams", "v:0", "-show_entries",
                                                           "stream=nb_read_frames,duration"});
        const QString sound = file.isEmpty() ? QString()
                                             : probe(file, {"-select_streams", "a:0", "-show_entries", "stream=duration"});

        const double toolAfter = toolTwice();
        const double tool = toolBefore >= 0 && toolAfter >= 0 ? (toolBefore + toolAfter) / 2.0 : -1.0;
        const double ours = cpu / wall;
        const double theirs = tool / double(seconds);
        std::printf("program road%s: 1080p30 project, main window %dx%d, 1280x720 30 fps clip on program, "
                    "X264 veryfast %d kbit/s tune none + AAC 192k, load %.2f\n",
                    hidden ? " (window hidden)" : "", window->width(), window->height(), kKbps, load);
        std::printf("  program : %.2f CPU s per recorded s (%.1f CPU s over %.1f s, whole process tree)\n", ours, cpu,
                    wall);
        std::printf("  engine  : %lld frames of %.0f (%.1f %%), %lld on the direct road, %lld preview mixes; "
                    "monitors %lld pictures (%lld drawn whole, %lld tiles drawn of %d per picture)\n",
                    static_cast<long long>(frames), wall * kRate, 100.0 * double(frames) / (wall * kRate),
                    static_cast<long long>(directFrames), static_cast<long long>(previews),
                    static_cast<long long>(pictures),
                    static_cast<long long>(wholes), static_cast<long long>(tilesDrawn),
                    tiles ? int(tiles->items().size()) : 0);
        std::printf("  file    : frames,video s = %s; sound s = %s\n", qPrintable(kept), qPrintable(sound));
        std::printf("  x264    : %s\n",
                    qPrintable(optionDifferences(x264Options(file), x264Options(home.path() + "/tool.mp4"))));
        std::printf("  ffmpeg  : %.2f CPU s per recorded s (%.1f CPU s for %d s; %.2f in the two runs before the program, %.2f in the two after)\n",
                    theirs, tool, seconds, toolBefore / double(seconds), toolAfter / double(seconds));
        std::printf("  ratio   : %.2f (target at most 1.50)\n", theirs > 0 ? ours / theirs : -1.0);
        std::printf("  where the CPU goes (CPU s per s, by thread):\n");
        std::vector<std::pair<double, QString>> rows;
        for (auto it = threadsAfter.begin(); it != threadsAfter.end(); ++it)
            rows.emplace_back((it.value() - threadsBefore.value(it.key())) / wall, it.key());
        std::sort(rows.rbegin(), rows.rend());
        for (const auto& [share, name] : rows) {
            if (share >= 0.01)
                std::printf("    %-28s %.2f\n", qPrintable(name), share);
        }
        std::fflush(stdout);
        result = 0;
    }
    delete DarkUX::instance();
    return result;
}
