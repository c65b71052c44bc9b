#pragma once
// A small HTTP/1.1 service on 127.0.0.1 (a free port) that tests point a client at. Each test
// gives it a route table (method and path to a handler); it records every request (method,
// path, decoded query, headers, body), can answer late or not at all, and answers 404 for a
// path without a route. Plain HTTP, one request per connection.
//
// Thread: the thread that made it (its event loop serves the clients).

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

class QTcpServer;
class QTcpSocket;

namespace tqtest {

struct MockRequest {
    QString method;
    QString path;
    QUrlQuery query;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    // The body read as a form (application/x-www-form-urlencoded).
    QUrlQuery form() const;
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
};

struct MockResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QMap<QByteArray, QByteArray> headers;
    // Answer after this many ms; a negative value never answers.
    int delayMs = 0;

    static MockResponse json(const QByteArray& body, int status = 200);
    static MockResponse redirect(const QString& location);
    static MockResponse html(const QByteArray& body);
    static MockResponse silent();
};

class MockHttpService : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<MockResponse(const MockRequest&)>;

    MockHttpService();
    ~MockHttpService() override;

    bool listening() const;
    quint16 port() const;
    // "http://127.0.0.1:<port>"
    QString base() const;
    QUrl url(const QString& pathAndQuery) const { return QUrl(base() + pathAndQuery); }

    void route(const QString& method, const QString& path, Handler handler);
    void route(const QString& method, const QString& path, const MockResponse& response);
    void clearRoutes() { m_routes.clear(); }

    const QList<MockRequest>& requests() const { return m_requests; }
    // The recorded requests to a path, in order.
    QList<MockRequest> requestsTo(const QString& path) const;
    void clearRequests() { m_requests.clear(); }

signals:
    void requestReceived();

private:
    void serve(QTcpSocket* socket);

    QTcpServer* m_server;
    QMap<QString, Handler> m_routes;
    QList<MockRequest> m_requests;
};

} // namespace tqtest
