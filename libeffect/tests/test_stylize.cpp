// Stylize effects: pixelate, threshold, threshold through the fog mask, erode, vignette, old film.

#include "libcommon/image/ImageOps.h"
#include "libeffect/effects/stylize/Erode.h"
#include "libeffect/effects/stylize/StylizeEffects.h"
#include "libeffect/effects/stylize/ThresholdMask.h"
#include "libeffect/tests/FxFamilyFrames.h"

#include <gtest/gtest.h>

using namespace fxframes;

namespace {

class StylizeTest : public LibraryTest {};

// Gives 0 up to e0, 1 from e1 on and 0.5 halfway. The edges must differ: with e0 == e1 the
// division is by zero, so the fog mask test takes a separate branch when the spread is 0.
double smoothStep(double e0, double e1, double x)
{
    const double t = qBound(0.0, (x - e0) / (e1 - e0), 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Bilinear sample of a top-down picture's channel at texture coordinate (s, t), t upwards,
// clamped at the edges.
double sample(const QImage& img, double s, double t, int channel)
{
    // The half pixel puts pixel centres on whole numbers: in a picture 128 wide, s = 0.5 / 128
    // gives x = 0, exactly the first pixel.
    const double x = s * img.width() - 0.5;
    const double y = (1.0 - t) * img.height() - 0.5;
    const int x0 = qBound(0, int(std::floor(x)), img.width() - 1);
    const int y0 = qBound(0, int(std::floor(y)), img.height() - 1);
    const int x1 = qMin(img.width() - 1, x0 + 1);
    const int y1 = qMin(img.height() - 1, y0 + 1);
    const double fx = qBound(0.0, x - std::floor(x), 1.0);
    const double fy = qBound(0.0, y - std::floor(y), 1.0);
    // Reads raw bytes, so the picture must have four 8-bit channels per pixel; channel 3 is alpha
    // only in a format such as RGBA8888.
    auto v = [&](int xx, int yy) { return double(img.constScanLine(yy)[4 * xx + channel]); };
    return (v(x0, y0) * (1 - fx) + v(x1, y0) * fx) * (1 - fy) + (v(x0, y1) * (1 - fx) + v(x1, y1) * fx) * fy;
}

} // namespace

TEST_F(StylizeTest, PixelateSizeOneIsTheSourceAndLargerCellsTakeTheirCentre)
{
    Pixelate fx(lib.get(), "Stylize", "Pixelate");
    ASSERT_TRUE(fx.initialize());
    const QImage picture = gradient();
    QString why;
    EXPECT_TRUE(tqtest::imagesClose(run(fx, picture, modelOf(fx, [](QList<EffectValue>& v) { v[0].value = 1; })),
                                    picture, 1, &why))
        << qPrintable(why);
    const QImage out = run(fx, picture, modelOf(fx)); // size 8
    for (QPoint p : {QPoint(0, 0), QPoint(13, 21), QPoint(70, 40), QPoint(127, 71)}) {
        // The cell's centre lies between its pixels 3 and 4 in each direction.
        const double s = (8 * (p.x() / 8) + 4) / double(W);
        // For p = (13, 21) the integer divisions give cell (1, 2), whose centre is 12 from the
        // left and 20 from the top. sample() counts t upwards, hence the subtraction from 1.
        const double t = 1.0 - (8 * (p.y() / 8) + 4) / double(H);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(px(out, p.x(), p.y())[c], sample(picture, s, t, c), 2.0) << p.x() << "," << p.y();
    }
    // Every pixel of a cell is the same.
    EXPECT_TRUE(tqtest::imagesClose(out.copy(16, 8, 1, 1).scaled(8, 8), out.copy(16, 8, 8, 8), 0));
}

TEST_F(StylizeTest, ThresholdSplitsByLumaAndKeepsAlpha)
{
    Threshold fx(lib.get(), "Stylize", "Threshold");
    ASSERT_TRUE(fx.initialize());
    // The cases pin the edges of the comparison. At threshold 0 grey 2 still turns black and grey
    // 3 white, so the cut is not at 0 itself; at 100 only full white passes. Pure green passes at
    // 50 where pure red fails, which a plain average of the channels would not tell apart.
    struct Case {
        double threshold;
        int r, g, b, a;
        int expectedGrey;
    } cases[] = {
        {50, 100, 100, 100, 255, 0},   {50, 150, 150, 150, 255, 255}, {50, 0, 255, 0, 255, 255},
        {50, 255, 0, 0, 255, 0},       {0, 0, 0, 0, 255, 0},           {0, 3, 3, 3, 255, 255},
        {0, 2, 2, 2, 255, 0},          {1, 2, 2, 2, 255, 0},           {50, 60, 60, 60, 128, 0},
        {100, 254, 254, 254, 255, 0},  {100, 255, 255, 255, 255, 255},
    };
    for (const Case& c : cases) {
        const QImage out =
            run(fx, solid(c.r, c.g, c.b, c.a), modelOf(fx, [&](QList<EffectValue>& v) { v[0].value = c.threshold; }));
        QString why;
        // The source is one flat colour, so a single pixel is enough. Alpha is compared with the
        // case's own value, 128 in one of them.
        EXPECT_TRUE(tqtest::pixelClose(out, 10, 10, c.expectedGrey, c.expectedGrey, c.expectedGrey, c.a, 1, &why))
            << "threshold " << c.threshold << " colour " << c.r << "," << c.g << "," << c.b << ": " << qPrintable(why);
    }
}

TEST_F(StylizeTest, ThresholdMaskFollowsTheFogAlpha)
{
    ThresholdMask fx(lib.get(), "Stylize", "ThresholdMask");
    ASSERT_TRUE(fx.initialize());
    QImage fog(":/resources/fog.png");
    ASSERT_FALSE(fog.isNull());
    ASSERT_EQ(fog.size(), QSize(512, 512));
    // sample() below indexes four bytes per pixel and takes channel 3 as alpha, so the loaded
    // format cannot be relied on.
    fog = ImageOps::converted(fog, QImage::Format_RGBA8888);
    struct Case {
        double threshold, spread;
    } cases[] = {{40, 20}, {50, 0}, {100, 0}, {0, 50}};
    for (const Case& c : cases) {
        const QImage out = run(fx, solid(200, 100, 50), modelOf(fx, [&](QList<EffectValue>& v) {
            v[0].value = c.threshold;
            v[1].value = c.spread;
        }));
        const double th = c.threshold / 100.0, sp = c.spread / 100.0;
        // Threshold 40 with spread 20 gives hi = 0.4 x 1.2 = 0.48 and lo = 0.28: fog alpha below
        // lo hides the pixel, above hi shows it fully. Threshold 0 with spread 50 gives -0.5..0,
        // so every pixel shows.
        const double hi = th * (1 + sp), lo = hi - sp;
        int checked = 0;
        for (int y = 1; y < H; y += 7)
            for (int x = 1; x < W; x += 9) {
                const double a = sample(fog, (x + 0.5) / W, 1.0 - (y + 0.5) / H, 3) / 255.0;
                // The mask is read back through 8 bits and bilinear filtering: allow the result
                // for an alpha 2/255 either side.
                const double e = 2.0 / 255.0;
                double kLow, kHigh;
                if (sp > 0) {
                    // smoothStep never falls as its input grows, so the two ends of the alpha
                    // interval give the lowest and highest factor allowed.
                    kLow = smoothStep(lo, hi, a - e);
                    kHigh = smoothStep(lo, hi, a + e);
                } else {
                    if (std::fabs(a - hi) < 0.02)
                        continue; // too close to the hard edge to call
                    kLow = kHigh = a >= hi ? 1.0 : 0.0;
                }
                ++checked;
                // This drawn alpha is also the factor for the colour checks below, which keeps
                // them tight whatever slack the mask needed.
                const int alpha = px(out, x, y)[3];
                EXPECT_GE(alpha, int(255 * kLow) - 2) << "threshold " << c.threshold << " spread " << c.spread
                                                      << " at " << x << "," << y;
                EXPECT_LE(alpha, int(255 * kHigh + 1) + 2) << "threshold " << c.threshold << " spread " << c.spread
                                                           << " at " << x << "," << y;
                // The colour is the source times the same factor.
                EXPECT_NEAR(px(out, x, y)[0], 200.0 * alpha / 255.0, 2.0);
                EXPECT_NEAR(px(out, x, y)[1], 100.0 * alpha / 255.0, 2.0);
            }
        // Without this count the hard-edge cases could skip every probe and still pass.
        EXPECT_GT(checked, 50);
    }
    EXPECT_NE(fx.maskFramebuffer(), nullptr);
}

TEST_F(StylizeTest, ThresholdMaskDrawsIntoTheCallersTargetOnItsFirstRender)
{
    // Making the mask must not leave another frame-buffer bound for the draw.
    ThresholdMask fx(lib.get(), "Stylize", "ThresholdMask");
    ASSERT_TRUE(fx.initialize());
    // This has to be the first run() on a fresh fx: on a later one the mask would already exist
    // and the case would go untested.
    const QImage out = run(fx, solid(255, 255, 255), modelOf(fx, [](QList<EffectValue>& v) {
        v[0].value = 0;
        v[1].value = 0;
    }));
    // Threshold 0 without spread: every pixel with any mask alpha shows the source.
    EXPECT_GT(stats(out, QRect(0, 0, W, H), 3).mean, 100.0);
}

TEST_F(StylizeTest, ErodeTakesTheNeighbourhoodMinimum)
{
    Erode fx(lib.get(), "Stylize", "Erode");
    ASSERT_TRUE(fx.initialize());
    QImage picture = solid(255, 255, 255);
    uchar* dark = picture.scanLine(30) + 4 * 60;
    dark[0] = 10;
    dark[1] = 20;
    dark[2] = 30;
    // A fully transparent pixel shows that alpha is eroded as well. It lies far enough from the
    // dark one that their neighbourhoods do not meet.
    uchar* clear = picture.scanLine(20) + 4 * 20;
    clear[0] = clear[1] = clear[2] = clear[3] = 0;

    QString why;
    EXPECT_TRUE(tqtest::imagesClose(run(fx, picture, modelOf(fx, [](QList<EffectValue>& v) { v[0].value = 0; })),
                                    picture, 0, &why))
        << qPrintable(why);

    const QImage out = run(fx, picture, modelOf(fx));
    // The default reach is 2 pixels each way. (62, 32) is dark, so the neighbourhood is a square
    // with its corners included, while (57, 30) and (60, 33), 3 pixels off, stay white.
    struct Probe {
        int x, y, r, g, b, a;
    } probes[] = {{60, 30, 10, 20, 30, 255}, {58, 28, 10, 20, 30, 255}, {62, 32, 10, 20, 30, 255},
                  {57, 30, 255, 255, 255, 255}, {60, 33, 255, 255, 255, 255}, {22, 22, 0, 0, 0, 0},
                  {18, 20, 0, 0, 0, 0},         {23, 20, 255, 255, 255, 255}};
    for (const Probe& p : probes)
        EXPECT_TRUE(tqtest::pixelClose(out, p.x, p.y, p.r, p.g, p.b, p.a, 2, &why)) << qPrintable(why);

    // The results land in texCoordOffsets, outside fx, and the next call overwrites them, so they
    // are read straight after each call. Pairs are stored at 5 x i + j, with i stepping x and j
    // stepping y.
    fx.genTexCoordOffsets(100, 50, 2.0f);
    EXPECT_FLOAT_EQ(texCoordOffsets[0], -0.04f);  // pair 0: (-2 x 2 / 100, -2 x 2 / 50)
    EXPECT_FLOAT_EQ(texCoordOffsets[1], -0.08f);
    EXPECT_FLOAT_EQ(texCoordOffsets[2 * 7], -0.02f); // pair 7: i = 1, j = 2
    EXPECT_FLOAT_EQ(texCoordOffsets[2 * 7 + 1], 0.0f);
    fx.genTexCoordOffsets(0, 0, 2.0f); // no size: every offset 0
    EXPECT_FLOAT_EQ(texCoordOffsets[0], 0.0f);
}

TEST_F(StylizeTest, VignetteDarkensByDistanceFromTheCentre)
{
    Vignette fx(lib.get(), "Stylize", "Vignette");
    ASSERT_TRUE(fx.initialize());
    const QImage picture = solid(200, 180, 160);
    // The centre lies 63 pixels from the left and 35 from the top; cy is turned round because t
    // runs upwards.
    const double cx = 63.0 / W, cy = (H - 35.0) / H;
    for (double vignetting : {0.0, 65.0, 100.0}) {
        const QImage out = run(fx, picture, modelOf(fx, [&](QList<EffectValue>& v) { v[0].value = vignetting; }));
        // At 0 the fade would start at distance 1.0, beyond the corners at about 0.7, so nothing
        // darkens. At 65 it runs from 0.35 to 0.75, and at 100 from 0 to 0.4, which leaves the
        // corners black.
        const double start = 1.0 - vignetting / 100.0, end = 1.4 - vignetting / 100.0;
        for (QPoint p : {QPoint(63, 35), QPoint(0, 0), QPoint(127, 36), QPoint(100, 60), QPoint(30, 10)}) {
            const double s = (p.x() + 0.5) / W, t = 1.0 - (p.y() + 0.5) / H;
            const double d = std::hypot(s - cx, t - cy);
            const double k = 1.0 - smoothStep(start, end, d);
            QString why;
            EXPECT_TRUE(tqtest::pixelClose(out, p.x(), p.y(), int(200 * k + 0.5), int(180 * k + 0.5),
                                           int(160 * k + 0.5), 255, 2, &why))
                << "vignetting " << vignetting << ": " << qPrintable(why);
        }
    }
}

TEST_F(StylizeTest, OldFilmSepiaMatchesItsFormulaWithTheOtherPartsOff)
{
    OldFilm fx(lib.get(), "Stylize", "OldFilm");
    ASSERT_TRUE(fx.initialize());
    const QImage picture = gradient();
    const QImage out = run(fx, picture, modelOf(fx, [](QList<EffectValue>& v) {
        v[0].value = 100; // sepia
        v[1].value = 0;   // noise
        v[2].value = 0;   // scratch
        v[3].value = 0;   // vignetting
        v[4].checked = false;
    }));
    const double sepia[3] = {112 / 255.0, 66 / 255.0, 20 / 255.0};
    for (QPoint p : {QPoint(5, 5), QPoint(64, 36), QPoint(120, 70), QPoint(90, 12)}) {
        const uchar* s = px(picture, p.x(), p.y());
        const double grey = (s[0] + s[1] + s[2]) / 3.0 / 255.0;
        int expected[3];
        for (int c = 0; c < 3; ++c) {
            // Dark greys multiply the sepia tone and light ones screen it; both branches give the
            // tone itself at grey 0.5. For red, grey 0.25 gives 2 x 112/255 x 0.25, about 56 of
            // 255.
            const double o = grey <= 0.5 ? 2 * sepia[c] * grey : 1 - 2 * (1 - grey) * (1 - sepia[c]);
            expected[c] = int(qBound(0.0, o, 1.0) * 255 + 0.5);
        }
        QString why;
        EXPECT_TRUE(tqtest::pixelClose(out, p.x(), p.y(), expected[0], expected[1], expected[2], 255, 2, &why))
            << qPrintable(why);
    }
}

TEST_F(StylizeTest, OldFilmStillWhenNotAnimatedAndMovingWhenAnimated)
{
    OldFilm fx(lib.get(), "Stylize", "OldFilm");
    ASSERT_TRUE(fx.initialize());
    const EffectModel still = modelOf(fx, [](QList<EffectValue>& v) { v[4].checked = false; });
    const QImage a = run(fx, gradient(), still);
    const QImage b = run(fx, gradient(), still);
    EXPECT_TRUE(tqtest::imagesClose(a, b, 0));
    EXPECT_FLOAT_EQ(fx.timeLapse(), 0.0f);
    // The grain is there: the picture differs from the plain sepia-toned one somewhere.
    EXPECT_FALSE(tqtest::imagesClose(a, gradient(), 3));

    const EffectModel animated = modelOf(fx);
    // Each animated render adds 0.001 to the time, while the still ones above added nothing. The
    // total carries over within fx, so the expected values depend on the number and order of these
    // runs.
    run(fx, gradient(), animated);
    run(fx, gradient(), animated);
    EXPECT_NEAR(fx.timeLapse(), 0.002f, 1e-6);

    // A model stored with four values runs animated.
    EffectModel four = modelOf(fx);
    // The list is edited as a local and must be set back. Dropping the last entry removes index 4,
    // the switch the still model unchecks.
    QList<EffectValue> v = four.values();
    v.removeLast();
    four.setValues(v);
    run(fx, gradient(), four);
    EXPECT_NEAR(fx.timeLapse(), 0.003f, 1e-6);
}
