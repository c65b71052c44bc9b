#include "libkinetengine/sources/remote/WebSocketThread.h"

#include "libkinetengine/sources/remote/IMessageCallback.h"

#include <QDebug>
#include <QSslError>
#include <QUrl>
#include <QWebSocket>

namespace {

QString threadId() { return QString::number(quintptr(QThread::currentThreadId()), 16); }

// Stream addresses may carry tokens: logs get no user-info and no query.
QString loggable(const QString& url) { return QUrl(url).toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery); }

} // namespace

WebSocketThread::WebSocketThread(const QString& url, QObject* parent)
    : QThread(parent)
    , url(url)
{
}

WebSocketThread::~WebSocketThread()
{
    stopAndWait();
    if (IMessageCallback* callback = m_callback.load())
        callback->destory();
    qDebug().noquote() << threadId() << "destory WebSocketThread";
}

void WebSocketThread::stopAndWait()
{
    quit();
    wait();
}

void WebSocketThread::run()
{
    qDebug().noquote() << threadId() << "WebSocketThread::start";
    socket = new QWebSocket(QString(), QWebSocketProtocol::Version13, nullptr);
    socket->setMaxAllowedIncomingMessageSize(quint64(MaxMessageBytes));
    connect(socket, &QWebSocket::binaryMessageReceived, this, &WebSocketThread::processMessage, Qt::DirectConnection);
    connect(socket, &QWebSocket::connected, this, &WebSocketThread::connected, Qt::DirectConnection);
    connect(socket, &QWebSocket::disconnected, this, &WebSocketThread::disconnected);
    connect(this, &QThread::finished, this, &WebSocketThread::finished, Qt::DirectConnection);
    connect(socket, &QWebSocket::sslErrors, socket, [this](const QList<QSslError>& errors) {
        for (const QSslError& error : errors)
            qWarning().noquote() << "remote stream" << loggable(url) << "certificate refused:" << error.errorString();
    }, Qt::DirectConnection);
    connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), socket, [this] {
        qWarning().noquote() << "remote stream" << loggable(url) << "connection error:" << socket->errorString();
    }, Qt::DirectConnection);
    socket->open(QUrl(url));
    exec();
    // The socket belongs to this thread: it goes here, before the thread ends. Its own
    // disconnection notice is queued to an object that is gone by the time it would arrive.
    socket->disconnect(this);
    delete socket;
    socket = nullptr;
    qDebug().noquote() << threadId() << "WebSocketThread::end";
}

void WebSocketThread::connected()
{
    if (IMessageCallback* callback = m_callback.load())
        callback->connected();
    qDebug().noquote() << threadId() << "WebSocketThread::connected";
}

void WebSocketThread::disconnected()
{
    if (IMessageCallback* callback = m_callback.load())
        callback->disconnected();
    qDebug().noquote() << threadId() << "WebSocketThread::disconnected";
}

void WebSocketThread::processMessage(QByteArray message)
{
    if (IMessageCallback* callback = m_callback.load())
        callback->processMessage(message);
}

void WebSocketThread::finished()
{
    // The socket is deleted at the end of run(); nothing is left to schedule.
    if (socket)
        socket->deleteLater();
}

void WebSocketThread::sendBinaryMessage(const QByteArray& message)
{
    if (socket)
        socket->sendBinaryMessage(message);
}
