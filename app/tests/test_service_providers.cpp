// The Twitch, Facebook, UStream and Dailymotion providers against mocks of their services: the
// sign-ins (only from the configured redirect with the state sent; codes exchanged in POST
// forms), the lists they build from the services' answers, the requests they send for events,
// and the failures an operator meets (a refused request, a service that cannot be reached).
// Tokens travel in headers or form bodies, never in an address.

#include "app/outputs/providers/DailyMotion.h"
#include "app/outputs/providers/Facebook.h"
#include "app/outputs/providers/Twitch.h"
#include "app/outputs/providers/UStream.h"
#include "app/tests/ProviderTestSupport.h"
#include "testsupport/LogCapture.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using apptest::RecordingView;
using tqtest::MockHttpService;
using tqtest::MockRequest;
using tqtest::MockResponse;

namespace {

// The state the provider opened its sign-in page with.
QString stateOf(const QUrl& page)
{
    // The value comes back fully decoded, so a caller that pastes it into another address must put
    // it through enc() first.
    return QUrlQuery(page).queryItemValue("state", QUrl::FullyDecoded);
}

// Percent-encodes text for use inside a query or fragment, so characters with a meaning there stay
// part of the value: "a+b&c" becomes "a%2Bb%26c".
QString enc(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// No recorded request carries the token in its address.
void expectNoTokenInAddresses(const MockHttpService& mock, const QString& token)
{
    // The query is compared in decoded form, since an escaped token would not match the plain
    // text. With no recorded request the loop proves nothing, so callers use it after a sign-in
    // that has sent some.
    for (const MockRequest& request : mock.requests()) {
        EXPECT_FALSE(request.query.toString(QUrl::FullyDecoded).contains(token)) << qPrintable(request.path);
        EXPECT_FALSE(request.path.contains(token)) << qPrintable(request.path);
    }
}

// Gives a port on which nothing listens: the mock picks a port, the number is read, and the mock
// is destroyed on return. Nothing reserves the port afterwards.
quint16 closedPort()
{
    MockHttpService gone;
    return gone.port();
}

// Stands in for Twitch. Its constructor writes addresses through QSettings, so the tests create
// TempHome before it and the provider after it.
struct TwitchService {
    TwitchService()
    {
        apptest::pointServiceAt("Twitch", mock, {"apiBase", "identityBase", "webBase"});
        // The redirect holds the mock's own base, which is known only at run time, so addresses to
        // be accepted are built with redirect() instead of being written out.
        QSettings().setValue("tq.service.Twitch/redirect", mock.base() + "/oauth2callback");
        // The base has no application path; the test expects the provider to add "/app" to it for
        // the channel's stream address.
        QSettings().setValue("tq.service.Twitch/rtmpBase", "rtmp://127.0.0.1:1935");
        // Three shapes of ingest: a template with the key placeholder, one without it, and an
        // entry with no template at all. The third must still be listed, with an empty address.
        mock.route("GET", "/kraken/ingests",
            MockResponse::json(R"({"ingests":[{"name":"EU: Amsterdam","url_template":"rtmp://ams.example/app/{stream_key}"},)"
                               R"({"name":"Plain","url_template":"rtmp://plain.example/app"},{"name":"Nameless"}]})"));
        // The answer depends on the token, so one route serves both outcomes: "tok-t" gets the
        // channel, while a sign-in with another token, such as "other" below, gets a 401.
        mock.route("GET", "/kraken/channel", [](const MockRequest& request) {
            if (request.header("authorization") != "OAuth tok-t")
                return MockResponse::json(R"({"error":"Unauthorized","message":"invalid oauth token"})", 401);
            return MockResponse::json(R"({"name":"viewerchan","display_name":"ViewerChan","stream_key":"live_1_abc"})");
        });
        mock.route("POST", "/oauth2/revoke", MockResponse::json("{}"));
    }
    // The rest includes its own "?" or "#", because whether the token arrives in the query or in
    // the fragment is part of what is tested.
    QString redirect(const QString& rest) const { return mock.base() + "/oauth2callback" + rest; }
    MockHttpService mock;
};

} // namespace

// Runs one provider through a whole session: page opened, bad redirects ignored, good one
// accepted, signed out, signed in again, then refused. The steps build on each other, as each
// sign-in needs the state of the page opened just before it.
TEST(TwitchProvider, TokenFromTheRedirectsFragmentOnlyWithItsState)
{
    apptest::TempHome home;
    TwitchService service;
    RecordingView view;
    Twitch provider(&view);
    // The flags are pinned as one number, so adding or dropping any of them for this provider
    // fails here.
    EXPECT_EQ(int(provider.viewFlags()), 0x300fa1);
    EXPECT_EQ(provider.name(), QStringLiteral("Twitch"));
    EXPECT_FALSE(provider.icon().isNull());

    // An empty address starts a sign-in: the provider makes a state and has the view open the
    // page. Later calls pass the addresses the page moves to.
    ASSERT_TRUE(provider.webAuthorize(QUrl()));
    ASSERT_EQ(view.opened.size(), 1);
    const QUrl page = view.opened.first();
    EXPECT_EQ(page.path(), QStringLiteral("/kraken/oauth2/authorize"));
    const QUrlQuery query(page);
    EXPECT_EQ(query.queryItemValue("response_type"), QStringLiteral("token"));
    EXPECT_EQ(query.queryItemValue("redirect_uri", QUrl::FullyDecoded), service.redirect(""));
    // QUrlQuery does not turn plus signs into spaces, so the scopes are compared with "+" between
    // them.
    EXPECT_EQ(query.queryItemValue("scope"), QStringLiteral("user_read+channel_read+chat_login"));
    const QString state = enc(stateOf(page));
    EXPECT_GE(state.size(), 16);

    // Each address breaks a single condition: the token in the query instead of the fragment, a
    // wrong state, no state, another path, and another port. The rest of each is valid, so a
    // failure points at the check that let it through.
    const QStringList ignored = {
        service.redirect("?access_token=tok-t&state=" + state),
        service.redirect("#access_token=tok-t&state=wrong"),
        service.redirect("#access_token=tok-t"),
        service.mock.base() + "/elsewhere#access_token=tok-t&state=" + state,
        "http://127.0.0.1:1/oauth2callback#access_token=tok-t&state=" + state,
    };
    // An address that does not count is no error, because a sign-in page may pass through others
    // on its way. The call returns true and the provider stays unconnected.
    for (const QString& address : ignored) {
        EXPECT_TRUE(provider.webAuthorize(QUrl(address))) << qPrintable(address);
        EXPECT_FALSE(provider.isConnected()) << qPrintable(address);
    }
    // The page is still open and nothing was sent, so none of the five tokens was even tried
    // against the service.
    EXPECT_EQ(view.closed, 0);
    EXPECT_TRUE(service.mock.requests().isEmpty());

    // The same state still works after the five ignored addresses, so ignoring one does not use it
    // up. The extra scope item in the fragment does no harm.
    ASSERT_TRUE(provider.webAuthorize(QUrl(service.redirect("#access_token=tok-t&scope=user_read&state=" + state))))
        << qPrintable(provider.errorString());
    EXPECT_EQ(view.closed, 1);
    EXPECT_TRUE(provider.isConnected());
    // The size is asserted first because the lines below index the list. The servers keep the
    // order of the service's answer.
    ASSERT_EQ(provider.servers().size(), 3);
    EXPECT_EQ(provider.servers()[0].name, QStringLiteral("EU: Amsterdam"));
    EXPECT_EQ(provider.servers()[0].url, QStringLiteral("rtmp://ams.example/app"));
    EXPECT_EQ(provider.servers()[1].url, QStringLiteral("rtmp://plain.example/app")) << "no placeholder: unchanged";
    EXPECT_EQ(provider.servers()[2].url, QString());
    ASSERT_EQ(provider.channels().size(), 1);
    const Channel channel = provider.channels().first();
    EXPECT_EQ(channel.streamKey, QStringLiteral("live_1_abc"));
    EXPECT_EQ(channel.streamUrl, QStringLiteral("rtmp://127.0.0.1:1935/app"));
    // The sharing address is built from the channel's name, "viewerchan", and not from its display
    // name, "ViewerChan".
    EXPECT_EQ(channel.sharingUrl, service.mock.base() + "/viewerchan");
    EXPECT_EQ(channel.name, QStringLiteral("viewerchan"));
    EXPECT_EQ(channel.displayName, QStringLiteral("ViewerChan"));
    const MockRequest channelRequest = service.mock.requestsTo("/kraken/channel").first();
    EXPECT_EQ(channelRequest.header("accept"), QByteArray("application/vnd.twitchtv.v3+json"));
    expectNoTokenInAddresses(service.mock, "tok-t");

    // Signing out keeps the lists; a second sign-in rebuilds them.
    ASSERT_TRUE(provider.revoke());
    EXPECT_FALSE(provider.isConnected());
    EXPECT_EQ(provider.channels().size(), 1);
    EXPECT_EQ(service.mock.requestsTo("/oauth2/revoke").first().form().queryItemValue("token"), QStringLiteral("tok-t"));
    provider.webAuthorize(QUrl());
    // The state must come from the page opened last; the one from the first sign-in belongs to an
    // earlier page.
    ASSERT_TRUE(provider.webAuthorize(QUrl(service.redirect("#access_token=tok-t&state=" + enc(stateOf(view.opened.last()))))));
    // Still one channel and three servers, not two and six: the lists kept through the sign-out
    // are replaced, not added to.
    EXPECT_EQ(provider.channels().size(), 1);
    EXPECT_EQ(provider.servers().size(), 3);

    // A refused channel request: signed in, no channel, the error named.
    provider.webAuthorize(QUrl());
    // The ingest route does not look at the token, so the refusal comes from the channel request.
    // The channel from the earlier sign-in must not survive it.
    EXPECT_FALSE(provider.webAuthorize(QUrl(service.redirect("#access_token=other&state=" + enc(stateOf(view.opened.last()))))));
    EXPECT_TRUE(provider.errorString().startsWith("streamKeyObj,"));
    EXPECT_TRUE(provider.channels().isEmpty());
}

namespace {

QByteArray liveVideo(const QString& id, const QString& status, const QString& title, const QString& streamUrl)
{
    return QJsonDocument(QJsonObject{{"id", id}, {"status", status}, {"title", title}, {"description", "About " + id},
                             {"embed_html", "<iframe src=\"https://www.facebook.com/plugins/video.php?href=https%3A%2F%2Fwww.facebook.com%2Fv%2F" + id
                                                + "%2F&width=1280\"></iframe>"},
                             {"stream_url", streamUrl}})
        .toJson(QJsonDocument::Compact);
}

// Joins the videos as text because each is already finished JSON. The owner is pasted in
// unescaped, so it must hold no quotes or backslashes; an empty list gives "data":[].
QByteArray videoList(const QString& owner, const QList<QByteArray>& videos)
{
    QByteArray out = "{\"id\":\"" + owner.toUtf8() + "\",\"live_videos\":{\"data\":[";
    // A comma goes before each video but the first, which keeps the array valid for one video and
    // for none.
    for (int i = 0; i < videos.size(); ++i)
        out += (i ? "," : "") + videos[i];
    return out + "]}}";
}

// Stands in for Facebook with a user u1 and three pages. The third page's list is refused by
// default; a test that needs a complete sign-in replaces that route.
struct FacebookService {
    FacebookService()
    {
        apptest::pointServiceAt("Facebook", mock, {"signInBase", "graphBase", "webBase"});
        QSettings().setValue("tq.service.Facebook/successPage", mock.base() + "/connect/login_success.html");
        // Only the code "c0de" is exchanged; another one gets the service's error object, whose
        // message the provider must pass on.
        mock.route("POST", "/v2.8/oauth/access_token", [](const MockRequest& request) {
            if (request.form().queryItemValue("code") != "c0de")
                return MockResponse::json(R"({"error":{"message":"Invalid code","type":"OAuthException"}})", 400);
            return MockResponse::json(R"({"access_token":"user-tok","token_type":"bearer"})");
        });
        // The id "u1" in this answer decides the path of the next list, and each page brings a
        // token of its own.
        mock.route("GET", "/v2.8/me/",
            MockResponse::json(R"({"id":"u1","name":"Operator","accounts":{"data":[{"access_token":"p1-tok","id":"p1","name":"Page One"},)"
                               R"({"access_token":"p2-tok","id":"p2","name":"Page Two"},{"access_token":"p3-tok","id":"p3","name":"Page Three"}]}})"));
        // Of the user's three videos only v1 qualifies: v2 has another status, and v3 has the
        // right word in lower case.
        mock.route("GET", "/v2.8/u1/",
            MockResponse::json(videoList("u1", {liveVideo("v1", "LIVE_NOW", "", "rtmp://live-api.example:80/rtmp/v1?ds=1&a=x"),
                                                    liveVideo("v2", "VOD", "Old", "rtmp://live-api.example:80/rtmp/v2?ds=1"),
                                                    liveVideo("v3", "live_now", "Case", "rtmp://live-api.example:80/rtmp/v3?ds=1")})));
        // v4 qualifies by its status and has no title. The other three are live but cannot be
        // split at their id: v5's address holds it twice, v6's not at all, and v7's begins with
        // it, leaving no server part.
        mock.route("GET", "/v2.8/p1/",
            MockResponse::json(videoList("p1", {liveVideo("v4", "UNPUBLISHED", "", "rtmp://live-api.example:80/rtmp/v4?s=2"),
                                                    liveVideo("v5", "LIVE_NOW", "Twice", "rtmp://a/v5/v5"),
                                                    liveVideo("v6", "LIVE_NOW", "Lacks", "rtmp://a/other?s=1"),
                                                    liveVideo("v7", "LIVE_NOW", "Starts", "v7?s=1")})));
        mock.route("GET", "/v2.8/p2/", MockResponse::json(videoList("p2", {liveVideo("v8", "LIVE_NOW", "Eight", "rtmp://b/rtmp/v8")})));
        // The refusal is on the last page, so the test can show that what was read from the user
        // and the first two pages is kept.
        mock.route("GET", "/v2.8/p3/", MockResponse::json(R"({"error":{"message":"Page gone","code":100}})", 400));
        mock.route("POST", "/v2.8/p1/live_videos", MockResponse::json(R"({"id":"v9"})"));
        // Editing and ending a video both post to the video's own path, so the tests tell them
        // apart by the form fields.
        mock.route("POST", "/v2.8/v4", MockResponse::json(R"({"success":true})"));
        mock.route("DELETE", "/v3.0/u1/permissions", MockResponse::json(R"({"success":true})"));
    }
    MockHttpService mock;
};

// Opens the page and then answers it with the valid code and that page's state. The second call's
// result is returned unchecked, because one test expects it to be false.
bool signIn(Facebook& provider, RecordingView& view, FacebookService& service)
{
    provider.webAuthorize(QUrl());
    return provider.webAuthorize(service.mock.url("/connect/login_success.html?code=c0de&state=" + enc(stateOf(view.opened.last()))));
}

} // namespace

// Checks the sign-in itself: which addresses count, how the code is exchanged, and which token the
// following requests carry.
TEST(FacebookProvider, SignInOnlyOnItsSuccessPageWithTheCodeExchangedInAForm)
{
    apptest::TempHome home;
    FacebookService service;
    RecordingView view;
    Facebook provider(&view);
    EXPECT_EQ(int(provider.viewFlags()), 0x557f03e4);
    EXPECT_EQ(provider.eventFlags(true), 0x5000000);
    EXPECT_EQ(provider.eventFlags(false), 0x55000000);
    ASSERT_TRUE(provider.webAuthorize(QUrl()));
    const QUrl page = view.opened.first();
    EXPECT_EQ(page.path(), QStringLiteral("/v2.8/dialog/oauth"));
    EXPECT_EQ(QUrlQuery(page).queryItemValue("redirect_uri", QUrl::FullyDecoded), service.mock.base() + "/connect/login_success.html");
    const QString state = enc(stateOf(page));
    // Another page with the right state, the right page with a forged state, and the right page
    // with none. Each is passed over with true, and the code is not sent.
    for (const QString& address : {service.mock.base() + "/other.html?code=c0de&state=" + state,
             service.mock.base() + "/connect/login_success.html?code=c0de&state=forged",
             service.mock.base() + "/connect/login_success.html?code=c0de"}) {
        EXPECT_TRUE(provider.webAuthorize(QUrl(address))) << qPrintable(address);
    }
    EXPECT_EQ(view.closed, 0);
    EXPECT_TRUE(service.mock.requests().isEmpty());

    // The refused page is replaced by an empty list before signing in, since the sign-in returns
    // false if any page's list fails.
    service.mock.route("GET", "/v2.8/p3/", MockResponse::json(videoList("p3", {})));
    // Here the code arrives in the fragment, while signIn() sends it in the query; this provider
    // takes it from either.
    ASSERT_TRUE(provider.webAuthorize(service.mock.url("/connect/login_success.html#code=c0de&state=" + state)))
        << qPrintable(provider.errorString());
    EXPECT_EQ(view.closed, 1);
    EXPECT_TRUE(provider.isConnected());
    // Taking the first request as the exchange relies on the check above that nothing had been
    // sent before.
    const MockRequest exchange = service.mock.requests().first();
    EXPECT_EQ(exchange.method, QStringLiteral("POST"));
    EXPECT_EQ(exchange.path, QStringLiteral("/v2.8/oauth/access_token"));
    EXPECT_TRUE(exchange.query.isEmpty()) << "the client secret and code are in the body only";
    EXPECT_EQ(exchange.form().queryItemValue("redirect_uri", QUrl::FullyDecoded), service.mock.base() + "/connect/login_success.html");
    // The exchange is skipped as there is no token yet. The rest carry the user's token, including
    // the lists of the pages, which have tokens of their own.
    for (const MockRequest& request : service.mock.requests().mid(1))
        EXPECT_EQ(request.header("authorization"), QByteArray("Bearer user-tok")) << qPrintable(request.path);
    expectNoTokenInAddresses(service.mock, "user-tok");

    // A code the service refuses: false with the service's message.
    provider.webAuthorize(QUrl());
    EXPECT_FALSE(provider.webAuthorize(service.mock.url("/connect/login_success.html?code=bad&state=" + enc(stateOf(view.opened.last())))));
    // An error reads as the name of the failed step, a comma, and then the service's message.
    EXPECT_EQ(provider.errorString(), QStringLiteral("userTokenObj,Invalid code"));
}

// Covers the lists a sign-in builds, first cut short by the refused page and then complete, and
// after that the requests for adding, editing and ending an event.
TEST(FacebookProvider, PagesAndTheirLiveVideosUpToARefusedPage)
{
    apptest::TempHome home;
    FacebookService service;
    RecordingView view;
    Facebook provider(&view);
    EXPECT_FALSE(signIn(provider, view, service)) << "the third page's list is refused";
    EXPECT_EQ(provider.errorString(), QStringLiteral("videoObj,Page gone"));
    EXPECT_EQ(provider.id(), QStringLiteral("u1"));

    QStringList pages;
    // The user comes first as a page with the user token. p3 is listed although its videos were
    // refused, because the pages come from the earlier answer about the user.
    for (const Page& page : provider.pages())
        pages << page.id + "=" + page.accessToken;
    EXPECT_EQ(pages, QStringList({"u1=user-tok", "p1=p1-tok", "p2=p2-tok", "p3=p3-tok"}));
    EXPECT_TRUE(provider.privacies().isEmpty());

    // Statuses exactly "LIVE_NOW" or "UNPUBLISHED"; the stream address split once at the id.
    QStringList channels;
    for (const Channel& c : provider.channels())
        channels << QStringList({c.pageId, c.channelId, c.title, c.streamUrl, c.streamKey}).join('|');
    EXPECT_EQ(channels, QStringList({"u1|v1||rtmp://live-api.example:80/rtmp|v1?ds=1&a=x",
                            "p1|v4|Untitled|rtmp://live-api.example:80/rtmp|v4?s=2", "p2|v8|Eight|rtmp://b/rtmp|v8"}));
    EXPECT_EQ(provider.channels().first().sharingUrl, QStringLiteral("https://www.facebook.com/v/v1/"));
    // There are as many descriptions as channels and the two lists share their order, so index 1
    // is v4 in both.
    ASSERT_EQ(provider.channelDescs().size(), 3);
    EXPECT_EQ(provider.channelDescs()[1].title, QStringLiteral("Untitled"));
    EXPECT_EQ(provider.channelDescs()[1].description, QStringLiteral("About v4"));

    // Without the refused page the privacy choices follow.
    service.mock.route("GET", "/v2.8/p3/", MockResponse::json(videoList("p3", {})));
    // update() reads the lists again with the token already held; no new sign-in is needed.
    ASSERT_TRUE(provider.update()) << qPrintable(provider.errorString());
    QStringList privacies;
    for (const Privacy& privacy : provider.privacies())
        privacies << privacy.value;
    EXPECT_EQ(privacies, QStringList({"EVERYONE", "ALL_FRIENDS", "FRIENDS_OF_FRIENDS", "SELF"}));

    // Events go to the picked page with its token, in the body; text reaches the service as typed.
    provider.setPageId("p1");
    // The id and the token are set separately and must belong together: the id goes into the
    // request's path, the token into its header.
    provider.setPageToken("p1-tok");
    ChannelDesc desc;
    // Chosen for its characters: unescaped in a form, "&" would end the title after "Q", and "+"
    // could be read as a space.
    desc.title = "Q&A = fun + more";
    desc.description = "a&b";
    desc.privacy = "SELF";
    desc.streamType = "AMBIENT";
    // Cleared so that a request for "/v2.8/me/" found below must come from the add and not from
    // the sign-in or the update.
    service.mock.clearRequests();
    ASSERT_TRUE(provider.channelAdd(desc)) << qPrintable(provider.errorString());
    const MockRequest add = service.mock.requestsTo("/v2.8/p1/live_videos").first();
    const QUrlQuery form = add.form();
    EXPECT_EQ(form.queryItemValue("title", QUrl::FullyDecoded), QStringLiteral("Q&A = fun + more"));
    // Adding wraps the privacy in a JSON object, while the edit further down sends the bare word
    // in a field named "value".
    EXPECT_EQ(form.queryItemValue("privacy", QUrl::FullyDecoded), QStringLiteral("{\"value\":\"SELF\"}"));
    EXPECT_EQ(form.queryItemValue("stream_type"), QStringLiteral("AMBIENT"));
    EXPECT_EQ(add.header("authorization"), QByteArray("Bearer p1-tok"));
    EXPECT_FALSE(service.mock.requestsTo("/v2.8/me/").isEmpty()) << "the lists are read again";
    // The id selects the video for both the edit and the removal. Each check takes the last
    // request to that path, so it must directly follow its own call.
    desc.id = "v4";
    ASSERT_TRUE(provider.channelEdit(desc));
    EXPECT_EQ(service.mock.requestsTo("/v2.8/v4").last().form().queryItemValue("value"), QStringLiteral("SELF"));
    ASSERT_TRUE(provider.channelRemove(desc));
    // Removing a video ends it with a POST to its path; no DELETE is sent there.
    EXPECT_EQ(service.mock.requestsTo("/v2.8/v4").last().form().queryItemValue("end_live_video"), QStringLiteral("true"));
    ASSERT_TRUE(provider.revoke());
    EXPECT_FALSE(provider.isConnected());
    // As with Twitch, signing out drops the connection but keeps the lists: the user and three
    // pages.
    EXPECT_EQ(provider.pages().size(), 4);
}

namespace {

// Stands in for UStream, where the name and password are sent directly for a token and no page is
// opened.
struct UStreamService {
    UStreamService()
    {
        apptest::pointServiceAt("UStream", mock, {"signInBase", "apiBase", "webBase"});
        mock.route("POST", "/oauth2/token", [](const MockRequest& request) {
            // The password holds "&", "=", a space and "+", so it matches only if the provider
            // escaped it. Sent raw, it would be cut to "p" at the "&" and refused.
            if (request.form().queryItemValue("password", QUrl::FullyDecoded) != "p&w=1 +")
                return MockResponse::json(R"({"error":"invalid_grant","error_description":"Wrong password"})", 400);
            return MockResponse::json(R"({"access_token":"us-tok"})");
        });
        // The channels come as an object keyed by id, with 30 as a number and the others as
        // strings; the provider must accept both. The order written here differs from the order
        // expected in the list.
        mock.route("GET", "/users/self/channels.json",
            MockResponse::json(R"({"channels":{"30":{"id":30,"title":"Thirty","url":"http://u/30"},)"
                               R"("100":{"id":"100","title":"Hundred","url":"http://u/100"},"7":{"id":"7","title":"Seven","url":"http://u/7"}}})"));
        for (const char* id : {"100", "30", "7"})
            mock.route("GET", QString("/channels/%1/authorizations/broadcasting/channel_key.json").arg(id),
                MockResponse::json(QByteArray(R"({"broadcast_url":"rtmp://1.ustream.example","channel_key":"key)") + id + "\"}"));
    }
    MockHttpService mock;
};

} // namespace

TEST(UStreamProvider, PasswordSignInListsChannelsInKeyOrderAndStopsAtARefusedKey)
{
    apptest::TempHome home;
    UStreamService service;
    RecordingView view;
    UStream provider(&view);
    EXPECT_EQ(int(provider.viewFlags()), 0x3102a4);
    // Without this flag the sign-in goes through authorize() with a name and password instead of
    // webAuthorize().
    EXPECT_FALSE(provider.viewFlags() & UseWebAuthorize);

    EXPECT_FALSE(provider.authorize("op", "wrong"));
    // This service sends a short error and a description, and the message joins them with a line
    // break.
    EXPECT_EQ(provider.errorString(), QStringLiteral("authorizeObj,invalid_grant\nWrong password"));
    EXPECT_FALSE(provider.isAuthorized());

    ASSERT_TRUE(provider.authorize("op", "p&w=1 +")) << qPrintable(provider.errorString());
    EXPECT_TRUE(provider.isAuthorized());
    // Being authorized and being connected are separate states; this sign-in sets only the first.
    EXPECT_FALSE(provider.isConnected());
    QStringList titles;
    for (const Channel& channel : provider.channels())
        titles << channel.title;
    // Keys sort as text, not as numbers: "100" comes before "30", and "30" before "7".
    EXPECT_EQ(titles, QStringList({"Hundred", "Thirty", "Seven"}));
    // The stream address is the broadcast address, "/ustreamVideo/" and the id, so the numeric id
    // must come out as "30".
    EXPECT_EQ(provider.channels()[1].streamUrl, QStringLiteral("rtmp://1.ustream.example/ustreamVideo/30"));
    EXPECT_EQ(provider.channels()[1].streamKey, QStringLiteral("key30"));
    EXPECT_EQ(provider.channels()[1].sharingUrl, QStringLiteral("http://u/30"));
    // The last token request is taken because the first carried the wrong password.
    const MockRequest token = service.mock.requestsTo("/oauth2/token").last();
    // The raw body is checked because decoding would hide how it was escaped: the space must be
    // "%20" and the plus "%2B".
    EXPECT_TRUE(token.body.contains("password=p%26w%3D1%20%2B"));
    EXPECT_TRUE(token.body.contains("scope=offline%20broadcaster"));
    EXPECT_TRUE(token.body.startsWith("grant_type=password&client_id="));
    for (const MockRequest& request : service.mock.requestsTo("/users/self/channels.json"))
        EXPECT_EQ(request.header("authorization"), QByteArray("Bearer us-tok"));
    expectNoTokenInAddresses(service.mock, "us-tok");

    // The second channel's key refused: only the first is listed.
    service.mock.route("GET", "/channels/30/authorizations/broadcasting/channel_key.json",
        MockResponse::json(R"({"error":"forbidden","error_description":"No broadcast rights"})", 403));
    // Signing in again starts a new list. Channel 100 is read, 30 is refused, and 7 is left out
    // although its key would still be given.
    EXPECT_FALSE(provider.authorize("op", "p&w=1 +"));
    EXPECT_TRUE(provider.errorString().startsWith("streamKeyObj,"));
    ASSERT_EQ(provider.channels().size(), 1);
    EXPECT_EQ(provider.channels()[0].title, QStringLiteral("Hundred"));
}

namespace {

// Stands in for Dailymotion. The uid in the token answer names the path of the user's videos, so
// the exchange has to succeed before any list can be read.
struct DailyMotionService {
    DailyMotionService()
    {
        apptest::pointServiceAt("DailyMotion", mock, {"signInBase", "apiBase", "webBase"});
        QSettings().setValue("tq.service.DailyMotion/redirect", mock.base() + "/oauth2callback");
        mock.route("POST", "/oauth/token", MockResponse::json(R"({"access_token":"dm-tok","uid":"x7u"})"));
        mock.route("GET", "/user/x7u/videos",
            MockResponse::json(R"({"list":[{"id":"x1","title":"One & two","channel":"news"},{"id":"x2","title":"Twice","channel":"tv"},)"
                               R"({"id":"x3","title":"Starts","channel":"tv"},{"id":"x4","title":"Four","channel":"music"}]})"));
        // Wraps a publish address in the answer for a single video. The address is pasted in as it
        // stands, so it must need no JSON escaping.
        const auto key = [](const char* url) { return MockResponse::json(QByteArray("{\"live_publish_url\":\"") + url + "\"}"); };
        mock.route("GET", "/video/x1", key("rtmp://publish.example/publish-dm/x1?auth=abc"));
        // x2's address holds the id twice and x3's starts with it, so neither splits into a server
        // and a key, and both must be left out.
        mock.route("GET", "/video/x2", key("rtmp://p/x2/x2"));
        mock.route("GET", "/video/x3", key("x3?auth=1"));
        mock.route("GET", "/video/x4", key("rtmp://publish.example/publish-dm/x4"));
        // x9 has an address but is not in the user's list: it enters through an add and disappears
        // again when the list is next read.
        mock.route("GET", "/video/x9", key("rtmp://publish.example/publish-dm/x9?auth=new"));
        mock.route("GET", "/channels", MockResponse::json(R"({"list":[{"id":"news","name":"News"},{"id":"music","name":"Music"}]})"));
        mock.route("POST", "/videos", MockResponse::json(R"({"id":"x9","title":"Fresh","channel":"music"})"));
        mock.route("POST", "/video/x1", MockResponse::json("{}"));
        mock.route("DELETE", "/video/x1", MockResponse::json("{}"));
    }
    MockHttpService mock;
};

} // namespace

// Follows one session from sign-in through add, edit and removal to a refused key. The channel
// counts depend on this order: two after the sign-in, three after the add, two after the edit, one
// after the refusal.
TEST(DailyMotionProvider, SignInListsVideosWhosePublishAddressSplitsAndAddsNewOnesFirst)
{
    apptest::TempHome home;
    DailyMotionService service;
    RecordingView view;
    DailyMotion provider(&view);
    EXPECT_EQ(int(provider.viewFlags()), 0x213f03a4);
    ASSERT_TRUE(provider.webAuthorize(QUrl()));
    const QUrl page = view.opened.first();
    EXPECT_EQ(page.path(), QStringLiteral("/oauth/authorize"));
    EXPECT_EQ(QUrlQuery(page).queryItemValue("scope"), QStringLiteral("userinfo+manage_videos"));
    const QString state = enc(stateOf(page));
    EXPECT_TRUE(provider.webAuthorize(service.mock.url("/oauth2callback#code=abc&state=" + state))) << "a code in the fragment does not count";
    EXPECT_TRUE(provider.webAuthorize(service.mock.url("/elsewhere?code=abc&state=" + state)));
    EXPECT_TRUE(service.mock.requests().isEmpty());
    EXPECT_FALSE(provider.isAuthorized());

    ASSERT_TRUE(provider.webAuthorize(service.mock.url("/oauth2callback?code=abc&state=" + state))) << qPrintable(provider.errorString());
    EXPECT_TRUE(provider.isAuthorized());
    EXPECT_EQ(view.closed, 1);
    const QUrlQuery form = service.mock.requestsTo("/oauth/token").first().form();
    EXPECT_EQ(form.queryItemValue("redirect_uri", QUrl::FullyDecoded), service.mock.base() + "/oauth2callback");
    EXPECT_EQ(form.queryItemValue("grant_type"), QStringLiteral("authorization_code"));

    QStringList channels;
    for (const Channel& c : provider.channels())
        channels << QStringList({c.channelId, c.streamUrl, c.streamKey, c.sharingUrl}).join('|');
    // The key keeps whatever follows the id, so x1 gets "x1?auth=abc" and x4 plain "x4". The
    // sharing address joins id, title and category with underscores and leaves the title's spaces
    // and "&" as they are.
    EXPECT_EQ(channels, QStringList({"x1|rtmp://publish.example/publish-dm|x1?auth=abc|" + service.mock.base() + "/video/x1_One & two_news",
                            "x4|rtmp://publish.example/publish-dm|x4|" + service.mock.base() + "/video/x4_Four_music"}));
    ASSERT_EQ(provider.channelDescs().size(), 2);
    EXPECT_EQ(provider.channelDescs()[0].category, QStringLiteral("news"));
    ASSERT_EQ(provider.categories().size(), 2);
    EXPECT_EQ(provider.categories()[1].text, QStringLiteral("Music"));
    for (const MockRequest& request : service.mock.requests().mid(1)) {
        // The category list is exempt from the token check, as is the exchange skipped by mid(1).
        if (request.path != "/channels") {
            EXPECT_EQ(request.header("authorization"), QByteArray("Bearer dm-tok")) << qPrintable(request.path);
        }
    }
    expectNoTokenInAddresses(service.mock, "dm-tok");

    ChannelDesc desc;
    desc.title = "Fresh & new";
    desc.category = "music";
    ASSERT_TRUE(provider.channelAdd(desc));
    EXPECT_EQ(service.mock.requestsTo("/videos").first().form().queryItemValue("title", QUrl::FullyDecoded), QStringLiteral("Fresh & new"));
    EXPECT_EQ(service.mock.requestsTo("/videos").first().form().queryItemValue("mode"), QStringLiteral("live"));
    // The new video is put in front of the list already held, which is not read again: two and one
    // make three. Its title is the "Fresh" of the service's answer, not the text sent.
    EXPECT_EQ(provider.channels().first().channelId, QStringLiteral("x9"));
    EXPECT_EQ(provider.channelDescs().first().title, QStringLiteral("Fresh"));
    EXPECT_EQ(provider.channels().size(), 3);

    // Index 1 is x1, because the added x9 now holds index 0.
    ChannelDesc edit = provider.channelDescs().at(1);
    edit.title = "Renamed";
    ASSERT_TRUE(provider.channelEdit(edit));
    // Reading, editing and removing x1 use the same path, so requests are picked by method and the
    // latest wins. Without a match the result is a default request, and the comparison on it
    // fails.
    const auto lastOf = [&service](const QString& method) {
        MockRequest found;
        for (const MockRequest& request : service.mock.requestsTo("/video/x1"))
            if (request.method == method)
                found = request;
        return found;
    };
    EXPECT_EQ(lastOf("POST").form().queryItemValue("title"), QStringLiteral("Renamed"));
    EXPECT_EQ(provider.channels().size(), 2) << "an update puts the service's list back";
    ASSERT_TRUE(provider.channelRemove(edit));
    EXPECT_EQ(lastOf("DELETE").header("authorization"), QByteArray("Bearer dm-tok"));

    // The fourth video's key refused: the videos before it stay, no categories.
    service.mock.route("GET", "/video/x4", MockResponse::json(R"({"error":{"code":403,"message":"Not yours"}})", 403));
    // x1 is kept, x2 and x3 do not split, and x4 is refused. The categories are read after the
    // videos, so the failure leaves them empty.
    EXPECT_FALSE(provider.update());
    EXPECT_EQ(provider.errorString(), QStringLiteral("streamKeyObj,Not yours"));
    ASSERT_EQ(provider.channels().size(), 1);
    EXPECT_EQ(provider.channels()[0].channelId, QStringLiteral("x1"));
    EXPECT_TRUE(provider.categories().isEmpty());
}

// Points the four providers at a port where nothing listens and checks that each operation returns
// false, names the failed step where that is checked, and puts neither password nor token in the
// log.
TEST(ServiceProviders, AServiceThatCannotBeReachedFailsTheOperation)
{
    apptest::TempHome home;
    const QString nowhere = QString("http://127.0.0.1:%1").arg(closedPort());
    for (const char* group : {"UStream", "DailyMotion", "Facebook", "Twitch"}) {
        // A new QSettings for each round: beginGroup() nests, so a shared object would put the
        // second service's keys inside the first one's group.
        QSettings settings;
        settings.beginGroup(QString("tq.service.") + group);
        // Each group gets the same set of keys, whichever of them its provider reads, so that none
        // falls back to another address.
        for (const char* key : {"signInBase", "apiBase", "graphBase", "identityBase", "webBase"})
            settings.setValue(key, nowhere);
        settings.setValue("redirect", nowhere + "/oauth2callback");
        settings.setValue("successPage", nowhere + "/connect/login_success.html");
    }
    RecordingView view;
    // Created before the first operation, so that the messages of all four providers are collected
    // for the check at the end.
    tqtest::LogCapture log;

    UStream ustream(&view);
    // The password and the Twitch token below both contain "secret", which lets one search of the
    // log cover the two.
    EXPECT_FALSE(ustream.authorize("op", "secret-pw"));
    EXPECT_TRUE(ustream.errorString().startsWith("authorizeObj,"));
    EXPECT_FALSE(ustream.isAuthorized());

    DailyMotion dailymotion(&view);
    dailymotion.webAuthorize(QUrl());
    // The four providers share one view, so the last opened page is the one that belongs to the
    // provider just started.
    EXPECT_FALSE(dailymotion.webAuthorize(QUrl(nowhere + "/oauth2callback?code=abc&state=" + enc(stateOf(view.opened.last())))));
    EXPECT_TRUE(dailymotion.errorString().startsWith("authorize,"));
    EXPECT_FALSE(dailymotion.isAuthorized());

    Facebook facebook(&view);
    facebook.webAuthorize(QUrl());
    EXPECT_FALSE(facebook.webAuthorize(QUrl(nowhere + "/connect/login_success.html?code=abc&state=" + enc(stateOf(view.opened.last())))));
    EXPECT_FALSE(facebook.isConnected());

    Twitch twitch(&view);
    twitch.webAuthorize(QUrl());
    // Twitch has no code to exchange, so the sign-in fails on its first list, the servers, and the
    // error names that step.
    EXPECT_FALSE(twitch.webAuthorize(QUrl(nowhere + "/oauth2callback#access_token=tw-secret&state=" + enc(stateOf(view.opened.last())))));
    EXPECT_TRUE(twitch.errorString().startsWith("serverObj,"));
    EXPECT_FALSE(log.all().contains("secret")) << qPrintable(log.all());
}
