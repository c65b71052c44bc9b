// Faults on air: for each fault, the time from the fault to encoderResult(-1) and the time
// stop() and the facade's end take, printed as a table. Frames (320x180 at 25 fps, H.264 and
// AAC) are fed in real time from a thread; receivers run on 127.0.0.1 (nginx with the RTMP
// module, srt-live-transmit, ffmpeg as an RTSP server); the disk is a small tmpfs (run as
// root), else a file-size limit; a full disk's fault is the first write it refused. Targets: a report within about a second of a dead peer, stop
// within 500 ms whatever the peer does.
//
// Run by hand: bench_faults

#include "libencoder/core/Encoder.h"
#include "libencoder/core/LibEncoder.h"
#include "libencoder/mux/FFMpegMuxer.h"

#include "libcommon/media/TimeStamp.h"
#include "libcommon/presets/CodecPreset.h"

#include "../../libencoder/tests/StreamReceivers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <thread>
#include <vector>

namespace {

// Feeds LibEncoder at real-time pace, breaks something it depends on, and times the report and the
// teardown. run() does this for most rows: the Row functions prepare a receiver, a small disk or a
// helper process and describe the scenario in a Run, whose fault is either injected by a closure
// or observed through an atomic. The message handler installed in main fills that atomic, so it
// must be in place before the disk rows. Rows run one after another because some change
// process-wide state, such as the file-size limit or the muxer's send buffer, and put it back
// afterwards.
constexpr int W = 320, H = 180;
// -1 means no refusal yet. Atomic, because messages can be logged from other threads than the one
// that reads it.
std::atomic<long long> g_refusedAtUs{-1}; // the first write the disk refused

// One steady clock serves the fault and the report, so their difference holds across threads and
// ignores changes of the wall clock.
long long nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
constexpr double Fps = 25;

// An empty folder switches the local recording off, which is how stream() gets a preset that only
// streams.
CodecPreset* preset(const QString& container, const QString& folder, const QString& codec = "H264")
{
    auto* p = new CodecPreset;
    *p->container() = container;
    p->videoCodec()->codec = codec;
    p->videoCodec()->width = W;
    p->videoCodec()->height = H;
    p->videoCodec()->frameRate = Fps;
    p->videoCodec()->bitRate = 3000;
    p->videoCodec()->keyFrame = 1;
    p->audioCodec()->codec = "AAC";
    p->audioCodec()->sampleRate = 48000;
    p->audioCodec()->enabled = true;
    p->videoOutput()->frameRate = Fps;
    p->videoOutput()->width = W;
    p->videoOutput()->height = H;
    p->local()->enabled = !folder.isEmpty();
    p->local()->path = folder;
    p->local()->fileTag = "bench %C";
    p->presetName = "Bench";
    return p;
}

// The RTSP row passes protocol 1; RTMP, SRT and plain TCP pass 0 and differ only in the URL.
CodecPreset* stream(const QString& url, const QString& key, int protocol)
{
    CodecPreset* p = preset("flv", QString());
    p->streaming()->enabled = true;
    p->streaming()->type = protocol;
    p->streaming()->url = url;
    p->streaming()->key = key;
    return p;
}

// Port 0 lets the system choose. The listener closes on return, which frees the port for the
// receiver to bind, so use the number soon.
quint16 freeTcp()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// SRT runs over UDP, whose ports are separate from TCP's, so it needs its own search.
quint16 freeUdp()
{
    QUdpSocket s;
    s.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return s.localPort();
}

// Tries 100 times, each with up to 100 ms to connect and a 50 ms pause, so it gives up after 15 s
// at the latest. Success means a real connection was opened, which a server that serves just one
// cannot spare.
bool waitTcp(quint16 port)
{
    for (int i = 0; i < 100; ++i) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (s.waitForConnected(100))
            return true;
        QThread::msleep(50);
    }
    return false;
}

// A time of -1 means not measured; main prints a negative reportMs as "none".
struct Row {
    QString fault;
    double reportMs = -1; // fault to encoderResult(-1)
    long long stopMs = -1;
    long long destroyMs = -1;
};

// Set fault for something run() must break at faultAt, or refusedAtUs for a fault that happens by
// itself. seconds is the longest feed, which a failure report or until can cut short.
struct Run {
    std::vector<CodecPreset*> presets;
    double seconds = 4;
    double faultAt = 1;
    std::function<void()> fault;
    std::atomic<long long>* refusedAtUs = nullptr; // when the fault is not injected: when it happened
    std::function<bool(LibEncoder*)> until;        // true ends the feed (then stop)
};

// Waits for the start result, feeds until the time is up, a failure was reported or until says so,
// then times stop() and destruction separately. If the start fails the feed is skipped, but both
// teardown times are still taken.
Row run(const QString& name, Run r)
{
    Row row;
    row.fault = name;
    auto encoder = std::make_unique<LibEncoder>();
    QElapsedTimer clock;
    clock.start();
    std::atomic<int> first{-99};
    std::atomic<long long> failedAt{-1}; // steady clock, microseconds
    // Direct, so the time is taken in the emitting thread at the moment of the report; this thread
    // runs no event loop to deliver a queued call.
    QObject::connect(encoder.get(), &LibEncoder::encoderResult, encoder.get(),
                     [&](int code) {
                         int expected = -99;
                         // The first code replaces -99 and is the start result, even if it is -1.
                         // Only a later -1 is a fault report, and only the first of those is
                         // timed: codes 0, -1, -1 store the time of the second.
                         if (!first.compare_exchange_strong(expected, code) && code == -1 && failedAt.load() < 0)
                             failedAt.store(nowUs());
                     },
                     Qt::DirectConnection);
    for (CodecPreset* p : r.presets)
        encoder->addCodecProfile(p);
    encoder->start(0);
    // The 20 s run from before the profiles were added, so they include the start() call.
    while (first.load() == -99 && clock.elapsed() < 20000)
        QThread::msleep(2);
    std::atomic<long long> faultAt{-1};
    if (first.load() == 0) {
        // Each buffer is refilled 16 frames later, 0.64 s at 25 fps. Only the first W * H bytes
        // are drawn; the rest stays zero.
        std::vector<std::vector<unsigned char>> ring(16, std::vector<unsigned char>(size_t(W) * H * 3 / 2));
        // Sound for one frame: 48000 / 25 = 1920 samples of two 16-bit channels, 7680 bytes.
        std::vector<unsigned char> audio(size_t(48000 / Fps) * 4);
        const auto start = std::chrono::steady_clock::now();
        const int frames = int(r.seconds * Fps);
        for (int f = 0; f < frames; ++f) {
            // Deadlines count from the start, not from the previous frame, so delays do not add
            // up: frame 50 is due at 2 s, and a late feed catches up without sleeping.
            std::this_thread::sleep_until(start + std::chrono::microseconds((long long)(f * 1e6 / Fps)));
            // Fires once, at frame 25 for the default of 1 s. The time is stored before the call,
            // so the time the fault takes to inject is part of the delay.
            if (r.fault && faultAt.load() < 0 && f >= int(r.faultAt * Fps)) {
                faultAt.store(nowUs());
                r.fault();
            }
            auto& b = ring[size_t(f % 16)];
            for (size_t i = 0; i < size_t(W) * H; ++i)
                b[i] = uint8_t((i % W + i / W * 2 + f * 5) & 0xff);
            unsigned char* rows[2][3] = {{b.data(), b.data(), b.data()}, {nullptr, nullptr, nullptr}};
            QSize sizes[3] = {QSize(W, H), QSize(W, H), QSize(W, H)};
            int formats[3] = {1, 1, 1};
            TimeStamp stamp;
            stamp.frame = f;
            stamp.frameRate = Fps;
            encoder->enqueueVideo(rows, sizes, formats, &stamp);
            // A square wave of 110 samples per period, about 436 Hz. i / 2 gives both channels the
            // same value, and f * 1920 carries the phase on from block to block.
            for (size_t i = 0; i < audio.size() / 2; ++i)
                reinterpret_cast<int16_t*>(audio.data())[i] = int16_t(3000 * ((f * 1920 + i / 2) % 110 < 55 ? 1 : -1));
            unsigned char* blocks[3] = {audio.data(), audio.data(), audio.data()};
            encoder->enqueueAudio(blocks, int(audio.size()));
            // Feeding goes on for 300 ms after the report, so stop() meets an encoder that still
            // received frames; the rest of r.seconds is not waited for.
            if (failedAt.load() >= 0 && nowUs() - failedAt.load() > 300000)
                break;
            if (r.until && r.until(encoder.get()))
                break;
        }
    }
    // Read after the feed, when the refusal has had its chance to be logged. If there was none
    // this stays -1 and no report time is computed.
    if (r.refusedAtUs)
        faultAt.store(r.refusedAtUs->load());
    QElapsedTimer t;
    t.start();
    encoder->stop();
    row.stopMs = t.elapsed();
    t.restart();
    // Destroyed here and not at the end of the scope: the connected lambda refers to locals
    // declared after encoder, which would go first.
    encoder.reset();
    row.destroyMs = t.elapsed();
    // Checked after the teardown, so a report raised during stop() counts too. Microseconds become
    // milliseconds: a fault at 5,000,000 and a report at 5,850,000 give 850.
    if (failedAt.load() >= 0 && faultAt.load() >= 0)
        row.reportMs = double(failedAt.load() - faultAt.load()) / 1000.0;
    return row;
}

// Returns an object even if the program did not start; its processId() is then 0 and signalProcess
// leaves it alone.
std::unique_ptr<QProcess> startProcess(const QString& program, const QStringList& args, const QString& out = {})
{
    auto p = std::make_unique<QProcess>();
    if (!out.isEmpty())
        p->setStandardOutputFile(out);
    p->start(program, args);
    p->waitForStarted(5000);
    return p;
}

void signalProcess(QProcess* p, int sig)
{
    // A pid of 0 would send the signal to this program's own process group.
    if (p && p->processId() > 0)
        ::kill(pid_t(p->processId()), sig);
}

// Wakes a process the stall rows froze, kills it and collects it. Null is accepted, and the
// pointer is null afterwards.
void endProcess(std::unique_ptr<QProcess>& p)
{
    if (!p)
        return;
    signalProcess(p.get(), SIGCONT);
    p->kill();
    p->waitForFinished(3000);
    p.reset();
}

// With daemon and master_process off, the server stays a single child process, so a signal sent to
// its pid hits the very process that holds the connection.
std::unique_ptr<QProcess> nginx(const QString& folder, quint16 port)
{
    QDir().mkpath(folder + "/rec");
    QDir().mkpath(folder + "/logs");
    QFile f(folder + "/nginx.conf");
    f.open(QIODevice::WriteOnly);
    f.write(QString("load_module /usr/lib/nginx/modules/ngx_rtmp_module.so;\ndaemon off;\nmaster_process off;\n"
                    "worker_processes 1;\nerror_log %1/logs/error.log;\npid %1/nginx.pid;\n"
                    "events { worker_connections 64; }\nrtmp { server { listen 127.0.0.1:%2;\n"
                    "  application live { live on; record off; } } }\n")
                .arg(folder)
                .arg(port)
                .toUtf8());
    // Flushes the configuration to disk before nginx reads it.
    f.close();
    auto p = startProcess("nginx", {"-p", folder, "-c", folder + "/nginx.conf"});
    waitTcp(port);
    return p;
}

// Killing lets the kernel close the receiver's sockets, which a TCP sender can notice at once.
// SIGSTOP leaves them open with nobody reading, so the sender has only full buffers and timeouts
// to go by.
Row receiverRow(const QString& protocol, bool stall)
{
    QTemporaryDir dir;
    std::unique_ptr<QProcess> receiver;
    std::unique_ptr<enctest::LazyForwarder> forwarder;
    CodecPreset* target = nullptr;
    if (protocol == "RTMP") {
        const quint16 port = freeTcp();
        receiver = nginx(dir.path(), port);
        target = stream(QString("rtmp://127.0.0.1:%1/live").arg(port), "bench", 0);
    } else if (protocol == "SRT") {
        const quint16 port = freeUdp();
        receiver = startProcess("srt-live-transmit",
                                {"-q", QString("srt://127.0.0.1:%1?mode=listener").arg(port), "file://con"},
                                dir.path() + "/srt.ts");
        // A UDP listener cannot be probed with a connection as waitTcp does, hence a fixed pause.
        QThread::msleep(300);
        target = stream(QString("srt://127.0.0.1:%1").arg(port), QString(), 0);
        // Pairs with mode=listener in the receiver's URL: in SRT the caller opens the connection.
        target->streaming()->provider = "caller";
    } else {
        // ffmpeg as the RTSP server; it serves one connection, so the facade's connect probe
        // goes through a forwarder that reaches it only with the first bytes
        const quint16 backend = freeTcp();
        receiver = startProcess("ffmpeg", {"-v", "quiet", "-rtsp_flags", "listen", "-rtsp_transport", "tcp", "-i",
                                           QString("rtsp://127.0.0.1:%1/live").arg(backend), "-c", "copy", "-y",
                                           dir.path() + "/rtsp.mkv"});
        // Waits up to 300 * 20 ms = 6 s. waitTcp would use up the one connection the server has to
        // give.
        for (int i = 0; i < 300 && !enctest::Receiver::tcpPortListens(backend); ++i)
            QThread::msleep(20);
        const quint16 port = freeTcp();
        forwarder = std::make_unique<enctest::LazyForwarder>(port, backend);
        target = stream(QString("rtsp://127.0.0.1:%1").arg(port), "live", 1);
    }
    QDir().mkpath(dir.path() + "/files");
    Run r;
    // A file recording runs beside the stream, so the fault hits one of two outputs.
    r.presets = {target, preset("mkv", dir.path() + "/files")};
    r.seconds = 8;
    r.fault = [&] { signalProcess(receiver.get(), stall ? SIGSTOP : SIGKILL); };
    Row row = run(QString("%1 receiver %2").arg(protocol, stall ? "stalled (SIGSTOP)" : "killed"), r);
    // Only after run() has returned, so that stop() is timed while the peer is still dead or
    // frozen.
    endProcess(receiver);
    return row;
}

// Gives the recording a tiny tmpfs or, where mounting is not permitted, caps the file size. The
// tmpfs bounds all files together, the limit each file on its own.
Row diskRow(const QString& container)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/disk";
    QDir().mkpath(folder);
    const long long size = container == "m3u8" ? 120 * 1024 : 56 * 1024;
    const bool mounted =
        ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, ("size=" + QByteArray::number(size)).constData())
        == 0;
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    if (!mounted) {
        // By default SIGXFSZ ends the process; ignored, the write over the limit fails with an
        // error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        // Only the soft limit is lowered, so it can be raised again below without privileges.
        small.rlim_cur = rlim_t(size);
        setrlimit(RLIMIT_FSIZE, &small);
    }
    // The message handler stores a time only over -1, so one left from the previous row would hide
    // this row's refusal.
    g_refusedAtUs.store(-1);
    Run r;
    r.presets = {preset(container, folder)};
    r.seconds = 25;
    // the fault: the first write the disk refused, when the muxer logs it
    r.refusedAtUs = &g_refusedAtUs;
    Row row = run(QString("disk full, %1%2").arg(container, mounted ? "" : " (file-size limit)"), r);
    // Unmounted before dir removes its folder; MNT_DETACH succeeds even if something still uses
    // the mount. The file-size limit applies to the whole process and would otherwise cap the
    // files of later rows.
    if (mounted)
        ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    else
        setrlimit(RLIMIT_FSIZE, &old);
    return row;
}

// Finds the helper through /proc by its name and by this process as its parent; 0 if there is
// none. The newline after the parent's pid keeps 12 from matching 123.
qint64 helperPid()
{
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        QFile status("/proc/" + entry + "/status");
        if (!status.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = status.readAll();
        if (text.contains("Name:\tx264encoder")
            && text.contains(QByteArray("PPid:\t") + QByteArray::number(getpid()) + '\n'))
            return entry.toLongLong();
    }
    return 0;
}

Row helperRow(bool hang)
{
    QTemporaryDir dir;
    Run r;
    r.presets = {preset("mkv", dir.path(), "X264")};
    r.seconds = 8;
    // The facade starts the helper, so its pid is looked up when the fault is due. Without one
    // nothing is signalled, since a pid of 0 would mean this process group.
    r.fault = [&] {
        if (const qint64 pid = helperPid())
            ::kill(pid_t(pid), hang ? SIGSTOP : SIGKILL);
    };
    return run(hang ? "x264 helper hung (SIGSTOP)" : "x264 helper killed", r);
}

Row stalledWriteRow()
{
    // a receiver that never reads, small socket buffers: the stream's writes hang; stop comes
    // once the stream (sharing its codec with a recording) has lost packets to the stall
    QTemporaryDir dir;
    const quint16 port = freeTcp();
    enctest::StalledTcpServer server(port);
    // A static setting, so it goes in before run() starts the encoders and is set back to 0 after
    // the row.
    FFMpegMuxer::setSendBufferSize(4096);
    Run r;
    r.presets = {stream(QString("tcp://127.0.0.1:%1").arg(port), QString(), 0), preset("mkv", dir.path())};
    r.seconds = 20;
    // Encoder 0 is the stream because its preset comes first in r.presets; keep that order.
    // Without a drop the feed ends after 20 s.
    r.until = [](LibEncoder* e) { return e->encoders().value(0)->getSyncInfo()->outputDrops > 0; };
    Row row = run("stop during a stalled TCP write", r);
    FFMpegMuxer::setSendBufferSize(0);
    return row;
}

// Does not use run(), which would first wait up to 20 s for a start result. The server needs no
// event loop: the kernel completes the TCP connection from the listen queue, and nothing ever
// reads it.
Row stalledConnectRow()
{
    // a server that accepts and never answers the RTMP handshake; stop comes 500 ms later
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    auto encoder = std::make_unique<LibEncoder>();
    encoder->addCodecProfile(stream(QString("rtmp://127.0.0.1:%1/live").arg(server.serverPort()), "k", 0));
    encoder->start(0);
    QThread::msleep(500);
    Row row;
    row.fault = "stop during a stalled RTMP connect";
    QElapsedTimer t;
    t.start();
    encoder->stop();
    row.stopMs = t.elapsed();
    t.restart();
    encoder.reset();
    row.destroyMs = t.elapsed();
    return row;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qSetMessagePattern("");
    // Replaces Qt's output, so log messages do not mix with the table. Disk faults are recognised
    // by the text of the message: if the muxer's wording changes, these rows lose their report
    // time.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        // A fresh -1 on each call, because a failed exchange overwrites it; the exchange keeps the
        // first refusal even if several threads log at once.
        long long none = -1;
        if (text.contains("short write") || text.contains("could not be written"))
            g_refusedAtUs.compare_exchange_strong(none, nowUs());
    });
    FFMpegMuxer::setNetworkTimeouts(10000, 5000); // the shipped defaults
    std::vector<Row> rows;
    for (const char* c : {"mov", "mp4", "mkv", "ts", "m3u8"})
        rows.push_back(diskRow(c));
    for (const char* p : {"RTMP", "SRT", "RTSP"})
        for (const bool stall : {false, true})
            rows.push_back(receiverRow(p, stall));
    rows.push_back(helperRow(false));
    rows.push_back(helperRow(true));
    rows.push_back(stalledConnectRow());
    rows.push_back(stalledWriteRow());
    std::printf("| %-40s | %16s | %9s | %12s |\n", "fault", "fault to -1 (ms)", "stop (ms)", "destroy (ms)");
    // Each rule is its column's width plus the two spaces around it: 40 + 2 = 42 for the first.
    std::printf("|%s|%s|%s|%s|\n", QByteArray(42, '-').constData(), QByteArray(18, '-').constData(),
                QByteArray(11, '-').constData(), QByteArray(14, '-').constData());
    for (const Row& r : rows)
        std::printf("| %-40s | %16s | %9lld | %12lld |\n", r.fault.toUtf8().constData(),
                    r.reportMs >= 0 ? QByteArray::number(r.reportMs, 'f', 1).constData() : "none", r.stopMs, r.destroyMs);
    return 0;
}
