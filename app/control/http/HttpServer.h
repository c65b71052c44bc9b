#pragma once
// A small HTTP/1.x server on QTcpServer for the remote-control page: it reads one request per
// connection (the request line, the headers and a body of the announced length), announces it
// through newRequest(HttpRequest*, HttpResponse*) and closes the connection once the response
// has been sent. A request that grows beyond maxRequestBytes or takes longer than
// requestTimeoutMs is announced as it stands (incomplete); the rest of it is read and thrown
// away until the peer closes or a short grace time ends, so the answer reaches the peer.
// Connections are let through a ConnectionGate: past its caps (in all, from one client address
// and from one IPv6 network) a new connection is answered "503 Service Unavailable" with the
// reason and closed.
//
// Thread: the thread that owns the server (the user-interface thread). The request and the
// response live until the connection ends; neither is valid after newRequest has returned
// unless the receiver keeps the response to end it later.

#include "app/control/http/ConnectionGate.h"

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QObject>
#include <QString>

class QTcpSocket;
class QTimer;

class HttpRequest : public QObject {
    Q_OBJECT
public:
    explicit HttpRequest(QObject* parent) : QObject(parent) {}

    const QString& method() const { return m_method; }
    const QString& path() const { return m_path; }
    // Header names in lower case.
    QString header(const QString& name) const { return m_headers.value(name.toLower()); }
    const QByteArray& body() const { return m_body; }
    // False when the request was cut at the size or time limit.
    bool isComplete() const { return m_complete; }

private:
    friend class HttpConnection;
    QString m_method;
    QString m_path;
    QMap<QString, QString> m_headers;
    QByteArray m_body;
    bool m_complete = false;
};

class HttpResponse : public QObject {
    Q_OBJECT
public:
    explicit HttpResponse(QObject* parent) : QObject(parent) {}

    void setHeader(const QString& name, const QString& value);
    void writeHead(int status);
    // Sends the head (200 when none was written) and the body, then closes the connection.
    void end(const QByteArray& body = QByteArray());
    bool isEnded() const { return m_ended; }

signals:
    void done(const QByteArray& bytes);

private:
    QList<QPair<QString, QString>> m_headers;
    int m_status = 200;
    bool m_ended = false;
};

// One accepted connection; internal to the server.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    HttpConnection(QTcpSocket* socket, int maxRequestBytes, int requestTimeoutMs, QObject* parent);
    ~HttpConnection() override;

signals:
    void newRequest(HttpRequest* request, HttpResponse* response);

private:
    void readSome();
    bool parseHead(int headEnd);
    void announce(bool complete);
    void send(const QByteArray& bytes);
    void drain();

    QTcpSocket* m_socket;
    QTimer* m_timer;
    HttpRequest* m_request;
    HttpResponse* m_response;
    QByteArray m_buffer;
    int m_maxBytes;
    int m_bodyStart = -1;
    qint64 m_bodyLength = 0;
    qint64 m_drained = 0;
    bool m_announced = false;
    bool m_draining = false;
};

class HttpServer : public QObject {
    Q_OBJECT
public:
    enum { DefaultMaxRequestBytes = 8192, DefaultRequestTimeoutMs = 2000 };

    // Connections held as the gate's caps allow (ConnectionGate).
    HttpServer(QObject* parent, const ConnectionGate::Caps& caps);
    ~HttpServer() override;

    bool listen(const QHostAddress& address, quint16 port);
    void close();
    bool isListening() const;
    quint16 serverPort() const;
    QString errorString() const;
    void setLimits(int maxRequestBytes, int requestTimeoutMs);
    // Connections open now (each holds one of the program's files).
    int openConnections() const;

signals:
    void newRequest(HttpRequest* request, HttpResponse* response);

private:
    void accept(QTcpSocket* socket);

    ConnectionGate* m_gate;
    int m_maxBytes = DefaultMaxRequestBytes;
    int m_timeoutMs = DefaultRequestTimeoutMs;
};
