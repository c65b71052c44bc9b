#include "FakeRelay.h"

#include "librtcpeer/signalling/SocketIoClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

bool waitFor(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return done();
}

} // namespace

// Open, join, heartbeat answered, events both ways; after the server goes away and comes back
// (every connection cut) the client joins again; a server that stops pinging is left and rejoined.
TEST(SocketIoClient, JoinsHeartbeatsAndJoinsAgainAfterARestart)
{
    auto relay = std::make_unique<FakeRelay>(200, 200);
    ASSERT_TRUE(relay->listen());
    const QString url = relay->url();

    SocketIoClient a, b;
    std::atomic<int> readyA{0};
    QString offerSeenByB;
    QMutex m;
    for (SocketIoClient* c : {&a, &b}) {
        c->setReconnectDelays(100, 300);
        c->setOpenListener([c] { c->emitEvent("join", QJsonArray{"room-1"}); });
    }
    a.on("ready", [&](const QJsonArray&) { ++readyA; });
    b.on("offer", [&](const QJsonArray& args) {
        QMutexLocker lock(&m);
        offerSeenByB = args.at(0).toString();
    });
    a.connectTo(url);
    b.connectTo(url);
    ASSERT_TRUE(waitFor([&] { return readyA.load() == 1; }));
    a.emitEvent("offer", QJsonArray{"{\"type\":\"offer\"}\n", "room-1"});
    ASSERT_TRUE(waitFor([&] {
        QMutexLocker lock(&m);
        return !offerSeenByB.isEmpty();
    }));
    EXPECT_EQ(offerSeenByB, "{\"type\":\"offer\"}\n");
    ASSERT_TRUE(waitFor([&] { return relay->pongs() >= 4; }));

    // Every connection cut, as by a restart: both open again, join again, and the room is
    // ready again.
    relay->dropClients();
    ASSERT_TRUE(waitFor([&] { return readyA.load() == 2; }));
    EXPECT_EQ(relay->joins(), 4);
    EXPECT_GE(a.openCount(), 2);

    // A server that stops pinging: the client gives up on it and connects again.
    relay->setPinging(false);
    ASSERT_TRUE(waitFor([&] { return a.openCount() >= 3; }));
}
