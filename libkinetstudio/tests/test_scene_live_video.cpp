// Live pictures inside a played scene, end to end: the scene player on program in the real
// engine, whose scene holds an NDI object fed by our runtime's test sender in a second process,
// or a network-stream object playing nginx-RTMP fed by ffmpeg in real time, all on 127.0.0.1.
// Both senders send four coloured quadrants, read back from program to show them upright.
#include "libkinetstudio/media/BaseKinet.h"
#include "libkinetstudio/media/CaptureEditors.h"
#include "libkinetstudio/media/StreamEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/tests/StudioTestCanvas.h"

#include "libcommon/constants/SharedConstants.h"
#include "libingest/ndi/NdiManager.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "libkinetengine/tests/NdiTestSender.h"
#include "testsupport/MediaFixtures.h"
#include "testsupport/RtmpServer.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

using namespace KStudio;

namespace {

// Which of the quadrants (0 red, 1 green, 2 blue, 3 white; -1 none) a pixel shows.
int quadrantOf(QRgb c)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    if (r > 170 && g > 170 && b > 170)
        return 3;
    if (r > 150 && g < 90 && b < 90)
        return 0;
    if (g > 150 && r < 90 && b < 90)
        return 1;
    if (b > 150 && r < 90 && g < 90)
        return 2;
    return -1;
}

bool upright(const QImage& image, QString* why)
{
    const int w = image.width(), h = image.height();
    const QPoint at[4] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
    QString shows;
    bool ok = w > 0;
    for (int q = 0; q < 4 && w > 0; ++q) {
        const int seen = quadrantOf(image.pixel(at[q]));
        shows += QString::number(seen);
        ok = ok && seen == q;
    }
    *why = "corners show " + shows;
    return ok;
}

// Light-grey pixels an object's own drawing leaves on black (the connection notice).
int noticePixels(StreamEditor* stream)
{
    QImage image(800, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        painter.translate(400, 200);
        stream->draw(&painter);
    }
    int grey = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            grey += qGray(image.pixel(x, y)) > 150;
    return grey;
}

class SceneLiveVideo : public enginetest::EngineRunTest {
protected:
    void SetUp() override
    {
        // The engine's NDI runtime finds senders announced in this folder only.
        qputenv("TQ_NDI_DIRECTORY", folder.path().toLocal8Bit());
        qputenv("TQ_NDI_MACHINE", "RECEIVER");
        EngineRunTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        canvas = std::make_unique<StudioTest::Canvas>(kW, kH);
        MediaPreset p(preset);
        p.mediaInfo()->kind = EnumType::MediaScene;
        player = new BaseKinet(p, true);
        ASSERT_TRUE(player->newScene());
        engine->addMedia(player);
    }
    void TearDown() override
    {
        if (engine && player) {
            engine->setProgram(0, nullptr);
            tick();
            engine->deleteMedia(&owner, player); // the last reference: the scene and its objects go
        }
        if (engine && slot)
            engine->deleteMedia(&owner, slot);
        nditest::stopSender(sender);
        canvas.reset();
        EngineRunTest::TearDown();
        qunsetenv("TQ_NDI_DIRECTORY");
        qunsetenv("TQ_NDI_MACHINE");
    }

    template <class Editor>
    Editor* make(const QString& kind, const MediaPreset* source, const QRectF& size, bool reference)
    {
        QMap<QString, PropertyValue> map;
        map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        if (!size.isNull())
            map.insert("size", PropertyValue{PT_RECT, size, QString()});
        map.insert("reference", PropertyValue{PT_BOOL, reference, QString()});
        if (source)
            map.insert("mediaPreset", PropertyValue{PT_MEDIA_PRESET, QVariant::fromValue(*source), QString()});
        auto* made = dynamic_cast<Editor*>(
            player->sceneManager()->createEditorObject(player->scene(), kind, map, false, true, true));
        if (made)
            made->setPosition(QPointF(kW / 2, kH / 2));
        return made;
    }

    void onProgram()
    {
        engine->setProgram(0, player);
        engine->fadeToBlack(false, 0.04);
    }

    bool programUpright(QString* why, int timeoutMs = 20000)
    {
        return enginetest::waitFor([&] { return tick() && upright(view.image(0), why); }, timeoutMs);
    }

    QTemporaryDir folder;
    QProcess sender;
    LibKinetStudio library;
    std::unique_ptr<StudioTest::Canvas> canvas;
    BaseKinet* player = nullptr;
    Media* slot = nullptr;
};

TEST_F(SceneLiveVideo, AnNdiObjectShowsTheSendersPictureAndLowBandwidthGetsASourceOfItsOwn)
{
    ASSERT_TRUE(nditest::startSender(sender, "progressive", folder.path(), "Cam (1)"));
    NdiManager* manager = NdiManager::instance();
    ASSERT_NE(manager, nullptr);
    NdiSource found;
    ASSERT_TRUE(enginetest::waitFor(
        [&] {
            for (const NdiInfo& info : manager->ndiInfos())
                for (const NdiSource& s : info.sources)
                    if (s.name == "Cam1") {
                        found = s;
                        return true;
                    }
            return false;
        },
        15000));
    MediaPreset full(preset);
    full.mediaInfo()->kind = EnumType::MediaNdi;
    full.mediaInfo()->source = found.addresses.first();
    full.mediaInfo()->ndiUrl = found.addresses.firstKey();
    ASSERT_EQ(full.mediaInfo()->source, "STUDIO (Cam (1))");

    // The sender already runs for another user of the engine: a referring object shares it.
    slot = engine->createMedia(&owner, full, false);
    ASSERT_NE(slot, nullptr);
    auto* ndi = make<CaptureEditor>("Ndi", &full, QRectF(-kW / 2, -kH / 2, kW, kH), true);
    ASSERT_NE(ndi, nullptr);
    EXPECT_EQ(ndi->media(), slot);
    EXPECT_EQ(slot->refCount(), 2);

    onProgram();
    QString why;
    ASSERT_TRUE(programUpright(&why)) << why.toStdString();
    EXPECT_EQ(ndi->nativeRect(), QRectF(-kW / 2, -kH / 2, kW, kH)) << "the size given is kept";
    EXPECT_TRUE(ndi->flags() & QGraphicsItem::ItemIsSelectable);

    // Low bandwidth: a receiver of its own, despite the reference flag, and still the picture.
    MediaPreset low = full;
    low.mediaInfo()->lowBandwidth = true;
    ndi->setMediaPreset(low);
    ASSERT_NE(ndi->media(), nullptr);
    EXPECT_NE(ndi->media(), slot);
    EXPECT_EQ(ndi->media()->refCount(), 1);
    EXPECT_EQ(slot->refCount(), 1);
    EXPECT_TRUE(ndi->media()->mediaPreset()->mediaInfo()->lowBandwidth);
    ASSERT_TRUE(programUpright(&why)) << why.toStdString();
}

TEST_F(SceneLiveVideo, ANetStreamWaitsForItsConnectionThenShowsTheRtmpPicture)
{
    auto dir = tqtest::scratchDir();
    tqtest::RtmpServer server;
    ASSERT_TRUE(server.start(dir->path(), "live", false));
    const QString address = QString("rtmp://127.0.0.1:%1/live/cam").arg(server.port);
    QProcess feed;
    feed.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    feed.start("ffmpeg",
               {"-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                "color=c=red:s=160x90:r=25[a];color=c=lime:s=160x90:r=25[b];color=c=blue:s=160x90:r=25[c];"
                "color=c=white:s=160x90:r=25[d];[a][b][c][d]xstack=inputs=4:layout=0_0|w0_0|0_h0|w0_h0[out0]",
                "-t", "30", "-c:v", "libx264", "-preset", "ultrafast", "-tune", "zerolatency", "-g", "25", "-pix_fmt",
                "yuv420p", "-f", "flv", address});
    ASSERT_TRUE(feed.waitForStarted(5000));
    struct Ender {
        QProcess& p;
        ~Ender()
        {
            p.kill();
            p.waitForFinished(3000);
        }
    } ender{feed};

    // A new object, dragged out on the canvas: the notice, not pickable, nothing of it on
    // program.
    const QRectF dragged(-100, -50, 200, 100);
    auto* stream = make<StreamEditor>("NetStream", nullptr, dragged, false);
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(stream->isConnected());
    EXPECT_GT(noticePixels(stream), 100) << "\"A connection is required.\" is drawn";
    EXPECT_FALSE(stream->flags() & QGraphicsItem::ItemIsSelectable);
    onProgram();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(tick());
    EXPECT_LT(qGray(view.image(0).pixel(kW / 4, kH / 4)), 40) << "the program stays black";

    // Connected: unpickable until the stream's first size, then its picture in the size the
    // user gave, upright on program, and no notice.
    MediaPreset p = stream->mediaPreset();
    p.mediaInfo()->kind = EnumType::MediaStream;
    p.mediaInfo()->url = address;
    stream->setMediaPreset(p);
    ASSERT_TRUE(stream->isConnected());
    EXPECT_EQ(stream->media()->refCount(), 1);
    ASSERT_TRUE(enginetest::waitFor([&] { return stream->flags() & QGraphicsItem::ItemIsSelectable; }, 20000));
    EXPECT_EQ(stream->mediaPreset().mediaInfo()->width, 320);
    EXPECT_EQ(stream->mediaPreset().mediaInfo()->height, 180);
    EXPECT_EQ(stream->nativeRect(), dragged);
    EXPECT_TRUE(stream->flags() & QGraphicsItem::ItemIsMovable);
    QString why;
    ASSERT_TRUE(programUpright(&why)) << why.toStdString();
    EXPECT_EQ(noticePixels(stream), 0);

    // Cleared: the source goes, the notice is back, and the object stays pickable.
    MediaPreset none = stream->mediaPreset();
    none.mediaInfo()->url.clear();
    stream->setMediaPreset(none);
    EXPECT_FALSE(stream->isConnected());
    EXPECT_GT(noticePixels(stream), 100);
    EXPECT_TRUE(stream->flags() & QGraphicsItem::ItemIsSelectable);
}

} // namespace
