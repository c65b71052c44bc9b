// Pyramid blur, drop and inner shadow, fast Gaussian blur.

#include "libeffect/effects/blur/DropShadow.h"
#include "libeffect/effects/blur/FastBlur.h"
#include "libeffect/effects/blur/FastGaussianBlur.h"
#include "libeffect/effects/blur/InnerShadow.h"
#include "libeffect/effects/blur/PyramidBlur.h"
#include "libeffect/tests/FxFamilyFrames.h"

#include <gtest/gtest.h>

using namespace fxframes;

namespace {

// Checks the blur and shadow effects by what they leave in a framebuffer, and the pyramid's
// weights and level rectangles by plain arithmetic without GL. The picture tests build an effect
// on the fixture's library, change a few of its default values by position, render a synthetic
// picture and compare single pixels, region statistics or the alpha outline. An effect is made
// ready either by make(), which registers it with the library, or by calling initialize() on a
// local object; one of the two has to come before the first render.
class BlurShadowTest : public LibraryTest {
protected:
    template <typename T>
    T* make(const char* category, const char* name)
    {
        // The test goes on using this pointer after registration and does not delete it.
        T* fx = new T(lib.get(), category, name);
        EXPECT_TRUE(lib->registerEffect(fx));
        return fx;
    }
};

} // namespace

// The weights are shares that add up to one, and a larger radius moves them to higher levels.
// Radius 16 spreads them 1 : 2 : 2 : 1 over levels 0 to 3, which is 1/6, 1/3, 1/3, 1/6; radius 64
// gives 1 : 2 : 2 over levels 3 to 5, which is 0.2, 0.4, 0.4.
TEST(PyramidBlurWeights, RadiusPicksLevelWeights)
{
    struct Case {
        double radius;
        double weights[6];
    } cases[] = {
        {0, {1, 0, 0, 0, 0, 0}},
        {16, {1.0 / 6, 1.0 / 3, 1.0 / 3, 1.0 / 6, 0, 0}},
        {64, {0, 0, 0, 0.2, 0.4, 0.4}},
        {100, {0, 0, 0, 0, 0.25, 0.75}},
        {150, {0, 0, 0, 0, 0.25, 0.75}}, // stored beyond the range: limited to 100
        {-20, {1, 0, 0, 0, 0, 0}},       // negative: treated as 0, no square root of a negative
    };
    for (const Case& c : cases) {
        PyramidBlur p;
        p.setRadius(c.radius);
        // setRadius() is followed by this call because the weights are read straight from the
        // member below.
        p.calculateWeights();
        double sum = 0.0;
        int nonZero = 0;
        for (int k = 0; k < 6; ++k) {
            EXPECT_NEAR(p.levelWeights[k], c.weights[k], 1e-6) << "radius " << c.radius << " level " << k;
            sum += p.levelWeights[k];
            nonZero += p.levelWeights[k] > 0.0;
        }
        EXPECT_NEAR(sum, 1.0, 1e-9);
        EXPECT_LE(nonZero, 5);
    }
    // The three values fit 1 - 2x held between 0 and 1: -0.1 would give 1.2 and is cut to 1, 0.5
    // gives 0, 0.2 gives 0.6.
    EXPECT_EQ(PyramidBlur::weight(-0.1), 1.0);
    EXPECT_EQ(PyramidBlur::weight(0.5), 0.0);
    EXPECT_NEAR(PyramidBlur::weight(0.2), 0.6, 1e-12);
}

// Level 0 is the rectangle itself, and each further level halves all four numbers as integers: (5,
// 3, 11, 7) becomes (2, 1, 5, 3) and then (1, 0, 2, 1).
TEST(PyramidBlurRects, LevelsHalveWithTruncationAndAreCached)
{
    PyramidBlur p;
    p.createRenderRect(QRect(5, 3, 11, 7));
    ASSERT_EQ(p.levelRects.size(), 6);
    EXPECT_EQ(p.levelRects[1], QRect(2, 1, 5, 3));
    EXPECT_EQ(p.levelRects[2], QRect(1, 0, 2, 1));
    const QVector<QRect> before = p.levelRects;
    // A repeated call must neither append levels nor halve the stored ones again.
    p.createRenderRect(QRect(5, 3, 11, 7));
    EXPECT_EQ(p.levelRects, before);
    // A change in height alone must refresh the levels: 8 / 2 = 4 instead of 7 / 2 = 3.
    p.createRenderRect(QRect(5, 3, 11, 8));
    EXPECT_EQ(p.levelRects[0], QRect(5, 3, 11, 8));
    EXPECT_EQ(p.levelRects[1], QRect(2, 1, 5, 4));
}

// Opacity scales all four channels, since the pixels are premultiplied. At (17, 33) the gradient
// holds 46, 113, 143, 255, so 50 % must give 23, 57, 72, 128. The gradient differs from point to
// point, which lets the corners reveal a shift or a flip.
TEST_F(BlurShadowTest, RadiusZeroGivesTheSourceTimesOpacity)
{
    FastBlur* blur = make<FastBlur>("Blur", "GaussianBlur");
    const QImage picture = gradient();
    for (double opacity : {100.0, 50.0}) {
        const QImage out = run(*blur, picture, modelOf(*blur, [&](QList<EffectValue>& v) {
            v[0].value = 0;
            v[1].value = opacity;
        }));
        for (QPoint p : {QPoint(0, 0), QPoint(17, 33), QPoint(127, 71), QPoint(64, 36)}) {
            const uchar* s = px(picture, p.x(), p.y());
            const double k = opacity / 100.0;
            QString why;
            EXPECT_TRUE(tqtest::pixelClose(out, p.x(), p.y(), int(s[0] * k + 0.5), int(s[1] * k + 0.5),
                                           int(s[2] * k + 0.5), int(s[3] * k + 0.5), 2, &why))
                << qPrintable(why) << " opacity " << opacity;
        }
    }
}

TEST_F(BlurShadowTest, BlurLowersCheckerboardContrastAndKeepsItsMean)
{
    FastBlur* blur = make<FastBlur>("Blur", "GaussianBlur");
    const QImage picture = checkerboard(4);
    // Holds 20 x 10 whole cells, half of them white, so mean and deviation both start at 127.5. It
    // stays at least 16 pixels away from the border, where the blur could mix in what lies outside
    // the picture.
    const QRect inner(24, 16, 80, 40);
    const Stats before = stats(picture, inner);
    for (double radius : {16.0, 64.0}) {
        const QImage out = run(*blur, picture, modelOf(*blur, [&](QList<EffectValue>& v) { v[0].value = radius; }));
        const Stats after = stats(out, inner);
        // 0.35 * 127.5 allows a remaining deviation of about 44.6.
        EXPECT_LT(after.deviation, before.deviation * 0.35) << "radius " << radius;
        EXPECT_NEAR(after.mean, before.mean, 12.0) << "radius " << radius;
        // Opaque everywhere inside: the weights add up to one.
        EXPECT_GE(px(out, 64, 36)[3], 250);
    }
}

TEST_F(BlurShadowTest, BlurDrawsOnlyInsideTheRectangle)
{
    FastBlur* blur = make<FastBlur>("Blur", "GaussianBlur");
    // Covers columns 10 to 69 and rows 8 to 47. The first two points checked lie outside and must
    // keep the cleared value exactly; (40, 28) is the centre.
    const QRect rect(10, 8, 60, 40);
    const QImage out = run(*blur, solid(200, 100, 50), modelOf(*blur), rect);
    EXPECT_TRUE(tqtest::pixelClose(out, 5, 5, 0, 0, 0, 0, 0));
    EXPECT_TRUE(tqtest::pixelClose(out, 100, 60, 0, 0, 0, 0, 0));
    EXPECT_GT(px(out, 40, 28)[3], 200);
}

// Angle 0 points up and angles grow clockwise, so the shift is (d * sin, -d * cos): distance 10 at
// 90 degrees gives (10, 0). The y axis of the picture points down, hence the minus sign.
TEST_F(BlurShadowTest, DropShadowMovesByAngleAndDistance)
{
    DropShadow shadow(lib.get(), "System", "DropShadow");
    ASSERT_TRUE(shadow.initialize());
    QImage picture = solid(0, 0, 0, 0);
    for (int y = 30; y < 40; ++y)
        for (int x = 60; x < 70; ++x) {
            uchar* p = picture.scanLine(y) + 4 * x;
            p[0] = p[1] = p[2] = p[3] = 255;
        }
    struct Case {
        double angle;
        QPoint shift;
    } cases[] = {{90, {10, 0}}, {0, {0, -10}}, {180, {0, 10}}, {-90, {-10, 0}}};
    auto source = effecttest::makeFbo(W, H);
    effecttest::fillFbo(source.get(), picture);
    for (const Case& c : cases) {
        auto target = effecttest::makeFbo(W, H);
        effecttest::clearFbo(target.get(), 0, 0, 0, 0);
        effecttest::bindForDraw(target.get());
        const EffectModel model = modelOf(shadow, [&](QList<EffectValue>& v) {
            v[0].value = 0;
            v[2].value = 10;
            v[3].value = c.angle;
        });
        // Uses the form with two rectangles and not run(), whose single-rectangle form draws
        // nothing for this effect, as the next test shows.
        shadow.render(target.get(), source.get(), nullptr, QRect(0, 0, W, H), QRect(0, 0, W, H), matrixFor(W, H),
                      model, 0, 0);
        const QImage out = tqtest::readFramebuffer(target.get());
        // The box must be the moved square alone. If the source were drawn as well, 90 degrees
        // would give a box 20 pixels wide, from 60 to 79.
        EXPECT_EQ(alphaBox(out), QRect(60, 30, 10, 10).translated(c.shift)) << "angle " << c.angle;
    }
}

TEST_F(BlurShadowTest, DropShadowSingleRectangleFormLeavesTargetUntouched)
{
    DropShadow shadow(lib.get(), "System", "DropShadow");
    ASSERT_TRUE(shadow.initialize());
    auto source = effecttest::makeFbo(W, H);
    auto target = effecttest::makeFbo(W, H);
    effecttest::fillFbo(source.get(), gradient());
    // A colour other than zero, so that clearing the target would be noticed as well as drawing to
    // it.
    effecttest::clearFbo(target.get(), 10, 20, 30, 40);
    effecttest::bindForDraw(target.get());
    shadow.render(target.get(), source.get(), nullptr, QRect(0, 0, W, H), matrixFor(W, H), modelOf(shadow), 0, 0);
    EXPECT_TRUE(tqtest::imagesClose(tqtest::readFramebuffer(target.get()), tqtest::solidImage(W, H, 10, 20, 30, 40), 0));
}

TEST_F(BlurShadowTest, InnerShadowOfAnOpaqueFilledRectangleIsTheSource)
{
    InnerShadow inner(lib.get(), "System", "InnerShadow");
    ASSERT_TRUE(inner.initialize());
    const QImage picture = gradient();
    const QImage out = run(inner, picture, modelOf(inner));
    // All points lie at least 20 pixels from the border, away from the edge where an inner shadow
    // forms.
    for (QPoint p : {QPoint(64, 36), QPoint(20, 20), QPoint(100, 50)}) {
        const uchar* s = px(picture, p.x(), p.y());
        QString why;
        EXPECT_TRUE(tqtest::pixelClose(out, p.x(), p.y(), s[0], s[1], s[2], 255, 3, &why)) << qPrintable(why);
    }
}

TEST_F(BlurShadowTest, FastGaussianBlurThresholdZeroCopiesTheSource)
{
    FastGaussianBlur blur(lib.get(), "System", "FastGaussianBlur");
    ASSERT_TRUE(blur.initialize());
    const QImage picture = gradient();
    const QImage out = run(blur, picture, modelOf(blur, [](QList<EffectValue>& v) { v[0].value = 0; }));
    QString why;
    EXPECT_TRUE(tqtest::imagesClose(out, picture, 2, &why)) << qPrintable(why);
}

TEST_F(BlurShadowTest, FastGaussianBlurSmoothsACheckerboardInsideItsRectangle)
{
    FastGaussianBlur blur(lib.get(), "System", "FastGaussianBlur");
    ASSERT_TRUE(blur.initialize());
    const QImage picture = checkerboard(2);
    // Covers columns 8 to 107 and rows 8 to 57. The region measured below lies at least 8 pixels
    // inside it and holds 30 x 15 whole cells, so its mean starts at 127.5.
    const QRect rect(8, 8, 100, 50);
    const QImage out = run(blur, picture, modelOf(blur), rect);
    const QRect inner(20, 20, 60, 30);
    EXPECT_LT(stats(out, inner).deviation, stats(picture, inner).deviation * 0.3);
    EXPECT_NEAR(stats(out, inner).mean, stats(picture, inner).mean, 10.0);
    EXPECT_TRUE(tqtest::pixelClose(out, 2, 2, 0, 0, 0, 0, 0)); // outside the rectangle
}

// A model with no values, or with a boolean where a number belongs, must render like the effect's
// own defaults. Both models also carry the names of the first effect, so the other two receive a
// foreign one.
TEST_F(BlurShadowTest, ShortOrForeignModelsRenderWithDefaults)
{
    FastBlur* blur = make<FastBlur>("Blur", "GaussianBlur");
    InnerShadow inner(lib.get(), "System", "InnerShadow");
    ASSERT_TRUE(inner.initialize());
    FastGaussianBlur gauss(lib.get(), "System", "FastGaussianBlur");
    ASSERT_TRUE(gauss.initialize());
    EffectModel empty("Blur", "GaussianBlur");
    EffectModel wrongKinds("Blur", "GaussianBlur");
    wrongKinds.setValues({EffectValue("radius", "radius", true)});
    // The list type is spelled out because the three pointers have different types and would not
    // deduce to a common one.
    for (BaseEffect* fx : std::initializer_list<BaseEffect*>{blur, &inner, &gauss}) {
        for (const EffectModel& m : {empty, wrongKinds}) {
            const QImage withDefaults = run(*fx, gradient(), modelOf(*fx));
            const QImage out = run(*fx, gradient(), m);
            QString why;
            EXPECT_TRUE(tqtest::imagesClose(out, withDefaults, 1, &why)) << qPrintable(fx->effectName()) << " "
                                                                          << qPrintable(why);
        }
    }
}

// A positive offset bares a strip at the left edge, a negative one at the right. With 6.4 pixels,
// the strip ends at 6.4 or starts at 128 - 6.4 = 121.6, so columns 2 and 125 are shadowed while 12
// and 115 keep the source.
TEST_F(BlurShadowTest, InnerShadowLaysTheColourAlongTheOffsetEdge)
{
    InnerShadow inner(lib.get(), "System", "InnerShadow");
    ASSERT_TRUE(inner.initialize());
    const QImage picture = solid(200, 200, 200);
    struct Case {
        double h, v;
        QColor colour;
        QPoint shadowed, clear;
    } cases[] = {
        // The offset pass moves the source by value / 1000 of the texture: 50 -> 6.4 pixels.
        {50, 0, QColor(0, 0, 0), {2, 36}, {12, 36}},
        {-50, 0, QColor(255, 0, 0), {125, 36}, {115, 36}},
    };
    for (const Case& c : cases) {
        const QImage out = run(inner, picture, modelOf(inner, [&](QList<EffectValue>& v) {
            v[0].value = c.h;
            v[1].value = c.v;
            v[2].value = 0;  // radius: level 0 only
            v[3].value = 80; // opacity
            v[4].color = c.colour;
        }));
        // shadow alpha 0.8: 80 % of the colour over 20 % of the source.
        QString why;
        // For red this is 0.8 * 255 + 0.2 * 200 = 244 in the red channel and 0.2 * 200 = 40 in the
        // other two; for black it is 40 in all three.
        EXPECT_TRUE(tqtest::pixelClose(out, c.shadowed.x(), c.shadowed.y(), int(0.8 * c.colour.red() + 0.2 * 200 + 0.5),
                                       int(0.8 * c.colour.green() + 0.2 * 200 + 0.5),
                                       int(0.8 * c.colour.blue() + 0.2 * 200 + 0.5), 255, 3, &why))
            << qPrintable(why);
        EXPECT_TRUE(tqtest::pixelClose(out, c.clear.x(), c.clear.y(), 200, 200, 200, 255, 3, &why)) << qPrintable(why);
    }
}
