/*
 * Provides the far ends that streaming outputs are sent to, all on the loopback interface.
 * Receiver runs one external program at a time as a child process: a start method launches it and
 * waits until it should be ready, and stop() ends it in rising steps. LazyForwarder, UdpDump and
 * StalledTcpServer work on plain sockets instead: the constructor binds the port and starts a
 * thread, and the destructor sets a stop flag, joins and only then closes the sockets. Their
 * threads poll in steps of 100 ms so that the flag is noticed. If binding fails, the descriptor is
 * -1 and no thread runs.
 */
#include "StreamReceivers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>
#include <QUrl>
#include <chrono>
#include <csignal>

namespace enctest {

quint16 freeTcpPort()
{
    QTcpServer server;
    // Port 0 lets the system pick a free port. The socket closes on return, which leaves the port
    // to the caller but does not reserve it.
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

quint16 freeUdpPort()
{
    QUdpSocket socket;
    socket.bind(QHostAddress(QHostAddress::LocalHost), quint16(0));
    return socket.localPort();
}

bool waitForTcpPort(quint16 port, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        // Each try uses a new socket and lasts up to 200 ms plus the pause. The limit is checked
        // between tries, so the wait can run over by about one try. The server sees every
        // successful probe as a short connection.
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (s.waitForConnected(200)) {
            s.abort();
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

Receiver::~Receiver()
{
    // Without a grace time a receiver still running is told to terminate at once.
    stop(0);
}

bool Receiver::running() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

QString Receiver::output() const
{
    // Reading empties the process's buffer, so each call returns only the text that came since the
    // last one. After startSrtListener() the standard output goes to the file and does not show up
    // here.
    return m_process ? QString::fromUtf8(m_process->readAll()) : QString();
}

bool Receiver::startNginxRtmp(const QString& folder, quint16 port)
{
    // nginx does not create these folders itself, and the configuration below writes its log and
    // the recordings into them.
    QDir().mkpath(folder + "/rec");
    QDir().mkpath(folder + "/logs");
    const QString conf = folder + "/nginx.conf";
    QFile f(conf);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // With daemon and master process off, nginx stays the very process that QProcess started, so
    // signals and terminate() reach the server itself. record_unique off names a recording after
    // its stream without a time stamp.
    f.write(QString("load_module /usr/lib/nginx/modules/ngx_rtmp_module.so;\n"
                    "daemon off;\nmaster_process off;\nworker_processes 1;\n"
                    "error_log %1/logs/error.log;\npid %1/nginx.pid;\n"
                    "events { worker_connections 64; }\n"
                    "rtmp { server { listen 127.0.0.1:%2; chunk_size 4096;\n"
                    "  application live { live on; record all; record_path %1/rec; record_unique off; } } }\n")
                .arg(folder)
                .arg(port)
                .toUtf8());
    // Closing flushes the configuration to disk before nginx reads it.
    f.close();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start("nginx", {"-p", folder, "-c", conf});
    if (!m_process->waitForStarted(5000))
        return false;
    return waitForTcpPort(port, 5000);
}

bool Receiver::startSrtListener(quint16 port, const QString& outFile)
{
    m_process = std::make_unique<QProcess>();
    m_process->setStandardOutputFile(outFile);
    m_process->start("srt-live-transmit",
                     {"-q", QString("srt://127.0.0.1:%1?mode=listener").arg(port), "file://con"});
    if (!m_process->waitForStarted(5000))
        return false;
    QThread::msleep(300); // the listener binds at once; no way to probe a UDP port
    return running();
}

bool Receiver::startFfmpeg(const QStringList& inputOptions, const QString& input, const QString& outFile)
{
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{"-hide_banner", "-loglevel", "info", "-nostats", "-y"};
    // ffmpeg applies options to the file named after them, so inputOptions must come before -i.
    // The streams are copied without re-encoding, and -y above lets it overwrite outFile without
    // asking.
    args << inputOptions << "-i" << input << "-c" << "copy" << outFile;
    m_process->start("ffmpeg", args);
    if (!m_process->waitForStarted(5000))
        return false;
    // A listening receiver is ready only once its socket listens; on a loaded machine that can
    // take far longer than the process start. Wait for it rather than for a fixed time.
    const QUrl url(input);
    // Options such as -listen 1 or an input address containing "listen" select the wait, provided
    // the address names a port; QUrl gives -1 without one. Other inputs get the fixed pause below.
    if ((input.contains("listen") || inputOptions.join(QChar(' ')).contains("listen")) && url.port() > 0) {
        QElapsedTimer clock;
        clock.start();
        // The system's socket table is read instead of connecting, because a probe connection
        // would be taken for the one client that a listening ffmpeg waits for.
        while (!tcpPortListens(quint16(url.port())) && clock.elapsed() < 15000 && running())
            QThread::msleep(20);
        return running() && tcpPortListens(quint16(url.port()));
    }
    QThread::msleep(300);
    return running();
}

bool Receiver::tcpPortListens(quint16 port)
{
    // /proc/net/tcp: "sl local_address rem_address st ...", addresses as HEXIP:HEXPORT, state 0A
    // is LISTEN.
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (int i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> fields = lines[i].simplified().split(' ');
            if (fields.size() < 4 || fields[3] != "0A")
                continue;
            const int colon = fields[1].lastIndexOf(':');
            bool ok = false;
            // The port is in hexadecimal: 1F90 is 8080. The conversion on the left sets ok, so ok
            // has to be tested after it; text that does not convert yields 0 and does not match.
            if (colon >= 0 && fields[1].mid(colon + 1).toUInt(&ok, 16) == port && ok)
                return true;
        }
    }
    return false;
}

void Receiver::stop(int graceMs)
{
    if (!m_process)
        return;
    // A stopped process does not act on SIGTERM until it is continued, so SIGCONT has to come
    // before terminate().
    signal(SIGCONT); // a receiver a test stalled ends like any other
    // With a grace time of 2000 the worst case is 2 s for an end of its own, 3 s after terminate()
    // and 3 s after kill().
    if (m_process->state() != QProcess::NotRunning && graceMs > 0)
        m_process->waitForFinished(graceMs); // a receiver that ends at the stream's end
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(3000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
}

void Receiver::signal(int sig)
{
    // The process id is 0 when nothing runs, and kill() with 0 would signal the whole process
    // group, the test included. The leading :: picks the system call over the member of the same
    // name.
    if (m_process && m_process->processId() > 0)
        ::kill(pid_t(m_process->processId()), sig);
}

void Receiver::kill()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        // Waits for the end so that the process is gone, with its ports released, when the call
        // returns.
        m_process->waitForFinished(3000);
    }
}

} // namespace enctest

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace enctest {

LazyForwarder::LazyForwarder(quint16 listenPort, quint16 backendPort, int answerAfterMs)
    : m_backend(backendPort), m_answerAfterMs(answerAfterMs)
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    // Allows binding while old connections of an earlier run on this port are still in TIME_WAIT.
    setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(listenPort);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) < 0 || ::listen(m_listenFd, 8) < 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
        return;
    }
    m_thread = std::thread([this] { acceptLoop(); });
}

LazyForwarder::~LazyForwarder()
{
    m_stop.store(true);
    // The accepting thread is joined first, since it alone adds to m_pumps; after that the list
    // can be walked without a lock.
    if (m_thread.joinable())
        m_thread.join();
    for (auto& t : m_pumps)
        t.join();
    if (m_listenFd >= 0)
        ::close(m_listenFd);
}

// Every client gets a thread of its own, so one that is waiting for its delayed answer does not
// hold up the next.
void LazyForwarder::acceptLoop()
{
    while (!m_stop.load()) {
        pollfd p{m_listenFd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const int client = ::accept(m_listenFd, nullptr, nullptr);
        if (client < 0)
            continue;
        m_pumps.emplace_back([this, client] {
            char buf[65536];
            pollfd pc{client, POLLIN, 0};
            int backend = -1;
            // wait for the first bytes, at most 5 s
            for (int i = 0; i < 50 && !m_stop.load(); ++i)
                if (::poll(&pc, 1, 100) > 0)
                    break;
            // revents is still 0 if no bytes came within 50 polls of 100 ms. Then, as after a
            // close by the client, first is 0 and the client is closed without a connection to the
            // backend.
            const ssize_t first = (pc.revents & POLLIN) ? ::recv(client, buf, sizeof(buf), 0) : 0;
            // The delay counts from the first bytes, and the backend is contacted only after it.
            // The short sleeps let the stop flag end the wait.
            const auto answerAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_answerAfterMs);
            while (first > 0 && !m_stop.load() && std::chrono::steady_clock::now() < answerAt)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (first > 0) {
                backend = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in a{};
                a.sin_family = AF_INET;
                a.sin_port = htons(m_backend);
                a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                // The bytes already read go to the backend before anything else. MSG_NOSIGNAL
                // turns a write to a closed peer into an error; otherwise SIGPIPE would end the
                // test program.
                if (::connect(backend, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0
                    && ::send(backend, buf, size_t(first), MSG_NOSIGNAL) == first) {
                    pollfd both[2] = {{client, POLLIN, 0}, {backend, POLLIN, 0}};
                    bool open = true;
                    while (open && !m_stop.load()) {
                        if (::poll(both, 2, 100) <= 0)
                            continue;
                        for (int k = 0; k < 2 && open; ++k) {
                            // A hang-up or error is also followed by recv(), which delivers what
                            // is left or returns 0 or less and so ends the loop.
                            if (!(both[k].revents & (POLLIN | POLLHUP | POLLERR)))
                                continue;
                            const ssize_t n = ::recv(both[k].fd, buf, sizeof(buf), 0);
                            // Data from side k goes to side 1 - k, and it is sent before the next
                            // read, so one buffer serves both directions. An end or a short send
                            // on either side closes both connections.
                            if (n <= 0 || ::send(both[1 - k].fd, buf, size_t(n), MSG_NOSIGNAL) != n)
                                open = false;
                        }
                    }
                }
            }
            if (backend >= 0)
                ::close(backend);
            ::close(client);
        });
    }
}

} // namespace enctest

namespace enctest {

UdpDump::UdpDump(quint16 port, const QString& file)
{
    m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    int size = 8 * 1024 * 1024;
    // Asks for 8 MiB so that bursts wait in the kernel while the thread writes to disk; the system
    // may grant less.
    setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding happens in the constructor, so datagrams sent right after it are already queued,
    // even if the thread has not started reading.
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) < 0) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    const QByteArray path = file.toLocal8Bit();
    // path is captured by value because the thread outlives the constructor's local.
    m_thread = std::thread([this, path] {
        FILE* out = std::fopen(path.constData(), "wb");
        char buf[65536];
        while (!m_stop.load() && out) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            // The buffer is larger than any UDP datagram, so none is cut. The payloads are written
            // one after the other without marks between them.
            const ssize_t n = ::recv(m_fd, buf, sizeof(buf), 0);
            if (n > 0)
                std::fwrite(buf, 1, size_t(n), out);
        }
        if (out)
            std::fclose(out);
    });
}

UdpDump::~UdpDump()
{
    m_stop.store(true);
    // The thread closes the file as it ends, so the dump is complete on disk only once the
    // destructor has run.
    if (m_thread.joinable())
        m_thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace enctest

namespace enctest {

StalledTcpServer::StalledTcpServer(quint16 port)
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1, small = 4096;
    setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    // Set before listen() so that the accepted connection inherits the small receive buffer. It
    // fills after a few kilobytes, and the sender's data then backs up on its own side.
    setsockopt(m_listenFd, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) < 0 || ::listen(m_listenFd, 1) < 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
        return;
    }
    m_thread = std::thread([this] {
        // Takes a single client: a failed accept stores -1 and the loop tries again, and the first
        // valid descriptor ends it.
        while (!m_stop.load() && m_client.load() < 0) {
            pollfd p{m_listenFd, POLLIN, 0};
            if (::poll(&p, 1, 100) > 0)
                m_client.store(::accept(m_listenFd, nullptr, nullptr));
        }
        while (!m_stop.load())
            QThread::msleep(20); // holds the connection, reads nothing
    });
}

StalledTcpServer::~StalledTcpServer()
{
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join();
    // The thread is joined by now, so m_client no longer changes; it is still -1 when nobody
    // connected.
    if (m_client.load() >= 0)
        ::close(m_client.load());
    if (m_listenFd >= 0)
        ::close(m_listenFd);
}

} // namespace enctest
