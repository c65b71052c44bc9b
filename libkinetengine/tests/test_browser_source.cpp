// The browser source: its client answers (view size, frame rate), pictures of zero size, and,
// with the embedded browser built in, a page made by the engine's source factory, cut to
// program and read back upright from the program mix, its transparent and half-transparent
// parts as the page drew them and every new picture of it there, with its 1 kHz tone reaching
// the mixer's hand-over.

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/image/ImageOps.h"
#include "libkinetengine/engine/EngineServices.h"
#include "libkinetengine/sources/browser/WebBrowser.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/sources/browser/IWebBrowserCallback.h"
#include "libwebview/browser/CefManager.h"
#include "testsupport/ImageCompare.h"

#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace {

TEST(BrowserSource, ViewSizeFrameRateAndEmptyPictures)
{
    struct Case {
        int width, height;
        double projectRate;
        QSize size;
        int rate;
    };
    const Case cases[] = {{1281, 721, 29.97, {1282, 722}, 30}, {1280, 720, 59.94, {1280, 720}, 60},
                          {640, 360, 25.0, {640, 360}, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        ProjectPreset project;
        project.videoOutput()->frameRate = c.projectRate;
        EngineServices::setProjectPreset(&project);
        MediaPreset preset;
        preset.mediaInfo()->kind = EnumType::MediaBrowser;
        preset.mediaInfo()->id = "http://127.0.0.1:9/";
        preset.mediaInfo()->width = c.width;
        preset.mediaInfo()->height = c.height;
        WebBrowser source(preset);
        EXPECT_EQ(source.viewSize(), c.size);
        EXPECT_EQ(source.width(), c.size.width());
        EXPECT_EQ(source.height(), c.size.height());
        EXPECT_EQ(source.frameRate(), c.rate);
        EXPECT_EQ(source.url(), "http://127.0.0.1:9/");
        EXPECT_EQ(source.handleID(), quintptr(0));
        // Without a browser manager the source loads and stays empty.
        ASSERT_EQ(CefManager::instance(), nullptr);
        EXPECT_TRUE(source.loadMedia(true));
        std::vector<unsigned char> none(4 * 720, 0);
        source.videoCaptureData(none.data(), 0, 720);
        EXPECT_FALSE(source.isStarted());
        EngineServices::setProjectPreset(nullptr);
    }
}

TEST(BrowserSource, SourceFactoryMakesAPageSourceForItsKind)
{
    MediaRegistry registry;
    enginetest::NullOwner owner;
    MediaPreset p;
    p.mediaInfo()->kind = EnumType::MediaBrowser;
    p.mediaInfo()->id = "http://127.0.0.1:9/";
    ASSERT_EQ(CefManager::instance(), nullptr); // no page is made without the engine's manager
    Media* media = registry.createMedia(&owner, p, false);
    ASSERT_NE(media, nullptr);
    EXPECT_NE(dynamic_cast<WebBrowser*>(media), nullptr);
    EXPECT_EQ(media->typeName(), "MediaWebBrowser");
    EXPECT_FALSE(static_cast<WebBrowser*>(media)->isStarted());
    registry.deleteMedia(&owner, media);
    EXPECT_TRUE(registry.mediaList().isEmpty());
}

#ifdef TQ_WITH_BROWSER

using enginetest::EngineRunTest;

class BrowserThroughEngine : public EngineRunTest {
protected:
    // A page source of the file at path at the canvas's size, cut to program once its first
    // picture came (null, with a failure, when it was not made or never painted).
    WebBrowser* pageOnProgram(const QString& path)
    {
        MediaPreset p(preset);
        p.mediaInfo()->kind = EnumType::MediaBrowser;
        p.mediaInfo()->id = QUrl::fromLocalFile(path).toString();
        p.mediaInfo()->width = kW;
        p.mediaInfo()->height = kH;
        Media* media = engine->createMedia(&owner, p, false);
        auto* page = dynamic_cast<WebBrowser*>(media);
        if (!page || !enginetest::waitFor([&] { return page->isStarted(); }, 30000)) {
            ADD_FAILURE() << (page ? "the page never painted" : "no page source was made");
            if (media)
                engine->deleteMedia(&owner, media);
            return nullptr;
        }
        engine->setProgram(0, page);
        engine->fadeToBlack(false, 0.04);
        return page;
    }
};

TEST_F(BrowserThroughEngine, PageOnProgramIsUprightAndItsToneReachesTheMixer)
{
    QTemporaryDir dir;
    CefManager::setStorageFolder(dir.filePath("profile"));
    const QString path = dir.filePath("page.html");
    {
        QFile page(path);
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write(R"PAGE(<!doctype html><html><body style="margin:0;overflow:hidden">
            <div style="position:absolute;left:0;top:0;width:100%;height:50%;background:rgb(220,30,30)"></div>
            <div style="position:absolute;left:0;top:50%;width:100%;height:50%;background:rgb(30,30,220)"></div>
            <script>
            var ctx = new AudioContext(); var osc = ctx.createOscillator(); osc.frequency.value = 1000;
            var gain = ctx.createGain(); gain.gain.value = 0.5; osc.connect(gain); gain.connect(ctx.destination);
            osc.start();
            </script></body></html>)PAGE");
    }
    WebBrowser* page = pageOnProgram(path);
    ASSERT_NE(page, nullptr);
    Media* media = page;
    EXPECT_EQ(page->playState(), 2);

    bool upright = false;
    QString why;
    // The page paints on the user-interface thread, whose events run between the frames.
    enginetest::waitFor(
        [&] {
            if (!tick())
                return false;
            const QImage program = view.image(0);
            upright = program.size() == QSize(kW, kH) &&
                      tqtest::pixelClose(program, kW / 2, kH / 4, 220, 30, 30, 255, 12, &why) &&
                      tqtest::pixelClose(program, kW / 2, kH * 3 / 4, 30, 30, 220, 255, 12, &why);
            return upright;
        },
        30000);
    EXPECT_TRUE(upright) << why.toStdString();

    // A page's picture of one opaque colour (B, G, R, A bytes), and whether the program's middle
    // shows that colour within the frames of 30 s.
    const auto filled = [](int r, int g, int b) {
        std::vector<unsigned char> picture(size_t(kW) * kH * 4);
        for (size_t i = 0; i < picture.size(); i += 4) {
            picture[i] = static_cast<unsigned char>(b);
            picture[i + 1] = static_cast<unsigned char>(g);
            picture[i + 2] = static_cast<unsigned char>(r);
            picture[i + 3] = 255;
        }
        return picture;
    };
    const auto shows = [&](int r, int g, int b) {
        return tqtest::pixelClose(view.image(0), kW / 2, kH / 2, r, g, b, 255, 12, &why);
    };
    const auto comesToShow = [&](int r, int g, int b) {
        return enginetest::waitFor([&] { return tick() && shows(r, g, b); }, 30000);
    };

    // A picture that comes while the engine changes its canvas is shown once the change is over
    // (a still page sends no other).
    ASSERT_TRUE(engine->canvasChange(preset, false));
    ASSERT_TRUE(engine->isCanvasChinging());
    std::vector<unsigned char> green = filled(20, 200, 20);
    page->videoCaptureData(green.data(), kW, kH);
    ASSERT_TRUE(enginetest::waitFor([&] { return tick() && !engine->isCanvasChinging(); }));
    engine->setProgram(0, media); // the change resets the buses
    engine->fadeToBlack(false, 0.04);
    EXPECT_TRUE(comesToShow(20, 200, 20)) << why.toStdString();

    // Pictures that come faster than the engine takes them (a page painting as it starts: blank
    // ones, then the page): the queue, full of the first ones, refuses the last, which is still
    // shown after them, and stays (a still page sends no other).
    const int queued = std::max(1, preset.processing()->uploadQueueSize);
    std::vector<unsigned char> blank(green.size(), 0);
    std::vector<unsigned char> orange = filled(240, 140, 0);
    for (int i = 0; i < queued; ++i)
        page->videoCaptureData(blank.data(), kW, kH);
    page->videoCaptureData(orange.data(), kW, kH);
    EXPECT_TRUE(comesToShow(240, 140, 0)) << "the last picture never showed: " << why.toStdString();
    for (int i = 0; i < queued + 2; ++i)
        ASSERT_TRUE(tick());
    EXPECT_TRUE(shows(240, 140, 0)) << why.toStdString();

    // The mixer's hand-over: blocks of 10 ms pulled as the audio thread does.
    constexpr int kBlock = 1920; // 480 frames of 16-bit stereo
    std::vector<short> left;
    enginetest::waitFor(
        [&] {
            while (page->queuedAudioBytes() >= kBlock) {
                page->decodeAudio(kBlock);
                const auto* samples = reinterpret_cast<const short*>(page->audioBuffer());
                for (int i = 0; i < kBlock / 4; ++i)
                    left.push_back(samples[2 * i]);
            }
            return left.size() >= 48000;
        },
        20000);
    ASSERT_GE(left.size(), 48000u);
    int crossings = 0;
    for (size_t i = 1; i < left.size(); ++i)
        crossings += (left[i - 1] < 0) != (left[i] < 0);
    EXPECT_NEAR(crossings / (left.size() / 48000.0), 2000.0, 120.0);

    engine->setProgram(0, nullptr);
    tick();
    engine->deleteMedia(&owner, media);
}

namespace {

// The colours of the page's bottom bar, one for each picture the page draws as it is clicked.
const QColor kSteps[] = {QColor(0, 0, 255), QColor(0, 200, 0), QColor(220, 200, 0), QColor(200, 0, 200),
                         QColor(0, 200, 200), QColor(240, 240, 240)};

// A pixel of the program as it goes on air: premultiplied R, G, B, A bytes.
struct Pixel {
    int r, g, b, a;
};

Pixel programPixel(const QImage& program, int x, int y)
{
    // A premultiplied picture's pixel() is its stored value.
    const QRgb p = ImageOps::converted(program, QImage::Format_ARGB32_Premultiplied).pixel(x, y);
    return {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
}

std::string describe(const Pixel& p)
{
    return QString("(%1,%2,%3,%4)").arg(p.r).arg(p.g).arg(p.b).arg(p.a).toStdString();
}

// The colour within tolerance; its alpha too when the colour has one.
bool near(const Pixel& p, const QColor& colour, int tolerance)
{
    return std::abs(p.r - colour.red()) <= tolerance && std::abs(p.g - colour.green()) <= tolerance &&
           std::abs(p.b - colour.blue()) <= tolerance &&
           (colour.alpha() == 255 || std::abs(p.a - colour.alpha()) <= tolerance);
}

} // namespace

// A transparent page on program: its half-transparent square, its soft edge (white fading in
// from transparent) and its empty part show as the page drew them, colour and alpha, the
// colour taken once by its alpha (the mix holds premultiplied colour), upright; and every new
// picture the page draws (a click on it recolours its bottom bar) reaches the program.
TEST_F(BrowserThroughEngine, EveryPictureOfAPageReachesTheProgramAsThePageDrewIt)
{
    QTemporaryDir dir;
    CefManager::setStorageFolder(dir.filePath("profile"));
    QStringList steps;
    for (const QColor& colour : kSteps)
        steps << QStringLiteral("'%1'").arg(colour.name());
    const QString path = dir.filePath("layers.html");
    {
        QFile page(path);
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write(QStringLiteral(R"PAGE(<!doctype html><html><head><style>
            html, body { margin: 0; background: transparent; overflow: hidden; }
            div { position: absolute; }
            #square { left: 0; top: 0; width: 80px; height: 60px; background: rgba(255, 0, 0, 0.5); }
            #edge { left: 100px; top: 0; width: 200px; height: 60px;
                    background: linear-gradient(to right, rgba(255, 255, 255, 0), rgba(255, 255, 255, 1)); }
            #bar { left: 0; bottom: 0; width: 100%; height: 40px; }
            </style></head><body><div id="square"></div><div id="edge"></div><div id="bar"></div><script>
            var steps = [%1]; var step = 0; var bar = document.getElementById('bar');
            bar.style.background = steps[0];
            document.addEventListener('mousedown', function () {
                step = Math.min(step + 1, steps.length - 1); bar.style.background = steps[step]; });
            </script></body></html>)PAGE").arg(steps.join(',')).toUtf8());
    }
    WebBrowser* page = pageOnProgram(path);
    ASSERT_NE(page, nullptr);

    // The page paints on the user-interface thread, whose events run between the frames.
    const auto programShows = [&](const QColor& bar) {
        return enginetest::waitFor(
            [&] {
                if (!tick())
                    return false;
                const QImage program = view.image(0);
                return program.size() == QSize(kW, kH) && near(programPixel(program, kW / 2, kH - 20), bar, 12);
            },
            30000);
    };
    ASSERT_TRUE(programShows(kSteps[0])) << "the page's first picture never reached the program: "
                                         << describe(programPixel(view.image(0), kW / 2, kH - 20));
    const QImage program = view.image(0);
    const Pixel square = programPixel(program, 40, 30);
    EXPECT_TRUE(near(square, QColor(128, 0, 0, 128), 8)) << "the half-transparent red square: " << describe(square);
    // Across the soft edge each pixel's colour is its alpha: white taken once by it.
    for (const int x : {125, 150, 200, 250, 275}) {
        const int alpha = int(std::lround(255.0 * (x - 100 + 0.5) / 200.0));
        const Pixel edge = programPixel(program, x, 30);
        EXPECT_TRUE(near(edge, QColor(alpha, alpha, alpha, alpha), 10))
            << "the soft edge at x " << x << ": " << describe(edge) << ", expected a grey of " << alpha;
    }
    const Pixel empty = programPixel(program, kW / 2, kH / 2);
    EXPECT_TRUE(near(empty, QColor(0, 0, 0, 0), 4)) << "the page's transparent part: " << describe(empty);

    // A click on the page draws it anew with the next colour; each one reaches the program.
    for (size_t i = 1; i < std::size(kSteps); ++i) {
        SCOPED_TRACE(kSteps[i].name().toStdString());
        const QPointF at(kW / 2, kH / 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        page->mousePressEvent(&press);
        page->mouseReleaseEvent(&release);
        ASSERT_TRUE(programShows(kSteps[i])) << "the page's new picture never reached the program: "
                                             << describe(programPixel(view.image(0), kW / 2, kH - 20));
        const Pixel still = programPixel(view.image(0), 40, 30);
        EXPECT_TRUE(near(still, QColor(128, 0, 0, 128), 8)) << "the square: " << describe(still);
    }

    engine->setProgram(0, nullptr);
    tick();
    engine->deleteMedia(&owner, page);
}

namespace {

class CountingOwner : public enginetest::NullOwner {
public:
    void initializeCallback() override { ++initialized; }
    std::atomic<int> initialized{0};
};

class Listener : public IWebBrowserCallback {
public:
    void onload() override { ++onloads; }
    void urlChange(const QUrl& url) override { urls.append(url); }
    int onloads = 0;
    QList<QUrl> urls;
};

QString writePage(QTemporaryDir& dir, const QString& name, const QByteArray& html)
{
    QFile page(dir.filePath(name));
    if (!page.open(QIODevice::WriteOnly))
        return QString();
    page.write(html);
    return QUrl::fromLocalFile(page.fileName()).toString();
}

} // namespace

TEST_F(BrowserThroughEngine, ListenersNavigationResizeAndSilence)
{
    QTemporaryDir dir;
    CefManager::setStorageFolder(dir.filePath("profile"));
    const QString first = writePage(dir, "first.html", R"PAGE(<!doctype html><html><body style="background:#208040">
        <script>var ctx = new AudioContext(); var osc = ctx.createOscillator(); osc.connect(ctx.destination);
        osc.start();</script></body></html>)PAGE");
    const QString second = writePage(dir, "second.html", "<!doctype html><html><body style='background:#804020'></body></html>");
    CountingOwner counting;
    MediaPreset p(preset);
    p.mediaInfo()->kind = EnumType::MediaBrowser;
    p.mediaInfo()->id = first;
    p.mediaInfo()->width = kW;
    p.mediaInfo()->height = kH;
    Media* media = engine->createMedia(&counting, p, false);
    ASSERT_NE(media, nullptr);
    auto* page = static_cast<WebBrowser*>(media);
    ASSERT_TRUE(enginetest::waitFor([&] { return page->isStarted() && page->queuedAudioBytes() > 0; }, 30000));
    EXPECT_EQ(counting.initialized.load(), 1) << "owners hear of the first picture";

    // The page's sound stops: the queue is emptied and the buffer silenced at once.
    page->audioCaptureData(nullptr, 2, 48000, 0);
    EXPECT_EQ(page->queuedAudioBytes(), 0);
    const unsigned char* buffer = page->audioBuffer();
    EXPECT_TRUE(std::all_of(buffer, buffer + WebBrowser::kAudioBytes, [](unsigned char b) { return b == 0; }));

    // A listener set after the first picture still hears onload on the next five pictures.
    Listener listener;
    page->browserCallback.store(&listener);
    std::vector<unsigned char> picture(size_t(kW) * kH * 4, 0x80);
    for (int i = 0; i < 7; ++i)
        page->videoCaptureData(picture.data(), kW, kH);
    EXPECT_EQ(listener.onloads, WebBrowser::kOnloadPictures);

    // A new address goes to the same browser; owners are not told again.
    page->mediaInfo()->id = second;
    EXPECT_TRUE(page->loadMedia(true));
    EXPECT_TRUE(enginetest::waitFor([&] { return listener.urls.contains(QUrl(second)); }));
    EXPECT_EQ(CefManager::instance()->browserCount(), 1);
    EXPECT_EQ(counting.initialized.load(), 1);

    // Resizing to the same size does nothing; a new size reaches the page and the texture.
    page->resize(kW, kH);
    EXPECT_EQ(counting.initialized.load(), 1);
    page->resize(240, 120);
    EXPECT_EQ(counting.initialized.load(), 2);
    EXPECT_EQ(page->viewSize(), QSize(240, 120));
    EXPECT_TRUE(enginetest::waitFor([&] {
        tick();
        return page->texture() && page->texture()->width() == 240 && page->texture()->height() == 120;
    }));
    page->browserCallback.store(nullptr);
    engine->deleteMedia(&counting, media);
    EXPECT_EQ(CefManager::instance()->browserCount(), 0);
}

#endif

} // namespace
