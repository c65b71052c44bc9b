/*
 * Opens one SRT connection from a URL, as caller, listener or rendezvous, and pushes a byte stream
 * through it in small messages. The sockets work without blocking: open() and send() start an
 * operation and leave the waiting to waitFor(), which polls an epoll set. open() has to succeed
 * before send() does anything but fail. writePacket() cuts the buffers it is given into messages
 * for send(), which also judges from the acknowledgement counters whether the receiver still
 * answers. close() releases sockets and epoll set, and serves the failure paths of open() as well
 * as the destructor.
 */
#include "libencoder/mux/SrtSink.h"

#include <QDebug>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <chrono>
#include <mutex>

#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <srt/srt.h>
#include <sys/socket.h>

extern "C" {
#include <libavutil/error.h>
}

namespace {

// The longest single poll in milliseconds, and so about the longest time an abort goes unnoticed
// during a wait.
constexpr int kSliceMs = 50;

// Uses the steady clock: the idle checks subtract two of these values, and a change of the system
// time must not look like a silent receiver.
long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void startLibrary()
{
    // Sinks may be constructed on several threads; call_once lets one of them start the library
    // while the others wait for it to finish.
    static std::once_flag once;
    std::call_once(once, [] { srt_startup(); });
}

bool setInt(int socket, SRT_SOCKOPT option, int value)
{
    return srt_setsockflag(socket, option, &value, sizeof(value)) == 0;
}

QString lastError()
{
    return QString::fromUtf8(srt_getlasterror_str());
}

} // namespace

SrtSink::SrtSink()
{
    startLibrary();
}

SrtSink::~SrtSink()
{
    close();
}

// Half a second above the latency, but at least one second: 120 ms gives max(1000, 620) = 1000,
// and 2000 ms gives 2500. With less than the latency, a delay the connection was set up to bridge
// could count as a loss.
int SrtSink::peerIdleTimeoutFor(int latencyMs)
{
    return std::max(1000, latencyMs + 500);
}

bool SrtSink::open(const QString& target, const std::function<bool()>& interrupted, QString* error)
{
    // A sink can be opened again: the previous sockets and epoll set go first, or their handles
    // would be overwritten and leak.
    close();
    m_interrupted = interrupted;
    const QUrl url(target);
    const QUrlQuery query(url);
    const QString mode = query.hasQueryItem("mode") ? query.queryItemValue("mode").toLower() : QStringLiteral("caller");
    if (mode != "caller" && mode != "listener" && mode != "rendezvous") {
        if (error)
            *error = QStringLiteral("unknown SRT mode");
        return false;
    }
    int latencyMs = 120;
    // The URL carries microseconds and the SRT option takes milliseconds, so latency=200000
    // becomes 200. A negative or unreadable value ends as 0.
    if (query.hasQueryItem("latency"))
        latencyMs = std::max(0, int(query.queryItemValue("latency").toLongLong() / 1000)); // given in us
    int connectMs = 3000;
    if (query.hasQueryItem("connect_timeout"))
        connectMs = std::max(100, query.queryItemValue("connect_timeout").toInt());
    m_peerIdleMs = peerIdleTimeoutFor(latencyMs);

    const QByteArray host = url.host().toUtf8();
    const QByteArray port = QByteArray::number(url.port(0));
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    // Without a host, a listener binds to the wildcard address, which getaddrinfo returns for a
    // null node together with AI_PASSIVE.
    if (mode == "listener" && host.isEmpty())
        hints.ai_flags = AI_PASSIVE;
    addrinfo* address = nullptr;
    if (getaddrinfo(host.isEmpty() ? nullptr : host.constData(), port.constData(), &hints, &address) != 0 || !address) {
        if (error)
            *error = QStringLiteral("cannot resolve the SRT host");
        return false;
    }

    const int s = srt_create_socket();
    bool ok = s >= 0;
    // SRTO_TRANSTYPE comes first because it resets a group of other options to the defaults of its
    // mode and would undo values set before it. SNDSYN and RCVSYN at 0 make connect, accept and
    // send return at once, which leaves waiting to waitFor(). The chain stops at the first refused
    // option.
    ok = ok && setInt(s, SRTO_TRANSTYPE, SRTT_LIVE) && setInt(s, SRTO_SENDER, 1) && setInt(s, SRTO_SNDSYN, 0)
         && setInt(s, SRTO_RCVSYN, 0) && setInt(s, SRTO_LATENCY, latencyMs) && setInt(s, SRTO_PEERIDLETIMEO, m_peerIdleMs)
         && setInt(s, SRTO_CONNTIMEO, connectMs) && setInt(s, SRTO_PAYLOADSIZE, kPayloadSize);
    // The key length is read only together with a passphrase, since without one nothing is
    // encrypted.
    if (ok && query.hasQueryItem("passphrase")) {
        const QByteArray pass = query.queryItemValue("passphrase", QUrl::FullyDecoded).toUtf8();
        ok = srt_setsockflag(s, SRTO_PASSPHRASE, pass.constData(), int(pass.size())) == 0;
        if (ok && query.hasQueryItem("pbkeylen"))
            ok = setInt(s, SRTO_PBKEYLEN, query.queryItemValue("pbkeylen").toInt());
    }
    if (ok && query.hasQueryItem("streamid")) {
        const QByteArray id = query.queryItemValue("streamid", QUrl::FullyDecoded).toUtf8();
        ok = srt_setsockflag(s, SRTO_STREAMID, id.constData(), int(id.size())) == 0;
    }
    // Neither m_socket nor m_epoll has been set yet, so close() would not release anything here:
    // the new socket and the address list are freed by hand.
    if (!ok) {
        if (error)
            *error = QStringLiteral("SRT options refused: %1").arg(lastError());
        if (s >= 0)
            srt_close(s);
        freeaddrinfo(address);
        return false;
    }
    m_epoll = srt_epoll_create();
    if (mode == "listener") {
        const int yes = 1;
        srt_setsockflag(s, SRTO_REUSEADDR, &yes, sizeof(yes));
        ok = srt_bind(s, address->ai_addr, int(address->ai_addrlen)) == 0 && srt_listen(s, 1) == 0;
        freeaddrinfo(address);
        if (!ok) {
            if (error)
                *error = QStringLiteral("SRT listen failed: %1").arg(lastError());
            srt_close(s);
            return false;
        }
        // From here the listening socket belongs to m_listener, so close() can release it on
        // failure. m_socket holds the same handle during the wait, and a set m_listener tells
        // waitFor() to leave out its connection state check.
        m_listener = s;
        int in = SRT_EPOLL_IN | SRT_EPOLL_ERR;
        srt_epoll_add_usock(m_epoll, s, &in);
        m_socket = s;
        if (!waitFor(SRT_EPOLL_IN, error)) {
            // Drops the second reference to the listening socket; close() still shuts it through
            // m_listener.
            m_socket = -1;
            close();
            return false;
        }
        m_socket = srt_accept(s, nullptr, nullptr);
        // One peer is served: once its connection is accepted, the listener leaves the epoll set
        // and is closed, so later callers find nothing to connect to.
        srt_epoll_remove_usock(m_epoll, s);
        srt_close(m_listener);
        m_listener = -1;
        if (m_socket < 0) {
            if (error)
                *error = QStringLiteral("SRT accept failed: %1").arg(lastError());
            close();
            return false;
        }
        // The accepted connection is a socket of its own, so non-blocking sending and the idle
        // time-out are set on it explicitly.
        setInt(m_socket, SRTO_SNDSYN, 0);
        setInt(m_socket, SRTO_PEERIDLETIMEO, m_peerIdleMs);
    } else {
        if (mode == "rendezvous") {
            sockaddr_storage local{};
            // The remote address is copied for its port: in rendezvous mode this end binds to the
            // same port number that it connects to.
            std::memcpy(&local, address->ai_addr, address->ai_addrlen);
            if (local.ss_family == AF_INET)
                reinterpret_cast<sockaddr_in*>(&local)->sin_addr.s_addr = htonl(INADDR_ANY);
            setInt(s, SRTO_RENDEZVOUS, 1);
            ok = srt_bind(s, reinterpret_cast<sockaddr*>(&local), int(address->ai_addrlen)) == 0;
        }
        // On a non-blocking socket this only starts the handshake. Its end shows as SRT_EPOLL_OUT
        // in the wait below, or as SRT_EPOLL_ERR when the peer refuses or the connect time-out
        // passes.
        ok = ok && srt_connect(s, address->ai_addr, int(address->ai_addrlen)) != SRT_ERROR;
        freeaddrinfo(address);
        m_socket = s;
        if (!ok) {
            if (error)
                *error = QStringLiteral("SRT connect failed: %1").arg(lastError());
            close();
            return false;
        }
        int events = SRT_EPOLL_OUT | SRT_EPOLL_ERR;
        srt_epoll_add_usock(m_epoll, s, &events);
        if (!waitFor(SRT_EPOLL_OUT, error)) {
            close();
            return false;
        }
    }
    if (srt_getsockstate(m_socket) != SRTS_CONNECTED) {
        if (error)
            *error = QStringLiteral("SRT connection not made: %1").arg(lastError());
        close();
        return false;
    }
    int events = SRT_EPOLL_OUT | SRT_EPOLL_ERR;
    // A caller's socket is already in the set and an accepted one is not. Removing before adding
    // brings both to the same state, watched for room to send and for errors.
    srt_epoll_remove_usock(m_epoll, m_socket);
    srt_epoll_add_usock(m_epoll, m_socket, &events);
    // The receiver gets a full idle period from now before it can be judged silent. The zeros make
    // the first send() skip the test for a pause of our own and read the statistics at once, and
    // -1 differs from any real count, so that first reading counts as a sign of life.
    m_lastHeardMs = nowMs();
    m_lastSendMs = m_lastStatsMs = 0;
    m_heard = -1;
    return true;
}

// Returns true once one of the wanted events shows on the socket. It has no deadline of its own:
// it ends through the interrupt check, an error event or a lost connection.
bool SrtSink::waitFor(int events, QString* error)
{
    for (;;) {
        if (m_interrupted && m_interrupted()) {
            if (error)
                *error = QStringLiteral("SRT wait ended (aborted or past its deadline)");
            return false;
        }
        // The set holds one socket at a time, so two entries are enough.
        SRT_EPOLL_EVENT ready[2];
        const int n = srt_epoll_uwait(m_epoll, ready, 2, kSliceMs);
        if (n > 0) {
            for (int i = 0; i < n; ++i) {
                // Errors are tested before the wanted events, because a failed socket can report
                // both at once.
                if (ready[i].events & SRT_EPOLL_ERR) {
                    if (error)
                        *error = QStringLiteral("SRT connection failed: %1")
                                     .arg(QString::fromUtf8(srt_rejectreason_str(srt_getrejectreason(ready[i].fd))));
                    return false;
                }
                if (ready[i].events & events)
                    return true;
            }
        }
        if (m_socket >= 0 && m_listener < 0) {
            const SRT_SOCKSTATUS state = srt_getsockstate(m_socket);
            if (state == SRTS_BROKEN || state == SRTS_CLOSED || state == SRTS_NONEXIST) {
                if (error)
                    *error = QStringLiteral("SRT connection lost");
                return false;
            }
        }
    }
}

int SrtSink::send(const unsigned char* data, int size)
{
    if (m_socket < 0)
        return AVERROR(EIO);
    // a connection SRT gave up (the peer was silent for the idle time-out) ends the stream
    const SRT_SOCKSTATUS state = srt_getsockstate(m_socket);
    if (state != SRTS_CONNECTED) {
        qWarning().noquote() << "SRT: the connection is gone (state" << int(state) << ")";
        return AVERROR(EIO);
    }
    // SRT itself declares a silent peer lost only after about five seconds whatever its idle
    // time-out says; the receiver acknowledges what it gets many times a second, so a peer
    // unheard of for the idle time-out while we send is gone.
    const long long now = nowMs();
    // After a pause of our own there was nothing to acknowledge. With an idle time-out of 1000 ms,
    // a gap of 501 ms between two sends starts the judgement afresh.
    if (m_lastSendMs > 0 && now - m_lastSendMs > m_peerIdleMs / 2)
        m_lastHeardMs = now; // we were silent ourselves: nothing to judge by
    m_lastSendMs = now;
    // Reads the counters at most every 50 ms, not for each message.
    if (now - m_lastStatsMs >= 50) {
        m_lastStatsMs = now;
        SRT_TRACEBSTATS perf{};
        if (srt_bstats(m_socket, &perf, 0) == 0) {
            const long long heard = (long long)perf.pktRecvACKTotal + perf.pktRecvNAKTotal;
            if (heard != m_heard) {
                m_heard = heard;
                m_lastHeardMs = now;
            }
        }
    }
    if (now - m_lastHeardMs > m_peerIdleMs) {
        qWarning().noquote() << "SRT: no answer from the receiver for" << (now - m_lastHeardMs) << "ms";
        return AVERROR(EIO);
    }
    for (;;) {
        const int rc = srt_sendmsg2(m_socket, reinterpret_cast<const char*>(data), size, nullptr);
        if (rc >= 0)
            return rc;
        // SRT_EASYNCSND means that the send buffer is full. The message was not taken, so the loop
        // waits for room and sends the same bytes again; other errors end the stream.
        if (srt_getlasterror(nullptr) != SRT_EASYNCSND) {
            qWarning().noquote() << "SRT: send failed:" << lastError();
            return AVERROR(EIO);
        }
        QString why;
        if (!waitFor(SRT_EPOLL_OUT, &why)) {
            qWarning().noquote() << "SRT:" << why;
            return AVERROR(EIO);
        }
    }
}

// A buffer of 3000 bytes goes out as 1316, 1316 and 368. An error is returned at once, even when
// earlier pieces have left; otherwise the full size tells libavformat that nothing remains.
int SrtSink::writePacket(void* opaque, unsigned char* buf, int size)
{
    auto* sink = static_cast<SrtSink*>(opaque);
    int sent = 0;
    while (sent < size) {
        const int n = sink->send(buf + sent, std::min(kPayloadSize, size - sent));
        if (n < 0)
            return n;
        sent += n;
    }
    return size;
}

// Can be called repeatedly: handles are reset to -1 after release. The comparison keeps a socket
// held by both members from being closed twice.
void SrtSink::close()
{
    if (m_socket >= 0 && m_socket != m_listener)
        srt_close(m_socket);
    if (m_listener >= 0)
        srt_close(m_listener);
    m_socket = m_listener = -1;
    if (m_epoll >= 0)
        srt_epoll_release(m_epoll);
    m_epoll = -1;
}
