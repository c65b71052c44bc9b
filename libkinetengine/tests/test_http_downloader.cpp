#include "libkinetengine/playback/playlist/HttpDownloader.h"
#include "libkinetengine/tests/LocalHttpServer.h"
#include "testsupport/LogCapture.h"

#include <QBuffer>
#include <QNetworkReply>
#include <gtest/gtest.h>

using tqtest::HttpReply;
using tqtest::HttpRequest;
using tqtest::LocalHttpServer;

namespace {

// Routes: "/ok", "/a" -> "/b" -> "/ok", "/loop" -> "/loop", "/missing", "/broken",
// "/stall", "/cut", "/rel" (host-less redirect), "/ftp", "/file".
HttpReply route(const HttpRequest& r)
{
    if (r.target == "/ok" || r.target == "/ok?token=secret")
        return tqtest::httpReply(200, "final body");
    if (r.target == "/a")
        return tqtest::redirectReply("/b");
    if (r.target == "/b")
        return tqtest::redirectReply("ok");  // relative to /b: /ok
    if (r.target == "/loop")
        return tqtest::redirectReply("/loop");
    if (r.target == "/missing")
        return tqtest::httpReply(404, "no such page");
    if (r.target == "/broken")
        return tqtest::httpReply(500, "server error page");
    if (r.target == "/stall")
        return HttpReply{QByteArray(), true};
    if (r.target == "/cut")
        return HttpReply{"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly a part", false};
    if (r.target == "/ftp")
        return tqtest::redirectReply("ftp://127.0.0.1/file");
    if (r.target == "/file")
        return tqtest::redirectReply("file:///etc/passwd");
    return tqtest::httpReply(404, "unknown");
}

TEST(HttpDownloader, ResultsBodiesAndErrors)
{
    LocalHttpServer server(route);
    const struct {
        const char* path;
        bool ok;
        int error;
        QByteArray body;
        int requests;
    } cases[] = {
        {"/ok", true, QNetworkReply::NoError, "final body", 1},
        {"/a", true, QNetworkReply::NoError, "final body", 3},
        {"/missing", false, QNetworkReply::ContentNotFoundError, "no such page", 1},
        {"/broken", false, QNetworkReply::InternalServerError, "server error page", 1},
        {"/ftp", false, QNetworkReply::ProtocolUnknownError, "", 1},
        {"/file", false, QNetworkReply::ProtocolUnknownError, "", 1},
        {"/loop", false, QNetworkReply::TooManyRedirectsError, "",
         HttpDownloader::MAX_REDIRECTS + 1},
    };
    int before = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        QBuffer buffer;
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        HttpDownloader downloader;
        EXPECT_EQ(downloader.download(server.url(c.path), buffer), c.ok);
        EXPECT_EQ(downloader.error(), c.error);
        EXPECT_EQ(buffer.data(), c.body);
        EXPECT_FALSE(downloader.isRedirect());
        const int now = server.requestCount();
        EXPECT_EQ(now - before, c.requests);
        before = now;
    }
}

TEST(HttpDownloader, RedirectChainRequestsAndHeaders)
{
    LocalHttpServer server(route);
    QBuffer buffer;  // not opened: the downloader opens and closes it
    HttpDownloader downloader;
    const HttpDownloader::Headers headers = {{"X-Test", "one"}, {"Accept", "*/*"}};
    ASSERT_TRUE(downloader.download(server.url("/a"), buffer, headers));
    EXPECT_FALSE(buffer.isOpen());
    EXPECT_EQ(buffer.data(), "final body");
    // The relative targets keep the port of the request.
    EXPECT_EQ(downloader.getRedirectURL(), server.url("/ok"));
    const QList<HttpRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    const QByteArray targets[] = {"/a", "/b", "/ok"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(requests[i].target, targets[i]);
        EXPECT_EQ(requests[i].headers.value("user-agent"), QByteArray(HttpDownloader::USER_AGENT));
        EXPECT_EQ(requests[i].headers.value("x-test"), "one");
    }
}

TEST(HttpDownloader, StalledAndCutTransfersEndWithAnError)
{
    LocalHttpServer server(route);
    for (const char* path : {"/stall", "/cut"}) {
        SCOPED_TRACE(path);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        HttpDownloader downloader;
        downloader.setTimeout(300);
        EXPECT_FALSE(downloader.download(server.url(path), buffer));
        EXPECT_NE(downloader.error(), QNetworkReply::NoError);
    }
}

// A machine out of threads: the transfer never runs, and the download says so.
TEST(HttpDownloader, ATransferWhoseThreadCannotStartFails)
{
    LocalHttpServer server(route);
    for (const char* path : {"/ok", "/stall"}) {
        SCOPED_TRACE(path);
        QBuffer buffer;
        HttpDownloader downloader;
        downloader.setStackSize(1); // a stack the system refuses: the thread cannot start
        EXPECT_FALSE(downloader.download(server.url(path), buffer));
        EXPECT_NE(downloader.error(), QNetworkReply::NoError);
        EXPECT_TRUE(buffer.data().isEmpty());
    }
    EXPECT_EQ(server.requestCount(), 0);
}

TEST(HttpDownloader, RefusedRedirects)
{
    const struct {
        const char* from;
        const char* to;
        bool allowed;
    } cases[] = {
        {"http://a/x", "http://b/y", true},     {"http://a/x", "https://b/y", true},
        {"https://a/x", "https://b/y", true},   {"https://a/x", "http://a/y", false},
        {"http://a/x", "ftp://a/y", false},     {"http://a/x", "file:///etc/passwd", false},
        {"http://a/x", "rtmp://a/live", false}, {"HTTPS://a/x", "HTTP://a/y", false},
        {"http://a/x", "http:///nohost", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        EXPECT_EQ(HttpDownloader::redirectAllowed(QUrl(c.from), QUrl(c.to)), c.allowed);
    }
}

TEST(HttpDownloader, NonHttpAddressIsRefusedWithoutARequest)
{
    QBuffer buffer;
    HttpDownloader downloader;
    EXPECT_FALSE(downloader.download("file:///etc/passwd", buffer));
    EXPECT_TRUE(buffer.data().isEmpty());
}

TEST(HttpDownloader, CredentialsAndTokensAreMaskedInTheLog)
{
    LocalHttpServer server(route);
    tqtest::LogCapture log;
    QBuffer buffer;
    HttpDownloader downloader;
    const QString url = QString("http://user:hunter2@127.0.0.1:%1/missing?token=tok123")
                            .arg(server.port());
    EXPECT_FALSE(downloader.download(url, buffer));
    const QString text = tqtest::LogCapture::all();
    EXPECT_TRUE(text.contains("HttpDownloader")) << text.toStdString();
    EXPECT_FALSE(text.contains("hunter2")) << text.toStdString();
    EXPECT_FALSE(text.contains("tok123")) << text.toStdString();
}

} // namespace
