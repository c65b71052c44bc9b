// The remote control's listening ports hold connections up to a cap in all and a cap per
// client address: past the cap of its address a connection is closed at once; past the cap in
// all a newcomer takes the place of the oldest connection of the busiest address, unless no
// address holds more than the newcomer's or the server has settled those connections; a place
// is free again as soon as its connection has gone. Clients count by their IPv4 address or
// their IPv6 /64 network. Clients come from several of this machine's loopback addresses.

#include "app/control/http/ConnectionGate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

bool waitFor(const std::function<bool()>& cond, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!cond() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return cond();
}

class ConnectionGateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gate.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&gate, &ConnectionGate::admitted, [this](QTcpSocket* socket) { admitted << socket; });
    }
    // A client from this machine's address from; true when the gate let it through, false when
    // it closed it at once (each connection ends in one of the two).
    bool connectFrom(const char* from)
    {
        auto client = std::make_unique<QTcpSocket>();
        client->bind(QHostAddress(from));
        client->connectToHost(QHostAddress::LocalHost, gate.serverPort());
        const int admittedBefore = admitted.size();
        const int refusedBefore = gate.refusedConnections();
        EXPECT_TRUE(waitFor([&] { return admitted.size() > admittedBefore || gate.refusedConnections() > refusedBefore; }))
            << "the connection from " << from << " was neither let through nor turned away";
        const bool through = admitted.size() > admittedBefore;
        if (!through)
            EXPECT_TRUE(waitFor([&client] { return client->state() == QAbstractSocket::UnconnectedState; }))
                << "a connection turned away is closed";
        clients.push_back(std::move(client));
        return through;
    }

    // The client made by the index-th connectFrom was closed by the gate.
    bool closedByServer(int index) const
    {
        return clients.at(size_t(index))->state() == QAbstractSocket::UnconnectedState;
    }

    ConnectionGate gate{3, 2};
    QList<QPointer<QTcpSocket>> admitted;
    std::vector<std::unique_ptr<QTcpSocket>> clients;
};

} // namespace

TEST_F(ConnectionGateTest, ANewcomerIsRefusedAtItsAddressCapAndTakesThePlaceOfTheBusiestAddressInAll)
{
    // Three in all, two from one address.
    EXPECT_TRUE(connectFrom("127.0.0.2"));  // 0
    EXPECT_TRUE(connectFrom("127.0.0.2"));  // 1
    EXPECT_FALSE(connectFrom("127.0.0.2")) << "past the cap of the address";
    EXPECT_TRUE(connectFrom("127.0.0.3"));  // 3
    EXPECT_EQ(gate.openConnections(), 3);
    EXPECT_EQ(gate.refusedConnections(), 1);

    // Full: a newcomer from a fourth address takes the place of the oldest of 127.0.0.2, which
    // holds the most.
    EXPECT_TRUE(connectFrom("127.0.0.4"));  // 4
    EXPECT_TRUE(waitFor([this] { return closedByServer(0); })) << "the oldest of the busiest address";
    EXPECT_EQ(gate.evictedConnections(), 1);
    EXPECT_EQ(gate.openConnections(), 3);
    EXPECT_EQ(gate.openFrom(QHostAddress("127.0.0.2")), 1);

    // Every address holds one now: a second one from 127.0.0.4 is refused, a first one from yet
    // another address takes the place of the oldest.
    EXPECT_FALSE(connectFrom("127.0.0.4"));
    EXPECT_TRUE(connectFrom("127.0.0.5"));  // 6
    EXPECT_TRUE(waitFor([this] { return closedByServer(1); }));
    EXPECT_EQ(gate.evictedConnections(), 2);
    for (int kept : {3, 4, 6})
        EXPECT_FALSE(closedByServer(kept)) << kept;

    // A place freed by its client is taken without putting anyone out.
    clients.at(3)->disconnectFromHost();
    ASSERT_TRUE(waitFor([this] { return gate.openConnections() == 2; }));
    EXPECT_TRUE(connectFrom("127.0.0.4"));  // 7
    EXPECT_EQ(gate.evictedConnections(), 2);

    // A socket its receiver deletes is no longer counted either.
    delete admitted.back().data();
    EXPECT_EQ(gate.openConnections(), 2);
    EXPECT_TRUE(connectFrom("127.0.0.6"));
    EXPECT_EQ(gate.evictedConnections(), 2);
}

TEST_F(ConnectionGateTest, SettledClientsKeepTheirPlaces)
{
    for (const char* from : {"127.0.0.2", "127.0.0.2", "127.0.0.3"})
        ASSERT_TRUE(connectFrom(from));
    // The two of 127.0.0.2 are clients the server has taken in.
    for (size_t i : {0u, 1u})
        gate.settle(clients.at(i)->localAddress(), clients.at(i)->localPort());

    // A second one from 127.0.0.3 finds no address holding more that is not settled.
    EXPECT_FALSE(connectFrom("127.0.0.3"));
    // One from another address takes the place of 127.0.0.3's, not of the settled two.
    EXPECT_TRUE(connectFrom("127.0.0.4"));  // 4
    EXPECT_TRUE(waitFor([this] { return closedByServer(2); }));
    EXPECT_FALSE(closedByServer(0));
    EXPECT_FALSE(closedByServer(1));
    EXPECT_EQ(gate.evictedConnections(), 1);

    // All settled: a newcomer is refused.
    gate.settle(clients.at(4)->localAddress(), clients.at(4)->localPort());
    EXPECT_FALSE(connectFrom("127.0.0.5"));
    EXPECT_EQ(gate.evictedConnections(), 1);
    EXPECT_EQ(gate.openConnections(), 3);
}

TEST(ConnectionGate, AClientCountsByItsIPv4AddressOrItsIPv6Network)
{
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"192.0.2.7", "::ffff:192.0.2.7", true}, // IPv4 mapped into IPv6 by a server bound to both
        {"192.0.2.7", "192.0.2.8", false},
        {"2001:db8:1:2::5", "2001:db8:1:2:aaaa:bbbb:cccc:9", true}, // one /64
        {"2001:db8:1:2::5", "2001:db8:1:3::5", false},
        {"127.0.0.1", "::1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const QByteArray a = ConnectionGate::clientKey(QHostAddress(c.a));
        const QByteArray b = ConnectionGate::clientKey(QHostAddress(c.b));
        EXPECT_FALSE(a.isEmpty());
        EXPECT_EQ(a == b, c.same);
    }
}
