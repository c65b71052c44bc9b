// The router object without its panel: one router at a time, a router without outputs, new
// port counts, and nothing from a router once it was let go.
#include "FakeRouter.h"
#include "librouter/hub/Videohub.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct HubSettings {
    explicit HubSettings(const QStringList& addresses)
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QSettings().setValue("videohubAddresses", addresses);
    }
    QTemporaryDir dir;
};

using Counts = void (Videohub::*)(int, int);
using Entries = void (Videohub::*)(QList<VideohubState>);
using Entry = void (Videohub::*)(VideohubState);

} // namespace

TEST(RouterHub, OneRouterAtATimeAndNothingFromOneLetGo)
{
    FakeRouter router(4, 0, "Empty Router");
    HubSettings settings({"127.0.0.1:" + QString::number(router.port())});
    Videohub hub;
    QSignalSpy found(&hub, &Videohub::deviceChange);
    QSignalSpy counts(&hub, static_cast<Counts>(&Videohub::stateChange));
    QSignalSpy entries(&hub, static_cast<Entries>(&Videohub::stateChange));
    QSignalSpy entry(&hub, static_cast<Entry>(&Videohub::stateChange));
    ASSERT_TRUE(hub.initialize());
    ASSERT_TRUE(found.wait(5000));
    EXPECT_EQ(found.at(0).at(0).toInt(), 1);
    EXPECT_EQ(found.at(0).at(1).toString(), "Empty Router");
    EXPECT_EQ(found.at(0).at(2).toString(), "127.0.0.1");

    EXPECT_TRUE(hub.connectHub("127.0.0.1"));
    EXPECT_TRUE(hub.connectHub("127.0.0.1")) << "a second connect keeps the first router";
    ASSERT_TRUE(entries.wait(5000));
    EXPECT_EQ(router.connections, 2) << "the name probe, then one connection";
    ASSERT_EQ(counts.size(), 1);
    EXPECT_EQ(counts.at(0).at(0).toInt(), 4);
    EXPECT_EQ(counts.at(0).at(1).toInt(), 0);
    EXPECT_TRUE(entries.at(0).at(0).value<QList<VideohubState>>().isEmpty()) << "no outputs: an empty list";

    // A route for an output the router does not have is ignored.
    router.push("VIDEO OUTPUT ROUTING:\n0 1\n\n");
    QTest::qWait(50);
    EXPECT_EQ(entry.size(), 0);

    // New port counts are reported again; once the router is let go nothing more comes.
    router.push("VIDEOHUB DEVICE:\nVideo inputs: 8\nVideo outputs: 2\n\n");
    QTest::qWait(50);
    ASSERT_EQ(counts.size(), 2);
    EXPECT_TRUE(hub.disconnectHub());
    EXPECT_FALSE(hub.isConnected());
    EXPECT_TRUE(hub.setRoute(kVideoOutputPort, 0, 0));
    QTest::qWait(50);
    EXPECT_EQ(counts.size(), 2);
}
