// The compositing passes against CPU evaluations of their formulas.

#include "libeffect/core/LibEffect.h"
#include "libeffect/passes/Blend.h"
#include "libeffect/passes/Feather.h"
#include "libeffect/passes/FillColor.h"
#include "libeffect/passes/Flip.h"
#include "libeffect/passes/Mask.h"
#include "libeffect/passes/Offset.h"
#include "libeffect/passes/Transform.h"
#include "libeffect/tests/EffectTestSupport.h"
#include "testsupport/ImageCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

using namespace effecttest;

namespace {

// Draws small pictures through the blend, mask, fill, offset, flip, transform and feather passes
// and compares pixels read back from the target with values worked out on the CPU. The fixture
// owns two input framebuffers and one target; a test fills the inputs, draws through drawInto or
// straight into the bound target, then reads the result. blendReference repeats the blend
// arithmetic in doubles, using the colour helpers above it. Colours are premultiplied unless a
// test says otherwise, and small tolerances absorb 8-bit rounding.
const int W = 32;
// The height differs from the width, so swapped dimensions show up. Pixel positions in the tests,
// such as the seam at x = 16 and the corner (31, 17), are written for 32 by 18 and must change
// with these constants.
const int H = 18;

using Vec3 = std::array<double, 3>;
using Rgba = std::array<double, 4>;

// The weights add up to 1, so adding d to all three channels raises the result by exactly d.
// setLum depends on this.
double lum(const Vec3& c)
{
    return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
}
double maxOf(const Vec3& c)
{
    return std::max({c[0], c[1], c[2]});
}
double minOf(const Vec3& c)
{
    return std::min({c[0], c[1], c[2]});
}
// Pulls an out-of-range colour towards its own luminance, which keeps that luminance. (1.29, 0.29,
// 0.29) has l = 0.59 and x = 1.29, so distances from l shrink by 0.41 / 0.70, giving about (1,
// 0.41, 0.41), still 0.59.
Vec3 clipColor(Vec3 c)
{
    // All three are taken before any channel changes. The callers pass colours whose channels span
    // at most 1, so a colour cannot fall below 0 and exceed 1 together, and the second branch
    // never works with stale values.
    const double l = lum(c), n = minOf(c), x = maxOf(c);
    if (n < 0)
        for (double& v : c)
            v = l + (v - l) * l / (l - n);
    if (x > 1)
        for (double& v : c)
            v = l + (v - l) * (1 - l) / (x - l);
    return c;
}
// Shifts all channels equally, which keeps their differences, and leaves clipColor to bring back
// what left 0..1. The target l must itself lie in 0..1, or the divisions in clipColor lose their
// meaning.
Vec3 setLum(const Vec3& c, double l)
{
    const double d = l - lum(c);
    return clipColor({c[0] + d, c[1] + d, c[2] + d});
}
// Stretches the channels so the lowest becomes 0 and the highest s, with the middle one in
// proportion: (0.2, 0.5, 0.8) with s = 0.3 gives (0, 0.15, 0.3). The luminance changes on the way,
// so setLum has to follow.
Vec3 setSat(const Vec3& c, double s)
{
    const double hi = maxOf(c), lo = minOf(c);
    // Equal channels have no hue to stretch and would divide 0 by 0; black lets setLum turn them
    // into a plain grey.
    if (hi <= lo)
        return {0, 0, 0};
    Vec3 r;
    for (int i = 0; i < 3; ++i)
        r[i] = (c[i] - lo) * s / (hi - lo);
    return r;
}
// Darkens b for s below 0.5 and brightens it above; s = 0.5 returns b unchanged. For b = 0.8 and s
// = 0.4, x is 0.8 and the result 1 - 0.2 / 0.8 = 0.75.
double vivid(double b, double s)
{
    if (s < 0.5) {
        const double x = 2 * s;
        // At s = 0 the division has no value, so the result is fixed at 0, even for b = 1. The
        // upper half does the same at s = 1, where the result is 1 even for b = 0.
        return x == 0 ? 0 : std::max(1 - (1 - b) / x, 0.0);
    }
    const double x = 2 * (s - 0.5);
    return x == 1 ? 1 : std::min(b / (1 - x), 1.0);
}
// Formulas that treat each channel alone, on colours already divided by their alpha: b is the
// backdrop, s the layer. Modes 5, 11, 24 and 25 need all three channels at once and are worked out
// in blendReference.
double channel(int mode, double b, double s)
{
    switch (mode) {
    case 0: return s;
    case 1: return std::min(b, s);
    case 2: return b * s;
    // The 1/256 floor stands in for s = 0: b = 1 still gives 1, while b = 200/255 gives a large
    // negative number that clamps to 0.
    case 3: return std::clamp(1 - (1 - b) / std::max(1.0 / 256, s), 0.0, 1.0);
    case 4: return std::max(b + s - 1, 0.0);
    case 6:
    case 10: return std::min(b + s, 1.0);
    case 7: return std::max(b, s);
    case 8: return 1 - (1 - b) * (1 - s);
    // A full layer channel gives 1 whatever the backdrop, including b = 0, where the quotient
    // would be 0 / 0.
    case 9: return s == 1 ? 1 : std::min(b / (1 - s), 1.0);
    // Modes 12 and 14 share both formulas and differ in the switch: here the backdrop picks the
    // branch, in 14 the layer does.
    case 12: return b < 0.5 ? 2 * b * s : 1 - 2 * (1 - b) * (1 - s);
    // The two halves meet at s = 0.5, where both give b.
    case 13: return s < 0.5 ? 2 * b * s + b * b * (1 - 2 * s) : std::sqrt(b) * (2 * s - 1) + 2 * b * (1 - s);
    case 14: return s < 0.5 ? 2 * s * b : 1 - 2 * (1 - s) * (1 - b);
    case 15: return s < 0.5 ? std::max(b + 2 * s - 1, 0.0) : std::min(b + 2 * (s - 0.5), 1.0);
    case 16: return vivid(b, s);
    case 17: return s < 0.5 ? std::min(2 * s, b) : std::max(2 * (s - 0.5), b);
    case 18: return vivid(b, s) < 0.5 ? 0 : 1;
    case 19: return std::abs(b - s);
    case 20: return b + s - 2 * b * s;
    case 21: return 1 - std::abs(1 - b - s);
    case 22: return std::max(b - s, 0.0);
    case 23: return std::clamp(b / std::max(s, 1.0 / 256), 0.0, 1.0);
    // Numbers outside the table, such as 26 and 27, give black; the tests use them to pin down how
    // an unknown mode draws.
    default: return 0;
    }
}

// What the blend draws for premultiplied B and F (0..1), times opacity: the adding modes the
// layer itself (the draw adds it to the target), every other mode the blend by the mode table.
Rgba blendReference(const Rgba& B, const Rgba& F, int mode, double opacity)
{
    // The backdrop plays no part here because the target does the adding. drawInto clears the
    // target to transparent, so the sum read back is the layer itself.
    if (mode == 6 || mode == 10)
        return {F[0] * opacity, F[1] * opacity, F[2] * opacity, F[3] * opacity};
    Vec3 base, top;
    for (int i = 0; i < 3; ++i) {
        // Undoes the premultiplication. The smallest non-zero 8-bit alpha, 1/255, is above the
        // 1/256 floor, so the floor only matters for alpha 0, where a zero colour then stays 0.
        base[i] = B[i] / std::max(1.0 / 256, B[3]);
        top[i] = F[i] / std::max(1.0 / 256, F[3]);
    }
    // With alphas in 0..1 this equals F[3]: the result covers what the layer covers, and the
    // backdrop's own coverage is not added.
    const double a = std::max(F[3], B[3] * F[3]);
    Vec3 result;
    // Modes 5 and 11 take one whole colour by luminance instead of mixing channels from both. On a
    // tie mode 5 keeps the backdrop and mode 11 the layer.
    if (mode == 5)
        result = lum(base) > lum(top) ? top : base;
    else if (mode == 11)
        result = lum(base) > lum(top) ? base : top;
    else if (mode == 24 || mode == 25) {
        // Mode 24 takes the hue from the layer and the saturation from the backdrop; mode 25 swaps
        // the two. Both end with the backdrop's luminance.
        const Vec3 mixed = mode == 24 ? setLum(setSat(top, maxOf(base) - minOf(base)), lum(base))
                                      : setLum(setSat(base, maxOf(top) - minOf(top)), lum(base));
        // These two modes already fade towards the backdrop by the layer's alpha here, besides the
        // weighting by a that every mode gets below.
        for (int i = 0; i < 3; ++i)
            result[i] = base[i] * (1 - F[3]) + mixed[i] * F[3];
    } else {
        for (int i = 0; i < 3; ++i)
            result[i] = channel(mode, base[i], top[i]);
    }
    // The backdrop's alpha decides how far the mode takes effect: at 0 the layer stays as it is.
    // With backdrop (100, 50, 25, 128), layer (120, 60, 200, 255) and mode 2, red is 0.471 +
    // (0.368 - 0.471) * 0.502 = 0.419, stored as 107. Multiplying by a premultiplies the result
    // again.
    Rgba out;
    for (int i = 0; i < 3; ++i)
        out[i] = (top[i] + (result[i] - top[i]) * B[3]) * a * opacity;
    out[3] = a * opacity;
    return out;
}

Rgba unit(const int c[4])
{
    return {c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, c[3] / 255.0};
}

// Gives each test two inputs and a target of W by H. The pointers stay null when the base set-up
// fails or skips.
class PassTest : public tqtest::GLTest {
protected:
    void SetUp() override
    {
        tqtest::GLTest::SetUp();
        // A fatal failure or a skip only returns from the base SetUp, so it has to be checked here
        // before framebuffers are created.
        if (HasFatalFailure() || IsSkipped())
            return;
        source = makeFbo(W, H);
        source2 = makeFbo(W, H);
        target = makeFbo(W, H);
    }
    void TearDown() override
    {
        // The framebuffers go before the base class tears down, since GL objects must be deleted
        // while their context still exists. Resetting is harmless if SetUp returned early.
        source.reset();
        source2.reset();
        target.reset();
        tqtest::GLTest::TearDown();
    }
    // Runs one draw on a transparent target and returns the pixels. Starting from zero means the
    // picture holds only what the draw wrote; a test that needs other contents underneath binds
    // the target itself.
    QImage drawInto(const std::function<void()>& draw)
    {
        clearFbo(target.get(), 0, 0, 0, 0);
        bindForDraw(target.get());
        draw();
        target->release();
        return tqtest::readFramebuffer(target.get());
    }
    // Left half one premultiplied colour, right half another.
    static QImage halves(QRgb left, QRgb right)
    {
        QImage img(W, H, QImage::Format_RGBA8888);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                img.setPixel(x, y, x < W / 2 ? left : right);
        // Only the format label changes. A conversion would multiply colour by alpha, turning (40,
        // 20, 10, 128) into about (20, 10, 5, 128) and wiping the red from (255, 0, 0, 0), which
        // the mask test needs.
        img.reinterpretAsFormat(QImage::Format_RGBA8888_Premultiplied); // values as given
        return img;
    }
    const QRect full{0, 0, W, H};
    const QMatrix4x4 matrix = LibEffect::pixelMatrix(W, H);
    std::unique_ptr<GLFramebufferObject> source, source2, target;
};

} // namespace

TEST_F(PassTest, BlendModesMatchTheirFormulas)
{
    Blend blend(nullptr, "System", "Blend");
    ASSERT_TRUE(blend.initialize());
    struct Pair {
        int backdrop[4];
        int layer[4];
    } pairs[] = {
        {{200, 100, 50, 255}, {60, 180, 240, 255}},
        {{30, 220, 90, 255}, {210, 40, 160, 255}},
        {{100, 50, 25, 128}, {120, 60, 200, 255}},
        {{180, 170, 160, 255}, {64, 32, 16, 128}},
        {{0, 0, 0, 0}, {90, 150, 30, 200}},
        {{128, 128, 128, 255}, {40, 200, 100, 255}},
        {{240, 20, 90, 255}, {100, 100, 100, 255}},
        // Zero and full layer channels: Divide and the burns and dodges at their limits.
        {{200, 0, 50, 255}, {0, 90, 255, 255}},
    };
    // Runs past the last mode in the table so that 26 and 27 check the fallback too. The inputs
    // are flat colours, so one pixel in the middle stands for the picture.
    for (int mode = 0; mode <= 27; ++mode) {
        for (const Pair& p : pairs) {
            for (int opacity : {100, 50}) {
                clearFbo(source.get(), p.backdrop[0], p.backdrop[1], p.backdrop[2], p.backdrop[3]);
                clearFbo(source2.get(), p.layer[0], p.layer[1], p.layer[2], p.layer[3]);
                const QImage out =
                    drawInto([&] { blend.render(source.get(), source2.get(), full, matrix, mode, opacity); });
                const Rgba e = blendReference(unit(p.backdrop), unit(p.layer), mode, opacity / 100.0);
                QString why;
                EXPECT_TRUE(tqtest::pixelClose(out, W / 2, H / 2, qRound(e[0] * 255), qRound(e[1] * 255),
                                               qRound(e[2] * 255), qRound(e[3] * 255), 3, &why))
                    << "mode " << mode << " opacity " << opacity << " backdrop " << p.backdrop[0] << ","
                    << p.backdrop[1] << "," << p.backdrop[2] << "," << p.backdrop[3] << ": " << qPrintable(why);
            }
        }
    }
}

// Add and LinearDodge add the layer to what the target holds, colours and coverage summed and
// clamped (a painter's plus composition); the replacing draw leaves the layer's own texels.
TEST_F(PassTest, TheAddingModesSumWithTheTargetAndTheReplacingDrawTakesItsPlace)
{
    Blend blend(nullptr, "System", "Blend");
    ASSERT_TRUE(blend.initialize());
    struct Case {
        int mode;
        int opacity;
        int below[4];
        int layer[4];
        int sum[4];
    } cases[] = {
        {6, 100, {128, 128, 128, 128}, {128, 128, 128, 128}, {255, 255, 255, 255}},
        {6, 100, {100, 50, 25, 128}, {64, 32, 16, 64}, {164, 82, 41, 192}},
        {10, 100, {200, 100, 50, 255}, {60, 180, 240, 255}, {255, 255, 255, 255}},
        {6, 50, {0, 0, 0, 0}, {90, 150, 30, 200}, {45, 75, 15, 100}},
        {10, 50, {30, 60, 90, 120}, {100, 0, 100, 100}, {80, 60, 140, 170}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " at " + std::to_string(c.opacity));
        clearFbo(source.get(), c.below[0], c.below[1], c.below[2], c.below[3]);
        clearFbo(source2.get(), c.layer[0], c.layer[1], c.layer[2], c.layer[3]);
        // The target holds the same colour as the backdrop input, because the sum is formed with
        // the target. drawInto would clear it. In the second case red is 100 + 64 = 164 and alpha
        // 128 + 64 = 192.
        clearFbo(target.get(), c.below[0], c.below[1], c.below[2], c.below[3]);
        bindForDraw(target.get());
        blend.render(source.get(), source2.get(), full, matrix, c.mode, c.opacity);
        target->release();
        QString why;
        EXPECT_TRUE(tqtest::pixelClose(tqtest::readFramebuffer(target.get()), W / 2, H / 2, c.sum[0], c.sum[1],
                                       c.sum[2], c.sum[3], 1, &why))
            << qPrintable(why);
    }
    clearFbo(source2.get(), 90, 150, 30, 200);
    // An opaque target under a layer of alpha 200 tells replacing from blending: ordinary blending
    // would leave red at about 90 + 200 * 55 / 255 = 133 and alpha at 255, not 90 and 200.
    clearFbo(target.get(), 200, 100, 50, 255);
    bindForDraw(target.get());
    blend.replace(source2.get(), full, matrix);
    target->release();
    QString why;
    EXPECT_TRUE(tqtest::pixelClose(tqtest::readFramebuffer(target.get()), W / 2, H / 2, 90, 150, 30, 200, 1, &why))
        << qPrintable(why);
    // What the replacing draw leaves behind is the blending every other draw finds.
    GLint source = 0, destination = 0;
    // One and one-minus-source-alpha is source-over for premultiplied colours. Leaving blending
    // off or changed would alter whatever is drawn next.
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    glGetIntegerv(GL_BLEND_DST_RGB, &destination);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(source, GL_ONE);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
}

TEST_F(PassTest, BlendEdgeCases)
{
    Blend blend(nullptr, "System", "Blend");
    ASSERT_TRUE(blend.initialize());
    auto run = [&](int mode, const int b[4], const int f[4]) {
        clearFbo(source.get(), b[0], b[1], b[2], b[3]);
        clearFbo(source2.get(), f[0], f[1], f[2], f[3]);
        return drawInto([&] { blend.render(source.get(), source2.get(), full, matrix, mode, 100); });
    };
    const int layer[4] = {60, 120, 30, 160};
    const int clear[4] = {0, 0, 0, 0};
    const int opaque[4] = {200, 10, 90, 255};
    // A transparent backdrop shows the layer unchanged in every mode.
    for (int mode = 0; mode < Blend::ModeCount; ++mode) {
        // With backdrop alpha 0 the mode's result has weight 0, leaving the layer's colour times
        // its alpha. The adding modes get there by summing with an empty target.
        QString why;
        EXPECT_TRUE(tqtest::pixelClose(run(mode, clear, layer), 3, 3, 60, 120, 30, 160, 2, &why)) << mode << qPrintable(why);
    }
    // Add and LinearDodge agree; an unknown mode gives black with the layer's alpha.
    EXPECT_TRUE(tqtest::imagesClose(run(6, opaque, layer), run(10, opaque, layer), 0));
    QString why;
    EXPECT_TRUE(tqtest::pixelClose(run(26, opaque, layer), 3, 3, 0, 0, 0, 160, 1, &why)) << qPrintable(why);
    // Hue and saturation with a grey layer or backdrop: SetSat's equal-channels rule.
    const int grey[4] = {128, 128, 128, 255};
    // All four combinations end in a grey of the backdrop's luminance, as one side has no
    // saturation to give or no hue to stretch: 128 over the grey backdrop and 0.3 * 200 + 0.59 *
    // 10 + 0.11 * 90, about 76, over the coloured one.
    for (int mode : {24, 25}) {
        for (bool greyTop : {true, false}) {
            const int* b = greyTop ? opaque : grey;
            const int* f = greyTop ? grey : opaque;
            const Rgba e = blendReference(unit(b), unit(f), mode, 1.0);
            EXPECT_TRUE(tqtest::pixelClose(run(mode, b, f), 3, 3, qRound(e[0] * 255), qRound(e[1] * 255),
                                           qRound(e[2] * 255), 255, 3, &why))
                << mode << qPrintable(why);
        }
    }
}

TEST_F(PassTest, MaskKeepsOrClearsBySecondSource)
{
    Mask mask(nullptr, "System", "Mask");
    ASSERT_TRUE(mask.initialize());
    clearFbo(source.get(), 200, 100, 50, 255);
    // Left: opaque mask with red 0; right: transparent mask with red 255 (not premultiplied on
    // purpose, so red and alpha tell apart).
    fillFbo(source2.get(), halves(qRgba(0, 0, 0, 255), qRgba(255, 0, 0, 0)));
    struct Case {
        const char* what;
        bool alpha, invert, clearColor, flipY;
        double opacity;
        int left[4];
        int right[4];
    } cases[] = {
        {"defaults: by alpha", true, false, true, false, 100, {200, 100, 50, 255}, {0, 0, 0, 0}},
        {"inverted", true, true, true, false, 100, {0, 0, 0, 0}, {200, 100, 50, 255}},
        {"by red when clearColor is off", true, false, false, false, 100, {0, 0, 0, 0}, {200, 100, 50, 255}},
        {"by red when alpha is off", false, false, true, false, 100, {0, 0, 0, 0}, {200, 100, 50, 255}},
        {"half opacity", true, false, true, false, 50, {100, 50, 25, 128}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Copies the model part of the effect, so each case starts from the pass's default values.
        // The list is edited by position and has to be put back with setValues to count.
        EffectModel model = mask;
        QList<EffectValue> v = model.values();
        v[0].checked = c.alpha;
        v[1].checked = c.invert;
        v[2].checked = c.clearColor;
        v[3].checked = c.flipY;
        v[4].value = c.opacity;
        model.setValues(v);
        const QImage out = drawInto([&] { mask.render(target.get(), source.get(), source2.get(), full, matrix, model, 0, 0); });
        QString why;
        // x = 4 and x = 27 lie well inside their halves, away from the seam at 16 where sampling
        // could mix the two.
        EXPECT_TRUE(tqtest::pixelClose(out, 4, 9, c.left[0], c.left[1], c.left[2], c.left[3], 2, &why)) << c.what << qPrintable(why);
        EXPECT_TRUE(tqtest::pixelClose(out, 27, 9, c.right[0], c.right[1], c.right[2], c.right[3], 2, &why)) << c.what << qPrintable(why);
    }
}

TEST_F(PassTest, FillColorKeepsTheShapeAndReplacesTheColour)
{
    FillColor fill(nullptr, "System", "FillColor");
    ASSERT_TRUE(fill.initialize());
    // The halves differ in colour as well as alpha, so any source colour leaking through would
    // show. The expected values are the fill colour times source alpha times opacity: white at 50
    // % over alpha 128 gives 64.
    fillFbo(source.get(), halves(qRgba(10, 200, 30, 255), qRgba(40, 20, 10, 128)));
    struct Case {
        QColor colour;
        double opacity;
        int left[4];
        int right[4];
    } cases[] = {
        {QColor(255, 0, 0, 255), 100, {255, 0, 0, 255}, {128, 0, 0, 128}},
        {QColor(0, 0, 255, 10), 100, {0, 0, 255, 255}, {0, 0, 128, 128}}, // the colour's own alpha is not used
        {QColor(255, 255, 255, 255), 50, {128, 128, 128, 128}, {64, 64, 64, 64}},
    };
    for (const Case& c : cases) {
        EffectModel model = fill;
        QList<EffectValue> v = model.values();
        v[0].color = c.colour;
        v[1].value = c.opacity;
        model.setValues(v);
        const QImage out = drawInto([&] { fill.render(target.get(), source.get(), nullptr, full, matrix, model, 0, 0); });
        QString why;
        EXPECT_TRUE(tqtest::pixelClose(out, 4, 9, c.left[0], c.left[1], c.left[2], c.left[3], 2, &why)) << qPrintable(why);
        EXPECT_TRUE(tqtest::pixelClose(out, 27, 9, c.right[0], c.right[1], c.right[2], c.right[3], 2, &why)) << qPrintable(why);
    }
}

TEST_F(PassTest, OffsetColoursOutsideTheShiftedShape)
{
    Offset offset(nullptr, "System", "Offset");
    ASSERT_TRUE(offset.initialize());
    fillFbo(source.get(), halves(qRgba(255, 255, 255, 255), qRgba(0, 0, 0, 0)));
    struct Case {
        const char* what;
        double dx;
        int left[4];
        int right[4];
    } cases[] = {
        {"no shift: nothing under the shape, the colour elsewhere at 80 %", 0, {0, 0, 0, 0}, {204, 0, 0, 204}},
        // Shifted right by a quarter: the left quarter is outside the shifted texture.
        {"shifted right", 250, {204, 0, 0, 204}, {204, 0, 0, 204}},
    };
    // The 80 % comes from the default values, which the cases leave alone: 255 * 0.8 = 204. A
    // shift of 250 moves the picture 8 of its 32 pixels, so x = 29 reads the clear source at 21,
    // and x = 2 falls outside the source.
    for (const Case& c : cases) {
        EffectModel model = offset;
        QList<EffectValue> v = model.values();
        v[0].color = QColor(255, 0, 0, 255);
        v[1].value = c.dx;
        model.setValues(v);
        const QImage out = drawInto([&] { offset.render(target.get(), source.get(), nullptr, full, matrix, model, 0, 0); });
        QString why;
        EXPECT_TRUE(tqtest::pixelClose(out, 2, 9, c.left[0], c.left[1], c.left[2], c.left[3], 2, &why)) << c.what << qPrintable(why);
        EXPECT_TRUE(tqtest::pixelClose(out, 29, 9, c.right[0], c.right[1], c.right[2], c.right[3], 2, &why)) << c.what << qPrintable(why);
    }
    // Shifted by a quarter, the shape now covers x in [8, 24): clear there.
    EffectModel model = offset;
    QList<EffectValue> v = model.values();
    v[1].value = 250;
    model.setValues(v);
    const QImage out = drawInto([&] { offset.render(target.get(), source.get(), nullptr, full, matrix, model, 0, 0); });
    // Pixel 12 reads the opaque source at x = 4, so no colour may appear. Only alpha is checked,
    // which is why the colour can stay at its default.
    EXPECT_EQ(qAlpha(out.pixel(12, 9)), 0);
}

TEST_F(PassTest, FlipAndTransformMirror)
{
    Flip flip(nullptr, "System", "Flip");
    ASSERT_TRUE(flip.initialize());
    Transform transform;
    ASSERT_TRUE(transform.initialize(nullptr));
    // Red grows with x and green with y, up to 248 and 238 without overflowing a byte, so every
    // pixel is different and a wrong or missing mirror on either axis shows.
    QImage picture(W, H, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            picture.setPixel(x, y, qRgba(x * 8, y * 14, 77, 255));
    fillFbo(source.get(), picture);
    for (bool fx : {false, true}) {
        for (bool fy : {false, true}) {
            const QImage expected = picture.mirrored(fx, fy);
            EffectModel model = flip;
            QList<EffectValue> v = model.values();
            v[0].checked = fx;
            v[1].checked = fy;
            model.setValues(v);
            QString why;
            const QImage flipped =
                drawInto([&] { flip.render(target.get(), source.get(), nullptr, full, matrix, model, 0, 0); });
            EXPECT_TRUE(tqtest::imagesClose(flipped, expected, 1, &why)) << fx << fy << qPrintable(why);
            const QImage moved = drawInto([&] {
                transform.render(source.get(), nullptr, full, full, matrix, fx, fy);
                // The test releases the program itself, inside the callback, so it is no longer
                // bound when drawInto reads the target.
                transform.shader()->program()->release();
            });
            EXPECT_TRUE(tqtest::imagesClose(moved, expected, 1, &why)) << fx << fy << qPrintable(why);
        }
    }
}

TEST_F(PassTest, TransformCopiesASourceRectangleToATargetRectangle)
{
    Transform transform;
    ASSERT_TRUE(transform.initialize(nullptr));
    fillFbo(source.get(), halves(qRgba(255, 0, 0, 255), qRgba(0, 0, 255, 255)));
    // The right half of the source drawn over the left half of the target.
    const QImage out = drawInto([&] {
        // A QRect built from two points includes both corners, so (16, 0) to (31, 17) is 16 by 18
        // pixels, exactly one half.
        transform.render(source.get(), nullptr, QRect(QPoint(16, 0), QPoint(31, 17)), QRect(QPoint(0, 0), QPoint(15, 17)),
                         matrix, false, false);
        transform.shader()->program()->release();
    });
    QString why;
    EXPECT_TRUE(tqtest::pixelClose(out, 5, 9, 0, 0, 255, 255, 1, &why)) << qPrintable(why);
    // Tolerance 0: outside the target rectangle the cleared pixels must not be touched at all.
    EXPECT_TRUE(tqtest::pixelClose(out, 25, 9, 0, 0, 0, 0, 0, &why)) << qPrintable(why);
}

TEST_F(PassTest, UnregisteredFeatherDrawsACentredSpot)
{
    Feather feather(nullptr, "System", "Feather");
    ASSERT_TRUE(feather.initialize());
    EXPECT_TRUE(feather.values().isEmpty());
    // Both inputs are null because the spot is computed from position alone, and the effect serves
    // as its own model as it has no values to set.
    const QImage out = drawInto([&] { feather.render(target.get(), nullptr, nullptr, full, matrix, feather, 0, 0); });
    auto smooth = [](double e0, double e1, double x) {
        const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
        return t * t * (3 - 2 * t);
    };
    // The points run from the middle of the spot through its soft rim to two opposite corners,
    // which must be opaque black.
    for (const QPoint& p : {QPoint(16, 9), QPoint(17, 9), QPoint(18, 10), QPoint(20, 9), QPoint(0, 0), QPoint(31, 17)}) {
        // GL rows run bottom-up; the picture is read top-down.
        const double u = (p.x() + 0.5) / W, v = (H - 1 - p.y() + 0.5) / H;
        // Distance is measured in 0..1 coordinates, so the spot is an ellipse in pixels, reaching
        // 4.8 across and 2.7 down. At (16, 9) the distance is about 0.032, the smooth step 0.116
        // and the expected grey 225.
        const int expected = qRound((1.0 - smooth(0.0, 0.15, std::hypot(u - 0.5, v - 0.5))) * 255);
        QString why;
        EXPECT_TRUE(tqtest::pixelClose(out, p.x(), p.y(), expected, expected, expected, 255, 2, &why)) << qPrintable(why);
    }
}
