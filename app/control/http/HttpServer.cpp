/*
 * Wraps every socket the gate admits in an HttpConnection that buffers one request, announces it
 * once and writes one answer. Control runs from readSome through parseHead to announce;
 * HttpResponse::end then emits done, which brings the finished bytes to send. From there the
 * connection either disconnects or drains what the peer still sends. The flags m_announced and
 * m_draining mark the phase, and a single timer serves first as request limit, then as drain
 * limit. The connection deletes itself when its socket disconnects.
 */
#include "app/control/http/HttpServer.h"

#include "app/control/http/ConnectionGate.h"

#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace {
// How long the rest of a cut request is read and thrown away after the answer went out.
constexpr int DrainGraceMs = 1000;
// The most that is thrown away before the connection is dropped.
constexpr qint64 DrainLimitBytes = 4 * 1024 * 1024;

// Codes not listed get a filler word, so 204 goes out as "HTTP/1.1 204 Status"; clients go by the
// number.
const char* reasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}
} // namespace

void HttpResponse::setHeader(const QString& name, const QString& value)
{
    // A name already set keeps its place and first spelling and only its value changes, so setting
    // "content-type" after "Content-Type" still sends one line.
    for (auto& header : m_headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    m_headers.append({name, value});
}

void HttpResponse::writeHead(int status)
{
    m_status = status;
}

void HttpResponse::end(const QByteArray& body)
{
    if (m_ended)
        return;
    m_ended = true;
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(m_status) + ' ' + reasonOf(m_status) + "\r\n";
    for (const auto& header : qAsConst(m_headers)) {
        // These two are worked out below from the body and the one-request rule; a receiver's own
        // values would contradict them or appear twice.
        if (header.first.compare(QLatin1String("Content-Length"), Qt::CaseInsensitive) == 0 ||
            header.first.compare(QLatin1String("Connection"), Qt::CaseInsensitive) == 0)
            continue;
        // Header texts are ours; line breaks in them would split the head.
        QString value = header.second;
        value.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        bytes += header.first.toLatin1() + ": " + value.toUtf8() + "\r\n";
    }
    bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
    bytes += body;
    emit done(bytes);
}

HttpConnection::HttpConnection(QTcpSocket* socket, int maxRequestBytes, int requestTimeoutMs, QObject* parent)
    : QObject(parent),
      m_socket(socket),
      m_timer(new QTimer(this)),
      m_request(new HttpRequest(this)),
      m_response(new HttpResponse(this)),
      m_maxBytes(maxRequestBytes)
{
    // The socket leaves the gate's listener and becomes a child here, so deleting this object also
    // destroys the socket.
    socket->setParent(this);
    m_timer->setSingleShot(true);
    // Before the answer a timeout announces the request as cut; while draining it drops the
    // connection.
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_draining)
            m_socket->abort();
        else
            announce(false);
    });
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::readSome);
    // Deletion is deferred because an abort can emit disconnected while this object's own methods
    // are still on the stack.
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    connect(m_response, &HttpResponse::done, this, &HttpConnection::send);
    // Runs over the whole request and is not restarted by arriving bytes, so a trickling client
    // gains no time.
    m_timer->start(requestTimeoutMs);
    // Bytes that came with the connection are read once the server has wired this object.
    QMetaObject::invokeMethod(this, &HttpConnection::readSome, Qt::QueuedConnection);
}

HttpConnection::~HttpConnection() = default;

void HttpConnection::readSome()
{
    if (m_draining) {
        drain();
        return;
    }
    if (m_announced) {
        // A second request on the same connection is not served.
        m_socket->readAll();
        return;
    }
    // The buffer never grows past m_maxBytes. Bytes beyond it stay in the socket, where send finds
    // them and chooses to drain.
    const qint64 room = qint64(m_maxBytes) - m_buffer.size();
    m_buffer += m_socket->read(qMax<qint64>(room, 0));
    if (m_bodyStart < 0) {
        const int headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd >= 0) {
            if (!parseHead(headEnd))
                return announce(false);
            m_bodyStart = headEnd + 4;
        }
    }
    // Tested before the size limit, so a request of exactly m_maxBytes is still complete. With a
    // limit of 8192, a head of 200 bytes and a length of 8000, the total of 8200 cannot fit and
    // the request is cut without waiting for the body.
    if (m_bodyStart >= 0 && m_buffer.size() - m_bodyStart >= m_bodyLength) {
        m_request->m_body = m_buffer.mid(m_bodyStart, int(m_bodyLength));
        return announce(true);
    }
    // Still incomplete and no room left: the request is cut here.
    if (m_buffer.size() >= m_maxBytes || (m_bodyStart >= 0 && m_bodyStart + m_bodyLength > m_maxBytes))
        announce(false);
}

bool HttpConnection::parseHead(int headEnd)
{
    // Splitting at the line feed alone works because trimmed() takes off the carriage return left
    // on each line.
    const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    // Method and path are enough; the version is not looked at. On failure both stay empty in the
    // announced request.
    if (requestLine.size() < 2)
        return false;
    m_request->m_method = QString::fromLatin1(requestLine.at(0));
    m_request->m_path = QString::fromLatin1(requestLine.at(1));
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        // Keys are stored in lower case because HttpRequest::header looks them up so; a repeated
        // header keeps its last value.
        m_request->m_headers.insert(QString::fromLatin1(line.left(colon).trimmed()).toLower(),
                                    QString::fromLatin1(line.mid(colon + 1).trimmed()));
    }
    bool number = false;
    const qint64 length = m_request->header(QStringLiteral("content-length")).toLongLong(&number);
    // A missing, negative or unreadable length counts as 0, which makes the request complete at
    // the end of its head.
    m_bodyLength = number && length > 0 ? length : 0;
    return true;
}

void HttpConnection::announce(bool complete)
{
    // Both readSome and the timer can get here; the first call wins.
    if (m_announced)
        return;
    m_announced = true;
    m_timer->stop();
    // Must be set before the signal: a receiver that ends the response inside it runs send at
    // once, and send reads this flag.
    m_request->m_complete = complete;
    emit newRequest(m_request, m_response);
    // A response still open when the signal returns is ended with an empty body and the status set
    // so far.
    if (!m_response->isEnded())
        m_response->end();
}

void HttpConnection::send(const QByteArray& bytes)
{
    m_socket->write(bytes);
    m_socket->flush();
    // With nothing left unread, closing cannot cause a reset, and disconnectFromHost still sends
    // what is waiting to be written.
    if (m_request->isComplete() && m_socket->bytesAvailable() == 0) {
        m_socket->disconnectFromHost();
        return;
    }
    // The peer may still be sending: close our side only, and read and drop the rest for a
    // moment so that closing does not reset the connection before the answer is read.
    m_draining = true;
    // The system's shutdown knows nothing of Qt's write buffer, so it has to wait until that is
    // empty or the answer's tail would be lost.
    if (m_socket->bytesToWrite() == 0)
        ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
    else
        connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
            if (m_socket->bytesToWrite() == 0)
                ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
        });
    m_timer->start(DrainGraceMs);
    // Bytes already waiting may bring no further readyRead, so they are dropped here.
    drain();
}

void HttpConnection::drain()
{
    m_drained += m_socket->readAll().size();
    if (m_drained > DrainLimitBytes)
        m_socket->abort();
}

HttpServer::HttpServer(QObject* parent, const ConnectionGate::Caps& caps)
    : QObject(parent), m_gate(new ConnectionGate(caps, this))
{
    connect(m_gate, &ConnectionGate::admitted, this, &HttpServer::accept);
}

HttpServer::~HttpServer() = default;

bool HttpServer::listen(const QHostAddress& address, quint16 port)
{
    return m_gate->listen(address, port);
}

void HttpServer::close()
{
    m_gate->close();
}

bool HttpServer::isListening() const
{
    return m_gate->isListening();
}

quint16 HttpServer::serverPort() const
{
    return m_gate->serverPort();
}

QString HttpServer::errorString() const
{
    return m_gate->errorString();
}

void HttpServer::setLimits(int maxRequestBytes, int requestTimeoutMs)
{
    // Lower bounds keep the server usable: setLimits(100, 0) gives 256 bytes and 10 ms.
    // Connections already open keep the limits they were made with.
    m_maxBytes = qMax(256, maxRequestBytes);
    m_timeoutMs = qMax(10, requestTimeoutMs);
}

int HttpServer::openConnections() const
{
    return m_gate->openConnections();
}

void HttpServer::accept(QTcpSocket* socket)
{
    auto* connection = new HttpConnection(socket, m_maxBytes, m_timeoutMs, this);
    connect(connection, &HttpConnection::newRequest, this, &HttpServer::newRequest);
}
