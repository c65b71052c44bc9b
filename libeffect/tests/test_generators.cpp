// Generator effects: the wave pattern and the laser glow against CPU evaluations, opacity,
// determinism in time, and that every generator draws.

#include "libeffect/tests/CoordinateMapping.h"

using namespace familytest;

namespace {

class GeneratorTest : public tqtest::GLTest {};

QColor waveAt(const QPointF& uv, double time, double opacity)
{
    double r = 0, g = 0, b = 0;
    for (int i = 0; i < 10; ++i) {
        const double offset = i / 10.0;
        const double t = time + 2 * offset * offset;
        const double y = uv.y() - 0.5 + std::sin(9 * uv.x() + t) * 0.2 * std::sin(0.8 * t);
        // Brightness is 1 on the curve, where y is 0, and drops steeply beside it: a distance of
        // 0.1 leaves about 0.37.
        const double brightness = 1 - std::pow(std::abs(y), 0.2);
        r += brightness * (0.5 * offset + 0.5) / 10;
        g += brightness / 10;
        b += brightness * (1.5 - 0.5 * offset) / 10;
    }
    // Limits the colour first and then scales it by opacity, which gives premultiplied output. At
    // opacity 0.5 a full channel becomes 128, and so does alpha.
    auto q = [opacity](double v) { return int(std::lround(qBound(0.0, v, 1.0) * opacity * 255)); };
    return QColor(q(r), q(g), q(b), int(std::lround(opacity * 255)));
}

double smoothS(double a, double b, double x)
{
    const double t = qBound(0.0, (x - a) / (b - a), 1.0);
    return t * t * (3 - 2 * t);
}

QColor backgroundAt(int x, int y, double time)
{
    // window coordinates: fragment centre, bottom-up
    const double fx = x + 0.5, fy = (kHeight - 1 - y) + 0.5;
    const double qx = fx / kWidth, qy = fy / kHeight;
    const double c = std::hypot(qx - 0.5, qy - 0.5);
    const double len = std::hypot(3 * qx, 3 * qy);
    // The factor 300 turns the sine into bands with hard edges. Above 1/300 the result is 1.0,
    // below 0.003 it is 0.9, and little lies in between. qBound takes minimum, value, maximum in
    // that order.
    const double r = qBound(0.9, 300 * std::sin(0.045 * fy * (std::sin(1.2 * len + 0.015 * time) / 2) + 0.1 * time), 1.0);
    // Darkens towards the edges by distance from the centre: full brightness up to 0.3, and about
    // 0.31 in the corners, where the distance is close to 0.707.
    const double v = qBound(0.0, smoothS(0.95, 0.3, c), 1.0);
    auto q = [](double s) { return int(std::lround(qBound(0.0, s, 1.0) * 255)); };
    return QColor(q(r * v * 64 / 255), q(r * v * 90 / 255), q(r * v * 118 / 255), 255);
}

// CPU version of the water pattern: eight rounds move a point and add up how close it comes to
// bright lines. The final fourth power makes the value positive even where the subtraction before
// it goes below zero.
QColor waterAt(const QPointF& uv, double time)
{
    const double px = 3 * uv.x() - 15, py = 3 * uv.y() - 15;
    double qx = px, qy = py, c = 1;
    for (int n = 0; n < 8; ++n) {
        // The factor grows with n: -2 in the first round, 0 for n = 2 and 0.625 in the last. Early
        // rounds thus run backwards in time and the third stands still.
        const double t = time / 5 * (1 - 3.0 / (n + 1));
        // Both new coordinates are computed from the old pair before either is assigned. Writing
        // qx directly would feed the new value into the formula for y.
        const double nx = px + std::cos(t - qx) + std::sin(t + qy);
        const double ny = py + std::sin(t - qy) + std::cos(t + qx);
        qx = nx;
        qy = ny;
        const double l = std::hypot(px / (2 * std::sin(qx + t) / 0.05), py / (std::cos(qy + t) / 0.05));
        // The lower limit keeps a length of zero from dividing by zero.
        c += 1 / std::max(l, 1e-6);
    }
    c /= 8;
    c = 1.5 - std::sqrt(std::pow(c, 3.0));
    const double c4 = c * c * c * c;
    auto q = [](double s) { return int(std::lround(qBound(0.0, s, 1.0) * 255)); };
    return QColor(q(0.3 * c4), q(0.5 * c4), q(0.925 * c4), 255);
}

// CPU version of the second wave: six lines, three by two, whose brightness is summed and then
// tinted.
QColor wave2At(const QPointF& uv, double time)
{
    const double x = uv.x(), y = uv.y(), T = 10 * time;
    double sum = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            const double yy = y + 0.30 * std::sin(2.0 * x + (1.5 * i + j) * 0.2 + 0.050 * T)
                + 0.300 * std::cos(6.350 * x + (i + j) * 0.2 + 0.050 * T * j)
                + 0.024 * std::sin(12.35 * x + (i + 4 * j) * 0.8 + 0.034 * T * (8 * j)) + 0.5;
            // A line lies where yy is 1 and adds 1 there. The distance is multiplied by 5 and
            // limited to 1, so from 0.2 away the line adds nothing.
            sum += 1 - std::pow(qBound(0.0, 5 * std::abs(1 - yy), 1.0), 0.25);
        }
    // Swings between 0 and 0.9 and blends two colour pairs, each of which already runs from left
    // to right with x.
    const double k = 0.45 * (std::sin(0.02 * T) + 1);
    auto mix = [](double a, double b, double t) { return a + (b - a) * t; };
    const double o[3] = {1.4, 0.8, 0.4}, bl[3] = {0.5, 0.9, 1.3}, g[3] = {0.9, 1.4, 0.4}, r[3] = {1.8, 0.4, 0.3};
    int out[3];
    for (int ch = 0; ch < 3; ++ch)
        out[ch] = int(std::lround(qBound(0.0, sum * mix(mix(o[ch], bl[ch], x), mix(g[ch], r[ch], x), k) * 0.9, 1.0) * 255));
    return QColor(out[0], out[1], out[2], 255);
}

// Exact comparison with the first pixel, so the image must not be empty. The tests use it negated:
// a plain fill does not count as a drawn pattern.
bool uniform(const QImage& img)
{
    const QRgb first = img.pixel(0, 0);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != first)
                return false;
    return true;
}

} // namespace

TEST_F(GeneratorTest, ParameterTablesMatchTheDocumentedDefinitions)
{
    // The six generators in the loop have Opacity as their sole parameter, which is why the tests
    // below can set it through index 0.
    QVector<EffectRow> rows;
    for (const char* name : {"Wave", "Wave2", "Space", "WaterTurbulence", "Lazer", "Background"})
        rows.append({name, {number("Opacity", 0, 100, 100)}, 1.0, false});
    rows.append({"StarNest", {number("Width", 0, 100, 8), number("Height", 0, 100, 8)}, 1.0, false});
    rows.append({"LinearGreadient",
                 {toggle("invert", false), toggle("clearColor", true), toggle("flipY", false),
                  number("opacity", 0, 100, 100)},
                 1.0, false});
    for (const EffectRow& row : rows)
        expectParameters(row);
}

TEST_F(GeneratorTest, WaveMatchesItsFormula)
{
    auto effect = create("Wave");
    ASSERT_TRUE(effect);
    struct Case {
        double time;
        double opacity;
    };
    // Opacity is a percentage in the model but a fraction in waveAt, hence the division by 100
    // further down. At time 0 the first layer is a flat line, since its amplitude sin(0.8 * t) is
    // 0.
    const Case cases[] = {{0.0, 100}, {1.3, 100}, {4.0, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "time " << c.time << " opacity " << c.opacity);
        RenderSetup setup;
        setup.time = float(c.time);
        // The reference takes no account of the grey source picture, so the wave has to cover it.
        const QImage out = render(effect.get(), solid(9, 9, 9), withNumber(ownModel(effect.get()), 0, c.opacity), setup);
        // Samples a coarse grid. The uneven steps of 7 and 11 spread the points over the frame
        // without comparing every pixel.
        for (int y = 2; y < kHeight; y += 7) {
            for (int x = 3; x < kWidth; x += 11) {
                const QColor e = waveAt(pixelUv(x, y), c.time, c.opacity / 100.0);
                QString why;
                EXPECT_TRUE(tqtest::pixelClose(out, x, y, e.red(), e.green(), e.blue(), e.alpha(), 3, &why))
                    << why.toStdString();
            }
        }
    }
}

TEST_F(GeneratorTest, BackdropWaterAndWave2MatchTheirFormulas)
{
    struct Case {
        const char* className;
        double time;
        // A common signature for the references: backgroundAt works on pixel positions, while the
        // other two need the coordinates that pixelUv gives.
        std::function<QColor(int, int, double)> reference;
        int tolerance;
    };
    const Case cases[] = {
        {"Background", 3.0, [](int x, int y, double t) { return backgroundAt(x, y, t); }, 3},
        {"Background", 40.0, [](int x, int y, double t) { return backgroundAt(x, y, t); }, 3},
        {"WaterTurbulence", 2.0, [](int x, int y, double t) { return waterAt(pixelUv(x, y), t); }, 4},
        {"Wave2", 0.5, [](int x, int y, double t) { return wave2At(pixelUv(x, y), t); }, 3},
        {"Wave2", 7.0, [](int x, int y, double t) { return wave2At(pixelUv(x, y), t); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.className << " at " << c.time);
        auto effect = create(c.className);
        ASSERT_TRUE(effect);
        RenderSetup setup;
        setup.time = float(c.time);
        const QImage out = render(effect.get(), solid(0, 0, 0), ownModel(effect.get()), setup);
        // Mismatches are counted instead of failing at once, because the limit below is a share of
        // the samples. The integer division allows 5 misses for 100 samples and none for fewer
        // than 20.
        int off = 0, total = 0;
        QString first;
        for (int y = 2; y < kHeight; y += 7)
            for (int x = 3; x < kWidth; x += 11) {
                ++total;
                const QColor e = c.reference(x, y, c.time);
                QString why;
                if (!tqtest::pixelClose(out, x, y, e.red(), e.green(), e.blue(), e.alpha(), c.tolerance, &why)) {
                    ++off;
                    // Keeps the first mismatch for the message, as later ones would hide where the
                    // trouble starts.
                    if (first.isEmpty())
                        first = why;
                }
            }
        // The banded and caustic patterns are steep in places: a few samples may land on the
        // other side of an edge in single precision.
        EXPECT_LE(off, total / 20) << off << " of " << total << ", first: " << first.toStdString();
    }
}

TEST_F(GeneratorTest, LazerAddsItsGlowToTheTarget)
{
    auto effect = create("Lazer");
    ASSERT_TRUE(effect);
    RenderSetup setup;
    setup.time = 0.7f;
    // A grey background leaves room for the glow to brighten it. On black, replacing the target
    // could not be told from adding to it.
    setup.clear = QColor(64, 64, 64, 255);
    const QImage out = render(effect.get(), solid(0, 0, 0), ownModel(effect.get()), setup);
    // The beam width pulses between 0.3 and 1.3 with time; at 0.7 it is about 0.94.
    const double w = std::abs(std::sin(0.7)) + 0.3;
    int checked = 0;
    for (int y = 1; y < kHeight; y += 6) {
        for (int x = 2; x < kWidth; x += 9) {
            const QPointF uv = pixelUv(x, y);
            const double px = 2 * uv.x() - 1, py = 2 * uv.y() - 1;
            // Distance from the diagonal where px equals py, in coordinates from -1 to 1. It is
            // the divisor of the glow, so samples near the line are left out below.
            const double d = std::abs(-(-0.70710678 * px + 0.70710678 * py));
            if (d < 0.05)
                continue; // the centre line saturates
            // The last factor falls with distance from the centre and reaches 0 in the corners,
            // where the hypotenuse is the square root of 2.
            const double k = 0.25 * w / d * (std::sqrt(2.0) - std::hypot(px, py)) * 2;
            // Adds the glow to the grey of 64 and stops at 255. For k = 1 the factors 1.75, 0.2
            // and 3.0 give 86, 67 and 102.
            auto add = [&](double base, double factor) {
                return int(std::min(255.0, std::lround(64 + std::max(0.0, factor * k) * 0.05 * 255) * 1.0));
            };
            QString why;
            EXPECT_TRUE(tqtest::pixelClose(out, x, y, add(64, 1.75), add(64, 0.2), add(64, 3.0), 255, 3, &why))
                << why.toStdString();
            ++checked;
        }
    }
    // Guards against a test that passes because nearly every sample was skipped as too close to
    // the line.
    EXPECT_GT(checked, 100);
}

TEST_F(GeneratorTest, EveryGeneratorDrawsAndDependsOnlyOnTime)
{
    struct Case {
        const char* className;
        bool animated;
    };
    const Case cases[] = {{"Wave", true},       {"Wave2", true},      {"Space", true},   {"WaterTurbulence", true},
                          {"Lazer", true},      {"Background", true}, {"StarNest", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        auto effect = create(c.className);
        ASSERT_TRUE(effect);
        RenderSetup at1;
        at1.time = 1.0f;
        at1.clear = QColor(0, 0, 0, 255);
        // Copied from at1, so the two setups differ in time alone.
        RenderSetup at9 = at1;
        at9.time = 9.0f;
        const QImage a = render(effect.get(), solid(0, 0, 0), ownModel(effect.get()), at1);
        // Renders again with the same instance and time. An exact match shows that no counter or
        // clock inside the effect influences the picture.
        const QImage b = render(effect.get(), solid(0, 0, 0), ownModel(effect.get()), at1);
        const QImage later = render(effect.get(), solid(0, 0, 0), ownModel(effect.get()), at9);
        expectNoGLError(c.className);
        EXPECT_FALSE(uniform(a)) << "draws a pattern";
        EXPECT_TRUE(tqtest::imagesClose(a, b, 0)) << "same time, same picture";
        if (c.animated) {
            EXPECT_FALSE(tqtest::imagesClose(a, later, 0)) << "the picture moves with time";
        }
    }
}

TEST_F(GeneratorTest, OnlyWaveHonoursOpacity)
{
    for (const char* name : {"Wave2", "WaterTurbulence", "Background"}) {
        SCOPED_TRACE(name);
        auto effect = create(name);
        ASSERT_TRUE(effect);
        const QImage full = render(effect.get(), solid(0, 0, 0), ownModel(effect.get()));
        const QImage half = render(effect.get(), solid(0, 0, 0), withNumber(ownModel(effect.get()), 0, 50));
        // Halving the opacity must leave these pictures identical to the last bit, although the
        // effects do offer the parameter.
        EXPECT_TRUE(tqtest::imagesClose(full, half, 0));
    }
}

TEST_F(GeneratorTest, LinearGradientRendersWithoutError)
{
    auto effect = create("LinearGreadient");
    ASSERT_TRUE(effect);
    // Calls the effect directly, with framebuffers of its own, because it is to receive a mask as
    // well as a source.
    auto source = effecttest::makeFbo(kWidth, kHeight);
    auto mask = effecttest::makeFbo(kWidth, kHeight);
    auto target = effecttest::makeFbo(kWidth, kHeight);
    effecttest::clearFbo(source.get(), 255, 0, 0, 255);
    effecttest::clearFbo(mask.get(), 255, 255, 255, 255);
    effecttest::clearFbo(target.get(), 0, 0, 0, 0);
    // Bound after the three clears, directly before drawing, so that clearing another framebuffer
    // cannot change where the effect draws.
    effecttest::bindForDraw(target.get());
    effect->render(target.get(), source.get(), mask.get(), QRect(0, 0, kWidth, kHeight),
                   LibEffect::pixelMatrix(kWidth, kHeight), ownModel(effect.get()), 0, 0);
    target->release();
    // The absence of a GL error is what is tested here; the pixels are not compared.
    expectNoGLError("linear gradient");
}
