/*
 * Keeps a Socket.IO connection over a WebSocket on a thread of its own. The client object passes
 * starts and events to the connection object as queued calls, and the socket, its timers and the
 * listeners run on that thread. A connection goes through three steps: the WebSocket opens, the
 * server's handshake sets the heartbeat, and the Connect packet marks it open; only then are
 * events sent. A lost socket or heartbeat starts the reconnect timer, which opens a new socket,
 * until shutdown() stops it all.
 */
#include "librtcpeer/signalling/SocketIoClient.h"

#include "librtcpeer/signalling/SocketIoConnection.h"
#include "librtcpeer/signalling/SocketIoFrame.h"

#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <QtDebug>

#include <algorithm>

// The connection has no parent, since an object with one can't be moved to another thread. Its
// deletion hangs on the thread's finished signal, so it is destroyed there and the destructor must
// not delete it.
SocketIoClient::SocketIoClient()
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("socketio"));
    m_connection = new SocketIoConnection;
    m_connection->moveToThread(m_thread);
    QObject::connect(m_thread, &QThread::finished, m_connection, &QObject::deleteLater);
    m_thread->start();
}

// The order matters: close() needs the thread's event loop still running, and the thread object
// may be deleted only after wait() has seen it end.
SocketIoClient::~SocketIoClient()
{
    close();
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

// Keeps the host and port and replaces the path, query and fragment, so a path in the given
// address has no effect. EIO=4 names the Engine.IO protocol revision, and the transport goes
// straight to WebSocket without polling first. Other schemes, or no host, give an empty and so
// invalid URL.
QUrl SocketIoClient::webSocketUrl(const QString& serverUrl)
{
    QUrl url(serverUrl);
    if (!url.isValid() || url.host().isEmpty())
        return QUrl();
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ws"))
        url.setScheme(QStringLiteral("ws"));
    else if (scheme == QLatin1String("https") || scheme == QLatin1String("wss"))
        url.setScheme(QStringLiteral("wss"));
    else
        return QUrl();
    url.setPath(QStringLiteral("/socket.io/"));
    url.setQuery(QStringLiteral("EIO=4&transport=websocket"));
    url.setFragment(QString());
    return url;
}

// Stored without a lock, while the socket thread reads it in onText; the same holds for on() and
// setReconnectDelays(). Set them before connectTo(), whose queued call makes them visible to that
// thread.
void SocketIoClient::setOpenListener(std::function<void()> listener)
{
    m_connection->openListener = std::move(listener);
}

void SocketIoClient::on(const QString& event, EventHandler handler)
{
    m_connection->handlers[event] = std::move(handler);
}

// The limits keep the first delay at 1 ms or more and the longest no shorter than the first: (0,
// -5) becomes 1 and 1.
void SocketIoClient::setReconnectDelays(int firstMs, int maxMs)
{
    m_connection->firstDelayMs = std::max(1, firstMs);
    m_connection->maxDelayMs = std::max(m_connection->firstDelayMs, maxMs);
}

// An address that can't be used is only logged; a connection already running goes on.
void SocketIoClient::connectTo(const QString& serverUrl)
{
    const QUrl url = webSocketUrl(serverUrl);
    if (!url.isValid()) {
        qWarning().noquote() << "SocketIoClient: not a signalling address:" << serverUrl;
        return;
    }
    QMetaObject::invokeMethod(m_connection, "start", Qt::QueuedConnection, Q_ARG(QUrl, url));
}

void SocketIoClient::emitEvent(const QString& event, const QJsonArray& args)
{
    QMetaObject::invokeMethod(m_connection, "send", Qt::QueuedConnection, Q_ARG(QString, event),
                              Q_ARG(QJsonArray, args));
}

// Waits until the socket is gone, so that no handler runs after it returns unless connectTo() is
// called again. From a handler, on the socket thread itself, a blocking call would wait for itself
// for ever, hence the direct call.
void SocketIoClient::close()
{
    if (!m_thread->isRunning())
        return;
    if (QThread::currentThread() == m_thread)
        m_connection->shutdown();
    else
        QMetaObject::invokeMethod(m_connection, "shutdown", Qt::BlockingQueuedConnection);
}

// Counts Connect packets, so each successful reconnection adds one; a new start doesn't reset it.
int SocketIoClient::openCount() const
{
    return m_connection->opens.load();
}

SocketIoConnection::SocketIoConnection() = default;

SocketIoConnection::~SocketIoConnection()
{
    delete m_socket;
}

// Runs on the socket thread, where the timers must be started and stopped. They are made on the
// first start and used again by later ones. A start after shutdown() lifts the stop.
void SocketIoConnection::start(const QUrl& url)
{
    m_url = url;
    m_stopped = false;
    m_nextDelayMs = firstDelayMs;
    if (!m_heartbeat) {
        m_heartbeat = new QTimer(this);
        m_heartbeat->setSingleShot(true);
        connect(m_heartbeat, &QTimer::timeout, this, &SocketIoConnection::onHeartbeatLost);
        m_reconnect = new QTimer(this);
        m_reconnect->setSingleShot(true);
        connect(m_reconnect, &QTimer::timeout, this, &SocketIoConnection::openSocket);
    }
    openSocket();
}

void SocketIoConnection::openSocket()
{
    if (m_stopped)
        return;
    // The old socket is cut off from this object before the abort; otherwise its disconnected
    // signal would reach onDisconnected and schedule another reconnection.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
    m_open = false;
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    connect(m_socket, &QWebSocket::connected, this, &SocketIoConnection::onConnected);
    connect(m_socket, &QWebSocket::disconnected, this, &SocketIoConnection::onDisconnected);
    connect(m_socket, &QWebSocket::textMessageReceived, this, &SocketIoConnection::onText);
    // Certificate errors are not ignored: a wss server must present a valid certificate.
    m_socket->open(m_url);
}

// The WebSocket is up, but m_open stays false until the Connect packet. The timer already runs, so
// a server that accepts the socket and then says nothing is given up too.
void SocketIoConnection::onConnected()
{
    // Until the handshake says otherwise.
    m_heartbeat->start(m_heartbeatMs);
}

void SocketIoConnection::onDisconnected()
{
    if (m_socket && m_socket->error() != QAbstractSocket::UnknownSocketError)
        qDebug().noquote() << "SocketIoClient: connection ended:" << m_socket->errorString();
    m_open = false;
    m_heartbeat->stop();
    scheduleReconnect();
}

// A timer already running is left alone, so several losses in a row cause one attempt. The delay
// grows by the first delay up to the maximum: with 5000 and 25000 the waits are 5, 10, 15, 20, 25
// and again 25 seconds.
void SocketIoConnection::scheduleReconnect()
{
    if (m_stopped || m_reconnect->isActive())
        return;
    m_reconnect->start(m_nextDelayMs);
    m_nextDelayMs = std::min(maxDelayMs, m_nextDelayMs + firstDelayMs);
}

// Signals are disconnected before the abort so that onDisconnected doesn't run as well; the
// reconnection is scheduled here instead.
void SocketIoConnection::onHeartbeatLost()
{
    qDebug("SocketIoClient: no heartbeat from the server; connecting again");
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    m_open = false;
    scheduleReconnect();
}

void SocketIoConnection::onText(const QString& text)
{
    const SocketIoFrame::Frame f = SocketIoFrame::parse(text);
    switch (f.engine) {
    case SocketIoFrame::EngineType::Open: {
        const int interval = f.handshake.value(QStringLiteral("pingInterval")).toInt(25000);
        const int timeout = f.handshake.value(QStringLiteral("pingTimeout")).toInt(20000);
        // The server may stay silent for one ping interval plus the timeout: 25000 + 20000 gives
        // 45 seconds when the handshake names neither.
        m_heartbeatMs = std::max(100, interval + timeout);
        m_heartbeat->start(m_heartbeatMs);
        m_socket->sendTextMessage(SocketIoFrame::connectFrame());
        break;
    }
    // In this protocol revision the server sends the pings; each one restarts the countdown and
    // must be answered, or the server drops the connection.
    case SocketIoFrame::EngineType::Ping:
        m_heartbeat->start(m_heartbeatMs);
        m_socket->sendTextMessage(SocketIoFrame::pongFrame());
        break;
    case SocketIoFrame::EngineType::Close:
        // Closing leads to onDisconnected and so to a new attempt: a goodbye from the server
        // doesn't stop the client, only shutdown() does.
        m_socket->close();
        break;
    case SocketIoFrame::EngineType::Message:
        if (f.nsp != QLatin1String("/"))
            break;
        if (f.socket == SocketIoFrame::SocketType::Connect) {
            // Set before the listener runs, so that events it emits are sent and not dropped. The
            // delay goes back to its start only here, not when the socket opens, so a server that
            // accepts sockets but never completes the connection is tried less and less often.
            m_open = true;
            m_nextDelayMs = firstDelayMs;
            opens.fetch_add(1);
            if (openListener)
                openListener();
        } else if (f.socket == SocketIoFrame::SocketType::Event) {
            auto it = handlers.find(f.eventName);
            if (it != handlers.end() && it->second)
                it->second(f.args);
        } else if (f.socket == SocketIoFrame::SocketType::Disconnect) {
            m_socket->close();
        } else if (f.socket == SocketIoFrame::SocketType::ConnectError) {
            qWarning().noquote() << "SocketIoClient: the server refused the connection";
        }
        break;
    default:
        break;
    }
}

// Events are not kept for later: one sent while disconnected is lost, and the open listener is the
// place to send again what the server must know after a reconnection.
void SocketIoConnection::send(const QString& event, const QJsonArray& args)
{
    if (!m_open || !m_socket) {
        qDebug().noquote() << "SocketIoClient: not connected; event dropped:" << event;
        return;
    }
    m_socket->sendTextMessage(SocketIoFrame::eventFrame(event, args));
}

// The flag comes first, as openSocket and scheduleReconnect test it. The pointer is cleared after
// the deletion because send(), openSocket() and the destructor look at it; the timers may not
// exist yet if start() never ran.
void SocketIoConnection::shutdown()
{
    m_stopped = true;
    m_open = false;
    if (m_heartbeat)
        m_heartbeat->stop();
    if (m_reconnect)
        m_reconnect->stop();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket;
        m_socket = nullptr;
    }
}
