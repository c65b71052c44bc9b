// A 720p30 H.264 remote stream from a WebSocket server in this process on 127.0.0.1: the
// time from sending one packet to its picture in the source texture (socket, parse, decode,
// pack, upload), and the process CPU it takes per second of stream.

#include "BenchGL.h"

#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/playback/demux/Demuxer.h"
#include "libkinetengine/sources/remote/RemotePacket.h"
#include "libkinetengine/sources/remote/RemoteStream.h"

#include <QApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QWebSocketServer>
#include <benchmark/benchmark.h>

#include <ctime>

namespace {

benchgl::Engine* g_engine = nullptr;
// Filled by main before the benchmarks run; it must not be empty, since the packet index is taken
// modulo its size.
QList<QByteArray> g_packets;

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Builds one message: a header of 37 bytes in QDataStream's big-endian order (two 4-byte integers,
// a one-byte bool, four 4-byte integers, the 8-byte sequence, the 4-byte payload size), then the
// payload.
QByteArray videoPacket(qint64 sequence, const QByteArray& payload)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(remote::VideoPacket) << qint32(remote::CodecH264) << false << qint32(1280) << qint32(720)
        << qint32(0) << qint32(0) << sequence << qint32(payload.size());
    // Appended raw: streaming a QByteArray would put a second length in front of it.
    bytes.append(payload);
    return bytes;
}

// Runs this thread's event loop until done() holds, because the server and its socket only
// progress through events. The condition is tested first, so one that already holds returns at
// once; false means the limit passed.
bool pumpUntil(const std::function<bool()>& done, int limitMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

void BM_RemoteStream720p30(benchmark::State& state)
{
    QWebSocketServer server("bench", QWebSocketServer::NonSecureMode);
    // Port 0 lets the system pick a free port, which serverPort() then gives for the stream's
    // address.
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        state.SkipWithError("no local server");
        return;
    }
    QWebSocket* client = nullptr;
    QObject::connect(&server, &QWebSocketServer::newConnection, [&] { client = server.nextPendingConnection(); });
    MediaPreset media;
    media.mediaInfo()->kind = EnumType::MediaRemote;
    media.mediaInfo()->id = QString("ws://127.0.0.1:%1/").arg(server.serverPort());
    RemoteStream stream(media);
    stream.loadMedia(true);
    if (!pumpUntil([&] { return client != nullptr; })) {
        state.SkipWithError("no connection");
        return;
    }
    TimeStamp stamp;
    stamp.frameRate = 30.0;
    qint64 sequence = 0;
    double latency = 0;
    int frames = 0;
    const double cpuStart = cpuSeconds();
    for (auto _ : state) {
        // Counted before the send, so that only a picture queued after it ends the wait.
        const int before = stream.queuedPictures();
        QElapsedTimer timer;
        timer.start();
        client->sendBinaryMessage(videoPacket(sequence, g_packets[int(sequence % g_packets.size())]));
        client->flush();
        ++sequence;
        // A packet that yields no picture within the limit adds nothing to latency or frames, but
        // the sequence has already moved on.
        if (!pumpUntil([&] { return stream.queuedPictures() > before; }))
            continue; // a picture still inside the decoder
        stream.decodeVideo(&stamp);
        // Waits for the driver, so the measured time includes the finished upload and not just its
        // GL calls.
        glFinish();
        latency += double(timer.nsecsElapsed()) / 1e6;
        ++frames;
    }
    const double cpu = cpuSeconds() - cpuStart;
    state.counters["latency_ms"] = frames ? latency / frames : 0.0;
    // CPU per picture times 30 pictures: 0.6 s over 300 frames is 2 ms each, so 60 ms per second
    // of stream.
    state.counters["cpu_ms_per_stream_second"] = frames ? cpu * 1000.0 / frames * 30.0 : 0.0;
}

BENCHMARK(BM_RemoteStream720p30)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Declared after the application, so it is destroyed first, while Qt still runs.
    benchgl::Engine engine;
    if (!engine.start())
        return 1;
    g_engine = &engine;
    QTemporaryDir dir;
    const QString path = dir.filePath("720p30.h264");
    // A key frame every 30 pictures, no B-frames: a live sender's stream.
    const int made = QProcess::execute("ffmpeg", {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                                                  "testsrc2=s=1280x720:r=30", "-frames:v", "300", "-c:v", "libx264",
                                                  "-preset", "veryfast", "-tune", "zerolatency", "-g", "30",
                                                  "-pix_fmt", "yuv420p", path});
    Demuxer demuxer;
    if (made != 0 || !demuxer.open(path, true, false)) {
        std::fprintf(stderr, "cannot make the H.264 stream (ffmpeg)\n");
        return 1;
    }
    QByteArray data;
    int index = -1;
    double pts = 0, duration = 0;
    // Reads packet by packet until the demuxer has no more; the file is not touched during the
    // measurement.
    while (demuxer.read(data, index, pts, duration))
        g_packets.append(data);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
