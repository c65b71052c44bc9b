// Page events and input on real pages: popups refused, the style link after every main-frame
// load with the addresses reported, the operator's mouse, wheel and key input as a logger page
// sees it, and the page-bridge messages reaching the page's own handlers.

#include "libwebview/tests/webengine/BrowserTestSupport.h"
#include "libwebview/webengine/BrowserManager.h"
#include "libwebview/webengine/BrowserPage.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace webtest;

namespace {

// The page's own document (not the empty one before it) has loaded.
bool loaded(ICefCaptureCallback* client, const QUrl& page)
{
    return evaluate(client, "document.readyState + ' ' + location.href").toString() == "complete " + page.toString();
}

} // namespace

TEST(PageEvents, PopupsRefusedAndStyleLinkAfterEveryMainFrameLoad)
{
    CefManager& m = manager();
    const QUrl page = writePage("events.html", R"(<!doctype html><html><head><title>t</title></head><body>
        <iframe src="about:blank"></iframe>
        <script>window.opened = window.open('about:blank', '_blank');</script></body></html>)");
    FakeClient client(page);
    m.createBrowser(&client);
    BrowserManager* browser = m.findBrowser(&client);
    ASSERT_NE(browser, nullptr);
    const QString links = "Array.from(document.head.querySelectorAll('link')).map(function (l) {"
                          " return l.rel + '|' + l.type + '|' + l.getAttribute('href'); }).join(';')";
    const QString expected = "stylesheet|text/css|data:text/css;charset=utf-8;base64,";
    ASSERT_TRUE(waitFor([&] { return evaluate(&client, links).toString() == expected; }));
    EXPECT_GE(browser->page()->popupsRefused(), 1) << "window.open made no page";
    EXPECT_TRUE(client.urls().contains(page)) << "the address change and the load end report the page";

    // Each later main-frame document gets its own single link.
    for (int i = 0; i < 2; ++i) {
        const int before = client.urls().size();
        m.reload(&client);
        ASSERT_TRUE(waitFor([&] { return client.urls().size() > before && loaded(&client, page); }));
        ASSERT_TRUE(waitFor([&] { return evaluate(&client, links).toString() == expected; })) << i;
    }
    // A failed load reports the address asked for.
    const QUrl missing = QUrl::fromLocalFile(folder().filePath("no-such-page.html"));
    m.loadUrl(&client, missing.toString());
    EXPECT_TRUE(waitFor([&] { return client.urls().contains(missing); }));
    m.deleteBrowser(&client);
}

TEST(PageEvents, InputTableAgainstALoggerPage)
{
    CefManager& m = manager();
    const QUrl page = writePage("logger.html", R"(<!doctype html><html><body style="margin:0;height:3000px;width:3000px">
        <script>window.log = [];
        function add(text) { window.log.push(text); }
        document.addEventListener('mousedown', function (e) { add('down ' + e.button + ' ' + e.clientX + ',' + e.clientY + ' ' + e.detail); });
        document.addEventListener('mouseup', function (e) { add('up ' + e.button + ' ' + e.detail); });
        document.addEventListener('mousemove', function (e) { add('move ' + e.clientX + ',' + e.clientY + ' ' + e.buttons); });
        document.addEventListener('contextmenu', function (e) { add('menu'); });
        document.addEventListener('wheel', function (e) { add('wheel ' + Math.round(e.deltaX) + ' ' + Math.round(e.deltaY)); e.preventDefault(); }, {passive: false});
        document.addEventListener('keydown', function (e) { add('keydown ' + e.key + ' ' + e.shiftKey); });
        document.addEventListener('keypress', function (e) { add('keypress ' + e.key); });
        document.addEventListener('keyup', function (e) { add('keyup ' + e.key); });
        </script></body></html>)");
    FakeClient client(page, QSize(400, 300));
    m.createBrowser(&client);
    ASSERT_TRUE(waitFor([&] { return client.frames() > 0 && loaded(&client, page); }));

    using Send = std::function<void()>;
    struct Case {
        const char* what;
        Send send;
        QStringList expected;
    };
    const Case cases[] = {
        {"left click, rounded",
         [&] {
             QMouseEvent press(QEvent::MouseButtonPress, QPointF(10.5, 20.4), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
             QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10.5, 20.4), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
             m.mousePressEvent(&client, &press);
             m.mouseReleaseEvent(&client, &release);
         },
         {"down 0 11,20 1", "up 0 1"}},
        {"right button sends nothing",
         [&] {
             QMouseEvent press(QEvent::MouseButtonPress, QPointF(30, 30), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
             QMouseEvent release(QEvent::MouseButtonRelease, QPointF(30, 30), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
             m.mousePressEvent(&client, &press);
             m.mouseReleaseEvent(&client, &release);
             m.mouseDoubleClickEvent(&client, &press);
         },
         {}},
        {"double click is a press with count 2",
         [&] {
             QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 60), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
             QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(50, 60), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
             QMouseEvent release(QEvent::MouseButtonRelease, QPointF(50, 60), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
             m.mousePressEvent(&client, &press);
             m.mouseReleaseEvent(&client, &release);
             m.mouseDoubleClickEvent(&client, &dbl);
             m.mouseReleaseEvent(&client, &release);
         },
         {"down 0 50,60 1", "up 0 1", "down 0 50,60 2", "up 0 2"}},
        {"a right-button drag still moves",
         [&] {
             QMouseEvent move(QEvent::MouseMove, QPointF(70, 80), Qt::NoButton, Qt::RightButton, Qt::NoModifier);
             m.mouseMoveEvent(&client, &move);
         },
         {"move 70,80 2"}},
        {"wheel step up scrolls 60 pixels",
         [&] {
             QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
             m.wheelEvent(&client, &wheel);
         },
         {"wheel 0 -60"}},
        {"half a step scrolls 30, horizontal goes sideways",
         [&] {
             QWheelEvent down(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -60), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
             QWheelEvent side(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(-120, 0), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
             m.wheelEvent(&client, &down);
             m.wheelEvent(&client, &side);
         },
         {"wheel 0 30", "wheel 60 0"}},
        {"shift alone: a key-down with shift, no character",
         [&] {
             QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
             m.keyPressEvent(&client, &shift);
         },
         {"keydown Shift true"}},
        {"a typed with shift held: the character A, modifiers from the key",
         [&] {
             QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, "A");
             m.keyPressEvent(&client, &a);
         },
         {"keydown A false", "keypress A"}},
    };
    // A first click gives the page the focus.
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(300, 250), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(300, 250), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        m.mousePressEvent(&client, &press);
        m.mouseReleaseEvent(&client, &release);
        ASSERT_TRUE(waitFor([&] { return evaluate(&client, "window.log.indexOf('up 0 1') >= 0").toBool(); }));
    }
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        evaluate(&client, "window.log = []; 0");
        const QString markerText = QString("move %1,1 0").arg(200 + round % 2);
        const QPointF markerAt(200 + round++ % 2, 1);
        c.send();
        // A marker event after the case's events: everything before it has arrived.
        QMouseEvent marker(QEvent::MouseMove, markerAt, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        m.mouseMoveEvent(&client, &marker);
        QStringList log;
        // Wheel events reach the page later than mouse moves: wait for the marker and for as
        // many entries as expected.
        ASSERT_TRUE(waitFor([&] {
            const QStringList all = evaluate(&client, "window.log.join('\\n')").toString().split('\n', Qt::SkipEmptyParts);
            log.clear();
            bool marked = false;
            for (const QString& line : all) {
                if (line == markerText)
                    marked = true;
                else
                    log << line;
            }
            return marked && log.size() >= c.expected.size();
        }));
        EXPECT_EQ(log, c.expected) << log.join(" | ").toStdString();
    }
    m.deleteBrowser(&client);
}

TEST(PageEvents, BridgeMessagesReachThePagesOwnHandlers)
{
    CefManager& m = manager();
    const QUrl page = writePage("bridge.html", R"(<!doctype html><html><body><script>
        window.calls = [];
        window.obsstudio = { onVisibilityChange: function (v) { calls.push('visible ' + v); },
                             onActiveChange: function (v) { calls.push('active ' + v); } };
        window.__tornquilCallbacks = { 2: function (s) { calls.push('scene ' + s); } };
        </script></body></html>)");
    FakeClient client(page);
    m.createBrowser(&client);
    ASSERT_TRUE(waitFor([&] { return loaded(&client, page); }));
    struct Case {
        const char* name;
        QVariantList arguments;
        bool claimed;
    } cases[] = {{"Visibility", {false}, true},     {"Active", {true}, true},
                 {"visibility", {true}, false},     {"DispatchJSEvent", {"e", "{}"}, true},
                 {"executeCallback", {2, "one"}, true}, {"executeCallback", {2, "again"}, true},
                 {"executeCallback", {7, "unknown"}, true}, {"Other", {}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(m.sendProcessMessage(&client, c.name, c.arguments), c.claimed) << c.name;
    waitFor([&] { return evaluate(&client, "calls.length").toInt() >= 3; }, 5000);
    EXPECT_EQ(evaluate(&client, "calls.join(',')").toString(), "visible false,active true,scene one");
    m.deleteBrowser(&client);
}

TEST(PageEvents, ResourceAddressesLoadTheProgramsPageOnlyWhenTheyStartWithQrc)
{
    CefManager& m = manager();
    const QUrl page = writePage("start.html", "<!doctype html><html><body>start</body></html>");
    FakeClient client(page);
    m.createBrowser(&client);
    ASSERT_TRUE(waitFor([&] { return loaded(&client, page); }));
    const QString body = "document.body ? document.body.textContent : ''";

    // A resource that does not exist changes nothing.
    m.loadUrl(&client, "qrc:/libwebview/no-such-page.html");
    waitFor([] { return false; }, 300);
    EXPECT_EQ(evaluate(&client, body).toString(), "start");

    // The resource is shown as a page (here the audio tap's source as text).
    m.loadUrl(&client, "qrc:/libwebview/audio-tap.js");
    EXPECT_TRUE(waitFor([&] { return evaluate(&client, body).toString().contains("__tornquilAudioTap"); }));
    EXPECT_EQ(evaluate(&client, "location.origin").toString(), "http://resource.tornquil.invalid");

    // "qrc:/" later in an address is an ordinary address.
    const QUrl other = writePage("other.html", "<!doctype html><html><body>other</body></html>");
    QUrl withQuery = other;
    withQuery.setQuery("from=qrc:/libwebview/audio-tap.js");
    m.loadUrl(&client, withQuery.toString());
    EXPECT_TRUE(waitFor([&] { return evaluate(&client, body).toString() == "other"; }));
    m.deleteBrowser(&client);
}
