#include "libtally/server/FlexTally.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

const char* const kGreeting[] = {"VERSION OK 23.0.0.39\r\n", "SUBSCRIBE TALLY\r\n", "SUBSCRIBE OK TALLY Subscribed\r\n"};

// How often the queues that are full are looked at.
constexpr int kStallCheckMs = 250;

} // namespace

FlexTally::FlexTally(QObject* parent) : QObject(parent)
{
    m_stallCheck = new QTimer(this);
    m_stallCheck->setInterval(kStallCheckMs);
    connect(m_stallCheck, &QTimer::timeout, this, &FlexTally::checkStalled);
}

FlexTally::~FlexTally()
{
    // Client sockets are children of the server and go with it.
    for (auto it = m_clients.constBegin(); it != m_clients.constEnd(); ++it)
        it.key()->disconnect(this);
    m_clients.clear();
}

quint16 FlexTally::port()
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("TQ_TALLY_PORT", &ok);
    return ok && value > 0 && value <= 65535 ? quint16(value) : kDefaultPort;
}

quint16 FlexTally::serverPort() const
{
    return m_server ? m_server->serverPort() : 0;
}

void FlexTally::setQueueLimits(qint64 maxQueuedBytes, int stallTimeoutMs)
{
    m_maxQueuedBytes = qMax<qint64>(maxQueuedBytes, 64);
    m_stallTimeoutMs = qMax(stallTimeoutMs, 0);
    m_stallCheck->setInterval(qBound(10, m_stallTimeoutMs / 4, kStallCheckMs));
}

bool FlexTally::initialize()
{
    if (!m_server) {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, &FlexTally::newConnection);
    }
    if (!m_server->listen(QHostAddress::Any, port())) {
        qWarning() << "Tally server could not start" << m_server->errorString();
        return false;
    }
    qInfo() << "Tally server started!";
    return true;
}

void FlexTally::newConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        m_clients.insert(socket, Client());
        // A small send buffer keeps a light that stops reading from hiding megabytes of lines in
        // the system's buffers: what it does not take stays in its queue, where the bound sees it.
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kSendBufferBytes);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { pump(socket); });
        for (const char* line : kGreeting)
            send(socket, QByteArray(line));
    }
}

void FlexTally::command(int a, int b)
{
    broadcast(QStringLiteral("TALLY OK %1%2\r\n").arg(a).arg(b).toLocal8Bit());
}

void FlexTally::command(const QString& tally)
{
    broadcast(QStringLiteral("TALLY OK %1\r\n").arg(tally).toLocal8Bit());
}

void FlexTally::broadcast(const QByteArray& line)
{
    const QList<QTcpSocket*> sockets = m_clients.keys();
    for (QTcpSocket* socket : sockets)
        send(socket, line);
}

void FlexTally::send(QTcpSocket* socket, const QByteArray& line)
{
    auto it = m_clients.find(socket);
    if (it == m_clients.end())
        return;
    it->queue += line;
    pump(socket);
    it = m_clients.find(socket);
    if (it == m_clients.end() || it->queue.size() <= m_maxQueuedBytes)
        return;
    // Full: the oldest whole lines give way to the newest state (the queue starts at a line).
    Client& client = *it;
    const int excess = int(client.queue.size() - m_maxQueuedBytes);
    const int end = client.queue.indexOf("\r\n", qMax(excess - 2, 0));
    client.queue.remove(0, end < 0 ? client.queue.size() - line.size() : end + 2);
    if (!client.fullSince.isValid()) {
        client.fullSince.start();
        if (!m_stallCheck->isActive())
            m_stallCheck->start();
    }
}

void FlexTally::pump(QTcpSocket* socket)
{
    auto it = m_clients.find(socket);
    if (it == m_clients.end() || it->pumping)
        return;
    it->pumping = true;
    while (!it->queue.isEmpty() && socket->bytesToWrite() < kWriteChunkBytes) {
        // Whole lines only, so that lines giving way in the queue never cut one in two.
        QByteArray& queue = it->queue;
        int size = int(qMin<qint64>(kWriteChunkBytes - socket->bytesToWrite(), queue.size()));
        if (size < queue.size()) {
            const int last = queue.lastIndexOf("\r\n", size - 2);
            const int first = queue.indexOf("\r\n");
            size = last >= 0 ? last + 2 : (first >= 0 ? first + 2 : queue.size());
        }
        const qint64 written = socket->write(queue.constData(), size);
        queue.remove(0, size);
        if (written != size) {
            qInfo() << "Tally client dropped: it cannot be written to" << socket->peerAddress().toString();
            drop(socket);
            return;
        }
        // Hands the system what it takes now, without waiting for the event loop (the socket
        // may report an error and go meanwhile).
        socket->flush();
        it = m_clients.find(socket);
        if (it == m_clients.end())
            return;
    }
    it->pumping = false;
    if (it->fullSince.isValid() && it->queue.size() < m_maxQueuedBytes / 2)
        it->fullSince.invalidate();
}

void FlexTally::checkStalled()
{
    bool anyFull = false;
    const QList<QTcpSocket*> sockets = m_clients.keys();
    for (QTcpSocket* socket : sockets) {
        pump(socket);
        auto it = m_clients.find(socket);
        if (it == m_clients.end() || !it->fullSince.isValid())
            continue;
        if (it->fullSince.elapsed() >= m_stallTimeoutMs) {
            qInfo() << "Tally client dropped: it does not take its lines" << socket->peerAddress().toString();
            drop(socket);
        } else {
            anyFull = true;
        }
    }
    if (!anyFull)
        m_stallCheck->stop();
}

void FlexTally::drop(QTcpSocket* socket)
{
    if (!m_clients.remove(socket))
        return;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}
