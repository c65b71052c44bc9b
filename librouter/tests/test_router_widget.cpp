// The router panel worked as the operator works it, against scripted routers on loopback
// ports found through the settings list: discovery, the numbered lists, routing by clicks,
// pushed changes, "None", routers that send garbage, and the panel without discovery.
#include "FakeRouter.h"
#include "librouter/backend/VideohubDiscovery.h"
#include "librouter/hub/Videohub.h"
#include "librouter/widget/VideohubWidget.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "testsupport/EventWait.h"
#include "testsupport/LogCapture.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using tqtest::LogCapture;
using tqtest::pumpUntil;

namespace {

// Settings of this test program only, with the routers to look for.
struct RouterSettings {
    explicit RouterSettings(const QStringList& addresses)
    {
        // dir is a member, so it exists before this body runs. setPath must come before the
        // QSettings object that writes, or the value would land in the user's own settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QSettings().setValue("videohubAddresses", addresses);
    }
    ~RouterSettings() { QSettings().remove("videohubAddresses"); }
    QTemporaryDir dir;
};

// The ASSERT leaves only this helper, so the calling test goes on after a missing row.
void click(ListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    ASSERT_NE(item, nullptr);
    // A row scrolled out of sight has its centre outside the viewport, and the click would miss
    // it.
    list->scrollToItem(item);
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Gives pixels to compare, since the rows carry no text and show their number only in the icon.
QImage iconImage(ListWidget* list, int row)
{
    return list->item(row)->icon().pixmap(VideohubWidget::kIconWidth, VideohubWidget::kIconHeight).toImage();
}

} // namespace

// Follows one router from discovery to "None". The router lives on this thread too, so it answers
// only while events are pumped.
TEST(RouterWidget, DiscoveredRouterFillsTheListsAndClicksRouteIt)
{
    FakeRouter router(12, 4);
    // Set before the widget exists, because the router writes its dump when a client connects.
    router.routes = {2, 5, 7, 11};
    RouterSettings settings({"127.0.0.1:" + QString::number(router.port())});
    LogCapture log;
    VideohubWidget widget;
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    ComboBox* combo = widget.videohubList();
    ListWidget* src = widget.srcList();
    ListWidget* dst = widget.dstList();
    EXPECT_EQ(widget.size(), QSize(1032, 242));
    EXPECT_EQ(src->iconSize(), QSize(74, 60));

    // The first router found adds two rows, "None" and its own, and selecting row 1 starts the
    // connection.
    ASSERT_TRUE(pumpUntil([&] { return combo->count() == 2; })) << qPrintable(LogCapture::all());
    EXPECT_EQ(combo->itemText(0), "None");
    EXPECT_EQ(combo->itemText(1), "Studio Router");
    EXPECT_EQ(combo->currentIndex(), 1);
    const VideohubInfo info = combo->itemData(1).value<VideohubInfo>();
    EXPECT_EQ(info.url, "http://127.0.0.1");

    ASSERT_TRUE(pumpUntil([&] { return widget.states().size() == 4; })) << qPrintable(LogCapture::all());
    EXPECT_EQ(src->count(), 12);
    EXPECT_EQ(dst->count(), 4);
    EXPECT_EQ(dst->currentRow(), 0);
    EXPECT_TRUE(LogCapture::has(QtInfoMsg, "DEVICE INFO 12 4"));
    EXPECT_TRUE(src->item(0)->text().isEmpty());
    EXPECT_NE(iconImage(src, 0), iconImage(src, 1)) << "each icon shows its own number";
    // Both lists number from 1 with the same fill, so equal rows look the same.
    EXPECT_EQ(iconImage(src, 3), iconImage(dst, 3));
    // The dump: output 0 is fed by input 2, so that source is selected; output details kept.
    EXPECT_EQ(src->currentRow(), 2);
    const QList<VideohubState> states = widget.states();
    EXPECT_EQ(states[1].input, 5);
    EXPECT_EQ(states[1].lockState, "Owned");
    EXPECT_EQ(states[1].hardwareType, "Optical");
    EXPECT_EQ(states[2].lockState, "Locked");
    EXPECT_EQ(states[2].hardwareType, "Unplugged");
    EXPECT_EQ(states[3].hardwareType, "BNC");
    EXPECT_EQ(states[3].portLabel, "Monitor 4");

    // Destination 2 shows its source without sending anything.
    click(dst, 1);
    EXPECT_EQ(dst->currentRow(), 1);
    EXPECT_EQ(src->currentRow(), 5);
    // Source 3 on destination 1 routes input 2 to output 0.
    click(dst, 0);
    EXPECT_EQ(src->currentRow(), 2);
    // A click on the current row changes nothing and sends nothing. Input 2 is already current, so
    // row 3 goes first and row 2 after it.
    click(src, 3);
    ASSERT_TRUE(pumpUntil([&] { return router.received.contains("VIDEO OUTPUT ROUTING:\n0 3\n\n"); }))
        << router.received.constData();
    // The widget's states change when the router reports the route, not on the click.
    ASSERT_TRUE(pumpUntil([&] { return widget.states()[0].input == 3; }));
    // Emptied so the exact comparison below sees the next request alone.
    router.received.clear();
    click(src, 2);
    ASSERT_TRUE(pumpUntil([&] { return router.received == "VIDEO OUTPUT ROUTING:\n0 2\n\n"; })) << router.received.constData();
    ASSERT_TRUE(pumpUntil([&] { return widget.states()[0].input == 2; }));

    // Pushed changes: the shown output moves the source selection; another output only the cache.
    router.received.clear();
    router.push("VIDEO OUTPUT ROUTING:\n0 9\n\n");
    ASSERT_TRUE(pumpUntil([&] { return src->currentRow() == 9; }));
    router.push("VIDEO OUTPUT ROUTING:\n3 1\n\n");
    ASSERT_TRUE(pumpUntil([&] { return widget.states()[3].input == 1; }));
    EXPECT_EQ(src->currentRow(), 9);
    // Gives a wrongly sent request time to reach the router before the check.
    QTest::qWait(50);
    EXPECT_TRUE(router.received.isEmpty()) << "selections made for router events send nothing back";

    // "None" disconnects and clears both lists.
    combo->setCurrentIndex(0);
    EXPECT_EQ(src->count(), 0);
    EXPECT_EQ(dst->count(), 0);
    EXPECT_TRUE(widget.states().isEmpty());
    EXPECT_FALSE(widget.videohub()->isConnected());
    EXPECT_TRUE(pumpUntil([&] { return router.clientCount() == 0; }));
    router.push("VIDEO OUTPUT ROUTING:\n0 1\n\n");
    QTest::qWait(50);
    EXPECT_EQ(src->count(), 0);
    EXPECT_TRUE(widget.videohub()->setRoute(kVideoOutputPort, 0, 1)) << "without a router nothing is sent";
}

TEST(RouterWidget, ASecondRouterIsAppendedAndTheFirstStaysConnected)
{
    FakeRouter first(4, 2, "Router A");
    // connectHub is given a host without a port, so the two routers need different loopback
    // addresses to be told apart.
    FakeRouter second(8, 8, "Router B", QHostAddress("127.0.0.2"));
    RouterSettings settings({"127.0.0.1:" + QString::number(first.port()), "127.0.0.2:" + QString::number(second.port()),
                             "bad entry", "127.0.0.1:0"});
    VideohubWidget widget;
    ComboBox* combo = widget.videohubList();
    // Three rows: "None" and the two valid entries; the last two settings entries are rejected as
    // addresses.
    ASSERT_TRUE(pumpUntil([&] { return combo->count() == 3; }));
    EXPECT_EQ(combo->currentIndex(), 1);
    // Either router may be found first, so the test goes by the name in row 1 from here on.
    const QString connectedName = combo->itemText(1);
    FakeRouter& connected = connectedName == "Router A" ? first : second;
    FakeRouter& other = connectedName == "Router A" ? second : first;
    ASSERT_TRUE(pumpUntil([&] { return widget.states().size() == (connectedName == "Router A" ? 2 : 8); }));
    EXPECT_EQ(connected.clientCount(), 1);
    // Appending the second router selects row 1 again, which is no change and so starts no
    // connection.
    EXPECT_EQ(other.clientCount(), 0) << "only the first router is connected";

    // Switching routers takes "None" in between; the second then connects on its own port.
    combo->setCurrentIndex(0);
    combo->setCurrentIndex(2);
    ASSERT_TRUE(pumpUntil([&] { return widget.states().size() == (connectedName == "Router A" ? 8 : 2); }));
    EXPECT_TRUE(pumpUntil([&] { return connected.clientCount() == 0 && other.clientCount() == 1; }));
}

TEST(RouterWidget, GarbageFromTheRouterIsIgnored)
{
    FakeRouter router(3, 2, "Noisy");
    // Of these routing lines only "0 1" is usable: with 3 inputs and 2 outputs, 77 and 5 are out
    // of range, and -1 and x are no index.
    QByteArray noise = "PROTOCOL PREAMBLE:\nVersion: 9\n\nVIDEOHUB DEVICE:\nFriendly name: Noisy\nVideo inputs: 3\n"
                       "Video outputs: 2\n\nSOMETHING NEW:\nwhatever\n\nVIDEO OUTPUT ROUTING:\n0 1\n1 77\n5 0\n-1 0\nx y\n";
    // The z line passes the line bound, and the new output count exceeds kMaxPorts; the lists must
    // keep 3 and 2 rows.
    noise += "0 " + QByteArray(100000, 'z') + "\n\nEND PRELUDE:\n\nVIDEOHUB DEVICE:\nVideo outputs: 999999999\n\n";
    // Comes last, so once output 1 shows input 2 everything before it has been read.
    noise += "VIDEO OUTPUT ROUTING:\n1 2\n\n";
    router.greeting = &noise;
    RouterSettings settings({"127.0.0.1:" + QString::number(router.port())});
    VideohubWidget widget;
    ASSERT_TRUE(pumpUntil([&] { return widget.states().size() == 2 && widget.states()[1].input == 2; }));
    EXPECT_EQ(widget.srcList()->count(), 3);
    EXPECT_EQ(widget.dstList()->count(), 2);
    EXPECT_EQ(widget.states()[0].input, 1);
    EXPECT_EQ(widget.srcList()->currentRow(), 1);
}

TEST(RouterWidget, WithoutDiscoveryThePanelStaysEmpty)
{
    // The factory is static, so it also reaches the Videohub the widget makes for itself.
    Videohub::setDiscoveryFactory([]() -> VideohubDiscovery* { return nullptr; });
    LogCapture log;
    {
        Videohub hub;
        EXPECT_FALSE(hub.initialize());
        EXPECT_TRUE(LogCapture::has(QtDebugMsg, "Unable to obtain an IVideohubDiscovery instance."));
        EXPECT_FALSE(hub.connectHub("127.0.0.1"));
        EXPECT_TRUE(hub.setRoute(kVideoOutputPort, 0, 0));
        EXPECT_TRUE(hub.disconnectHub());

        VideohubWidget widget;
        QTest::qWait(50);
        // Even "None" is missing, since deviceChanged adds it with the first router found.
        EXPECT_EQ(widget.videohubList()->count(), 0);
        EXPECT_EQ(widget.srcList()->count(), 0);
        EXPECT_EQ(widget.dstList()->count(), 0);
    }
    // Comes after the inner scope has destroyed the hub and the widget; left in place, the null
    // factory would reach later tests.
    Videohub::setDiscoveryFactory(nullptr);
}
