#include "libkinetengine/playback/io/HttpReader.h"
#include "libkinetengine/tests/LocalHttpServer.h"
#include "libkinetengine/tests/QtPrinters.h"
#include "testsupport/LogCapture.h"

#include <gtest/gtest.h>

using tqtest::HttpReply;
using tqtest::HttpRequest;
using tqtest::LocalHttpServer;

namespace {

QByteArray content()
{
    QByteArray bytes;
    for (int i = 0; i < 5000; ++i)
        bytes += char('a' + i % 26);
    return bytes;
}

HttpReply route(const HttpRequest& r)
{
    const QByteArray path = r.target;
    if (path == "/file.bin" || path.startsWith("/dir/") || path.startsWith("/a%20"))
        return tqtest::rangeReply(r, content());
    if (path == "/")
        return tqtest::httpReply(200, "root");
    if (path == "/nolength")
        return tqtest::httpReply(200, "streamed body", {}, false);
    if (path == "/noranges")
        return tqtest::httpReply(200, content(), {{"Accept-Ranges", "none"}});
    if (path == "/ignores-range")
        return tqtest::httpReply(200, content());
    if (path == "/partial-nolength") {
        if (r.headers.contains("range"))
            return tqtest::httpReply(206, content().mid(10), {}, false);
        return tqtest::httpReply(200, content());
    }
    if (path == "/lower-case") {
        return HttpReply{"HTTP/1.1 200 OK\r\ncontent-length: 4\r\naccept-ranges: bytes\r\n\r\nbody",
                         false};
    }
    if (path == "/lower-redirect")
        return HttpReply{"HTTP/1.1 301 Moved\r\nlocation: /lower-case\r\ncontent-length: 0\r\n\r\n",
                         false};
    if (path == "/missing")
        return tqtest::httpReply(404, "not found page");
    if (path == "/broken")
        return tqtest::httpReply(500, "server error page");
    if (path == "/loop")
        return tqtest::redirectReply("/loop-again");
    if (path == "/loop-again")
        return tqtest::redirectReply("/loop");
    if (path == "/to-https")
        return tqtest::redirectReply("https://127.0.0.1/file.bin");
    if (path == "/stall")
        return HttpReply{QByteArray(), true};
    if (path == "/cut")
        return HttpReply{"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly a part", false};
    if (path == "/header-only-stall")
        return HttpReply{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n", false};
    return tqtest::httpReply(404, "unknown");
}

TEST(HttpReader, RequestBytes)
{
    LocalHttpServer server(route);
    const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(server.port()) + "\r\n";
    const struct {
        QString url;
        QByteArray target;
    } cases[] = {
        {server.url("/"), "/"},
        {server.url(""), "/"},
        {server.url("/file.bin"), "/file.bin"},
        {server.url("/dir/a file.bin?x=1 2&y=%2F"), "/dir/a%20file.bin?x=1%202&y=%2F"},
        {server.url("/a%20b.bin"), "/a%20b.bin"},
        {server.url("/dir/caf\xC3\xA9.bin"), "/dir/caf%C3%A9.bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        HttpReader reader;
        ASSERT_TRUE(reader.open(c.url));
        const HttpRequest request = server.requests().last();
        EXPECT_EQ(request.raw, "GET " + c.target + " HTTP/1.1\r\n" + host +
                                   "Connection: close\r\n\r\n");
    }
}

TEST(HttpReader, ControlCharactersNeverReachTheRequest)
{
    LocalHttpServer server(route);
    for (const char* path : {"/file.bin\r\nX-Injected: 1", "/file.bin\nGET /other", "/a\tb"}) {
        HttpReader reader;
        EXPECT_FALSE(reader.open(server.url(path)));
        EXPECT_EQ(reader.getSize(), 0);
    }
    EXPECT_EQ(server.requestCount(), 0);
}

TEST(HttpReader, StatusAndSizeOfTheResponse)
{
    LocalHttpServer server(route);
    const struct {
        const char* path;
        bool open;
        long long size;
        bool canSeek;
        QByteArray firstBytes;
    } cases[] = {
        {"/file.bin", true, 5000, true, "abcdef"},
        {"/nolength", true, -1, false, "stream"},
        {"/lower-case", true, 4, true, "body"},
        {"/lower-redirect", true, 4, true, "body"},
        {"/noranges", true, 5000, false, "abcdef"},
        {"/missing", false, 0, false, ""},
        {"/broken", false, 0, false, ""},
        {"/loop", false, 0, false, ""},
        {"/to-https", false, 0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        HttpReader reader;
        EXPECT_EQ(reader.open(server.url(c.path)), c.open);
        EXPECT_EQ(reader.getSize(), c.size);
        EXPECT_EQ(reader.canSeek(), c.canSeek);
        EXPECT_EQ(reader.read(6), c.firstBytes);
        if (!c.open) {
            EXPECT_TRUE(reader.readHeader().isEmpty());
        }
    }
}

TEST(HttpReader, RedirectLoopsAreBounded)
{
    LocalHttpServer server(route);
    HttpReader reader;
    EXPECT_FALSE(reader.open(server.url("/loop")));
    EXPECT_EQ(server.requestCount(), 6);  // the first request and five redirects
}

TEST(HttpReader, ReadsPeeksAndSeeksByRanges)
{
    LocalHttpServer server(route);
    const QByteArray all = content();
    HttpReader reader;
    ASSERT_TRUE(reader.open(server.url("/file.bin")));
    EXPECT_EQ(reader.peek(3), "abc");
    EXPECT_EQ(reader.getPosition(), 0);
    EXPECT_EQ(reader.read(4000), all.left(4000));
    EXPECT_EQ(reader.getPosition(), 4000);

    const struct {
        long long offset;
        int whence;
        bool ok;
        long long position;
    } seeks[] = {
        {100, 0, true, 100},    {-5, 0, true, 5},      {10, 1, true, 15},
        {-5, 2, true, 4995},    {5, 2, true, 4995},    {0, 7, false, 4995},
    };
    for (const auto& s : seeks) {
        SCOPED_TRACE(s.offset);
        EXPECT_EQ(reader.seek(s.offset, s.whence), s.ok);
        EXPECT_EQ(reader.getPosition(), s.position);
        if (s.ok) {
            EXPECT_EQ(reader.peek(5), all.mid(int(s.position), 5));
        }
    }
    EXPECT_EQ(reader.read(100), all.mid(4995));
    EXPECT_TRUE(reader.atEnd());
    const QList<HttpRequest> requests = server.requests();
    ASSERT_GE(requests.size(), 2);
    EXPECT_EQ(requests[1].headers.value("range"), "bytes=100-");
    // A seek to the current position needs no new request.
    const int before = server.requestCount();
    EXPECT_TRUE(reader.seek(5000, 0));
    EXPECT_EQ(server.requestCount(), before);
    EXPECT_TRUE(reader.seek(0, 0));
    EXPECT_EQ(server.requestCount(), before + 1);
    EXPECT_TRUE(reader.seek(0, 1));
    EXPECT_EQ(server.requestCount(), before + 1);
    EXPECT_EQ(reader.read(2), "ab");
}

TEST(HttpReader, RangeAnswersThatAreNotPartialFail)
{
    LocalHttpServer server(route);
    HttpReader reader;
    ASSERT_TRUE(reader.open(server.url("/ignores-range")));
    EXPECT_TRUE(reader.canSeek());  // no Accept-Ranges header: the size alone allows seeking
    EXPECT_FALSE(reader.seek(100, 0));  // 200 to a Range request would restart the body
    EXPECT_EQ(reader.getSize(), 0);
    EXPECT_EQ(reader.getPosition(), 0);

    HttpReader partial;
    ASSERT_TRUE(partial.open(server.url("/partial-nolength")));
    ASSERT_TRUE(partial.seek(10, 0));
    EXPECT_EQ(partial.getSize(), -1);
    EXPECT_FALSE(partial.canSeek());
    EXPECT_EQ(partial.read(4), content().mid(10, 4));
}

TEST(HttpReader, RedirectToAnotherServer)
{
    LocalHttpServer target(route);
    const QByteArray location = target.base() + "/file.bin";
    LocalHttpServer origin([&location](const HttpRequest&) {
        return tqtest::redirectReply(location);
    });
    HttpReader reader;
    ASSERT_TRUE(reader.open(origin.url("/start")));
    EXPECT_EQ(reader.getUrl(), QString::fromUtf8(location));
    EXPECT_TRUE(reader.readHeader().startsWith("HTTP/1.1 200"));
    EXPECT_FALSE(reader.readHeader().contains("Location"));
    EXPECT_EQ(target.requests().value(0).raw.left(24), "GET /file.bin HTTP/1.1\r\n");
    EXPECT_EQ(reader.read(3), "abc");
}

TEST(HttpReader, StallsCutsAndAbortEndWithinTheTimeOut)
{
    LocalHttpServer server(route);
    {
        HttpReader reader;
        reader.setTimeout(300);
        EXPECT_FALSE(reader.open(server.url("/stall")));
    }
    {
        HttpReader reader;
        reader.setTimeout(300);
        EXPECT_FALSE(reader.open(server.url("/header-only-stall")));
    }
    {
        HttpReader reader;
        reader.setTimeout(300);
        ASSERT_TRUE(reader.open(server.url("/cut")));
        EXPECT_EQ(reader.getSize(), 1000);
        EXPECT_EQ(reader.read(1000), "only a part");
        EXPECT_FALSE(reader.atEnd());
        EXPECT_TRUE(reader.read(10).isEmpty());
    }
    {
        HttpReader reader;
        ASSERT_TRUE(reader.open(server.url("/file.bin")));
        reader.abort();
        EXPECT_TRUE(reader.read(10).isEmpty());
        EXPECT_TRUE(reader.peek(10).isEmpty());
    }
}

TEST(HttpReader, NonHttpAddressesAreRefused)
{
    for (const char* url : {"https://127.0.0.1/file.bin", "HTTP://127.0.0.1/x", "ftp://h/x",
                            "/local/file", "file:///etc/passwd", ""}) {
        HttpReader reader;
        EXPECT_FALSE(reader.open(url)) << url;
        EXPECT_FALSE(reader.readyRead());
    }
}

TEST(HttpReader, CredentialsAndTokensAreMaskedInTheLog)
{
    LocalHttpServer server(route);
    tqtest::LogCapture log;
    HttpReader reader;
    const QString url =
        QString("http://user:hunter2@127.0.0.1:%1/missing?token=tok123").arg(server.port());
    EXPECT_FALSE(reader.open(url));
    const QString text = tqtest::LogCapture::all();
    EXPECT_TRUE(text.contains("404")) << text.toStdString();
    EXPECT_FALSE(text.contains("hunter2")) << text.toStdString();
    EXPECT_FALSE(text.contains("tok123")) << text.toStdString();
    // The credentials never go into the request either.
    EXPECT_FALSE(server.requests().value(0).raw.contains("hunter2"));
}

} // namespace
