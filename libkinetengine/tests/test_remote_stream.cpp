/*
 * Runs remote streams against a WebSocket server inside the test process, from the greeting
 * through decoding and drawing to teardown. Server keeps the connection, the packet builders write
 * the wire bytes, and a source is first loaded, then greeted, then fed; decodeVideo and
 * decodeAudio take what has arrived. Sources draw into one shared temporary frame-buffer, so a
 * test copies a picture out before another source draws. Pictures are judged against an image
 * source showing the same four-colour pattern, which catches flips as well as wrong colours. The
 * packet parser is also tested alone, without a stream or a GL context.
 */
#include "EngineGpuSupport.h"
#include "EngineRunFixture.h"
#include "NetTestSupport.h"
#include "PlaybackTestSupport.h"

#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/playback/demux/Demuxer.h"
#include "libkinetengine/gpu/ConversionPath.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libkinetengine/sources/MediaRegistry.h"
#include "libkinetengine/sources/image/Image.h"
#include "libkinetengine/sources/remote/RemotePacket.h"
#include "libkinetengine/sources/remote/RemoteStream.h"
#include "testsupport/ImageCompare.h"
#include "testsupport/LogCapture.h"
#include "testsupport/MediaFixtures.h"

#include <QDataStream>
#include <QSslConfiguration>
#include <QSslKey>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using enginetest::CountingOwner;
using enginetest::EngineGpuTest;
using playtest::packetsOf;
using nettest::waitUntil;

namespace {

// A WebSocket server on 127.0.0.1 that keeps the one client and what it said.
class Server : public QObject {
public:
    explicit Server(QWebSocketServer::SslMode mode = QWebSocketServer::NonSecureMode)
        : server("remote test", mode)
    {
        // A later connection replaces client, which is how one Server can serve several streams in
        // turn. The sockets belong to the QWebSocketServer, so client is never deleted here. Both
        // handlers run from the event loop of the thread that made the Server, which must
        // therefore turn before client or received can change.
        connect(&server, &QWebSocketServer::newConnection, this, [this] {
            client = server.nextPendingConnection();
            connect(client, &QWebSocket::binaryMessageReceived, this,
                    [this](const QByteArray& message) { received.append(message); });
        });
    }
    // Port 0 lets the system pick a free port, so tests running side by side do not collide. url()
    // reads the chosen port back and is of use only after listen() has succeeded.
    bool listen() { return server.listen(QHostAddress::LocalHost, 0); }
    QString url(const char* scheme = "ws") const
    {
        return QString("%1://127.0.0.1:%2/live").arg(scheme).arg(server.serverPort());
    }
    // client is null until a stream has connected, so wait for the hello before the first send.
    void send(const QByteArray& message) { client->sendBinaryMessage(message); }
    // True as soon as received holds any message at all. A test that connects a second stream to
    // the same Server must clear received first, or this returns at once on the old greeting.
    bool waitForHello() { return waitUntil([this] { return !received.isEmpty(); }); }

    QWebSocketServer server;
    QWebSocket* client = nullptr;
    QList<QByteArray> received;
};

// Builds a picture message: a 37-byte header in QDataStream's default big-endian order (4 type, 4
// codec, 1 flag, 4 width, 4 height, 4 and 4 zeros, 8 sequence, 4 length), then the payload. A
// length of -2 means the payload's true size; other values, negative ones included, are written as
// given, so a test can make the header lie.
QByteArray videoPacket(int codec, int width, int height, qint64 sequence, const QByteArray& payload,
                       qint32 length = -2)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(remote::VideoPacket) << qint32(codec) << true << qint32(width) << qint32(height) << qint32(0)
        << qint32(0) << sequence << qint32(length == -2 ? payload.size() : length);
    // Appended raw: streaming the QByteArray with << would put a second length in front of it.
    bytes.append(payload);
    return bytes;
}

// The sound header has no flag and one field fewer than the picture header: 16 bytes of type and
// zeros, 8 of sequence and 4 of length, 28 in all. The length default works as in videoPacket.
QByteArray audioPacket(qint64 sequence, const QByteArray& payload, qint32 length = -2)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(remote::AudioPacket) << qint32(0) << qint32(0) << qint32(0) << sequence
        << qint32(length == -2 ? payload.size() : length);
    bytes.append(payload);
    return bytes;
}

// Four quadrants: red, green above blue, white; shows orientation and side.
const char* kQuadrants = "drawbox=x=0:y=0:w=iw/2:h=ih/2:c=red:t=fill,drawbox=x=iw/2:y=0:w=iw/2:h=ih/2:c=lime:t=fill,"
                         "drawbox=x=0:y=ih/2:w=iw/2:h=ih/2:c=blue:t=fill,drawbox=x=iw/2:y=ih/2:w=iw/2:h=ih/2:c=white:t=fill";

// Writes six frames of the pattern. The output path is not added here: codec must end with it,
// after the encoder options, as ffmpeg expects. path itself is not used for the output.
bool makePicture(const QString& path, int w, int h, const QStringList& codec)
{
    QStringList args{"-f", "lavfi", "-i", QString("color=c=black:s=%1x%2:r=25").arg(w).arg(h), "-vf", kQuadrants,
                     "-frames:v", "6"};
    return tqtest::ffmpeg(args + codec);
}

// Takes the pixel at a fraction of the width and height, so pictures of different sizes can be
// compared. Fractions must stay below 1: at 1.0 the index equals the width and lies outside the
// picture. For 64x36, (0.25, 0.75) is pixel (16, 27), the middle of the bottom-left quadrant.
QColor at(const QImage& picture, double fx, double fy)
{
    return picture.pixelColor(int(picture.width() * fx), int(picture.height() * fy));
}

// Compares each channel by itself and leaves alpha out.
bool near(const QColor& a, const QColor& b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// The picture a source drew into temporary frame-buffer 0, first line first: the conversion
// passes draw a w x h picture into the frame-buffer's bottom-left corner with its first line at
// the bottom, and that corner is what the engine copies into the source's texture.
QImage shownPicture(TextureManager* textures, int w, int h)
{
    // With a frame-buffer 1080 rows high and a picture of 36, the copy takes rows 1044 to 1079.
    // The vertical flip then makes row 1079, the picture's first line, row 0 of the result.
    const QImage all = tqtest::readFramebuffer(textures->tempFbos(0));
    return all.copy(0, all.height() - h, w, h).mirrored(false, true);
}

// The mode and the two texts are what the greeting must carry to the server, so the hello test
// depends on these exact values. The check mark makes sure that text outside ASCII survives the
// trip.
MediaPreset remotePreset(const QString& url)
{
    MediaPreset preset;
    preset.mediaInfo()->kind = EnumType::MediaRemote;
    preset.mediaInfo()->id = url;
    preset.mediaInfo()->remoteMode = 7;
    preset.mediaInfo()->remoteText1 = "Studio A";
    preset.mediaInfo()->remoteText2 = QString::fromUtf8("cam ✓");
    return preset;
}

} // namespace

// Gives each test its own scratch directory, and helpers that make a reference picture or a stream
// that is already being fed. Helpers that return a value use EXPECT, because ASSERT works only in
// functions returning void; callers that cannot go on after a failure ask HasFailure().
class RemoteStreamSource : public EngineGpuTest {
protected:
    void SetUp() override
    {
        EngineGpuTest::SetUp();
        dir = tqtest::scratchDir();
    }
    QString file(const QString& name) const { return dir->filePath(name); }

    // What the image source shows for the first frame of the fixture: the reference for the
    // orientation of every other source's picture.
    QImage imageReference(int w, int h)
    {
        // The file is named by width alone, so two references of the same width in one test would
        // share one file.
        const QString png = file(QString("ref%1.png").arg(w));
        EXPECT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", QString("color=c=black:s=%1x%2").arg(w).arg(h), "-vf",
                                    kQuadrants, "-frames:v", "1", png}));
        MediaPreset preset;
        preset.mediaInfo()->kind = EnumType::MediaImage;
        preset.mediaInfo()->id = png;
        Image image(preset);
        EXPECT_TRUE(image.loadMedia(true));
        image.waitForLoad();
        // The load is announced before its picture is queued, and the image asks for one more
        // draw once it is: keep drawing for a while and keep the last picture drawn.
        const TimeStamp stamp{};
        QImage shown;
        bool drawn = false;
        // All thirty rounds run even after a picture was drawn, at least 300 ms in total, so a
        // later redraw replaces an earlier one. A round that draws nothing leaves the last picture
        // in place.
        for (int attempt = 0; attempt < 30; ++attempt) {
            if (image.decodeVideo(&stamp)) {
                shown = shownPicture(textures.get(), w, h);
                drawn = true;
            }
            QThread::msleep(10);
        }
        EXPECT_TRUE(drawn) << "the image source drew nothing";
        // The reference itself is the fixture the right way up: red top-left, blue bottom-left.
        if (drawn) {
            // The reference is checked too, because a flip shared by the image source and the
            // stream would otherwise cancel out in the comparison. Red over blue on the left side
            // tells top from bottom.
            EXPECT_TRUE(near(at(shown, 0.25, 0.25), Qt::red, 6)) << at(shown, 0.25, 0.25).name().toStdString();
            EXPECT_TRUE(near(at(shown, 0.25, 0.75), Qt::blue, 6)) << at(shown, 0.25, 0.75).name().toStdString();
        }
        return shown;
    }

    // Samples the middle of each quadrant, away from the edges where scaled colour planes blend
    // neighbours. Callers allow 40 for H.264, which is lossy and halves the colour resolution, and
    // 6 for QTRLE.
    void expectSamePicture(const QImage& shown, const QImage& reference, int tolerance, const char* what)
    {
        for (double fy : {0.25, 0.75})
            for (double fx : {0.25, 0.75})
                EXPECT_TRUE(near(at(shown, fx, fy), at(reference, fx, fy), tolerance))
                    << what << " at " << fx << "," << fy << ": " << at(shown, fx, fy).name().toStdString()
                    << " expected " << at(reference, fx, fy).name().toStdString();
    }

    // A stream source of the server's, owned by owner, loaded and greeted, then sent the 64x36
    // H.264 packets of video.
    std::unique_ptr<RemoteStream> sentStream(Server& server, CountingOwner& owner, const QList<QByteArray>& video)
    {
        // The hello must be in before the loop runs, since the server has no client to send to
        // until then. Sequence numbers count from 0, which is how these tests open a new stream.
        // The stream keeps a reference to owner, so the caller calls removeRef before it destroys
        // the stream, and owner must outlive it.
        MediaPreset preset = remotePreset(server.url());
        auto stream = std::make_unique<RemoteStream>(preset);
        stream->addRef(&owner);
        EXPECT_TRUE(stream->loadMedia(true));
        EXPECT_TRUE(server.waitForHello());
        for (int i = 0; i < video.size(); ++i)
            server.send(videoPacket(remote::CodecH264, 64, 36, i, video[i]));
        return stream;
    }

    std::unique_ptr<QTemporaryDir> dir;
};

TEST_F(RemoteStreamSource, GreetsThenPlaysVideoAndSoundFromTheServer)
{
    const QString h264 = file("quadrants.h264");
    // B-frames make the packets arrive in decoding order rather than showing order, so the decoder
    // has to reorder them. A key frame at least every three frames keeps the six-frame clip in
    // short groups.
    ASSERT_TRUE(makePicture(h264, 64, 36, {"-c:v", "libx264", "-bf", "2", "-g", "3", "-pix_fmt", "yuv420p", h264}));
    const QString aac = file("left.aac");
    // The filter keeps the tone in the left channel and multiplies the right by zero, so swapped
    // or mixed channels show up in the sums below. Half a second at 48000 Hz is 24000 samples,
    // about 24 AAC packets of 1024, which is comfortably more than the ten required.
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "sine=f=1000:sample_rate=48000:d=0.5", "-af",
                                "pan=stereo|c0=c0|c1=0*c0", "-c:a", "aac", "-f", "adts", aac}));
    const QList<QByteArray> video = packetsOf(h264, true);
    const QList<QByteArray> audio = packetsOf(aac, false);
    ASSERT_EQ(video.size(), 6);
    ASSERT_GT(audio.size(), 10);
    const QImage reference = imageReference(64, 36);

    Server server;
    ASSERT_TRUE(server.listen());
    MediaPreset preset = remotePreset(server.url());
    MediaRegistry registry;
    CountingOwner owner;
    auto* stream = dynamic_cast<RemoteStream*>(registry.createMedia(&owner, preset, false));
    ASSERT_NE(stream, nullptr) << "the factory makes remote streams";
    EXPECT_EQ(stream->typeName(), "MediaRemoteStream");
    EXPECT_TRUE(stream->mediaPreset()->mediaInfo()->live) << "updated in every frame";
    EXPECT_EQ(stream->playState(), 2);
    ASSERT_TRUE(server.waitForHello());

    // The greeting is read back in the order it must be written: type, mode, then two QStrings in
    // QDataStream form. atEnd() at the finish proves that no further bytes follow them.
    QDataStream hello(server.received.first());
    qint32 type = 0, client = 0;
    QString first, second;
    hello >> type >> client >> first >> second;
    EXPECT_EQ(type, 105);
    EXPECT_EQ(client, 7);
    EXPECT_EQ(first, "Studio A");
    EXPECT_EQ(second, QString::fromUtf8("cam ✓"));
    EXPECT_TRUE(hello.atEnd());

    // Sound before the first picture stream stays silent, and nothing is drawn.
    for (int i = 0; i < 5; ++i)
        server.send(audioPacket(i, audio[i]));
    const TimeStamp stamp{};
    ASSERT_TRUE(waitUntil([&] { return server.client->bytesToWrite() == 0; }));
    EXPECT_FALSE(stream->decodeVideo(&stamp));
    unsigned char* silent = stream->audioBuffer();
    EXPECT_TRUE(std::all_of(silent, silent + 6400, [](unsigned char b) { return b == 0; }));

    // A picture packet that does not start a stream is ignored.
    server.send(videoPacket(remote::CodecH264, 64, 36, 3, video[1]));
    for (int i = 0; i < video.size(); ++i)
        server.send(videoPacket(remote::CodecH264, 64, 36, i, video[i]));
    ASSERT_TRUE(waitUntil([&] { return stream->queuedPictures() >= 2; }));
    // The size is known before anything has been drawn: the preset and boundingRect have it and
    // the owner has been told once. The texture is checked only after decodeVideo, which has to
    // run first for it to exist.
    EXPECT_EQ(stream->mediaPreset()->mediaInfo()->width, 64);
    EXPECT_EQ(stream->boundingRect(), QRect(0, 0, 64, 36));
    EXPECT_EQ(stream->width(), 0);
    EXPECT_EQ(owner.initialized.load(), 1);
    ASSERT_TRUE(stream->decodeVideo(&stamp));
    ASSERT_NE(stream->texture(), nullptr);
    EXPECT_EQ(stream->texture()->rect(), QRect(0, 0, 64, 36));
    EXPECT_EQ(owner.textures.load(), 1);
    expectSamePicture(shownPicture(textures.get(), 64, 36), reference, 40, "H.264 picture");

    for (int i = 0; i < audio.size(); ++i)
        server.send(audioPacket(i, audio[i]));
    // Three blocks are queued and each decodeAudio call below takes 4096 bytes. That is 1024 pairs
    // of 16-bit samples, left then right, which is exactly what the summing loop reads from the
    // buffer.
    ASSERT_TRUE(waitUntil([&] { return stream->queuedAudioBlocks() >= 3; }));
    // The first block holds the encoder's lead-in; the last of the queue is well into the tone.
    for (int block = 0; block < 3; ++block)
        stream->decodeAudio(4096);
    const auto* samples = reinterpret_cast<const qint16*>(stream->audioBuffer());
    double left = 0, right = 0;
    for (int i = 0; i < 1024; ++i) {
        left += qAbs(samples[2 * i]);
        right += qAbs(samples[2 * i + 1]);
    }
    // The left channel must average more than 1000 per sample, well above coding noise. The right
    // may reach a twentieth of it, since lossy coding need not give back exact zeros.
    EXPECT_GT(left, 1024 * 1000.0) << "the tone is on the left";
    EXPECT_LT(right, left / 20) << "and not on the right";

    // The registry made the stream, so the registry deletes it. This comes before the GL check so
    // that errors raised while the textures are freed are caught as well.
    registry.deleteMedia(&owner, stream);
    expectNoGLError("remote");
}

// A sender of a still picture may send it once. Pictures that come faster than the engine takes
// them (black ones, then the picture) fill the upload queue, which refuses the last one whole: it
// is still drawn after them, and is the last drawn.
TEST_F(RemoteStreamSource, AStillPictureBehindAFullQueueIsDrawnLast)
{
    // The black box is drawn over the quadrants while n is below 5, so frames 0 to 4 are black and
    // frame 5 shows the pattern. With no B-frames and a key frame every time, each packet decodes
    // alone and the pattern is certain to come out last.
    const QString h264 = file("still.h264");
    // Five black pictures, then the quadrants.
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x36:r=25", "-vf",
                                QString(kQuadrants) + ",drawbox=c=black:t=fill:enable='lt(n,5)'", "-frames:v", "6",
                                "-c:v", "libx264", "-bf", "0", "-g", "1", "-pix_fmt", "yuv420p", h264}));
    const QList<QByteArray> video = packetsOf(h264, true);
    ASSERT_EQ(video.size(), 6);
    const QImage reference = imageReference(64, 36);

    Server server;
    ASSERT_TRUE(server.listen());
    CountingOwner owner;
    std::unique_ptr<RemoteStream> stream = sentStream(server, owner, video);
    if (HasFailure())
        return;
    // All six must be handed over before the first draw, or draws would empty the queue while it
    // fills and it might never be full.
    ASSERT_TRUE(waitUntil([&] { return stream->queuedPictures() == video.size(); }))
        << stream->queuedPictures() << " pictures handed over";
    const TimeStamp stamp{};
    QImage shown;
    int drawn = 0;
    // Ten rounds for six pictures leave room for one that is taken a few frames late. Rounds that
    // draw nothing do not touch shown, so it ends as the last picture drawn, whatever the number
    // of draws.
    for (int frame = 0; frame < video.size() + 4; ++frame) {
        if (stream->decodeVideo(&stamp)) {
            shown = shownPicture(textures.get(), 64, 36);
            ++drawn;
        }
    }
    ASSERT_GT(drawn, 0);
    expectSamePicture(shown, reference, 40, "the last picture drawn");
    stream->removeRef(&owner);
    stream.reset();
    expectNoGLError("still");
}

// The remote stream on the engine's program, its frames ticked by hand.
class RemoteStreamThroughEngine : public enginetest::EngineRunTest {
protected:
    // Whether program shows the colour across its middle.
    bool shows(int r, int g, int b)
    {
        // The size is compared first, so pixels are read only from a picture that has the
        // program's dimensions. Two points, the centre and the middle of the upper left quarter,
        // keep a small or misplaced picture from passing.
        const QImage program = view.image(0);
        return program.size() == QSize(kW, kH) && tqtest::pixelClose(program, kW / 2, kH / 2, r, g, b, 255, 40)
               && tqtest::pixelClose(program, kW / 4, kH / 4, r, g, b, 255, 40);
    }
    bool comesToShow(int r, int g, int b)
    {
        // Each poll advances the engine by one frame, so nothing moves on between polls. A tick
        // that fails counts as not shown yet and is tried again until the time runs out.
        return enginetest::waitFor([&] { return tick() && shows(r, g, b); }, 30000);
    }
};

// A sender of a still picture may send it once: one that comes while the engine changes its
// canvas shows once the change is done, and stays.
TEST_F(RemoteStreamThroughEngine, AStillPictureSentDuringACanvasChangeShowsOnceTheChangeIsDone)
{
    // Frame 0 is red and frame 1 is blue, each a key frame of its own, so the colour on program
    // tells which of the two packets is being shown.
    auto dir = tqtest::scratchDir();
    const QString h264 = dir->filePath("red-then-blue.h264");
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=64x36:r=25", "-vf",
                                "drawbox=c=blue:t=fill:enable='gte(n,1)'", "-frames:v", "2", "-c:v", "libx264", "-bf",
                                "0", "-g", "1", "-pix_fmt", "yuv420p", h264}));
    const QList<QByteArray> video = packetsOf(h264, true);
    ASSERT_EQ(video.size(), 2);

    Server server;
    ASSERT_TRUE(server.listen());
    MediaPreset sent = remotePreset(server.url());
    Media* media = engine->createMedia(&owner, sent, false);
    auto* stream = dynamic_cast<RemoteStream*>(media);
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(server.waitForHello());
    server.send(videoPacket(remote::CodecH264, 64, 36, 0, video[0]));
    ASSERT_TRUE(waitUntil([&] { return stream->queuedPictures() >= 1; }));
    engine->setProgram(0, media);
    engine->fadeToBlack(false, 0.04);
    ASSERT_TRUE(comesToShow(255, 0, 0)) << "the first picture never showed";

    ASSERT_TRUE(engine->canvasChange(preset, false));
    ASSERT_TRUE(engine->isCanvasChinging());
    // Sequence 1 carries on the running stream. Sending it as 0 would start a new stream and test
    // something else.
    server.send(videoPacket(remote::CodecH264, 64, 36, 1, video[1]));
    // The first picture has already been shown, yet the count must reach 2: queuedPictures is a
    // running total of pictures handed over, not the number still waiting.
    ASSERT_TRUE(waitUntil([&] { return stream->queuedPictures() >= 2; }))
        << "the picture sent during the canvas change was dropped";
    // Asked again after the arrival, because a change that had ended in the meantime would let the
    // test pass without covering its case.
    ASSERT_TRUE(engine->isCanvasChinging()) << "the picture came after the change";
    ASSERT_TRUE(enginetest::waitFor([&] { return tick() && !engine->isCanvasChinging(); }, 30000));
    engine->setProgram(0, media); // the change resets the buses
    engine->fadeToBlack(false, 0.04);
    EXPECT_TRUE(comesToShow(0, 0, 255)) << "the picture sent during the canvas change never showed";
    // Runs on for longer than the upload queue is deep, so an older red picture left in it would
    // have come up by now. A queue size of 3 gives five more frames; a size of 0 counts as 1.
    const int queued = std::max(1, preset.processing()->uploadQueueSize);
    for (int i = 0; i < queued + 2; ++i)
        ASSERT_TRUE(tick());
    EXPECT_TRUE(shows(0, 0, 255));
    // The source is taken off program and one frame is run before it is deleted, so that the
    // engine has moved on from it.
    engine->setProgram(0, nullptr);
    tick();
    engine->deleteMedia(&owner, media);
}

// One connection carries two streams that differ in codec and size. Each must announce its size
// and its texture once, hence the counts of 2, and the server's close must be announced once and
// not again when the source is destroyed.
TEST_F(RemoteStreamSource, NewStreamAtAnotherSizeRebuildsTheTextureAndCloseIsAnnouncedOnce)
{
    const QString h264 = file("a.h264");
    ASSERT_TRUE(makePicture(h264, 64, 36, {"-c:v", "libx264", "-pix_fmt", "yuv420p", h264}));
    const QString mov = file("b.mov");
    ASSERT_TRUE(makePicture(mov, 48, 24, {"-c:v", "qtrle", "-pix_fmt", "argb", mov}));
    const QList<QByteArray> first = packetsOf(h264, true);
    const QList<QByteArray> second = packetsOf(mov, true);
    ASSERT_FALSE(second.isEmpty());

    Server server;
    ASSERT_TRUE(server.listen());
    MediaPreset preset = remotePreset(server.url());
    auto stream = std::make_unique<RemoteStream>(preset);
    CountingOwner owner;
    stream->addRef(&owner);
    int disconnects = 0;
    Media* announced = nullptr;
    // A connection to a lambda without a context object runs on the thread that emits the signal,
    // so the check inside really shows where the stream announces from.
    QObject::connect(stream.get(), &RemoteStream::remoteDisconnected, [&](Media* media) {
        ++disconnects;
        announced = media;
        EXPECT_EQ(QThread::currentThread(), qApp->thread()) << "on the thread that loaded the source";
    });
    ASSERT_TRUE(stream->loadMedia(true));
    ASSERT_TRUE(server.waitForHello());
    for (int i = 0; i < first.size(); ++i)
        server.send(videoPacket(remote::CodecH264, 64, 36, i, first[i]));
    ASSERT_TRUE(waitUntil([&] { return stream->queuedPictures() >= 1; }));
    const TimeStamp stamp{};
    ASSERT_TRUE(stream->decodeVideo(&stamp));
    EXPECT_EQ(stream->texture()->rect(), QRect(0, 0, 64, 36));

    for (int i = 0; i < second.size(); ++i)
        server.send(videoPacket(remote::CodecQtrle, 48, 24, i, second[i]));
    // Pictures of the first stream may still be on their way; the new size comes with the new
    // stream's first packet.
    ASSERT_TRUE(waitUntil([&] {
        return stream->decodeVideo(&stamp) && stream->texture()->rect() == QRect(0, 0, 48, 24);
    }));
    EXPECT_EQ(owner.textures.load(), 2);
    EXPECT_EQ(owner.initialized.load(), 2);
    // Copied out before imageReference runs, because that draws into the same frame-buffer. In the
    // other order both images would come from the image source and the comparison could not fail.
    const QImage shown = shownPicture(textures.get(), 48, 24);
    // The image source drawing the same picture in the same state is the reference.
    const QImage reference = imageReference(48, 24);
    expectSamePicture(shown, reference, 6, "QTRLE picture");

    server.client->close();
    ASSERT_TRUE(waitUntil([&] { return disconnects > 0; }));
    // Gives a second announcement that may still be queued the chance to arrive before the count
    // is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(announced, static_cast<Media*>(stream.get()));
    stream->removeRef(&owner);
    stream.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(disconnects, 1);
    expectNoGLError("restart");
}

// On either conversion path: a GPU pass, or BGRA converted on the CPU (what a software
// renderer runs).
class RemoteStreamPaths : public RemoteStreamSource, public ::testing::WithParamInterface<ConversionPath> {
protected:
    void SetUp() override
    {
        RemoteStreamSource::SetUp();
        ConversionPaths::setCurrent(GetParam());
    }
    void TearDown() override
    {
        // The path is set outside the fixture and outlasts the test. Without this the CPU case
        // would leave later tests running on the CPU path.
        ConversionPaths::setCurrent(ConversionPath::Gpu);
        RemoteStreamSource::TearDown();
    }
};

TEST_P(RemoteStreamPaths, ReportsNoPictureUntilTheNewStreamHasDrawnOne)
{
    const QString h264 = file("a.h264");
    ASSERT_TRUE(makePicture(h264, 64, 36, {"-c:v", "libx264", "-pix_fmt", "yuv420p", h264}));
    const QList<QByteArray> video = packetsOf(h264, true);
    Server server;
    ASSERT_TRUE(server.listen());
    CountingOwner owner;
    std::unique_ptr<RemoteStream> stream = sentStream(server, owner, video);
    if (HasFailure())
        return;
    ASSERT_TRUE(waitUntil([&] { return stream->queuedPictures() >= 1; }));
    const TimeStamp stamp{};
    ASSERT_TRUE(stream->decodeVideo(&stamp));

    // Another source draws into the shared temporary frame-buffer after this one.
    GLFramebufferObject* temp = textures->tempFbos(0);
    // Magenta appears nowhere in the pattern and is more than 40 away from both red and blue. If
    // the last picture were reported without being drawn, the colour checks at the end would fail
    // on it.
    temp->bind();
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    temp->release();

    // A new stream at another size, whose first packet gives no picture: the new size is known,
    // the new stream has nothing to show yet. Were a picture reported, the engine would copy the
    // other source's picture (or the old stream's, cut to the new size) into this source's texture.
    server.send(videoPacket(remote::CodecH264, 32, 18, 0, QByteArray(64, '\0')));
    // Two announcements show that the new stream has taken over. Drawing any earlier could still
    // bring up one of the first stream's pictures, as only one of its six has been drawn, and the
    // checks below would fail for the wrong reason.
    ASSERT_TRUE(waitUntil([&] { return owner.initialized.load() == 2; }));
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_FALSE(stream->decodeVideo(&stamp)) << "frame " << frame << ": nothing of the new stream was drawn";

    // Its first picture is drawn and reported, the right way up.
    for (int i = 0; i < video.size(); ++i)
        server.send(videoPacket(remote::CodecH264, 64, 36, i, video[i]));
    ASSERT_TRUE(waitUntil([&] { return stream->decodeVideo(&stamp); }));
    EXPECT_EQ(stream->texture()->rect(), QRect(0, 0, 64, 36));
    const QImage shown = shownPicture(textures.get(), 64, 36);
    EXPECT_TRUE(near(at(shown, 0.25, 0.25), Qt::red, 40)) << at(shown, 0.25, 0.25).name().toStdString();
    EXPECT_TRUE(near(at(shown, 0.25, 0.75), Qt::blue, 40)) << at(shown, 0.25, 0.75).name().toStdString();
    stream->removeRef(&owner);
    stream.reset();
    expectNoGLError("no picture yet");
}

INSTANTIATE_TEST_SUITE_P(Paths, RemoteStreamPaths, ::testing::Values(ConversionPath::Gpu, ConversionPath::Cpu),
                         [](const ::testing::TestParamInfo<ConversionPath>& info) {
                             // These become part of the test names, where gtest accepts only
                             // letters, digits and underscores.
                             return std::string(info.param == ConversionPath::Gpu ? "gpu" : "cpu");
                         });

TEST_F(RemoteStreamSource, DestroyedWhilePacketsArrive)
{
    const QString h264 = file("flow.h264");
    ASSERT_TRUE(makePicture(h264, 64, 36, {"-c:v", "libx264", "-pix_fmt", "yuv420p", h264}));
    const QList<QByteArray> video = packetsOf(h264, true);
    Server server;
    ASSERT_TRUE(server.listen());
    for (int round = 0; round < 3; ++round) {
        // Without this the greeting of the round before would satisfy waitForHello at once, and
        // the packets could go to the previous round's socket.
        server.received.clear();
        MediaPreset preset = remotePreset(server.url());
        // Declared before the stream, so it is destroyed after it and the lambda's reference stays
        // valid if an ASSERT leaves the round early.
        int disconnects = 0;
        auto stream = std::make_unique<RemoteStream>(preset);
        QObject::connect(stream.get(), &RemoteStream::remoteDisconnected, [&](Media*) { ++disconnects; });
        ASSERT_TRUE(stream->loadMedia(true));
        ASSERT_TRUE(server.waitForHello());
        // Twenty times six packets make 120, many more than the single picture waited for below,
        // so that plenty of work is left when the stream is destroyed.
        for (int repeat = 0; repeat < 20; ++repeat)
            for (int i = 0; i < video.size(); ++i)
                server.send(videoPacket(remote::CodecH264, 64, 36, i, video[i]));
        server.client->flush();
        ASSERT_TRUE(waitUntil([&] { return stream->queuedPictures() >= 1; }));
        stream.reset(); // while the socket thread is still decoding
        QCoreApplication::processEvents();
        EXPECT_EQ(disconnects, 0) << "nothing is announced once the source is going";
    }
}

TEST_F(RemoteStreamSource, RestartsWhileTheEngineDrawsAndMixes)
{
    const QString small = file("small.h264");
    const QString large = file("large.h264");
    ASSERT_TRUE(makePicture(small, 32, 18, {"-c:v", "libx264", "-pix_fmt", "yuv420p", small}));
    ASSERT_TRUE(makePicture(large, 64, 36, {"-c:v", "libx264", "-pix_fmt", "yuv420p", large}));
    const QString aac = file("tone.aac");
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "sine=f=440:sample_rate=48000:d=0.3", "-ac", "2", "-c:a", "aac",
                                "-f", "adts", aac}));
    const QList<QByteArray> streams[] = {packetsOf(small, true), packetsOf(large, true)};
    const QList<QByteArray> audio = packetsOf(aac, false);
    Server server;
    ASSERT_TRUE(server.listen());
    MediaPreset preset = remotePreset(server.url());
    RemoteStream stream(preset);
    ASSERT_TRUE(stream.loadMedia(true));
    ASSERT_TRUE(server.waitForHello());
    // Every round restarts both streams (new decoders, uploader, queue) while this thread
    // keeps drawing and mixing, as the processing and audio threads would.
    const TimeStamp stamp{};
    // Even rounds send 32x18 and odd rounds 64x36 (64 * 9 / 16 = 36). Round 7 is the last and is
    // odd, which is why the texture must end at 64x36. Results of the calls inside are ignored: a
    // draw may find no picture ready in the middle of a restart.
    for (int round = 0; round < 8; ++round) {
        const QList<QByteArray>& video = streams[round % 2];
        const int side = round % 2 ? 64 : 32;
        for (int i = 0; i < video.size(); ++i)
            server.send(videoPacket(remote::CodecH264, side, side * 9 / 16, i, video[i]));
        for (int i = 0; i < audio.size(); ++i)
            server.send(audioPacket(i, audio[i]));
        for (int n = 0; n < 5; ++n) {
            stream.decodeVideo(&stamp);
            stream.decodeAudio(4096);
            QCoreApplication::processEvents();
        }
    }
    // The last stream is the large one: once its packets are in, the texture has its size.
    EXPECT_TRUE(waitUntil([&] {
        // texture() may be null until a first picture has been drawn. The result of decodeVideo is
        // left out of the condition, since the texture can already have its final size when no new
        // picture is due.
        stream.decodeVideo(&stamp);
        return stream.texture() && stream.texture()->rect() == QRect(0, 0, 64, 36);
    }));
    expectNoGLError("restarts");
}

TEST(RemotePackets, FieldsThatWouldMisleadTheSourceAreRefused)
{
    const QByteArray payload(100, '\x01');
    // Twenty bytes end inside the 37-byte header, three bytes into the first zero field after the
    // height.
    const QByteArray cut = videoPacket(remote::CodecH264, 64, 36, 0, payload).left(20);
    struct Case {
        const char* name;
        QByteArray message;
        remote::ParseResult expected;
    };
    // The expected results also fix which check wins. The sound message claims 192001 bytes but
    // holds 100 and is refused for its length, not as truncated; a picture claiming 0x7fffffff is
    // truncated. A height of 8192 passes and 8193 does not. The type 103 bytes are given with
    // their count because they begin with zeros, which would end a C string.
    const Case cases[] = {
        {"valid video", videoPacket(remote::CodecH264, 64, 36, 0, payload), remote::ParseResult::Ok},
        {"valid audio", audioPacket(0, payload), remote::ParseResult::Ok},
        {"oversize length", videoPacket(remote::CodecH264, 64, 36, 0, payload, 0x7fffffff),
         remote::ParseResult::Truncated},
        {"negative length", videoPacket(remote::CodecH264, 64, 36, 0, payload, -5), remote::ParseResult::BadLength},
        {"width 0", videoPacket(remote::CodecH264, 0, 36, 0, payload), remote::ParseResult::BadSize},
        {"width 100000", videoPacket(remote::CodecH264, 100000, 36, 0, payload), remote::ParseResult::BadSize},
        {"height 8193", videoPacket(remote::CodecH264, 64, 8193, 0, payload), remote::ParseResult::BadSize},
        {"product beyond int", videoPacket(remote::CodecQtrle, 8192, 8192, 0, payload), remote::ParseResult::Ok},
        {"codec not on the list", videoPacket(86, 64, 36, 0, payload), remote::ParseResult::BadCodec},
        {"truncated header", cut, remote::ParseResult::Truncated},
        {"empty message", QByteArray(), remote::ParseResult::Truncated},
        {"audio beyond its buffer", audioPacket(0, payload, 192001), remote::ParseResult::BadLength},
        {"type 103", QByteArray("\x00\x00\x00\x67", 4), remote::ParseResult::UnknownType},
    };
    for (const Case& c : cases) {
        remote::Packet packet;
        EXPECT_EQ(remote::parsePacket(c.message, packet), c.expected) << c.name;
        if (c.expected == remote::ParseResult::Ok) {
            EXPECT_EQ(packet.length, payload.size()) << c.name;
            // The payload must end exactly where the message's own buffer ends, so it points into
            // the message instead of being a copy. A packet is therefore valid only as long as its
            // message lives unchanged.
            EXPECT_EQ(packet.payload + packet.length,
                      reinterpret_cast<const unsigned char*>(c.message.constData()) + c.message.size())
                << c.name;
        }
    }
    // QTRLE pictures take four bytes a pixel: 640 * 360 * 4 = 921600. H.264 pictures take one and
    // a half, a full brightness plane and two quarter-size colour planes: 640 * 360 * 3 / 2 =
    // 345600.
    EXPECT_EQ(remote::pictureBytes(remote::CodecQtrle, 640, 360), 921600);
    EXPECT_EQ(remote::pictureBytes(remote::CodecH264, 640, 360), 345600);
    EXPECT_EQ(remote::pictureBytes(remote::CodecQtrle, 8192, 8192), 268435456ll);
}

TEST_F(RemoteStreamSource, BrokenPacketsLeaveTheStreamRunning)
{
    tqtest::LogCapture log;
    const QString h264 = file("ok.h264");
    ASSERT_TRUE(makePicture(h264, 64, 36, {"-c:v", "libx264", "-pix_fmt", "yuv420p", h264}));
    const QList<QByteArray> video = packetsOf(h264, true);
    Server server;
    ASSERT_TRUE(server.listen());
    MediaPreset preset = remotePreset(server.url());
    RemoteStream stream(preset);
    ASSERT_TRUE(stream.loadMedia(true));
    ASSERT_TRUE(server.waitForHello());
    // The payload is a real first packet, so only the header is wrong. A row let through by
    // mistake could start a stream, which the checks after the loop would notice.
    const QByteArray payload = video[0];
    struct Row {
        const char* name;
        QByteArray message;
        const char* logged;
    };
    // The last column is text that must turn up in the log, so rewording those messages breaks
    // this test. In "size 0x36" the x separates width 0 from height 36; it is not a hexadecimal
    // number. Cutting at 30 bytes ends the message inside the 8-byte sequence field, which spans
    // bytes 25 to 32.
    const Row rows[] = {
        {"oversize length", videoPacket(remote::CodecH264, 64, 36, 0, payload, 0x7fffffff), "cut short"},
        {"width 0", videoPacket(remote::CodecH264, 0, 36, 0, payload), "size 0x36 out of range"},
        {"width 100000", videoPacket(remote::CodecH264, 100000, 36, 0, payload), "size 100000x36 out of range"},
        {"truncated message", videoPacket(remote::CodecH264, 64, 36, 0, payload).left(30), "cut short"},
        {"unknown packet type", QByteArray("\x00\x00\x00\x67", 4), "packetType error 103"},
        {"codec not accepted", videoPacket(13, 64, 36, 0, payload), "codec 13 is not accepted"},
        {"audio beyond its buffer", audioPacket(0, payload, 500000), "payload length 500000"},
    };
    for (const Row& row : rows) {
        server.send(row.message);
        ASSERT_TRUE(waitUntil([&] { return log.all().contains(row.logged); })) << row.name << "\n"
                                                                               << log.all().toStdString();
    }
    const TimeStamp stamp{};
    EXPECT_FALSE(stream.decodeVideo(&stamp)) << "no stream was started by a broken packet";
    // A refused header must not leave its size behind in the preset either.
    EXPECT_EQ(stream.mediaPreset()->mediaInfo()->width, 0);
    // The good packets go over the same connection, which shows that the refused ones neither
    // closed it nor kept a stream from starting.
    for (int i = 0; i < video.size(); ++i)
        server.send(videoPacket(remote::CodecH264, 64, 36, i, video[i]));
    ASSERT_TRUE(waitUntil([&] { return stream.queuedPictures() >= 1; }));
    EXPECT_TRUE(stream.decodeVideo(&stamp));
    EXPECT_GE(stream.droppedMessages(), 6);
}

TEST(RemoteStreamTls, CertificatesAreVerified)
{
    tqtest::LogCapture log;
    auto dir = tqtest::scratchDir();
    // The certificate is self-signed but names the loopback address the stream connects to and is
    // still within its validity. What remains to refuse is that no known authority signed it.
    ASSERT_TRUE(nettest::runTool("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                                             dir->filePath("key.pem"), "-out", dir->filePath("cert.pem"), "-days",
                                             "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
                                 {}, 60000));
    QFile certFile(dir->filePath("cert.pem")), keyFile(dir->filePath("key.pem"));
    ASSERT_TRUE(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(certFile.readAll()));
    tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    // This concerns the server's side only: it does not ask the stream for a certificate. The
    // stream's own check of the server is unaffected and is what the test watches.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    Server server(QWebSocketServer::SecureMode);
    server.server.setSslConfiguration(tls);
    ASSERT_TRUE(server.listen());

    MediaPreset preset = remotePreset(server.url("wss"));
    auto stream = std::make_unique<RemoteStream>(preset);
    // Loading succeeds although the connection is going to fail, because connecting goes on after
    // the call returns. The refusal is therefore looked for in the log.
    ASSERT_TRUE(stream->loadMedia(true));
    ASSERT_TRUE(waitUntil([&] { return log.all().contains("certificate refused"); })) << log.all().toStdString();
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.received.isEmpty()) << "no hello goes to a server that failed the check";
    stream.reset();
}
