// The Hitbox (Smashcast) provider against a mock of the service: the password sign-in with its
// form body, the ingest list, the media key and the sign-out.

#include "app/outputs/providers/Hitbox.h"
#include "app/outputs/streaming/AuthorizeDialog.h"
#include "app/tests/ProviderTestSupport.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using apptest::RecordingView;
using tqtest::MockHttpService;
using tqtest::MockRequest;
using tqtest::MockResponse;

namespace {

// Runs the provider's sign-in and sign-out against a local HTTP mock and checks both the requests
// sent and the state left behind. The fixture writes the service's addresses to the settings and
// sets up the replies, so each test creates it after the temporary home and before the provider. A
// sign-in posts the name and password, gets the token T1, and passes that token on as a query
// value when it asks for the media key and when it signs out. Tests replace single routes to bring
// about failures, and the last one takes the name and password from the dialog.
struct HitboxService {
    HitboxService()
    {
        apptest::pointServiceAt("Hitbox", mock, {"apiBase", "revokeBase", "webBase"});
        QSettings().setValue("tq.service.Hitbox/rtmpBase", "rtmp://127.0.0.1");
        QSettings().setValue("tq.service.Hitbox/appPath", "tornquiltest/7");
        mock.route("POST", "/auth/login", [](const MockRequest& request) {
            const QUrlQuery form = request.form();
            // The password holds &, =, a blank and +, so it matches only if the provider has
            // percent-encoded it; sent raw, it would be cut at the & and answered with 400.
            if (form.queryItemValue("pass", QUrl::FullyDecoded) != "a&b=c +d")
                return MockResponse::json(R"({"error_msg":"auth_failed"})", 400);
            return MockResponse::json(R"({"authToken":"T1"})");
        });
        // The second entry has no ingest_url on purpose, to show that such a server is still
        // listed.
        mock.route("GET", "/ingests/default_list",
            MockResponse::json(R"([{"ingest_location":"EU","ingest_url":"rtmp://eu.example/push"},{"ingest_location":"US"}])"));
        mock.route("GET", "/mediakey/viewer", MockResponse::json(R"({"streamKey":"K"})"));
        mock.route("DELETE", "/oauthapps/tornquiltest/7", MockResponse::json("{}"));
    }
    MockHttpService mock;
};

} // namespace

TEST(HitboxProvider, SignInOutAndInAgain)
{
    apptest::TempHome home;
    HitboxService service;
    RecordingView view;
    Hitbox provider(&view);
    EXPECT_EQ(int(provider.viewFlags()), 0x300ea1);
    EXPECT_EQ(provider.name(), QStringLiteral("Smashcast API"));
    EXPECT_FALSE(provider.viewFlags() & UseWebAuthorize);

    ASSERT_TRUE(provider.authorize("viewer", "a&b=c +d")) << qPrintable(provider.errorString());
    const MockRequest login = service.mock.requestsTo("/auth/login").first();
    // Traced by character: & becomes %26, = becomes %3D, the blank %20 and + becomes %2B.
    EXPECT_EQ(login.body, QByteArray("login=viewer&pass=a%26b%3Dc%20%2Bd&app=desktop"));
    EXPECT_EQ(login.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    EXPECT_EQ(service.mock.requestsTo("/mediakey/viewer").first().query.queryItemValue("authToken"), QStringLiteral("T1"));
    EXPECT_TRUE(provider.isConnected());
    ASSERT_EQ(provider.channels().size(), 1);
    EXPECT_EQ(provider.channels()[0].streamKey, QStringLiteral("viewer?key=K"));
    // The path /push comes from the first ingest entry, while the host is the rtmpBase from the
    // settings instead of eu.example.
    EXPECT_EQ(provider.channels()[0].streamUrl, QStringLiteral("rtmp://127.0.0.1/push"));
    EXPECT_EQ(provider.channels()[0].sharingUrl, service.mock.base() + "/viewer");
    EXPECT_TRUE(provider.channels()[0].title.isEmpty());
    ASSERT_EQ(provider.servers().size(), 2);
    EXPECT_EQ(provider.servers()[1].name, QStringLiteral("US"));
    EXPECT_TRUE(provider.servers()[1].url.isEmpty());

    ASSERT_TRUE(provider.revoke());
    EXPECT_EQ(service.mock.requestsTo("/oauthapps/tornquiltest/7").first().query.queryItemValue("authToken"), QStringLiteral("T1"));
    EXPECT_FALSE(provider.isConnected());
    // Signing out ends the connection but keeps the channel, so the next sign-in has to replace
    // it: the counts below stay at 2 servers and 1 channel instead of doubling.
    EXPECT_EQ(provider.channels().size(), 1);

    ASSERT_TRUE(provider.authorize("viewer", "a&b=c +d"));
    EXPECT_EQ(provider.servers().size(), 2);
    EXPECT_EQ(provider.channels().size(), 1);
}

TEST(HitboxProvider, RefusalsAndFailures)
{
    apptest::TempHome home;
    HitboxService service;
    RecordingView view;
    Hitbox provider(&view);
    // Keeps the wait for an unanswered request short; the same figure shows up in the error text
    // of a timeout.
    provider.setRequestTimeout(200);

    EXPECT_FALSE(provider.authorize("viewer", "wrong"));
    // The text after the line break is the error_msg from the mock's 400 reply.
    EXPECT_EQ(provider.errorString(), QStringLiteral("authorizeObj,\nauth_failed"));
    EXPECT_FALSE(provider.isConnected());
    EXPECT_TRUE(provider.channels().isEmpty());

    // An empty ingest list and a key reply without a key still sign in.
    service.mock.route("GET", "/ingests/default_list", MockResponse::json("[]"));
    service.mock.route("GET", "/mediakey/viewer", MockResponse::json("{}"));
    ASSERT_TRUE(provider.authorize("viewer", "a&b=c +d"));
    EXPECT_TRUE(provider.servers().isEmpty());
    EXPECT_EQ(provider.channels()[0].streamKey, QStringLiteral("viewer?key="));

    // A service that does not answer is a failure, not a channel without a key.
    service.mock.route("POST", "/auth/login", MockResponse::silent());
    // A new provider is needed because the first one still holds the channel of its successful
    // sign-in, which would hide whether a failed one adds any.
    Hitbox fresh(&view);
    fresh.setRequestTimeout(200);
    EXPECT_FALSE(fresh.authorize("viewer", "a&b=c +d"));
    EXPECT_EQ(fresh.errorString(), QStringLiteral("authorizeObj,no answer within 200 ms"));
    EXPECT_TRUE(fresh.channels().isEmpty());
}

TEST(HitboxProvider, SignInThroughThePasswordDialog)
{
    apptest::TempHome home;
    HitboxService service;
    RecordingView view;
    Hitbox provider(&view);

    AuthorizeDialog dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Authorize"));
    EXPECT_EQ(dialog.pw->echoMode(), QLineEdit::Password);
    QPushButton* ok = dialog.buttonBox->button(QDialogButtonBox::Ok);
    dialog.id->setText(provider.id().isEmpty() ? QStringLiteral("viewer") : provider.id());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_FALSE(ok->isEnabled()) << "a known user name alone is not enough";
    dialog.pw->setFocus();
    QTest::keyClicks(dialog.pw, "a&b=c +d");
    EXPECT_TRUE(ok->isEnabled());
    dialog.id->selectAll();
    QTest::keyClick(dialog.id, Qt::Key_Backspace);
    EXPECT_FALSE(ok->isEnabled()) << "clearing a field disables OK again";
    QTest::keyClicks(dialog.id, " ");
    EXPECT_TRUE(ok->isEnabled()) << "blanks count as filled";
    dialog.id->selectAll();
    // Typing over the selection replaces the blank; without selectAll the name would be sent with
    // it.
    QTest::keyClicks(dialog.id, "viewer");
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_EQ(dialog.result(), int(QDialog::Accepted));

    // The dialog only collects the two texts; the sign-in is a separate call, made here with what
    // was typed.
    ASSERT_TRUE(provider.authorize(dialog.id->text(), dialog.pw->text())) << qPrintable(provider.errorString());
    EXPECT_EQ(service.mock.requestsTo("/auth/login").first().form().queryItemValue("pass", QUrl::FullyDecoded), QStringLiteral("a&b=c +d"));
    // value(0) gives an empty channel if the list is empty, so a failure is reported here instead
    // of ending in an index out of range.
    EXPECT_EQ(provider.channels().value(0).streamKey, QStringLiteral("viewer?key=K"));

    AuthorizeDialog cancelled(nullptr);
    cancelled.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cancelled));
    QTest::mouseClick(cancelled.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(cancelled.result(), int(QDialog::Rejected));
}
