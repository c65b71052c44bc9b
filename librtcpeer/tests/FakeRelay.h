#pragma once
// A small socket.io v4 relay on 127.0.0.1 for tests: answers the Engine.IO handshake with the
// given ping interval, pings its clients, puts a client that sends "join" into that room (a
// third member refused), emits "ready" to both members when a room holds two and relays
// "offer", "answer", "candidate" and "username" to the other member. Lives on the thread that
// made it (which must run an event loop).

#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

class QTimer;
class QWebSocket;
class QWebSocketServer;

class FakeRelay : public QObject {
public:
    explicit FakeRelay(int pingIntervalMs = 300, int pingTimeoutMs = 300);
    ~FakeRelay() override;

    bool listen(quint16 port = 0);
    void close(); // drops every client and stops listening
    // Cuts every client off, as a server restart does; rooms are forgotten.
    void dropClients();
    quint16 port() const { return m_port; }
    QString url() const;

    // Events seen, as "name:firstArg" (for joins the room).
    QStringList events() const { return m_events; }
    int joins() const { return m_joins; }
    int pongs() const { return m_pongs; }
    // When false, clients get no pings (to show a lost heartbeat).
    void setPinging(bool on) { m_pinging = on; }

private:
    void onText(QWebSocket* socket, const QString& text);
    void send(QWebSocket* socket, const QString& text);

    QWebSocketServer* m_server = nullptr;
    QTimer* m_pinger = nullptr;
    QList<QWebSocket*> m_clients;
    QMap<QWebSocket*, QString> m_rooms;
    QStringList m_events;
    int m_pingInterval;
    int m_pingTimeout;
    quint16 m_port = 0;
    int m_joins = 0;
    int m_pongs = 0;
    bool m_pinging = true;
};
