// The remote control's listening ports hold connections up to a cap in all, a cap per client
// address and a larger cap per IPv6 /64 network: past the cap of its address a connection is
// refused; past the cap of its network or in all a newcomer takes the place of the oldest
// connection of the busiest address (of that network, or of all), unless no such address holds
// more than the newcomer's or the server has settled those connections; a place is free again as
// soon as its connection has gone. Clients settled without the token hold a cap of their own
// below the port's, so a client with the token still gets in. A refused client reads why before
// the close. Clients count by their IPv4 address or their IPv6 address, and their IPv6 network
// too. Clients come from several of this machine's loopback addresses, ::1, and addresses of
// one /64 on the loopback of a private network namespace.

#include "app/tests/RemoteClient.h"
#include "app/control/http/ConnectionGate.h"
#include "app/control/http/WebSocketRefusal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

bool waitFor(const std::function<bool()>& cond, int ms = 10000)
{
    return remotetest::waitFor(cond, ms);
}

ConnectionGate::Caps caps(int connections, int perAddress, int perNetwork = 64, int withoutToken = 64)
{
    ConnectionGate::Caps c;
    c.connections = connections;
    c.perAddress = perAddress;
    c.perNetwork = perNetwork;
    c.withoutToken = withoutToken;
    return c;
}

// A gate on a loopback port, and clients that connect to it from given local addresses.
class Gate {
public:
    Gate(const ConnectionGate::Caps& c, const QHostAddress& on) : gate(c)
    {
        listening = gate.listen(on, 0);
        address = on;
        QObject::connect(&gate, &ConnectionGate::admitted, [this](QTcpSocket* socket) { admitted << socket; });
    }
    // A client from this machine's address from, which sends the head of a request at once;
    // true when the gate let it through, false when it refused it (each connection ends in one
    // of the two). A refused client has read the gate's answer and been closed.
    bool connectFrom(const QString& from)
    {
        auto client = std::make_unique<QTcpSocket>();
        QTcpSocket* c = client.get();
        EXPECT_TRUE(c->bind(QHostAddress(from))) << from.toStdString();
        QObject::connect(c, &QTcpSocket::connected, c, [c] { c->write("GET / HTTP/1.1\r\nHost: x\r\n\r\n"); });
        c->connectToHost(address, gate.serverPort());
        const int admittedBefore = admitted.size();
        const int refusedBefore = gate.refusedConnections();
        const auto judged = [&] { return admitted.size() > admittedBefore || gate.refusedConnections() > refusedBefore; };
        EXPECT_TRUE(waitFor(judged))
            << "the connection from " << from.toStdString() << " was neither let through nor turned away";
        const bool through = admitted.size() > admittedBefore;
        if (!through) {
            EXPECT_TRUE(waitFor([c] { return c->state() == QAbstractSocket::UnconnectedState; }))
                << "a connection turned away is closed";
        }
        clients.push_back(std::move(client));
        return through;
    }
    // What the index-th client has read.
    QByteArray heard(int index) { return clients.at(size_t(index))->readAll(); }
    // The client made by the index-th connectFrom was closed by the gate.
    bool closedByServer(int index) const
    {
        return clients.at(size_t(index))->state() == QAbstractSocket::UnconnectedState;
    }
    // The gate's side of the index-th client.
    void settle(int index, ConnectionGate::Standing standing, bool expected = true)
    {
        QTcpSocket* c = clients.at(size_t(index)).get();
        EXPECT_EQ(gate.settle(c->localAddress(), c->localPort(), standing), expected) << index;
    }

    ConnectionGate gate;
    QHostAddress address;
    bool listening = false;
    QList<QPointer<QTcpSocket>> admitted;
    std::vector<std::unique_ptr<QTcpSocket>> clients;
};

class ConnectionGateTest : public ::testing::Test {
protected:
    Gate g{caps(3, 2), QHostAddress(QHostAddress::LocalHost)};
    void SetUp() override { ASSERT_TRUE(g.listening); }
};

const char kInNamespace[] = "TQ_GATE_TEST_IN_NAMESPACE";
// Addresses of one /64, and one of another, put on the private namespace's loopback.
const char* const kNetworkA[] = {"2001:db8:1:2::a", "2001:db8:1:2::b", "2001:db8:1:2::c", "2001:db8:1:2::d"};
const char kNetworkB[] = "2001:db8:1:3::a";

bool inNamespace()
{
    return qEnvironmentVariableIsSet(kInNamespace);
}

// Runs this test program again for the one test in a private network namespace whose loopback
// holds the addresses above; false when the machine gives no such namespace.
bool runInNamespace(const char* testName, QString* why)
{
    QStringList setup = {"ip link set lo up"};
    for (const char* a : kNetworkA)
        setup << QString("ip -6 addr add %1/64 dev lo nodad").arg(a);
    setup << QString("ip -6 addr add %1/64 dev lo nodad").arg(kNetworkB);
    QProcess probe;
    const QStringList unshare = getuid() == 0 ? QStringList{"-n"} : QStringList{"-r", "-n"};
    probe.start("unshare", unshare + QStringList{"--", "sh", "-c", setup.join(" && ")});
    if (!probe.waitForFinished(20000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
        *why = QString::fromLocal8Bit(probe.readAllStandardError()).trimmed();
        return false;
    }
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kInNamespace, "1");
    // No display in there: the gate needs none.
    env.remove("DISPLAY");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.start("unshare", unshare + QStringList{"--", "sh", "-c", setup.join(" && ") + " && exec \"$0\" \"$@\"",
                                                 QCoreApplication::applicationFilePath(),
                                                 QStringLiteral("--gtest_filter=") + testName});
    EXPECT_TRUE(child.waitForStarted(20000));
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished(5000);
        ADD_FAILURE() << "the test in the namespace did not end in time";
        return true;
    }
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << "the test in the namespace failed (its output is above)";
    return true;
}

} // namespace

TEST_F(ConnectionGateTest, ANewcomerIsRefusedAtItsAddressCapAndTakesThePlaceOfTheBusiestAddressInAll)
{
    // Three in all, two from one address.
    EXPECT_TRUE(g.connectFrom("127.0.0.2"));  // 0
    EXPECT_TRUE(g.connectFrom("127.0.0.2"));  // 1
    EXPECT_FALSE(g.connectFrom("127.0.0.2")) << "past the cap of the address";
    EXPECT_TRUE(g.connectFrom("127.0.0.3"));  // 3
    EXPECT_EQ(g.gate.openConnections(), 3);
    EXPECT_EQ(g.gate.refusedConnections(), 1);

    // Full: a newcomer from a fourth address takes the place of the oldest of 127.0.0.2, which
    // holds the most.
    EXPECT_TRUE(g.connectFrom("127.0.0.4"));  // 4
    EXPECT_TRUE(waitFor([this] { return g.closedByServer(0); })) << "the oldest of the busiest address";
    EXPECT_EQ(g.gate.evictedConnections(), 1);
    EXPECT_EQ(g.gate.openConnections(), 3);
    EXPECT_EQ(g.gate.openFrom(QHostAddress("127.0.0.2")), 1);

    // Every address holds one now: a second one from 127.0.0.4 is refused, a first one from yet
    // another address takes the place of the oldest.
    EXPECT_FALSE(g.connectFrom("127.0.0.4"));
    EXPECT_TRUE(g.connectFrom("127.0.0.5"));  // 6
    EXPECT_TRUE(waitFor([this] { return g.closedByServer(1); }));
    EXPECT_EQ(g.gate.evictedConnections(), 2);
    for (int kept : {3, 4, 6})
        EXPECT_FALSE(g.closedByServer(kept)) << kept;

    // A place freed by its client is taken without putting anyone out.
    g.clients.at(3)->disconnectFromHost();
    ASSERT_TRUE(waitFor([this] { return g.gate.openConnections() == 2; }));
    EXPECT_TRUE(g.connectFrom("127.0.0.4"));  // 7
    EXPECT_EQ(g.gate.evictedConnections(), 2);

    // A socket its receiver deletes is no longer counted either.
    delete g.admitted.back().data();
    EXPECT_EQ(g.gate.openConnections(), 2);
    EXPECT_TRUE(g.connectFrom("127.0.0.6"));
    EXPECT_EQ(g.gate.evictedConnections(), 2);
}

TEST_F(ConnectionGateTest, SettledClientsKeepTheirPlaces)
{
    for (const char* from : {"127.0.0.2", "127.0.0.2", "127.0.0.3"})
        ASSERT_TRUE(g.connectFrom(from));
    // The two of 127.0.0.2 are clients the server has taken in.
    g.settle(0, ConnectionGate::Standing::WithToken);
    g.settle(1, ConnectionGate::Standing::WithoutToken);

    // A second one from 127.0.0.3 finds no address holding more that is not settled.
    EXPECT_FALSE(g.connectFrom("127.0.0.3"));
    // One from another address takes the place of 127.0.0.3's, not of the settled two.
    EXPECT_TRUE(g.connectFrom("127.0.0.4"));  // 4
    EXPECT_TRUE(waitFor([this] { return g.closedByServer(2); }));
    EXPECT_FALSE(g.closedByServer(0));
    EXPECT_FALSE(g.closedByServer(1));
    EXPECT_EQ(g.gate.evictedConnections(), 1);

    // All settled: a newcomer is refused.
    g.settle(4, ConnectionGate::Standing::WithToken);
    EXPECT_FALSE(g.connectFrom("127.0.0.5"));
    EXPECT_EQ(g.gate.evictedConnections(), 1);
    EXPECT_EQ(g.gate.openConnections(), 3);
}

// Six places, at most four of them settled without the token: six token-less clients from
// three addresses fill the port, four settle and the other two are refused at their settling,
// so a client with the token takes the place of one still settling and settles; with four
// token-less clients and two with the token settled, a newcomer is refused.
TEST(ConnectionGateCaps, ClientsWithoutTheTokenCannotTakeEveryPlace)
{
    Gate g(caps(6, 2, 6, 4), QHostAddress(QHostAddress::LocalHost));
    ASSERT_TRUE(g.listening);
    for (const char* from : {"127.0.0.2", "127.0.0.2", "127.0.0.3", "127.0.0.3", "127.0.0.4", "127.0.0.4"})
        ASSERT_TRUE(g.connectFrom(from));
    for (int i = 0; i < 4; ++i)
        g.settle(i, ConnectionGate::Standing::WithoutToken);
    g.settle(4, ConnectionGate::Standing::WithoutToken, false);
    g.settle(5, ConnectionGate::Standing::WithoutToken, false);
    EXPECT_EQ(g.gate.settledWithoutToken(), 4);
    EXPECT_EQ(g.gate.openConnections(), 6);

    // The port is full; a client with the token comes from a fifth address.
    EXPECT_TRUE(g.connectFrom("127.0.0.5")); // 6
    EXPECT_TRUE(waitFor([&g] { return g.closedByServer(4); })) << "it took a place still settling";
    g.settle(6, ConnectionGate::Standing::WithToken);
    // The one still settling gives its place to another with the token, and that one settles.
    EXPECT_TRUE(g.connectFrom("127.0.0.6")); // 7
    EXPECT_TRUE(waitFor([&g] { return g.closedByServer(5); }));
    g.settle(7, ConnectionGate::Standing::WithToken);
    for (int kept : {0, 1, 2, 3, 6, 7})
        EXPECT_FALSE(g.closedByServer(kept)) << kept;

    // Every place settled: a newcomer is refused, and told so.
    EXPECT_FALSE(g.connectFrom("127.0.0.7")); // 8
    const QByteArray told = g.heard(8);
    EXPECT_TRUE(told.startsWith("HTTP/1.1 503 ")) << told.constData();
    EXPECT_TRUE(told.contains("holds all the connections it takes (6)")) << told.constData();

    // A token-less client that goes makes room for another without the token.
    g.clients.at(0)->disconnectFromHost();
    ASSERT_TRUE(waitFor([&g] { return g.gate.settledWithoutToken() == 3; }));
    EXPECT_TRUE(g.connectFrom("127.0.0.8")); // 9
    g.settle(9, ConnectionGate::Standing::WithoutToken);
    EXPECT_EQ(g.gate.settledWithoutToken(), 4);
}

// A refused client reads why before the close: a request gets "503 Service Unavailable" with the
// reason as text; on a WebSocket port, a WebSocket handshake is taken and at once closed with
// code 1008 and the reason, which a page reads from its close event.
TEST(ConnectionGateCaps, ARefusedClientReadsWhy)
{
    Gate g(caps(4, 1), QHostAddress(QHostAddress::LocalHost));
    ASSERT_TRUE(g.listening);
    ASSERT_TRUE(g.connectFrom("127.0.0.2"));
    ASSERT_FALSE(g.connectFrom("127.0.0.2"));
    const QByteArray told = g.heard(1);
    EXPECT_TRUE(told.startsWith("HTTP/1.1 503 Service Unavailable\r\n")) << told.constData();
    EXPECT_TRUE(told.endsWith("\r\n\r\ntoo many connections from 127.0.0.2 (1 at most)\n")) << told.constData();

    g.gate.setRefusalAnswer(&WebSocketRefusal::answer);
    QTcpSocket client;
    QByteArray read;
    QObject::connect(&client, &QTcpSocket::readyRead, [&] { read += client.readAll(); });
    ASSERT_TRUE(client.bind(QHostAddress("127.0.0.2")));
    client.connectToHost(QHostAddress::LocalHost, g.gate.serverPort());
    ASSERT_TRUE(waitFor([&] { return client.state() == QAbstractSocket::ConnectedState; }));
    client.write("GET / HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                 "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    ASSERT_TRUE(waitFor([&] { return client.state() == QAbstractSocket::UnconnectedState; }));
    read += client.readAll();
    const int body = read.indexOf("\r\n\r\n") + 4;
    ASSERT_GT(body, 4) << read.constData();
    EXPECT_TRUE(read.startsWith("HTTP/1.1 101 ")) << read.constData();
    // The handshake's example key of the WebSocket standard gives its example answer.
    EXPECT_TRUE(read.contains("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"));
    const QByteArray frame = read.mid(body);
    ASSERT_GE(frame.size(), 4);
    EXPECT_EQ(quint8(frame.at(0)), 0x88) << "one close frame";
    EXPECT_EQ(quint8(frame.at(1)), frame.size() - 2);
    EXPECT_EQ((quint8(frame.at(2)) << 8) | quint8(frame.at(3)), 1008);
    EXPECT_EQ(frame.mid(4), "too many connections from 127.0.0.2 (1 at most)");
    EXPECT_EQ(g.gate.openConnections(), 1);
    EXPECT_TRUE(waitFor([&g] { return g.gate.answeringRefusals() == 0; })) << "the answered connections are gone";
}

TEST(ConnectionGateKeys, AClientCountsByItsWholeAddressAndAnIPv6OneByItsNetworkToo)
{
    const struct {
        const char* a;
        const char* b;
        bool sameAddress;
        bool sameNetwork;
    } cases[] = {
        {"192.0.2.7", "::ffff:192.0.2.7", true, true}, // IPv4 mapped into IPv6 by a server bound to both
        {"192.0.2.7", "192.0.2.8", false, true},         // IPv4 has no network cap
        {"2001:db8:1:2::5", "2001:db8:1:2:aaaa:bbbb:cccc:9", false, true}, // one /64
        {"2001:db8:1:2::5", "2001:db8:1:2:0:0:0:5", true, true},
        {"2001:db8:1:2::5", "2001:db8:1:3::5", false, false},
        {"fe80::1", "fe80::2", false, true}, // every host's link-local network
        {"127.0.0.1", "::1", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const QHostAddress a(c.a), b(c.b);
        EXPECT_FALSE(ConnectionGate::clientKey(a).isEmpty());
        EXPECT_EQ(ConnectionGate::clientKey(a) == ConnectionGate::clientKey(b), c.sameAddress);
        EXPECT_EQ(ConnectionGate::networkKey(a) == ConnectionGate::networkKey(b), c.sameNetwork);
        const bool v4 = a.toIPv4Address() != 0;
        EXPECT_EQ(ConnectionGate::networkKey(a).isEmpty(), v4) << "only IPv6 clients count by a network";
    }
}

// From ::1, the host's own IPv6 loopback: the address's cap, and the reason told.
TEST(ConnectionGateCaps, AnIPv6ClientOnTheLoopbackCountsByItsAddress)
{
    Gate g(caps(8, 2, 4), QHostAddress(QHostAddress::LocalHostIPv6));
    if (!g.listening) {
        std::printf("  no IPv6 loopback here: the keys' test holds the rule\n");
        return;
    }
    EXPECT_TRUE(g.connectFrom("::1"));
    EXPECT_TRUE(g.connectFrom("::1"));
    EXPECT_FALSE(g.connectFrom("::1"));
    EXPECT_TRUE(g.heard(2).contains("too many connections from ::1 (2 at most)"));
    EXPECT_EQ(g.gate.openFrom(QHostAddress("::1")), 2);
    EXPECT_EQ(g.gate.openFromNetwork(QHostAddress("::1")), 2);
}

// Hosts of one IPv6 network (addresses of one /64 on the loopback of a private namespace): each
// address holds its own two places, the network five in all, past which a newcomer of the
// network takes the place of one still settling of the network's busiest address, or is refused
// when every connection of the network is settled; another network's client still gets in.
TEST(ConnectionGateCaps, IPv6ClientsCountByTheirAddressWithALargerCapForTheirNetwork)
{
    if (!inNamespace()) {
        QString why;
        if (!runInNamespace("ConnectionGateCaps.IPv6ClientsCountByTheirAddressWithALargerCapForTheirNetwork", &why))
            std::printf("  no private network namespace here (%s): the keys' test holds the rule\n", qPrintable(why));
        return;
    }
    Gate g(caps(8, 2, 5), QHostAddress(QHostAddress::LocalHostIPv6));
    ASSERT_TRUE(g.listening);
    const QString a = kNetworkA[0], b = kNetworkA[1], c = kNetworkA[2], d = kNetworkA[3];
    EXPECT_TRUE(g.connectFrom(a));  // 0
    EXPECT_TRUE(g.connectFrom(a));  // 1
    EXPECT_FALSE(g.connectFrom(a)) << "past the cap of the address";
    EXPECT_TRUE(g.heard(2).contains(QString("too many connections from %1 (2 at most)").arg(a).toUtf8()));
    // Other hosts of the network are not counted with it.
    EXPECT_TRUE(g.connectFrom(b));  // 3
    EXPECT_TRUE(g.connectFrom(b));  // 4
    EXPECT_TRUE(g.connectFrom(c));  // 5
    EXPECT_EQ(g.gate.openFromNetwork(QHostAddress(a)), 5);
    EXPECT_EQ(g.gate.openFrom(QHostAddress(b)), 2);

    // The network is full: a newcomer from it takes the place of the oldest of its busiest
    // address.
    EXPECT_TRUE(g.connectFrom(d));  // 6
    EXPECT_TRUE(waitFor([&g] { return g.closedByServer(0); }));
    EXPECT_EQ(g.gate.openFromNetwork(QHostAddress(a)), 5);
    EXPECT_EQ(g.gate.evictedConnections(), 1);

    // Every connection of the network settled: the next one of it is refused and told why.
    for (int i : {1, 3, 4, 5, 6})
        g.settle(i, ConnectionGate::Standing::WithToken);
    EXPECT_FALSE(g.connectFrom(d));  // 7
    EXPECT_TRUE(g.heard(7).contains("too many connections from 2001:db8:1:2::/64 (5 at most)")) << "network";
    // Another network, and ::1, still get in.
    EXPECT_TRUE(g.connectFrom(kNetworkB));
    EXPECT_TRUE(g.connectFrom("::1"));
    EXPECT_EQ(g.gate.openConnections(), 7);
}
