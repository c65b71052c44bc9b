// The shared cookie store against a local HTTP server that sets cookies for several domains
// (all names below "localhost", which Chromium keeps on the loopback address), and the local
// scheme serving only files below its folder.

#include "libwebview/browser/BrowserApp.h"
#include "libwebview/tests/webengine/BrowserTestSupport.h"
#include "libwebview/webengine/BrowserProfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QNetworkCookie>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace webtest;

namespace {

// Answers every request with a small page and the cookies of the host asked for; records the
// Cookie header each host sent.
class CookieServer : public QTcpServer {
public:
    CookieServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QMap<QString, QByteArray> sent; // host -> last Cookie header
    QMap<QString, int> requests;    // host -> requests answered
    QByteArray page;                // served instead of the host's name when set

private:
    void answer(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        QString host;
        QByteArray cookies;
        const QByteArray target = buffer.left(buffer.indexOf('\r')).split(' ').value(1);
        for (const QByteArray& line : buffer.split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("host:"))
                host = QString::fromLatin1(l.mid(5).trimmed()).section(':', 0, 0);
            else if (l.toLower().startsWith("cookie:"))
                cookies = l.mid(7).trimmed();
        }
        m_buffers.remove(socket);
        if (target != "/") { // the page's icon and the like: no cookies, nothing recorded
            socket->write("HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        sent[host] = cookies;
        requests[host] += 1;
        QByteArray headers;
        if (host == "www.shop.localhost")
            headers = "Set-Cookie: a=1; Domain=shop.localhost; Path=/; Max-Age=3600\r\n"
                      "Set-Cookie: b=2; Path=/; Max-Age=3600; HttpOnly\r\n";
        else if (host == "news.localhost")
            headers = "Set-Cookie: c=3; Domain=news.localhost; Path=/; Max-Age=3600\r\n";
        else if (host == "workshops.localhost")
            headers = "Set-Cookie: d=4; Path=/; Max-Age=3600\r\n";
        const QByteArray body = page.isEmpty() ? "<html><body>" + host.toLatin1() + "</body></html>" : page;
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n" + headers +
                      "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }
    QMap<QTcpSocket*, QByteArray> m_buffers;
};

QStringList cookieNames(BrowserProfile* profile)
{
    QStringList names;
    for (const QNetworkCookie& c : profile->cookies())
        names << QString::fromUtf8(c.name());
    names.sort();
    return names;
}

} // namespace

TEST(BrowserCookies, WordsDeleteTheCookiesOfMatchingDomains)
{
    CefManager& m = manager();
    CookieServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString port = QString::number(server.serverPort());
    auto address = [&](const char* host) { return QString("http://%1:%2/").arg(host, port); };
    FakeClient client(QUrl(address("www.shop.localhost")));
    // Each address is loaded once the one before it has finished (a busy machine may take long
    // for a page of a new site).
    auto shown = [&](const QString& url) {
        return evaluate(&client, "location.href + ' ' + document.readyState").toString() == url + " complete";
    };
    auto open = [&](const QString& url) {
        m.loadUrl(&client, url);
        return waitFor([&] { return shown(url); }, 60000);
    };
    m.createBrowser(&client);
    ASSERT_TRUE(waitFor([&] { return shown(address("www.shop.localhost")); }, 60000));
    BrowserProfile* profile = m.profile();
    ASSERT_TRUE(waitFor([&] { return cookieNames(profile).size() == 2; })) << cookieNames(profile).join(',').toStdString();
    ASSERT_TRUE(open(address("news.localhost")));
    ASSERT_TRUE(waitFor([&] { return cookieNames(profile).size() == 3; })) << cookieNames(profile).join(',').toStdString();
    ASSERT_TRUE(open(address("workshops.localhost")));
    ASSERT_TRUE(waitFor([&] { return cookieNames(profile).size() == 4; }))
        << cookieNames(profile).join(',').toStdString() << " hosts " << QStringList(server.sent.keys()).join(',').toStdString()
        << " reported " << [&] { QStringList u; for (const QUrl& x : client.urls()) u << x.toString(); return u.join(' ').toStdString(); }();

    // Capitals are lower-cased; "shop" also matches inside "workshops".
    CefManager::deleteCookies({"SHOP"});
    ASSERT_TRUE(waitFor([&] { return cookieNames(profile) == QStringList{"c"}; })) << cookieNames(profile).join(',').toStdString();
    const int shopRequests = server.requests.value("www.shop.localhost");
    ASSERT_TRUE(open(address("news.localhost")));
    ASSERT_TRUE(open(address("www.shop.localhost")));
    ASSERT_TRUE(waitFor([&] { return server.requests.value("www.shop.localhost") > shopRequests && cookieNames(profile).size() == 3; }))
        << cookieNames(profile).join(',').toStdString() << " requests " << server.requests.value("www.shop.localhost");
    EXPECT_EQ(server.sent.value("www.shop.localhost"), QByteArray()) << "the page loaded after sign-out sent none";

    waitFor([] { return false; }, 300); // the page's own requests (its icon) settle
    const QStringList before = cookieNames(profile);
    CefManager::deleteCookies({});
    waitFor([] { return false; }, 300);
    EXPECT_EQ(cookieNames(profile), before) << "an empty list deletes none";
    EXPECT_TRUE(before.contains("a") && before.contains("b") && before.contains("c")) << before.join(',').toStdString();

    CefManager::setWebCookie("shop.localhost", "http://shop.localhost/", "n", "v");
    ASSERT_TRUE(waitFor([&] { return cookieNames(profile).contains("n"); }));
    for (const QNetworkCookie& c : profile->cookies()) {
        if (c.name() == "n") {
            EXPECT_EQ(c.path(), "/");
            EXPECT_EQ(c.expirationDate().toUTC().date(), QDate(2200, 4, 11));
        }
    }
    CefManager::clearWebCookie("http://www.shop.localhost/", "n");
    ASSERT_TRUE(waitFor([&] { return !cookieNames(profile).contains("n"); }));

    CefManager::deleteCookies({""});
    EXPECT_TRUE(waitFor([&] { return cookieNames(profile).isEmpty(); })) << "an empty word deletes all";
    m.deleteBrowser(&client);
}

TEST(LocalSchemePages, ServesItsFolderAndNothingOutside)
{
    CefManager& m = manager();
    ASSERT_TRUE(BrowserApp::schemeRegistered());
    const QString root = CefManager::localSchemeRoot();
    ASSERT_TRUE(QDir().mkpath(root + "/dir x"));
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(write(root + "/dir x/a.txt", "inside"));
    ASSERT_TRUE(write(root + "/dir x/pic.svg",
                      "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><rect width='4' height='4'/></svg>"));
    ASSERT_TRUE(write(folder().filePath("secret.txt"), "secret"));
    QFile::remove(root + "/link-out.txt");
    ASSERT_TRUE(QFile::link(folder().filePath("secret.txt"), root + "/link-out.txt"));
    ASSERT_TRUE(write(root + "/index.html", R"(<!doctype html><html><body>
        <img src="dir%20x/pic.svg" onload="window.picture = 'loaded'" onerror="window.picture = 'refused'"><script>
        function get(path) {
            var r = new XMLHttpRequest();
            try { r.open('GET', path, false); r.send(); return r.status + ':' + r.responseText; }
            catch (e) { return 'refused'; }
        }
        window.results = [get('dir%20x/a.txt'), get('link-out.txt'), get('%2E%2E/secret.txt'),
                          get('dir%20x/..%2F..%2Fsecret.txt'), get('missing.txt')].join('|');
        </script></body></html>)"));
    const QUrl page(QString("%1:/index.html").arg(BrowserApp::kLocalScheme));
    FakeClient client(page);
    m.createBrowser(&client);
    QString results;
    ASSERT_TRUE(waitFor([&] {
        results = evaluate(&client, "window.results || ''").toString();
        return !results.isEmpty();
    }));
    ASSERT_TRUE(waitFor([&] { return !evaluate(&client, "window.picture || ''").toString().isEmpty(); }));
    EXPECT_EQ(evaluate(&client, "window.picture").toString(), "loaded") << "the scheme's own pages load from it";
    const QStringList parts = results.split('|');
    ASSERT_EQ(parts.size(), 5) << results.toStdString();
    EXPECT_EQ(parts[0], "200:inside");
    for (int i = 1; i < 5; ++i)
        EXPECT_FALSE(parts[i].contains("secret")) << parts[i].toStdString();

    // A page from the network cannot load from the scheme at all.
    CookieServer server;
    server.page = QByteArray("<!doctype html><html><body><script>window.seen = '';</script><img src='") +
                  BrowserApp::kLocalScheme + ":/dir%20x/pic.svg' onload=\"seen = 'loaded'\" onerror=\"seen = 'refused'\">"
                  "</body></html>";
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    m.loadUrl(&client, QString("http://127.0.0.1:%1/").arg(server.serverPort()));
    QString seen;
    ASSERT_TRUE(waitFor([&] {
        seen = evaluate(&client, "window.seen || ''").toString();
        return !seen.isEmpty();
    }));
    EXPECT_EQ(seen, "refused");
    m.deleteBrowser(&client);
}
