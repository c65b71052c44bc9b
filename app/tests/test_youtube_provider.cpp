// The YouTube provider against a mock of the service: the browser sign-in (state, PKCE, only
// the configured redirect), the lists an update builds, the event bodies it sends, and the
// sign-out. The token travels in a header only.

#include "app/outputs/providers/YouTube.h"
#include "app/outputs/streaming/EventDialog.h"
#include "app/tests/ProviderTestSupport.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

using apptest::RecordingView;
using tqtest::MockHttpService;
using tqtest::MockRequest;
using tqtest::MockResponse;

namespace {

// Runs the YouTube provider against a mock service whose answers are assembled from small JSON
// builders. The service fixture gives the provider its addresses, holds a fixed account and
// remembers the state and challenge of the last sign-in page, which its token route checks. A
// sign-in takes two calls to the provider, an empty address to open the page and then the redirect
// address, and the second one also fetches the lists before it returns. The tests therefore read
// the recorded requests and the provider's lists straight afterwards, and clear the record before
// an operation whose requests they count or index.
QByteArray broadcast(const QString& id, const QString& stream, const QString& title, bool isDefault = false)
{
    QJsonObject item{{"id", id},
        {"snippet", QJsonObject{{"title", title}, {"description", "About " + title}, {"scheduledStartTime", "2026-12-19T15:00:00.000Z"},
                        {"isDefaultBroadcast", isDefault}, {"liveChatId", "chat-" + id}, {"channelId", "UC1"}}},
        {"status", QJsonObject{{"privacyStatus", "unlisted"}}}};
    // Without a stream the whole contentDetails object is left out, not sent with an empty id;
    // this is how b0 becomes an unbound broadcast.
    if (!stream.isEmpty())
        item.insert("contentDetails", QJsonObject{{"boundStreamId", stream}});
    return QJsonDocument(item).toJson(QJsonDocument::Compact);
}

// Joins ready-made JSON objects as text, with a comma before each but the first: two elements a
// and b give {"items":[a,b]}, and an empty list gives {"items":[]}.
QByteArray items(const QList<QByteArray>& elements)
{
    QByteArray out = "{\"items\":[";
    for (int i = 0; i < elements.size(); ++i)
        out += (i ? "," : "") + elements[i];
    return out + "]}";
}

// The stream name is derived from the id, so s1 yields key-s1 and a test can tell which stream a
// channel took its key from. The addresses are the same for each stream, and the backup one
// carries a query that has to survive.
QByteArray stream(const QString& id)
{
    return QJsonDocument(QJsonObject{{"id", id},
                             {"cdn", QJsonObject{{"ingestionInfo", QJsonObject{{"ingestionAddress", "rtmp://a.example/live2"},
                                                                    {"backupIngestionAddress", "rtmp://b.example/live2?backup=1"},
                                                                    {"streamName", "key-" + id}}}}}})
        .toJson(QJsonDocument::Compact);
}

// The category is fixed at 20, which the categories list below knows as Gaming. An empty tag list
// is sent as an empty array.
QByteArray video(const QString& id, const QStringList& tags)
{
    return QJsonDocument(QJsonObject{{"id", id}, {"snippet", QJsonObject{{"categoryId", "20"}, {"tags", QJsonArray::fromStringList(tags)}}}})
        .toJson(QJsonDocument::Compact);
}

// Movies is not assignable and stands between the two that are, so a provider that leaves it out
// ends with Gaming at index 0 and Music at index 1.
const char* categories = R"({"items":[{"id":"20","snippet":{"assignable":true,"title":"Gaming"}},)"
                         R"({"id":"30","snippet":{"assignable":false,"title":"Movies"}},)"
                         R"({"id":"10","snippet":{"assignable":true,"title":"Music"}}]})";

// A service with the usual account: b1 (default, listed last), b2 and b3 on one stream s2, b0
// without a stream, b4 whose stream the streams list lacks.
struct YouTubeService {
    YouTubeService()
    {
        apptest::pointServiceAt("YouTube", mock, {"signInBase", "apiBase", "watchBase", "webBase"});
        QSettings().setValue("tq.service.YouTube/redirect", mock.base() + "/oauth2callback");
        // The order matters to the tests: the default broadcast comes last, so finding it first in
        // the channels shows that it was moved, and b3 comes before b2, so the title of their
        // shared stream shows which one was applied later.
        mock.route("GET", "/youtube/v3/liveBroadcasts",
            MockResponse::json(items({broadcast("b3", "s2", "Third"), broadcast("b0", "", "Unbound"), broadcast("b2", "s2", "Second"),
                broadcast("b4", "s9", "Lost"), broadcast("b1", "s1", "Default", true)})));
        mock.route("GET", "/youtube/v3/liveStreams", MockResponse::json(items({stream("s1"), stream("s2")})));
        // There is no entry for b0, and b3 repeats a tag so that dropping duplicates would be
        // noticed.
        mock.route("GET", "/youtube/v3/videos",
            MockResponse::json(items({video("b3", {"a", "b", "a"}), video("b2", {}), video("b4", {"x"}), video("b1", {"d"})})));
        mock.route("GET", "/youtube/v3/videoCategories", MockResponse::json(categories));
        // The lambda holds this, so the fixture must stay where it was built. Until signInPage has
        // run the challenge is empty and no verifier can match it.
        mock.route("POST", "/o/oauth2/token", [this](const MockRequest& request) {
            const QUrlQuery form = request.form();
            const QByteArray verifier = form.queryItemValue("code_verifier", QUrl::FullyDecoded).toLatin1();
            // The S256 form of the challenge: the 32 hash bytes in URL-safe Base64 without
            // padding, 43 characters.
            const QByteArray computed = QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
            if (computed != challenge || form.queryItemValue("code") != "abc")
                return MockResponse::json(R"({"error":"invalid_grant","error_description":"Bad verifier"})", 400);
            return MockResponse::json(R"({"access_token":"tok-1","expires_in":3600,"refresh_token":"r"})");
        });
    }
    // The sign-in page the provider opened, answered as the service would: its state and
    // challenge remembered.
    QUrl signInPage(const QUrl& page)
    {
        const QUrlQuery query(page);
        // Kept decoded, so whoever puts it into an address has to percent-encode it again, as the
        // return line does.
        state = query.queryItemValue("state", QUrl::FullyDecoded);
        challenge = query.queryItemValue("code_challenge", QUrl::FullyDecoded).toLatin1();
        return QUrl(mock.base() + "/oauth2callback?code=abc&state=" + QUrl::toPercentEncoding(state));
    }

    MockHttpService mock;
    // Both values are overwritten by each signInPage call, so only the latest opened page can be
    // completed.
    QString state;
    QByteArray challenge;
};

// Returns false if no page was opened, otherwise the result of handing over the redirect. The last
// opened page is used because a view may have seen earlier sign-ins, whose state and challenge no
// longer apply.
bool signIn(YouTube& provider, RecordingView& view, YouTubeService& service)
{
    provider.webAuthorize(QUrl());
    if (view.opened.isEmpty())
        return false;
    return provider.webAuthorize(service.signInPage(view.opened.last()));
}

} // namespace

// Starts one sign-in, offers it addresses that must not complete it, then the right one, and then
// the right one again. The sign-in has to stay pending through all the wrong addresses for the
// good one to work.
TEST(YouTubeProvider, SignInOnlyFromTheRedirectWithItsState)
{
    apptest::TempHome home;
    YouTubeService service;
    RecordingView view;
    YouTube provider(&view);
    // The whole flag word is compared, so adding or dropping any flag in the provider fails here.
    EXPECT_EQ(int(provider.viewFlags()), 0x3f3f07a5);
    EXPECT_EQ(provider.name(), QStringLiteral("YouTube API"));

    ASSERT_TRUE(provider.webAuthorize(QUrl()));
    ASSERT_EQ(view.opened.size(), 1);
    const QUrl page = view.opened.first();
    EXPECT_EQ(page.path(), QStringLiteral("/o/oauth2/auth"));
    const QUrlQuery query(page);
    EXPECT_EQ(query.queryItemValue("redirect_uri", QUrl::FullyDecoded), service.mock.base() + "/oauth2callback");
    EXPECT_EQ(query.queryItemValue("scope", QUrl::FullyDecoded), service.mock.base() + "/auth/youtube");
    EXPECT_EQ(query.queryItemValue("response_type"), QStringLiteral("code"));
    EXPECT_EQ(query.queryItemValue("code_challenge_method"), QStringLiteral("S256"));
    EXPECT_GE(query.queryItemValue("state").size(), 16);
    // Has to come before the list of addresses below, because this call fills in service.state.
    const QUrl good = service.signInPage(page);

    const QString base = service.mock.base();
    const QString state = QString::fromLatin1(QUrl::toPercentEncoding(service.state));
    // Each address misses in one respect: the port, the path, a wrong state, no state, the code in
    // the fragment instead of the query, no code, and the scheme.
    const QStringList ignored = {
        "http://127.0.0.1:1/oauth2callback?code=abc&state=" + state,
        base + "/elsewhere?code=abc&state=" + state,
        base + "/oauth2callback?code=abc&state=wrong",
        base + "/oauth2callback?code=abc",
        base + "/oauth2callback?state=" + state + "#code=abc",
        base + "/oauth2callback?state=" + state,
        "https://127.0.0.1:" + QString::number(service.mock.port()) + "/oauth2callback?code=abc&state=" + state,
    };
    for (const QString& address : ignored) {
        // An ignored address is no error: the call returns true and the page stays open, since a
        // browser passes through other addresses on its way to the redirect.
        EXPECT_TRUE(provider.webAuthorize(QUrl(address))) << qPrintable(address);
        EXPECT_EQ(view.closed, 0) << qPrintable(address);
    }
    // No token request was made for any of them, so a rejected code does not even reach the
    // service.
    EXPECT_TRUE(service.mock.requests().isEmpty());
    EXPECT_FALSE(provider.isConnected());

    ASSERT_TRUE(provider.webAuthorize(good)) << qPrintable(provider.errorString());
    EXPECT_EQ(view.closed, 1);
    EXPECT_TRUE(provider.isConnected());
    QStringList paths;
    for (const MockRequest& request : service.mock.requests())
        paths.append(request.path);
    // The order is part of the check: the token comes first because the other requests carry it,
    // and the streams and videos are asked for by ids taken from the broadcasts.
    EXPECT_EQ(paths, QStringList({"/o/oauth2/token", "/youtube/v3/liveBroadcasts", "/youtube/v3/liveStreams", "/youtube/v3/videos",
                         "/youtube/v3/videoCategories"}));
    const QUrlQuery form = service.mock.requests().first().form();
    EXPECT_EQ(form.queryItemValue("grant_type"), QStringLiteral("authorization_code"));
    EXPECT_EQ(form.queryItemValue("redirect_uri", QUrl::FullyDecoded), base + "/oauth2callback");
    EXPECT_EQ(service.mock.requests().first().header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    // The first request is skipped because it is the one that fetches the token; the rest must
    // carry it in the header and nowhere in the query.
    for (const MockRequest& request : service.mock.requests().mid(1)) {
        EXPECT_EQ(request.header("authorization"), QByteArray("Bearer tok-1")) << qPrintable(request.path);
        EXPECT_FALSE(request.query.hasQueryItem("access_token")) << qPrintable(request.path);
        EXPECT_FALSE(request.query.toString().contains("tok-1")) << qPrintable(request.path);
    }

    // The same answer a second time is not a new sign-in.
    service.mock.clearRequests();
    EXPECT_TRUE(provider.webAuthorize(good));
    EXPECT_EQ(view.closed, 1);
    EXPECT_TRUE(service.mock.requests().isEmpty());
}

// Follows the fixture's five broadcasts through the update: b0 drops out, the other four become
// descriptions in the service's order, and the channels are built from those with the default one
// first.
TEST(YouTubeProvider, UpdateBuildsTheLists)
{
    apptest::TempHome home;
    YouTubeService service;
    RecordingView view;
    YouTube provider(&view);
    ASSERT_TRUE(signIn(provider, view, service)) << qPrintable(provider.errorString());

    const MockRequest broadcasts = service.mock.requestsTo("/youtube/v3/liveBroadcasts").first();
    EXPECT_EQ(broadcasts.query.queryItemValue("maxResults"), QStringLiteral("50"));
    EXPECT_EQ(broadcasts.query.queryItemValue("broadcastStatus"), QStringLiteral("all"));
    // One id per bound broadcast in the service's order, so s2 appears twice, once for b3 and once
    // for b2, and b0 adds nothing.
    EXPECT_EQ(service.mock.requestsTo("/youtube/v3/liveStreams").first().query.queryItemValue("id"), QStringLiteral("s2,s2,s9,s1"));
    EXPECT_EQ(service.mock.requestsTo("/youtube/v3/videos").first().query.queryItemValue("id"), QStringLiteral("b3,b2,b4,b1"));

    QStringList descIds;
    for (const ChannelDesc& desc : provider.channelDescs())
        descIds.append(desc.id);
    EXPECT_EQ(descIds, QStringList({"b3", "b2", "b4", "b1"}));
    const ChannelDesc* third = provider.currentChannelDesc("b3");
    ASSERT_NE(third, nullptr);
    // The tags become one comma-separated string with the repeated a kept; the edit test relies on
    // this to send back the same three.
    EXPECT_EQ(third->tags, QStringLiteral("a,b,a"));
    EXPECT_EQ(third->category, QStringLiteral("20"));
    EXPECT_EQ(third->privacy, QStringLiteral("unlisted"));
    EXPECT_EQ(third->liveChatId, QStringLiteral("chat-b3"));
    EXPECT_EQ(third->startTime, QStringLiteral("2026-12-19T15:00:00.000Z"));

    const QList<Channel>& channels = provider.channels();
    ASSERT_EQ(channels.size(), 4);
    EXPECT_EQ(channels[0].channelId, QStringLiteral("b1")) << "the default broadcast comes first";
    EXPECT_EQ(channels[0].streamKey, QStringLiteral("key-s1"));
    EXPECT_EQ(channels[0].sharingUrl, service.mock.base() + "/watch?v=b1");
    // b3 and b2 share s2: two identical channels, the smaller id, the later title.
    EXPECT_EQ(channels[1].channelId, QStringLiteral("b2"));
    // The broadcasts arrive as Third (b3) and then Second (b2), so Second is the title applied
    // last.
    EXPECT_EQ(channels[1].title, QStringLiteral("Second"));
    EXPECT_EQ(channels[2].channelId, channels[1].channelId);
    EXPECT_EQ(channels[2].streamKey, QStringLiteral("key-s2"));
    // The stream s9 of b4 is missing from the streams list. Its channel stays in place with empty
    // fields, which is why there are four channels and not three.
    EXPECT_TRUE(channels[3].streamKey.isEmpty() && channels[3].channelId.isEmpty() && channels[3].title.isEmpty());
    // One main and one backup server, although two streams were listed; the backup address keeps
    // its query.
    ASSERT_EQ(provider.servers().size(), 2);
    EXPECT_EQ(provider.servers()[0].name, QStringLiteral("Main Server"));
    EXPECT_EQ(provider.servers()[1].url, QStringLiteral("rtmp://b.example/live2?backup=1"));
    ASSERT_EQ(provider.categories().size(), 2);
    EXPECT_EQ(provider.categories()[1].text, QStringLiteral("Music"));
    QStringList privacies;
    for (const Privacy& privacy : provider.privacies())
        privacies.append(privacy.value);
    EXPECT_EQ(privacies, QStringList({"public", "private", "unlisted"}));

    // Sign-out: a POST form, the token emptied, the lists kept.
    service.mock.route("POST", "/o/oauth2/revoke", MockResponse::json(""));
    ASSERT_TRUE(provider.revoke());
    const MockRequest revoke = service.mock.requestsTo("/o/oauth2/revoke").first();
    EXPECT_EQ(revoke.form().queryItemValue("token"), QStringLiteral("tok-1"));
    // The token went in the form body, so the address of the request must have no query at all.
    EXPECT_TRUE(revoke.query.isEmpty());
    EXPECT_FALSE(provider.isConnected());
    EXPECT_EQ(provider.channels().size(), 4);
    EXPECT_EQ(provider.categories().size(), 2);
}

// Serves one full page that announces another and checks that no second request follows. The
// sign-in is done once per locale, since the categories are fetched as part of it.
TEST(YouTubeProvider, FirstPageOnlyAndRegionOfTheLocale)
{
    apptest::TempHome home;
    YouTubeService service;
    QList<QByteArray> many;
    for (int i = 0; i < 51; ++i)
        many.append(broadcast(QString("b%1").arg(i, 2, 10, QChar('0')), "s1", "Show"));
    // 51 were built, b00 to b50; dropping the last leaves b00 to b49.
    many.removeLast(); // the service gives 50 a page
    QByteArray page = items(many);
    // Position 1 is just behind the opening brace, so the text becomes
    // {"nextPageToken":"next","items":[...]}.
    page.insert(1, "\"nextPageToken\":\"next\",");
    service.mock.route("GET", "/youtube/v3/liveBroadcasts", MockResponse::json(page));
    // A default-constructed QLocale takes on the current default, which is put back at the end
    // because the default holds for the whole process.
    const QLocale previous;
    struct Locale {
        QLocale locale;
        const char* region;
    };
    // The C locale has no country, so it stands for the case where the region is empty.
    for (const Locale& locale : {Locale{QLocale(QLocale::German, QLocale::Austria), "AT"}, Locale{QLocale::c(), ""}}) {
        QLocale::setDefault(locale.locale);
        RecordingView view;
        YouTube provider(&view);
        // Both rounds share one mock; without clearing, the second round would count the first
        // round's broadcasts request as well.
        service.mock.clearRequests();
        ASSERT_TRUE(signIn(provider, view, service)) << qPrintable(provider.errorString());
        EXPECT_EQ(service.mock.requestsTo("/youtube/v3/liveBroadcasts").size(), 1);
        EXPECT_EQ(provider.channelDescs().size(), 50);
        const MockRequest categories = service.mock.requestsTo("/youtube/v3/videoCategories").first();
        // Checked separately because queryItemValue also gives an empty string for a parameter
        // that is absent; with the C locale it must be present and empty.
        EXPECT_TRUE(categories.query.hasQueryItem("regionCode"));
        EXPECT_EQ(categories.query.queryItemValue("regionCode"), QString::fromLatin1(locale.region));
    }
    QLocale::setDefault(previous);
}

// Adds, edits and removes an event and compares the requests by position, so the record is cleared
// before each of these steps.
TEST(YouTubeProvider, EventBodies)
{
    apptest::TempHome home;
    YouTubeService service;
    RecordingView view;
    YouTube provider(&view);
    ASSERT_TRUE(signIn(provider, view, service));
    service.mock.clearRequests();
    // Routes are told apart by method as well as path, so these leave the GET route that serves
    // the lists untouched.
    service.mock.route("POST", "/youtube/v3/liveBroadcasts",
        MockResponse::json(R"({"id":"new1","snippet":{"channelId":"UC1","title":"Show","description":"Desc"}})"));
    service.mock.route("PUT", "/youtube/v3/liveBroadcasts", MockResponse::json(R"({"id":"b3"})"));
    service.mock.route("POST", "/youtube/v3/liveStreams", MockResponse::json(R"({"id":"snew"})"));
    service.mock.route("POST", "/youtube/v3/liveBroadcasts/bind", MockResponse::json(R"({"id":"new1"})"));
    service.mock.route("PUT", "/youtube/v3/videos", MockResponse::json(R"({"id":"b3"})"));
    service.mock.route("DELETE", "/youtube/v3/liveBroadcasts", MockResponse::json(""));

    ChannelDesc desc;
    desc.title = "Show";
    desc.description = "Desc";
    desc.privacy = "unlisted";
    desc.startTime = "2026-12-19T15:00:00.000Z";
    ASSERT_TRUE(provider.channelAdd(desc)) << qPrintable(provider.errorString());
    const QList<MockRequest> sent = service.mock.requests();
    ASSERT_GE(sent.size(), 3);
    EXPECT_EQ(sent[0].method + sent[0].path, QStringLiteral("POST/youtube/v3/liveBroadcasts"));
    const QJsonObject body = QJsonDocument::fromJson(sent[0].body).object();
    EXPECT_EQ(sent[0].header("content-type"), QByteArray("application/json"));
    // The id key is sent for a new event as well, although the description has none.
    EXPECT_TRUE(body.contains("id"));
    EXPECT_EQ(body["snippet"].toObject()["title"].toString(), QStringLiteral("Show"));
    // The description has no end time, and the field must then be left out, not sent empty.
    EXPECT_FALSE(body["snippet"].toObject().contains("scheduledEndTime"));
    EXPECT_EQ(body["status"].toObject()["privacyStatus"].toString(), QStringLiteral("unlisted"));
    const QJsonObject content = body["contentDetails"].toObject();
    EXPECT_EQ(content["enableDvr"], QJsonValue(true));
    // Comparing with a QJsonValue tells false from a missing key, which toBool() would also turn
    // into false. The same goes for the delay of 0 below and the empty format further down.
    EXPECT_EQ(content["enableEmbed"], QJsonValue(false));
    EXPECT_EQ(content["monitorStream"].toObject()["broadcastStreamDelayMs"], QJsonValue(0));
    const QJsonObject streamBody = QJsonDocument::fromJson(sent[1].body).object();
    EXPECT_EQ(sent[1].path, QStringLiteral("/youtube/v3/liveStreams"));
    // The description above sets no channel id, so UC1 can only come from the service's answer to
    // the first request.
    EXPECT_EQ(streamBody["snippet"].toObject()["channelId"].toString(), QStringLiteral("UC1"));
    EXPECT_EQ(streamBody["cdn"].toObject()["ingestionType"].toString(), QStringLiteral("rtmp"));
    EXPECT_EQ(streamBody["cdn"].toObject()["format"], QJsonValue(QString()));
    EXPECT_EQ(sent[2].path, QStringLiteral("/youtube/v3/liveBroadcasts/bind"));
    // The bind joins the ids from the two answers before it: new1 from the broadcast and snew from
    // the stream. It goes out as a form, not as JSON.
    EXPECT_EQ(sent[2].body, QByteArray("id=new1&streamId=snew"));
    EXPECT_EQ(sent[3].path, QStringLiteral("/youtube/v3/liveBroadcasts")) << "then the lists again";

    // Editing: the video (tags back as the same strings), then the broadcast by PUT.
    service.mock.clearRequests();
    ChannelDesc edited = *provider.currentChannelDesc("b3");
    edited.endTime = "2026-12-19T17:00:00.000Z";
    ASSERT_TRUE(provider.channelEdit(edited));
    const MockRequest videoPut = service.mock.requests()[0];
    EXPECT_EQ(videoPut.method + videoPut.path, QStringLiteral("PUT/youtube/v3/videos"));
    // The string a,b,a is split into three entries again, with order and repetition intact.
    EXPECT_EQ(QJsonDocument::fromJson(videoPut.body).object()["snippet"].toObject()["tags"].toArray(), QJsonArray({"a", "b", "a"}));
    const MockRequest broadcastPut = service.mock.requests()[1];
    EXPECT_EQ(broadcastPut.method, QStringLiteral("PUT"));
    // Now that the description has an end time the field appears, unlike in the request for the
    // new event.
    EXPECT_EQ(QJsonDocument::fromJson(broadcastPut.body).object()["snippet"].toObject()["scheduledEndTime"].toString(), edited.endTime);

    service.mock.clearRequests();
    ASSERT_TRUE(provider.channelRemove(edited));
    EXPECT_EQ(service.mock.requests()[0].method, QStringLiteral("DELETE"));
    EXPECT_EQ(service.mock.requests()[0].query.queryItemValue("id"), QStringLiteral("b3"));

    // A refusal stops the operation with the service's text; the lists stay.
    service.mock.route("DELETE", "/youtube/v3/liveBroadcasts", MockResponse::json(R"({"error":{"code":403,"message":"Forbidden"}})", 403));
    // Taken before the refused removal, so the last check shows that a failure neither empties nor
    // shortens the list.
    const int listed = provider.channels().size();
    EXPECT_FALSE(provider.channelRemove(edited));
    // The text is the name of the failed step, a comma and the service's message.
    EXPECT_EQ(provider.errorString(), QStringLiteral("deleteStream,Forbidden"));
    EXPECT_EQ(provider.channels().size(), listed);
}

// Both failures hit the token request, after the redirect was accepted, and must leave the
// provider unconnected and able to start again.
TEST(YouTubeProvider, FailuresWhileSignedOut)
{
    apptest::TempHome home;
    YouTubeService service;
    RecordingView view;
    YouTube provider(&view);
    // Keeps the unanswered request short; the same number appears in the expected error text.
    provider.setRequestTimeout(200);
    service.mock.route("POST", "/o/oauth2/token", MockResponse::silent());
    EXPECT_FALSE(signIn(provider, view, service));
    EXPECT_EQ(provider.errorString(), QStringLiteral("authorize,no answer within 200 ms"));
    EXPECT_FALSE(provider.isConnected());

    service.mock.route("POST", "/o/oauth2/token", MockResponse::json(R"({"error":"invalid_grant","error_description":"Bad code"})", 400));
    // The same provider and view are used again, so this also shows that a timed-out sign-in does
    // not block the next one. The error text is replaced by the new one.
    EXPECT_FALSE(signIn(provider, view, service));
    // The service's error and its description are put on two lines behind the name of the step.
    EXPECT_EQ(provider.errorString(), QStringLiteral("authorize,invalid_grant\nBad code"));
}

// Fills in the event dialog as a user would and sends the resulting description, so the dialog's
// fields are checked by what arrives at the service.
TEST(YouTubeProvider, NewEventFromTheEventDialog)
{
    apptest::TempHome home;
    YouTubeService service;
    RecordingView view;
    YouTube provider(&view);
    ASSERT_TRUE(signIn(provider, view, service));
    service.mock.route("POST", "/youtube/v3/liveBroadcasts",
        MockResponse::json(R"({"id":"new1","snippet":{"channelId":"UC1","title":"Evening","description":""}})"));
    service.mock.route("POST", "/youtube/v3/liveStreams", MockResponse::json(R"({"id":"snew"})"));
    service.mock.route("POST", "/youtube/v3/liveBroadcasts/bind", MockResponse::json("{}"));
    service.mock.clearRequests();

    EventDialog dialog(nullptr);
    // Has to be set up before run, which does not return until the modal dialog has been answered.
    apptest::answerNextModal([](QWidget* modal) {
        auto* events = qobject_cast<EventDialog*>(modal);
        if (!events)
            return;
        // Selecting everything first makes the typed title replace whatever the field already
        // holds.
        events->title->selectAll();
        QTest::keyClicks(events->title, "Evening");
        events->startTime->setCurrentText("15:00");
        // Chosen by text, so the check does not depend on the order of the entries.
        events->privacy->setCurrentIndex(events->privacy->findText("unlisted"));
        QTest::mouseClick(events->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    ASSERT_EQ(dialog.run(&provider, nullptr, false), 1);
    EXPECT_FALSE(dialog.streamTypeContainer->isVisible());
    ASSERT_TRUE(provider.channelAdd(dialog.channelDesc)) << qPrintable(provider.errorString());
    const MockRequest created = service.mock.requests().first();
    const QJsonObject body = QJsonDocument::fromJson(created.body).object();
    EXPECT_EQ(body["snippet"].toObject()["title"].toString(), QStringLiteral("Evening"));
    // The trailing Z is matched as a plain letter, so the parsed value does not know that it is
    // UTC. The next check builds it again as UTC before converting: in a zone one hour ahead,
    // 15:00 is sent as 14:00 and comes back as 15:00.
    const QDateTime start = QDateTime::fromString(body["snippet"].toObject()["scheduledStartTime"].toString(), "yyyy-MM-ddTHH:mm:ss.zzzZ");
    EXPECT_TRUE(start.isValid());
    EXPECT_EQ(QDateTime(start.date(), start.time(), Qt::UTC).toLocalTime().time(), QTime(15, 0));
    EXPECT_FALSE(body["snippet"].toObject().contains("scheduledEndTime"));
    EXPECT_EQ(body["status"].toObject()["privacyStatus"].toString(), QStringLiteral("unlisted"));
    EXPECT_EQ(body["id"].toString(), QString());
    // The third request is the bind, after the broadcast and the stream.
    EXPECT_EQ(service.mock.requests()[2].body, QByteArray("id=new1&streamId=snew"));
}
