#include "libtally/server/FlexTally.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {

const char* const kGreeting[] = {"VERSION OK 23.0.0.39\r\n", "SUBSCRIBE TALLY\r\n", "SUBSCRIBE OK TALLY Subscribed\r\n"};

} // namespace

FlexTally::FlexTally(QObject* parent) : QObject(parent) {}

FlexTally::~FlexTally()
{
    // Client sockets are children of the server and go with it.
    for (QTcpSocket* client : qAsConst(m_clients))
        client->disconnect(this);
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
    while (QTcpSocket* client = m_server->nextPendingConnection()) {
        m_clients.insert(client);
        // A small send buffer keeps a light that stops reading from hiding megabytes of lines in
        // the system's buffers before the pending-bytes bound notices it.
        client->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kSendBufferBytes);
        connect(client, &QTcpSocket::disconnected, this, [this, client] { drop(client); });
        for (const char* line : kGreeting)
            send(client, QByteArray(line));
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
    const QList<QTcpSocket*> clients = m_clients.values();
    for (QTcpSocket* client : clients)
        send(client, line);
}

void FlexTally::send(QTcpSocket* client, const QByteArray& line)
{
    if (!m_clients.contains(client))
        return;
    if (client->write(line) != line.size() || client->bytesToWrite() > kMaxPendingBytes) {
        qInfo() << "Tally client dropped: it does not take its lines" << client->peerAddress().toString();
        drop(client);
    }
}

void FlexTally::drop(QTcpSocket* client)
{
    if (!m_clients.remove(client))
        return;
    client->disconnect(this);
    client->abort();
    client->deleteLater();
}
