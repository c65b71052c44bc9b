// The remote-control servers as a browser and WebSocket clients meet them on 127.0.0.1 (and on
// the machine's other address, where it has one): the page over HTTP for any request (also cut
// or endless ones), five-field lines that set control values and come back as three-field state
// lines, relays marked as such, refused lines told to their sender alone, origins and tokens
// checked, a port in use leaving nothing listening, a handshake that never comes whole closed in
// its time, clients without the token leaving places for one with it, and clients refused at a
// cap told why.
// Ports come from the test (free ones), so runs can go side by side.

#include "app/control/ModelManager.h"
#include "app/control/NetworkManager.h"
#include "app/tests/ControlFixture.h"
#include "app/tests/HalfOpenFlood.h"
#include "app/tests/RemoteClient.h"
#include "testsupport/ProcessReaper.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkInterface>
#include <QNetworkRequest>
#include <QSettings>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QFile>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unistd.h>

using apptest::RecordingDelegate;

namespace {

using remotetest::Client;
using remotetest::waitFor;

void settle(int ms = 200)
{
    waitFor([] { return false; }, ms);
}

// A free port on 127.0.0.1 at the time of asking.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// What ss reports as listening on the port ("127.0.0.1:P", ...).
QStringList listeners(quint16 port)
{
    QProcess ss;
    ss.start("ss", {"-ltnH"});
    ss.waitForFinished(5000);
    QStringList found;
    for (const QString& line : QString::fromLocal8Bit(ss.readAllStandardOutput()).split('\n')) {
        const QStringList cols = line.simplified().split(' ');
        if (cols.size() >= 4 && cols.at(3).endsWith(":" + QString::number(port)))
            found << cols.at(3);
    }
    return found;
}


class RemoteControlTest : public apptest::ControlTest {
protected:
    void SetUp() override
    {
        apptest::ControlTest::SetUp();
        // The servers take free ports themselves: a port the test found free could be taken by
        // another program's connection before the server listens on it.
        setenv("TQ_REMOTE_HTTP_PORT", "0", 1);
        setenv("TQ_REMOTE_WS_PORT", "0", 1);
        network = std::make_unique<NetworkManager>();
    }
    void TearDown() override
    {
        network.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        unsetenv("TQ_REMOTE_HTTP_PORT");
        unsetenv("TQ_REMOTE_WS_PORT");
        apptest::ControlTest::TearDown();
    }
    // The switch on; the ports in use once the servers run.
    void serverOn()
    {
        v(CommandType::RunningServer, LayoutType::System)->setValue(true);
        if (network->isRunning()) {
            httpPort = network->httpPort();
            wsPort = network->webSocketPort();
        }
    }
    QUrl wsUrl(const QString& host = "127.0.0.1") const
    {
        return QUrl(QString("ws://%1:%2/").arg(host).arg(network->webSocketPort()));
    }

    quint16 httpPort = 0;
    quint16 wsPort = 0;
    std::unique_ptr<NetworkManager> network;
};

TEST_F(RemoteControlTest, AnyRequestGetsThePageAndBothServersListenOnTheLoopbackOnly)
{
    serverOn();
    ASSERT_TRUE(network->isRunning());
    EXPECT_NE(httpPort, 0);
    EXPECT_NE(wsPort, httpPort);
    EXPECT_EQ(listeners(httpPort), QStringList{QString("127.0.0.1:%1").arg(httpPort)});
    EXPECT_EQ(listeners(wsPort), QStringList{QString("127.0.0.1:%1").arg(wsPort)});

    const QString base = QString("http://127.0.0.1:%1").arg(httpPort);
    const QStringList requests[] = {{base + "/"}, {base + "/any/path?x=1"}, {"-X", "POST", "-d", "a=b", base + "/post"}};
    for (const QStringList& args : requests) {
        QProcess curl;
        curl.start("curl", QStringList{"-s", "-m", "5", "-D", "-"} + args);
        // The server answers on this thread's event loop.
        ASSERT_TRUE(waitFor([&curl] { return curl.state() == QProcess::NotRunning; }, 8000));
        const QString out = QString::fromUtf8(curl.readAllStandardOutput());
        EXPECT_TRUE(out.startsWith("HTTP/1.1 200")) << qPrintable(args.join(' ')) << qPrintable(out.left(200));
        EXPECT_TRUE(out.contains("Content-Type: text/html", Qt::CaseInsensitive));
        EXPECT_TRUE(out.contains("<title>Web Switcher Client</title>"));
        // The page is told the WebSocket port in use and sends five-field lines for TAKE and AUTO.
        EXPECT_TRUE(out.contains(QString("var wsPort = %1;").arg(wsPort)));
        EXPECT_TRUE(out.contains("\"24,6,-1,13,0\"") && out.contains("\"25,2,1,13,0\""));
    }
}

TEST_F(RemoteControlTest, CutAndEndlessRequestsGetThePageAndAreClosed)
{
    serverOn();
    const QByteArray cases[] = {
        QByteArray("GET / HTTP/1.1\r\nX-Fill: ") + QByteArray(64 * 1024, 'a'), // far beyond the head limit
        QByteArray("POST / HTTP/1.1\r\nContent-Length: 100000000\r\n\r\n") + QByteArray(20000, 'b'),
        QByteArray("GET / HTTP/1.1\r\nHost: x\r\n"), // never finished: the time limit answers
    };
    for (const QByteArray& request : cases) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, httpPort);
        ASSERT_TRUE(waitFor([&socket] { return socket.state() == QAbstractSocket::ConnectedState; }));
        socket.write(request);
        QByteArray answer;
        bool closed = false;
        QObject::connect(&socket, &QTcpSocket::disconnected, [&closed] { closed = true; });
        QElapsedTimer clock;
        clock.start();
        waitFor(
            [&] {
                answer += socket.readAll();
                return closed;
            },
            6000);
        answer += socket.readAll();
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << request.left(40).constData();
        EXPECT_TRUE(answer.contains("Web Switcher Client"));
        EXPECT_TRUE(closed) << "the server closes the connection";
        EXPECT_LT(clock.elapsed(), 5000);
    }
}

// A WebSocket handshake that never comes whole is closed within its time limit, as a page
// request is, and its place is free again.
TEST_F(RemoteControlTest, AHandshakeThatNeverComesWholeIsClosedWithinItsTimeLimit)
{
    serverOn();
    QTcpSocket socket;
    bool closed = false;
    QObject::connect(&socket, &QTcpSocket::disconnected, [&closed] { closed = true; });
    socket.connectToHost(QHostAddress::LocalHost, wsPort);
    ASSERT_TRUE(waitFor([&socket] { return socket.state() == QAbstractSocket::ConnectedState; }));
    socket.write("GET / HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\n");
    ASSERT_TRUE(waitFor([this] { return network->openConnections() == 1; }));
    EXPECT_TRUE(waitFor([&closed] { return closed; }, NetworkManager::HandshakeTimeoutMs + 8000))
        << "the server closes the handshake";
    EXPECT_TRUE(waitFor([this] { return network->openConnections() == 0; }));
}

TEST_F(RemoteControlTest, ALineSetsTheValueAndEveryClientHearsTheChangeThenOnlyOthersTheMarkedRelay)
{
    v(CommandType::SwitcherBkgd)->setValue(true);
    serverOn();
    Client a, b;
    ASSERT_TRUE(a.open(wsUrl()));
    ASSERT_TRUE(b.open(wsUrl()));
    ASSERT_TRUE(waitFor([this] { return network->clientCount() == 2; }));

    a.socket.sendTextMessage("22,2,0,13,0");
    ASSERT_TRUE(waitFor([&b] { return b.heard.size() >= 2; }));
    settle();
    EXPECT_EQ(v(CommandType::SwitcherBkgd)->strValue, "0");
    EXPECT_EQ(a.heard, QStringList{"22,2,0"});
    EXPECT_EQ(b.heard, (QStringList{"22,2,0", "RELAY,22,2,0,13,0"}));

    // The same value again changes nothing and sends no state line; the relay still goes.
    a.heard.clear();
    b.heard.clear();
    a.socket.sendTextMessage("22,2,0,13,0");
    ASSERT_TRUE(waitFor([&b] { return !b.heard.isEmpty(); }));
    settle();
    EXPECT_TRUE(a.heard.isEmpty());
    EXPECT_EQ(b.heard, QStringList{"RELAY,22,2,0,13,0"});

    a.heard.clear();
    b.heard.clear();
    a.socket.sendTextMessage("20,5,CAM 1,13,0");
    a.socket.sendTextMessage("16,1,5000,1,2");
    ASSERT_TRUE(waitFor([&a] { return a.heard.size() >= 2; }));
    EXPECT_EQ(a.heard, (QStringList{"20,5,CAM 1", "16,1,5000"}));
    EXPECT_EQ(v(CommandType::AudioVolume, LayoutType::Cam, 2)->strValue, "5000");
}

TEST_F(RemoteControlTest, ARemoteStartWithNothingConfiguredIsHeardOnThenOff)
{
    serverOn();
    Client a;
    ASSERT_TRUE(a.open(wsUrl()));
    a.socket.sendTextMessage("7,2,1,14,0");
    ASSERT_TRUE(waitFor([&a] { return a.heard.size() >= 2; }));
    settle();
    EXPECT_EQ(a.heard, (QStringList{"7,2,1", "7,2,0"}));
    EXPECT_EQ(v(CommandType::Streaming, LayoutType::System)->strValue, "0");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(RemoteControlTest, RefusedLinesChangeNothingAreNotPassedOnAndOnlyTheirSenderIsTold)
{
    v(CommandType::SwitcherBkgd)->setValue(true);
    serverOn();
    Client a, b;
    ASSERT_TRUE(a.open(wsUrl()));
    ASSERT_TRUE(b.open(wsUrl()));
    ASSERT_TRUE(waitFor([this] { return network->clientCount() == 2; }));
    const char* lines[] = {
        "20,5,CAM 1,13,0,9", // six fields
        "22,2,0",            // a state line sent back
        "x,2,0,13,0",        // not a number
        "22,2,0,13,x",
        "99,2,0,13,0",     // no such command
        "2,2,0,14,0",      // the server switch itself
        "16,1,99999,1,0",  // volume out of range
        "",
    };
    for (const char* line : lines) {
        a.heard.clear();
        a.socket.sendTextMessage(QString::fromLatin1(line));
        ASSERT_TRUE(waitFor([&a] { return !a.heard.isEmpty(); })) << line;
        EXPECT_EQ(a.heard.size(), 1) << line;
        EXPECT_TRUE(a.heard.value(0).startsWith("ERROR,")) << line;
        EXPECT_EQ(a.heard.value(0).count(','), 1) << "an error line never looks like a state line";
    }
    settle();
    EXPECT_TRUE(b.heard.isEmpty()) << qPrintable(b.heard.join(" | "));
    EXPECT_EQ(v(CommandType::SwitcherBkgd)->strValue, "1");
    EXPECT_EQ(v(CommandType::AudioVolume, LayoutType::Cam, 0)->strValue, v(CommandType::AudioVolume, LayoutType::Cam, 1)->strValue);
    EXPECT_TRUE(network->isRunning());

    // A line beyond the size limit closes its sender; nothing is passed on.
    a.socket.sendTextMessage(QString(1024 * 1024, QLatin1Char('1')));
    ASSERT_TRUE(waitFor([&a] { return a.closed; }));
    settle();
    EXPECT_TRUE(b.heard.isEmpty());
    EXPECT_TRUE(waitFor([this] { return network->clientCount() == 1; }));
}

TEST_F(RemoteControlTest, ABurstBeyondTheRateIsToldAndDropped)
{
    serverOn();
    Client a;
    ASSERT_TRUE(a.open(wsUrl()));
    for (int i = 0; i < 600; ++i)
        a.socket.sendTextMessage(QString("16,1,%1,1,0").arg(i));
    ASSERT_TRUE(waitFor([&a] { return a.heard.filter("ERROR,").size() > 0 && a.heard.size() >= 600; }, 8000));
    const int refused = a.heard.filter("ERROR,").size();
    EXPECT_GT(refused, 100);
    EXPECT_LT(refused, 600 - NetworkManager::MaxMessagesPerSecond / 2);
}

TEST_F(RemoteControlTest, PagesOfOtherOriginsAreRefusedAndTheServedOriginIsAccepted)
{
    serverOn();
    Client foreign("http://attacker.example");
    EXPECT_FALSE(foreign.open(wsUrl()));
    Client otherPort(QString("http://127.0.0.1:%1").arg(freePort()));
    EXPECT_FALSE(otherPort.open(wsUrl()));
    Client page(QString("http://127.0.0.1:%1").arg(httpPort));
    EXPECT_TRUE(page.open(wsUrl()));
    Client local(QString("http://localhost:%1").arg(httpPort));
    EXPECT_TRUE(local.open(wsUrl()));
    settle();
    EXPECT_EQ(network->clientCount(), 2);
}

// Who must present the token, by the address a client connects from: every client but one on
// this machine's loopback, an IPv4 one met by a server of both protocols included.
TEST(RemoteControlToken, EveryClientButOneOnTheLoopbackNeedsTheToken)
{
    const struct {
        const char* peer;
        bool needsToken;
    } clients[] = {
        {"127.0.0.1", false},   {"127.0.0.2", false},          {"127.255.255.254", false}, {"::1", false},
        {"::ffff:127.0.0.1", false}, {"192.0.2.2", true},      {"10.1.2.3", true},         {"169.254.0.5", true},
        {"::ffff:192.0.2.2", true},  {"fd00::2", true},        {"fe80::1", true},          {"", true}};
    for (const auto& c : clients)
        EXPECT_EQ(NetworkManager::needsToken(QHostAddress(QString(c.peer))), c.needsToken) << c.peer;
    // The preferences show the token where such a client reaches the servers.
    const struct {
        const char* bound;
        bool asks;
    } servers[] = {{"127.0.0.1", false}, {"127.0.0.2", false}, {"::1", false},
                   {"0.0.0.0", true},    {"::", true},         {"192.0.2.10", true}};
    for (const auto& s : servers)
        EXPECT_EQ(NetworkManager::asksForToken(QHostAddress(QString(s.bound))), s.asks) << s.bound;
}

namespace {
// One of this machine's IPv4 addresses beyond the loopback, or none.
QString otherLocalAddress()
{
    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback() && !address.isLinkLocal())
            return address.toString();
    return QString();
}
} // namespace

// The servers bound to the loopback, to every address or to another loopback address: a client
// on the loopback goes without the token; one through the machine's other address (where it
// has one) is refused without it (close 1008) and served with it.
TEST_F(RemoteControlTest, AClientOnTheLoopbackNeedsNoTokenWhateverTheBoundAddressOthersDo)
{
    const QString other = otherLocalAddress();
    const QString kOther = "other";
    const struct {
        QString bound;
        QString from; // where the client connects to: "other" is the machine's other address
        bool needsToken;
    } cases[] = {{"127.0.0.1", "127.0.0.1", false}, {"0.0.0.0", "127.0.0.1", false},
                 {"127.0.0.2", "127.0.0.2", false}, {"0.0.0.0", kOther, true},
                 {kOther, kOther, true}};
    int tried = 0;
    v(CommandType::SwitcherBkgd, LayoutType::Switcher)->setValue(false);
    for (const auto& c : cases) {
        const QString bound = c.bound == kOther ? other : c.bound;
        const QString host = c.from == kOther ? other : c.from;
        if (host.isEmpty())
            continue; // no address beyond the loopback here: the table above holds the rule
        SCOPED_TRACE(("bound to " + bound + ", client to " + host).toStdString());
        ++tried;
        QSettings().setValue("serverAddress", bound);
        serverOn();
        ASSERT_TRUE(network->isRunning());
        EXPECT_EQ(listeners(wsPort), QStringList{QString("%1:%2").arg(bound).arg(wsPort)});

        Client bare;
        bare.open(wsUrl(host));
        if (c.needsToken) {
            ASSERT_TRUE(waitFor([&bare] { return bare.closed; })) << "refused without the token";
            EXPECT_EQ(bare.socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
            Client wrong;
            QUrl url = wsUrl(host);
            url.setQuery("token=0123");
            wrong.open(url);
            EXPECT_TRUE(waitFor([&wrong] { return wrong.closed; })) << "refused with a wrong token";
        }
        Client served(QString("http://%1:%2").arg(host).arg(httpPort));
        QUrl url = wsUrl(host);
        if (c.needsToken)
            url.setQuery("token=" + network->token());
        ASSERT_TRUE(served.open(url));
        // a change each time, so that the state line comes back
        const QString value = QString::number(tried % 2);
        served.socket.sendTextMessage("22,2," + value + ",13,0");
        ASSERT_TRUE(waitFor([&served] { return !served.heard.isEmpty(); })) << "the client is served";
        EXPECT_EQ(served.heard.first(), "22,2," + value);
        EXPECT_FALSE(served.closed);
        v(CommandType::RunningServer, LayoutType::System)->setValue(false);
        ASSERT_TRUE(waitFor([this] { return !network->isRunning(); }));
    }
    EXPECT_GE(tried, 3);
    if (other.isEmpty())
        std::printf("  no address beyond the loopback: only the loopback's clients tried\n");
}

namespace {
// A WebSocket client from a chosen local address (QWebSocket binds none): it sends the
// handshake, with the query given, and keeps what the server sends.
struct BoundClient {
    BoundClient(const QString& from, quint16 port, const QString& query = QString())
    {
        QObject::connect(&socket, &QTcpSocket::connected, [this, port, query] {
            socket.write(QString("GET /%1 HTTP/1.1\r\nHost: 127.0.0.1:%2\r\nUpgrade: websocket\r\n"
                                 "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                 "Sec-WebSocket-Version: 13\r\n\r\n")
                             .arg(query.isEmpty() ? QString() : "?" + query)
                             .arg(port)
                             .toLatin1());
        });
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { read += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, [this] { closed = true; });
        bound = socket.bind(QHostAddress(from));
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    bool upgraded() const { return read.startsWith("HTTP/1.1 101 "); }
    // The first frame after the handshake when it is a close frame: its code (0 while none came)
    // and reason.
    int closeCode() const
    {
        const QByteArray frame = firstFrame();
        return frame.size() >= 4 && quint8(frame.at(0)) == 0x88 ? (quint8(frame.at(2)) << 8) | quint8(frame.at(3)) : 0;
    }
    QString closeReason() const { return closeCode() ? QString::fromUtf8(firstFrame().mid(4)) : QString(); }
    QByteArray firstFrame() const
    {
        const int body = read.indexOf("\r\n\r\n");
        if (body < 0 || read.size() < body + 6)
            return QByteArray();
        const int length = quint8(read.at(body + 5)) & 0x7F;
        return read.mid(body + 4, 2 + length);
    }
    QTcpSocket socket;
    QByteArray read;
    bool bound = false;
    bool closed = false;
};
} // namespace

// The servers bound to every address (to the loopback where the machine has no other): past
// the cap of its address a client is taken and at once closed with code 1008 and the reason;
// 64 clients without the token from the loopback's 127.0.0.2-9 fill the port, 48 are taken in
// and the rest are told why, hosts that hold the other places with handshakes that never end
// keep the port full, and a client with the token (from the machine's other address where it
// has one) still gets in and is served, where one more without the token is told why.
TEST_F(RemoteControlTest, ClientsWithoutTheTokenLeavePlacesForOneWithItAndRefusedClientsAreToldWhy)
{
    const QString other = otherLocalAddress();
    QSettings().setValue("serverAddress", other.isEmpty() ? "127.0.0.1" : "0.0.0.0");
    serverOn();
    ASSERT_TRUE(network->isRunning());
    const QString token = "token=" + network->token();

    // Eight from 127.0.0.1 with the token, then one more: it reads why.
    std::vector<std::unique_ptr<BoundClient>> own;
    for (int i = 0; i < NetworkManager::MaxConnectionsPerAddress; ++i)
        own.push_back(std::make_unique<BoundClient>("127.0.0.1", wsPort, token));
    ASSERT_TRUE(waitFor([this] { return network->clientCount() == NetworkManager::MaxConnectionsPerAddress; }, 30000));
    Client ninth;
    QUrl url = wsUrl();
    url.setQuery(token);
    ninth.socket.open(url);
    ASSERT_TRUE(waitFor([&ninth] { return ninth.closed; }, 30000));
    EXPECT_EQ(ninth.socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    EXPECT_EQ(ninth.socket.closeReason(), "too many connections from 127.0.0.1 (8 at most)");
    own.clear();
    ASSERT_TRUE(waitFor([this] { return network->openConnections() == 0 && network->clientCount() == 0; }, 30000));

    // 64 from 127.0.0.2-9 without the token.
    std::vector<std::unique_ptr<BoundClient>> bare;
    for (int host = 2; host <= 9; ++host)
        for (int i = 0; i < NetworkManager::MaxConnectionsPerAddress; ++i) {
            bare.push_back(std::make_unique<BoundClient>(QString("127.0.0.%1").arg(host), wsPort));
            ASSERT_TRUE(bare.back()->bound);
        }
    const auto refused = [&bare] {
        int n = 0;
        for (const auto& c : bare)
            n += c->closed ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(waitFor(
        [&] {
            return network->clientCount() == NetworkManager::MaxClientsWithoutToken &&
                   refused() == NetworkManager::MaxConnections - NetworkManager::MaxClientsWithoutToken;
        },
        60000))
        << network->clientCount() << " taken in, " << refused() << " refused";
    const QString withoutToken = "48 clients without the token are connected: open the page with its token";
    for (const auto& c : bare)
        if (c->closed) {
            EXPECT_TRUE(c->upgraded());
            EXPECT_EQ(c->closeCode(), 1008);
            EXPECT_EQ(c->closeReason(), withoutToken);
        }

    // Handshakes that never end from two more hosts take the other places, again and again.
    apptest::HalfOpenFlood flood({QHostAddress("127.0.0.10"), QHostAddress("127.0.0.11")},
                                 QHostAddress(QHostAddress::LocalHost),
                                 {{wsPort, "GET / HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\n", 16}});
    ASSERT_TRUE(flood.started());
    ASSERT_TRUE(waitFor([this] { return network->openConnections() == NetworkManager::MaxConnections; }, 60000))
        << network->openConnections() << " open";

    // The port is full: a client with the token gets in and is served.
    Client served;
    QUrl tokenUrl = wsUrl(other.isEmpty() ? "127.0.0.1" : other);
    tokenUrl.setQuery(token);
    ASSERT_TRUE(served.open(tokenUrl)) << int(served.socket.closeCode()) << " "
                                       << served.socket.closeReason().toStdString();
    served.socket.sendTextMessage("22,2,0,13,0");
    ASSERT_TRUE(waitFor([&served] { return served.heard.contains("22,2,0"); }, 30000));
    EXPECT_FALSE(served.closed);
    EXPECT_EQ(network->clientCount(), NetworkManager::MaxClientsWithoutToken + 1);

    // One more without the token is told why.
    BoundClient late("127.0.0.12", wsPort);
    ASSERT_TRUE(waitFor([&late] { return late.closed; }, 30000));
    EXPECT_EQ(late.closeCode(), 1008);
    EXPECT_EQ(late.closeReason(), withoutToken);
    if (other.isEmpty())
        std::printf("  no address beyond the loopback: the client with the token came from 127.0.0.1\n");
}

namespace {
// The served page in a headless Chromium of the test's own (in a session of its own, which ends
// with the test program), and expressions evaluated in the page through the browser's DevTools
// port.
class HeadlessPage {
public:
    bool start(const QUrl& page)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", "disabled:");
        env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        browser.setProcessEnvironment(env);
        browser.setProcessChannelMode(QProcess::MergedChannels);
        QStringList args = {"/usr/bin/chromium", "--headless", "--disable-gpu", "--no-first-run",
                            "--disable-background-networking", "--disable-component-update", "--disable-sync",
                            "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
                            "--user-data-dir=" + profile.path(), page.toString()};
        if (getuid() == 0)
            args.insert(1, "--no-sandbox");
        browser.start("setsid", args);
        if (!browser.waitForStarted(10000))
            return false;
        tqtest::endGroupWithTheProgram(pid_t(browser.processId()));
        // The browser writes its DevTools port into the profile once it listens.
        QFile active(profile.filePath("DevToolsActivePort"));
        if (!waitFor([&active] { return active.exists() && active.size() > 0; }, 60000))
            return false;
        active.open(QIODevice::ReadOnly);
        devtoolsPort = QString::fromLatin1(active.readLine()).trimmed().toUShort();
        return devtoolsPort != 0;
    }
    ~HeadlessPage()
    {
        const qint64 group = browser.processId();
        if (group > 0)
            ::kill(-pid_t(group), SIGKILL);
        browser.waitForFinished(5000);
    }
    // The expression's value in the page (a string), or a null string.
    QString evaluate(const QString& expression)
    {
        if (!debugger.isValid()) {
            QProcess curl;
            curl.start("curl", {"-s", "-m", "5", QString("http://127.0.0.1:%1/json/list").arg(devtoolsPort)});
            if (!waitFor([&curl] { return curl.state() == QProcess::NotRunning; }, 10000))
                return QString();
            for (const QJsonValue& target : QJsonDocument::fromJson(curl.readAllStandardOutput()).array())
                if (target["type"].toString() == "page")
                    debugger = QUrl(target["webSocketDebuggerUrl"].toString());
            if (!debugger.isValid())
                return QString();
            QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& m) { replies << m; });
            socket.open(debugger);
            if (!waitFor([this] { return socket.state() == QAbstractSocket::ConnectedState; }, 10000))
                return QString();
        }
        const int id = ++lastId;
        const QJsonObject request{{"id", id},
                                  {"method", "Runtime.evaluate"},
                                  {"params", QJsonObject{{"expression", expression}, {"returnByValue", true}}}};
        socket.sendTextMessage(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
        QString value;
        waitFor([&] {
            for (const QString& reply : replies) {
                const QJsonObject o = QJsonDocument::fromJson(reply.toUtf8()).object();
                if (o["id"].toInt() == id) {
                    value = o["result"].toObject()["result"].toObject()["value"].toString();
                    return true;
                }
            }
            return false;
        }, 10000);
        return value;
    }

    QProcess browser;
    QTemporaryDir profile;
    quint16 devtoolsPort = 0;
    QUrl debugger;
    QWebSocket socket;
    QStringList replies;
    int lastId = 0;
};
} // namespace

// The page in a browser on this machine, where 127.0.0.1 holds its eight places already: the
// page shows why the program turned it away ("REFUSED: " and the reason), not only that its
// connection closed.
TEST_F(RemoteControlTest, ThePageInABrowserShowsWhyItWasTurnedAway)
{
    serverOn();
    std::vector<std::unique_ptr<BoundClient>> own;
    for (int i = 0; i < NetworkManager::MaxConnectionsPerAddress; ++i)
        own.push_back(std::make_unique<BoundClient>("127.0.0.1", wsPort));
    ASSERT_TRUE(waitFor([this] { return network->clientCount() == NetworkManager::MaxConnectionsPerAddress; }, 30000));

    HeadlessPage page;
    ASSERT_TRUE(page.start(QUrl(QString("http://127.0.0.1:%1/").arg(httpPort))))
        << page.browser.readAll().right(2000).constData();
    QString shown;
    EXPECT_TRUE(waitFor(
        [&] {
            shown = page.evaluate("document.getElementById('log').value");
            return shown.contains("REFUSED");
        },
        60000))
        << "the page shows: " << shown.toStdString();
    EXPECT_TRUE(shown.contains("REFUSED: too many connections from 127.0.0.1 (8 at most)")) << shown.toStdString();
}

TEST_F(RemoteControlTest, APortInUseSwitchesTheServerBackOffWithNothingListening)
{
    // The page's port is one another listener holds.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    httpPort = holder.serverPort();
    do
        wsPort = freePort();
    while (wsPort == httpPort);
    setenv("TQ_REMOTE_HTTP_PORT", QByteArray::number(httpPort).constData(), 1);
    setenv("TQ_REMOTE_WS_PORT", QByteArray::number(wsPort).constData(), 1);
    RecordingDelegate heard;
    dispatcher->addMacroDelegate(&heard);
    serverOn();
    EXPECT_EQ(v(CommandType::RunningServer, LayoutType::System)->strValue, "0");
    EXPECT_FALSE(network->isRunning());
    EXPECT_TRUE(listeners(wsPort).isEmpty());
    const auto records = heard.of(CommandType::RunningServer);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records.at(0).strValue, "1");
    EXPECT_EQ(records.at(1).strValue, "0");
    dispatcher->removeMacroDelegate(&heard);

    holder.close();
    serverOn();
    EXPECT_TRUE(network->isRunning());
}

TEST_F(RemoteControlTest, SwitchingOffClosesEveryClientAndANewStartServesOnlyNewClients)
{
    serverOn();
    Client a;
    ASSERT_TRUE(a.open(wsUrl()));
    ASSERT_TRUE(waitFor([this] { return network->clientCount() == 1; }));
    v(CommandType::RunningServer, LayoutType::System)->setValue(false);
    ASSERT_TRUE(waitFor([&a] { return a.closed; }));
    EXPECT_FALSE(network->isRunning());
    EXPECT_TRUE(listeners(wsPort).isEmpty());
    EXPECT_TRUE(listeners(httpPort).isEmpty());

    serverOn();
    Client b;
    ASSERT_TRUE(b.open(wsUrl()));
    ASSERT_TRUE(waitFor([this] { return network->clientCount() == 1; }));
    v(CommandType::SwitcherFtb)->setValue(true);
    ASSERT_TRUE(waitFor([&b] { return !b.heard.isEmpty(); }));
    EXPECT_EQ(b.heard, QStringList{"23,2,1"});
    EXPECT_FALSE(a.heard.contains("23,2,1"));
}

// Every start makes a new token of 32 hex digits: a half of it that begins with a zero keeps
// that digit (about one start in eight lost one), so no token is shorter and easier to guess.
TEST_F(RemoteControlTest, EveryStartMakesANewTokenOfThirtyTwoHexDigits)
{
    QSet<QString> tokens;
    for (int start = 0; start < 64; ++start) {
        serverOn();
        ASSERT_TRUE(waitFor([this] { return network->isRunning(); }));
        const QString token = network->token();
        EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(token).hasMatch()) << token.toStdString();
        tokens.insert(token);
        v(CommandType::RunningServer, LayoutType::System)->setValue(false);
        ASSERT_TRUE(waitFor([this] { return !network->isRunning(); }));
    }
    EXPECT_EQ(tokens.size(), 64) << "a new token at every start";
}

} // namespace

TEST_F(RemoteControlTest, ThePageNamesEveryInputAsTheProgramDoesOnLabelledRowsAndReachesEachOne)
{
    serverOn();
    ASSERT_TRUE(network->isRunning());
    QProcess curl;
    curl.start("curl", {"-s", "-m", "5", QString("http://127.0.0.1:%1/").arg(httpPort)});
    ASSERT_TRUE(waitFor([&curl] { return curl.state() == QProcess::NotRunning; }, 8000));
    const QString page = QString::fromUtf8(curl.readAllStandardOutput());

    // The slot list the page builds its two rows from, as the program names the slots.
    const QRegularExpressionMatch list = QRegularExpression("var sources = (\\[[^\\]]*\\]);").match(page);
    ASSERT_TRUE(list.hasMatch()) << qPrintable(page.left(300));
    const QJsonArray names = QJsonDocument::fromJson(list.captured(1).toUtf8()).array();
    QStringList expected;
    for (int type : {int(LayoutType::Cam), int(LayoutType::Clip), int(LayoutType::Still), int(LayoutType::Me)})
        for (int index = 0; index < SlotCount::of(type); ++index)
            expected << ModelManager::DisplayLayoutName(type, index, true, true);
    QStringList served;
    for (const QJsonValue& name : names)
        served << name.toString();
    EXPECT_EQ(served, expected);
    EXPECT_TRUE(served.contains("CAM 24"));
    for (const char* old : {"\"NET1\"", "\"DDR1\"", "\"GFX1\""})
        EXPECT_FALSE(page.contains(old)) << old;
    for (const char* label : {">PROGRAM<", ">PREVIEW<", ">PLAY<"})
        EXPECT_TRUE(page.contains(label)) << label;
    EXPECT_TRUE(page.contains("command + \",5,\" + name + \",13,0\"")) << "a button sends its slot's name";

    // What the CAM 24 buttons of the two rows send reaches the program's buses.
    Client client(QString("http://127.0.0.1:%1").arg(httpPort));
    ASSERT_TRUE(client.open(wsUrl()));
    client.socket.sendTextMessage("20,5,CAM 24,13,0");
    EXPECT_TRUE(waitFor([&] { return v(CommandType::SwitcherSelectPvw, LayoutType::Switcher)->strValue == "CAM 24"; }));
    client.socket.sendTextMessage("21,5,STILL 2,13,0");
    EXPECT_TRUE(waitFor([&] { return v(CommandType::SwitcherSelectPgm, LayoutType::Switcher)->strValue == "STILL 2"; }));
}
