/*
 * Splits the socket work from the public class, so that other threads can hand it over as queued
 * calls to the public slots. The public fields are settings and handlers to fill in before
 * start().
 */
#pragma once
// The working part of SocketIoClient: lives on the client's thread and owns the WebSocket,
// the heartbeat and reconnection timers. Only SocketIoClient creates it.

#include "librtcpeer/signalling/SocketIoClient.h"

#include <QAbstractSocket>
#include <QJsonArray>
#include <QMutex>
#include <QObject>
#include <QUrl>

#include <atomic>
#include <functional>
#include <map>

class QTimer;
class QWebSocket;

class SocketIoConnection : public QObject {
    Q_OBJECT
public:
    SocketIoConnection();
    ~SocketIoConnection() override;

    std::function<void()> openListener;
    // A plain map with no lock beside it, so it must not change once the connection runs.
    std::map<QString, SocketIoClient::EventHandler> handlers;
    // Atomic, so another thread can read it without a lock.
    std::atomic<int> opens{0};
    int firstDelayMs = 5000;
    int maxDelayMs = 25000;

public Q_SLOTS:
    void start(const QUrl& url);
    void send(const QString& event, const QJsonArray& args);
    void shutdown();

private Q_SLOTS:
    void onConnected();
    void onDisconnected();
    void onText(const QString& text);
    void onHeartbeatLost();

private:
    void openSocket();
    void scheduleReconnect();

    QUrl m_url;
    QWebSocket* m_socket = nullptr;
    QTimer* m_heartbeat = nullptr;
    QTimer* m_reconnect = nullptr;
    // A separate copy of the first delay: changing firstDelayMs does not by itself change it.
    int m_nextDelayMs = 5000;
    int m_heartbeatMs = 45000;
    bool m_open = false;
    bool m_stopped = false;
};
