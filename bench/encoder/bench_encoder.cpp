// Encoding throughput: 600 generated 1080p NV12 frames through LibEncoder to H.264 in an mp4
// (the x264 helper at "veryfast", and OpenH264), against the ffmpeg tool encoding the same raw
// frames with the same x264 settings in the same run. Reports frames per second of each, their
// ratio (target: 0.9 or more) and the peak resident memory.
//
// Run by hand: bench_encoder [--benchmark_filter=...]

#include "libencoder/core/Encoder.h"
#include "libencoder/core/LibEncoder.h"

#include "libcommon/media/TimeStamp.h"
#include "libcommon/presets/CodecPreset.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <benchmark/benchmark.h>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

// Times one encoding job two ways and publishes the figures as benchmark counters.
// BM_EncodeThroughput calls encodeWithFacade, which pushes frames into LibEncoder, and for the
// x264 case also encodeWithTool, which hands the same frames to ffmpeg as a raw file. Both take
// their pictures from ring() and return seconds, or a negative value on failure. Frames, size,
// rate and bit rate come from the constants here, so both sides stay on equal work.
constexpr int W = 1920, H = 1080, Frames = 600, Ring = 24;
constexpr double Fps = 30.0;
constexpr int BitRate = 6000;

const std::vector<std::vector<unsigned char>>& ring()
{
    // Built once, on the first call, then shared read-only: 24 frames of 1920 * 1080 * 3 / 2 =
    // 3,110,400 bytes, about 75 MB in all.
    static std::vector<std::vector<unsigned char>> frames = [] {
        std::vector<std::vector<unsigned char>> r(Ring);
        for (int f = 0; f < Ring; ++f) {
            auto& b = r[size_t(f)];
            b.resize(size_t(W) * H * 3 / 2);
            // The luma gradient shifts by 8 levels per frame, so there is motion to encode: pixel
            // (0,0) is 0 in frame 0 and 184 in frame 23.
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    b[size_t(y) * W + x] = uint8_t((x + y * 2 + f * 8) & 0xff);
            for (size_t i = size_t(W) * H; i < b.size(); i += 2) {
                b[i] = uint8_t(96 + f);
                b[i + 1] = uint8_t(160 - f);
            }
        }
        return r;
    }();
    return frames;
}

// Linux reports ru_maxrss in kilobytes. It is a high-water mark that never falls, so a later
// benchmark in the same process includes the earlier peak. For RUSAGE_CHILDREN it is the largest
// child waited for, not a sum.
double peakRssMb(int who)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// Seconds to encode Frames frames through the facade; <0 on failure.
double encodeWithFacade(const QString& codec, const QString& folder)
{
    auto* p = new CodecPreset;
    *p->container() = "mp4";
    // These settings mirror the ffmpeg arguments in encodeWithTool; change both together or the
    // ratio compares different work.
    p->videoCodec()->codec = codec;
    p->videoCodec()->width = W;
    p->videoCodec()->height = H;
    p->videoCodec()->frameRate = Fps;
    p->videoCodec()->bitRate = BitRate;
    p->videoCodec()->preset = "veryfast";
    p->videoCodec()->tune = "zerolatency";
    p->audioCodec()->enabled = false;
    p->videoOutput()->frameRate = Fps;
    p->processing()->outputVideoQueueSize = 30;
    *p->transcoding() = true; // no frame is dropped: the run measures encoding, not pacing
    p->local()->enabled = true;
    p->local()->path = folder;
    p->local()->fileTag = "bench %C";
    LibEncoder encoder;
    std::atomic<int> result{-99};
    // The direct connection runs the lambda in the emitting thread. The wait below runs no event
    // loop, so a queued call would never arrive.
    QObject::connect(&encoder, &LibEncoder::encoderResult, &encoder, [&](int c) { result.store(c); },
                     Qt::DirectConnection);
    encoder.addCodecProfile(p);
    encoder.start(0);
    while (result.load() == -99)
        QThread::msleep(1);
    if (result.load() != 0)
        return -1;
    // Null if the first encoder is of another type; the throttle below then counts the facade's
    // queue alone.
    auto* enc = dynamic_cast<Encoder*>(encoder.encoders().value(0));
    QElapsedTimer t;
    t.start();
    const auto& frames = ring();
    for (int f = 0; f < Frames; ++f) {
        unsigned char* data = const_cast<unsigned char*>(frames[size_t(f % Ring)].data());
        unsigned char* rows[2][3] = {{data, nullptr, nullptr}, {nullptr, nullptr, nullptr}};
        QSize sizes[3] = {QSize(W, H), QSize(), QSize()};
        int formats[3] = {7, 0, 0};
        TimeStamp stamp;
        stamp.frame = f;
        encoder.enqueueVideo(rows, sizes, formats, &stamp);
        // keep the ring ahead of every queue
        while (encoder.queuedVideoFrames(0) + (enc ? enc->videoQueueCount() : 0) > Ring / 2)
            QThread::usleep(200);
    }
    // stop() lies inside the timed span, so the work it does to end the encoding counts.
    encoder.stop();
    return t.elapsed() / 1000.0;
}

double encodeWithTool(const QString& folder)
{
    const QString raw = folder + "/frames.nv12";
    if (!QFile::exists(raw)) {
        // Written before the timer starts, and closed at the end of this block so that ffmpeg
        // finds the whole file.
        QFile f(raw);
        f.open(QIODevice::WriteOnly);
        for (const auto& frame : ring())
            f.write(reinterpret_cast<const char*>(frame.data()), qint64(frame.size()));
    }
    QProcess p;
    QElapsedTimer t;
    t.start();
    // The input holds 24 frames, so -stream_loop repeats it and -frames:v ends the run after 600 /
    // 24 = 25 passes.
    p.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "nv12", "-s",
                       QString("%1x%2").arg(W).arg(H), "-r", QString::number(Fps), "-stream_loop", "-1", "-i", raw,
                       "-frames:v", QString::number(Frames), "-c:v", "libx264", "-preset", "veryfast", "-tune",
                       "zerolatency", "-b:v", QString("%1k").arg(BitRate), "-maxrate", QString("%1k").arg(BitRate),
                       "-bufsize", QString("%1k").arg(BitRate), "-g", QString::number(int(Fps)), "-bf", "0",
                       "-an", folder + "/tool.mp4"});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    return t.elapsed() / 1000.0;
}

void BM_EncodeThroughput(benchmark::State& state)
{
    const bool helper = state.range(0) == 0;
    QTemporaryDir dir;
    double ours = 0, tool = 0;
    for (auto _ : state) {
        ours = encodeWithFacade(helper ? "X264" : "H264", dir.path());
        if (helper)
            tool = encodeWithTool(dir.path());
        // Returning here also keeps zero or negative times out of the divisions below.
        if (ours <= 0 || (helper && tool <= 0)) {
            state.SkipWithError("encoding failed");
            return;
        }
        // Only the facade's seconds become the benchmark time, although the tool ran in the same
        // iteration.
        state.SetIterationTime(ours);
    }
    state.counters["fps"] = Frames / ours;
    if (helper) {
        state.counters["tool_fps"] = Frames / tool;
        // Times divide the other way round from speeds: 4 s here against 3.6 s for the tool is 150
        // to 166.7 fps, a ratio of 0.9.
        state.counters["ratio"] = tool / ours; // ours relative to the tool's throughput
    }
    state.counters["peak_rss_MB"] = peakRssMb(RUSAGE_SELF);
    state.counters["tool_peak_rss_MB"] = peakRssMb(RUSAGE_CHILDREN);
}

} // namespace

BENCHMARK(BM_EncodeThroughput)->Arg(0)->ArgName("x264helper")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_EncodeThroughput)->Arg(1)->ArgName("openh264")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
