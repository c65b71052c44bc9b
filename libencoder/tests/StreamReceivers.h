#pragma once
// Receivers the stream tests start on 127.0.0.1 and stop again: nginx with the RTMP module,
// srt-live-transmit, and ffmpeg listeners. Every wait is bounded.

#include <QProcess>
#include <QString>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace enctest {

quint16 freeTcpPort();
quint16 freeUdpPort();
// True once something accepts TCP connections on the port (at most timeoutMs).
bool waitForTcpPort(quint16 port, int timeoutMs);

class Receiver {
public:
    ~Receiver();
    // nginx publishing "live" on port; recordings land in folder/rec/<key>.flv.
    bool startNginxRtmp(const QString& folder, quint16 port);
    // srt-live-transmit as listener on port, the stream written to outFile.
    bool startSrtListener(quint16 port, const QString& outFile);
    // ffmpeg reading input (a URL) with its own options, copying into outFile.
    bool startFfmpeg(const QStringList& inputOptions, const QString& input, const QString& outFile);
    // True while some socket listens on the TCP port of this machine.
    static bool tcpPortListens(quint16 port);
    // Waits up to graceMs for the receiver to end by itself, then SIGTERM, then SIGKILL.
    void stop(int graceMs = 0);
    // Ends the receiver at once (a receiver that vanishes mid-stream).
    void kill();
    bool running() const;
    QString output() const;
    // Sends a signal to the receiver (SIGSTOP: a server that stalls without going away).
    void signal(int sig);

private:
    std::unique_ptr<QProcess> m_process;
    QString m_log;
};

} // namespace enctest

namespace enctest {
// A TCP forwarder on 127.0.0.1:listenPort that connects to the backend only once a client has
// sent its first bytes: a bare connect-and-close (a host probe) never reaches a one-shot
// backend. With answerAfterMs, it holds those bytes for so long first: a server that answers
// late. Runs until destroyed.
class LazyForwarder {
public:
    LazyForwarder(quint16 listenPort, quint16 backendPort, int answerAfterMs = 0);
    ~LazyForwarder();
    bool listening() const { return m_listenFd >= 0; }

private:
    void acceptLoop();
    int m_listenFd = -1;
    quint16 m_backend;
    int m_answerAfterMs = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::vector<std::thread> m_pumps;
};
} // namespace enctest

namespace enctest {
// A UDP receiver on 127.0.0.1:port that appends every datagram to a file.
class UdpDump {
public:
    UdpDump(quint16 port, const QString& file);
    ~UdpDump();
    bool ok() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
} // namespace enctest

namespace enctest {
// A TCP server on 127.0.0.1:port that accepts one connection and never reads from it: a
// receiver that stalls without going away.
class StalledTcpServer {
public:
    explicit StalledTcpServer(quint16 port);
    ~StalledTcpServer();
    bool listening() const { return m_listenFd >= 0; }

private:
    int m_listenFd = -1;
    std::atomic<int> m_client{-1};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
} // namespace enctest
