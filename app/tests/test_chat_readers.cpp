// The chat readers against local services: the Twitch reader over TLS to an IRC server on
// 127.0.0.1 whose certificate a test CA signed (made by the openssl tool), with badges and emotes
// from the mock HTTP service; the YouTube reader polling the mock. Their messages reach the
// receivers the program has: the chat panel (registered through the streaming manager's list),
// the engine's chat overlay source, and a recording receiver.

#include "app/contents/ChatWidget.h"
#include "app/outputs/StreamingManager.h"
#include "app/outputs/providers/ChatProvider.h"
#include "app/outputs/providers/ChatTwitch.h"
#include "app/outputs/providers/ChatYouTube.h"
#include "app/project/ProjectManager.h"
#include "app/tests/ChatTestSupport.h"
#include "app/tests/ProviderTestSupport.h"
#include "libkinetengine/sources/chat/ChatDraw.h"
#include "libkinetengine/sources/chat/Chatting.h"
#include "testsupport/EventWait.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QNetworkReply>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using apptest::IrcMock;
using apptest::RecordingReceiver;
using apptest::RecordingView;
using apptest::TestCertificates;
using tqtest::MockHttpService;
using tqtest::MockRequest;
using tqtest::MockResponse;
using tqtest::pumpUntil;

namespace {

// The same colour gives the same bytes within a run, so a test can compare a downloaded picture
// with a fresh call: png(Qt::red) equals the body that picture(Qt::red) serves.
QByteArray png(QColor colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// delayMs holds the mock's answer back, which leaves a test time to act while the picture is still
// being waited for.
MockResponse picture(QColor colour, int delayMs = 0)
{
    MockResponse response;
    response.body = png(colour);
    response.contentType = "image/png";
    response.delayMs = delayMs;
    return response;
}

// Takes the response by value, so the caller's copy keeps its own delay. One stored badge set can
// thus be served first 300 ms late and then 400 ms late.
MockResponse late(MockResponse response, int delayMs)
{
    response.delayMs = delayMs;
    return response;
}

// Keeps characters such as & and = inside the value when it is put into a URL: "a&b" becomes
// "a%26b". The encoded form is plain ASCII, so fromLatin1 loses nothing.
QString enc(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The Twitch service (sign-in, badge set, pictures) on the mock and its chat server over TLS.
struct TwitchChatService {
    // Writes the reader's settings, so it has to exist before the reader that uses them. In each
    // Twitch test a TempHome, alone or inside ProgramReceivers, is built first, so it is already
    // there when the settings are written.
    TwitchChatService(const QSslCertificate& certificate, const QSslKey& key) : irc(certificate, key)
    {
        apptest::pointServiceAt("Twitch", mock, {"apiBase", "identityBase", "webBase", "emoteBase"});
        QSettings settings;
        settings.beginGroup("tq.service.Twitch");
        settings.setValue("redirect", mock.base() + "/oauth2callback");
        settings.setValue("chatHost", "127.0.0.1");
        settings.setValue("chatPort", irc.serverPort());
        settings.setValue("chatServerName", "tmi.test");
        settings.setValue("capabilityNamespace", "caps.test");
        settings.setValue("badgeChannel", "12826");
        mock.route("GET", "/kraken/ingests", MockResponse::json(R"({"ingests":[]})"));
        mock.route("GET", "/kraken/channel", MockResponse::json(R"({"name":"viewerchan","display_name":"ViewerChan","stream_key":"k"})"));
        // The pieces join into one JSON object with the entries "broadcaster" and "mod", whose
        // image addresses point back at the mock. Only the broadcaster picture gets a route below.
        badges = MockResponse::json(QByteArray(R"({"broadcaster":{"image":")") + mock.base().toUtf8() + R"(/badges/broadcaster.png"},)"
                                    + R"("mod":{"image":")" + mock.base().toUtf8() + R"(/badges/mod.png"}})");
        // The handler reads the member at the time of the request. A test can therefore assign
        // badges later, to a silent or a late response, and the next request gets it; a fixed
        // response here would ignore such changes.
        mock.route("GET", "/kraken/chat/12826/badges", [this](const MockRequest&) { return badges; });
        mock.route("GET", "/badges/broadcaster.png", picture(Qt::red));
        mock.route("GET", "/emoticons/v1/7/1.0", picture(Qt::blue));
    }
    // Goes through the sign-in without a browser. The first webAuthorize, with an empty URL, makes
    // the reader open its sign-in page in the recording view; the second hands it the redirect
    // that would follow. Gives false if no page was opened, else what the second call returns.
    bool signIn(ChatTwitch& reader, RecordingView& view)
    {
        reader.webAuthorize(QUrl());
        if (view.opened.isEmpty())
            return false;
        // The state comes from the page the reader just opened and goes back in the redirect, so
        // the answer belongs to this attempt. It is fully decoded here because enc() encodes it
        // again.
        const QString state = QUrlQuery(view.opened.last()).queryItemValue("state", QUrl::FullyDecoded);
        // The token travels in the fragment, after the #. The value tok-t shows up again in the
        // expected PASS line and in the Authorization header of the badge request.
        return reader.webAuthorize(mock.url("/oauth2callback#access_token=tok-t&state=" + enc(state)));
    }
    int requestsTo(const QString& path) const { return mock.requestsTo(path).size(); }

    MockHttpService mock;
    IrcMock irc;
    MockResponse badges;
};

// The exact lines the server must receive, in this order, each with a space before its line break.
// The values follow from TwitchChatService: viewerchan and ViewerChan from the channel answer,
// caps.test from the capabilityNamespace setting. Tests also use the size as the base when they
// count later lines.
const QStringList loginLines = {"PASS oauth:tok-t \r\n", "nick viewerchan \r\n", "USER ViewerChan :viewerchan \r\n",
    "CAP REQ :caps.test/membership \r\n", "CAP REQ :caps.test/tags \r\n", "CAP REQ :caps.test/commands \r\n", "JOIN #viewerchan \r\n"};

// What the program registers with the readers: the chat panel (through the streaming manager)
// and the engine's chat overlay source.
struct ProgramReceivers {
    // Builds the receivers only; no reader knows them until attach(). The panel is a member and so
    // is constructed before this body makes sure that a streaming manager exists.
    ProgramReceivers()
    {
        // An instance that already exists is used as it is, and streaming then stays null. For
        // that reason the other methods go through instance() and not through this pointer.
        if (!StreamingManager::instance())
            streaming.reset(new StreamingManager(*manager.contentsSettings()));
        overlayPreset.mediaInfo()->kind = EnumType::MediaChat;
        overlayPreset.mediaInfo()->width = 320;
        overlayPreset.mediaInfo()->height = 180;
        overlay.reset(new Chatting(overlayPreset));
        overlay->loadMedia(true);
        // The layout has the same 320 x 180 size as the media preset above.
        ChatPreset layout;
        layout.width = 320;
        layout.height = 180;
        layout.fontSize = 14;
        layout.fontFamily = "DejaVu Sans";
        overlay->chatDraw->setChatProperty(layout);
    }
    // The readers in the list are locals of the tests, declared after this object and so destroyed
    // before it. Their entries must not remain in a manager that may outlast the test. The body
    // runs before the members go, so the instance is still there.
    ~ProgramReceivers() { StreamingManager::instance()->chatProviders.clear(); }
    // The reader goes into the manager's list first, because initModelBinding() is given no reader
    // and has to find it there. The overlay is registered directly. Nothing here takes ownership
    // of the reader.
    void attach(ChatProvider* reader)
    {
        StreamingManager::instance()->chatProviders.append(reader);
        panel.initModelBinding();
        reader->addChatInterface(overlay.get());
    }

    // The order of the members matters. The streaming manager is built from the project manager's
    // settings and the overlay from its preset, so each source stands before its user and is
    // destroyed after it.
    apptest::TempHome home;
    ProjectManager manager;
    std::unique_ptr<StreamingManager> streaming;
    ChatWidget panel;
    MediaPreset overlayPreset;
    std::unique_ptr<Chatting> overlay;
};

} // namespace

TEST(ChatReaderBase, ColoursReceiversAndPictures)
{
    // Makes message delivery and picture download callable from the test, without any service
    // behind them.
    class Reader : public ChatProvider {
    public:
        Reader() : ChatProvider("Twitch") {}
        void deliver() { deliverMessage(); }
        QByteArray picture(const QUrl& url) { return getImage(QNetworkRequest(url)); }
    };
    Reader reader;
    EXPECT_TRUE(reader.chatConnect());
    EXPECT_FALSE(reader.isChatConnected()) << "the base connects nothing";
    EXPECT_EQ(reader.chatName(), QStringLiteral("Twitch"));
    EXPECT_EQ(ChatProvider::colorTable().size(), ChatProvider::ColorCount);
    // The names end in a space because the readers hand out author names in that form, for example
    // "Viewer ". Each name is asked for twice and must give the same colour from the table.
    for (int i = 0; i < 20; ++i) {
        const QString name = QString("Viewer%1 ").arg(i);
        const QString colour = reader.getUserColor(name);
        EXPECT_TRUE(ChatProvider::colorTable().contains(colour)) << qPrintable(colour);
        EXPECT_EQ(reader.getUserColor(name), colour);
    }
    const QString first = reader.getUserColor("Kept ");
    // Waits for more than a full second, so a colour picked from the current second would show up
    // as a change.
    QTest::qWait(1100);
    EXPECT_EQ(reader.getUserColor("Kept "), first) << "a colour stays with its author";

    RecordingReceiver twice, once, never;
    reader.addChatInterface(&twice);
    reader.addChatInterface(&once);
    // A second registration of the same receiver counts, so one delivery reaches it twice while
    // the other receiver gets one message.
    reader.addChatInterface(&twice);
    reader.deliver();
    EXPECT_EQ(twice.messages.size(), 2);
    EXPECT_EQ(once.messages.size(), 1);
    // Removes one registration, not both: the next delivery brings the count from 2 to 3. Removing
    // a receiver that was never added changes nothing, which leaves two entries in the list.
    reader.removeChatInterface(&twice);
    reader.removeChatInterface(&never);
    reader.deliver();
    EXPECT_EQ(twice.messages.size(), 3) << "one registration is left";
    EXPECT_EQ(reader.chatInterfaces().size(), 2);

    // A receiver that leaves during a delivery is not called afterwards.
    while (!reader.chatInterfaces().isEmpty())
        reader.removeChatInterface(reader.chatInterfaces().first());
    // The callback runs inside the delivery and changes the list that is being walked. It can only
    // show the effect if this receiver is called first, so it is registered before the one it
    // removes.
    once.onMessage = [&](const ChatDesc&) { reader.removeChatInterface(&twice); };
    reader.addChatInterface(&once);
    reader.addChatInterface(&twice);
    const int before = twice.messages.size();
    reader.deliver();
    EXPECT_EQ(twice.messages.size(), before) << "removed by the receiver before it";

    // Pictures: a closed port and a silent server give nothing, the silent one on time.
    quint16 closed = 0;
    {
        // The mock is made only to get a port number. It is gone at the closing brace, so nothing
        // listens on that port when the picture is asked for.
        MockHttpService gone;
        closed = gone.port();
    }
    EXPECT_TRUE(reader.picture(QUrl(QString("http://127.0.0.1:%1/a.png").arg(closed))).isEmpty());
    MockHttpService mock;
    mock.route("GET", "/silent.png", MockResponse::silent());
    mock.route("GET", "/red.png", picture(Qt::red));
    // The limit is 200 ms while the check below allows 2000, so a slow machine does not fail the
    // test but a wait without an end does.
    reader.setPictureTimeout(200);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(reader.picture(mock.url("/silent.png")).isEmpty());
    EXPECT_LT(clock.elapsed(), 2000);
    // The same reader still downloads after a refused and a timed-out request.
    EXPECT_EQ(reader.picture(mock.url("/red.png")), png(Qt::red));
}

TEST(TwitchChat, LogsInOverTlsAnswersPingAndReadsTaggedMessages)
{
    TestCertificates certificates;
    ASSERT_TRUE(certificates.ok) << qPrintable(certificates.error);
    // Has to come before chatConnect(), as the server's certificate is signed by the test CA and
    // the handshake would otherwise be refused.
    certificates.trustTestCa();
    ProgramReceivers program;
    TwitchChatService service(certificates.server, certificates.serverKey);
    RecordingView view;
    ChatTwitch reader(&view);
    EXPECT_EQ(reader.chatName(), QStringLiteral("Twitch"));
    ASSERT_TRUE(service.signIn(reader, view)) << qPrintable(reader.errorString());
    RecordingReceiver receiver;
    reader.addChatInterface(&receiver);
    program.attach(&reader);

    // A true result only means that the attempt has started. The two checks that follow run before
    // the events are pumped, so they see the state before the handshake is done.
    ASSERT_TRUE(reader.chatConnect());
    EXPECT_EQ(receiver.connected, 0) << "not before the handshake";
    EXPECT_FALSE(reader.isChatConnected());
    ASSERT_TRUE(pumpUntil([&] { return receiver.connected == 1; }));
    EXPECT_TRUE(reader.isChatConnected());
    // The two ends finish the handshake at different moments, so the server's side is waited for
    // and not checked at once.
    EXPECT_TRUE(pumpUntil([&] { return service.irc.encrypted(); })) << "the server's side of the session";
    // Waits for at least the expected number. A surplus line then fails the exact comparison below
    // instead of letting the wait run out.
    ASSERT_TRUE(pumpUntil([&] { return service.irc.lines.size() >= loginLines.size(); }));
    EXPECT_EQ(service.irc.lines, loginLines);

    // Three lines in one write, so the reader has to split them itself. Only the first must be
    // answered, with the same parameter sent back after PONG.
    service.irc.send("PING :tmi.test\r\nping :lower\r\n:tmi.test 001 viewerchan :Welcome\r\n");
    ASSERT_TRUE(pumpUntil([&] { return service.irc.lines.contains("PONG :tmi.test \r\n"); }));
    ASSERT_TRUE(pumpUntil([&] { return receiver.debug.size() >= 3; }));
    // Gives an unwanted second answer time to arrive before the lines are counted.
    QTest::qWait(100);
    EXPECT_EQ(service.irc.lines.size(), loginLines.size() + 1) << "only the upper-case PING is answered";
    // Each line received is reported once as a debug entry, its line break included, whether or
    // not it is answered or shown.
    EXPECT_EQ(receiver.debugTitles(), QStringList({"m_readLine", "m_readLine", "m_readLine"}));
    EXPECT_EQ(receiver.debug.at(2).second, QStringLiteral(":tmi.test 001 viewerchan :Welcome\r\n"));
    EXPECT_TRUE(receiver.messages.isEmpty());

    service.irc.send("@badges=broadcaster/1;color=;display-name=Viewer;emotes= :viewer!viewer@viewer.tmi.test PRIVMSG #viewerchan "
                     ":hello there\r\n");
    ASSERT_TRUE(pumpUntil([&] { return receiver.messages.size() == 1; }));
    ChatDesc message = receiver.messages.last();
    EXPECT_EQ(message.kind, int(ChatDesc::Twitch));
    EXPECT_FALSE(message.webIcon.isNull());
    EXPECT_EQ(message.authorName, QStringLiteral("Viewer "));
    // The color tag was empty, so the colour has to come from the provider's table. The next
    // message carries #1E90FF and keeps that value.
    EXPECT_TRUE(ChatProvider::colorTable().contains(message.authorColor)) << qPrintable(message.authorColor);
    EXPECT_EQ(message.avatarUrl, service.mock.url("/badges/broadcaster.png"));
    EXPECT_EQ(message.avatarImage, png(Qt::red));
    EXPECT_EQ(message.words, QStringList({"hello", "there"}));
    // A Twitch message delivers its content as words and leaves text empty; the YouTube reader
    // fills both.
    EXPECT_TRUE(message.text.isEmpty());
    EXPECT_TRUE(message.emotes.isEmpty());
    // One line from the server reaches the panel, the manager's buffer and the overlay's history,
    // once each.
    EXPECT_EQ(program.panel.messageCount(), 1);
    EXPECT_EQ(StreamingManager::instance()->chatBuffer().size(), 1);
    EXPECT_EQ(program.overlay->chatDraw->historySize(), 1);
    const MockRequest badgeRequest = service.mock.requestsTo("/kraken/chat/12826/badges").first();
    EXPECT_EQ(badgeRequest.header("authorization"), QByteArray("OAuth tok-t"));
    EXPECT_EQ(badgeRequest.header("accept"), QByteArray("application/vnd.twitchtv.v5+json"));

    // Emotes: one download for two ranges of one code; the badge picture now from the cache.
    const int pictureDebugs = receiver.debugTitles().count("imageDownloader");
    service.irc.send("@badges=broadcaster/1;color=#1E90FF;display-name=Viewer;emotes=7:0-2,10-12 :v!v@v.tmi.test PRIVMSG "
                     "#viewerchan :Hey there Hey\r\n");
    ASSERT_TRUE(pumpUntil([&] { return receiver.messages.size() == 2; }));
    message = receiver.messages.last();
    EXPECT_EQ(message.authorColor, QStringLiteral("#1E90FF"));
    // The ranges count characters from 0 and include both ends: in "Hey there Hey", 0-2 and 10-12
    // both cut out "Hey". The key joins that code and the picture's address with @, so the two
    // ranges fall on one entry and need one download.
    EXPECT_EQ(message.emotes.keys(), QStringList({"Hey@" + service.mock.base() + "/emoticons/v1/7/1.0"}));
    EXPECT_EQ(message.emotes.first(), png(Qt::blue));
    EXPECT_EQ(service.requestsTo("/emoticons/v1/7/1.0"), 1);
    EXPECT_EQ(service.requestsTo("/badges/broadcaster.png"), 1);
    EXPECT_EQ(receiver.debugTitles().count("imageDownloader"), pictureDebugs + 1) << "the emote only";

    // A badge outside the seven names has no picture.
    service.irc.send("@badges=moderator/1;color=;display-name=Mo;emotes= :m!m@m PRIVMSG #viewerchan :hi\r\n");
    ASSERT_TRUE(pumpUntil([&] { return receiver.messages.size() == 3; }));
    EXPECT_TRUE(receiver.messages.last().avatarUrl.isEmpty());
    EXPECT_TRUE(receiver.messages.last().avatarImage.isEmpty());
    // The badge set does hold a picture under "mod". No request for it shows that the tag's
    // "moderator" is not matched to that entry.
    EXPECT_EQ(service.requestsTo("/badges/mod.png"), 0);

    // Malformed lines are read within their text; a partial line waits for its line feed.
    service.irc.send("x PRIVMSG #viewerchan :two parts\r\n"
                     "@badges=;display-name=M;emotes=5 :a PRIVMSG #c :abc\r\n"
                     "@badges=;display-name=M;emotes=5:3 :a PRIVMSG #c :abc\r\n"
                     "@badges=;display-name=M;emotes=5:1-99/6:-1-2/8:2-1/9:x-y :a PRIVMSG #c :abc\r\n"
                     "@badges=;display-name=M;emotes=5:0-0 :a PRIVMSG #c\r\n"
                     "@badges=;display-name=Part;emotes= :a PRIVMSG #c :par");
    // Three messages from before plus the five complete lines make 8. The sixth line has no line
    // feed yet and must not count.
    ASSERT_TRUE(pumpUntil([&] { return receiver.messages.size() == 8; }));
    QTest::qWait(150);
    EXPECT_EQ(receiver.messages.size(), 8);
    EXPECT_EQ(receiver.messages.at(3).words, QStringList({"two", "parts"}));
    // The fifth line has no text part at all, and it still arrives, with one empty word.
    EXPECT_EQ(receiver.messages.at(7).words, QStringList({""}));
    service.irc.send("tial\r\n");
    // The rest joins what was kept: "par" and "tial" become the single word "partial", under the
    // name from the first half.
    ASSERT_TRUE(pumpUntil([&] { return receiver.messages.size() == 9; }));
    EXPECT_EQ(receiver.messages.last().words, QStringList({"partial"}));
    EXPECT_EQ(receiver.messages.last().authorName, QStringLiteral("Part "));
    // None of these ids had a usable range in the three characters of "abc": missing, a single
    // number, past the end, negative, reversed or not a number. An emote without a code is not
    // downloaded.
    for (const char* id : {"5", "6", "8", "9"})
        EXPECT_EQ(service.requestsTo(QString("/emoticons/v1/%1/1.0").arg(id)), 0) << id;
}

TEST(TwitchChat, SentLinesGoOutAsOneLineAndAreEchoedToThePanelAndTheOverlay)
{
    TestCertificates certificates;
    ASSERT_TRUE(certificates.ok) << qPrintable(certificates.error);
    certificates.trustTestCa();
    ProgramReceivers program;
    TwitchChatService service(certificates.server, certificates.serverKey);
    RecordingView view;
    ChatTwitch reader(&view);
    ASSERT_TRUE(service.signIn(reader, view));
    RecordingReceiver receiver;
    reader.addChatInterface(&receiver);
    program.attach(&reader);
    ASSERT_TRUE(reader.chatConnect());
    ASSERT_TRUE(pumpUntil([&] { return service.irc.lines.size() >= loginLines.size(); }));

    reader.chatSendMessage("hi");
    // No events are pumped between the call and this check, so the echo must be delivered before
    // chatSendMessage() returns.
    ASSERT_EQ(receiver.messages.size(), 1) << "the echo is delivered at once";
    const ChatDesc echo = receiver.messages.first();
    EXPECT_EQ(echo.authorName, QStringLiteral("viewerchan "));
    EXPECT_EQ(echo.authorColor, QStringLiteral("#008000"));
    EXPECT_EQ(echo.words, QStringList({"hi"}));
    EXPECT_EQ(echo.avatarUrl, service.mock.url("/badges/broadcaster.png"));
    ASSERT_TRUE(pumpUntil([&] { return service.irc.lines.contains("PRIVMSG #viewerchan :hi \r\n"); }));

    // Each break becomes one space, and \r\n counts as a single break. An IRC line ends at its
    // break, so text sent on unchanged would put "two" at the start of a new line, where the
    // server reads a command.
    reader.chatSendMessage("one\r\ntwo\nthree\rfour");
    ASSERT_TRUE(pumpUntil([&] { return service.irc.lines.contains("PRIVMSG #viewerchan :one two three four \r\n"); }));
    QTest::qWait(100);
    EXPECT_EQ(service.irc.lines.size(), loginLines.size() + 2) << "one line, nothing after its breaks";

    // The operator types into the chat panel and presses Return.
    auto* edit = program.panel.findChild<QLineEdit*>("message");
    ASSERT_NE(edit, nullptr);
    program.panel.show();
    QTest::keyClicks(edit, "from the panel");
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return service.irc.lines.contains("PRIVMSG #viewerchan :from the panel \r\n"); }));
    // The three echoes are "hi", the joined line and the one typed in the panel. Typing therefore
    // takes the same path as a direct call to chatSendMessage().
    EXPECT_EQ(receiver.messages.size(), 3);
    EXPECT_EQ(program.panel.messageCount(), 3);

    // The overlay painted the echoes: the author's green is on its picture.
    const QImage canvas = program.overlay->chatDraw->canvasImage();
    int green = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const QColor c = canvas.pixelColor(x, y);
            // The echo's colour #008000 is red 0, green 128, blue 0. A green from 89 to 167 with
            // red and blue below 40 still counts, which takes in softened glyph edges; the alpha
            // limit leaves out faint pixels.
            if (c.alpha() > 200 && qAbs(c.red()) < 40 && qAbs(c.green() - 128) < 40 && c.blue() < 40)
                ++green;
        }
    EXPECT_GT(green, 20);
}

TEST(TwitchChat, ACertificateNotSignedByATrustedAuthorityFailsAndNoPasswordLeaves)
{
    TestCertificates certificates;
    ASSERT_TRUE(certificates.ok) << qPrintable(certificates.error);
    // The test CA is trusted here too, so the refusal below comes from the server's own
    // certificate or its lack of TLS and not from an empty trust list.
    certificates.trustTestCa();
    apptest::TempHome home;
    TwitchChatService service(certificates.server, certificates.serverKey);
    IrcMock rogue(certificates.rogue, certificates.rogueKey);
    // A server that speaks first and in plain text. It keeps whatever the client sends, so the
    // test can look for the password in it.
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost, 0));
    QByteArray plainBytes;
    QObject::connect(&plain, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = plain.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, [&plainBytes, socket] { plainBytes += socket->readAll(); });
        socket->write(":tmi.test NOTICE * :no tls here\r\n");
    });

    // Each pass points chatPort at one of the two servers before its reader is built. Sign-in
    // still goes through the mock of the service.
    for (quint16 port : {rogue.serverPort(), plain.serverPort()}) {
        QSettings().setValue("tq.service.Twitch/chatPort", port);
        RecordingView view;
        ChatTwitch reader(&view);
        EXPECT_EQ(reader.chatPort(), port);
        ASSERT_TRUE(service.signIn(reader, view));
        RecordingReceiver receiver;
        reader.addChatInterface(&receiver);
        ASSERT_TRUE(reader.chatConnect());
        // Sent while no session stands yet, so it can only be held back. When the handshake fails
        // it must be dropped without an echo, as the empty message list below requires.
        reader.chatSendMessage("during the handshake");
        ASSERT_TRUE(pumpUntil([&] { return receiver.debugTitles().contains("Connect Failed"); })) << port;
        EXPECT_EQ(receiver.connected, 0) << "no connected state without a session";
        EXPECT_FALSE(reader.isChatConnected());
        reader.chatSendMessage("after the failure");
        QTest::qWait(200);
        EXPECT_TRUE(receiver.messages.isEmpty()) << "nothing went out, so nothing is echoed";
        EXPECT_EQ(receiver.connected, 0);
    }
    // One connection shows that the client did reach the server and made no second attempt.
    // Without it, the empty received data would prove nothing.
    EXPECT_EQ(rogue.connections, 1);
    EXPECT_TRUE(rogue.received.isEmpty());
    // The same reasoning for the plain server: bytes did arrive, so the absence of PASS and of the
    // token means something.
    EXPECT_FALSE(plainBytes.isEmpty()) << "the client offered TLS";
    EXPECT_FALSE(plainBytes.contains("PASS")) << plainBytes.constData();
    EXPECT_FALSE(plainBytes.contains("tok-t"));
}

TEST(TwitchChat, ALineSentDuringTheHandshakeGoesOutAndIsEchoedOnceTheSessionStands)
{
    TestCertificates certificates;
    ASSERT_TRUE(certificates.ok) << qPrintable(certificates.error);
    certificates.trustTestCa();
    apptest::TempHome home;
    TwitchChatService service(certificates.server, certificates.serverKey);
    RecordingView view;
    ChatTwitch reader(&view);
    ASSERT_TRUE(service.signIn(reader, view));
    RecordingReceiver receiver;
    reader.addChatInterface(&receiver);
    ASSERT_TRUE(reader.chatConnect());
    // Called straight after chatConnect(), before the events that complete the handshake can run.
    // The line is held and sent later.
    reader.chatSendMessage("early");
    EXPECT_TRUE(receiver.messages.isEmpty()) << "not echoed before it went out";
    ASSERT_TRUE(pumpUntil([&] { return receiver.messages.size() == 1; }));
    EXPECT_EQ(receiver.connected, 1);
    EXPECT_EQ(receiver.messages.first().words, QStringList({"early"}));
    EXPECT_EQ(receiver.messages.first().authorName, QStringLiteral("viewerchan "));
    ASSERT_TRUE(pumpUntil([&] { return service.irc.lines.size() >= loginLines.size() + 1; }));
    // Compares the whole list, so the held line must follow the login and its JOIN, and must go
    // out once.
    EXPECT_EQ(service.irc.lines, loginLines + QStringList({"PRIVMSG #viewerchan :early \r\n"}));
}

TEST(TwitchChat, WithoutASignedInChannelNothingConnects)
{
    TestCertificates certificates;
    ASSERT_TRUE(certificates.ok) << qPrintable(certificates.error);
    apptest::TempHome home;
    TwitchChatService service(certificates.server, certificates.serverKey);
    RecordingView view;
    ChatTwitch reader(&view);
    RecordingReceiver receiver;
    reader.addChatInterface(&receiver);
    // There is no signIn() call in this test, so the reader has neither a token nor a channel and
    // refuses at once.
    EXPECT_FALSE(reader.chatConnect());
    EXPECT_FALSE(reader.isChatConnected());
    EXPECT_EQ(receiver.connected, 0);
    // Leaves time for a connection started in the background to reach the server before the count
    // is checked.
    QTest::qWait(200);
    EXPECT_EQ(service.irc.connections, 0);
}

TEST(TwitchChat, WaitsEndOnTimeLinesKeepTheirTurnAndAReaderDeletedMidWaitIsSafe)
{
    TestCertificates certificates;
    ASSERT_TRUE(certificates.ok) << qPrintable(certificates.error);
    certificates.trustTestCa();
    apptest::TempHome home;
    TwitchChatService service(certificates.server, certificates.serverKey);
    RecordingView view;
    // On the heap and held by a plain pointer, because the last part of the test deletes it in the
    // middle of a wait.
    auto* reader = new ChatTwitch(&view);
    ASSERT_TRUE(service.signIn(*reader, view));
    RecordingReceiver receiver;
    reader->addChatInterface(&receiver);
    ASSERT_TRUE(reader->chatConnect());
    ASSERT_TRUE(pumpUntil([&] { return service.irc.lines.size() >= loginLines.size(); }));

    // A badge set that never comes, then a picture that never comes: each wait ends on time
    // and the message still arrives, without the picture.
    reader->setRequestTimeout(300);
    reader->setPictureTimeout(300);
    // Keeps the normal badge set, which the later steps serve again with a delay.
    const MockResponse badges = service.badges;
    service.badges = MockResponse::silent();
    QElapsedTimer clock;
    clock.start();
    service.irc.send("@badges=broadcaster/1;color=;display-name=A;emotes= :a!a@a PRIVMSG #viewerchan :slow badges\r\n");
    ASSERT_TRUE(pumpUntil([&] { return receiver.messages.size() == 1; }));
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_TRUE(receiver.messages.last().avatarImage.isEmpty());
    // Now the set arrives but the picture it names stays silent. A filled avatarUrl beside an
    // empty avatarImage shows that this message got past the first wait and ended the second.
    service.badges = MockResponse::json(QByteArray(R"({"broadcaster":{"image":")") + service.mock.base().toUtf8() + R"(/badges/slow.png"}})");
    service.mock.route("GET", "/badges/slow.png", MockResponse::silent());
    service.irc.send("@badges=broadcaster/1;color=;display-name=A;emotes= :a!a@a PRIVMSG #viewerchan :slow picture\r\n");
    ASSERT_TRUE(pumpUntil([&] { return receiver.messages.size() == 2; }));
    EXPECT_EQ(receiver.messages.last().avatarUrl, service.mock.url("/badges/slow.png"));
    EXPECT_TRUE(receiver.messages.last().avatarImage.isEmpty());
    // Deletion of a reply may be deferred to the event loop, so the loop gets time to run first.
    // Replies are children of the network manager, which is why the search there finds any that
    // were left.
    QTest::qWait(100);
    EXPECT_TRUE(view.manager.findChildren<QNetworkReply*>().isEmpty()) << "the timed-out request was released";

    // A line that arrives while a message waits for its badge set is read after it.
    reader->setRequestTimeout(5000);
    service.badges = late(badges, 300);
    service.irc.send("@badges=;color=;display-name=First;emotes= :f!f@f PRIVMSG #viewerchan :first one\r\n");
    // Sent 100 ms after the first line, while that one still waits for its 300 ms answer. The wait
    // keeps events running, so the second line can come in; it must not be delivered ahead of the
    // first.
    QTimer::singleShot(100, [&] { service.irc.send("@badges=;color=;display-name=Second;emotes= :s!s@s PRIVMSG #viewerchan :second\r\n"); });
    ASSERT_TRUE(pumpUntil([&] { return receiver.messages.size() == 4; }));
    EXPECT_EQ(receiver.messages.at(2).authorName, QStringLiteral("First "));
    EXPECT_EQ(receiver.messages.at(2).words, QStringList({"first", "one"}));
    EXPECT_EQ(receiver.messages.at(3).authorName, QStringLiteral("Second "));

    // The reader deleted while a message waits.
    service.badges = late(badges, 400);
    service.irc.send("@badges=;color=;display-name=Gone;emotes= :g!g@g PRIVMSG #viewerchan :never shown\r\n");
    // At 150 ms the reader goes while the badge answer is due at 400 ms. The code that waits must
    // notice this and touch nothing of the reader afterwards.
    QTimer::singleShot(150, [&] {
        delete reader;
        reader = nullptr;
    });
    ASSERT_TRUE(pumpUntil([&] { return reader == nullptr; }));
    // Runs past the 400 ms answer, so the late reply comes in with the reader already gone.
    QTest::qWait(500);
    EXPECT_EQ(receiver.messages.size(), 4);
}

namespace {

// Puts a signed-in state straight into the fields of the base class, so these tests need no
// sign-in exchange.
class SignedInChatYouTube : public ChatYouTube {
public:
    using ChatYouTube::ChatYouTube;
    void signIn(const QString& token, const QString& broadcast, const QString& chatId)
    {
        m_auth.accessToken = token;
        ChannelDesc desc;
        desc.id = broadcast;
        desc.liveChatId = chatId;
        // The list holds this one broadcast, and setChannelId() then selects it by the same id.
        // The entry has to be there first, because it carries the liveChatId the polls use.
        m_channelDescs = {desc};
        setChannelId(broadcast);
    }
    // Calls the poll step by its name through the meta-object. It runs at once in this thread, so
    // a test need not wait for the timer.
    void tick() { QMetaObject::invokeMethod(this, "nextPageCall"); }
};

// An empty author leaves out authorDetails, and such an item is skipped. With details false only
// displayMessage remains; the message then arrives with its text set but with a single empty word.
QJsonObject chatItem(const QString& author, const QString& picture, const QString& text, bool details = true)
{
    QJsonObject snippet{{"displayMessage", text}};
    if (details)
        snippet.insert("textMessageDetails", QJsonObject{{"messageText", text}});
    QJsonObject item{{"id", "m-" + text}, {"snippet", snippet}};
    if (!author.isEmpty())
        item.insert("authorDetails", QJsonObject{{"displayName", author}, {"profileImageUrl", picture}});
    return item;
}

// A later change of the JSON goes through here as well, so success pages are compact JSON with an
// optional delay.
MockResponse page(const QJsonObject& object, int delayMs = 0)
{
    MockResponse response = MockResponse::json(QJsonDocument(object).toJson(QJsonDocument::Compact));
    response.delayMs = delayMs;
    return response;
}

} // namespace

TEST(YouTubeChat, ConnectSkipsTheBacklogThenPagesArriveAtTheServicesPace)
{
    apptest::TempHome home;
    MockHttpService mock;
    apptest::pointServiceAt("YouTube", mock, {"apiBase", "contentApiBase"});
    const QString ann = mock.base() + "/pics/ann.png";
    // Pages by the pageToken of the request; a request without a token gets the one under the
    // empty key. The route captures the map by reference, so an entry replaced later is what the
    // next poll receives.
    QMap<QString, MockResponse> pages;
    pages[""] = page({{"nextPageToken", "p1"}, {"pollingIntervalMillis", 10000}, {"items", QJsonArray{chatItem("Early", ann, "old")}}});
    // Three items, two messages: a complete one, one without an author that is skipped, and one
    // without text details.
    pages["p1"] = page({{"nextPageToken", "p2"},
        {"pollingIntervalMillis", 10000},
        {"items", QJsonArray{chatItem("Ann", ann, "hello there"), chatItem("", "", "anonymous"), chatItem("Ann", ann, "sticker", false)}}});
    pages["p2"] = page({{"pollingIntervalMillis", 1000}, {"items", QJsonArray{}}});
    mock.route("GET", "/youtube/v3/liveChat/messages",
        [&pages](const MockRequest& request) { return pages.value(request.query.queryItemValue("pageToken")); });
    mock.route("GET", "/pics/ann.png", picture(Qt::magenta));
    mock.route("POST", "/youtube/v3/liveChat/messages", MockResponse::json(R"({"id":"sent-1"})"));

    RecordingView view;
    SignedInChatYouTube reader(&view);
    EXPECT_EQ(reader.chatName(), QStringLiteral("YouTube"));
    RecordingReceiver receiver;
    reader.addChatInterface(&receiver);
    EXPECT_FALSE(reader.chatConnect()) << "no live event yet";
    reader.chatSendMessage("too early");
    QTest::qWait(100);
    // Neither the refused connect nor the line sent too early may cause any request.
    EXPECT_TRUE(mock.requests().isEmpty());

    reader.signIn("yt-tok", "b1", "chat-1");
    // The first page is fetched inside chatConnect(). Its items are dropped, but its token p1 is
    // kept, so polling starts right after the backlog.
    ASSERT_TRUE(reader.chatConnect()) << qPrintable(reader.errorString());
    EXPECT_EQ(receiver.connected, 1);
    EXPECT_TRUE(receiver.messages.isEmpty()) << "the messages already there are not shown";
    EXPECT_EQ(reader.chatPageToken(), QStringLiteral("p1"));
    const MockRequest first = mock.requests().first();
    EXPECT_EQ(first.query.queryItemValue("liveChatId"), QStringLiteral("chat-1"));
    EXPECT_EQ(first.query.queryItemValue("maxResults"), QStringLiteral("200"));
    EXPECT_EQ(first.header("authorization"), QByteArray("Bearer yt-tok"));

    reader.chatStartTimer();
    EXPECT_TRUE(reader.pollTimer()->isActive());
    EXPECT_EQ(reader.pollTimer()->interval(), 2500);
    reader.tick();
    ASSERT_TRUE(pumpUntil([&] { return receiver.messages.size() == 2; }));
    const ChatDesc hello = receiver.messages.at(0);
    EXPECT_EQ(hello.kind, int(ChatDesc::YouTube));
    EXPECT_FALSE(hello.webIcon.isNull());
    EXPECT_EQ(hello.authorName, QStringLiteral("Ann "));
    EXPECT_EQ(hello.text, QStringLiteral("hello there"));
    EXPECT_EQ(hello.words, QStringList({"hello", "there"}));
    EXPECT_EQ(hello.avatarUrl, QUrl(ann));
    EXPECT_EQ(hello.avatarImage, png(Qt::magenta));
    EXPECT_TRUE(ChatProvider::colorTable().contains(hello.authorColor));
    const ChatDesc sticker = receiver.messages.at(1);
    EXPECT_EQ(sticker.text, QStringLiteral("sticker"));
    EXPECT_EQ(sticker.words, QStringList({""}));
    EXPECT_EQ(sticker.avatarImage, png(Qt::magenta));
    EXPECT_EQ(sticker.authorColor, hello.authorColor);
    EXPECT_EQ(mock.requestsTo("/pics/ann.png").size(), 1) << "one download per picture";
    // Both items with an author make a debug entry, although the second one takes its picture
    // without another download.
    EXPECT_EQ(receiver.debugTitles().count("imageDownloader"), 2) << "the item without an author is skipped";
    EXPECT_EQ(reader.pollTimer()->interval(), 2500) << "10000 ms asked: never slower than 2500";
    EXPECT_EQ(reader.chatPageToken(), QStringLiteral("p2"));
    // The token travels in the Authorization header only and must not appear in the address of any
    // request.
    for (const MockRequest& request : mock.requestsTo("/youtube/v3/liveChat/messages"))
        EXPECT_FALSE(request.query.hasQueryItem("access_token"));

    const int polls = mock.requestsTo("/youtube/v3/liveChat/messages").size();
    reader.tick();
    // 1000 is below the ceiling of 2500 and is taken as it is, whereas the 10000 before it was cut
    // to 2500.
    ASSERT_TRUE(pumpUntil([&] { return reader.pollTimer()->interval() == 1000; }));
    EXPECT_EQ(reader.chatPageToken(), QStringLiteral("p2")) << "a page without a token keeps the token";

    // A page without an interval keeps the interval; an error keeps both.
    pages["p2"] = page({{"items", QJsonArray{}}});
    reader.tick();
    // The poll before this one made it polls + 1, so this one makes polls + 2.
    ASSERT_TRUE(pumpUntil([&] { return mock.requestsTo("/youtube/v3/liveChat/messages").size() == polls + 2; }));
    // The mock counts a request when it comes in, which is before the reader has handled the
    // answer. The wait lets the answer be read before the state is checked.
    QTest::qWait(100);
    EXPECT_EQ(reader.pollTimer()->interval(), 1000);
    EXPECT_EQ(reader.chatPageToken(), QStringLiteral("p2"));
    pages["p2"] = MockResponse::json(R"({"error":{"code":403,"message":"The live chat is no longer live."}})", 403);
    reader.tick();
    ASSERT_TRUE(pumpUntil([&] { return reader.errorString().startsWith("nextPageObj,"); }));
    EXPECT_EQ(reader.pollTimer()->interval(), 1000);
    EXPECT_EQ(reader.chatPageToken(), QStringLiteral("p2"));

    // One poll at a time; a poll out when the timer stops is still read.
    pages["p2"] = page({{"nextPageToken", "p3"}, {"items", QJsonArray{chatItem("Bo", ann, "late one")}}}, 300);
    const int before = mock.requestsTo("/youtube/v3/liveChat/messages").size();
    // The first call sends the poll, whose answer takes 300 ms. The other two find it still out
    // and send nothing, which gives before + 1 below.
    reader.tick();
    reader.tick();
    reader.tick();
    reader.chatStopTimer();
    EXPECT_FALSE(reader.pollTimer()->isActive());
    ASSERT_TRUE(pumpUntil([&] { return receiver.messages.size() == 3; }));
    EXPECT_EQ(mock.requestsTo("/youtube/v3/liveChat/messages").size(), before + 1);
    EXPECT_EQ(receiver.messages.last().text, QStringLiteral("late one"));
    EXPECT_EQ(reader.chatPageToken(), QStringLiteral("p3"));

    // Sending posts to the chat; nothing is shown until a page brings it back.
    reader.chatSendMessage("hi there");
    // Polls and sent messages share one path, so the method tells them apart. The timer is
    // stopped, so no later poll can take the last place from the POST.
    ASSERT_TRUE(pumpUntil([&] { return !mock.requestsTo("/youtube/v3/liveChat/messages").isEmpty()
                                     && mock.requests().last().method == "POST"; }));
    const MockRequest sent = mock.requests().last();
    EXPECT_EQ(sent.query.queryItemValue("part"), QStringLiteral("snippet"));
    EXPECT_EQ(sent.query.queryItemValue("alt"), QStringLiteral("json"));
    EXPECT_EQ(sent.header("authorization"), QByteArray("Bearer yt-tok"));
    EXPECT_EQ(sent.header("content-type"), QByteArray("application/json"));
    const QJsonObject snippet = QJsonDocument::fromJson(sent.body).object().value("snippet").toObject();
    EXPECT_EQ(snippet.value("type").toString(), QStringLiteral("textMessageEvent"));
    EXPECT_EQ(snippet.value("liveChatId").toString(), QStringLiteral("chat-1"));
    EXPECT_EQ(snippet.value("textMessageDetails").toObject().value("messageText").toString(), QStringLiteral("hi there"));
    QTest::qWait(100);
    // Unlike the Twitch reader, this one makes no echo of its own, so the count stays at 3.
    EXPECT_EQ(receiver.messages.size(), 3);
}

TEST(YouTubeChat, AReaderDeletedWhileAPictureWaitsCrashesNothing)
{
    apptest::TempHome home;
    MockHttpService mock;
    apptest::pointServiceAt("YouTube", mock, {"apiBase", "contentApiBase"});
    mock.route("GET", "/youtube/v3/liveChat/messages",
        page({{"nextPageToken", "p1"}, {"items", QJsonArray{chatItem("Ann", mock.base() + "/pics/slow.png", "waiting")}}}));
    RecordingView view;
    auto* reader = new SignedInChatYouTube(&view);
    // The reader goes while it waits for the author's picture.
    mock.route("GET", "/pics/slow.png", [&reader](const MockRequest&) {
        // Started when the picture request arrives, so the deletion at 100 ms falls inside the
        // wait for an answer that takes 600 ms. The pointer is captured by reference so that the
        // test sees it become null.
        QTimer::singleShot(100, [&reader] {
            delete reader;
            reader = nullptr;
        });
        return picture(Qt::magenta, 600);
    });
    reader->signIn("yt-tok", "b1", "chat-1");
    RecordingReceiver receiver;
    reader->addChatInterface(&receiver);
    reader->tick();
    ASSERT_TRUE(pumpUntil([&] { return reader == nullptr; }));
    // Outlasts the 600 ms picture, so its answer arrives with no reader left, and the message that
    // waited for it must not be delivered.
    QTest::qWait(700);
    EXPECT_TRUE(receiver.messages.isEmpty());
}
