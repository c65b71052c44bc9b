#pragma once
// A socket.io v4 client (Engine.IO v4 over a WebSocket, no polling) on a thread of its own:
// connects to "http(s)://host:port", opens the default namespace, answers the server's
// pings, delivers events to the handlers registered with on() and sends events with
// emitEvent(). A connection that closes, fails or misses its heartbeat (no ping within
// pingInterval + pingTimeout) is opened again after a delay that grows from 5 s to 25 s, for
// ever; the open listener runs after every opening, so the owner can join its room again.
// wss keeps Qt's certificate checks.
//
// Threads: handlers and the open listener run on the client's thread; emitEvent may be called
// from any thread (it is queued to the client's thread). Register handlers before connectTo.
// The destructor closes the connection and joins the thread.

#include <QJsonArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>

class QThread;
class SocketIoConnection;

class SocketIoClient : public QObject {
    Q_OBJECT
public:
    using EventHandler = std::function<void(const QJsonArray& args)>;

    SocketIoClient();
    ~SocketIoClient() override;

    // The WebSocket address for a server address: "http://h:p" → "ws://h:p/socket.io/?EIO=4&
    // transport=websocket", "https" → "wss"; an invalid or other address gives an empty URL.
    static QUrl webSocketUrl(const QString& serverUrl);

    void setOpenListener(std::function<void()> listener);
    void on(const QString& event, EventHandler handler);
    // First reconnection delay and its upper bound, in ms (5000 and 25000 by default).
    void setReconnectDelays(int firstMs, int maxMs);
    void connectTo(const QString& serverUrl);
    // Queued to the client's thread; dropped while the namespace is not open.
    void emitEvent(const QString& event, const QJsonArray& args);
    // Closes the connection and stops reconnecting.
    void close();

    // Number of times the namespace has opened (for tests and logs).
    int openCount() const;

private:
    friend class SocketIoConnection;
    QThread* m_thread = nullptr;
    SocketIoConnection* m_connection = nullptr;
};
