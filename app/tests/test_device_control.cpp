// Device control in the running program: the VIDEO HUB tab routes a router found through the
// settings, and the dispatcher's tally states reach a tally light once a tally server exists.
#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaManager.h"
#include "app/macro/MacroManager.h"
#include "app/project/ProjectManager.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/ProjectWindow.h"
#include "app/window/Ui_WindowManager.h"
#include "app/window/WindowManager.h"
#include "librouter/tests/FakeRouter.h"
#include "librouter/widget/VideohubWidget.h"
#include "libtally/server/TallyManager.h"
#include "libtally/tests/TallyTestPort.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "testsupport/EventWait.h"

#include <QSettings>
#include <QTabBar>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using apptest::ControlTest;
using apptest::TempHome;
using tqtest::pumpUntil;

TEST_F(ControlTest, TallyLightsHearProgramAndPreviewOnceATallyServerRuns)
{
    // Also shows that a source can be set while no TallyManager exists.
    v(CommandType::SwitcherSelectPgm)->setValue(QString("CAM 2")); // no server yet: nothing to reach
    const quint16 port = tallytest::useFreeTallyPort();
    auto tally = std::make_unique<TallyManager>();
    QTcpSocket light;
    light.connectToHost(QHostAddress::LocalHost, port);
    QByteArray got;
    // Counts the complete lines received so far; it refers to got, so clearing got starts the
    // count again.
    auto lines = [&] { return got.count("\r\n"); };
    // Takes in the three lines sent on connecting, so that after the clear the buffer holds tally
    // changes alone.
    ASSERT_TRUE(pumpUntil([&] {
        got += light.readAll();
        return lines() >= 3;
    }));
    got.clear();

    v(CommandType::SwitcherSelectPvw)->setValue(QString("CAM 1"));
    v(CommandType::SwitcherSelectPgm)->setValue(QString("CAM 3"));
    // One digit per camera, 24 in all: CAM 1 is in preview (2), CAM 2 is off (0) and CAM 3 is in
    // program (1), followed by 21 zeros. The two changes may arrive as separate lines, hence
    // contains().
    ASSERT_TRUE(pumpUntil([&] {
        got += light.readAll();
        return got.contains("TALLY OK 201" + QByteArray(21, '0') + "\r\n");
    })) << got.constData();
    // A source that is no input slot lights nothing for program.
    v(CommandType::SwitcherSelectPgm)->setValue(QString("M/E 1"));
    // CAM 1 is still in preview, so its 2 stays while the 1 of CAM 3 goes out. endsWith() makes
    // this the latest state and not an earlier line.
    ASSERT_TRUE(pumpUntil([&] {
        got += light.readAll();
        return got.endsWith("TALLY OK 2" + QByteArray(23, '0') + "\r\n");
    })) << got.constData();

    QSettings().setValue("tallyLights", false);
    got.clear();
    v(CommandType::SwitcherSelectPgm)->setValue(QString("CAM 4"));
    // That nothing arrives can be shown only by running the event loop for a while.
    QTest::qWait(50);
    got += light.readAll();
    EXPECT_TRUE(got.isEmpty()) << "tally lights turned off in the settings";
    // The server has to clear the static instance pointer when it goes, or later tests would reach
    // a deleted object.
    tally.reset();
    EXPECT_EQ(TallyManager::m_instance, nullptr);
    qunsetenv("TQ_TALLY_PORT");
}

TEST(DeviceControlWindow, TheVideoHubTabRoutesTheRouterOfTheSettings)
{
    TempHome home;
    FakeRouter router(12, 4, "Stage Router");
    // Stored before the window is built, so that the address is there when the tab looks for
    // routers.
    QSettings().setValue("videohubAddresses", QStringList{"127.0.0.1:" + QString::number(router.port())});
    ProjectManager manager;
    WindowManager* window = nullptr;
    // A fatal failure inside a helper only returns from the helper. This ends the test too, before
    // the null window is used.
    ASSERT_NO_FATAL_FAILURE(apptest::showProjectWindow(window));

    TabWidget* tabs = window->form()->media1Tab;
    const int hubTab = 2;
    ASSERT_EQ(tabs->tabText(hubTab), "VIDEO HUB");
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(hubTab).center());
    ASSERT_EQ(tabs->currentIndex(), hubTab);
    auto* hub = tabs->widget(hubTab)->findChild<VideohubWidget*>("videohubWidget");
    ASSERT_NE(hub, nullptr);
    // The lists fill while the event loop handles the router's answers, so both the 12 inputs and
    // the 4 outputs are waited for.
    ASSERT_TRUE(pumpUntil([&] { return hub->srcList()->count() == 12 && hub->states().size() == 4; }));
    EXPECT_EQ(hub->videohubList()->currentText(), "Stage Router");
    EXPECT_EQ(hub->dstList()->count(), 4);

    // Destination 2, then source 3: output 1 takes input 2.
    for (auto [list, row] : {std::pair<ListWidget*, int>{hub->dstList(), 1}, {hub->srcList(), 2}}) {
        QListWidgetItem* item = list->item(row);
        // A row outside the visible part would have its rectangle outside the viewport, and the
        // click would miss it.
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
    }
    // The protocol counts from 0, so rows 1 and 2 are sent as they are, and an empty line ends the
    // block.
    ASSERT_TRUE(pumpUntil([&] { return router.received.contains("VIDEO OUTPUT ROUTING:\n1 2\n\n"); }))
        << router.received.constData();
    // Checks both ends: the router has switched, and the widget shows the new route.
    EXPECT_TRUE(pumpUntil([&] { return router.routes[1] == 2 && hub->states()[1].input == 2; }));
}
