// The browser manager with real pages: creation and deletion from the user-interface thread
// and from a worker, two browsers of one client, a blocked user-interface thread that makes
// callers give up instead of dead-locking, a render process that dies and comes back, and a
// manager deleted with pages still open.

#include "libwebview/browser/GuiThread.h"
#include "libwebview/tests/webengine/BrowserTestSupport.h"
#include "libwebview/webengine/BrowserClient.h"
#include "libwebview/webengine/BrowserManager.h"
#include "libwebview/webengine/BrowserPage.h"
#include "testsupport/LogCapture.h"

#include <QElapsedTimer>
#include <QWebEngineView>
#include <QSemaphore>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

#include <csignal>
#include <thread>

using namespace webtest;

namespace {

QUrl plainPage()
{
    return writePage("plain.html", "<!doctype html><html><body style='background:#3060a0'>plain</body></html>");
}

} // namespace

TEST(BrowserManagerThreads, CreateAndDeleteFromEitherThreadAndTwoBrowsersOfOneClient)
{
    CefManager& m = manager();
    FakeClient a(plainPage()), b(plainPage());
    m.deleteBrowser(&a); // never created: returns at once
    EXPECT_EQ(m.browserCount(), 0);

    std::thread([&] { m.createBrowser(&a); }).detach();
    ASSERT_TRUE(waitFor([&] { return m.browserCount() == 1; }));
    m.createBrowser(&b);
    EXPECT_EQ(m.browserCount(), 2);
    ASSERT_TRUE(waitFor([&] { return a.frames() > 0 && b.frames() > 0; }));

    bool deleted = false;
    std::thread worker([&] {
        m.deleteBrowser(&a);
        deleted = true;
    });
    ASSERT_TRUE(waitFor([&] { return deleted; }));
    worker.join();
    EXPECT_EQ(m.browserCount(), 1);
    EXPECT_EQ(m.findBrowser(&a), nullptr);

    // Two browsers for one client: forwarding reaches the first, one delete removes only it.
    m.createBrowser(&b);
    EXPECT_EQ(m.browserCount(), 2);
    BrowserManager* first = m.findBrowser(&b);
    ASSERT_NE(first, nullptr);
    m.loadUrl(&b, writePage("second.html", "<html><body>second</body></html>").toString());
    ASSERT_TRUE(waitFor([&] { return first->page()->url().fileName() == "second.html"; }));
    m.deleteBrowser(&b);
    EXPECT_EQ(m.browserCount(), 1);
    ASSERT_NE(m.findBrowser(&b), nullptr);
    EXPECT_NE(m.findBrowser(&b), first);
    m.deleteBrowser(&b);
    EXPECT_EQ(m.browserCount(), 0);
}

TEST(BrowserManagerThreads, BlockedUserInterfaceThreadMakesCallersGiveUpAndNothingReachesADeletedClient)
{
    CefManager& m = manager();
    GuiThread::setWaitTimeoutMs(300);
    FakeClient client(plainPage());

    // The user-interface thread waits for the worker (as for a lock the worker holds).
    QSemaphore workerDone;
    QElapsedTimer clock;
    clock.start();
    std::thread([&] {
        m.createBrowser(&client);
        workerDone.release();
    }).detach();
    ASSERT_TRUE(workerDone.tryAcquire(1, 20000)) << "create waited for ever";
    EXPECT_GE(clock.elapsed(), 250);
    // Once the thread runs again the creation that was asked for happens.
    ASSERT_TRUE(waitFor([&] { return client.frames() > 0; }));
    EXPECT_EQ(m.browserCount(), 1);

    std::thread([&] {
        m.deleteBrowser(&client);
        workerDone.release();
    }).detach();
    ASSERT_TRUE(workerDone.tryAcquire(1, 20000)) << "delete waited for ever";
    // The call gave up, but the client is already cut off.
    const int frames = client.frames();
    const int urls = client.urls().size();
    m.reload(&client);
    ASSERT_TRUE(waitFor([&] { return m.browserCount() == 0; }));
    waitFor([] { return false; }, 300);
    EXPECT_EQ(client.frames(), frames);
    EXPECT_EQ(client.urls().size(), urls);
    GuiThread::setWaitTimeoutMs(GuiThread::kDefaultTimeoutMs);
}

TEST(BrowserManagerThreads, DeadRenderProcessIsStartedAgain)
{
    CefManager& m = manager();
    FakeClient client(writePage("counter.html", R"(<!doctype html><html><body><canvas id="c" width="64" height="64"></canvas>
        <script>var n = 0; var c = document.getElementById('c').getContext('2d');
        setInterval(function () { c.fillStyle = 'rgb(' + (n++ % 256) + ',0,0)'; c.fillRect(0, 0, 64, 64); }, 50);
        </script></body></html>)"));
    m.createBrowser(&client);
    BrowserManager* browser = m.findBrowser(&client);
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(waitFor([&] { return client.frames() > 2 && browser->page()->renderProcessPid() > 0; }));
    const qint64 pid = browser->page()->renderProcessPid();
    const int loads = client.urls().size();
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    ASSERT_TRUE(waitFor([&] { return browser->browserClient()->renderProcessRestarts() == 1; }));
    ASSERT_TRUE(waitFor([&] {
        return browser->page()->renderProcessPid() > 0 && browser->page()->renderProcessPid() != pid &&
               client.urls().size() > loads;
    }));
    const int before = client.frames();
    EXPECT_TRUE(waitFor([&] { return client.frames() > before + 2; })) << "the page paints again";
    m.deleteBrowser(&client);
}

TEST(BrowserManagerShutdown, PagesStillOpenGoBeforeTheirProfile)
{
    // A manager of its own (not the shared one), deleted with two pages open.
    CefManager::setStorageFolder(folder().filePath("own-profile"));
    FakeClient a(plainPage()), b(plainPage());
    std::optional<tqtest::LogCapture> log;
    {
        CefManager own;
        own.initialize();
        own.createBrowser(&a);
        own.createBrowser(&b);
        ASSERT_TRUE(waitFor([&] { return a.frames() > 0 && b.frames() > 0; }));
        log.emplace();
        // Deleted here with both pages open.
    }
    const QStringList lines = log->lines();
    log.reset();
    EXPECT_TRUE(lines.contains("destroy Start CefManager"));
    EXPECT_TRUE(lines.contains("destroy End CefManager"));
    const int frames = a.frames() + b.frames();
    waitFor([] { return false; }, 300);
    EXPECT_EQ(a.frames() + b.frames(), frames) << "nothing reaches the clients afterwards";
}

TEST(BrowserManagerThreads, ClientWithAWindowHandleGetsAnOrdinaryWindow)
{
    CefManager& m = manager();
    FakeClient client(plainPage(), QSize(200, 150));
    client.handle = 1;
    m.createBrowser(&client);
    BrowserManager* browser = m.findBrowser(&client);
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->view()->isVisible());
    EXPECT_FALSE(browser->view()->testAttribute(Qt::WA_DontShowOnScreen));
    EXPECT_EQ(browser->view()->geometry(), QRect(100, 100, 200, 150));
    ASSERT_TRUE(waitFor([&] { return browser->page()->url() == plainPage() && !client.urls().isEmpty(); }));
    waitFor([] { return false; }, 300);
    EXPECT_EQ(client.frames(), 0) << "a window is not captured";
    m.deleteBrowser(&client);
}
