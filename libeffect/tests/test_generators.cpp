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
        const double brightness = 1 - std::pow(std::abs(y), 0.2);
        r += brightness * (0.5 * offset + 0.5) / 10;
        g += brightness / 10;
        b += brightness * (1.5 - 0.5 * offset) / 10;
    }
    auto q = [opacity](double v) { return int(std::lround(qBound(0.0, v, 1.0) * opacity * 255)); };
    return QColor(q(r), q(g), q(b), int(std::lround(opacity * 255)));
}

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
    const Case cases[] = {{0.0, 100}, {1.3, 100}, {4.0, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "time " << c.time << " opacity " << c.opacity);
        RenderSetup setup;
        setup.time = float(c.time);
        const QImage out = render(effect.get(), solid(9, 9, 9), withNumber(ownModel(effect.get()), 0, c.opacity), setup);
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

TEST_F(GeneratorTest, LazerAddsItsGlowToTheTarget)
{
    auto effect = create("Lazer");
    ASSERT_TRUE(effect);
    RenderSetup setup;
    setup.time = 0.7f;
    setup.clear = QColor(64, 64, 64, 255);
    const QImage out = render(effect.get(), solid(0, 0, 0), ownModel(effect.get()), setup);
    const double w = std::abs(std::sin(0.7)) + 0.3;
    int checked = 0;
    for (int y = 1; y < kHeight; y += 6) {
        for (int x = 2; x < kWidth; x += 9) {
            const QPointF uv = pixelUv(x, y);
            const double px = 2 * uv.x() - 1, py = 2 * uv.y() - 1;
            const double d = std::abs(-(-0.70710678 * px + 0.70710678 * py));
            if (d < 0.05)
                continue; // the centre line saturates
            const double k = 0.25 * w / d * (std::sqrt(2.0) - std::hypot(px, py)) * 2;
            auto add = [&](double base, double factor) {
                return int(std::min(255.0, std::lround(64 + std::max(0.0, factor * k) * 0.05 * 255) * 1.0));
            };
            QString why;
            EXPECT_TRUE(tqtest::pixelClose(out, x, y, add(64, 1.75), add(64, 0.2), add(64, 3.0), 255, 3, &why))
                << why.toStdString();
            ++checked;
        }
    }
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
        RenderSetup at9 = at1;
        at9.time = 9.0f;
        const QImage a = render(effect.get(), solid(0, 0, 0), ownModel(effect.get()), at1);
        const QImage b = render(effect.get(), solid(0, 0, 0), ownModel(effect.get()), at1);
        const QImage later = render(effect.get(), solid(0, 0, 0), ownModel(effect.get()), at9);
        expectNoGLError(c.className);
        EXPECT_FALSE(uniform(a)) << "draws a pattern";
        EXPECT_TRUE(tqtest::imagesClose(a, b, 0)) << "same time, same picture";
        if (c.animated)
            EXPECT_FALSE(tqtest::imagesClose(a, later, 0)) << "the picture moves with time";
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
        EXPECT_TRUE(tqtest::imagesClose(full, half, 0));
    }
}

TEST_F(GeneratorTest, LinearGradientRendersWithoutError)
{
    auto effect = create("LinearGreadient");
    ASSERT_TRUE(effect);
    auto source = effecttest::makeFbo(kWidth, kHeight);
    auto mask = effecttest::makeFbo(kWidth, kHeight);
    auto target = effecttest::makeFbo(kWidth, kHeight);
    effecttest::clearFbo(source.get(), 255, 0, 0, 255);
    effecttest::clearFbo(mask.get(), 255, 255, 255, 255);
    effecttest::clearFbo(target.get(), 0, 0, 0, 0);
    effecttest::bindForDraw(target.get());
    effect->render(target.get(), source.get(), mask.get(), QRect(0, 0, kWidth, kHeight),
                   LibEffect::pixelMatrix(kWidth, kHeight), ownModel(effect.get()), 0, 0);
    target->release();
    expectNoGLError("linear gradient");
}
