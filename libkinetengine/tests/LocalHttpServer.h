/*
 * Runs a small HTTP responder on its own thread: the constructor returns once the port is known,
 * and the event loop then gathers each socket's bytes up to the blank line, records the parsed
 * head, calls the handler and writes its reply. The handler therefore runs on the server's thread,
 * not the test's. The mutex guards the recorded requests; the port needs none, being set before
 * the semaphore is released.
 */
#pragma once
// A scripted HTTP server for tests: listens on 127.0.0.1 on a free port, runs on a thread
// of its own (so blocking clients can be driven from the test thread) and answers each
// request with what the test's handler returns. Every request's bytes are recorded.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <functional>

namespace tqtest {

struct HttpRequest {
    QByteArray raw;     // the request head as received
    QByteArray method;  // "GET"
    QByteArray target;  // request target as sent
    QMap<QByteArray, QByteArray> headers;  // names lower-cased
};

struct HttpReply {
    QByteArray bytes;   // written as is
    bool hang = false;  // send nothing and keep the connection open
};

// A status outside the table gets the reason "Status". With withLength false, the client learns
// where the body ends only from the connection closing.
inline HttpReply httpReply(int status, const QByteArray& body,
                           const QList<QPair<QByteArray, QByteArray>>& headers = {},
                           bool withLength = true)
{
    static const QMap<int, QByteArray> reasons = {
        {200, "OK"}, {206, "Partial Content"}, {301, "Moved Permanently"}, {302, "Found"},
        {404, "Not Found"}, {500, "Internal Server Error"}, {416, "Range Not Satisfiable"}};
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " " +
                     reasons.value(status, "Status") + "\r\n";
    for (const auto& h : headers)
        out += h.first + ": " + h.second + "\r\n";
    if (withLength)
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += body;
    return HttpReply{out, false};
}

inline HttpReply redirectReply(const QByteArray& location, int status = 302)
{
    return httpReply(status, "moved", {{"Location", location}});
}

// A resource served with byte ranges ("Range: bytes=N-" gives 206).
inline HttpReply rangeReply(const HttpRequest& request, const QByteArray& content)
{
    const QByteArray range = request.headers.value("range");
    if (range.startsWith("bytes=")) {
        // Only the start is read: "bytes=100-" gives 100, and for 1000 bytes of content the reply
        // carries bytes 100-999/1000.
        const long long from = range.mid(6, range.indexOf('-') - 6).toLongLong();
        // A start equal to the size is already past the last byte; empty content thus answers 416
        // even to "bytes=0-".
        if (from >= content.size())
            return httpReply(416, QByteArray());
        return httpReply(206, content.mid(int(from)),
                         {{"Accept-Ranges", "bytes"},
                          {"Content-Range", "bytes " + QByteArray::number(from) + "-" +
                                                QByteArray::number(content.size() - 1) + "/" +
                                                QByteArray::number(content.size())}});
    }
    return httpReply(200, content, {{"Accept-Ranges", "bytes"}});
}

class LocalHttpServer : public QThread {
public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;

    explicit LocalHttpServer(Handler h) : handler(std::move(h))
    {
        start();
        // Without this wait, port() and url() could be called while listenPort is still 0.
        ready.acquire();
    }
    ~LocalHttpServer() override
    {
        quit();
        // The thread uses this object's handler, mutex and list, so it must have ended before they
        // are destroyed.
        wait();
    }

    quint16 port() const { return listenPort; }
    QByteArray base() const { return "http://127.0.0.1:" + QByteArray::number(listenPort); }
    QString url(const QString& path) const { return QString::fromUtf8(base()) + path; }

    QList<HttpRequest> requests() const
    {
        QMutexLocker lock(&mutex);
        return received;
    }
    int requestCount() const { return requests().size(); }

protected:
    void run() override
    {
        // Made inside run so that the server and its sockets belong to this thread and get their
        // events from exec below.
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        listenPort = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, [this, &server]() {
            // One signal may stand for several waiting connections, so the queue is emptied.
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                // A head may arrive in several reads; the buffer keeps the pieces between them and
                // lives as long as its socket.
                auto* buffer = new QByteArray;
                QObject::connect(socket, &QObject::destroyed, [buffer]() { delete buffer; });
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket, buffer]() {
                    *buffer += socket->readAll();
                    const int end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    HttpRequest request = parse(buffer->left(end + 4));
                    buffer->clear();
                    {
                        // The lock ends before the handler is called, so a handler may itself call
                        // requests() without deadlocking.
                        QMutexLocker lock(&mutex);
                        received.append(request);
                    }
                    const HttpReply reply = handler(request);
                    if (reply.hang)
                        return;
                    socket->write(reply.bytes);
                    // Closes only after the bytes just written have been sent.
                    socket->disconnectFromHost();
                });
            }
        });
        ready.release();
        exec();
    }

private:
    static HttpRequest parse(const QByteArray& head)
    {
        HttpRequest r;
        r.raw = head;
        const QList<QByteArray> lines = head.split('\n');
        // Trimming removes the carriage return that splitting at the line feed leaves. A malformed
        // first line yields empty fields, as value() tolerates a missing index.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        r.target = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0)
                r.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                 lines[i].mid(colon + 1).trimmed());
        }
        return r;
    }

    Handler handler;
    QSemaphore ready;
    quint16 listenPort = 0;
    mutable QMutex mutex;
    QList<HttpRequest> received;
};

} // namespace tqtest
