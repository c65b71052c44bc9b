// Network inputs that misbehave: a stop or delete returns within a second whatever the input
// does (a UDP input with no sender, a stalled HTTP server, a stalled play-list server); HLS
// master lists that name themselves or loop are refused after a few hops; nested remote play
// lists stop at a depth; endless response heads and huge play lists fail with a clear error.
// Every server is started by the test on 127.0.0.1.

#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/playback/demux/Demuxer.h"
#include "libkinetengine/playback/io/HttpReader.h"
#include "libkinetengine/playback/playlist/HlsParser.h"
#include "libkinetengine/playback/playlist/HttpDownloader.h"
#include "libkinetengine/playback/playlist/PlayListParser.h"
#include "libkinetengine/sources/SourceCallbacks.h"
#include "libkinetengine/sources/movie/Movie.h"
#include "libkinetengine/tests/LocalHttpServer.h"
#include "libkinetengine/tests/PlaybackTestSupport.h"
#include "testsupport/LogCapture.h"
#include "testsupport/MediaFixtures.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPointer>
#include <QSemaphore>
#include <QTcpServer>
#include <QElapsedTimer>
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace {

// Each Movie in these tests is built from this preset, so all of them go through the live input
// path with its reconnects.
MediaPreset livePreset(const QString& url)
{
    MediaPreset preset;
    preset.mediaInfo()->kind = EnumType::MediaStream;
    preset.mediaInfo()->url = url;
    preset.mediaInfo()->live = true;
    preset.videoOutput()->frameRate = 25.0;
    return preset;
}

// The condition is tried before the clock, so one that already holds succeeds even with no time
// left. It runs on the calling thread, which handles no Qt events meanwhile; a condition that
// depends on them has to call processEvents itself.
bool waitUntil(const std::function<bool()>& cond, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!cond()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(5);
    }
    return true;
}

// A UDP port on 127.0.0.1 that nobody sends to.
quint16 silentUdpPort()
{
    // Binding to port 0 lets the system pick a free port, which is given back at once. A result of
    // 0 means that the bind failed, and callers assert against it.
    QUdpSocket socket;
    if (!socket.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return 0;
    const quint16 port = socket.localPort();
    socket.close();
    return port;
}

// Writes a head and then the same chunk again and again (at most `limit` bytes in all),
// for every request, until the client goes.
class FloodServer : public QThread {
public:
    FloodServer(QByteArray head, QByteArray chunk, qint64 limit)
        : m_head(std::move(head)), m_chunk(std::move(chunk)), m_limit(limit)
    {
        start();
        // Blocks until run() listens and has stored the port. So url() is valid as soon as the
        // constructor returns, and m_port needs no lock.
        m_ready.acquire();
    }
    // The thread uses the members until its event loop ends, so it has to be joined here, before
    // they are destroyed.
    ~FloodServer() override
    {
        quit();
        wait();
    }
    QString url(const QString& path) const { return QString("http://127.0.0.1:%1%2").arg(m_port).arg(path); }
    // Counts the chunks handed to sockets over all connections, without the heads. It is atomic
    // because the test reads it while the server thread writes.
    qint64 sent() const { return m_sent.load(); }
    int requests() const { return m_requests.load(); }

protected:
    void run() override
    {
        // Made inside run() so that the server, its sockets and their timers belong to this thread
        // and are served by the exec() below.
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, [this, &server] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                ++m_requests;
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                socket->write(m_head);
                // As a child of the socket the timer goes when the socket does, so no tick can
                // reach a deleted socket.
                auto* timer = new QTimer(socket);
                QObject::connect(timer, &QTimer::timeout, socket, [this, socket, timer] {
                    // Keep a little in flight only: the client's reads set the pace.
                    if (socket->state() != QAbstractSocket::ConnectedState || m_sent >= m_limit) {
                        timer->stop();
                        socket->disconnectFromHost();
                        return;
                    }
                    // At most one chunk is added per tick, and only while fewer than four are
                    // waiting. With the 8960-byte play-list chunk that keeps less than 44800 bytes
                    // queued here, however slowly the client reads.
                    if (socket->bytesToWrite() < 4 * m_chunk.size()) {
                        socket->write(m_chunk);
                        m_sent += m_chunk.size();
                    }
                });
                // An interval of 0 fires on each pass of the event loop, so the flood runs as fast
                // as the check on waiting bytes allows.
                timer->start(0);
            }
        });
        // Released only once the port is stored and the connection handler is in place.
        m_ready.release();
        exec();
    }

private:
    QByteArray m_head;
    QByteArray m_chunk;
    qint64 m_limit;
    quint16 m_port = 0;
    QSemaphore m_ready;
    std::atomic<qint64> m_sent{0};
    std::atomic<int> m_requests{0};
};

struct StopCase {
    const char* name;
    // A function and not a string, because the server's address is known only once it runs. The
    // UDP case ignores its argument.
    std::function<QString(tqtest::LocalHttpServer&)> url;
    // The open is under way: the server has the request, or the player tries to open.
    bool waitForRequest;
};

} // namespace

TEST(PlaybackFaultsNetwork, StopAndDeleteReturnWithinASecondWhateverTheInputDoes)
{
    tqtest::LocalHttpServer stalled([](const tqtest::HttpRequest&) { return tqtest::HttpReply{QByteArray(), true}; });
    const quint16 udp = silentUdpPort();
    ASSERT_GT(udp, 0);
    const StopCase cases[] = {
        {"udp input without a sender", [udp](tqtest::LocalHttpServer&) { return QString("udp://127.0.0.1:%1").arg(udp); },
         false},
        {"stream on a stalled HTTP server", [](tqtest::LocalHttpServer& s) { return s.url("/live.ts"); }, true},
        {"HLS list on a stalled HTTP server", [](tqtest::LocalHttpServer& s) { return s.url("/live.m3u8"); }, true},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        MediaPreset preset = livePreset(c.url(stalled));
        // On the heap, so that the delete alone can be timed, with no stop() before it.
        auto* movie = new Movie(preset);
        ASSERT_TRUE(movie->loadMedia(true));
        // The server is shared by the cases and its count keeps growing, so each case compares
        // with the count from just before its thread starts.
        const int before = stalled.requestCount();
        movie->createThread();
        if (c.waitForRequest)
            ASSERT_TRUE(waitUntil([&] { return stalled.requestCount() > before; }));
        else
            ASSERT_TRUE(waitUntil([&] { return movie->openAttempts() > 0; }));
        QThread::msleep(200); // well inside the blocking open
        QElapsedTimer clock;
        clock.start();
        delete movie;
        EXPECT_LT(clock.elapsed(), 1000) << "the delete waited for the input";
    }
}

namespace {

// Holds the demuxer's thread inside its seek notice until the test lets it go: a thread that
// does not end when asked.
struct HeldCallback : IDemuxerCallback {
    // entered tells the test that the demuxer's thread has arrived in the notice, and leave keeps
    // it there. One release of leave lets one notice through; another would block again.
    QSemaphore entered;
    QSemaphore leave;
    void seekingCallback() override
    {
        entered.release();
        leave.acquire();
    }
    void endOfFileCallback() override {}
};

} // namespace

TEST(PlaybackFaultsNetwork, ADemuxerThreadThatDoesNotEndIsLeftToEndByItselfNotWaitedFor)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("clip.ts");
    ASSERT_TRUE(playtest::makeClip(path, 2.0, true, true));
    tqtest::LogCapture log;
    // The demuxer's thread calls into this object, so it must outlive that thread. The wait at the
    // end of the test sees to that.
    HeldCallback held;
    auto* demuxer = new Demuxer;
    demuxer->initializeDemuxerCallback(&held);
    ASSERT_TRUE(demuxer->open(path, true, true));
    demuxer->start();
    demuxer->seek(1.0);
    // Without this wait the release could come before the thread is stuck, and the test would see
    // an ordinary quick stop.
    ASSERT_TRUE(held.entered.tryAcquire(1, 5000));
    // A QPointer turns null when its object is deleted, so the object's life can be watched after
    // release() has taken over the raw pointer.
    QPointer<QThread> alive(demuxer);
    QElapsedTimer clock;
    clock.start();
    Demuxer::release(demuxer, 300);
    EXPECT_LT(clock.elapsed(), 1000) << "the owner is not held by the stuck thread";
    EXPECT_TRUE(log.has(QtCriticalMsg, "did not stop within 300 ms")) << log.all().toStdString();
    EXPECT_FALSE(alive.isNull()) << "not deleted while its thread runs";
    held.leave.release();
    EXPECT_TRUE(waitUntil([&] {
        // A deferred delete is carried out by the event loop of the thread the object belongs to.
        // The test runs no loop of its own, so it handles events by hand.
        QCoreApplication::processEvents();
        return alive.isNull();
    })) << "the object goes once its thread has ended";
}

TEST(PlaybackFaultsNetwork, AStopReturnsWithinASecondFromAServerThatAcceptsAndNeverAnswers)
{
    // A plain TCP server: it takes the connection and never sends or reads a byte.
    QTcpServer silent;
    // Listening is enough for a client to connect: the system completes the handshake even though
    // the test hasn't taken the connection yet.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    const QString urls[] = {QString("tcp://127.0.0.1:%1").arg(silent.serverPort()),
                            QString("http://127.0.0.1:%1/live.ts").arg(silent.serverPort())};
    for (const QString& url : urls) {
        SCOPED_TRACE(url.toStdString());
        MediaPreset preset = livePreset(url);
        Movie movie(preset);
        ASSERT_TRUE(movie.loadMedia(true));
        movie.createThread();
        ASSERT_TRUE(waitUntil([&] {
            // The server object learns of a new connection only through events, so without this
            // call hasPendingConnections() would stay false.
            QCoreApplication::processEvents();
            return silent.hasPendingConnections() || movie.openAttempts() > 0;
        }));
        QThread::msleep(300); // inside the open
        QElapsedTimer clock;
        clock.start();
        movie.stop();
        EXPECT_LT(clock.elapsed(), 1000);
        // A connection left in the queue would satisfy the wait of the next address before its own
        // open has begun.
        while (QTcpSocket* socket = silent.nextPendingConnection())
            delete socket;
    }
}

TEST(PlaybackFaultsNetwork, ASoundOnlyLiveStreamIsReadyAtItsFirstSoundAndPlaysIt)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("radio.ts");
    ASSERT_TRUE(playtest::makeClip(path, 4.0, false, true));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stream = file.readAll();
    // The handler holds the stream by reference, so the bytes are declared before the server and
    // outlive it.
    tqtest::LocalHttpServer server([&](const tqtest::HttpRequest&) {
        return tqtest::httpReply(200, stream, {{"Content-Type", "video/mp2t"}});
    });
    MediaPreset preset = livePreset(server.url("/radio.ts"));
    Movie movie(preset);
    ASSERT_TRUE(movie.loadMedia(true));
    movie.createThread();
    ASSERT_TRUE(waitUntil([&] { return movie.isReady(); })) << "ready at its first sound";
    // One attempt means that the missing picture didn't make the source give up and reconnect
    // before it was ready.
    EXPECT_EQ(movie.openAttempts(), 1);
    // The mixer's pulls: the stream's tone comes out.
    int loudest = 0;
    QElapsedTimer clock;
    clock.start();
    // Each pull is 3840 bytes, that is 1920 values of 16 bits. The loop ends at the first peak of
    // 1000 or more, or after 5 s of quiet.
    while (loudest < 1000 && clock.elapsed() < 5000) {
        movie.decodeAudio(3840);
        const auto* samples = reinterpret_cast<const short*>(movie.audioBuffer());
        // Widened to int first, because the positive of -32768 doesn't fit in a short.
        for (int i = 0; i < 3840 / 2; ++i)
            loudest = std::max(loudest, std::abs(int(samples[i])));
        QThread::msleep(20);
    }
    EXPECT_GE(loudest, 1000) << "its sound plays";
}

TEST(PlaybackFaultsNetwork, OpensOfSilentOrStalledInputsEndAfterTheTimeOut)
{
    tqtest::LocalHttpServer stalled([](const tqtest::HttpRequest&) { return tqtest::HttpReply{QByteArray(), true}; });
    const quint16 udp = silentUdpPort();
    ASSERT_GT(udp, 0);
    const QString urls[] = {QString("udp://127.0.0.1:%1").arg(udp), stalled.url("/live.ts")};
    for (const QString& url : urls) {
        SCOPED_TRACE(url.toStdString());
        Demuxer demuxer;
        // Set before the open, which runs on this thread and is the call the time-out has to end.
        demuxer.setNetworkTimeout(300);
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(demuxer.open(url, true, true));
        // Well above the time-out, far below for ever: the reconnect schedule can go on.
        EXPECT_LT(clock.elapsed(), 5000);
    }
}

TEST(PlaybackFaultsNetwork, HlsMasterListsThatNameThemselvesOrLoopAreRefused)
{
    // /self.m3u8 names itself; /a.m3u8 names /b.m3u8, which names /a.m3u8 again; /deep{n}
    // names /deep{n+1} for ever; /good.m3u8 names a media list.
    const QByteArray master = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=160x96\n";
    // Replies are made from the path alone, so the server keeps no state and an endless chain
    // needs no stored lists.
    tqtest::LocalHttpServer server([&](const tqtest::HttpRequest& r) {
        const QByteArray path = r.target;
        if (path == "/self.m3u8")
            return tqtest::httpReply(200, master + "self.m3u8\n");
        if (path == "/a.m3u8")
            return tqtest::httpReply(200, master + "b.m3u8\n");
        if (path == "/b.m3u8")
            return tqtest::httpReply(200, master + "a.m3u8\n");
        if (path.startsWith("/deep")) {
            // For /deep3.m3u8 the text from position 5 is 3.m3u8, the part before the dot is 3,
            // and the reply names deep4.m3u8.
            const int n = path.mid(5).split('.').value(0).toInt();
            return tqtest::httpReply(200, master + "deep" + QByteArray::number(n + 1) + ".m3u8\n");
        }
        if (path == "/good.m3u8")
            return tqtest::httpReply(200, master + "media.m3u8\n");
        if (path == "/media.m3u8")
            return tqtest::httpReply(200, "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nseg0.ts\n");
        return tqtest::httpReply(404, "none");
    });
    // maxRequests is an upper bound for the one call. For /a.m3u8 the variant /b.m3u8 is fetched
    // and names /a.m3u8 again, so the loop can be seen within two requests. The deep chain never
    // repeats an address, so only the hop limit can end it.
    struct Case {
        const char* list;
        const char* variant;
        bool opened;
        int maxRequests;
    } cases[] = {{"/self.m3u8", "/self.m3u8", false, 1},
                 {"/a.m3u8", "/b.m3u8", false, 2},
                 {"/deep0.m3u8", "/deep1.m3u8", false, HLSParser::kMaxVariantHops + 1},
                 {"/good.m3u8", "/media.m3u8", true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const int before = server.requestCount();
        const QString media = HLSParser::mediaListUrl(server.url(c.list), server.url(c.variant));
        EXPECT_EQ(!media.isEmpty(), c.opened) << media.toStdString();
        EXPECT_LE(server.requestCount() - before, c.maxRequests);
    }

    // A plain media list is itself the stream: it is opened, not refused.
    {
        MediaPreset preset = livePreset(server.url("/media.m3u8"));
        Movie movie(preset);
        ASSERT_TRUE(movie.loadMedia(true));
        movie.createThread();
        // The segment that the list names gets a 404 from this server, so the test waits for the
        // attempt to open and not for the source to be ready.
        EXPECT_TRUE(waitUntil([&] { return movie.openAttempts() > 0; }, 5000));
        movie.stop();
    }

    // A live source on the self-naming list: a few requests, not thousands, and it keeps
    // trying on the reconnect schedule only.
    const int before = server.requestCount();
    MediaPreset preset = livePreset(server.url("/self.m3u8"));
    auto* movie = new Movie(preset);
    ASSERT_TRUE(movie->loadMedia(true));
    movie->createThread();
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() > before; }));
    // Much shorter than the 10000 ms that a source waits after its first failure, so one attempt
    // fits in this window. A source that retried at once would go far past the three requests
    // allowed.
    QThread::msleep(1500);
    delete movie;
    EXPECT_LE(server.requestCount() - before, 3);
}

TEST(PlaybackFaultsNetwork, NestedRemotePlayListsStopAtTheDepthBound)
{
    // List n names clip n and list n+1: /list0.m3u gives clip0.mp4 and list1.m3u. The chain has no
    // end of its own and no address comes twice, so only the depth limit stops it.
    tqtest::LocalHttpServer server([](const tqtest::HttpRequest& r) {
        const int n = r.target.mid(5).split('.').value(0).toInt();
        return tqtest::httpReply(200, "#EXTM3U\n#EXTINF:-1,clip\nclip" + QByteArray::number(n) +
                                          ".mp4\n#EXTINF:-1,next\nlist" + QByteArray::number(n + 1) + ".m3u\n");
    });
    M3UParser parser;
    EXPECT_TRUE(parser.open(server.url("/list0.m3u")));
    QVector<PlayListParserInterface::PlayListItem> items;
    parser.getFileList(&items);
    // The one extra request is for the outermost list, which is fetched before any nesting begins.
    EXPECT_LE(server.requestCount(), PlayListParserInterface::kMaxDepth + 1);
    // Two items show that at least one nested list was read as well, since each list adds a single
    // clip.
    ASSERT_GE(items.size(), 2);
    EXPECT_EQ(items.first().path, server.url("/clip0.mp4")) << "the levels read keep their entries";
}

TEST(PlaybackFaultsNetwork, EndlessHeadsAndHugePlayListsFailWithAClearError)
{
    // Header lines for ever after a status line.
    {
        // The blank line that would end the head never comes. Each filler line is 72 bytes, so the
        // 4 MB allowed below is about 58000 lines, a small part of what the server is ready to
        // send.
        FloodServer heads("HTTP/1.1 200 OK\r\n", QByteArray("X-Filler: ") + QByteArray(60, 'a') + "\r\n",
                          qint64(200) * 1024 * 1024);
        tqtest::LogCapture log(tqtest::LogCapture::Passing::PassedOn);
        HttpReader reader;
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(reader.open(heads.url("/clip.ts")));
        EXPECT_LT(clock.elapsed(), 10000);
        // These are bytes written by the server, including those still on their way, so the figure
        // is somewhat above what the reader took in.
        EXPECT_LT(heads.sent(), 4 * 1024 * 1024) << "the head was given up early";
        EXPECT_TRUE(log.contains("response header")) << log.all().toStdString();
    }
    // A 200 MB play list.
    {
        // The head is complete but gives no Content-Length, so the size can be noticed only while
        // the body is coming in.
        FloodServer list("HTTP/1.1 200 OK\r\nContent-Type: application/vnd.apple.mpegurl\r\n\r\n#EXTM3U\n",
                         QByteArray("#EXTINF:-1,x\nhttp://127.0.0.1/x.ts\n").repeated(256), qint64(200) * 1024 * 1024);
        tqtest::LogCapture log(tqtest::LogCapture::Passing::PassedOn);
        // Parsed on another thread so that the wait for it can have a limit. The server and the
        // log are declared earlier and so outlive the task that uses them.
        auto run = std::async(std::launch::async, [&] {
            HLSParser parser;
            return parser.parser(list.url("/huge.m3u8"));
        });
        QElapsedTimer clock;
        clock.start();
        ASSERT_EQ(run.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the download never ended";
        EXPECT_FALSE(run.get());
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_TRUE(log.contains("larger than")) << log.all().toStdString();
    }
}

TEST(PlaybackFaultsNetwork, AnInputThatKeepsFailingIsTriedLessOften)
{
    // The port comes from a server that is closed again at once. With nobody listening, each
    // attempt fails quickly and the test doesn't wait for time-outs.
    quint16 port = 0;
    {
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        port = server.serverPort();
    } // closed: connections are refused at once
    MediaPreset preset = livePreset(QString("tcp://127.0.0.1:%1").arg(port));
    Movie movie(preset);
    ASSERT_TRUE(movie.loadMedia(true));
    // The first three failures keep the wait at 10 s. The fourth and fifth double it to 20 s and
    // 40 s, and the sixth stops at the ceiling of 60 s instead of reaching 80 s.
    const int expected[] = {10000, 10000, 10000, 20000, 40000, 60000, 60000};
    EXPECT_EQ(movie.reconnectTimeoutMs(), 10000);
    for (int i = 0; i < int(std::size(expected)); ++i) {
        // Called directly, without createThread(), so the seven failures follow each other at once
        // and none of the waits is sat through.
        EXPECT_FALSE(movie.openLive());
        EXPECT_EQ(movie.reconnectTimeoutMs(), expected[i]) << "after failure " << i + 1;
    }
}
