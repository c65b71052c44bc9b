// The running program with its remote control on, under a desktop's usual open-files limit
// (1,024), while hosts at other addresses hold 1,200 connections to the page port and 400 to
// the WebSocket port with requests that never end, each opened again as soon as it is closed:
// the servers keep within their caps, so the operator's Import still opens its file dialog and
// lists the clip, and from this machine's address the page is served and a client with the
// token gets in and is heard. The servers listen on 127.0.0.1; the other hosts are one address
// (127.0.0.2), which meets the cap of an address, or sixteen (127.0.0.2 to 127.0.0.17), which
// fill the ports.

#include "app/control/ModelManager.h"
#include "app/control/NetworkManager.h"
#include "app/control/Variant.h"
#include "app/media/MediaListWidget.h"
#include "app/studio/library/MovieItem.h"
#include "app/tests/RemoteClient.h"
#include "app/tests/HalfOpenFlood.h"
#include "app/tests/ProjectWindowFixture.h"
#include "testsupport/DialogAnswers.h"
#include "testsupport/MediaFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QSettings>
#include <QTcpSocket>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QWebSocket>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using remotetest::waitFor;

// The files this process holds open now.
int openFiles()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size());
}

// This process's soft open-files limit lowered while it lives.
struct SoftFileLimit {
    explicit SoftFileLimit(rlim_t soft)
    {
        applied = getrlimit(RLIMIT_NOFILE, &old) == 0;
        rlimit lowered = old;
        lowered.rlim_cur = std::min<rlim_t>(soft, old.rlim_max);
        applied = applied && lowered.rlim_cur == soft && setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~SoftFileLimit()
    {
        if (applied)
            setrlimit(RLIMIT_NOFILE, &old);
    }
    rlimit old{};
    bool applied = false;
};

bool makeClip(const QString& path)
{
    return tqtest::ffmpeg({"-f", "lavfi", "-i", "testsrc=s=320x180:r=25:d=1", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                           path});
}

class RemoteFloodTest : public apptest::ProjectWindowTest {
protected:
    void SetUp() override
    {
        apptest::ProjectWindowTest::SetUp();
        // The servers take free ports as they start (a port probed free beforehand may be
        // taken by another program's test before they bind it).
        setenv("TQ_REMOTE_HTTP_PORT", "0", 1);
        setenv("TQ_REMOTE_WS_PORT", "0", 1);
    }
    void TearDown() override
    {
        if (Variant* server = model ? model->variant(CommandType::RunningServer, LayoutType::System, 0) : nullptr)
            server->setValue(false);
        unsetenv("TQ_REMOTE_HTTP_PORT");
        unsetenv("TQ_REMOTE_WS_PORT");
        apptest::ProjectWindowTest::TearDown();
    }

    quint16 httpPort = 0; // the servers' ports once they run
    quint16 wsPort = 0;
};

} // namespace

class RemoteFloodAddresses : public RemoteFloodTest, public ::testing::WithParamInterface<int> {};

TEST_P(RemoteFloodAddresses, AHalfOpenFloodLeavesImportAndATokenClientWorking)
{
    std::vector<QHostAddress> hosts;
    for (int i = 0; i < GetParam(); ++i)
        hosts.emplace_back(QStringLiteral("127.0.0.%1").arg(2 + i));
    ASSERT_TRUE(makeClip(file("clip.mp4")));
    start();
    MediaListWidget* clips = window->mediaListWidget(LayoutType::Clip, 0);
    ASSERT_TRUE(clips);
    NetworkManager* network = NetworkManager::instance();
    ASSERT_TRUE(network);
    model->variant(CommandType::RunningServer, LayoutType::System, 0)->setValue(true);
    ASSERT_TRUE(network->isRunning()) << qPrintable(network->lastError());
    httpPort = network->httpPort();
    wsPort = network->webSocketPort();
    model->variant(CommandType::SwitcherBkgd, LayoutType::Switcher, 0)->setValue(false);

    const int before = openFiles();
    const SoftFileLimit limit(1024);
    ASSERT_TRUE(limit.applied);
    ASSERT_LT(before + 2 * NetworkManager::MaxConnections + 64, 1024) << "the program holds " << before << " files";
    apptest::HalfOpenFlood flood(hosts, QHostAddress(QHostAddress::LocalHost),
                                 {{httpPort, "GET / HTTP/1.1\r\nHost: x\r\n", 1200},
                                  {wsPort, "GET / HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\n", 400}});
    ASSERT_TRUE(flood.started());
    int most = before;
    const auto sample = [&] { most = std::max(most, openFiles()); };
    // Every connection made, and many closed by the servers and opened again.
    ASSERT_TRUE(waitFor(
        [&] {
            sample();
            return flood.connects() >= quint64(flood.connectionsWanted()) && flood.closedByServer() >= 2000;
        },
        120000))
        << flood.connects() << " connections made, " << flood.closedByServer() << " closed by the servers";
    EXPECT_LE(network->openConnections(),
              2 * std::min<int>(NetworkManager::MaxConnections, GetParam() * NetworkManager::MaxConnectionsPerAddress));

    // The operator imports a clip into CLIP 1 while the flood goes on.
    const tqtest::DialogAnswer answer = tqtest::answerFileDialog("clip.mp4", folder.path());
    QTest::mouseClick(clips->form()->importMedia, Qt::LeftButton);
    EXPECT_TRUE(answer.answered()) << "the file dialog showed";
    ASSERT_TRUE(waitFor(
        [&] {
            sample();
            return !clips->isLoading() && clips->listWidget()->count() == 1;
        },
        60000));
    EXPECT_EQ(static_cast<MovieItem*>(clips->listWidget()->item(0))->mediaPath(), file("clip.mp4"));

    // From this machine's own address: the page, and a client with the token that sets a value.
    QTcpSocket page;
    QByteArray answerBytes;
    bool pageClosed = false;
    QObject::connect(&page, &QTcpSocket::readyRead, [&] { answerBytes += page.readAll(); });
    QObject::connect(&page, &QTcpSocket::disconnected, [&pageClosed] { pageClosed = true; });
    page.connectToHost(QHostAddress::LocalHost, httpPort);
    ASSERT_TRUE(waitFor([&page] { return page.state() == QAbstractSocket::ConnectedState; }, 30000));
    page.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_TRUE(waitFor([&pageClosed] { return pageClosed; }, 30000));
    EXPECT_TRUE(answerBytes.startsWith("HTTP/1.1 200")) << answerBytes.left(80).constData();
    EXPECT_TRUE(answerBytes.contains("Web Switcher Client"));

    QWebSocket client(QString("http://127.0.0.1:%1").arg(httpPort));
    QStringList heard;
    bool clientClosed = false;
    QObject::connect(&client, &QWebSocket::textMessageReceived, [&heard](const QString& m) { heard << m; });
    QObject::connect(&client, &QWebSocket::disconnected, [&clientClosed] { clientClosed = true; });
    client.open(QUrl(QString("ws://127.0.0.1:%1/?token=%2").arg(wsPort).arg(network->token())));
    ASSERT_TRUE(waitFor([&] { return client.state() == QAbstractSocket::ConnectedState || clientClosed; }, 30000));
    ASSERT_EQ(client.state(), QAbstractSocket::ConnectedState) << int(client.closeCode());
    client.sendTextMessage("22,2,1,13,0");
    ASSERT_TRUE(waitFor([&heard] { return !heard.isEmpty(); }, 30000));
    EXPECT_EQ(heard.first(), "22,2,1");
    EXPECT_EQ(model->variant(CommandType::SwitcherBkgd, LayoutType::Switcher, 0)->strValue, "1");

    sample();
    EXPECT_LE(most, before + 2 * NetworkManager::MaxConnections + 64) << "files held under the flood, " << before
                                                                       << " before it";
    std::printf("  %llu connections made and %llu closed by the servers; at most %d files open (%d before)\n",
                static_cast<unsigned long long>(flood.connects()),
                static_cast<unsigned long long>(flood.closedByServer()), most, before);
    client.close();
}

INSTANTIATE_TEST_SUITE_P(Hosts, RemoteFloodAddresses, ::testing::Values(1, 16),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? std::string("OneAddress") : std::string("SixteenAddresses");
                         });
