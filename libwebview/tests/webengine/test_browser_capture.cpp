// What a page's browser delivers to its client: pictures in B, G, R, A byte order with the
// colour premultiplied by alpha and upright, an animated page at the client's frame rate, a drop-down list
// opened on the page drawn into the picture at its place and size, and the page's sound
// through the audio tap with one stop call when the browser goes.

#include "libwebview/tests/webengine/BrowserTestSupport.h"
#include "libwebview/webengine/BrowserManager.h"
#include "libwebview/webengine/PagePopups.h"
#include "libwebview/webengine/RenderHandler.h"
#include "testsupport/MediaFixtures.h"

#include <QElapsedTimer>
#include <QFocusEvent>
#include <QApplication>
#include <QMouseEvent>
#include <QQuickWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <cmath>

using namespace webtest;

TEST(BrowserCapture, HalfTransparentSquareKeepsByteOrderAlphaAndOrientation)
{
    // A transparent page: a half-transparent red square at the top left, an opaque blue bar
    // along the bottom.
    const QUrl page = writePage("square.html", R"(<!doctype html><html><head><style>
        html, body { margin: 0; background: transparent; overflow: hidden; }
        #sq { position: absolute; left: 0; top: 0; width: 100px; height: 80px; background: rgba(255, 0, 0, 0.5); }
        #bar { position: absolute; left: 0; bottom: 0; width: 100%; height: 40px; background: rgb(0, 0, 255); }
        </style></head><body><div id="sq"></div><div id="bar"></div></body></html>)");
    FakeClient client(page, QSize(320, 240));
    manager().createBrowser(&client);
    ASSERT_TRUE(waitFor([&] {
        const QImage f = client.lastFrame();
        return f.size() == QSize(320, 240) && qAlpha(f.pixel(160, 230)) == 255;
    })) << "frames " << client.frames();
    const QImage frame = client.lastFrame();
    const uchar* square = frame.constScanLine(40) + 50 * 4;
    EXPECT_NEAR(square[0], 0, 2) << "blue byte first";
    EXPECT_NEAR(square[1], 0, 2);
    EXPECT_NEAR(square[2], 128, 3) << "red, premultiplied by its alpha";
    EXPECT_NEAR(square[3], 128, 3) << "alpha";
    const uchar* empty = frame.constScanLine(120) + 200 * 4;
    EXPECT_EQ(empty[3], 0) << "the page's background is transparent";
    const uchar* bar = frame.constScanLine(230) + 160 * 4;
    EXPECT_NEAR(bar[0], 255, 2) << "the bar is at the bottom";
    EXPECT_NEAR(bar[2], 0, 2);
    EXPECT_EQ(bar[3], 255);
    manager().deleteBrowser(&client);
}

TEST(BrowserCapture, AnimatedPageDeliversFramesAtTheClientsRate)
{
    const QUrl page = writePage("animated.html", R"(<!doctype html><html><body style="margin:0">
        <canvas id="c" width="320" height="240"></canvas><script>
        var n = 0; var c = document.getElementById('c').getContext('2d');
        function draw() { c.fillStyle = 'rgb(' + (n++ % 256) + ',40,40)'; c.fillRect(0, 0, 320, 240);
                          requestAnimationFrame(draw); }
        requestAnimationFrame(draw);</script></body></html>)");
    FakeClient client(page, QSize(320, 240), 8);
    manager().createBrowser(&client);
    ASSERT_TRUE(waitFor([&] { return client.frames() >= 2; }));
    const int before = client.frames();
    QElapsedTimer clock;
    clock.start();
    waitFor([&] { return clock.elapsed() >= 2000; }, 5000);
    const double seconds = clock.elapsed() / 1000.0;
    const int delivered = client.frames() - before;
    EXPECT_LE(delivered, std::lround(8 * seconds) + 2) << "never above the client's rate";
    EXPECT_GE(delivered, 4) << "the page keeps painting while never on screen";
    manager().deleteBrowser(&client);
}

namespace {

// The bounding box of the pixels that differ between two frames of one size, outside a
// rectangle left out.
QRect changed(const QImage& before, const QImage& after, const QRect& leftOut)
{
    QRect box;
    for (int y = 0; y < after.height() && y < before.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(after.constScanLine(y));
        for (int x = 0; x < after.width() && x < before.width(); ++x) {
            if (!leftOut.contains(x, y) && std::abs(qRed(a[x]) - qRed(b[x])) + std::abs(qGreen(a[x]) - qGreen(b[x])) +
                    std::abs(qBlue(a[x]) - qBlue(b[x])) > 30)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

void click(ICefCaptureCallback* client, QPointF at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    manager().mousePressEvent(client, &press);
    manager().mouseReleaseEvent(client, &release);
}

} // namespace

// A drop-down list opened on the page (a click on it, as the operator gives through the
// source) shows in the picture at the list's own place and size, below its box, or moved up
// into the page where it would run past the page's bottom edge; never on the screen, and it
// takes none of the program's input. A click beside it closes it; a click on one of its
// entries in the picture picks that entry, and the list leaves the picture.
TEST(BrowserCapture, AnOpenDropDownListIsInThePictureAtItsPlaceAndSize)
{
    struct Case {
        const char* name;
        int boxTop;
        int listTopMin, listTopMax; // where the list's top edge belongs
    };
    const Case cases[] = {{"below its box", 20, 42, 48}, {"moved up into the page", 200, 240 - 100, 240 - 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QUrl page = writePage(QStringLiteral("select-%1.html").arg(c.boxTop), QStringLiteral(R"(<!doctype html>
            <html><head><style>
            html, body { margin: 0; background: rgb(20, 20, 20); overflow: hidden; }
            select { position: absolute; left: 20px; top: %1px; width: 120px; height: 24px; font-size: 14px; }
            </style></head><body><select id="s"><option>one</option><option>two</option><option>three</option>
            <option>four</option></select></body></html>)").arg(c.boxTop));
        FakeClient client(page, QSize(320, 240));
        manager().createBrowser(&client);
        const QRgb background = qRgb(20, 20, 20);
        ASSERT_TRUE(waitFor([&] {
            const QImage f = client.lastFrame();
            return f.size() == QSize(320, 240) && f.pixel(200, 100) == background
                   && f.pixel(60, c.boxTop + 12) != background;
        })) << "frames " << client.frames();
        waitFor([] { return false; }, 300);
        const QImage closed = client.lastFrame();
        const QRect box = QRect(20, c.boxTop, 120, 24).adjusted(-3, -3, 3, 3); // the box changes as it opens
        BrowserManager* browser = manager().findBrowser(&client);
        ASSERT_NE(browser, nullptr);

        click(&client, QPointF(80, c.boxTop + 12));
        ASSERT_TRUE(waitFor([&] {
            return changed(closed, client.lastFrame(), box).height() > 40 && !browser->renderHandler()->popups().open().isEmpty();
        })) << "the open list never reached the picture";
        // The picture settles on the list as drawn (its first frames may still be empty).
        waitFor([] { return false; }, 500);
        const QRect list = changed(closed, client.lastFrame(), box);
        const QVector<PagePopups::Popup> open = browser->renderHandler()->popups().open();
        ASSERT_EQ(open.size(), 1);
        const QRect popup = open.first().rect;
        EXPECT_TRUE(QRect(0, 0, 320, 240).contains(popup)) << "within the page";
        // Where the list is and as large as it is.
        EXPECT_NEAR(list.left(), popup.left(), 3);
        EXPECT_NEAR(list.right(), popup.right(), 3);
        EXPECT_NEAR(list.top(), popup.top(), 3);
        EXPECT_NEAR(list.bottom(), popup.bottom(), 3);
        EXPECT_NEAR(popup.left(), 20, 3) << "its box's left edge";
        EXPECT_GE(popup.top(), c.listTopMin);
        EXPECT_LE(popup.top(), c.listTopMax);
        EXPECT_GE(popup.width(), 118);
        EXPECT_GT(popup.height(), 4 * 12) << "four entries";
        QWidget* widget = open.first().widget;
        EXPECT_TRUE(widget->testAttribute(Qt::WA_DontShowOnScreen));
        EXPECT_TRUE(!widget->windowHandle() || !widget->windowHandle()->isVisible()) << "the list is not on the screen";

        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the program's keys and mouse stay the program's";

        // A click on the page beside the list closes it; a click on its box opens it again.
        click(&client, QPointF(280, 120));
        EXPECT_TRUE(waitFor([&] { return browser->renderHandler()->popups().open().isEmpty(); }, 5000));
        click(&client, QPointF(80, c.boxTop + 12));
        ASSERT_TRUE(waitFor([&] { return !browser->renderHandler()->popups().open().isEmpty(); }));
        waitFor([] { return false; }, 500);
        // The third of four entries, in the picture.
        click(&client, QPointF(popup.center().x(), popup.top() + popup.height() * 5.0 / 8.0));
        EXPECT_TRUE(waitFor([&] { return evaluate(&client, "document.getElementById('s').value").toString() == "three"; }))
            << evaluate(&client, "document.getElementById('s').value").toString().toStdString();
        EXPECT_TRUE(waitFor([&] {
            const QRect left = changed(closed, client.lastFrame(), box);
            return browser->renderHandler()->popups().open().isEmpty() && left.height() < 30;
        })) << "the list stayed in the picture";
        manager().deleteBrowser(&client);
    }
}

// A page whose operator leaves it (the page loses the focus) closes its open drop-down list as
// a browser window losing the focus does: the list leaves the picture, the page saw its box
// blur, and a click opens the list again.
TEST(BrowserCapture, AnOpenDropDownListClosesWhenThePageLosesTheFocus)
{
    const QUrl page = writePage(QStringLiteral("select-blur.html"), QStringLiteral(R"(<!doctype html>
        <html><head><style>
        html, body { margin: 0; background: rgb(20, 20, 20); overflow: hidden; }
        select { position: absolute; left: 20px; top: 20px; width: 120px; height: 24px; font-size: 14px; }
        </style></head><body><select id="s"><option>one</option><option>two</option><option>three</option>
        <option>four</option></select><script>window.blurs = 0;
        document.getElementById('s').addEventListener('blur', function () { ++window.blurs; });
        </script></body></html>)"));
    FakeClient client(page, QSize(320, 240));
    manager().createBrowser(&client);
    const QRgb background = qRgb(20, 20, 20);
    ASSERT_TRUE(waitFor([&] {
        const QImage f = client.lastFrame();
        return f.size() == QSize(320, 240) && f.pixel(200, 100) == background && f.pixel(60, 32) != background;
    })) << "frames " << client.frames();
    waitFor([] { return false; }, 300);
    const QImage closed = client.lastFrame();
    const QRect box = QRect(20, 20, 120, 24).adjusted(-3, -3, 3, 3);
    BrowserManager* browser = manager().findBrowser(&client);
    ASSERT_NE(browser, nullptr);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first opening" : "opened again");
        click(&client, QPointF(80, 32));
        ASSERT_TRUE(waitFor([&] {
            return changed(closed, client.lastFrame(), box).height() > 40 && !browser->renderHandler()->popups().open().isEmpty();
        })) << "the open list never reached the picture";
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        manager().focusOutEvent(&client, &out);
        EXPECT_TRUE(waitFor([&] {
            return browser->renderHandler()->popups().open().isEmpty() && changed(closed, client.lastFrame(), box).isEmpty();
        }, 5000)) << "the list stayed in the picture: " << changed(closed, client.lastFrame(), box).height() << " rows";
        EXPECT_TRUE(waitFor([&] { return evaluate(&client, "window.blurs").toInt() == round + 1; }, 5000))
            << evaluate(&client, "window.blurs").toInt() << " blurs";
        EXPECT_EQ(evaluate(&client, "document.getElementById('s').value").toString(), "one") << "nothing was picked";
    }
    manager().deleteBrowser(&client);
}

namespace {

// Zero crossings per second of samples at rate.
double crossingsPerSecond(const QVector<float>& samples, int rate)
{
    int crossings = 0;
    for (int i = 1; i < samples.size(); ++i)
        crossings += (samples[i - 1] < 0.0f) != (samples[i] < 0.0f);
    return crossings / (double(samples.size()) / rate);
}

} // namespace

TEST(BrowserCapture, MediaElementSoundOfA44kFileReachesTheClient)
{
    // A 44.1 kHz stereo file with a 1 kHz tone, played by an audio element.
    const QString wav = folder().filePath("tone44.wav");
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=44100:duration=20", "-ac", "2",
                                "-c:a", "pcm_s16le", wav}));
    const QUrl page = writePage("media.html", R"(<!doctype html><html><body>
        <audio id="a" src="tone44.wav" autoplay loop></audio></body></html>)");
    FakeClient client(page);
    manager().createBrowser(&client);
    ASSERT_TRUE(waitFor([&] { return client.audioRate() > 0 && client.samples().size() > client.audioRate(); }))
        << "samples " << client.samples().size();
    EXPECT_NEAR(crossingsPerSecond(client.samples(), client.audioRate()), 2000.0, 100.0);
    manager().deleteBrowser(&client);
    EXPECT_EQ(client.stops(), 1);
}

TEST(BrowserCapture, OscillatorPageSoundsAtTheMixerAndStopsOnceWhenDeleted)
{
    const QUrl page = writePage("tone.html", R"(<!doctype html><html><body><script>
        var ctx = new AudioContext();
        var osc = ctx.createOscillator(); osc.frequency.value = 1000;
        var gain = ctx.createGain(); gain.gain.value = 0.5;
        osc.connect(gain); gain.connect(ctx.destination); osc.start();
        </script></body></html>)");
    FakeClient client(page);
    manager().createBrowser(&client);
    ASSERT_TRUE(waitFor([&] { return client.audioRate() > 0 && client.samples().size() > client.audioRate(); }))
        << "samples " << client.samples().size();
    const QVector<float> samples = client.samples();
    const int rate = client.audioRate();
    int crossings = 0;
    float peak = 0.0f;
    for (int i = 1; i < samples.size(); ++i) {
        if ((samples[i - 1] < 0.0f) != (samples[i] < 0.0f))
            ++crossings;
        peak = std::max(peak, std::fabs(samples[i]));
    }
    const double perSecond = crossings / (double(samples.size()) / rate);
    EXPECT_NEAR(perSecond, 2000.0, 100.0);
    EXPECT_NEAR(peak, 0.5f, 0.05f);
    EXPECT_EQ(client.stops(), 0);

    manager().deleteBrowser(&client);
    EXPECT_EQ(client.stops(), 1);
    waitFor([] { return false; }, 300);
    EXPECT_EQ(client.audioCallsAfterStop(), 0);
}
