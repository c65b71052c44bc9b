// Grain, high-pass sharpening and high-pass skin smoothing.

#include "libeffect/effects/blur/FastBlur.h"
#include "libeffect/effects/noise/HighPassSkinSmoothing.h"
#include "libeffect/effects/noise/HighpassSharpen.h"
#include "libeffect/effects/noise/Noise.h"
#include "libeffect/effects/stylize/StylizeEffects.h"
#include "libeffect/tests/FxFamilyFrames.h"

#include <gtest/gtest.h>

using namespace fxframes;

namespace {

class NoiseSharpenTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        if (IsSkipped() || !lib)
            return;
        if (!lib->findEffect("GaussianBlur")) {
            ASSERT_TRUE(lib->registerEffect(new FastBlur(lib.get(), "Blur", "GaussianBlur")));
        }
    }
    GLint boundFramebuffer()
    {
        GLint id = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &id);
        return id;
    }
};

} // namespace

TEST_F(NoiseSharpenTest, NoiseAtZeroIsTheSource)
{
    Noise fx(lib.get(), "Noise", "Noise");
    ASSERT_TRUE(fx.initialize());
    const QImage picture = gradient();
    QString why;
    EXPECT_TRUE(tqtest::imagesClose(run(fx, picture, modelOf(fx, [](QList<EffectValue>& v) { v[0].value = 0; })),
                                    picture, 1, &why))
        << qPrintable(why);
}

TEST_F(NoiseSharpenTest, NoiseGrainFixedWhenStillGreyWithoutColourAndNeverOnTransparentPixels)
{
    Noise fx(lib.get(), "Noise", "Noise");
    ASSERT_TRUE(fx.initialize());
    QImage picture = solid(128, 128, 128);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < 16; ++x) {
            uchar* p = picture.scanLine(y) + 4 * x;
            p[0] = p[1] = p[2] = p[3] = 0;
        }
    const EffectModel still = modelOf(fx, [](QList<EffectValue>& v) {
        v[0].value = 50;
        v[2].checked = false;
    });
    const QImage a = run(fx, picture, still);
    const QImage b = run(fx, picture, still);
    EXPECT_TRUE(tqtest::imagesClose(a, b, 0));
    EXPECT_GT(stats(a, QRect(20, 0, 100, H)).deviation, 5.0); // there is grain
    EXPECT_TRUE(tqtest::imagesClose(a.copy(0, 0, 16, H), tqtest::solidImage(16, H, 0, 0, 0, 0), 0));

    const QImage grey = run(fx, picture, modelOf(fx, [](QList<EffectValue>& v) {
        v[0].value = 50;
        v[1].checked = false;
        v[2].checked = false;
    }));
    int coloured = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 16; x < W; ++x) {
            const uchar* p = px(grey, x, y);
            coloured += (std::abs(p[0] - p[1]) > 1 || std::abs(p[1] - p[2]) > 1);
        }
    EXPECT_EQ(coloured, 0);
    int colouredGrain = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 16; x < W; ++x) {
            const uchar* p = px(a, x, y);
            colouredGrain += (std::abs(p[0] - p[1]) > 1 || std::abs(p[1] - p[2]) > 1);
        }
    EXPECT_GT(colouredGrain, 100);
}

// An effect says it draws a new picture at every render exactly when its renders of one source
// and model differ: the grain of Noise and OldFilm while animated; the library answers for the
// effect a model names.
TEST_F(NoiseSharpenTest, OnlyAnimatedGrainSaysItChangesAtEveryRender)
{
    auto* noise = new Noise(lib.get(), "Noise", "Noise");
    ASSERT_TRUE(lib->registerEffect(noise));
    auto* film = new OldFilm(lib.get(), "Stylize", "OldFilm");
    ASSERT_TRUE(lib->registerEffect(film));
    BaseEffect* blur = lib->findEffect("GaussianBlur");
    ASSERT_NE(blur, nullptr);
    EffectModel fourValues = modelOf(*film, [](QList<EffectValue>& v) { v[4].checked = false; });
    QList<EffectValue> shorter = fourValues.values();
    shorter.removeLast();
    fourValues.setValues(shorter);
    const struct Case {
        const char* name;
        BaseEffect* effect;
        EffectModel model;
        bool changes;
    } cases[] = {
        {"Noise animated", noise, modelOf(*noise), true},
        {"Noise still", noise, modelOf(*noise, [](QList<EffectValue>& v) { v[2].checked = false; }), false},
        {"OldFilm animated", film, modelOf(*film), true},
        {"OldFilm still", film, modelOf(*film, [](QList<EffectValue>& v) { v[4].checked = false; }), false},
        {"OldFilm stored with four values", film, fourValues, true},
        {"GaussianBlur", blur, modelOf(*blur), false},
    };
    const QImage picture = solid(128, 128, 128);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.effect->changesEachRender(c.model), c.changes);
        EXPECT_EQ(lib->changesEachRender(c.model), c.changes);
        // A few renders: a fresh random draw may repeat once, never every time.
        const QImage first = run(*c.effect, picture, c.model);
        bool differed = false;
        for (int i = 0; i < 4; ++i)
            differed = differed || !tqtest::imagesClose(run(*c.effect, picture, c.model), first, 0);
        EXPECT_EQ(differed, c.changes);
    }
    EXPECT_FALSE(lib->changesEachRender(EffectModel("Noise", "NoSuchEffect")));
}

TEST_F(NoiseSharpenTest, SharpenLeavesFlatAreasAndLiftsEdges)
{
    HighpassSharpen fx(lib.get(), "Sharpen", "HighpassSharpen");
    ASSERT_TRUE(fx.initialize());
    QString why;
    const QImage flat = solid(90, 120, 150);
    EXPECT_TRUE(tqtest::imagesClose(run(fx, flat, modelOf(fx)), flat, 2, &why)) << qPrintable(why);
    EXPECT_EQ(boundFramebuffer(), 0);

    // A bright half next to a dark half: the bright side of the edge is pushed to the limit, the
    // dark side below the dark level; far from the edge nothing changes.
    QImage edge = solid(60, 60, 60);
    for (int y = 0; y < H; ++y)
        for (int x = 64; x < W; ++x) {
            uchar* p = edge.scanLine(y) + 4 * x;
            p[0] = p[1] = p[2] = 200;
        }
    const QImage out = run(fx, edge, modelOf(fx));
    EXPECT_GT(px(out, 65, 36)[0], 215);
    EXPECT_LT(px(out, 62, 36)[0], 45);
    EXPECT_NEAR(px(out, 4, 36)[0], 60, 3);
    EXPECT_NEAR(px(out, 124, 36)[0], 200, 3);
    // Radius 0: the blur is the source itself.
    EXPECT_TRUE(tqtest::imagesClose(run(fx, edge, modelOf(fx, [](QList<EffectValue>& v) { v[0].value = 0; })), edge, 2,
                                    &why))
        << qPrintable(why);
}

TEST_F(NoiseSharpenTest, SkinSmoothingOfAFlatColourFollowsItsPasses)
{
    HighPassSkinSmoothing fx(lib.get(), "Stylize", "SkinSmoothing");
    ASSERT_TRUE(fx.initialize());
    const int r = 200, g = 150, b = 120;
    const QImage out = run(fx, solid(r, g, b), modelOf(fx));
    EXPECT_EQ(boundFramebuffer(), 0);
    const GLuint curve = fx.toneCurveTexture();
    EXPECT_NE(curve, 0u);

    // CPU reference of the passes on one flat colour, with the 8-bit stores in between.
    auto q = [](double v) { return std::round(qBound(0.0, v, 1.0) * 255.0) / 255.0; };
    auto reference = [&](double p) {
        auto harden = [](double x) { return x < 0.5 ? 2 * x * x : 1 - 2 * (1 - x) * (1 - x); };
        const double m = q((harden(harden(harden(p))) - 75.0 / 255) * 255.0 / 89.0);
        int expected[3];
        const int src[3] = {r, g, b};
        for (int c = 0; c < 3; ++c) {
            const double s = src[c] / 255.0;
            // The tone curve, sampled linearly between its texels.
            const double at = s * 256.0 - 0.5;
            const int i0 = qBound(0, int(std::floor(at)), 255), i1 = qMin(255, i0 + 1);
            const double f = qBound(0.0, at - std::floor(at), 1.0);
            const double curveValue = (qMin(i0 + 20, 255) * (1 - f) + qMin(i1 + 20, 255) * f) / 255.0;
            const double tone = q(curveValue);
            const double mixture = q(s + (tone - s) * 0.7);
            const double v = s + (mixture - s) * (1 - m);
            expected[c] = int(std::round(qBound(0.0, (v - 0.03) / 0.97, 1.0) * 255));
        }
        return std::vector<int>{expected[0], expected[1], expected[2]};
    };
    // The high pass of a flat picture is 0.5, stored as 127 or 128 depending on rounding.
    bool matched = false;
    for (double p : {127.0 / 255, 128.0 / 255}) {
        const std::vector<int> e = reference(p);
        matched = matched || tqtest::pixelClose(out, 64, 36, e[0], e[1], e[2], 255, 3);
    }
    const QColor got = out.pixelColor(64, 36);
    EXPECT_TRUE(matched) << got.red() << "," << got.green() << "," << got.blue();

    // The tone curve is built once.
    run(fx, solid(r, g, b), modelOf(fx));
    EXPECT_EQ(fx.toneCurveTexture(), curve);
}

TEST_F(NoiseSharpenTest, SharpenIgnoresWhatAnEarlierUserLeftInTheScratchBuffer)
{
    HighpassSharpen fx(lib.get(), "Sharpen", "HighpassSharpen");
    ASSERT_TRUE(fx.initialize());
    // Another effect's picture in scratch buffer 0, then a half-transparent source: the blur is
    // laid over a cleared buffer, so none of the old picture reaches the result.
    effecttest::clearFbo(lib->tempFbos()[0], 255, 0, 255, 255);
    const QImage picture = solid(40, 40, 40, 128);
    QString why;
    EXPECT_TRUE(tqtest::imagesClose(run(fx, picture, modelOf(fx)), tqtest::solidImage(W, H, 40, 40, 40, 128), 2, &why))
        << qPrintable(why);
}
