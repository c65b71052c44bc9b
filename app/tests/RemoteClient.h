#pragma once
// What the remote-control tests share: waiting while the program's events run (deferred
// deletions among them, as its own loop runs them), and a WebSocket client on the control port
// that keeps every line it is told.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QStringList>
#include <QUrl>
#include <QWebSocket>

#include <functional>

namespace remotetest {

// Runs events, deferred deletions among them, until cond() holds or ms passed; cond()'s last answer.
inline bool waitFor(const std::function<bool()>& cond, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!cond() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return cond();
}

struct Client {
    explicit Client(const QString& origin = QString()) : socket(origin)
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& m) { heard << m; });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
    }
    bool open(const QUrl& url, int ms = 5000)
    {
        socket.open(url);
        return waitFor([this] { return socket.state() == QAbstractSocket::ConnectedState || closed; }, ms) &&
               socket.state() == QAbstractSocket::ConnectedState;
    }
    QWebSocket socket;
    QStringList heard;
    bool closed = false;
};

} // namespace remotetest
