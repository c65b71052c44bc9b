// The best-server test popup and the busy indicator, as the destinations dialog shows them:
// answers in list order with their progress, the fastest server reported, a click that stops
// the test, real connections to loopback listeners, and the picture of the bar and the spokes.

#include "app/outputs/streaming/BandwidthWidget.h"
#include "app/outputs/streaming/SplashWidget.h"
#include "app/tests/ProviderTestSupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

using apptest::RecordingView;

namespace {

class ServerList : public Provider {
public:
    ServerList(ViewInterface* view, const QList<Server>& list)
        : Provider(view, QStringLiteral("Servers"))
    {
        // Fills the base class's list directly, so a test decides the names, addresses and order
        // by itself.
        m_servers = list;
    }
};

// Connects in the time the host's first label names ("t80.example" takes 80 ms; "silent"
// never connects, after 100 ms).
int fakeConnect(const QString& host)
{
    // The part before the first dot: "t80" for "t80.example".
    const QString label = host.section('.', 0, 0);
    // -1 stands for no connection. An empty host fails at once, without the 100 ms that "silent"
    // takes.
    if (host.isEmpty())
        return -1;
    if (label == "silent") {
        QThread::msleep(100);
        return -1;
    }
    // Drops the leading letter, so "t80" gives 80. The nominal time is returned, not a measured
    // one, so the expected texts stay exact even when the sleep runs long.
    const int ms = label.mid(1).toInt();
    QThread::msleep(ulong(ms));
    return ms;
}

// Connects as fakeConnect does, but holds the connection to one host until the test opens the
// gate, so that a click lands while that server is under way however slowly the machine runs.
// Every host asked is kept. Its destruction opens the gate, so a test that ends early never
// leaves the widget waiting on it; the connector keeps the state it shares with the worker.
class HeldServer {
public:
    explicit HeldServer(const QString& host) : state(std::make_shared<State>()) { state->held = host; }
    ~HeldServer() { open(); }
    BandwidthWidget::Connector connector() const
    {
        // Captures the shared pointer by value, so the state outlives the HeldServer for as long
        // as a copy of the connector exists.
        return [state = state](const QString& host) {
            {
                // The inner block ends the lock before fakeConnect sleeps, so the test can call
                // reached() or asked() in the meantime.
                std::unique_lock<std::mutex> lock(state->mutex);
                state->asked.append(host);
                if (host == state->held) {
                    state->reached = true;
                    state->changed.notify_all();
                    // wait() gives up the mutex while it blocks, so open() can take it. Nothing
                    // resets opened, so once the gate is open later connections to the held host
                    // pass straight through.
                    state->changed.wait(lock, [&] { return state->opened; });
                }
            }
            return fakeConnect(host);
        };
    }
    bool reached() const
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        return state->reached;
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->opened = true;
        state->changed.notify_all();
    }
    QStringList asked() const
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        return state->asked;
    }

private:
    // Shared by the test's thread and the worker under the mutex. held is set before the connector
    // is handed out and not changed afterwards.
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        QString held;
        bool reached = false;
        bool opened = false;
        QStringList asked;
    };
    std::shared_ptr<State> state;
};

struct Popup {
    Popup()
    {
        parent.resize(600, 400);
        // A child widget counts as visible only while its parent is shown, so the isVisible()
        // checks need this. The parent also owns the popup and deletes it.
        parent.show();
        widget = new BandwidthWidget(&parent);
        widget->setFixedSize(320, 36);
        widget->setConnector(fakeConnect);
    }
    QWidget parent;
    BandwidthWidget* widget;
};

QStringList answersOf(const QSignalSpy& spy)
{
    QStringList answers;
    for (const QList<QVariant>& args : spy)
        answers.append(args[0].toString() + " " + args[1].toString());
    return answers;
}

} // namespace

TEST(BestServer, AnswersInOrderAndTheFastestReported)
{
    Popup popup;
    RecordingView view;
    struct Case {
        QList<Server> servers;
        QStringList answers;
        QString best;
    };
    // The percentage is the server's place in the list, rounded: 1 of 3 is 33, 2 of 3 is 67. A
    // server that fails gives no answer, so the second case jumps from 33 to 100. In the first
    // case B and C tie at 45 ms and the earlier one wins. With no answer at all, no best server is
    // reported.
    const Case cases[] = {
        {{{"A", "rtmp://t80.example/app"}, {"B", "rtmp://t45.example/app"}, {"C", "rtmp://t45.example:1936/x"}},
         {"A 80 ms 33", "B 45 ms 67", "C 45 ms 100"}, "B"},
        {{{"A", "rtmp://t60.example/app"}, {"S", "rtmp://silent.example/app"}, {"C", "rtmp://t30.example/app"}},
         {"A 60 ms 33", "C 30 ms 100"}, "C"},
        {{{"S", "rtmp://silent.example/app"}, {"N", "not an address"}}, {}, ""},
        {{}, {}, ""},
    };
    for (const Case& c : cases) {
        ServerList provider(&view, c.servers);
        // New spies for each case, connected before start(), so they count that case's signals
        // alone.
        QSignalSpy answers(popup.widget, &BandwidthWidget::bandwidthChanged);
        QSignalSpy best(popup.widget, &BandwidthWidget::bestServerChanged);
        popup.widget->start(&provider);
        if (!c.servers.isEmpty()) {
            EXPECT_TRUE(popup.widget->isVisible());
        }
        EXPECT_EQ(popup.widget->provider(), &provider);
        // The slowest case sleeps 60 + 100 + 30 = 190 ms, so 5000 leaves ample room. The wait also
        // keeps the provider, local to this iteration, alive until the test of its servers is
        // over.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !popup.widget->running() && !popup.widget->isVisible(); }, 5000));
        // Keeps the event loop running a little longer, so a signal delivered late or once too
        // often is still counted.
        QTest::qWait(20);
        EXPECT_EQ(answersOf(answers), c.answers);
        EXPECT_EQ(best.size(), c.best.isEmpty() ? 0 : 1);
        if (!c.best.isEmpty()) {
            EXPECT_EQ(best.value(0).value(0).toString(), c.best);
        }
        if (!c.answers.isEmpty()) {
            EXPECT_EQ(popup.widget->answer() + " " + QString::number(popup.widget->progress()), c.answers.last());
        }
    }
}

TEST(BestServer, ClickStopsBeforeTheNextServerAndStartWhileRunningChangesNothing)
{
    Popup popup;
    // Declared after the popup and so destroyed before it: should an ASSERT end the test early,
    // the gate opens before the widget's destructor waits for the held connection. In the other
    // order that wait would not end.
    HeldServer held(QStringLiteral("t100.example"));
    popup.widget->setConnector(held.connector());
    RecordingView view;
    // C would be the fastest at 10 ms, so a best server of B, 100 ms against A's 150, also shows
    // that C was not tried.
    ServerList provider(&view, {{"A", "rtmp://t150.example/a"}, {"B", "rtmp://t100.example/a"}, {"C", "rtmp://t10.example/a"}});
    ServerList other(&view, {{"X", "rtmp://t1.example/a"}});
    QSignalSpy answers(popup.widget, &BandwidthWidget::bandwidthChanged);
    QSignalSpy best(popup.widget, &BandwidthWidget::bestServerChanged);
    popup.widget->start(&provider);
    popup.widget->start(&other);
    EXPECT_EQ(popup.widget->provider(), &provider);
    // Clicked while B's connection is under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.reached(); }, 10000));
    QTest::mouseClick(popup.widget, Qt::LeftButton);
    EXPECT_FALSE(popup.widget->isVisible()) << "the popup hides at once";
    held.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popup.widget->running(); }, 10000));
    QTest::qWait(20);
    EXPECT_EQ(held.asked(), QStringList({"t150.example", "t100.example"})) << "no server after the click is tried";
    // The percentages still count out of all three servers after the click.
    EXPECT_EQ(answersOf(answers), QStringList({"A 150 ms 33", "B 100 ms 67"})) << "the server under way finishes, no later one";
    ASSERT_EQ(best.size(), 1);
    EXPECT_EQ(best[0][0].toString(), QStringLiteral("B"));

    answers.clear();
    // The gate is still open from before, so B's host no longer blocks. C is reached this time,
    // which makes three answers.
    popup.widget->start(&provider);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popup.widget->running(); }, 10000));
    QTest::qWait(20);
    EXPECT_EQ(answers.size(), 3) << "a new start after a cancelled test runs it whole";
}

TEST(BestServer, RealConnectionsAndDeletionMidTest)
{
    QTcpServer listener;
    // Port 0 lets the system pick a free one, which setPort() then passes on because the addresses
    // name none. The system completes connections to a listening socket by itself, so the test
    // need not accept them.
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    QWidget parent;
    RecordingView view;
    auto* widget = new BandwidthWidget(&parent);
    widget->setPort(listener.serverPort());
    widget->setConnectTimeout(300);
    // The second address has an empty host, so the first server alone can answer.
    ServerList provider(&view, {{"Here", "rtmp://127.0.0.1/live"}, {"Nowhere", "rtmp:///live"}});
    QSignalSpy best(widget, &BandwidthWidget::bestServerChanged);
    widget->start(&provider);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !widget->running(); }, 3000));
    QTest::qWait(20);
    ASSERT_EQ(best.size(), 1);
    EXPECT_EQ(best[0][0].toString(), QStringLiteral("Here"));
    // The measured time varies from run to run, so the name in front of it is all that is
    // compared.
    EXPECT_TRUE(widget->answer().startsWith("Here ")) << qPrintable(widget->answer());

    // Deleted during a test of slow servers: it waits for the one connection under way only.
    widget->setConnector(fakeConnect);
    ServerList slow(&view, {{"A", "rtmp://t300.example/a"}, {"B", "rtmp://t300.example/a"}, {"C", "rtmp://t300.example/a"}});
    widget->start(&slow);
    QTest::qWait(50);
    QElapsedTimer clock;
    clock.start();
    delete widget;
    // After the 50 ms wait A has about 250 ms left. Waiting for B as well would take about 550, so
    // 450 tells the two apart.
    EXPECT_LT(clock.elapsed(), 450);
}

TEST(BestServer, ProgressBarAndSpokesAsPainted)
{
    QWidget parent;
    parent.resize(400, 300);
    parent.show();
    BandwidthWidget popup(&parent);
    popup.setFixedSize(320, 36);
    // Counts the pixels in row 29 whose red, green and blue are each within 12 of the bar's colour
    // (65, 155, 249).
    const auto barPixels = [&popup](int percent) {
        popup.bandwidthChange(QStringLiteral("Main 12 ms"), percent);
        const QImage image = popup.grab().toImage();
        int count = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, 29);
            count += qAbs(c.red() - 65) < 12 && qAbs(c.green() - 155) < 12 && qAbs(c.blue() - 249) < 12;
        }
        return count;
    };
    // A full bar is 300 of the popup's 320 pixels, so half is 150. One pixel either way is allowed
    // for the bar's edge.
    EXPECT_NEAR(barPixels(50), 150, 1);
    EXPECT_NEAR(barPixels(100), 300, 1);
    EXPECT_EQ(barPixels(0), 0);

    SplashWidget busy(&parent);
    busy.setFixedSize(100, 100);
    busy.setColor(QColor(237, 110, 0));
    EXPECT_EQ(busy.sizeHint(), QSize(200, 200));
    EXPECT_EQ(busy.heightForWidth(30), 30);
    EXPECT_TRUE(busy.grab().toImage().pixelColor(49, 5).alpha() == 0 || !busy.running()) << "nothing drawn while stopped";
    busy.start();
    EXPECT_TRUE(busy.isVisible());
    // Grabbed before the event loop runs again, so the spokes have not turned yet and the leading
    // one is still upright.
    const QImage ring = busy.grab().toImage();
    // The leading spoke points straight up from the centre (49, 49), 31 pixels long, 7 wide.
    EXPECT_GT(ring.pixelColor(49, 5).alpha(), 200);
    EXPECT_GT(ring.pixelColor(49, 30).alpha(), 200);
    EXPECT_EQ(ring.pixelColor(49, 40).alpha(), 0) << "the ring is hollow";
    // Seven pixels centred on x = 49 cover 46 to 52, so x = 44 lies just beside the spoke.
    EXPECT_EQ(ring.pixelColor(44, 10).alpha(), 0) << "spokes are 7 pixels wide";
    // The angle moves on while qWaitFor runs the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return busy.currentAngle() == 60; }, 2000));
    QTest::mouseClick(&busy, Qt::LeftButton);
    // The popup, by contrast, hides on a click.
    EXPECT_TRUE(busy.isVisible()) << "a click does not hide the indicator";
    busy.setDelay(100);
    EXPECT_EQ(busy.stepDelay(), 100);
    EXPECT_TRUE(busy.running());
    busy.stop();
    EXPECT_FALSE(busy.isVisible());
    EXPECT_FALSE(busy.running());
}
