// Connect to first picture: the time from handing a CAM slot a live address (as the network
// page does on Connect) to the slot's first picture, for RTMP (nginx with the RTMP module fed
// by ffmpeg -re), SRT (srt-live-transmit listening, the slot calling), HLS (an ffmpeg-made
// play list on python's HTTP server) and NDI (a sender of our runtime in its own process), all
// on 127.0.0.1. The feed is 640x360 at 25 fps with a key frame every second, so a stream's
// figure includes the wait for its next key frame (up to 1 s); NDI sends whole pictures.

#include "BenchApp.h"
#include "app/control/ModelData.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SourcePath.h"
#include "app/project/ProjectManager.h"
#include "libingest/ndi/NdiManager.h"
#include "libkinetengine/gpu/GLTexture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Runs the event loop in turns of up to 2 ms between checks, so the loading that done waits for
// can go on in this same thread. The condition is tested before the clock: one that already holds
// returns true even with ms at 0. The limit is looked at only between calls, so a slow condition
// such as tcpOpen can overrun it by its own 200 ms.
bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return true;
}

// Binding to port 0 makes the system choose an unused port. The probe closes as it leaves scope,
// which frees the port for the server started next; a failed listen gives 0.
quint16 freeTcpPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

// A connect that succeeds proves a server is listening; the socket is dropped at once. Blocks for
// 200 ms at most.
bool tcpOpen(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

// Background processes, ended with the run.
struct Processes {
    // Owns the processes. The pointers start() returns stay valid while the list grows, because
    // the vector moves only the unique_ptrs.
    std::vector<std::unique_ptr<QProcess>> list;
    QProcess* start(const QString& program, const QStringList& args, const QProcessEnvironment& env = {})
    {
        auto process = std::make_unique<QProcess>();
        // With no environment given the child inherits ours, including the HOME that Program has
        // set.
        if (!env.isEmpty())
            process->setProcessEnvironment(env);
        // Errors of the child appear on our own stderr, while its standard output stays readable
        // here: the NDI run waits for it.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(program, args);
        // A program that is missing or does not start is deleted here and never enters the list.
        if (!process->waitForStarted(5000))
            return nullptr;
        list.push_back(std::move(process));
        return list.back().get();
    }
    ~Processes()
    {
        // Ends them in the order they were started: standard input closed, a polite terminate, and
        // a kill after 3 s. The last wait collects a killed process before its QProcess is
        // destroyed.
        for (auto& p : list) {
            p->closeWriteChannel();
            p->terminate();
            if (!p->waitForFinished(3000))
                p->kill();
            p->waitForFinished(2000);
        }
    }
};

// The engine, an empty project and the feed clip for one benchmark. Each benchmark declares it
// before its Processes, so the servers end first, and the temporary home holding their files goes
// last. Check ok before use: it stays false when the engine, the clip or the MediaManager is not
// there.
struct Program {
    Program()
    {
        // The environment has to be set before the engine starts and before any child is launched,
        // since both take their folders from it.
        setenv("HOME", qPrintable(home.path()), 1);
        setenv("XDG_CONFIG_HOME", qPrintable(home.path() + "/.config"), 1);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        QDir().mkpath(home.path() + "/ndi");
        setenv("TQ_NDI_DIRECTORY", qPrintable(home.path() + "/ndi"), 1);
        manager = new ProjectManager;
        ModelData defaults(nullptr);
        QJsonObject document = defaults.defaultJson();
        document.insert("APPLICATION", QJsonObject{{"APPNAME", QCoreApplication::applicationName()}});
        manager->setJsonObject(document);
        preset.videoOutput()->width = 1280;
        preset.videoOutput()->height = 720;
        preset.videoOutput()->frameRate = 25;
        if (!manager->initializeEngine(preset))
            return;
        manager->projectLoad(home.path() + "/bench.tqprj", preset, true);
        clip = home.path() + "/feed.mp4";
        // 250 frames with a key frame at least every 25, which is one per second. The feeds copy
        // this stream without encoding it again, so the spacing chosen here is what the readers
        // meet.
        ok = QProcess::execute("ffmpeg", {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                                          "testsrc=s=640x360:r=25:d=10", "-c:v", "libx264", "-g", "25",
                                          "-pix_fmt", "yuv420p", clip}) == 0 &&
             MediaManager::instance();
    }
    ~Program()
    {
        // The slots let go of their media while the manager still exists. After a failed start
        // there may be no MediaManager, hence the check.
        if (MediaManager* media = MediaManager::instance())
            media->clearItems();
        delete manager;
    }

    // Hands CAM 1 the source and waits for its first picture; false when none came in 20 s.
    bool connect(MediaPreset& source)
    {
        MediaManager* media = MediaManager::instance();
        // A refused source fails at once and does not use up the 20 s.
        if (!media->setMedia(LayoutType::Cam, 0, &source))
            return false;
        MediaGroup* slot = media->itemOfType(LayoutType::Cam, 0);
        // Media and texture are asked for anew on every turn, as either may still be null while
        // the source opens.
        return waitFor([&] {
            GLTexture* texture = slot->texture();
            return slot->media() && texture && texture->textureFbo();
        }, 20000);
    }
    void disconnect() { MediaManager::instance()->setMedia(LayoutType::Cam, 0, nullptr); }

    MediaPreset stream(const QString& address) const
    {
        MediaPreset p(preset);
        p.mediaInfo()->kind = EnumType::MediaStream;
        p.mediaInfo()->live = true;
        SourcePath::set(p, address);
        return p;
    }

    QTemporaryDir home;
    ProjectManager* manager = nullptr;
    ProjectPreset preset;
    QString clip;
    bool ok = false;
};

// Times only building the preset and connecting; the disconnect and the pause after it are left
// out. The source is a function because connect takes a preset it may change, so each iteration
// gets a new one.
void run(benchmark::State& state, Program& program, const std::function<MediaPreset()>& source)
{
    int failed = 0;
    for (auto _ : state) {
        MediaPreset p = source();
        if (!program.connect(p))
            ++failed;
        state.PauseTiming();
        program.disconnect();
        QThread::msleep(300); // let the server see the reader go
        state.ResumeTiming();
    }
    // A connect without a picture adds its whole wait to the time: one of 20 s in five iterations
    // would raise the mean by 4 s. The run is therefore reported as an error, not as a figure.
    if (failed)
        state.SkipWithError(qPrintable(QString("%1 connects without a picture").arg(failed)));
}

} // namespace

static void BM_ConnectToFirstPicture_Rtmp(benchmark::State& state)
{
    Program program;
    if (!program.ok)
        return state.SkipWithError("no engine or no feed");
    Processes servers;
    const QString folder = program.home.path() + "/rtmp";
    QDir().mkpath(folder + "/logs");
    const quint16 port = freeTcpPort();
    QFile conf(folder + "/nginx.conf");
    if (!conf.open(QIODevice::WriteOnly))
        return state.SkipWithError("no nginx configuration");
    // With daemon and master process off, nginx stays the very process that QProcess started, so
    // terminate reaches it. Both %1 are filled by the first arg, %2 by the port.
    conf.write(QString("load_module /usr/lib/nginx/modules/ngx_rtmp_module.so;\n"
                       "daemon off;\nmaster_process off;\nworker_processes 1;\n"
                       "error_log %1/logs/error.log;\npid %1/nginx.pid;\n"
                       "events { worker_connections 64; }\n"
                       "rtmp { server { listen 127.0.0.1:%2; chunk_size 4096;\n"
                       "  application live { live on; } } }\n")
                   .arg(folder)
                   .arg(port)
                   .toUtf8());
    conf.close();
    // A started process is not yet a listening one, so the port is tried until it accepts.
    if (!servers.start("nginx", {"-p", folder, "-c", conf.fileName()}) || !waitFor([&] { return tcpOpen(port); }, 5000))
        return state.SkipWithError("nginx with the RTMP module did not start");
    const QString address = QString("rtmp://127.0.0.1:%1/live/cam").arg(port);
    servers.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-re", "-stream_loop", "-1", "-i", program.clip,
                             "-c", "copy", "-f", "flv", address});
    // Gives the publisher time to connect and send its first key frame, so that its start is not
    // measured.
    QThread::msleep(1000);
    run(state, program, [&] { return program.stream(address); });
}
// A fixed count keeps the library from calling the function again to find one, which would repeat
// the whole server setup.
BENCHMARK(BM_ConnectToFirstPicture_Rtmp)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_ConnectToFirstPicture_Srt(benchmark::State& state)
{
    Program program;
    if (!program.ok)
        return state.SkipWithError("no engine or no feed");
    Processes servers;
    const quint16 udp = freeUdpPort();
    const quint16 port = freeUdpPort();
    const QString input = QString("udp://127.0.0.1:%1").arg(udp);
    // Relays plain UDP from ffmpeg to an SRT listener. Both ports are UDP, so tcpOpen cannot tell
    // when it is ready; the fixed pause below stands in for that check.
    if (!servers.start("srt-live-transmit", {"-q", input, QString("srt://127.0.0.1:%1?mode=listener").arg(port)}))
        return state.SkipWithError("srt-live-transmit did not start");
    // 1316 bytes are seven MPEG-TS packets of 188, so no packet is split between datagrams.
    servers.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-re", "-stream_loop", "-1", "-i", program.clip,
                             "-c", "copy", "-f", "mpegts", input + "?pkt_size=1316"});
    QThread::msleep(500);
    const QString address = QString("srt://127.0.0.1:%1?mode=caller").arg(port);
    run(state, program, [&] { return program.stream(address); });
}
BENCHMARK(BM_ConnectToFirstPicture_Srt)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_ConnectToFirstPicture_Hls(benchmark::State& state)
{
    Program program;
    if (!program.ok)
        return state.SkipWithError("no engine or no feed");
    const QString folder = program.home.path() + "/hls";
    QDir().mkpath(folder);
    // The list is complete before the server starts, and size 0 keeps every segment in it. As the
    // stream is copied, ffmpeg can cut only at key frames, so a reader finds one at the start of
    // each segment.
    if (QProcess::execute("ffmpeg", {"-y", "-loglevel", "error", "-i", program.clip, "-c", "copy", "-f", "hls",
                                     "-hls_time", "1", "-hls_list_size", "0", folder + "/index.m3u8"}) != 0)
        return state.SkipWithError("no play list");
    Processes servers;
    const quint16 port = freeTcpPort();
    if (!servers.start("python3", {"-m", "http.server", "--bind", "127.0.0.1", "--directory", folder,
                                   QString::number(port)}) ||
        !waitFor([&] { return tcpOpen(port); }, 5000))
        return state.SkipWithError("no HTTP server");
    const QString address = QString("http://127.0.0.1:%1/index.m3u8").arg(port);
    run(state, program, [&] { return program.stream(address); });
}
BENCHMARK(BM_ConnectToFirstPicture_Hls)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_ConnectToFirstPicture_Ndi(benchmark::State& state)
{
    Program program;
    if (!program.ok)
        return state.SkipWithError("no engine or no feed");
    NdiManager* ndi = NdiManager::instance();
    if (!ndi)
        return state.SkipWithError("no NDI runtime");
    Processes senders;
    // Read after Program has set TQ_NDI_DIRECTORY, so the sender works with the same folder as
    // this process.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TQ_NDI_MACHINE", "BENCH");
    QProcess* sender = senders.start(TQ_NDI_SEND_PATH, {"Cam", "--size", "640x360"}, env);
    // The first output of the sender is taken as the sign that it is up.
    if (!sender || !sender->waitForReadyRead(10000))
        return state.SkipWithError("ndi_send did not start");
    ndi->resetFinder();
    QString address;
    // The addresses map runs from address to source name, so the name is compared and the key
    // kept. The result of the wait is not needed: an address still empty afterwards means the time
    // ran out.
    waitFor([&] {
        for (const NdiInfo& info : ndi->ndiInfos())
            for (const NdiSource& s : info.sources)
                if (s.addresses.first() == "BENCH (Cam)")
                    address = s.addresses.firstKey();
        return !address.isEmpty();
    }, 15000);
    if (address.isEmpty())
        return state.SkipWithError("the sender was not found");
    run(state, program, [&] {
        MediaPreset p(program.preset);
        p.mediaInfo()->kind = EnumType::MediaNdi;
        p.mediaInfo()->live = true;
        p.mediaInfo()->source = "BENCH (Cam)";
        p.mediaInfo()->ndiUrl = address;
        return p;
    });
}
BENCHMARK(BM_ConnectToFirstPicture_Ndi)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    return runAppBenchmarks(argc, argv);
}
