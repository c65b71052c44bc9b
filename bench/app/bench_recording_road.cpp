// The recording road's cost beside the ffmpeg tool doing the same job with the x264 helper's own
// settings, on the same CPUs in the same minutes. The program as the operator runs it: a fresh
// home, a 1920x1080 30 fps project, the main window at its default size, a moving 30 fps clip
// with a 1 kHz tone in CLIP 1 cut to program with the TAKE button, and Record with the editor's
// first software entry (X264 veryfast 4000 kbit/s, a key frame every 2 s, the live default tune
// (zero latency) or "none", AAC 128 kbit/s 48 kHz, MP4), started and stopped with the window's
// button. The cases, one after the other in one run:
//   clip      the 1080p clip alone
//   clip720   a 1280x720 clip alone (scaled to the canvas)
//   layer1    the 1080p clip with one still graphics layer keyed over it (DSK 1: a 1080p picture
//             with alpha holding a lower third)
//   layer4    the same with four layers (a lower third, a logo, a bug and a strip: DSK 1 to 4)
// Each layer is a STILL or CAM slot's picture file, taken on air with its DSK's TAKE value.
//
// The whole process (and so the x264 helper and the tool it starts) is pinned to the CPUs given
// (as taskset would), so both sides share those CPUs. The tool runs once before the program's
// recording and once after it, and the mean of the two stands for it: one decode of the clip,
// the layers overlaid as the program keys them, NV12 into libx264 with the helper's settings
// (preset, tune, rate and VBV buffer at the bit rate, key frame interval, no B-frames, Main) and
// AAC, into an MP4. With the window shown, the tool also shows the pictures the window's
// switcher view keeps moving, at the view's own pace (ViewPace) and each at its tile's size: the
// program (with its layers), the preview when it shows the clip (the program's picture again
// where the view copies it, else the clip alone) and the clip's own source tile, scaled with a
// bilinear sample, side by side in one window of its SDL output device, drawn there on the same
// software renderer; hidden, neither side shows anything. Prints for each case the CPU seconds
// per recorded second of each side and their ratio (target at most 1.05 for a clip alone), each
// layer case's cost over the clip alone (target at most 0.15 CPU s/s for one layer, 0.3 for
// four), where the program's CPU goes by thread, the frames of both files, the engine's frames
// on the direct road, and the x264 options both files carry, with any difference named (there
// should be none). The tool reads the clip at its own rate ("-re"), as the program takes its
// pictures live: both then do the same live job, picture by picture as it comes, and pay alike
// for the wakes of work that waits for its next picture (on this software renderer's machine
// a tenth to a fifth of the tool's cost). A sixth argument "fast" runs the tool once more
// reading the file as fast as it can, a job no live recording can do, and prints that figure
// beside the target's.
//
// Run under Xvfb (with the tests' display variables) with x264encoder next to the binary; never
// run by CTest. Arguments: [seconds per case] (default 15) [CPU list, e.g. 0-3] (default: the
// first four CPUs this process may use) [cases, comma-separated] (default clip,layer1,layer4)
// [tune: "live" for the live default (zero latency), "none"] (default live) ["shown" or "hidden":
// the window shown (default) or never shown] ["fast": the tool's run as fast as it can as well].

#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SourcePath.h"
#include "app/outputs/RecordingSetup.h"
#include "app/project/ProjectManager.h"
#include "app/render/NormalItem.h"
#include "app/render/NormalRenderer.h"
#include "app/render/RenderViewGL.h"
#include "app/render/ViewPace.h"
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
#include "libwidgets/style/DarkUX.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sched.h>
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
constexpr int kKeySeconds = 2;
constexpr int kAudioKbps = 128;

// "0-3,6" as a CPU set; false for a list that names none.
bool parseCpus(const QString& list, cpu_set_t& set)
{
    CPU_ZERO(&set);
    for (const QString& part : list.split(',', Qt::SkipEmptyParts)) {
        bool ok1 = false, ok2 = false;
        const int from = part.section('-', 0, 0).toInt(&ok1);
        const int to = part.contains('-') ? part.section('-', 1, 1).toInt(&ok2) : from;
        if (!ok1 || (part.contains('-') && !ok2) || from < 0 || to < from || to >= CPU_SETSIZE)
            return false;
        for (int c = from; c <= to; ++c)
            CPU_SET(c, &set);
    }
    return CPU_COUNT(&set) > 0;
}

QString cpuList(const cpu_set_t& set)
{
    QStringList cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set))
            cpus << QString::number(c);
    return cpus.join(',');
}

// The first four CPUs this process may use.
cpu_set_t firstFour()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof(allowed), &allowed);
    cpu_set_t four;
    CPU_ZERO(&four);
    for (int c = 0, n = 0; c < CPU_SETSIZE && n < 4; ++c)
        if (CPU_ISSET(c, &allowed)) {
            CPU_SET(c, &four);
            ++n;
        }
    return four;
}

bool ffmpeg(const QStringList& args)
{
    return QProcess::execute("ffmpeg", QStringList{"-y", "-loglevel", "error"} + args) == 0;
}

// A moving clip (the test pattern's colours, a sweeping hand and counters) with a 1 kHz tone.
bool makeClip(const QString& path, int width, int height, int seconds)
{
    return ffmpeg({"-f", "lavfi", "-i", QString("testsrc2=s=%1x%2:r=%3:d=%4").arg(width).arg(height).arg(kRate).arg(seconds),
                   "-f", "lavfi", "-i", QString("sine=frequency=1000:sample_rate=48000:duration=%1").arg(seconds),
                   "-c:v", "libx264", "-preset", "veryfast", "-bf", "2", "-g", "60", "-pix_fmt", "yuv420p", "-c:a",
                   "aac", "-b:a", "128k", path});
}

// A layer as a designer exports it: a 1920x1080 picture, transparent but for its boxes (x, y,
// width, height, colour with its alpha).
struct Box {
    int x, y, w, h;
    const char* colour;
};

bool makeLayer(const QString& path, const std::vector<Box>& boxes)
{
    QStringList args = {"-f", "lavfi", "-i", "color=c=black@0.0:s=1920x1080,format=rgba"};
    QString graph;
    QString last = "[0]";
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Box& b = boxes[i];
        args << "-f" << "lavfi" << "-i" << QString("color=c=%1:s=%2x%3,format=rgba").arg(b.colour).arg(b.w).arg(b.h);
        const QString out = QString("[l%1]").arg(i);
        graph += QString("%1[%2]overlay=%3:%4:format=rgb%5;").arg(last).arg(i + 1).arg(b.x).arg(b.y).arg(out);
        last = out;
    }
    graph += last + "format=rgba";
    args << "-filter_complex" << graph << "-frames:v" << "1" << path;
    return ffmpeg(args);
}

// The four layers: a lower third (a translucent band with an opaque name bar), a logo at the
// top right, a translucent bug at the top left and a dark strip along the bottom.
const std::vector<std::vector<Box>>& layerBoxes()
{
    static const std::vector<std::vector<Box>> layers = {
        {{120, 780, 1100, 150, "0x1E3C8C@0.85"}, {140, 800, 600, 50, "white"}},
        {{1640, 60, 200, 120, "0xE08020"}, {1620, 40, 240, 20, "0xE08020@0.5"}},
        {{80, 60, 240, 80, "white@0.6"}},
        {{0, 1000, 1920, 60, "black@0.7"}},
    };
    return layers;
}

// The slots the layers are put in, and the names their DSKs select them by.
struct LayerSlot {
    int type;
    int index;
    const char* name;
};
constexpr LayerSlot kLayerSlots[4] = {{LayoutType::Still, 0, "STILL 1"},
                                      {LayoutType::Still, 1, "STILL 2"},
                                      {LayoutType::Cam, 0, "CAM 1"},
                                      {LayoutType::Cam, 1, "CAM 2"}};

// The editor's first software entry at the project's rate: 1920x1080 X264 veryfast 4000 kbit/s,
// a key frame every 2 s, Main, AAC 128 kbit/s at 48 kHz, into the folder.
CodecPreset recordingEntry(const QString& folder, const QString& tune)
{
    CodecPreset p;
    CodecModel::VideoCodec& v = *p.videoCodec();
    v.codec = "X264";
    v.preset = "veryfast";
    v.tune = tune;
    v.width = 1920;
    v.height = 1080;
    v.frameRate = kRate;
    v.keyFrame = kKeySeconds;
    v.bitRate = kKbps;
    p.videoOutput()->width = 1920;
    p.videoOutput()->height = 1080;
    p.videoOutput()->frameRate = kRate;
    CodecModel::AudioCodec& a = *p.audioCodec();
    a.enabled = true;
    a.codec = "AAC";
    a.bitRate = kAudioKbps;
    a.sampleRate = 48000;
    a.channels = 2;
    *p.container() = "mp4";
    p.local()->enabled = true;
    p.local()->path = folder;
    p.local()->fileTag = "road %C";
    p.presetName = "Recording road";
    return p;
}

// The window's tiles that show the case's moving pictures as the switcher view draws them, in
// window pixels: the program (the clip with its layers) and the clip's own source tile (the clip
// alone), with the preview where it shows the clip too.
struct MovingTiles {
    QSize program;
    QSize preview;     // empty unless the preview shows the clip too
    QList<QSize> clip; // the clip's source tile
    bool empty() const { return program.isEmpty(); }
};

MovingTiles movingTiles(KinetEngine* engine, MediaGroup* clipSlot, int clipIndex)
{
    MovingTiles tiles;
    RenderViewGL* view = WindowManager::instance()->renderer();
    auto* renderer = view ? dynamic_cast<NormalRenderer*>(view->currentRenderer()) : nullptr;
    if (!renderer)
        return tiles;
    const double ratio = view->devicePixelRatioF();
    for (NormalItem* item : renderer->items()) {
        const QSize size = (QSizeF(item->previewRect().size()) * ratio).toSize();
        if (item->layoutType() == LayoutType::Program)
            tiles.program = size;
        else if (item->layoutType() == LayoutType::Preview && engine->transition(0)->previewMedia() == clipSlot)
            tiles.preview = size;
        else if (item->layoutType() == LayoutType::Clip && item->layoutIndex() == clipIndex)
            tiles.clip << size;
    }
    return tiles;
}

// How the tool reads the clip: at its own rate, as a live recording takes its pictures (the
// measure the target is judged by), or as fast as it can.
enum class ToolPace { RealTime, AsFastAsItCan };

// The tool's CPU seconds for the same job: the clip decoded once for the case's seconds, scaled
// to the canvas at the project's rate, the layers overlaid in their order, NV12 into libx264
// with the helper's settings for the entry (HelperOptions: the tune, the rate and its buffer at
// the bit rate, the key frame interval, no B-frames, the profile, BT.709 video range) and the
// sound into AAC, into an MP4. With tiles (the window shown), the tool shows the same pictures
// as the program's window does, at the switcher view's pace for moving pictures, each scaled to
// its tile's size with a bilinear sample (as the view's GL draw samples the picture), side by
// side in one window of the SDL output device, which draws it on the same software renderer.
double toolSeconds(const QString& clip, const QStringList& layers, const QString& tune, const QString& file,
                   int seconds, const MovingTiles& tiles, ToolPace pace = ToolPace::RealTime)
{
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    QStringList args = {"-t", QString::number(seconds)};
    if (pace == ToolPace::RealTime)
        args << "-re";
    args << "-i" << clip;
    for (const QString& layer : layers)
        args << "-i" << layer;
    const bool shown = !tiles.empty();
    // A preview of the program's own picture at the program's size is the program tile's copy
    // in the view: the tool shows the one scaled picture twice. Otherwise it is the clip alone.
    const bool twin = shown && layers.isEmpty() && tiles.preview == tiles.program;
    QList<QSize> alone = tiles.clip;
    if (shown && !tiles.preview.isEmpty() && !twin)
        alone.prepend(tiles.preview);
    const int aloneCount = int(alone.size());
    QString graph = QString("[0:v]scale=1920:1080,fps=%1").arg(kRate);
    // The clip alone for its tiles, before the layers go over it.
    graph += shown && aloneCount > 0
                 ? QString(",split=2[b0][alone];[alone]fps=%1,split=%2").arg(ViewPace::kMovingFps).arg(aloneCount)
                 : QString("[b0];");
    for (int i = 0; shown && i < aloneCount; ++i)
        graph += QString("[c%1]").arg(i) + (i + 1 == aloneCount ? ";" : "");
    for (int i = 0; i < layers.size(); ++i)
        graph += QString("[b%1][%2:v]overlay=0:0[b%3];").arg(i).arg(i + 1).arg(i + 1);
    if (shown) {
        graph += QString("[b%1]split=2[onair][pgm];[pgm]fps=%2,scale=%3:%4:flags=fast_bilinear%5;")
                     .arg(layers.size())
                     .arg(ViewPace::kMovingFps)
                     .arg(tiles.program.width())
                     .arg(tiles.program.height())
                     .arg(twin ? ",split=2[t0][twin]" : "[t0]");
        QStringList shownTiles = {"[t0]"};
        if (twin)
            shownTiles << "[twin]";
        for (int i = 0; i < aloneCount; ++i) {
            graph += QString("[c%1]scale=%2:%3:flags=fast_bilinear[t%4];")
                         .arg(i)
                         .arg(alone[i].width())
                         .arg(alone[i].height())
                         .arg(i + 1);
            shownTiles << QString("[t%1]").arg(i + 1);
        }
        // Side by side, each tile at its own size, black below the lower ones.
        QString layout = "0_0";
        QString width = "w0";
        for (int i = 1; i < shownTiles.size(); ++i) {
            layout += QString("|%1_0").arg(width);
            width += QString("+w%1").arg(i);
        }
        graph += shownTiles.join("");
        graph += shownTiles.size() > 1
                     ? QString("xstack=inputs=%1:layout=%2:fill=black,").arg(shownTiles.size()).arg(layout)
                     : QString();
        graph += "format=bgra[monitors];[onair]format=nv12[v]";
    } else {
        graph += QString("[b%1]format=nv12[v]").arg(layers.size());
    }
    args << "-filter_complex" << graph << "-map" << "[v]" << "-map" << "0:a" << "-c:v" << "libx264" << "-preset"
         << "veryfast";
    // the helper's reading of the entry's tune: none given is live encoding's zero latency
    const QString helperTune = tune.isEmpty() ? QStringLiteral("zerolatency") : tune;
    if (helperTune != "none")
        args << "-tune" << helperTune;
    args << "-b:v" << QString("%1k").arg(kKbps) << "-maxrate" << QString("%1k").arg(kKbps) << "-bufsize"
         << QString("%1k").arg(kKbps) << "-g" << QString::number(kKeySeconds * kRate) << "-bf" << "0" << "-profile:v"
         << "main" << "-pix_fmt" << "nv12" << "-color_primaries" << "bt709" << "-color_trc" << "bt709"
         << "-colorspace" << "bt709" << "-color_range" << "tv" << "-c:a" << "aac" << "-b:a"
         << QString("%1k").arg(kAudioKbps) << "-ar" << "48000" << "-ac" << "2" << "-f" << "mp4" << file;
    if (shown)
        args << "-map" << "[monitors]" << "-f" << "sdl" << "Tool monitors";
    if (!ffmpeg(args))
        return -1.0;
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    auto secs = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return secs(after.ru_utime) + secs(after.ru_stime) - secs(before.ru_utime) - secs(before.ru_stime);
}

void setValue(int command, int type, int index, const QString& value)
{
    if (Variant* v = ModelManager::instance()->variant(command, type, index))
        v->setValue(value, false);
}

void printKept(const char* what, const QString& file, const Kept& kept)
{
    if (kept.frames < 0) {
        std::printf("  %-9s: nothing decodable in %s\n", what, qPrintable(QFileInfo(file).fileName()));
        return;
    }
    const long long expected = std::llround(kept.video * kRate);
    std::printf("  %-9s: %d frames over %.2f s of picture (%lld missing for its length), sound %.2f s\n", what,
                kept.frames, kept.video, std::max(0LL, expected - kept.frames), kept.sound);
}

struct Case {
    QString name;
    bool small = false; // the 1280x720 clip
    int layers = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 15;
    cpu_set_t cpus = firstFour();
    if (argc > 2 && QString(argv[2]) != "-" && !parseCpus(QString(argv[2]), cpus)) {
        std::fprintf(stderr, "no CPUs in '%s'\n", argv[2]);
        return 1;
    }
    // Before any thread is made: every thread of the program, the helper and the tool inherit it.
    if (sched_setaffinity(0, sizeof(cpus), &cpus) != 0) {
        std::perror("sched_setaffinity");
        return 1;
    }
    const QStringList caseNames =
        QString(argc > 3 ? argv[3] : "clip,layer1,layer4").split(',', Qt::SkipEmptyParts);
    const QString tune = argc > 4 && QString(argv[4]) == "none" ? QStringLiteral("none") : QString();
    // "hidden": the same cases with the window never shown, so its views draw nothing: the
    // difference is what the monitors, the multiview tiles and the meters cost.
    const bool hidden = argc > 5 && QString(argv[5]) == "hidden";
    // "fast": the tool also runs once more reading the clip as fast as it can, for comparison.
    const bool fast = argc > 6 && QString(argv[6]) == "fast";
    std::vector<Case> cases;
    for (const QString& name : caseNames) {
        if (name == "clip" || name == "clip720")
            cases.push_back({name, name == "clip720", 0});
        else if (name == "layer1" || name == "layer4")
            cases.push_back({name, false, name == "layer1" ? 1 : 4});
        else {
            std::fprintf(stderr, "unknown case '%s' (clip, clip720, layer1, layer4)\n", qPrintable(name));
            return 1;
        }
    }
    // Layers are only ever added: a case with fewer after one with more would need a take off.
    for (size_t i = 1; i < cases.size(); ++i)
        if (cases[i].layers < cases[i - 1].layers) {
            std::fprintf(stderr, "cases with layers come in order of their layers\n");
            return 1;
        }

    QTemporaryDir home;
    useFreshHome(home.path());
    QApplication app(argc, argv);
    nameBenchApp();

    const int clipSeconds = int(cases.size()) * (seconds + 30) + 30;
    const QString clip = home.path() + "/clip1080.mp4";
    const QString clip720 = home.path() + "/clip720.mp4";
    QStringList layerFiles;
    bool made = makeClip(clip, 1920, 1080, clipSeconds);
    if (std::any_of(cases.begin(), cases.end(), [](const Case& c) { return c.small; }))
        made = made && makeClip(clip720, 1280, 720, clipSeconds);
    for (size_t i = 0; i < layerBoxes().size() && made; ++i) {
        layerFiles << home.path() + QString("/layer%1.png").arg(i + 1);
        made = makeLayer(layerFiles.back(), layerBoxes()[i]);
    }
    if (!made) {
        std::fprintf(stderr, "the ffmpeg tool could not make the fixtures\n");
        return 1;
    }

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

        auto load = [&](int type, int index, int kind, const QString& path) {
            MediaPreset source(preset);
            source.mediaInfo()->kind = kind;
            SourcePath::set(source, path);
            return media->setMedia(type, index, &source)
                   && benchapp::waitFor([&] { return media->itemOfType(type, index)->media() != nullptr; }, 20000);
        };
        for (int i = 0; i < 4; ++i) {
            if (!load(kLayerSlots[i].type, kLayerSlots[i].index, EnumType::MediaImage, layerFiles[i])) {
                std::fprintf(stderr, "layer %d did not load\n", i + 1);
                delete DarkUX::instance();
                return 1;
            }
            setValue(CommandType::DskSelectMedia, LayoutType::Dsk, i, kLayerSlots[i].name);
        }

        const bool small = std::any_of(cases.begin(), cases.end(), [](const Case& c) { return c.small; });
        if (!load(LayoutType::Clip, 0, EnumType::MediaStream, clip)
            || (small && !load(LayoutType::Clip, 1, EnumType::MediaStream, clip720))) {
            std::fprintf(stderr, "the clip did not load\n");
            delete DarkUX::instance();
            return 1;
        }

        QPushButton* take = window->videoMixerWidget()->switcherMixerWidget()->takeBtn();
        auto click = [&](QAbstractButton* button) {
            if (hidden) // a hidden button takes no mouse
                button->click();
            else
                QTest::mouseClick(button, Qt::LeftButton);
        };
        int layersOnAir = 0;
        double clipAlone = -1.0; // the program's cost with the 1080p clip alone, once measured
        result = 0;
        for (size_t c = 0; c < cases.size() && result == 0; ++c) {
            const Case& one = cases[c];
            // The 1080p clip plays in CLIP 1, the 720p one in CLIP 2; the case's is cut to program.
            MediaGroup* clipSlot = media->itemOfType(LayoutType::Clip, one.small ? 1 : 0);
            if (engine->transition(0)->programMedia() != clipSlot) {
                setValue(CommandType::SwitcherSelectPvw, LayoutType::Switcher, 0, one.small ? "CLIP 2" : "CLIP 1");
                spin(500);
                click(take);
                if (!benchapp::waitFor([&] { return engine->transition(0)->programMedia() == clipSlot; }, 10000)) {
                    std::fprintf(stderr, "the take did not put the clip on program\n");
                    result = 1;
                    break;
                }
                spin(1500);
            }
            for (; layersOnAir < one.layers; ++layersOnAir) {
                const int k = layersOnAir;
                setValue(CommandType::DskTake, LayoutType::Dsk, k, "1");
                MediaGroup* picture = media->itemOfType(kLayerSlots[k].type, kLayerSlots[k].index);
                if (!benchapp::waitFor([&] { return engine->transition(k + 1)->programMedia() == picture; }, 10000)) {
                    std::fprintf(stderr, "DSK %d did not take its layer on air\n", k + 1);
                    result = 1;
                    break;
                }
            }
            if (result != 0)
                break;
            const QString folder = home.path() + QString("/rec%1").arg(c);
            QDir().mkpath(folder);
            const QString toolFile = home.path() + QString("/tool%1.mp4").arg(c);
            const QStringList layers = layerFiles.mid(0, one.layers);
            const QString& source = one.small ? clip720 : clip;
            const int clipIndex = one.small ? 1 : 0;
            const MovingTiles tiles = hidden ? MovingTiles() : movingTiles(engine, clipSlot, clipIndex);
            if (!hidden && tiles.empty()) {
                std::fprintf(stderr, "the switcher view shows no program tile\n");
                result = 1;
                break;
            }
            const double toolBefore = toolSeconds(source, layers, tune, toolFile, seconds, tiles);

            setValue(CommandType::MediaPlay, LayoutType::Clip, clipIndex, "1");
            window->recordingSetupDialog()->setCodecPresets({recordingEntry(folder, tune)});
            spin(1000);
            click(window->form()->recording);
            if (!benchapp::waitFor([&] { return engine->isRecording(); }, 20000)) {
                std::fprintf(stderr, "%s: the Recording button did not start the recording\n", qPrintable(one.name));
                result = 1;
                break;
            }
            spin(2000); // the helper starts and the first frames settle

            const QMap<QString, double> threadsBefore = benchcpu::byThread();
            const double cpuBefore = benchcpu::treeSeconds();
            const qint64 rendered = engine->framesRendered();
            const qint64 direct = engine->framesDirect();
            const double loadBefore = loadAverage();
            QElapsedTimer clock;
            clock.start();
            spin(seconds * 1000);
            const double wall = double(clock.nsecsElapsed()) / 1e9;
            const double cpu = benchcpu::treeSeconds() - cpuBefore;
            const QMap<QString, double> threadsAfter = benchcpu::byThread();
            const qint64 frames = engine->framesRendered() - rendered;
            const qint64 directFrames = engine->framesDirect() - direct;

            click(window->form()->recording);
            benchapp::waitFor([&] { return !engine->isRecording(); }, 30000);
            benchapp::waitFor([&] { return !engine->isFinishingOutputs(); }, 30000); // the file is whole
            setValue(CommandType::MediaPlay, LayoutType::Clip, clipIndex, "0");

            const QStringList files = QDir(folder).entryList(QDir::Files);
            const QString file = files.isEmpty() ? QString() : folder + "/" + files.first();
            const double toolAfter = toolSeconds(source, layers, tune, toolFile, seconds, tiles);
            const double theirs = toolBefore >= 0 && toolAfter >= 0 ? (toolBefore + toolAfter) / 2.0 / seconds : -1.0;
            const double toolFast =
                fast ? toolSeconds(source, layers, tune, toolFile, seconds, tiles, ToolPace::AsFastAsItCan) : -1.0;
            const double ours = cpu / wall;
            if (one.layers == 0 && !one.small)
                clipAlone = ours;

            std::printf("recording road, %s: 1080p30 project, main window %dx%d%s, %s clip%s, X264 veryfast %d kbit/s "
                        "%s, key frame %d s, AAC %dk; CPUs %s; load %.2f, %.2f after\n",
                        qPrintable(one.name), window->width(), window->height(), hidden ? " (hidden)" : "", one.small ? "1280x720" : "1920x1080",
                        one.layers ? qPrintable(QString(" with %1 still layer%2").arg(one.layers).arg(one.layers > 1 ? "s" : ""))
                                   : "",
                        kKbps, tune.isEmpty() ? "live default (zero latency)" : "tune none", kKeySeconds, kAudioKbps,
                        qPrintable(cpuList(cpus)), loadBefore, loadAverage());
            std::printf("  program : %.3f CPU s per recorded s (%.2f CPU s over %.2f s, with the helper)\n", ours, cpu,
                        wall);
            std::printf("  tool    : %.3f CPU s per recorded s at the clip's rate (%.3f before the program, %.3f "
                        "after)\n",
                        theirs, toolBefore / double(seconds), toolAfter / double(seconds));
            if (!hidden) {
                QStringList shownTiles{QString("program %1x%2").arg(tiles.program.width()).arg(tiles.program.height())};
                if (!tiles.preview.isEmpty())
                    shownTiles << QString("preview %1x%2%3")
                                      .arg(tiles.preview.width())
                                      .arg(tiles.preview.height())
                                      .arg(one.layers == 0 && tiles.preview == tiles.program ? " (the program's copy)"
                                                                                            : " (the clip alone)");
                for (const QSize& tile : tiles.clip)
                    shownTiles << QString("clip %1x%2").arg(tile.width()).arg(tile.height());
                std::printf("  monitors: the tool shows %s at %d fps in an SDL window, as the window's view does\n",
                            qPrintable(shownTiles.join(", ")), ViewPace::kMovingFps);
            }
            std::printf("  ratio   : %.3f%s\n", theirs > 0 ? ours / theirs : -1.0,
                        one.layers == 0 ? " (target at most 1.05)" : "");
            if (toolFast > 0)
                std::printf("  tool as fast as it can: %.3f CPU s per recorded s, ratio %.3f (for comparison)\n",
                            toolFast / double(seconds), ours / (toolFast / double(seconds)));
            if (one.layers > 0 && clipAlone >= 0)
                std::printf("  layers  : %.3f CPU s/s over the clip alone (target at most %.2f)\n", ours - clipAlone,
                            one.layers == 1 ? 0.15 : 0.3);
            std::printf("  engine  : %lld frames of %.0f, %lld on the direct road\n", static_cast<long long>(frames),
                        wall * kRate, static_cast<long long>(directFrames));
            printKept("file", file, keptIn(file));
            printKept("tool file", toolFile, keptIn(toolFile));
            const auto ourOptions = x264Options(file);
            const auto toolOptions = x264Options(toolFile);
            std::printf("  x264    : %s\n", qPrintable(optionsText(ourOptions)));
            std::printf("            %s\n", qPrintable(optionDifferences(ourOptions, toolOptions)));
            std::printf("  where the program's CPU goes (CPU s per s, by thread):\n");
            // down to a thousandth: the encoders' own threads are that small
            benchcpu::printThreads(threadsBefore, threadsAfter, wall, 4, 0.001);
            std::fflush(stdout);
        }
        spin(1000);
    }
    delete DarkUX::instance();
    return result;
}
