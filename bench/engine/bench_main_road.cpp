// The main road of a show, end to end: an H.264+AAC file played as a movie source on program
// with its sound mixed (the silent sound output), the engine on its own pulse, the program
// recorded with the x264 helper (veryfast, 6 Mbit/s, AAC 160 kbit/s) and, in the last case,
// streamed at the same time to a local nginx-rtmp, which keeps what it receives. The 1080p30
// recording runs with both tunes (zerolatency and none).
// Prints the CPU seconds per recorded second of the whole process tree (the helper children
// included, the nginx server not), the frames rendered and dropped, the frames the recorded
// file keeps (decoded by ffprobe) against the project's rate and the time recorded, the GPU
// passes per frame, and next to it the ffmpeg tool transcoding the same file with the same
// encoder settings in the same run: preset, tune, rate and its buffer, key frame interval, no
// B-frames and the profile as the helper sets them (the look-ahead follows the preset and tune on
// both sides); with the stream, one decode of the tool feeds a file and a stream published to
// the same server. The x264 settings each file and stream carries are printed for both sides and
// any difference named. Target: at most 1.3 times the tool's CPU (1.2 with the stream), one
// frame in the file and in the stream as received per project frame for the time recorded, and
// none dropped.
//
// Run under xvfb-run (or /work/notes/xrun style wrapper) with x264encoder next to the binary;
// never run by CTest. Arguments: [seconds] (default 20).

#include "bench/engine/EngineBench.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/interfaces/AVSync.h"
#include "libcommon/presets/CodecPreset.h"
#include "libcommon/presets/MediaPreset.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libencoder/core/LibEncoder.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GpuPasses.h"
#include "libkinetengine/sources/SourceCallbacks.h"
#include "libkinetengine/sources/movie/Movie.h"
#include "testsupport/RtmpServer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGLWidget>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

namespace {

class BenchOwner : public InitializeCallback {
public:
    void initializeCallback() override {}
    void textureCreated(Media*) override {}
    void formatChanged(const MediaModel::VideoDevice&, const MediaModel::AudioDevice&) override {}
    void connectionChanged(const MediaModel::VideoDevice&, const MediaModel::AudioDevice&) override {}
    int layoutType() override { return 0; }
    int layoutIndex() override { return 0; }
};

bool waitFor(const std::function<bool()>& cond, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!cond()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

// utime + stime of this process and all its descendants but the excluded commands, seconds.
double treeCpuSeconds(const QStringList& excluded)
{
    const double tick = double(sysconf(_SC_CLK_TCK));
    std::map<int, int> parent;
    std::map<int, double> cpu;
    std::map<int, QString> comm;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool ok = false;
        const int pid = entry.toInt(&ok);
        if (!ok)
            continue;
        QFile stat(QString("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const int close = line.lastIndexOf(')');
        if (close < 0)
            continue;
        comm[pid] = QString::fromUtf8(line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1));
        const QList<QByteArray> f = line.mid(close + 2).split(' ');
        // After the command: state(0) ppid(1) ... utime(11) stime(12).
        if (f.size() < 13)
            continue;
        parent[pid] = f[1].toInt();
        cpu[pid] = (f[11].toDouble() + f[12].toDouble()) / tick;
    }
    const int self = int(getpid());
    double total = 0.0;
    for (const auto& [pid, seconds] : cpu) {
        int p = pid;
        bool mine = false;
        for (int depth = 0; depth < 16 && p > 1; ++depth) {
            if (p == self) {
                mine = true;
                break;
            }
            p = parent.count(p) ? parent[p] : 0;
        }
        if (mine && !excluded.contains(comm[pid]))
            total += seconds;
    }
    return total;
}

// What ffprobe decodes of a recording: video frames and the video and sound durations.
struct Kept {
    int frames = -1;
    double video = 0.0;
    double sound = 0.0;
};

QString probeValue(const QString& file, const QStringList& args)
{
    QProcess probe;
    probe.start("ffprobe", QStringList{"-v", "error"} + args + QStringList{"-of", "default=nokey=1:noprint_wrappers=1", file});
    if (!probe.waitForFinished(600000) || probe.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(probe.readAllStandardOutput()).trimmed();
}

Kept keptIn(const QString& file)
{
    Kept k;
    bool ok = false;
    const int frames = probeValue(file, {"-count_frames", "-select_streams", "v:0", "-show_entries",
                                         "stream=nb_read_frames"}).toInt(&ok);
    if (ok)
        k.frames = frames;
    k.video = probeValue(file, {"-select_streams", "v:0", "-show_entries", "stream=duration"}).toDouble();
    if (k.video <= 0) // a stream as the server kept it carries its length in the container only
        k.video = probeValue(file, {"-show_entries", "format=duration"}).toDouble();
    k.sound = probeValue(file, {"-select_streams", "a:0", "-show_entries", "stream=duration"}).toDouble();
    return k;
}

CodecPreset* profile(int width, int height, double rate, const char* tune)
{
    auto* p = new CodecPreset;
    *p->container() = "mp4";
    p->videoCodec()->codec = "X264";
    p->videoCodec()->preset = "veryfast";
    p->videoCodec()->tune = tune;
    p->videoCodec()->width = width;
    p->videoCodec()->height = height;
    p->videoCodec()->frameRate = rate;
    p->videoCodec()->bitRate = 6000;
    p->audioCodec()->enabled = true;
    p->audioCodec()->codec = "AAC";
    p->audioCodec()->bitRate = 160;
    p->audioCodec()->sampleRate = 48000;
    p->videoOutput()->width = width;
    p->videoOutput()->height = height;
    p->videoOutput()->frameRate = rate;
    p->presetName = "Bench";
    return p;
}

struct Case {
    const char* name;
    int width;
    int height;
    double rate;
    bool stream;
    const char* tune; // the x264 tune of both sides, "none" for no tune
};

// x264's settings as the encoder wrote them into the stream ("key=value" in its SEI text).
QStringList x264Settings(const QString& file, bool withThreads = false)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = f.read(8 << 20);
    const int at = head.indexOf("options: ");
    if (at < 0)
        return {};
    const int end = head.indexOf('\0', at);
    QStringList options = QString::fromLatin1(head.mid(at + 9, end < 0 ? 2048 : end - at - 9)).split(' ', Qt::SkipEmptyParts);
    // The thread counts follow the machine and the tool's own choice; they change no picture.
    options.erase(std::remove_if(options.begin(), options.end(), [withThreads](const QString& o) {
                      return (o.startsWith("threads=") || o.startsWith("lookahead_threads=")) != withThreads;
                  }), options.end());
    return options;
}

void printSettingsCompared(const QString& ours, const QString& tool)
{
    const QStringList a = x264Settings(ours);
    const QStringList b = x264Settings(tool);
    if (a.isEmpty() || b.isEmpty()) {
        std::printf("  x264   : settings not found in %s\n", a.isEmpty() ? "our file" : "the tool's file");
        return;
    }
    QStringList differ;
    for (const QString& o : a)
        if (!b.contains(o))
            differ << o;
    for (const QString& o : b)
        if (!a.contains(o))
            differ << QStringLiteral("tool:") + o;
    std::printf("  x264   : %s (threads: ours %s, tool %s)\n",
                differ.isEmpty() ? "the same settings on both sides" : qPrintable("settings differ: " + differ.join(' ')),
                qPrintable(x264Settings(ours, true).join(' ')), qPrintable(x264Settings(tool, true).join(' ')));
    std::printf("           ours: %s\n           tool: %s\n", qPrintable(a.join(' ')), qPrintable(b.join(' ')));
}

bool makeClip(const QString& path, const Case& c, int seconds)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ffmpeg.start("ffmpeg",
                 {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                  QString("testsrc2=s=%1x%2:r=%3:d=%4").arg(c.width).arg(c.height).arg(c.rate).arg(seconds + 2), "-f",
                  "lavfi", "-i", QString("sine=f=440:sample_rate=44100:d=%1").arg(seconds + 2), "-c:v", "libx264",
                  "-preset", "veryfast", "-bf", "2", "-b:v", "8M", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a",
                  "160k", path});
    return ffmpeg.waitForFinished(600000) && ffmpeg.exitCode() == 0;
}

// The machine's load over the last minute, as uptime prints it.
QString loadAverage()
{
    QFile f("/proc/loadavg");
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(' ', 0, 0);
}

// CPU seconds the ffmpeg tool takes to transcode seconds of the clip with the same settings;
// with a stream, one decode feeds both encodes, the second published to the same local server
// as the engine's (streamUrl).
double toolCpu(const QString& clip, const QString& folder, const Case& c, int seconds, const QString& streamUrl)
{
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    QProcess ffmpeg;
    // The helper's settings: its preset and tune, an average rate held by a buffer of one second,
    // a key frame a second, no B-frames, Main profile, BT.709 limited range.
    QStringList video = {"-map", "[v0]", "-map", "0:a", "-c:v", "libx264", "-preset", "veryfast"};
    if (QString(c.tune) != "none")
        video << "-tune" << c.tune;
    video << "-b:v" << "6000k" << "-maxrate" << "6000k" << "-bufsize" << "6000k" << "-g"
          << QString::number(int(c.rate + 0.5)) << "-bf" << "0" << "-profile:v" << "main" << "-pix_fmt" << "yuv420p"
          << "-color_primaries" << "bt709" << "-color_trc" << "bt709" << "-colorspace" << "bt709";
    const QStringList sound = {"-c:a", "aac", "-b:a", "160k", "-ar", "48000"};
    QStringList args = QStringList{"-y", "-loglevel", "error", "-t", QString::number(seconds), "-i", clip,
                                   "-filter_complex", c.stream ? "[0:v]split=2[v0][v1]" : "[0:v]null[v0]"}
                       + video + sound;
    if (c.stream) {
        // Two outputs, as the engine makes: a file and a second encode, published.
        QStringList second = video;
        second[1] = "[v1]";
        args << "-f" << "mp4" << folder + "/tool.mp4" << second << sound << "-f" << "flv" << streamUrl;
    } else {
        args << folder + "/tool.mp4";
    }
    ffmpeg.start("ffmpeg", args);
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0)
        return -1.0;
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    auto secs = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return secs(after.ru_utime) + secs(after.ru_stime) - secs(before.ru_utime) - secs(before.ru_stime);
}

bool runCase(const Case& c, int seconds)
{
    QTemporaryDir dir;
    const QString clip = dir.filePath("clip.mp4");
    if (!makeClip(clip, c, seconds)) {
        std::fprintf(stderr, "%s: the ffmpeg tool could not make the clip\n", c.name);
        return false;
    }
    tqtest::RtmpServer rtmp;
    // the server keeps what it receives: rtmp/rec/<key>.flv
    if (c.stream && !rtmp.start(dir.filePath("rtmp"), QStringLiteral("live"), true)) {
        std::fprintf(stderr, "%s: no local nginx-rtmp\n", c.name);
        return false;
    }

    ProjectPreset preset;
    preset.videoOutput()->width = c.width;
    preset.videoOutput()->height = c.height;
    preset.videoOutput()->frameRate = c.rate;
    preset.processing()->downloadUsage = 1;
    std::unique_ptr<KinetEngine> engine = enginebench::makeEngine(preset);
    if (!engine) {
        std::fprintf(stderr, "%s: engine initialisation failed\n", c.name);
        return false;
    }
    MediaPreset media(preset);
    media.mediaInfo()->kind = EnumType::MediaStream;
    media.mediaInfo()->url = clip;
    BenchOwner owner;
    Media* source = engine->createMedia(&owner, media, false);
    auto* movie = dynamic_cast<Movie*>(source);
    if (!movie) {
        std::fprintf(stderr, "%s: no movie source\n", c.name);
        return false;
    }
    movie->createThread();
    if (!waitFor([&] { return movie->isReady(); }, 20000)) {
        std::fprintf(stderr, "%s: the movie did not open\n", c.name);
        return false;
    }
    engine->setProgram(0, source);
    engine->startRender();
    engine->setInitialize(1);
    engine->startAudio(); // the clip's sound is mixed and recorded, as in the program
    engine->fadeToBlack(false, 0.04);
    engine->startPulse();

    CodecPreset* file = profile(c.width, c.height, c.rate, c.tune);
    file->local()->enabled = true;
    file->local()->path = dir.path();
    file->local()->fileTag = "road %C";
    engine->addRecordingProfile(file);
    if (c.stream) {
        CodecPreset* stream = profile(c.width, c.height, c.rate, c.tune);
        *stream->container() = "flv";
        stream->streaming()->enabled = true;
        stream->streaming()->url = QString("rtmp://127.0.0.1:%1/live").arg(rtmp.port);
        stream->streaming()->key = "bench";
        engine->addStreamingProfile(stream);
    }
    if (!engine->startRecording() || (c.stream && !engine->startStreaming())) {
        std::fprintf(stderr, "%s: the outputs did not start\n", c.name);
        return false;
    }
    if (!waitFor([&] { return engine->isRecording() && (!c.stream || engine->isStreaming()); }, 20000)) {
        std::fprintf(stderr, "%s: the outputs did not run\n", c.name);
        return false;
    }
    QElapsedTimer recorded; // the time the file should last
    recorded.start();

    const QStringList excluded = {"nginx"};
    movie->play(false);
    QThread::msleep(500); // the helpers and the movie settle
    const double cpuStart = treeCpuSeconds(excluded);
    const qint64 renderedStart = engine->framesRendered();
    const GpuPasses::Totals passesStart = GpuPasses::totals();
    QElapsedTimer clock;
    clock.start();
    waitFor([&] { return clock.elapsed() >= qint64(seconds) * 1000; }, seconds * 1000 + 1000);
    const double wall = double(clock.nsecsElapsed()) / 1e9;
    const double cpu = treeCpuSeconds(excluded) - cpuStart;
    const qint64 rendered = engine->framesRendered() - renderedStart;
    const GpuPasses::Totals passes = GpuPasses::totals() - passesStart;
    quint64 drops = 0, in = 0;
    for (LibEncoder* encoder : {engine->libEncoder(), engine->streamingEncoder()}) {
        if (!encoder)
            continue;
        for (IEncoder* e : encoder->encoders()) {
            drops += e->getSyncInfo()->inputDrops + e->getSyncInfo()->outputDrops;
            in += e->getSyncInfo()->videoFramesIn;
        }
    }
    movie->pause();
    const double recordedSeconds = double(recorded.nsecsElapsed()) / 1e9;
    engine->stopRecording();
    const QStringList files = QDir(dir.path()).entryList({"road*.mp4"}, QDir::Files);
    const Kept kept = files.isEmpty() ? Kept() : keptIn(dir.filePath(files.first()));
    if (c.stream)
        engine->stopStreaming();
    const double expected = wall * c.rate;
    const QString received = dir.filePath("rtmp/rec/bench.flv");
    const QString toolReceived = dir.filePath("rtmp/rec/tool.flv");
    if (c.stream)
        QThread::msleep(1000); // the server closes what it received
    const Kept keptStream = c.stream ? keptIn(received) : Kept();

    const double tool = toolCpu(clip, dir.path(), c, seconds,
                                c.stream ? QString("rtmp://127.0.0.1:%1/live/tool").arg(rtmp.port) : QString());
    const double perFrame = rendered > 0 ? 1.0 / double(rendered) : 0.0;
    const char* renderer = reinterpret_cast<const char*>(QOpenGLContext::currentContext()->functions()->glGetString(GL_RENDERER));
    std::printf("%s, tune %s (%s), load %s\n", c.name, c.tune, renderer ? renderer : "?", qPrintable(loadAverage()));
    const long long missed = std::max(0LL, static_cast<long long>(expected + 0.5) - static_cast<long long>(rendered));
    std::printf("  engine : %.2f CPU s per recorded s (%.1f CPU s over %.1f s), %.1f CPU ms per rendered frame\n",
                wall > 0 ? cpu / wall : 0.0, cpu, wall, rendered > 0 ? 1000.0 * cpu / double(rendered) : 0.0);
    std::printf("  frames : %lld rendered of %.0f pulses (%lld dropped by the engine), %llu encoder frames in, "
                "%llu dropped by the encoders\n",
                static_cast<long long>(rendered), expected, missed, static_cast<unsigned long long>(in),
                static_cast<unsigned long long>(drops));
    std::printf("  file   : %d frames kept of %.0f (%.1f %% of %.0f fps over %.2f s recorded), video %.2f s, "
                "sound %.2f s\n",
                kept.frames, recordedSeconds * c.rate,
                recordedSeconds > 0 ? 100.0 * kept.frames / (recordedSeconds * c.rate) : 0.0, c.rate, recordedSeconds,
                kept.video, kept.sound);
    if (c.stream)
        // the stream runs on while the file is read: it is counted against its own length
        std::printf("  stream : %d frames received of %.0f (%.1f %% of %.0f fps over the %.2f s it lasted)\n",
                    keptStream.frames, keptStream.video * c.rate,
                    keptStream.video > 0 ? 100.0 * keptStream.frames / (keptStream.video * c.rate) : 0.0, c.rate,
                    keptStream.video);
    std::printf("  GPU passes per frame: %.2f draws, %.2f blits, %.2f clears, %.2f packs\n",
                double(passes.draws) * perFrame, double(passes.blits) * perFrame, double(passes.clears) * perFrame,
                double(passes.packs) * perFrame);
    if (tool >= 0.0) {
        const double toolRate = tool / seconds;
        const Kept toolKept = keptIn(dir.filePath("tool.mp4"));
        std::printf("  ffmpeg : %.2f CPU s per recorded s (%.1f CPU s for %d s), %d frames kept of %d", toolRate, tool,
                    seconds, toolKept.frames, int(seconds * c.rate + 0.5));
        if (c.stream)
            std::printf(", %d received by the server", keptIn(toolReceived).frames);
        std::printf("\n");
        if (!files.isEmpty())
            printSettingsCompared(dir.filePath(files.first()), dir.filePath("tool.mp4"));
        if (c.stream)
            printSettingsCompared(received, toolReceived);
        std::printf("  ratio  : %.2f (target at most %.2f, 0 dropped)\n",
                    toolRate > 0 ? (wall > 0 ? cpu / wall : 0.0) / toolRate : 0.0, c.stream ? 1.2 : 1.3);
    } else {
        std::printf("  ffmpeg : the transcode failed\n");
    }
    std::fflush(stdout);

    enginebench::endEngine(engine, &owner, {source});
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    return enginebench::benchMain(argc, argv, [](int& count, char** args) {
        const int seconds = count > 1 ? std::max(2, std::atoi(args[1])) : 20;
        const Case cases[] = {{"1080p30, recording", 1920, 1080, 30.0, false, "zerolatency"},
                              {"1080p30, recording", 1920, 1080, 30.0, false, "none"},
                              {"720p25, recording and RTMP", 1280, 720, 25.0, true, "zerolatency"}};
        bool ok = true;
        for (const Case& c : cases)
            ok = runCase(c, seconds) && ok;
        return ok ? 0 : 1;
    });
}
