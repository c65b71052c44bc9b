// The kinds that own an engine source: which source exists after each preset change (made,
// kept, replaced, and in which order), sizing from the source's picture, the stream
// placeholder and refused addresses, the NDI audio-only flags, the page listener and the
// page's own navigations, and the timeline media object without a source. The engine runs
// without a canvas; sources are test sources that log what happens to them.
#include "libkinetstudio/media/AudioCaptureEditor.h"
#include "libkinetstudio/media/CaptureEditors.h"
#include "libkinetstudio/media/MediaEditor.h"
#include "libkinetstudio/media/SourceLayer.h"
#include "libkinetstudio/media/StreamEditor.h"
#include "libkinetstudio/media/WebBrowserEditor.h"
#include "libkinetstudio/tests/SceneFileSupport.h"

#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/Media.h"
#include "libkinetengine/sources/MediaRegistry.h"
#include "libkinetengine/sources/browser/WebBrowser.h"
#include "testsupport/LogCapture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

using namespace KStudio;

namespace {

// What a preset names the source by, for the log.
QString tagOf(const MediaPreset& p)
{
    switch (p.mediaInfo()->kind) {
    case EnumType::MediaDisplayCapture:
        return "screen " + p.screenCaptureInfo()->screenId;
    case EnumType::MediaNdi:
        return "ndi " + p.mediaInfo()->source + (p.mediaInfo()->lowBandwidth ? " low" : "");
    case EnumType::MediaAudioInput:
        return "audio " + p.audioDevice()->name;
    default:
        return "stream " + p.mediaInfo()->url;
    }
}

class LogSource : public Media {
public:
    LogSource(MediaPreset& preset, QStringList* log) : m_preset(preset), m_log(log)
    {
        m_log->append("made " + tagOf(m_preset));
    }
    ~LogSource() override { m_log->append("gone " + tagOf(m_preset)); }
    bool loadMedia(bool) override { return true; }
    MediaPreset* mediaPreset() override { return &m_preset; }
    int width() override { return m_preset.mediaInfo()->width; }
    int height() override { return m_preset.mediaInfo()->height; }
    double fps() override { return 25.0; }
    void presetChange() override { ++presetChanges; }
    void formatChange(const MediaModel::VideoDevice&, const MediaModel::AudioDevice& audio) override
    {
        ++formatChanges;
        *m_preset.audioDevice() = audio;
    }
    void setAudioDelay(int ms) override
    {
        ++delays;
        Media::setAudioDelay(ms);
    }
    void setHlsChange(int entry, int variant) override { hls.append(QPoint(entry, variant)); }
    void createThread() override { ++threads; }

    int presetChanges = 0, formatChanges = 0, delays = 0, threads = 0;
    QList<QPoint> hls;

private:
    MediaPreset m_preset;
    QStringList* m_log;
};

class OtherOwner : public InitializeCallback {
public:
    void initializeCallback() override {}
    void textureCreated(Media*) override {}
    void formatChanged(const MediaModel::VideoDevice&, const MediaModel::AudioDevice&) override {}
    void connectionChanged(const MediaModel::VideoDevice&, const MediaModel::AudioDevice&) override {}
    int layoutType() override { return 0; }
    int layoutIndex() override { return 0; }
};

class PageListener : public IWebBrowserCallback {
public:
    void onload() override {}
    void urlChange(const QUrl&) override {}
};

bool waitUntil(const std::function<bool()>& cond, int ms = 3000)
{
    QElapsedTimer clock;
    clock.start();
    while (!cond() && clock.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return cond();
}

class SourceKinds : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int kind : {int(EnumType::MediaDisplayCapture), int(EnumType::MediaNdi), int(EnumType::MediaStream),
                         int(EnumType::MediaAudioInput)})
            engine.registry()->setCreator(kind, [this](MediaPreset& p) -> Media* { return new LogSource(p, &log); });
        doc = std::make_unique<StudioTest::Doc>(library);
        doc->newScene();
    }
    void TearDown() override
    {
        doc.reset();
        engine.setInitialize(0);
    }

    template <class T>
    T* make(const char* kind)
    {
        T* object = dynamic_cast<T*>(doc->create(kind, doc->scene, kind));
        EXPECT_NE(object, nullptr) << kind;
        return object;
    }
    MediaPreset preset(int kind)
    {
        MediaPreset p;
        p.mediaInfo()->kind = kind;
        return p;
    }
    LogSource* sourceOf(BaseLayer* object) { return dynamic_cast<LogSource*>(object->media()); }

    KinetEngine engine;
    LibKinetStudio library;
    std::unique_ptr<StudioTest::Doc> doc;
    QStringList log;
};

} // namespace

TEST_F(SourceKinds, ScreenCaptureKeepsItsDisplayAndMakesANewOneFirst)
{
    auto* screen = make<CaptureEditor>("ScreenCapture");
    MediaPreset p = preset(EnumType::MediaDisplayCapture);
    p.screenCaptureInfo()->screenId = "0";
    screen->setMediaPreset(p);
    LogSource* first = sourceOf(screen);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->refCount(), 1);

    p.screenCaptureInfo()->cursor = false;
    screen->setMediaPreset(p);
    EXPECT_EQ(sourceOf(screen), first);
    EXPECT_EQ(first->presetChanges, 1);
    EXPECT_FALSE(first->mediaPreset()->screenCaptureInfo()->cursor);
    EXPECT_EQ(first->formatChanges, 0);
    p.audioDevice()->id = "monitor";
    screen->setMediaPreset(p);
    EXPECT_EQ(first->formatChanges, 1);
    p.mediaInfo()->audioDelay = 40;
    screen->setMediaPreset(p);
    EXPECT_EQ(first->delays, 0) << "a running screen capture takes no delay";

    p.screenCaptureInfo()->screenId = "1";
    screen->setMediaPreset(p);
    EXPECT_EQ(log, QStringList({"made screen 0", "made screen 1", "gone screen 0"}));
    EXPECT_EQ(engine.mediaList().size(), 1);
    EXPECT_EQ(screen->aliasName(), "ScreenCapture");
}

TEST_F(SourceKinds, ScreenCaptureTakesTheFirstSizeItsSourceReports)
{
    auto* screen = make<CaptureEditor>("ScreenCapture");
    MediaPreset p = preset(EnumType::MediaDisplayCapture);
    p.screenCaptureInfo()->screenId = "0";
    screen->setMediaPreset(p);
    LogSource* source = sourceOf(screen);
    ASSERT_NE(source, nullptr);
    screen->initializeCallback();
    EXPECT_FALSE(screen->isSized()) << "0 x 0 is no size yet";
    EXPECT_TRUE(screen->nativeRect().isEmpty());

    source->mediaPreset()->mediaInfo()->width = 1280;
    source->mediaPreset()->mediaInfo()->height = 720;
    // The capture thread reports it; the object changes on the user-interface thread.
    QThread* capture = QThread::create([&] { screen->initializeCallback(); });
    capture->start();
    capture->wait();
    delete capture;
    ASSERT_TRUE(waitUntil([&] { return screen->isSized(); }));
    EXPECT_EQ(screen->nativeRect(), QRectF(-640, -360, 1280, 720));
    EXPECT_EQ(screen->baseRect(), QRectF(-640, -360, 1280, 720));
    EXPECT_EQ(screen->mediaPreset().mediaInfo()->width, 1280) << "the source's preset is stored back";

    // A size of the user's survives a later report.
    screen->setNativeRect(QRectF(-100, -50, 200, 100));
    source->mediaPreset()->mediaInfo()->width = 1921;
    screen->initializeCallback();
    EXPECT_EQ(screen->nativeRect(), QRectF(-100, -50, 200, 100));
    EXPECT_EQ(SourceLayer::centred(1921, 1081), QRectF(-960, -540, 1921, 1081));
}

TEST_F(SourceKinds, NdiLowBandwidthGetsAnUnsharedSourceAndAudioOnlyHasNoContents)
{
    OtherOwner slot;
    MediaPreset low = preset(EnumType::MediaNdi);
    low.mediaInfo()->source = "STUDIO (CAM)";
    low.mediaInfo()->ndiUrl = "127.0.0.1:5961";
    low.mediaInfo()->lowBandwidth = true;
    Media* slotSource = engine.createMedia(&slot, low, false);
    ASSERT_NE(slotSource, nullptr);

    QMap<QString, PropertyValue> map;
    map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
    map.insert("reference", PropertyValue{PT_BOOL, true, QString()});
    map.insert("aliasName", PropertyValue{PT_STRING, "kept?", QString()});
    MediaPreset full = low;
    full.mediaInfo()->lowBandwidth = false;
    map.insert("mediaPreset", PropertyValue{PT_MEDIA_PRESET, QVariant::fromValue(full), QString()});
    auto* ndi = dynamic_cast<CaptureEditor*>(doc->doc->createEditorObject(doc->scene, "Ndi", map, false, true, true));
    ASSERT_NE(ndi, nullptr);
    EXPECT_EQ(ndi->aliasName(), "STUDIO (CAM)") << "named after its source";
    LogSource* own = sourceOf(ndi);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, slotSource);

    full.mediaInfo()->premultipliedAlpha = false;
    full.mediaInfo()->audioDelay = 80;
    ndi->setMediaPreset(full);
    EXPECT_EQ(sourceOf(ndi), own);
    EXPECT_EQ(own->delays, 1);
    EXPECT_FALSE(own->mediaPreset()->mediaInfo()->premultipliedAlpha);

    // Low bandwidth, as the slot's: still a source of its own, despite the reference flag.
    log.clear();
    ndi->setMediaPreset(low);
    ASSERT_NE(sourceOf(ndi), nullptr);
    EXPECT_NE(ndi->media(), slotSource);
    EXPECT_EQ(ndi->media()->refCount(), 1);
    EXPECT_EQ(slotSource->refCount(), 1);
    EXPECT_EQ(log, QStringList({"made ndi STUDIO (CAM) low", "gone ndi STUDIO (CAM)"}));
    EXPECT_TRUE(ndi->flags() & QGraphicsItem::ItemIsSelectable);

    MediaPreset audio = low;
    audio.mediaInfo()->audioOnly = true;
    ndi->setMediaPreset(audio);
    EXPECT_TRUE(ndi->flags() & QGraphicsItem::ItemHasNoContents);
    EXPECT_FALSE(ndi->flags() & QGraphicsItem::ItemIsSelectable);
    EXPECT_FALSE(ndi->flags() & QGraphicsItem::ItemIsMovable);
    ndi->setMediaPreset(low);
    EXPECT_FALSE(ndi->flags() & QGraphicsItem::ItemHasNoContents);
    EXPECT_TRUE(ndi->flags() & QGraphicsItem::ItemIsMovable);
    engine.deleteMedia(&slot, slotSource);
}

TEST_F(SourceKinds, StreamsReleaseBeforeTheyConnectAnewAndRefuseAddressesFromElsewhere)
{
    auto* net = make<StreamEditor>("NetStream");
    EXPECT_FALSE(net->flags() & QGraphicsItem::ItemIsSelectable);
    EXPECT_FALSE(net->isConnected());
    MediaPreset p = preset(EnumType::MediaStream);
    p.mediaInfo()->url = "rtsp://127.0.0.1:8554/cam";
    net->setMediaPreset(p);
    LogSource* first = sourceOf(net);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(net->isConnected());
    EXPECT_EQ(first->threads, 1) << "its own source starts decoding";

    p.mediaInfo()->transport = "tcp";
    p.mediaInfo()->audioDelay = 120;
    net->setMediaPreset(p);
    EXPECT_EQ(sourceOf(net), first);
    EXPECT_EQ(first->mediaPreset()->mediaInfo()->transport, "tcp");
    EXPECT_EQ(first->delays, 1);
    net->setMediaPreset(p);
    EXPECT_EQ(first->delays, 1) << "the same preset again changes nothing";

    // Sized by its first report: centred, and from then on it can be picked.
    first->mediaPreset()->mediaInfo()->width = 640;
    first->mediaPreset()->mediaInfo()->height = 360;
    net->initializeCallback();
    EXPECT_EQ(net->nativeRect(), QRectF(-320, -180, 640, 360));
    EXPECT_TRUE(net->flags() & QGraphicsItem::ItemIsSelectable);

    p.mediaInfo()->url = "udp://127.0.0.1:1234";
    net->setMediaPreset(p);
    EXPECT_EQ(log, QStringList({"made stream rtsp://127.0.0.1:8554/cam", "gone stream rtsp://127.0.0.1:8554/cam",
                                "made stream udp://127.0.0.1:1234"}));

    // Addresses a scene file may carry that must not reach the engine.
    for (const char* refused : {"file:///etc/passwd", "udp://@:1234", "concat:/a.ts|/b.ts"}) {
        SCOPED_TRACE(refused);
        log.clear();
        tqtest::LogCapture warnings;
        p.mediaInfo()->url = refused;
        net->setMediaPreset(p);
        EXPECT_FALSE(net->isConnected());
        EXPECT_TRUE(log.isEmpty() || log == QStringList({"gone stream udp://127.0.0.1:1234"})) << log.join(", ").toStdString();
        EXPECT_TRUE(tqtest::LogCapture::all().contains("refusing the address"));
        EXPECT_EQ(net->mediaPreset().mediaInfo()->url, refused) << "the preset stays as the file has it";
    }
    tqtest::LogCapture masked;
    p.mediaInfo()->url = "ftp://alice:pw@127.0.0.1/x?token=abc";
    net->setMediaPreset(p);
    EXPECT_FALSE(tqtest::LogCapture::all().contains("alice"));
    EXPECT_FALSE(tqtest::LogCapture::all().contains("token"));

    // Disconnected again: the placeholder shows, the object stays selectable.
    QImage canvas(800, 400, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    {
        QPainter painter(&canvas);
        painter.translate(400, 200);
        net->draw(&painter);
    }
    int grey = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            grey += qGray(canvas.pixel(x, y)) > 150;
    EXPECT_GT(grey, 100) << "\"A connection is required.\" is drawn";
    EXPECT_TRUE(net->flags() & QGraphicsItem::ItemIsSelectable);
}

TEST_F(SourceKinds, HlsKeepsItsSourceAcrossAVariantChange)
{
    auto* hls = make<StreamEditor>("HlsStream");
    MediaPreset p = preset(EnumType::MediaStream);
    p.mediaInfo()->url = "http://127.0.0.1:8080/master.m3u8";
    hls->setMediaPreset(p);
    LogSource* source = sourceOf(hls);
    ASSERT_NE(source, nullptr);
    p.mediaInfo()->playlist = 0;
    p.mediaInfo()->bandwidth = 2;
    hls->setMediaPreset(p);
    EXPECT_EQ(sourceOf(hls), source);
    EXPECT_EQ(source->hls, QList<QPoint>({QPoint(0, 2)}));
    EXPECT_EQ(log, QStringList({"made stream http://127.0.0.1:8080/master.m3u8"}));
    EXPECT_EQ(hls->objectType(), ObjectHlsStream);

    p.mediaInfo()->url = "rtmp://127.0.0.1/live/x";
    hls->setMediaPreset(p);
    EXPECT_FALSE(hls->isConnected()) << "an HLS object takes play lists only";
    p.mediaInfo()->url.clear();
    hls->setMediaPreset(p);
    EXPECT_FALSE(hls->isConnected());
}

TEST_F(SourceKinds, AudioCaptureFollowsItsDeviceAndIsNeverPicked)
{
    auto* audio = make<AudioCaptureEditor>("AudioCapture");
    EXPECT_FALSE(audio->flags() & QGraphicsItem::ItemIsSelectable);
    EXPECT_EQ(int(audio->animationTypes()), 0);
    MediaPreset p = preset(EnumType::MediaAudioInput);
    p.audioDevice()->name = "Monitor of Null";
    audio->setMediaPreset(p);
    LogSource* source = sourceOf(audio);
    ASSERT_NE(source, nullptr);
    p.audioDevice()->connection = 3;
    p.mediaInfo()->audioDelay = 20;
    audio->setMediaPreset(p);
    EXPECT_EQ(sourceOf(audio), source);
    EXPECT_EQ(source->delays, 1);
    EXPECT_EQ(source->formatChanges, 0);
    p.audioDevice()->name = "Line In";
    audio->setMediaPreset(p);
    EXPECT_EQ(log, QStringList({"made audio Monitor of Null", "made audio Line In", "gone audio Monitor of Null"}));
}

TEST_F(SourceKinds, TheTimelineMediaObjectHasNoSourceToAsk)
{
    auto* media = make<MediaEditor>("Media");
    EXPECT_EQ(media->media(), nullptr);
    EXPECT_EQ(media->audioBuffer(), nullptr);
    EXPECT_EQ(media->volume(), 0);
    EXPECT_EQ(media->duration(), 0);
    media->play(true);
    media->seek(-5);
    EXPECT_EQ(media->objectType(), ObjectMedia);
}

TEST_F(SourceKinds, ThePageListenerGoesWithItsObjectAndNavigationsAreStoredWithoutSecrets)
{
    MediaPreset p = preset(EnumType::MediaBrowser);
    SourceLayer::setPath(p, "http://127.0.0.1:8080/page.html");
    p.mediaInfo()->width = 1280;
    p.mediaInfo()->height = 720;
    auto* first = make<WebBrowserEditor>("WebBrowser");
    first->setMediaPreset(p);
    auto* page = dynamic_cast<WebBrowser*>(first->media());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->browserCallback.load(), static_cast<IWebBrowserCallback*>(first));

    auto* second = make<WebBrowserEditor>("WebBrowser");
    second->setReference(true);
    second->setMediaPreset(p);
    ASSERT_EQ(second->media(), page) << "shared through the reference flag";
    EXPECT_EQ(page->refCount(), 2);
    EXPECT_EQ(second->nativeRect(), QRectF(-640, -360, 1280, 720)) << "a joining object sizes itself at once";
    EXPECT_EQ(page->browserCallback.load(), static_cast<IWebBrowserCallback*>(first)) << "only the maker listens";

    // The page follows a link: the address is stored without user info and fragment, and
    // the page is not loaded again.
    page->urlChange(QUrl("https://user:pw@127.0.0.1:8080/next.html?q=1#access_token=SECRET"));
    EXPECT_EQ(SourceLayer::pathOf(first->mediaPreset()), "https://127.0.0.1:8080/next.html?q=1");
    EXPECT_EQ(SourceLayer::pathOf(*page->mediaPreset()), "http://127.0.0.1:8080/page.html");

    EXPECT_EQ(second->pagePoint(QPointF(-640, -360)), QPointF(0, 0));
    EXPECT_EQ(second->pagePoint(QPointF(0, 0)), QPointF(640, 360));

    // The maker goes while the other owner keeps the page: no event reaches it any more.
    doc->doc->destroyEditorObject(first, false);
    EXPECT_EQ(page->browserCallback.load(), nullptr);
    page->urlChange(QUrl("http://127.0.0.1:8080/after.html"));
    EXPECT_EQ(page->refCount(), 1);
}

TEST_F(SourceKinds, PagesFromFilesLoadOnlyByTheUsersChoice)
{
    MediaPreset p = preset(EnumType::MediaBrowser);
    SourceLayer::setPath(p, "file:///etc/hostname");
    auto* browser = make<WebBrowserEditor>("WebBrowser");
    {
        tqtest::LogCapture warnings;
        browser->setMediaPreset(p);
        EXPECT_EQ(browser->media(), nullptr);
        EXPECT_TRUE(tqtest::LogCapture::all().contains("refusing the address"));
    }
    WebBrowserEditor::setLocalPagesAllowed(true);
    p.mediaInfo()->width = 64;
    browser->setMediaPreset(p);
    WebBrowserEditor::setLocalPagesAllowed(false);
    EXPECT_NE(browser->media(), nullptr);
}

namespace {

class ActionHost : public ISystemManager {
public:
    void presentPropertiesView(BaseEditor*) override {}
    void setEnableAction(int action, bool on) override { calls.append(QPair<int, bool>(action, on)); }
    QFont defaultFont() override { return QFont(); }
    bool isAltModifier() override { return false; }
    QList<QPair<int, bool>> calls;
};

} // namespace

TEST_F(SourceKinds, KeysTypedIntoAnInteractivePageDeleteNoObject)
{
    ActionHost host;
    library.setSystemManager(&host);
    MediaPreset p = preset(EnumType::MediaBrowser);
    SourceLayer::setPath(p, "http://127.0.0.1:8080/page.html");
    auto* browser = make<WebBrowserEditor>("WebBrowser");
    browser->setMediaPreset(p);
    ASSERT_NE(browser->scene(), nullptr);
    QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);

    browser->scene()->sendEvent(browser, &in);
    EXPECT_TRUE(host.calls.isEmpty()) << "without interaction Delete stays the canvas's";
    browser->interact = true;
    browser->scene()->sendEvent(browser, &in);
    EXPECT_EQ(host.calls, (QList<QPair<int, bool>>{{0, false}})) << "the Delete action is off while the page has the keys";
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    browser->scene()->sendEvent(browser, &del);
    EXPECT_TRUE(del.isAccepted()) << "the page takes the key";
    browser->scene()->sendEvent(browser, &out);
    EXPECT_EQ(host.calls.last(), (QPair<int, bool>(0, true)));
    library.setSystemManager(nullptr);
}

TEST_F(SourceKinds, AStreamJoinedThroughTheReferenceFlagIsNeitherStartedNorListenedToAgain)
{
    MediaPreset p = preset(EnumType::MediaStream);
    p.mediaInfo()->url = "rtmp://127.0.0.1/live/show";
    p.mediaInfo()->id = p.mediaInfo()->url; // the engine matches running streams by it
    p.mediaInfo()->width = 1280;
    p.mediaInfo()->height = 720;
    auto* first = make<StreamEditor>("NetStream");
    first->setMediaPreset(p);
    LogSource* source = sourceOf(first);
    ASSERT_NE(source, nullptr);
    auto* second = make<StreamEditor>("NetStream");
    second->setReference(true);
    second->setMediaPreset(p);
    ASSERT_EQ(sourceOf(second), source);
    EXPECT_EQ(source->refCount(), 2);
    EXPECT_EQ(source->threads, 1) << "the running source is not started again";
    EXPECT_EQ(second->nativeRect(), QRectF(-640, -360, 1280, 720)) << "it knows its size at once";
    EXPECT_TRUE(second->flags() & QGraphicsItem::ItemIsSelectable);
    doc->doc->destroyEditorObject(first, false);
    EXPECT_EQ(source->refCount(), 1);
    doc->doc->destroyEditorObject(second, false);
    EXPECT_EQ(log.last(), "gone stream rtmp://127.0.0.1/live/show");
}
