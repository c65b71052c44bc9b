// The web sign-in dialog over the real browser: pages of a mock service drawn in the view, key
// presses reaching the page, the browser closed when the dialog hides, and a YouTube sign-in
// through the dialog to the provider's lists.

#include "app/outputs/providers/YouTube.h"
#include "app/outputs/streaming/WebDialog.h"
#include "app/outputs/streaming/WebView.h"
#include "app/tests/ProviderTestSupport.h"
#include "libwebview/browser/CefManager.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using apptest::RecordingView;
using tqtest::MockHttpService;
using tqtest::MockRequest;
using tqtest::MockResponse;

namespace {

// Runs the web sign-in dialog with a live browser against a local mock service and checks what is
// drawn, what the page receives and what the provider gets back. Each test builds the browser
// before the dialog, then polls, because pages load and paint while the Qt event loop turns. A
// solid red page makes one pixel enough to tell that the page was drawn. In the sign-in test the
// provider asks the view to open an address, the dialog loads it, and addresses the browser
// reaches go back to the provider until it asks the view to close.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        // The time is looked at only after the condition has failed, so a condition that comes
        // true during the last wait still counts.
        if (clock.elapsed() > timeoutMs)
            return false;
        // Waiting must run the event loop; a plain sleep would hold up the very events the
        // condition depends on.
        QTest::qWait(20);
    }
    return true;
}

struct Browser {
    Browser()
    {
        CefManager::setStorageFolder(dir.filePath("profile"));
        manager = std::make_unique<CefManager>();
        manager->initialize();
    }
    // Declared before the manager so that it is destroyed after it: the profile folder is removed
    // only once the manager is gone.
    QTemporaryDir dir;
    std::unique_ptr<CefManager> manager;
};

// A null frame or a point beyond its right or lower edge counts as not red, so this can be polled
// before the first frame arrives. The coordinates must not be negative.
bool redAt(const QImage& frame, int x, int y)
{
    if (frame.isNull() || x >= frame.width() || y >= frame.height())
        return false;
    const QColor color = frame.pixelColor(x, y);
    // Limits rather than an exact color: the page's 210,20,20 passes, while white fails on its
    // green value of 255.
    return color.red() > 150 && color.green() < 80 && color.blue() < 80;
}

// The script turns each key event into an address fragment, so pressing q changes the address to
// one ending in #down-q and shows up in urlChanged without any script bridge.
const QByteArray keyPage = R"HTML(<!doctype html><html><body style="margin:0;background:rgb(210,20,20)">
<script>
document.addEventListener('keydown', function (e) { location.hash = 'down-' + e.key; });
document.addEventListener('keyup', function (e) { location.hash = 'up-' + e.key; });
</script></body></html>)HTML";

// What the streaming destinations dialog does with its web dialog: open loads and shows it and
// relays every address to the provider, close stops the relay and hides it.
class RelayView : public RecordingView {
public:
    explicit RelayView(WebDialog* dialog) : dialog(dialog) {}
    void openWebAuthorize(const QUrl& url) override
    {
        RecordingView::openWebAuthorize(url);
        // Connected before loadUrl so that the first address is relayed too. The dialog is the
        // context object, so the connection also ends if the dialog is destroyed.
        relay = QObject::connect(dialog, &WebDialog::urlChanged, dialog, [this](const QUrl& address) {
            reached.append(address);
            if (provider)
                provider->webAuthorize(address);
        });
        dialog->loadUrl(url);
        dialog->show();
    }
    void closeWebAuthorize() override
    {
        RecordingView::closeWebAuthorize();
        // The relay is cut before the page is reset, so an address change caused by the reset
        // cannot reach the provider. This runs inside the relay itself when a relayed address
        // completes the sign-in.
        QObject::disconnect(relay);
        dialog->defaultHtml();
        dialog->hide();
    }
    WebDialog* dialog;
    // Set after construction, because the provider needs the view in its own constructor; until
    // then addresses are only recorded.
    Provider* provider = nullptr;
    QMetaObject::Connection relay;
    QList<QUrl> reached;
};

} // namespace

TEST(WebSignIn, ViewLoadsPagesAndPassesKeyPresses)
{
    Browser browser;
    MockHttpService mock;
    mock.route("GET", "/keys", MockResponse::html(keyPage));
    mock.route("GET", "/other", MockResponse::html(keyPage));
    WebDialog dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Authorize"));
    EXPECT_EQ(dialog.size(), QSize(626, 473));
    QSignalSpy urls(&dialog, &WebDialog::urlChanged);

    dialog.loadUrl(QUrl());
    EXPECT_EQ(browser.manager->browserCount(), 0) << "an empty address loads nothing";
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.view()->grab().toImage().pixelColor(10, 10), QColor(Qt::white));

    // The second load is started without waiting for the first. Both addresses serve the same red
    // page, so the pixel checks hold whichever is drawn, and the recorded addresses show that
    // /other was reached.
    dialog.loadUrl(mock.url("/keys"));
    dialog.loadUrl(mock.url("/other"));
    EXPECT_EQ(browser.manager->browserCount(), 1) << "two loads, one browser";
    ASSERT_TRUE(waitFor([&] { return redAt(dialog.view()->frame(), 20, 20); }));
    // The frame is the page image the view holds and the grab is what the widget paints, so the
    // second may turn red later and gets its own wait.
    ASSERT_TRUE(waitFor([&] { return dialog.view()->grab().toImage().pixelColor(20, 20).red() > 150; }));
    EXPECT_EQ(dialog.view()->frame().size(), dialog.view()->size()) << "the page is laid out at the view's size";

    ASSERT_TRUE(waitFor([&] {
        for (const QList<QVariant>& args : urls)
            if (args.first().toUrl().path() == "/other")
                return true;
        return false;
    }));
    // The click and the pause go ahead of the key press so that the page has had a chance to take
    // the focus.
    QTest::mouseClick(dialog.view(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QTest::qWait(200);
    // keyClick sends a press and a release, so a release that was passed on would leave an up-q
    // address behind.
    QTest::keyClick(dialog.view(), Qt::Key_Q);
    ASSERT_TRUE(waitFor([&] {
        for (const QList<QVariant>& args : urls)
            if (args.first().toUrl().fragment() == "down-q")
                return true;
        return false;
    })) << "the key press reaches the page";
    // Something that must not happen cannot be polled for, so a fixed time is given for a late
    // up-q to appear.
    QTest::qWait(300);
    for (const QList<QVariant>& args : urls)
        EXPECT_NE(args.first().toUrl().fragment(), QStringLiteral("up-q")) << "key releases are not passed on";

    dialog.hide();
    EXPECT_EQ(browser.manager->browserCount(), 0) << "hiding closes the browser";
    EXPECT_TRUE(redAt(dialog.view()->frame(), 20, 20)) << "the last frame stays";
}

TEST(WebSignIn, YouTubeThroughTheDialog)
{
    apptest::TempHome home;
    Browser browser;
    MockHttpService mock;
    apptest::pointServiceAt("YouTube", mock, {"signInBase", "apiBase", "watchBase", "webBase"});
    QSettings().setValue("tq.service.YouTube/redirect", mock.base() + "/oauth2callback");
    // The service's sign-in page shows itself, then a page elsewhere offers a code of its own
    // before sending the browser to the redirect with the state that was sent.
    mock.route("GET", "/o/oauth2/auth", [&mock](const MockRequest&) {
        // The delay of 600 ms leaves the red page up long enough for the test, which looks about
        // every 20 ms, to see it.
        return MockResponse::html("<!doctype html><html><body style='margin:0;background:rgb(210,20,20)'>Sign in<script>"
                                  "setTimeout(function () { location.href = '"
            + mock.base().toUtf8() + "/elsewhere?code=evil'; }, 600);</script></body></html>");
    });
    mock.route("GET", "/oauth2callback", MockResponse::html("<html><body>Done</body></html>"));
    // Answers as a service with PKCE would: the verifier is hashed again and must give the
    // challenge sent with the first sign-in page, and only the code abc is exchanged.
    mock.route("POST", "/o/oauth2/token", [&mock](const MockRequest& request) {
        const QUrlQuery auth(mock.requestsTo("/o/oauth2/auth").value(0).query);
        const QByteArray verifier = request.form().queryItemValue("code_verifier", QUrl::FullyDecoded).toLatin1();
        const QByteArray challenge = QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                         .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        if (challenge != auth.queryItemValue("code_challenge").toLatin1() || request.form().queryItemValue("code") != "abc")
            return MockResponse::json(R"({"error":"invalid_grant"})", 400);
        return MockResponse::json(R"({"access_token":"tok-web"})");
    });
    // The answers are chained by id: broadcast b1 is bound to stream s1, whose name key1 must end
    // up as the channel's stream key.
    mock.route("GET", "/youtube/v3/liveBroadcasts",
        MockResponse::json(R"({"items":[{"id":"b1","contentDetails":{"boundStreamId":"s1"},"snippet":{"title":"Show","isDefaultBroadcast":true}}]})"));
    mock.route("GET", "/youtube/v3/liveStreams",
        MockResponse::json(R"({"items":[{"id":"s1","cdn":{"ingestionInfo":{"ingestionAddress":"rtmp://127.0.0.1/live2","streamName":"key1"}}}]})"));
    mock.route("GET", "/youtube/v3/videos", MockResponse::json(R"({"items":[{"id":"b1","snippet":{"categoryId":"20"}}]})"));
    mock.route("GET", "/youtube/v3/videoCategories", MockResponse::json(R"({"items":[]})"));

    WebDialog dialog(nullptr);
    RelayView view(&dialog);
    YouTube provider(&view);
    view.provider = &provider;

    // The state is read when the page is asked for, since it does not exist before the provider
    // opens the sign-in page. It is decoded and encoded again so that reserved characters survive
    // the trip.
    mock.route("GET", "/elsewhere", [&mock](const MockRequest&) {
        const QUrlQuery auth(mock.requestsTo("/o/oauth2/auth").value(0).query);
        const QString back = mock.base() + "/oauth2callback?code=abc&state="
            + QString::fromLatin1(QUrl::toPercentEncoding(auth.queryItemValue("state", QUrl::FullyDecoded)));
        return MockResponse::html("<!doctype html><html><body>Elsewhere<script>setTimeout(function () { location.href = '"
            + back.toUtf8() + "'; }, 300);</script></body></html>");
    });

    // An empty address starts the sign-in; the addresses relayed later go through the same method.
    ASSERT_TRUE(provider.webAuthorize(QUrl()));
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_TRUE(waitFor([&] { return redAt(dialog.view()->frame(), 10, 10); })) << "the sign-in page is shown";
    ASSERT_TRUE(waitFor([&] { return view.closed == 1; }));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(browser.manager->browserCount(), 0);
    EXPECT_TRUE(provider.isConnected());

    bool sawElsewhere = false;
    for (const QUrl& url : view.reached)
        sawElsewhere |= url.path() == "/elsewhere";
    EXPECT_TRUE(sawElsewhere) << "every address is relayed";
    // The count covers both codes: exchanging the one from /elsewhere would have added a second
    // request.
    EXPECT_EQ(mock.requestsTo("/o/oauth2/token").size(), 1) << "the code of the other page is not taken";
    ASSERT_EQ(provider.channels().size(), 1);
    EXPECT_EQ(provider.channels()[0].streamKey, QStringLiteral("key1"));
    EXPECT_EQ(mock.requestsTo("/youtube/v3/videoCategories").size(), 1);
}
