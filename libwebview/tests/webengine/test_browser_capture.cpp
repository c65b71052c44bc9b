// What a page's browser delivers to its client: pictures in B, G, R, A byte order with
// straight alpha and upright, an animated page at the client's frame rate, and the page's
// sound through the audio tap with one stop call when the browser goes.

#include "libwebview/tests/webengine/BrowserTestSupport.h"
#include "testsupport/MediaFixtures.h"

#include <QElapsedTimer>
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
    EXPECT_NEAR(square[2], 255, 3) << "red, not premultiplied";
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
