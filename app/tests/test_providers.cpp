// The provider base against a mock service: the four requests, time-outs and failures, the
// error shapes of the services, and a provider deleted while its request waits.

#include "app/outputs/providers/Provider.h"
#include "app/outputs/providers/ServiceSettings.h"
#include "app/outputs/providers/YouTube.h"
#include "app/tests/ProviderTestSupport.h"
#include "testsupport/EventWait.h"
#include "testsupport/LogCapture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

using apptest::RecordingView;
using tqtest::MockHttpService;
using tqtest::MockResponse;

namespace {

// Makes the request functions and the error check callable from the tests, and lets a test plant
// an error text. Everything else is the base class's own behaviour.
class BareProvider : public Provider {
public:
    explicit BareProvider(ViewInterface* view)
        : Provider(view, QStringLiteral("Bare"))
    {
    }
    using Provider::deleteResource;
    using Provider::errorCheck;
    using Provider::get;
    using Provider::post;
    using Provider::put;
    // Plants a known text, so a test can tell "left alone" from "set to the same value".
    void setError(const QString& text) { m_errorString = text; }
};

// Text that is not a JSON object gives an empty object, not a failure.
QJsonObject parse(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

// An error is reported as the context, a comma and the service's text. A reply that is no error
// must leave the earlier text untouched.
TEST(ProviderBase, ErrorShapesOfTheServices)
{
    RecordingView view;
    BareProvider provider(&view);
    struct Case {
        const char* reply;
        bool error;
        const char* text;
    };
    // With a plain "error" the text is the error, a line break and the description, so
    // "invalid_grant" alone still ends in a line break and a missing error leaves that part empty.
    // With an "error" object only its message or description is used. An object with no text, or a
    // number, is not taken as an error.
    const Case cases[] = {
        {R"({"error":"invalid_grant"})", true, "ctx,invalid_grant\n"},
        {R"({"error":"invalid_grant","error_description":"Bad code"})", true, "ctx,invalid_grant\nBad code"},
        {R"({"error_description":"Bad code"})", true, "ctx,\nBad code"},
        {R"({"error":true,"error_msg":"auth failed"})", true, "ctx,\nauth failed"},
        {R"({"error":{"code":401,"message":"Login Required"}})", true, "ctx,Login Required"},
        {R"({"error":{"error_description":"Expired"}})", true, "ctx,Expired"},
        {R"({"error":{"error":{"x":1},"message":"Nested"}})", true, "ctx,Nested"},
        {R"({"error":{"code":401,"message":""}})", false, "old"},
        {R"({"error":{"code":401}})", false, "old"},
        {R"({"error":5})", false, "old"},
        {R"({"items":[]})", false, "old"},
        {R"({})", false, "old"},
    };
    for (const Case& c : cases) {
        // Set again for every case, since an error case overwrites it.
        provider.setError(QStringLiteral("old"));
        EXPECT_EQ(provider.errorCheck(parse(c.reply), QStringLiteral("ctx")), c.error) << c.reply;
        EXPECT_EQ(provider.errorString(), QString::fromUtf8(c.text)) << c.reply;
    }
}

// Covers what the base class does when a service overrides nothing, then the value types the
// providers share.
TEST(ProviderBase, RecordsAndDefaults)
{
    RecordingView view;
    BareProvider provider(&view);
    EXPECT_FALSE(provider.isConnected());
    // These base versions succeed without a connection or a usable address.
    EXPECT_TRUE(provider.update());
    EXPECT_TRUE(provider.revoke());
    EXPECT_TRUE(provider.webAuthorize(QUrl()));
    // The base version keeps the two values, which are then read back as id and password.
    EXPECT_TRUE(provider.authorize(QStringLiteral("user"), QStringLiteral("pw")));
    EXPECT_EQ(provider.id(), QStringLiteral("user"));
    EXPECT_EQ(provider.password(), QStringLiteral("pw"));
    // The accessor gives a reference, so the flags are assigned in place. Both forms of
    // eventFlags() must return them unchanged.
    provider.viewFlags() = ViewFlags(0x3f3f07a5);
    EXPECT_EQ(provider.eventFlags(true), 0x3f3f07a5);
    EXPECT_EQ(provider.eventFlags(false), 0x3f3f07a5);

    EXPECT_EQ(provider.currentChannelDesc(QStringLiteral("a")), nullptr);
    ChannelDesc first;
    first.id = QStringLiteral("a");
    first.title = QStringLiteral("first");
    // A copy with the same id and another title. The lookup below must return the first of the
    // two, and it compares ids with case.
    ChannelDesc second = first;
    second.title = QStringLiteral("second");
    provider.channelDescs() = {first, second};
    ASSERT_NE(provider.currentChannelDesc(QStringLiteral("a")), nullptr);
    EXPECT_EQ(provider.currentChannelDesc(QStringLiteral("a"))->title, QStringLiteral("first"));
    EXPECT_EQ(provider.currentChannelDesc(QStringLiteral("A")), nullptr);

    ChannelDesc other = first;
    other.streamType = QStringLiteral("AMBIENT");
    // A different stream type leaves two descriptions equal, while a different chat id does not.
    EXPECT_TRUE(other == first);
    other.liveChatId = QStringLiteral("chat");
    EXPECT_FALSE(other == first);

    // An unregistered name would give UnknownType, and the type could not be found by name.
    for (const char* name : {"Channel", "OAuth", "Page"})
        EXPECT_NE(QMetaType::type(name), int(QMetaType::UnknownType)) << name;
    // A QVariant that holds no such type yields a default-built value, so both records must start
    // out empty and unauthorized.
    const Channel fromEmpty = QVariant().value<Channel>();
    EXPECT_TRUE(fromEmpty.streamKey.isEmpty());
    const OAuth fromForeign = QVariant(42).value<OAuth>();
    EXPECT_FALSE(fromForeign.authorized);
    EXPECT_TRUE(fromForeign.accessToken.isEmpty());
}

// Sends real requests to a local mock server. First come answers that count as success, even with
// an empty or odd body, then the failures, each with its error text and the time it may take.
TEST(ProviderBase, RequestsAndTheirFailures)
{
    MockHttpService mock;
    ASSERT_TRUE(mock.listening());
    RecordingView view;
    BareProvider provider(&view);
    // Short enough for a quick test, and well below the 600 ms of the late answer.
    provider.setRequestTimeout(200);
    // GET and PUT answer with different numbers on the same path, and POST echoes its body, so a
    // wrong verb or a lost body is noticed.
    mock.route("GET", "/ok", MockResponse::json(R"({"value":7})"));
    mock.route("PUT", "/ok", MockResponse::json(R"({"value":8})"));
    mock.route("POST", "/ok", [](const tqtest::MockRequest& request) { return MockResponse::json("{\"echo\":\"" + request.body + "\"}"); });
    mock.route("DELETE", "/ok", MockResponse::json(""));
    mock.route("GET", "/array", MockResponse::json("[1,2]"));
    mock.route("GET", "/silent", MockResponse::silent());
    mock.route("GET", "/late", [] { MockResponse late = MockResponse::json(R"({"value":1})"); late.delayMs = 600; return late; }());
    mock.route("GET", "/broken", MockResponse::json("", 500));
    mock.route("GET", "/refused", MockResponse::json(R"({"error":{"message":"Forbidden"}})", 403));
    mock.route("GET", "/html", MockResponse::html("<html>hello</html>"));

    EXPECT_EQ(provider.get(QNetworkRequest(mock.url("/ok"))).value("value").toInt(), 7);
    EXPECT_EQ(provider.put(QNetworkRequest(mock.url("/ok")), "x").value("value").toInt(), 8);
    EXPECT_EQ(provider.post(QNetworkRequest(mock.url("/ok")), "abc").value("echo").toString(), QStringLiteral("abc"));
    // An empty body gives an empty object, the same as an array or HTML below; none of them may
    // count as an error after a 2xx status.
    const QJsonObject empty = provider.deleteResource(QNetworkRequest(mock.url("/ok")));
    EXPECT_TRUE(empty.isEmpty());
    provider.setError(QStringLiteral("old"));
    EXPECT_FALSE(provider.errorCheck(empty, QStringLiteral("deleteObj"))) << "an empty 2xx answer succeeds";
    EXPECT_EQ(provider.errorString(), QStringLiteral("old"));
    EXPECT_TRUE(provider.get(QNetworkRequest(mock.url("/array"))).isEmpty());
    EXPECT_FALSE(provider.errorCheck({}, QStringLiteral("arrayObj")));
    EXPECT_TRUE(provider.get(QNetworkRequest(mock.url("/html"))).isEmpty());
    EXPECT_FALSE(provider.errorCheck({}, QStringLiteral("htmlObj")));
    QStringList methods;
    for (const tqtest::MockRequest& request : mock.requestsTo("/ok"))
        methods.append(request.method);
    // Each verb reached the server exactly once and in the order of the calls.
    EXPECT_EQ(methods, QStringList({"GET", "PUT", "POST", "DELETE"}));

    struct Failure {
        const char* path;
        const char* text;
    };
    // A message in the body wins over the status: the 403 reads "Forbidden", while the 500 with an
    // empty body falls back to "HTTP 500".
    const Failure failures[] = {
        {"/silent", "silentObj,no answer within 200 ms"},
        {"/late", "lateObj,no answer within 200 ms"},
        {"/broken", "brokenObj,HTTP 500"},
        {"/refused", "refusedObj,Forbidden"},
    };
    tqtest::LogCapture log;
    for (const Failure& failure : failures) {
        // Skips the slash, so "/silent" gives the context "silentObj".
        const QString context = QString::fromLatin1(failure.path + 1) + QStringLiteral("Obj");
        QElapsedTimer clock;
        clock.start();
        // The query carries a token, so the checks can show that it reaches neither the error text
        // nor the log.
        const QJsonObject reply = provider.get(QNetworkRequest(mock.url(QString::fromLatin1(failure.path) + "?access_token=secret")));
        // A loose limit for slow machines; it still fails if a request waits for an answer that
        // never comes.
        EXPECT_LT(clock.elapsed(), 2000) << failure.path;
        EXPECT_TRUE(provider.errorCheck(reply, context)) << failure.path;
        EXPECT_EQ(provider.errorString(), QString::fromUtf8(failure.text));
        EXPECT_FALSE(provider.errorString().contains("secret"));
    }
    EXPECT_TRUE(log.has(QtWarningMsg, "Request timed out: " + mock.base() + "/silent"));
    EXPECT_FALSE(log.all().contains("secret")) << "queries are left out of the log";
    // A reply that timed out was aborted and released: nothing of it is left with the manager.
    EXPECT_TRUE(tqtest::pumpUntil([&] { return view.manager.findChildren<QNetworkReply*>().isEmpty(); }, 10000));

    // An address nobody listens on.
    quint16 closedPort = 0;
    {
        // The server lives only in this block. Its port was just in use and is closed afterwards,
        // so connecting to it fails.
        MockHttpService gone;
        closedPort = gone.port();
    }
    const QJsonObject refused = provider.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/x?token=secret").arg(closedPort))));
    EXPECT_TRUE(provider.errorCheck(refused, QStringLiteral("goneObj")));
    EXPECT_TRUE(provider.errorString().startsWith("goneObj,"));
    // The one comma is the separator after the context, so the network error text adds none of its
    // own.
    EXPECT_EQ(provider.errorString().count(','), 1);
    EXPECT_FALSE(provider.errorString().contains("secret"));
}

// The provider is deleted from inside its own waiting call. update() must notice this, return
// false and not touch the object again.
TEST(ProviderBase, ProviderDeletedWhileItsRequestWaits)
{
    apptest::TempHome home;
    MockHttpService mock;
    apptest::pointServiceAt("YouTube", mock, {"signInBase", "apiBase", "watchBase", "webBase"});
    MockResponse late = MockResponse::json(R"({"items":[]})");
    // The answer comes after 400 ms and the deletion after 50, so the request is certainly still
    // open at that point.
    late.delayMs = 400;
    mock.route("GET", "/youtube/v3/liveBroadcasts", late);
    RecordingView view;
    QPointer<YouTube> provider = new YouTube(&view);
    // Started before update(), which does not return until the wait is over. The timer fires in
    // the events handled during that wait, and the QPointer turns null with the deletion.
    QTimer::singleShot(50, [&provider] { delete provider.data(); });
    EXPECT_FALSE(provider->update());
    EXPECT_TRUE(provider.isNull());
    // Waits past the moment the late answer is due, so its arrival without a provider is covered
    // too. No reply may be left with the manager.
    QTest::qWait(500);
    EXPECT_TRUE(view.manager.findChildren<QNetworkReply*>().isEmpty());
}

// The same file is read twice, first with access for its owner alone and then readable by others;
// only the permissions change in between.
TEST(ProviderBase, ClientCredentialsOnlyFromAFileOfItsOwner)
{
    apptest::TempHome home;
    const QString path = ServiceSettings::clientFile();
    // Opening a file does not create its folder, so the folder is made first.
    QDir().mkpath(QFileInfo(path).path());
    {
        // The block closes the file, so its content is on disk before it is read.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[YouTube]\nclientId=123-abc\nclientSecret=s3cret\n");
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(ServiceSettings::clientValue("YouTube", "clientId"), QStringLiteral("123-abc"));
    {
        RecordingView view;
        YouTube provider(&view);
        // The sign-in address goes to the view, which records it, so the test can look at its
        // query without a browser.
        provider.webAuthorize(QUrl());
        ASSERT_EQ(view.opened.size(), 1);
        EXPECT_EQ(QUrlQuery(view.opened[0]).queryItemValue("client_id"), QStringLiteral("123-abc"));
        EXPECT_FALSE(view.opened[0].toString().contains("s3cret")) << "the secret is never in an address";
    }
    tqtest::LogCapture log;
    // Adds read access for group and others. The secret is in the file, so the empty result below
    // comes from the permissions, even though an earlier read succeeded.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    EXPECT_TRUE(ServiceSettings::clientValue("YouTube", "clientSecret").isEmpty()) << "a file others may read is ignored";
    EXPECT_TRUE(log.has(QtWarningMsg, "other users may read it"));
    EXPECT_FALSE(log.all().contains("s3cret"));
}
