// Costs of the chat readers on the user-interface thread, under a display. Twitch: twenty
// tagged messages a round from a local TLS chat server, the badge set answered after 5 ms
// (messages a second, and the longest gap between the ticks of a 4 ms timer of the
// user-interface thread while they are read: its stall per message). YouTube: one page of 200
// messages of 10 authors whose pictures are cached (CPU time per page).

#include "app/outputs/providers/ChatTwitch.h"
#include "app/outputs/providers/ChatYouTube.h"
#include "app/tests/ChatTestSupport.h"
#include "bench/app/BenchApp.h"
#include "testsupport/MockHttpService.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QTimer>
#include <QUrlQuery>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// Plays the window's part for a chat reader. Instead of showing the sign-in page it keeps the
// address, from which the Twitch benchmark reads the state value. The reader gets a pointer to it,
// so each benchmark declares the view first and it is destroyed after the reader.
class BenchView : public ViewInterface {
public:
    QNetworkAccessManager* networkManager() override { return &manager; }
    void openWebAuthorize(const QUrl& url) override { opened = url; }
    void closeWebAuthorize() override {}
    QNetworkAccessManager manager;
    QUrl opened;
};

// Runs the event loop until the condition holds or the time is up. The condition is tested before
// any event is handled and once more at the end, so it may be called many times and must not
// change anything. The result is false only if the condition still fails after the deadline.
bool pump(const std::function<bool()>& done, int timeoutMs = 20000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Encodes the picture in memory, so the mock server can answer with a real PNG without a file.
QByteArray png()
{
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

tqtest::MockResponse picture()
{
    tqtest::MockResponse response;
    response.body = png();
    response.contentType = "image/png";
    return response;
}

} // namespace

static void BM_TwitchChatMessagesWithASlowBadgeSet(benchmark::State& state)
{
    apptest::TestCertificates certificates;
    if (!certificates.ok) {
        state.SkipWithError(qPrintable(certificates.error));
        return;
    }
    // The chat server's certificate is a test one, so its authority must be trusted before the
    // reader opens its TLS connection.
    certificates.trustTestCa();
    tqtest::MockHttpService mock;
    apptest::IrcMock irc(certificates.server, certificates.serverKey);
    QSettings settings;
    // The settings are written before the reader is built, so it finds the local servers whether
    // it reads them at construction or at connection.
    settings.beginGroup("tq.service.Twitch");
    for (const char* key : {"apiBase", "identityBase", "webBase", "emoteBase"})
        settings.setValue(key, mock.base());
    settings.setValue("redirect", mock.base() + "/oauth2callback");
    settings.setValue("chatHost", "127.0.0.1");
    settings.setValue("chatPort", irc.serverPort());
    settings.setValue("badgeChannel", "1");
    settings.endGroup();
    mock.route("GET", "/kraken/ingests", tqtest::MockResponse::json(R"({"ingests":[]})"));
    mock.route("GET", "/kraken/channel", tqtest::MockResponse::json(R"({"name":"bench","display_name":"Bench","stream_key":"k"})"));
    // The badge address is completed with the mock's own base, so the picture is fetched from the
    // same local server.
    tqtest::MockResponse badges = tqtest::MockResponse::json(
        QByteArray(R"({"subscriber":{"image":")") + mock.base().toUtf8() + R"(/badge.png"}})");
    badges.delayMs = 5;
    mock.route("GET", "/kraken/chat/1/badges", badges);
    mock.route("GET", "/badge.png", picture());

    BenchView view;
    ChatTwitch reader(&view);
    // The call with an empty address starts the sign-in and leaves the authorization address in
    // view.opened. Its state value goes back in the callback below, encoded again because it was
    // read fully decoded.
    reader.webAuthorize(QUrl());
    const QString stateText = QUrlQuery(view.opened).queryItemValue("state", QUrl::FullyDecoded);
    if (!reader.webAuthorize(mock.url("/oauth2callback#access_token=t&state=" + QUrl::toPercentEncoding(stateText))) || !reader.chatConnect()) {
        state.SkipWithError("no sign-in");
        return;
    }
    apptest::RecordingReceiver receiver;
    reader.addChatInterface(&receiver);
    // Lets the opening exchange reach the chat server first, so it is not counted in the first
    // round.
    pump([&] { return irc.lines.size() >= 7; });

    constexpr int perRound = 20;
    QByteArray round;
    // Builds the whole round once as a single block, which each iteration sends again. Every
    // message ends with CR LF, which is how IRC separates lines.
    for (int i = 0; i < perRound; ++i)
        round += "@badges=subscriber/1;color=#1E90FF;display-name=Viewer" + QByteArray::number(i)
            + ";emotes= :v!v@v PRIVMSG #bench :message number " + QByteArray::number(i) + " of the round\r\n";
    double seconds = 0;
    qint64 longestGap = 0;
    qint64 messages = 0;
    for (auto _ : state) {
        const int before = receiver.messages.size();
        QElapsedTimer clock;
        QElapsedTimer sinceTick;
        qint64 gap = 0;
        QTimer ticks;
        ticks.setTimerType(Qt::PreciseTimer);
        // restart() returns the milliseconds since the previous tick and starts counting anew. An
        // idle thread gives gaps of about 4; a handler that blocks for 30 ms shows up as a gap of
        // at least 30.
        QObject::connect(&ticks, &QTimer::timeout, [&] { gap = std::max(gap, sinceTick.restart()); });
        clock.start();
        sinceTick.start();
        ticks.start(4);
        irc.send(round);
        // Counts from the number present before the send, so messages already received do not end
        // the wait early.
        if (!pump([&] { return receiver.messages.size() >= before + perRound; })) {
            state.SkipWithError("messages did not arrive");
            return;
        }
        // The stretch after the last tick has not been seen by the timer's handler, so a stall at
        // the very end is added here.
        gap = std::max(gap, sinceTick.elapsed());
        seconds += clock.nsecsElapsed() / 1e9;
        longestGap = std::max(longestGap, gap);
        messages += perRound;
        // Emptied after the clock was read, so the lists do not grow from round to round.
        receiver.messages.clear();
        receiver.debug.clear();
    }
    // Twenty rounds of twenty messages make 400; read in 2 s they would give 200 a second. The gap
    // reported next to it is the worst of all rounds, not an average, and includes the timer's
    // normal interval.
    state.counters["messages_per_s"] = seconds > 0 ? messages / seconds : 0;
    state.counters["longest_tick_gap_ms"] = double(longestGap);
}
BENCHMARK(BM_TwitchChatMessagesWithASlowBadgeSet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

namespace {

// Opens the reader's inner state to the benchmark, so it can be signed in without a web exchange
// and asked for a page on demand.
class PolledChatYouTube : public ChatYouTube {
public:
    using ChatYouTube::ChatYouTube;
    void signIn()
    {
        m_auth.accessToken = "t";
        ChannelDesc desc;
        desc.id = "b1";
        desc.liveChatId = "c1";
        m_channelDescs = {desc};
        // Comes after the channel list is filled, so the id names a channel that is already there.
        setChannelId("b1");
    }
    // Calls the method by its name through Qt's meta-object system. A rename would therefore
    // compile and fail only at run time, when no page arrives. In the reader's own thread the call
    // is direct.
    void tick() { QMetaObject::invokeMethod(this, "nextPageCall"); }
};

} // namespace

static void BM_YouTubeChatPageOf200Messages(benchmark::State& state)
{
    tqtest::MockHttpService mock;
    QSettings().setValue("tq.service.YouTube/apiBase", mock.base());
    QJsonArray items;
    // Each author writes 20 of the messages: message 37 comes from Author 7 with pic7.png.
    for (int i = 0; i < 200; ++i) {
        const QString text = QString("message %1 with a few words in it").arg(i);
        items.append(QJsonObject{{"snippet", QJsonObject{{"displayMessage", text}, {"textMessageDetails", QJsonObject{{"messageText", text}}}}},
            {"authorDetails", QJsonObject{{"displayName", QString("Author %1").arg(i % 10)},
                                  {"profileImageUrl", mock.base() + QString("/pic%1.png").arg(i % 10)}}}});
    }
    const QByteArray page = QJsonDocument(QJsonObject{{"nextPageToken", "next"}, {"pollingIntervalMillis", 2000}, {"items", items}})
                                .toJson(QJsonDocument::Compact);
    mock.route("GET", "/youtube/v3/liveChat/messages", tqtest::MockResponse::json(page));
    for (int i = 0; i < 10; ++i)
        mock.route("GET", QString("/pic%1.png").arg(i), picture());
    BenchView view;
    PolledChatYouTube reader(&view);
    reader.signIn();
    apptest::RecordingReceiver receiver;
    reader.addChatInterface(&receiver);
    // The first page fills the picture cache.
    reader.tick();
    pump([&] { return receiver.messages.size() >= 200; });
    for (auto _ : state) {
        // Must come before the request, as the wait below counts to 200 from an empty list.
        receiver.messages.clear();
        receiver.debug.clear();
        reader.tick();
        if (!pump([&] { return receiver.messages.size() >= 200; })) {
            state.SkipWithError("the page did not arrive");
            return;
        }
    }
}
// The CPU time is that of the whole process, so threads other than the user-interface thread count
// too. Wall time decides how many iterations are run.
BENCHMARK(BM_YouTubeChatPageOf200Messages)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

int main(int argc, char** argv)
{
    return runAppBenchmarks(argc, argv);
}
