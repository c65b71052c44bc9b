/*
 * Takes connections from a listening port in small batches, counts each by address, IPv6 network
 * and port, and hands those within the caps to the receiver through admitted(). A connection
 * starts unsettled, under a time limit if one is set, and can be cut to make room until settle()
 * marks it as taken in. One that finds no room is refused and answered apart from the open counts.
 * The counters must agree with m_entries, so accept() and settle() raise them and release() alone
 * lowers them, however a connection ends.
 */
#include "app/control/http/ConnectionGate.h"

#include <QDebug>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

#include <memory>

namespace {
// How long the port rests after the system refused an accept (no file or memory left).
constexpr int ResumeAfterMs = 500;
// Refusals are logged at most this often.
constexpr qint64 WarningEveryMs = 10000;
// Connections taken from the system's queue in one pass of the event loop: a host that opens
// connections as fast as they are closed keeps the port busy, never the thread.
constexpr int AcceptBatch = 8;

QString networkText(const QHostAddress& peer)
{
    // Keeps the first 8 of the 16 bytes, the same part networkKey() counts by, so a refusal names
    // the network and not one host.
    Q_IPV6ADDR v6 = peer.toIPv6Address();
    for (int i = 8; i < 16; ++i)
        v6.c[i] = 0;
    return QHostAddress(v6).toString() + QStringLiteral("/64");
}
} // namespace

ConnectionGate::ConnectionGate(const Caps& caps, QObject* parent)
    : QObject(parent), m_server(new QTcpServer(this)), m_resume(new QTimer(this)),
      m_answer([](const QByteArray&, const QString& reason) { return httpRefusal(reason); })
{
    // The total is fixed first because it is the upper bound of the others, and qBound() needs a
    // maximum no lower than its minimum. With connections 0 and perAddress 8, both become 1.
    m_caps.connections = qMax(1, caps.connections);
    m_caps.perAddress = qBound(1, caps.perAddress, m_caps.connections);
    m_caps.perNetwork = qBound(1, caps.perNetwork, m_caps.connections);
    m_caps.withoutToken = qBound(1, caps.withoutToken, m_caps.connections);
    m_server->setMaxPendingConnections(AcceptBatch);
    m_resume->setSingleShot(true);
    connect(m_resume, &QTimer::timeout, m_server, &QTcpServer::resumeAccepting);
    // The listener stops taking connections once a batch waits; the batch is judged on the
    // next pass, which lets the listener take the next one.
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // Several arrivals before the queued call runs share one pass of accept().
        if (m_acceptQueued)
            return;
        m_acceptQueued = true;
        QMetaObject::invokeMethod(this, &ConnectionGate::accept, Qt::QueuedConnection);
    });
    connect(m_server, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        qWarning().noquote() << "Remote control: port" << m_server->serverPort()
                             << "cannot accept a connection:" << m_server->errorString();
        // The listener pauses itself on such an error, so the port would stay silent without this
        // timer.
        m_resume->start(ResumeAfterMs);
    });
}

// The sockets still open go with the listener, after the gate's connections to them are cut.
ConnectionGate::~ConnectionGate() = default;

bool ConnectionGate::listen(const QHostAddress& address, quint16 port)
{
    // A failed start leaves the counters of the previous run as they were, and errorString() holds
    // the reason.
    if (!m_server->listen(address, port))
        return false;
    m_refused = 0;
    m_refusedUntold = 0;
    m_evicted = 0;
    m_timedOut = 0;
    // Qt listens with a short queue; connections waiting in the system's queue hold none of
    // the program's files.
    ::listen(int(m_server->socketDescriptor()), SOMAXCONN);
    return true;
}

void ConnectionGate::close()
{
    // A resume still pending must not reach a closed listener. Connections already admitted stay
    // open and counted.
    m_resume->stop();
    m_server->close();
}

bool ConnectionGate::isListening() const
{
    return m_server->isListening();
}

quint16 ConnectionGate::serverPort() const
{
    return m_server->serverPort();
}

QString ConnectionGate::errorString() const
{
    return m_server->errorString();
}

int ConnectionGate::openFromNetwork(const QHostAddress& peer) const
{
    const QByteArray network = networkKey(peer);
    // An IPv4 peer has no network key, so the result is 0 however many connections it holds.
    return network.isEmpty() ? 0 : m_perNetwork.value(network);
}

QByteArray ConnectionGate::clientKey(const QHostAddress& peer)
{
    bool isIPv4 = false;
    const quint32 v4 = peer.toIPv4Address(&isIPv4);
    if (isIPv4)
        return QByteArray::number(v4);
    // Peers of neither family share the empty key, and accept() counts them together under it.
    if (peer.protocol() != QAbstractSocket::IPv6Protocol)
        return QByteArray();
    const Q_IPV6ADDR v6 = peer.toIPv6Address();
    return QByteArray("6:") + QByteArray(reinterpret_cast<const char*>(v6.c), 16).toHex();
}

QByteArray ConnectionGate::networkKey(const QHostAddress& peer)
{
    bool isIPv4 = false;
    peer.toIPv4Address(&isIPv4);
    // An empty key tells the callers that no network cap applies.
    if (isIPv4 || peer.protocol() != QAbstractSocket::IPv6Protocol)
        return QByteArray();
    const Q_IPV6ADDR v6 = peer.toIPv6Address();
    return QByteArray("6:") + QByteArray(reinterpret_cast<const char*>(v6.c), 8).toHex() + "/64";
}

QByteArray ConnectionGate::httpRefusal(const QString& reason)
{
    // The length below is taken from the encoded bytes, newline included: the reason "busy" gives
    // 5.
    const QByteArray body = reason.toUtf8() + '\n';
    return "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

void ConnectionGate::accept()
{
    // Cleared before the loop, so a connection that arrives during it can queue another pass.
    m_acceptQueued = false;
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        const QHostAddress peer = socket->peerAddress();
        const QByteArray key = clientKey(peer);
        const QByteArray network = networkKey(peer);
        const int fromThere = m_perAddress.value(key);
        // An address at its own cap is refused outright; it gets no place by cutting another
        // connection.
        if (fromThere >= m_caps.perAddress) {
            refuse(socket, QStringLiteral("too many connections from %1 (%2 at most)")
                               .arg(peer.toString())
                               .arg(m_caps.perAddress));
            continue;
        }
        // This check comes before the one on the total because a cut made here also lowers m_open:
        // at 64 of 64 it leaves 63, and the next check passes without a second victim.
        if (!network.isEmpty() && m_perNetwork.value(network) >= m_caps.perNetwork) {
            QTcpSocket* victim = crowding(fromThere, network);
            if (!victim) {
                refuse(socket, QStringLiteral("too many connections from %1 (%2 at most)")
                                   .arg(networkText(peer))
                                   .arg(m_caps.perNetwork));
                continue;
            }
            evict(victim);
        }
        if (m_open >= m_caps.connections) {
            QTcpSocket* victim = crowding(fromThere, QByteArray());
            if (!victim) {
                refuse(socket, QStringLiteral("the remote control holds all the connections it takes (%1)")
                                   .arg(m_caps.connections));
                continue;
            }
            evict(victim);
        }
        // fromThere is still right after a cut, since crowding() picks only addresses with more
        // connections than the newcomer's. The network count may have dropped, so it is read
        // again.
        m_perAddress.insert(key, fromThere + 1);
        if (!network.isEmpty())
            m_perNetwork.insert(network, m_perNetwork.value(network) + 1);
        ++m_open;
        Entry entry{key, network, ++m_serial, false, false, nullptr};
        if (m_settleTimeoutMs > 0) {
            // As a child of the socket the timer goes with it and cannot fire on a freed one.
            entry.limit = new QTimer(socket);
            entry.limit->setSingleShot(true);
            connect(entry.limit, &QTimer::timeout, this, [this, socket] {
                ++m_timedOut;
                socket->abort();
            });
            entry.limit->start(m_settleTimeoutMs);
        }
        m_entries.insert(socket, entry);
        connect(socket, &QAbstractSocket::disconnected, this, [this, socket] {
            release(socket);
            // A socket nobody took over is freed here; one the receiver gave a parent is its own.
            if (socket->parent() == m_server)
                socket->deleteLater();
        });
        // Covers a socket deleted without a disconnected() signal. By then only its QObject part
        // is left, so release() uses the pointer as a key and nothing more.
        connect(socket, &QObject::destroyed, this, &ConnectionGate::release);
        // Emitted last, so a receiver that settles or closes the socket at once finds it fully
        // counted.
        emit admitted(socket);
    }
}

// Finds the connection by its peer's address and port. False means only that the cap on clients
// without the token is reached; that connection stays unsettled, with its time limit running. A
// connection no longer held gives true.
bool ConnectionGate::settle(const QHostAddress& peer, quint16 peerPort, Standing standing)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        auto* socket = static_cast<QTcpSocket*>(it.key());
        if (socket->peerPort() != peerPort || !socket->peerAddress().isEqual(peer, QHostAddress::TolerantConversion))
            continue;
        Entry& entry = it.value();
        // A repeated call must not count the client again, and its standing is ignored.
        if (entry.settled)
            return true;
        const bool withoutToken = standing == Standing::WithoutToken;
        if (withoutToken && m_withoutToken >= m_caps.withoutToken)
            return false;
        entry.settled = true;
        entry.withoutToken = withoutToken;
        if (withoutToken)
            ++m_withoutToken;
        // From here on the time limit can no longer cut the client. Without a limit the pointer is
        // null and the delete does nothing.
        delete entry.limit.data();
        return true;
    }
    return true;
}

// Picks the oldest unsettled connection of the busiest address, or null if no candidate's address
// holds more than fromThere. With fromThere 2 and candidates from addresses holding 5, 5 and 2,
// the older of the first two addresses' connections goes. Settled connections are never picked but
// do count towards their address.
QTcpSocket* ConnectionGate::crowding(int fromThere, const QByteArray& network) const
{
    QObject* found = nullptr;
    int most = fromThere;
    quint64 oldest = 0;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        const Entry& entry = it.value();
        if (entry.settled || (!network.isEmpty() && entry.network != network))
            continue;
        const int count = m_perAddress.value(entry.key);
        // The hash has no useful order, so the serial decides between equals.
        if (count > most || (found && count == most && entry.serial < oldest)) {
            found = it.key();
            most = count;
            oldest = entry.serial;
        }
    }
    return static_cast<QTcpSocket*>(found);
}

void ConnectionGate::evict(QTcpSocket* socket)
{
    ++m_evicted;
    // The socket's disconnection releases it; one that was never connected is released here.
    socket->abort();
    release(socket);
}

void ConnectionGate::refuse(QTcpSocket* socket, const QString& reason)
{
    const QHostAddress peer = socket->peerAddress();
    ++m_refused;
    ++m_refusedUntold;
    // The first refusal is logged at once and later ones are summed: after 40 more within the
    // interval, the next one past it reports 41.
    if (!m_lastWarning.isValid() || m_lastWarning.elapsed() >= WarningEveryMs) {
        qWarning().noquote() << "Remote control: port" << m_server->serverPort() << "turned away"
                             << m_refusedUntold << "connection(s), the last from" << peer.toString() << ":" << reason
                             << "(" << m_open << "open," << openFrom(peer) << "from there)";
        m_refusedUntold = 0;
        m_lastWarning.start();
    }
    // Refused connections hold files too while they wait for their answer, so their number is
    // bounded and the rest are dropped unanswered.
    if (m_answering >= AnsweringMax) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    answer(socket, reason);
}

// The refused connection waits for its request's head (or the end of the wait), gets its
// answer, and is closed for writing so that the answer is read whole before the close; it is
// dropped when its client has closed too, or at the end of the linger time.
void ConnectionGate::answer(QTcpSocket* socket, const QString& reason)
{
    ++m_answering;
    // Counting down on destruction covers every way the socket can end, once each.
    connect(socket, &QObject::destroyed, this, [this] { --m_answering; });
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    // The lambdas below are copied into their connections, so the state they share lives on the
    // heap.
    auto head = std::make_shared<QByteArray>();
    auto answered = std::make_shared<bool>(false);
    const auto reply = [this, socket, timer, head, answered, reason] {
        *answered = true;
        socket->write(m_answer(*head, reason));
        socket->flush();
        const auto shut = [socket] {
            // The write side may close only once the whole answer has left the buffer, so this
            // runs again after each bytesWritten().
            if (socket->bytesToWrite() == 0 && socket->socketDescriptor() >= 0)
                ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
        };
        shut();
        connect(socket, &QTcpSocket::bytesWritten, socket, shut);
        // The same timer now measures the linger time; the answered flag tells its handler which
        // wait has ended.
        timer->start(AnswerLingerMs);
    };
    const auto read = [socket, head, answered, reply] {
        if (*answered) {
            // Input after the answer is read and thrown away, because closing with unread data can
            // reset the connection and lose the answer.
            socket->readAll();
            return;
        }
        *head += socket->read(AnswerHeadBytes - head->size());
        // A blank line ends the head; a head that fills the limit is answered as it stands.
        if (head->contains("\r\n\r\n") || head->size() >= AnswerHeadBytes)
            reply();
    };
    connect(socket, &QTcpSocket::readyRead, socket, read);
    connect(timer, &QTimer::timeout, socket, [socket, answered, reply] {
        if (!*answered)
            return reply();
        socket->abort();
        socket->deleteLater();
    });
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    timer->start(AnswerWaitMs);
    // Bytes that came before the connect above have already had their signal, so they are read
    // here.
    if (socket->bytesAvailable() > 0)
        read();
}

void ConnectionGate::release(QObject* socket)
{
    const auto it = m_entries.find(socket);
    // A second call for the same socket ends here, which lets disconnection, destruction and
    // evict() all call this.
    if (it == m_entries.end())
        return;
    // Copied because erase() makes the iterator invalid.
    const Entry entry = it.value();
    m_entries.erase(it);
    --m_open;
    if (entry.settled && entry.withoutToken)
        --m_withoutToken;
    const auto drop = [](QHash<QByteArray, int>& counts, const QByteArray& key) {
        // A count that reaches 0 is removed, so the tables hold only addresses and networks with
        // open connections: 3 becomes 2, while 1 drops the key.
        const int left = counts.value(key) - 1;
        if (left > 0)
            counts.insert(key, left);
        else
            counts.remove(key);
    };
    drop(m_perAddress, entry.key);
    if (!entry.network.isEmpty())
        drop(m_perNetwork, entry.network);
}
