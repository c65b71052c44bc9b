// Directional, radial and zoom blurs (and the unregistered triangle blur).

#include "libeffect/effects/blur/DirectionalBlurs.h"
#include "libeffect/tests/FxFamilyFrames.h"

#include <gtest/gtest.h>

using namespace fxframes;

namespace {

// Runs each blur through the library on small generated pictures and judges the pixels it returns,
// while the centre calculation is checked as a plain function without rendering. A rendering test
// builds effects on the fixture's library, initialises them, edits a parameter list through
// modelOf and hands effect, picture and model to run. Results are compared either with the source,
// with mean and deviation over a region, or with a reference computed on the CPU.
class DirectionalBlurTest : public LibraryTest {};

} // namespace

TEST_F(DirectionalBlurTest, NeutralSettingsReturnTheSource)
{
    DirectionalBlur directional(lib.get(), "Blur", "DirectionalBlur");
    RadialBlur radial(lib.get(), "Blur", "RadialBlur");
    ZoomBlur zoom(lib.get(), "Blur", "ZoomBlur");
    TriangleBlur triangle(lib.get(), "", "TriangleBlur");
    // Holds plain pointers to the effects above, so the table must not outlive them. The
    // directional blur uses index 1 because its parameter 0 is the angle.
    struct Case {
        BaseEffect* effect;
        int index;  // the parameter that switches the blur off
    } cases[] = {{&directional, 1}, {&radial, 0}, {&zoom, 0}, {&triangle, 0}};
    ASSERT_TRUE(directional.initialize());
    ASSERT_TRUE(radial.initialize());
    ASSERT_TRUE(zoom.initialize());
    ASSERT_TRUE(triangle.initialize());
    const QImage picture = gradient();
    for (const Case& c : cases) {
        const QImage out = run(*c.effect, picture, modelOf(*c.effect, [&](QList<EffectValue>& v) { v[c.index].value = 0; }));
        QString why;
        EXPECT_TRUE(tqtest::imagesClose(out, picture, 2, &why)) << qPrintable(c.effect->effectName()) << ": "
                                                               << qPrintable(why);
    }
}

TEST_F(DirectionalBlurTest, AngleChoosesTheBlurDirection)
{
    DirectionalBlur blur(lib.get(), "Blur", "DirectionalBlur");
    ASSERT_TRUE(blur.initialize());
    const QImage picture = stripes(4);
    // Covers x 30 to 89 and y 20 to 49, which keeps border clamping out of the comparison.
    const QRect inner(30, 20, 60, 30);
    const Stats original = stats(picture, inner);
    // Angle 0 blurs vertically: along vertical stripes nothing changes.
    const QImage along = run(blur, picture, modelOf(blur, [](QList<EffectValue>& v) { v[0].value = 0; }));
    QString why;
    EXPECT_TRUE(tqtest::imagesClose(along.copy(inner), picture.copy(inner), 2, &why)) << qPrintable(why);
    // Angle 90 blurs across them: the stripes average out to grey.
    const QImage across = run(blur, picture, modelOf(blur, [](QList<EffectValue>& v) { v[0].value = 90; }));
    const Stats blurred = stats(across, inner);
    EXPECT_LT(blurred.deviation, original.deviation * 0.25);
    // Low deviation alone would also fit a black picture; the kept mean shows that the stripes
    // were averaged.
    EXPECT_NEAR(blurred.mean, original.mean, 8.0);
}

TEST_F(DirectionalBlurTest, HorizontalBlurMatchesTheTapAverage)
{
    DirectionalBlur blur(lib.get(), "Blur", "DirectionalBlur");
    ASSERT_TRUE(blur.initialize());
    // A ramp in red along x: a centred average of a linear ramp is the ramp itself, and at the
    // left border the clamped taps lift the average.
    QImage picture = solid(0, 0, 0);
    // Byte 0 is red. The factor 2 makes the ramp steep yet still fits a byte: x = 127 gives 254.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            const_cast<uchar*>(px(picture, x, y))[0] = uchar(2 * x);
    const QImage out = run(blur, picture, modelOf(blur, [](QList<EffectValue>& v) {
        v[0].value = 90;
        v[1].value = 16;
    }));
    // CPU reference: 32 taps from x - 8 to x + 8 pixels (bilinear, clamped at the edges).
    auto reference = [&](int x) {
        double sum = 0.0;
        // 32 taps have 31 gaps between them, so the first lands on x - 8 and the last on x + 8.
        const double shift = 16.0 / 31.0;
        for (int i = 0; i < 32; ++i) {
            double at = x + 0.5 - 8.0 + i * shift - 0.5; // texel space
            at = qBound(0.0, at, double(W - 1));
            const int x0 = int(std::floor(at));
            // At the right border x0 is already W - 1; the limit keeps x1 inside the row, and f is
            // 0 there.
            const int x1 = qMin(W - 1, x0 + 1);
            const double f = at - x0;
            sum += (2 * x0) * (1 - f) + (2 * x1) * f;
        }
        return sum / 32.0;
    };
    // In the middle the ramp is unchanged: x = 40 gives 80. At x = 0 half the taps clamp to 0 and
    // the average is about 4.1, beyond the tolerance of 2, so an unblurred result fails there.
    for (int x : {0, 3, 40, 64, 120, 127}) {
        EXPECT_NEAR(px(out, x, 36)[0], reference(x), 2.0) << "x " << x;
    }
}

TEST_F(DirectionalBlurTest, RadialAndZoomKeepTheCentreAndBlurTheRim)
{
    RadialBlur radial(lib.get(), "Blur", "RadialBlur");
    ZoomBlur zoom(lib.get(), "Blur", "ZoomBlur");
    ASSERT_TRUE(radial.initialize());
    ASSERT_TRUE(zoom.initialize());
    // A flat patch around the centre (pixel 63, 35 of a full-frame rectangle), fine checks around.
    QImage picture = checkerboard(2);
    // The patch spans 13 x 13 pixels, six on every side of (63, 35), so short sampling paths near
    // the centre stay within one colour.
    for (int y = 29; y < 42; ++y)
        for (int x = 57; x < 70; ++x) {
            uchar* p = picture.scanLine(y) + 4 * x;
            p[0] = 200;
            p[1] = 40;
            p[2] = 10;
        }
    for (BaseEffect* fx : std::initializer_list<BaseEffect*>{&radial, &zoom}) {
        // The radial blur gets 90 in parameter 0; the zoom blur runs with the values modelOf
        // supplies.
        const QImage out = run(*fx, picture, modelOf(*fx, [&](QList<EffectValue>& v) {
            if (fx == &radial)
                v[0].value = 90;
        }));
        QString why;
        EXPECT_TRUE(tqtest::pixelClose(out, 63, 35, 200, 40, 10, 255, 3, &why))
            << qPrintable(fx->effectName()) << " " << qPrintable(why);
        // Both blurs smear further as the distance from the centre grows, so a region near the
        // corner shows the effect clearly.
        const QRect rim(2, 2, 20, 12);
        EXPECT_LT(stats(out, rim).deviation, stats(picture, rim).deviation * 0.5) << qPrintable(fx->effectName());
        EXPECT_NEAR(stats(out, rim).mean, stats(picture, rim).mean, 20.0) << qPrintable(fx->effectName());
    }
}

TEST(BlurCentre, OffsetsAreDividedByTheRectangleAndAddedInTextureUnits)
{
    // Centres use whole-number halves: (0 + 127) / 2 = 63 and (0 + 71) / 2 = 35, with y flipped to
    // 72 - 35. The 64-pixel case separates the two divisors: its centre 31 is divided by the
    // texture width 128, but the offset 64 by the rectangle width 64, which adds 1.0 and not 0.5.
    struct Case {
        QRect rect;
        float dx, dy;
        QPointF centre;
    } cases[] = {
        {QRect(0, 0, 128, 72), 0, 0, {63.0 / 128, (72 - 35) / 72.0}},
        {QRect(0, 0, 128, 72), 128, 0, {63.0 / 128 + 1.0, (72 - 35) / 72.0}},
        {QRect(0, 0, 64, 72), 64, 0, {31.0 / 128 + 1.0, (72 - 35) / 72.0}},
        {QRect(0, 0, 128, 72), 0, 36, {63.0 / 128, (72 - 35) / 72.0 + 0.5}}, // positive moves up
    };
    for (const Case& c : cases) {
        const QPointF got = blurCentre(c.rect, QSize(128, 72), c.dx, c.dy);
        EXPECT_NEAR(got.x(), c.centre.x(), 1e-6);
        EXPECT_NEAR(got.y(), c.centre.y(), 1e-6);
    }
}
