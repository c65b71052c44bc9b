#include "libkinetengine/playback/playlist/HttpDownloader.h"
#include "libkinetengine/tests/LocalHttpServer.h"
#include "libkinetengine/tests/SubtitleFixtures.h"
#include "testsupport/MediaFixtures.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <gtest/gtest.h>

namespace {

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool waitForPort(quint16 port, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(200)) {
            socket.disconnectFromHost();
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

// An HTTPS server (openssl s_server in its file mode, each file a whole response) with a
// self-signed certificate for 127.0.0.1, and a plain HTTP server beside it.
class TlsDownloads : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QSslSocket::supportsSsl())
            GTEST_SKIP() << "no TLS support in Qt Network";
        dir = tqtest::scratchDir();
        plain = std::make_unique<tqtest::LocalHttpServer>(
            [](const tqtest::HttpRequest&) { return tqtest::httpReply(200, "plain body"); });
        ASSERT_TRUE(tqtest::runTool(
            "openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                        dir->filePath("key.pem"), "-out", dir->filePath("cert.pem"), "-days",
                        "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
            30000));
        port = freePort();
        const QByteArray tls = "https://127.0.0.1:" + QByteArray::number(port);
        ASSERT_TRUE(tqtest::writeFixture(dir->filePath("same"),
                                         "HTTP/1.0 200 OK\r\nContent-Length: 9\r\n\r\nover tls!"));
        ASSERT_TRUE(tqtest::writeFixture(
            dir->filePath("down"), "HTTP/1.0 302 Found\r\nLocation: " + plain->base() +
                                       "/ok\r\nContent-Length: 0\r\n\r\n"));
        ASSERT_TRUE(tqtest::writeFixture(
            dir->filePath("up"),
            "HTTP/1.0 302 Found\r\nLocation: " + tls + "/same\r\nContent-Length: 0\r\n\r\n"));
        server.setWorkingDirectory(dir->path());
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start("openssl", {"s_server", "-quiet", "-HTTP", "-accept",
                                 QString("127.0.0.1:%1").arg(port), "-cert", "cert.pem", "-key",
                                 "key.pem"});
        ASSERT_TRUE(server.waitForStarted(10000));
        ASSERT_TRUE(waitForPort(port, 10000));
        saved = QSslConfiguration::defaultConfiguration();
    }
    void TearDown() override
    {
        if (server.state() != QProcess::NotRunning) {
            server.kill();
            server.waitForFinished(5000);
        }
        if (dir)
            QSslConfiguration::setDefaultConfiguration(saved);
    }
    void trustServer()
    {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.addCaCertificates(dir->filePath("cert.pem"));
        QSslConfiguration::setDefaultConfiguration(conf);
    }
    QString tlsUrl(const QString& path) const
    {
        return QString("https://127.0.0.1:%1%2").arg(port).arg(path);
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<tqtest::LocalHttpServer> plain;
    QProcess server;
    quint16 port = 0;
    QSslConfiguration saved;
};

TEST_F(TlsDownloads, CertificateIsVerified)
{
    QBuffer buffer;
    HttpDownloader downloader;
    downloader.setTimeout(5000);
    EXPECT_FALSE(downloader.download(tlsUrl("/same"), buffer));
    EXPECT_EQ(downloader.error(), QNetworkReply::SslHandshakeFailedError);
}

TEST_F(TlsDownloads, RedirectsMayNotDropTls)
{
    trustServer();
    const struct {
        const char* path;
        bool ok;
        QByteArray body;
    } cases[] = {
        {"/same", true, "over tls!"},
        {"/up", true, "over tls!"},  // https to https is followed
        {"/down", false, ""},        // https to http is refused
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        QBuffer buffer;
        HttpDownloader downloader;
        downloader.setTimeout(5000);
        EXPECT_EQ(downloader.download(tlsUrl(c.path), buffer), c.ok);
        EXPECT_EQ(buffer.data(), c.body);
    }
    EXPECT_EQ(plain->requestCount(), 0);
}

} // namespace
