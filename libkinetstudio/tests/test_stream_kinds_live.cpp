// Network-stream and HLS objects on a running engine with real streams on 127.0.0.1: a UDP push
// from ffmpeg and an HLS master of two variants served by python's HTTP server. The object
// waits with its placeholder, then takes the stream's size and can be picked; an HLS variant
// change keeps the source and switches it.
#include "libkinetstudio/media/SourceLayer.h"
#include "libkinetstudio/media/StreamEditor.h"
#include "libkinetstudio/tests/SceneFileSupport.h"

#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/sources/movie/Movie.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <memory>

using namespace KStudio;

namespace {

// Plays streams made by child processes through the editor objects and watches how the engine's
// sources follow. A server runs for the length of one test body: its destructor kills the process,
// which happens before TearDown drops the document. Each test picks a free port first, starts the
// sender on it, and then gives an object the matching address. Sizes arrive later from the stream,
// so the tests poll for them with a time limit, while connecting and disconnecting are checked
// directly after the preset is set.
struct Server {
    QProcess process;
    bool start(const QString& program, const QStringList& args)
    {
        // The child's error output goes straight to the test's own, so an ffmpeg or python message
        // shows up beside the failure.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, args);
        // Success means only that the program launched within five seconds, not that it is already
        // sending or listening.
        return process.waitForStarted(5000);
    }
    ~Server()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
};

// Binding to port 0 lets the system choose the number. The probe closes on return, which leaves
// the port for the program that is to use it.
quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

quint16 freeTcpPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class LiveStreams : public enginetest::EngineRunTest {
protected:
    void SetUp() override
    {
        EngineRunTest::SetUp();
        // A fatal failure or skip in the base SetUp only returns from that function, so it has to
        // be looked for here before a document is built.
        if (HasFatalFailure() || IsSkipped())
            return;
        doc = std::make_unique<StudioTest::Doc>(library);
        doc->newScene();
    }
    void TearDown() override
    {
        // The document goes first, because its stream objects hold sources of the engine that the
        // base class tears down next.
        doc.reset();
        EngineRunTest::TearDown();
    }
    // The kind also serves as the object's name. Setting the preset is what connects the object,
    // so the document and the engine must be up before this is called.
    StreamEditor* make(const char* kind, const QString& address)
    {
        auto* stream = dynamic_cast<StreamEditor*>(doc->create(kind, doc->scene, kind));
        MediaPreset p(preset);
        p.mediaInfo()->kind = EnumType::MediaStream;
        p.mediaInfo()->url = address;
        stream->setMediaPreset(p);
        return stream;
    }

    LibKinetStudio library;
    std::unique_ptr<StudioTest::Doc> doc;
};

} // namespace

TEST_F(LiveStreams, AUdpStreamSizesTheObjectOnceItsPicturesArrive)
{
    const quint16 port = freeUdpPort();
    Server push;
    // With -re ffmpeg sends at the pace of real playback, so the 30 seconds of pictures outlast
    // the 15 second wait below.
    ASSERT_TRUE(push.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                                      "testsrc=size=320x180:rate=25", "-t", "30", "-c:v", "mpeg2video", "-f", "mpegts",
                                      QString("udp://127.0.0.1:%1?pkt_size=1316").arg(port)}));
    StreamEditor* stream = make("NetStream", QString("udp://127.0.0.1:%1").arg(port));
    // The object is connected and holds the only reference to its source before any picture has
    // come in.
    ASSERT_TRUE(stream->isConnected());
    EXPECT_EQ(engine->mediaList().count(stream->media()), 1);
    EXPECT_EQ(stream->media()->refCount(), 1);
    ASSERT_TRUE(enginetest::waitFor([&] { return stream->nativeRect().width() > 0; }, 15000));
    // The rectangle is centred on the object's origin: half of 320 x 180 puts its corner at (-160,
    // -90).
    EXPECT_EQ(stream->nativeRect(), QRectF(-160, -90, 320, 180));
    EXPECT_TRUE(stream->flags() & QGraphicsItem::ItemIsSelectable);
    EXPECT_EQ(stream->mediaPreset().mediaInfo()->width, 320);

    // Cleared: the source is given back at once.
    MediaPreset none = stream->mediaPreset();
    none.mediaInfo()->url.clear();
    stream->setMediaPreset(none);
    EXPECT_FALSE(stream->isConnected());
    // The object held the single reference, so clearing the address leaves the engine with no
    // source at all.
    EXPECT_TRUE(engine->mediaList().isEmpty());
}

TEST_F(LiveStreams, AnHlsVariantChangeKeepsTheSourceAndSwitchesIt)
{
    auto dir = tqtest::scratchDir();
    const QString hls = dir->filePath("hls");
    ASSERT_TRUE(QDir().mkpath(hls));
    // The files are complete before the server starts. The picture is split into a 320 x 180
    // variant and a 160 x 90 one, %v becomes the variant's number in the folder name, and a list
    // size of 0 keeps every segment in the play lists.
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x180:rate=25", "-t", "6", "-filter_complex",
                                "[0:v]split=2[a][b];[b]scale=160:90[c]", "-map", "[a]", "-map", "[c]", "-c:v",
                                "mpeg2video", "-f", "hls", "-hls_time", "1", "-hls_list_size", "0", "-var_stream_map",
                                "v:0 v:1", "-master_pl_name", "master.m3u8", hls + "/v%v/index.m3u8"}));
    const quint16 port = freeTcpPort();
    Server http;
    ASSERT_TRUE(http.start("python3", {"-m", "http.server", "--bind", "127.0.0.1", "--directory", hls,
                                       QString::number(port)}));
    // The server process may be running before it listens, so connections are tried until one
    // succeeds.
    ASSERT_TRUE(enginetest::waitFor([&] {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        return probe.waitForConnected(100);
    }));
    StreamEditor* stream = make("HlsStream", QString("http://127.0.0.1:%1/master.m3u8").arg(port));
    ASSERT_TRUE(stream->isConnected());
    Media* source = stream->media();
    ASSERT_TRUE(enginetest::waitFor([&] { return stream->nativeRect().width() > 0; }, 15000));

    MediaPreset other = stream->mediaPreset();
    // Only the bandwidth changes and the address stays the same, which is the case where the
    // source must be kept.
    other.mediaInfo()->bandwidth = 1;
    stream->setMediaPreset(other);
    EXPECT_EQ(stream->media(), source) << "the same play list keeps its source";
    // Read through the pointer taken before the change, so the new bandwidth is seen on the source
    // that was already playing.
    EXPECT_EQ(source->mediaPreset()->mediaInfo()->bandwidth, 1) << "and switches to the variant";
}
