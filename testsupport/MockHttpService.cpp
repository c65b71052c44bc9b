/*
 * Accepts local connections, gathers each one's bytes until a whole request is there, records it
 * and answers from the route table. All of it is driven by socket signals, so the owning thread's
 * event loop must run for a client to get an answer. What is known of a half-received request
 * lives in properties of its socket, while routes and recorded requests belong to the service and
 * are shared by its connections.
 */
#include "testsupport/MockHttpService.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace tqtest {

QUrlQuery MockRequest::form() const
{
    // A form writes a space as '+', which QUrlQuery leaves alone. Replacing it before parsing
    // keeps an escaped plus distinct: "a+b%2Bc" is parsed as "a b%2Bc".
    QByteArray plus = body;
    plus.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(plus));
}

MockResponse MockResponse::json(const QByteArray& body, int status)
{
    MockResponse response;
    response.status = status;
    response.body = body;
    return response;
}

MockResponse MockResponse::redirect(const QString& location)
{
    MockResponse response;
    response.status = 302;
    response.contentType = "text/html";
    response.headers.insert("Location", location.toUtf8());
    return response;
}

MockResponse MockResponse::html(const QByteArray& body)
{
    MockResponse response;
    response.contentType = "text/html; charset=utf-8";
    response.body = body;
    return response;
}

MockResponse MockResponse::silent()
{
    MockResponse response;
    response.delayMs = -1;
    return response;
}

MockHttpService::MockHttpService()
    : m_server(new QTcpServer(this))
{
    // Port 0 lets the system pick a free port, which port() then reports.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

MockHttpService::~MockHttpService() = default;

bool MockHttpService::listening() const
{
    return m_server->isListening();
}

quint16 MockHttpService::port() const
{
    return m_server->serverPort();
}

QString MockHttpService::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void MockHttpService::route(const QString& method, const QString& path, Handler handler)
{
    m_routes.insert(method + QLatin1Char(' ') + path, std::move(handler));
}

void MockHttpService::route(const QString& method, const QString& path, const MockResponse& response)
{
    route(method, path, [response](const MockRequest&) { return response; });
}

QList<MockRequest> MockHttpService::requestsTo(const QString& path) const
{
    QList<MockRequest> found;
    for (const MockRequest& request : m_requests) {
        if (request.path == path)
            found.append(request);
    }
    return found;
}

// Runs each time bytes arrive, so it may see a request in pieces: it returns early until the
// request is complete and starts again from the whole buffer next time.
void MockHttpService::serve(QTcpSocket* socket)
{
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    // Bytes that come after the request was taken are not parsed, so a connection is recorded and
    // answered once.
    if (socket->property("answered").toBool())
        return;
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    MockRequest request;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = QString::fromLatin1(first.value(0));
    // A scheme and host are put in front so that QUrl can split the target: "/a?b=1" gives the
    // path "/a" and the query b=1.
    const QUrl target(QStringLiteral("http://127.0.0.1") + QString::fromLatin1(first.value(1)));
    request.path = target.path();
    request.query = QUrlQuery(target);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // Without a Content-Length this is 0 and the body is empty. The 4 is the blank line's bytes:
    // with headerEnd 40, length 10 and 50 bytes buffered, 6 body bytes are there and it waits.
    const int length = request.headers.value("content-length").toInt();
    if (buffer.size() - headerEnd - 4 < length)
        return;
    request.body = buffer.mid(headerEnd + 4, length);
    socket->setProperty("answered", true);
    // Recorded before the route is looked up, so requests answered with 404 are listed too.
    m_requests.append(request);

    const auto handler = m_routes.constFind(request.method + QLatin1Char(' ') + request.path);
    MockResponse response;
    if (handler == m_routes.constEnd()) {
        response = MockResponse::json("{}", 404);
    } else {
        response = handler.value()(request);
    }
    emit requestReceived();
    if (response.delayMs < 0)
        return;
    // With a delay the client may have hung up and the socket been deleted before the answer is
    // due.
    QPointer<QTcpSocket> target_socket(socket);
    auto answer = [target_socket, response] {
        if (!target_socket)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Mock\r\n";
        out += "Content-Type: " + response.contentType + "\r\n";
        for (auto it = response.headers.constBegin(); it != response.headers.constEnd(); ++it)
            out += it.key() + ": " + it.value() + "\r\n";
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n";
        out += response.body;
        target_socket->write(out);
        // Closes only once the written bytes have gone out.
        target_socket->disconnectFromHost();
    };
    if (response.delayMs == 0)
        answer();
    else
        QTimer::singleShot(response.delayMs, socket, answer);
}

} // namespace tqtest
