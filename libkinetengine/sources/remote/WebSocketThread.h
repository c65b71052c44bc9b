#pragma once
// The thread that owns a remote stream's WebSocket client. The socket is made inside run(),
// on the thread itself; binary messages and the connection reach the callback on this thread,
// the end of the connection on the thread that made the thread object (through its event
// loop). "wss://" addresses are verified against the system's certificate authorities: a
// certificate that does not check out ends the connection (logged), never ignored.
//
// Ownership: the stream that made the thread deletes it, after stopAndWait(); the destructor
// waits for the thread and then tells the callback destory().

#include <QByteArray>
#include <QString>
#include <QThread>

#include <atomic>

class IMessageCallback;
class QWebSocket;

class WebSocketThread : public QThread {
    Q_OBJECT
public:
    // The largest binary message accepted from the server.
    static constexpr qint64 MaxMessageBytes = 64ll * 1024 * 1024;

    WebSocketThread(const QString& url, QObject* parent);
    ~WebSocketThread() override;

    void setMessageCallback(IMessageCallback* callback) { m_callback.store(callback); }
    // Ends the socket's event loop and waits for the thread (no limit: the loop ends at once).
    void stopAndWait();

public slots:
    void connected();
    void disconnected();
    void processMessage(QByteArray message);
    void finished();
    void sendBinaryMessage(const QByteArray& message);

protected:
    void run() override;

private:
    QWebSocket* socket = nullptr;
    QString url;
    std::atomic<IMessageCallback*> m_callback{nullptr};
};
