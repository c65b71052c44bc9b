// Bit rate held and encoding cost per codec: 6 s of 1280x720 at 25 fps and 2000 kbit/s through
// LibEncoder, frame by frame, for a still picture, a moving pattern and busy content (fresh
// noise in the top quarter of every frame), beside the ffmpeg tool's libx264 at the same
// setting (veryfast, zerolatency, VBV of one second). Reports per case the encoding CPU time
// per second of video, the highest and the mean 2-second window bit rate after the first key
// frame (target: the mean within a quarter of the setting) and, beside them, the frames given
// and the frames the file decodes to (target: every one; a codec holds its rate by its
// quantiser, never by letting frames go).
//
// Run by hand: bench_bitrate [--benchmark_filter=...]

#include "libencoder/core/Encoder.h"
#include "libencoder/core/LibEncoder.h"

#include "libcommon/media/TimeStamp.h"
#include "libcommon/presets/CodecPreset.h"

#include "../../libencoder/tests/CodecTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int W = 1280, H = 720, Frames = 150, Ring = 50;
constexpr double Fps = 25.0;
constexpr int BitRate = 2000;

struct Codec {
    const char* name;
    const char* container;
    int bitRate;
};
// MJPEG at a rate intra-only frames can reach at this size
const Codec codecs[] = {{"X264", "mp4", BitRate}, {"H264", "mp4", BitRate}, {"VP8", "webm", BitRate},
                        {"VP9", "webm", BitRate}, {"MJPEG", "avi", 30000}, {"ffmpeg libx264", "mp4", BitRate}};
const enctest::RateContent contents[] = {enctest::RateContent::Still, enctest::RateContent::Moving,
                                         enctest::RateContent::Busy};

const std::vector<std::vector<unsigned char>>& frames(enctest::RateContent content)
{
    static std::vector<std::vector<unsigned char>> ring[3];
    auto& r = ring[int(content)];
    if (r.empty())
        for (int f = 0; f < Ring; ++f)
            r.push_back(enctest::rateContent(content, W, H, f));
    return r;
}

double cpuSeconds()
{
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return s(self.ru_utime) + s(self.ru_stime) + s(children.ru_utime) + s(children.ru_stime);
}

// The file written, or empty on failure.
QString encodeWithFacade(const Codec& c, enctest::RateContent content, const QString& folder)
{
    auto* p = new CodecPreset;
    *p->container() = c.container;
    p->videoCodec()->codec = c.name;
    p->videoCodec()->width = W;
    p->videoCodec()->height = H;
    p->videoCodec()->frameRate = Fps;
    p->videoCodec()->bitRate = c.bitRate;
    p->audioCodec()->enabled = false;
    p->videoOutput()->frameRate = Fps;
    p->videoOutput()->width = W;
    p->videoOutput()->height = H;
    p->processing()->outputVideoQueueSize = 30;
    *p->transcoding() = true; // no frame is dropped for pacing: the run measures the codec
    p->local()->enabled = true;
    p->local()->path = folder;
    p->local()->fileTag = QString("bench %1 %2").arg(c.name).arg(enctest::rateContentName(content));
    LibEncoder encoder;
    std::atomic<int> result{-99};
    QObject::connect(&encoder, &LibEncoder::encoderResult, &encoder, [&](int r) { result.store(r); },
                     Qt::DirectConnection);
    encoder.addCodecProfile(p);
    encoder.start(0);
    while (result.load() == -99)
        QThread::msleep(1);
    if (result.load() != 0)
        return {};
    auto* enc = dynamic_cast<Encoder*>(encoder.encoders().value(0));
    const auto& ring = frames(content);
    for (int f = 0; f < Frames; ++f) {
        unsigned char* data = const_cast<unsigned char*>(ring[size_t(f % Ring)].data());
        unsigned char* rows[2][3] = {{data, nullptr, nullptr}, {nullptr, nullptr, nullptr}};
        QSize sizes[3] = {QSize(W, H), QSize(), QSize()};
        int formats[3] = {1, 0, 0};
        TimeStamp stamp;
        stamp.frame = f;
        encoder.enqueueVideo(rows, sizes, formats, &stamp);
        // frame by frame: the ring stays ahead of every queue
        while (encoder.queuedVideoFrames(0) + (enc ? enc->videoQueueCount() : 0) > 2)
            QThread::usleep(200);
    }
    encoder.stop();
    return enc ? enc->currentFile() : QString();
}

QString encodeWithTool(enctest::RateContent content, const QString& folder)
{
    const QString raw = folder + QString("/%1.yuv").arg(enctest::rateContentName(content));
    if (!QFile::exists(raw)) {
        QFile f(raw);
        f.open(QIODevice::WriteOnly);
        for (const auto& frame : frames(content))
            f.write(reinterpret_cast<const char*>(frame.data()), qint64(frame.size()));
    }
    const QString out = folder + QString("/tool %1.mp4").arg(enctest::rateContentName(content));
    QProcess p;
    p.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s",
                       QString("%1x%2").arg(W).arg(H), "-r", QString::number(Fps), "-stream_loop", "-1", "-i", raw,
                       "-frames:v", QString::number(Frames), "-c:v", "libx264", "-preset", "veryfast", "-tune",
                       "zerolatency", "-b:v", QString("%1k").arg(BitRate), "-maxrate", QString("%1k").arg(BitRate),
                       "-bufsize", QString("%1k").arg(BitRate), "-g", QString::number(int(Fps)), "-bf", "0", out});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return {};
    return out;
}

struct Rates {
    double highest = 0, mean = 0;
    int packets = 0;
    int decoded = 0; // frames the file decodes to
};

int decodedFrames(const QString& file)
{
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                        "stream=nb_read_frames", "-of", "csv=p=0", file});
    if (!p.waitForFinished(120000))
        return 0;
    return p.readAllStandardOutput().trimmed().toInt();
}

Rates measure(const QString& file)
{
    Rates r;
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=pts_time,size", "-of",
                        "csv=p=0", file});
    if (!p.waitForFinished(60000))
        return r;
    std::vector<std::pair<double, int>> packets;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.trimmed().split(',');
        if (f.size() >= 2)
            packets.emplace_back(f[0].toDouble(), f[1].toInt());
    }
    std::sort(packets.begin(), packets.end());
    r.packets = int(packets.size());
    r.decoded = decodedFrames(file);
    if (packets.size() < 2)
        return r;
    const double end = Frames / Fps + packets.front().first, eps = 1e-3;
    int windows = 0;
    for (double start = packets.front().first + 1.0 / Fps; start + 2.0 <= end + eps; start += 1.0) {
        long long bytes = 0;
        for (size_t i = 1; i < packets.size(); ++i)
            if (packets[i].first >= start - eps && packets[i].first < start + 2.0 - eps)
                bytes += packets[i].second;
        const double rate = double(bytes) * 8.0 / 2.0 / 1000.0;
        r.highest = std::max(r.highest, rate);
        r.mean += rate;
        ++windows;
    }
    r.mean /= std::max(1, windows);
    return r;
}

void BM_BitRate(benchmark::State& state)
{
    const Codec& codec = codecs[state.range(0)];
    const enctest::RateContent content = contents[state.range(1)];
    const bool tool = state.range(0) == int(std::size(codecs)) - 1;
    state.SetLabel(QString("%1 %2").arg(codec.name).arg(enctest::rateContentName(content)).toStdString());
    static QTemporaryDir dir;
    frames(content); // made before the clock starts
    double cpu = 0;
    QString file;
    for (auto _ : state) {
        const double before = cpuSeconds();
        file = tool ? encodeWithTool(content, dir.path()) : encodeWithFacade(codec, content, dir.path());
        cpu = cpuSeconds() - before;
        if (file.isEmpty()) {
            state.SkipWithError("encoding failed");
            return;
        }
        state.SetIterationTime(cpu);
    }
    const Rates r = measure(file);
    state.counters["cpu_s_per_video_s"] = cpu / (Frames / Fps);
    state.counters["set_kbps"] = codec.bitRate;
    state.counters["highest_2s_kbps"] = r.highest;
    state.counters["mean_2s_kbps"] = r.mean;
    state.counters["highest_ratio"] = r.highest / codec.bitRate;
    state.counters["frames_written"] = r.packets;
    state.counters["frames_given"] = Frames;
    state.counters["frames_kept"] = r.decoded;
    state.counters["kept_ratio"] = double(r.decoded) / Frames;
    QFile::remove(file);
}

} // namespace

BENCHMARK(BM_BitRate)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(std::size(codecs)) - 1, 1), {0, 1, 2}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
