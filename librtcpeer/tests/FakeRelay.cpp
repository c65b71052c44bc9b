/*
 * Serves WebSocket clients from one Qt event loop, without locks. A new socket gets the Engine.IO
 * opening at once; its later messages go through onText(), which parses them with SocketIoFrame,
 * counts pongs, accepts the namespace and handles rooms. m_rooms maps a socket to the room it has
 * joined, and a socket must leave both this map and m_clients before it is deleted.
 */
#include "FakeRelay.h"

#include "librtcpeer/signalling/SocketIoFrame.h"

#include <QJsonDocument>
#include <QtDebug>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

FakeRelay::FakeRelay(int pingIntervalMs, int pingTimeoutMs)
    : m_pingInterval(pingIntervalMs)
    , m_pingTimeout(pingTimeoutMs)
{
    m_pinger = new QTimer(this);
    connect(m_pinger, &QTimer::timeout, this, [this] {
        // The timer runs on while pings are off, so setPinging(true) takes effect at the next
        // tick.
        if (!m_pinging)
            return;
        for (QWebSocket* s : m_clients)
            send(s, QStringLiteral("2"));
    });
}

FakeRelay::~FakeRelay()
{
    close();
}

bool FakeRelay::listen(quint16 port)
{
    if (m_server)
        m_server->deleteLater();
    m_server = new QWebSocketServer(QStringLiteral("relay"), QWebSocketServer::NonSecureMode, this);
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        qDebug() << "relay listen" << m_server->errorString();
        return false;
    }
    m_port = m_server->serverPort();
    connect(m_server, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket* s = m_server->nextPendingConnection()) {
            m_clients.append(s);
            connect(s, &QWebSocket::textMessageReceived, this, [this, s](const QString& t) { onText(s, t); });
            connect(s, &QWebSocket::disconnected, this, [this, s] {
                m_clients.removeAll(s);
                m_rooms.remove(s);
                s->deleteLater();
            });
            // The size is read after the append, so the first client gets the sid "s1".
            send(s, QStringLiteral("0{\"sid\":\"s%1\",\"upgrades\":[],\"pingInterval\":%2,\"pingTimeout\":%3,"
                                   "\"maxPayload\":1000000}")
                        .arg(m_clients.size())
                        .arg(m_pingInterval)
                        .arg(m_pingTimeout));
        }
    });
    m_pinger->start(m_pingInterval);
    return true;
}

void FakeRelay::dropClients()
{
    // The loop works on a copy, and the signals are cut before abort(): the disconnected handler
    // would otherwise change the lists and schedule a deletion of its own.
    const QList<QWebSocket*> clients = m_clients;
    m_clients.clear();
    m_rooms.clear();
    for (QWebSocket* s : clients) {
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
}

void FakeRelay::close()
{
    m_pinger->stop();
    const QList<QWebSocket*> clients = m_clients;
    m_clients.clear();
    m_rooms.clear();
    for (QWebSocket* s : clients) {
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
}

QString FakeRelay::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void FakeRelay::send(QWebSocket* socket, const QString& text)
{
    socket->sendTextMessage(text);
}

void FakeRelay::onText(QWebSocket* socket, const QString& text)
{
    using namespace SocketIoFrame;
    const Frame f = parse(text);
    if (f.engine == EngineType::Pong) {
        ++m_pongs;
        return;
    }
    if (f.engine != EngineType::Message)
        return;
    if (f.socket == SocketType::Connect) {
        send(socket, QStringLiteral("40{\"sid\":\"n\"}"));
        return;
    }
    if (f.socket != SocketType::Event)
        return;
    const QString first = f.args.isEmpty() ? QString() : f.args.at(0).toString();
    // Logged before the room check, so a refused join appears in events() but is not counted in
    // joins().
    m_events.append(f.eventName + QLatin1Char(':') + first);
    if (f.eventName == QLatin1String("join")) {
        QList<QWebSocket*> members;
        for (auto it = m_rooms.begin(); it != m_rooms.end(); ++it) {
            // Leaves out the sender, so a client that joins its room again does not take up a
            // second place.
            if (it.value() == first && it.key() != socket)
                members.append(it.key());
        }
        if (members.size() >= 2)
            return; // the room is full
        ++m_joins;
        m_rooms[socket] = first;
        members.append(socket);
        // With one other member the list now holds two, and both get "ready"; a first member alone
        // gets nothing and waits.
        if (members.size() == 2) {
            for (QWebSocket* m : members)
                send(m, eventFrame(QStringLiteral("ready"), QJsonArray()));
        }
        return;
    }
    const QString room = m_rooms.value(socket);
    if (room.isEmpty())
        return;
    for (auto it = m_rooms.begin(); it != m_rooms.end(); ++it) {
        // Passes on the first argument and drops the rest: ["offer", text, room] arrives as
        // ["offer", text]. An event without arguments arrives with a null.
        if (it.value() == room && it.key() != socket)
            send(it.key(), eventFrame(f.eventName, QJsonArray{f.args.isEmpty() ? QJsonValue() : f.args.at(0)}));
    }
}
