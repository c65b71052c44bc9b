// The denoisers, bilateral filter, edge detector, second skin smoother, curtain and sketch,
// which the registry does not create.

#include "libeffect/effects/noise/Denoisers.h"
#include "libeffect/effects/noise/SkinSmoothing.h"
#include "libeffect/effects/stylize/CurtainSketch.h"
#include "libeffect/tests/FxFamilyFrames.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace fxframes;

namespace {

class UnregisteredFilterTest : public LibraryTest {};

// The bounded draw yields 0 to 2 * level, so subtracting level centres the noise on zero: level 12
// draws 0 to 24 and gives greys from 108 to 132. Level must not exceed 120, or the darkest values
// wrap round in the uchar cast. The fixed seed repeats the same picture on each run.
QImage noisyFlat(int level, quint32 seed = 7)
{
    QRandomGenerator rng(seed);
    QImage img = solid(120, 120, 120);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Four bytes per pixel; the three colour bytes share one draw, so the noise is grey,
            // and the fourth byte keeps what solid() gave it.
            uchar* p = img.scanLine(y) + 4 * x;
            const int n = int(rng.bounded(2 * level + 1)) - level;
            p[0] = p[1] = p[2] = uchar(120 + n);
        }
    return img;
}

// The step lies between columns W / 2 - 1 and W / 2, the positions the edge tests read.
QImage halves(int left, int right)
{
    QImage img = solid(left, left, left);
    for (int y = 0; y < H; ++y)
        for (int x = W / 2; x < W; ++x) {
            uchar* p = img.scanLine(y) + 4 * x;
            p[0] = p[1] = p[2] = uchar(right);
        }
    return img;
}

} // namespace

TEST_F(UnregisteredFilterTest, DenoisersKeepAFlatPictureAndCalmNoise)
{
    NLMDenoise nlm(lib.get(), "", "NLMDenoise");
    KNNDenoise knn(lib.get(), "", "KNNDenoise");
    NLMDenoiseFast fast(lib.get(), "", "NLMDenoiseFast");
    Bilateral bilateral(lib.get(), "", "Bilateral");
    for (BaseEffect* fx : std::initializer_list<BaseEffect*>{&nlm, &knn, &fast, &bilateral}) {
        SCOPED_TRACE(qPrintable(fx->effectName()));
        ASSERT_TRUE(fx->initialize());
        const QImage flat = solid(150, 100, 60);
        QString why;
        EXPECT_TRUE(tqtest::imagesClose(run(*fx, flat, modelOf(*fx)), flat, 2, &why)) << qPrintable(why);
    }
    // Lower lerp for the non-local means: mostly the weighted mean.
    const QImage noisy = noisyFlat(12);
    const QRect inner(10, 10, 100, 50);
    // The limits below are relative to this spread of the input, so another noise level would not
    // need new thresholds.
    const double before = stats(noisy, inner).deviation;
    EXPECT_LT(stats(run(bilateral, noisy, modelOf(bilateral, [](QList<EffectValue>& v) { v[0].value = 15; })), inner)
                  .deviation,
              before * 0.6);
    EXPECT_LT(stats(run(fast, noisy, modelOf(fast, [](QList<EffectValue>& v) { v[0].value = 100; })), inner).deviation,
              before * 0.6);
    // Used for both nlm and knn, so the two must keep these parameters at the same positions.
    // Position 2 stays at the effect's own value.
    const auto nlmModel = [](QList<EffectValue>& v) {
        v[0].value = 100; // noise level 0.1
        v[1].value = 0;   // take the mean
        v[3].value = 10000; // never more similar offsets than that
    };
    EXPECT_LT(stats(run(nlm, noisy, modelOf(nlm, nlmModel)), inner).deviation, before * 0.6);
    EXPECT_LT(stats(run(knn, noisy, modelOf(knn, nlmModel)), inner).deviation, before * 0.6);
}

TEST_F(UnregisteredFilterTest, BilateralKeepsAStrongEdge)
{
    Bilateral fx(lib.get(), "", "Bilateral");
    ASSERT_TRUE(fx.initialize());
    const QImage edge = halves(20, 230);
    const QImage out = run(fx, edge, modelOf(fx));
    // These two columns touch the step, where smoothing across it would show first: an even mix of
    // both sides would give 125, far outside the tolerance of 3.
    EXPECT_NEAR(px(out, W / 2 - 1, 36)[0], 20, 3);
    EXPECT_NEAR(px(out, W / 2, 36)[0], 230, 3);
}

TEST_F(UnregisteredFilterTest, CannyMarksTheEdgeOnly)
{
    CannyEdgeDetection fx(lib.get(), "", "CannyEdgeDetection");
    ASSERT_TRUE(fx.initialize());
    QString why;
    // A flat picture has no gradient, so nothing may be marked.
    EXPECT_TRUE(tqtest::imagesClose(run(fx, solid(128, 128, 128), modelOf(fx)), solid(0, 0, 0), 1, &why))
        << qPrintable(why);
    const QImage out = run(fx, halves(0, 255), modelOf(fx));
    int edgeColumns = 0;
    for (int x = 0; x < W; ++x) {
        const int v = px(out, x, 20)[0];
        // The output has to be two-valued: a soft edge with a grey such as 128 fails here.
        EXPECT_TRUE(v < 2 || v > 253) << "x " << x << " value " << v;
        if (v > 253) {
            ++edgeColumns;
            EXPECT_NEAR(x, W / 2, 3);
        }
    }
    // Without this lower bound an entirely black result would pass the loop above. The upper bound
    // demands a thin line.
    EXPECT_GE(edgeColumns, 1);
    EXPECT_LE(edgeColumns, 2);
    EXPECT_EQ(px(out, 10, 20)[3], 255);
}

TEST_F(UnregisteredFilterTest, SkinSmoothingOfFlatColoursIsTheLogCurve)
{
    SkinSmoothing fx(lib.get(), "", "SkinSmoothing");
    ASSERT_TRUE(fx.initialize());
    // Skin-coloured and not: on a flat picture the bilateral copy equals the source, so only the
    // final curve log(1 + 0.2 c) / log(1.2) remains.
    for (QColor c : {QColor(200, 150, 120), QColor(40, 60, 200)}) {
        const QImage out = run(fx, solid(c.red(), c.green(), c.blue()), modelOf(fx));
        // The curve fixes both ends, 0 to 0 and 255 to 255, and lifts the middle slightly: 120
        // gives log(1.0941) / log(1.2) = 0.4934, which becomes 126.
        auto curve = [](int v) { return int(std::round(std::log(1.0 + 0.2 * v / 255.0) / std::log(1.2) * 255.0)); };
        QString why;
        EXPECT_TRUE(tqtest::pixelClose(out, 64, 36, curve(c.red()), curve(c.green()), curve(c.blue()), 255, 2, &why))
            << qPrintable(why);
        // Starts at -1 so that a query that writes nothing cannot pass for the default
        // framebuffer, 0. The check catches an intermediate framebuffer left bound after the run.
        GLint bound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(bound, 0);
    }
}

TEST_F(UnregisteredFilterTest, CurtainSqueezesToHalfWidthAndShades)
{
    Curtain fx(lib.get(), "", "Curtain");
    ASSERT_TRUE(fx.initialize());
    const QImage picture = gradient();
    const QImage out = run(fx, picture, modelOf(fx));
    // The right half is left empty; the left half holds the whole picture at half width,
    // darkened by 0.2 (the four corners of the quad sit where the folds vanish).
    EXPECT_TRUE(tqtest::pixelClose(out, 100, 36, 0, 0, 0, 0, 0));
    // Output column x covers source columns 2x and 2x + 1, so x = 20 is compared with the mean of
    // columns 40 and 41 times 0.8. A pair of 100 and 102 would give 80.8.
    for (int x : {2, 20, 40, 60}) {
        const uchar* s = px(picture, 2 * x, 36);
        const uchar* s2 = px(picture, 2 * x + 1, 36);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(px(out, x, 36)[c], 0.8 * (s[c] + s2[c]) / 2.0, 3.0) << "x " << x;
    }
}

TEST_F(UnregisteredFilterTest, SketchDrawsEdgesDarkOnWhite)
{
    Sketch fx(lib.get(), "", "Sketch");
    ASSERT_TRUE(fx.initialize());
    // With no parameters to fill in, an empty model is enough for the runs below.
    EXPECT_TRUE(fx.values().isEmpty());
    QString why;
    EXPECT_TRUE(tqtest::imagesClose(run(fx, solid(90, 10, 200), EffectModel()), solid(255, 255, 255), 1, &why))
        << qPrintable(why);
    const QImage out = run(fx, halves(0, 255), EffectModel());
    // The dark line is read right at the step, while column 10 lies in the flat black half and
    // must still come out white: the sketch shows changes, not the brightness of the source.
    EXPECT_LT(px(out, W / 2, 36)[0], 10);
    EXPECT_EQ(px(out, 10, 36)[0], 255);
    EXPECT_EQ(px(out, W / 2, 36)[3], 255);
}
