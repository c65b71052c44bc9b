#include "app/control/http/ConnectionGate.h"

#include <QDebug>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace {
// How long the port rests after the system refused an accept (no file or memory left).
constexpr int ResumeAfterMs = 500;
// Refusals are logged at most this often.
constexpr qint64 WarningEveryMs = 10000;
// Connections taken from the system's queue in one pass of the event loop: a host that opens
// connections as fast as they are closed keeps the port busy, never the thread.
constexpr int AcceptBatch = 8;
} // namespace

ConnectionGate::ConnectionGate(int maxConnections, int maxPerAddress, QObject* parent)
    : QObject(parent),
      m_server(new QTcpServer(this)),
      m_resume(new QTimer(this)),
      m_maxConnections(qMax(1, maxConnections)),
      m_maxPerAddress(qBound(1, maxPerAddress, qMax(1, maxConnections)))
{
    m_server->setMaxPendingConnections(AcceptBatch);
    m_resume->setSingleShot(true);
    connect(m_resume, &QTimer::timeout, m_server, &QTcpServer::resumeAccepting);
    // The listener stops taking connections once a batch waits; the batch is judged on the
    // next pass, which lets the listener take the next one.
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        if (m_acceptQueued)
            return;
        m_acceptQueued = true;
        QMetaObject::invokeMethod(this, &ConnectionGate::accept, Qt::QueuedConnection);
    });
    connect(m_server, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        qWarning().noquote() << "Remote control: port" << m_server->serverPort()
                             << "cannot accept a connection:" << m_server->errorString();
        m_resume->start(ResumeAfterMs);
    });
}

// The sockets still open go with the listener, after the gate's connections to them are cut.
ConnectionGate::~ConnectionGate() = default;

bool ConnectionGate::listen(const QHostAddress& address, quint16 port)
{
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

QByteArray ConnectionGate::clientKey(const QHostAddress& peer)
{
    bool isIPv4 = false;
    const quint32 v4 = peer.toIPv4Address(&isIPv4);
    if (isIPv4)
        return QByteArray::number(v4);
    if (peer.protocol() != QAbstractSocket::IPv6Protocol)
        return QByteArray();
    const Q_IPV6ADDR v6 = peer.toIPv6Address();
    return QByteArray("6:") + QByteArray(reinterpret_cast<const char*>(v6.c), 8).toHex();
}

void ConnectionGate::accept()
{
    m_acceptQueued = false;
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        const QByteArray key = clientKey(socket->peerAddress());
        const int fromThere = m_perAddress.value(key);
        if (fromThere >= m_maxPerAddress) {
            refuse(socket);
            continue;
        }
        if (m_open >= m_maxConnections) {
            QTcpSocket* victim = crowding(fromThere);
            if (!victim) {
                refuse(socket);
                continue;
            }
            evict(victim);
        }
        m_perAddress.insert(key, fromThere + 1);
        ++m_open;
        Entry entry{key, ++m_serial, false, nullptr};
        if (m_settleTimeoutMs > 0) {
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
        connect(socket, &QObject::destroyed, this, &ConnectionGate::release);
        emit admitted(socket);
    }
}

void ConnectionGate::settle(const QHostAddress& peer, quint16 peerPort)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        auto* socket = static_cast<QTcpSocket*>(it.key());
        if (socket->peerPort() == peerPort && socket->peerAddress().isEqual(peer, QHostAddress::TolerantConversion)) {
            it.value().settled = true;
            delete it.value().limit.data();
            return;
        }
    }
}

QTcpSocket* ConnectionGate::crowding(int fromThere) const
{
    QObject* found = nullptr;
    int most = fromThere;
    quint64 oldest = 0;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (it.value().settled)
            continue;
        const int count = m_perAddress.value(it.value().key);
        if (count > most || (found && count == most && it.value().serial < oldest)) {
            found = it.key();
            most = count;
            oldest = it.value().serial;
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

void ConnectionGate::refuse(QTcpSocket* socket)
{
    const QHostAddress peer = socket->peerAddress();
    socket->abort();
    socket->deleteLater();
    ++m_refused;
    ++m_refusedUntold;
    if (!m_lastWarning.isValid() || m_lastWarning.elapsed() >= WarningEveryMs) {
        qWarning().noquote() << "Remote control: port" << m_server->serverPort() << "turned away"
                             << m_refusedUntold << "connection(s), the last from" << peer.toString() << "("
                             << m_open << "open," << openFrom(peer) << "from there)";
        m_refusedUntold = 0;
        m_lastWarning.start();
    }
}

void ConnectionGate::release(QObject* socket)
{
    const auto it = m_entries.find(socket);
    if (it == m_entries.end())
        return;
    const QByteArray key = it.value().key;
    m_entries.erase(it);
    --m_open;
    const int left = m_perAddress.value(key) - 1;
    if (left > 0)
        m_perAddress.insert(key, left);
    else
        m_perAddress.remove(key);
}
