// Progress displays: the gauge's text for each format, the wedge users see at the ends of the
// range, the spinner's animation and the soft progress bar.

#include "libwidgets/tests/WidgetTestSupport.h"
#include "libwidgets/widgets/WidgetPalette.h"
#include "libwidgets/widgets/progress/ProgressBar.h"
#include "libwidgets/widgets/progress/ProgressIndicator.h"
#include "libwidgets/widgets/progress/RoundProgressBar.h"

#include <gtest/gtest.h>

namespace {

// Checks the gauge, the spinner and the soft progress bar through their getters and by sampling
// grabbed images. Painting is judged by the colour of chosen points or by counting pixels of a
// certain shade, so the fixed widget sizes in the tests belong to the expected values. Widgets are
// shown before their pixels are read, and the gauge also needs this because it takes no values
// while hidden. The fonts for its title are built here in pixels, so their size does not depend on
// the screen's resolution.
QFont pixelFont(int px)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(px);
    return f;
}

TEST(WidgetRoundProgressBar, TextFollowsTheFormat)
{
    // In title mode number and unit are kept apart, so 42 gives "42" and "%"; otherwise the unit
    // is empty and the text is "42%". Byte values are divided by 1024 until a unit fits: 512 gives
    // 0.5 KB/s. GB/s is the largest unit, so 5 x 1024 to the fourth power gives 5120.0 GB/s.
    struct Case {
        const char* format;
        int decimals;
        bool titleMode;
        double value;
        const char* text;
        const char* unit;
    } cases[] = {
        {"%p%", 0, true, 42, "42", "%"},
        {"%p%", 0, false, 42, "42%", ""},
        {"%v of 100", 1, false, 42, "42.0 of 100", ""},
        {"%connect", 0, true, 3, "3", "connect"},
        {"%byte", 1, false, 512, "0.5 KB/s", ""},
        {"%byte", 1, false, 2048, "2.0 KB/s", ""},
        {"%byte", 1, false, 3.0 * 1024 * 1024, "3.0 MB/s", ""},
        {"%byte", 1, false, 5.0 * 1024 * 1024 * 1024 * 1024, "5120.0 GB/s", ""},
        {"%byte", 1, true, 2048, "2.0", "KB/s"},
    };
    for (const Case& c : cases) {
        RoundProgressBar gauge;
        gauge.setTitle(QStringLiteral("CPU"), pixelFont(12), pixelFont(30), 1.1, c.titleMode);
        gauge.setFormat(QLatin1String(c.format));
        gauge.setDecimals(c.decimals);
        // The wide range leaves room for the largest byte value, about 5.5e12. The percent cases
        // get 0 to 100 instead, so that 42 means 42 percent.
        gauge.setRange(0, 1e15);
        if (QLatin1String(c.format).startsWith(QLatin1String("%p")))
            gauge.setRange(0, 100);
        // The value goes in as an argument; setValue is not called, so the text can be checked
        // without showing the gauge.
        EXPECT_EQ(gauge.valueText(c.value), QLatin1String(c.text)) << c.format << " " << c.value;
        EXPECT_EQ(gauge.unitText(), QLatin1String(c.unit)) << c.format << " " << c.value;
    }
    RoundProgressBar gauge;
    // A negative number of decimals is not taken over; the gauge reports 1.
    gauge.setDecimals(-1);
    EXPECT_EQ(gauge.decimals(), 1);
}

TEST(WidgetRoundProgressBar, WedgeGrowsWithTheValueAndHiddenGaugesIgnoreValues)
{
    RoundProgressBar gauge;
    gauge.setTitle(QStringLiteral("CPU"), pixelFont(12), pixelFont(30), 1.1, true);
    // The gauge has not been shown yet, so the value is dropped and stays at 0, and it is not
    // applied later when the gauge appears.
    gauge.setValue(50.0);
    EXPECT_EQ(gauge.value(), 0.0);
    gauge.resize(100, 100);
    ASSERT_TRUE(WidgetTest::showAndWait(&gauge));
    // A point of the 15-pixel ring just right of twelve o'clock, and one just left of it.
    const QPoint early(56, 6), late(44, 6);
    EXPECT_EQ(WidgetTest::pixel(&gauge, early.x(), early.y()), WidgetPalette::window(-4));
    gauge.setValue(25.0);
    QImage quarter = gauge.grab().toImage();
    // The wedge runs clockwise from twelve o'clock. A quarter covers the point just to the right
    // of the top, while the one just to the left is reached only near 100 percent.
    EXPECT_GT(quarter.pixelColor(early).blue(), 150);
    EXPECT_EQ(quarter.pixelColor(late), WidgetPalette::window(-4));
    gauge.setValue(100.0);
    const QColor full = WidgetTest::pixel(&gauge, late.x(), late.y());
    QColor expected = WidgetPalette::window(-4);
    // The bar colour lies over the background with an opacity of 180 out of 255, about 0.71. With
    // a background red of 50, the mix is 65 x 0.706 + 50 x 0.294 = 60.6, and adding 0.5 before the
    // cut to int rounds it to 61.
    const double a = 180 / 255.0;
    expected.setRgb(int(65 * a + expected.red() * (1 - a) + 0.5), int(155 * a + expected.green() * (1 - a) + 0.5),
                    int(249 * a + expected.blue() * (1 - a) + 0.5));
    EXPECT_NEAR(full.red(), expected.red(), 2);
    EXPECT_NEAR(full.blue(), expected.blue(), 2);
}

TEST(WidgetProgressIndicator, SpinsWhileAnimatedAndHidesWhenAsked)
{
    ProgressIndicator spinner;
    EXPECT_EQ(spinner.sizeHint(), QSize(20, 20));
    spinner.resize(spinner.sizeHint());
    spinner.setColor(Qt::black);
    ASSERT_TRUE(WidgetTest::showAndWait(&spinner));
    spinner.setAnimationDelay(10);
    spinner.startAnimation();
    EXPECT_TRUE(spinner.isAnimated());
    // Reaching 60 takes more than one step of 30 degrees, so the timer must have fired repeatedly.
    // The exact angle is left open because further steps may pass before the check.
    EXPECT_TRUE(QTest::qWaitFor([&] { return spinner.angle() >= 60; }, 10000));
    EXPECT_EQ(spinner.angle() % 30, 0);
    spinner.stopAnimation();
    EXPECT_FALSE(spinner.isAnimated());
    // Stopped but displayed, the spokes show in their colour over the window background.
    const QImage shown = spinner.grab().toImage();
    int dark = 0;
    // Each comparison adds 0 or 1, so this counts the dark pixels among the 400 of the image.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            dark += shown.pixelColor(x, y).lightness() < 60;
    EXPECT_GT(dark, 0);
    spinner.setDisplayedWhenStopped(false);
    const QImage hidden = spinner.grab().toImage();
    // With the spokes hidden every pixel must equal the corner pixel. The assertion stops at the
    // first difference instead of reporting up to 400 of them.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(hidden.pixelColor(x, y), hidden.pixelColor(0, 0));
}

TEST(WidgetProgressBar, PaintsTheGrooveAndTheSoftBlueBar)
{
    for (bool full : {false, true}) {
        ProgressBar bar;
        bar.fullRender = full;
        bar.setRange(0, 100);
        bar.setValue(0);
        bar.resize(200, 30);
        ASSERT_TRUE(WidgetTest::showAndWait(&bar));
        // Takes a new image on each call, so it counts what is painted for the current value. The
        // limit on red keeps out white and light grey, which are high in blue too.
        auto bluePixels = [&] {
            const QImage image = bar.grab().toImage();
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    n += c.blue() > 150 && c.red() < 120;
                }
            return n;
        };
        EXPECT_EQ(bluePixels(), 0) << full;
        bar.setValue(50);
        // Kept as the yardstick for the full bar: more blue at 100 than at 50 shows that the
        // length follows the value, in both render modes.
        const int half = bluePixels();
        EXPECT_GT(half, 0) << full;
        bar.setValue(100);
        EXPECT_GT(bluePixels(), half) << full;
    }
}

} // namespace
