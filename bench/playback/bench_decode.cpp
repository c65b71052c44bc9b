// Decoding throughput of a 1080p H.264 file through the demuxer and the stream decoder (with
// the hand-over of every picture), against the ffmpeg tool decoding the same file to nothing
// in the same run. Target: a ratio (ours / tool) of 0.9 or more.

#include "libcommon/media/VideoQueue.h"
#include "libkinetengine/playback/decode/Decoder.h"
#include "libkinetengine/playback/decode/FrameHandover.h"
#include "libkinetengine/playback/demux/Demuxer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

// Each iteration decodes the same generated clip twice, first through the demuxer, decoder and
// picture hand-over in this process, then with the external tool, and times both with a steady
// clock. Our time is the one reported to the benchmark library, while the tool's time feeds the
// counters. The clip is created on first use, before any timing starts.
constexpr int kFrames = 250; // 10 s at 25 fps

const QString& clipPath()
{
    // The static directory keeps the clip until the program exits, and the non-empty path stops
    // later calls from encoding it again.
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        path = dir.filePath("bench1080.mp4");
        QProcess::execute("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                     "testsrc2=size=1920x1080:rate=25:duration=10", "-pix_fmt",
                                     "yuv420p", "-c:v", "libx264", "-preset", "veryfast", path});
    }
    return path;
}

int decodeThroughDecoder(const QString& path)
{
    Demuxer demuxer;
    if (!demuxer.open(path, true, false))
        return 0;
    Decoder decoder(nullptr, EnumType::DecoderSoftware);
    if (!decoder.open(demuxer.getStream(demuxer.videoStream()), false))
        return 0;
    ConvertedPicture picture;
    VideoQueue queue;
    int pictures = 0;
    QByteArray data;
    int index = -1;
    double pts = 0, duration = 0;
    auto take = [&](const QByteArray& bytes, double p, double d) {
        // A result other than 1 means no picture came out, so nothing is handed over or counted.
        if (decoder.decode(bytes, p, d, nullptr, nullptr, nullptr, nullptr, false) != 1)
            return false;
        FrameHandover::toVideoQueue(decoder, picture, 1920, 1080, queue);
        ++pictures;
        return true;
    };
    while (demuxer.read(data, index, pts, duration)) {
        // The result is ignored here, since a decoder may take in several packets before it gives
        // the first picture.
        if (index == demuxer.videoStream())
            take(data, pts, duration);
        // Forgets the stream of the last packet, so an index left unset by the next read cannot
        // pass for video.
        index = -1;
    }
    // Empty data drains the pictures the decoder still holds at the end of the file. Without this
    // loop the last ones would be missing from the count.
    while (take(QByteArray(), 0.0, 0.0)) {
    }
    return pictures;
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_DecodeAgainstTool(benchmark::State& state)
{
    const QString path = clipPath();
    double ours = 0, tool = 0;
    int frames = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        frames = decodeThroughDecoder(path);
        ours = seconds(start);
        start = std::chrono::steady_clock::now();
        QProcess::execute("ffmpeg", {"-hide_banner", "-loglevel", "error", "-threads", "0", "-i", path,
                                     "-f", "null", "-"});
        tool = seconds(start);
        state.SetIterationTime(ours);
    }
    // These counters hold the values of the last iteration, not an average of the three.
    state.counters["frames"] = frames;
    state.counters["decoder_fps"] = ours > 0 ? frames / ours : 0;
    // The tool's frame count is taken as kFrames, and its time includes starting the process.
    state.counters["tool_fps"] = tool > 0 ? kFrames / tool : 0;
    // Above 1 means ours is faster: 2.0 s against the tool's 1.9 s gives 0.95, which meets the
    // target.
    state.counters["ratio"] = ours > 0 ? tool / ours : 0;
}
BENCHMARK(BM_DecodeAgainstTool)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
