// Colour-correction effects: parameter tables, neutral settings, and each formula against a CPU
// evaluation at every pixel of a colour ramp.

#include "libeffect/tests/FamilyTestSupport.h"

#include <QtMath>
#include <algorithm>
#include <functional>

using namespace familytest;

namespace {

struct Rgba {
    double r, g, b, a; // 0..1, premultiplied
};

Rgba pixelOf(const QImage& img, int x, int y)
{
    const QColor c = img.pixelColor(x, y);
    return Rgba{c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0, c.alpha() / 255.0};
}

using Reference = std::function<Rgba(const Rgba&)>;

// Compares the render with the reference at every pixel (tolerance on the 0..255 scale).
void expectMatches(const QImage& out, const QImage& in, const Reference& reference, int tolerance)
{
    // Stops both loops after five bad pixels, so that a wrong formula does not fill the log with
    // one failure per pixel.
    int failures = 0;
    for (int y = 0; y < in.height() && failures < 5; ++y) {
        for (int x = 0; x < in.width() && failures < 5; ++x) {
            const Rgba e = reference(pixelOf(in, x, y));
            // Clamps and rounds the way an 8-bit framebuffer stores a channel, so a reference may
            // return values outside 0 to 1: a doubled 0.8 gives 1.6 and is expected as 255.
            auto q = [](double v) { return int(std::lround(qBound(0.0, v, 1.0) * 255.0)); };
            QString why;
            if (!tqtest::pixelClose(out, x, y, q(e.r), q(e.g), q(e.b), q(e.a), tolerance, &why)) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << why.toStdString();
                ++failures;
            }
        }
    }
}

Rgba unpremultiply(const Rgba& c)
{
    // The floor only matters at alpha 0, where it avoids dividing by zero. The smallest other
    // 8-bit alpha is 1/255, just above 1/256, so it is used unchanged.
    const double d = std::max(1.0 / 256.0, c.a);
    return Rgba{c.r / d, c.g / d, c.b / d, c.a};
}

Rgba premultiply(const Rgba& c)
{
    return Rgba{c.r * c.a, c.g * c.a, c.b * c.a, c.a};
}

// Gives degrees from -60 up to, but not including, 300, and does not wrap them into 0 to 360.
// Magenta (1, 0, 1) takes the red branch: (0 - 1) / 1 = -1, so -60, which stands for 300. A caller
// has to compare with a full turn added or taken away as well.
double hueDegrees(const Rgba& c)
{
    const double mx = std::max({c.r, c.g, c.b});
    const double mn = std::min({c.r, c.g, c.b});
    const double d = mx - mn;
    if (d <= 0)
        return 0;
    double h = 0;
    // The second condition in these three tests settles ties so that exactly one branch runs.
    // Yellow (1, 1, 0) fails here because green is also the maximum, and the green branch gives 2
    // + (0 - 1) / 1 = 1, so 60 degrees.
    if (c.r == mx && c.g != mx)
        h += (c.g - c.b) / d;
    if (c.g == mx && c.b != mx)
        h += 2 + (c.b - c.r) / d;
    if (c.b == mx && c.r != mx)
        h += 4 + (c.r - c.g) / d;
    return 60 * h;
}

class ColorCorrectionTest : public tqtest::GLTest {};

} // namespace

TEST_F(ColorCorrectionTest, ParameterTablesMatchTheDocumentedDefinitions)
{
    // The position of a parameter matters as much as its range: the tests below set values by
    // index through withNumber, so index 2 of Levels has to be Gamma and index 4 Output White.
    const QVector<EffectRow> rows = {
        {"BrightnessContrast", {number("Brightness", -100, 100, 0), number("Contrast", -100, 100, 0)}, 1.0, false},
        {"Colorize", {colour("Color", qRgba(0, 0, 0, 255)), number("Strength", 0, 100, 80)}, 1.0, false},
        {"Levels",
         {number("Input Black", 0, 255, 0), number("Input White", 0, 255, 255), number("Gamma", 0, 300, 100),
          number("Output Black", 0, 255, 0), number("Output White", 0, 255, 255)},
         1.0, false},
        {"HueSaturation", {number("Hue", -100, 100, 0), number("Saturation", -100, 100, 0)}, 1.0, false},
        {"Exposure", {number("Exposure", -100, 100, 0)}, 1.0, false},
        {"Sepia", {number("Intensity", 0, 100, 60)}, 1.0, false},
        {"WhiteBalance", {number("Temperature", 0, 100, 0), number("Tint", 0, 100, 0)}, 1.0, false},
        {"Isolate", {number("Hue", 0, 100, 50), number("Width", 0, 100, 50)}, 1.0, false},
        {"Desaturation", {number("Desaturation", 0, 100, 80)}, 1.0, false},
        {"Invert", {}, 1.0, false},
        {"Gamma", {number("Gamma", 0, 200, 100)}, 1.0, false},
    };
    for (const EffectRow& row : rows)
        expectParameters(row);
}

TEST_F(ColorCorrectionTest, NeutralSettingsLeaveThePictureUnchanged)
{
    struct Case {
        const char* className;
        std::function<EffectModel(const EffectModel&)> settings;
    };
    // Four of the effects are neutral with their own defaults, while Desaturation and Colorize
    // default to 80 and are set to 0. Exposure and WhiteBalance do not belong here: even at their
    // defaults they multiply the colour by alpha once more, as the references in the next test
    // show.
    const Case cases[] = {
        {"BrightnessContrast", [](const EffectModel& m) { return m; }},
        {"HueSaturation", [](const EffectModel& m) { return m; }},
        {"Levels", [](const EffectModel& m) { return m; }},
        {"Desaturation", [](const EffectModel& m) { return withNumber(m, 0, 0); }},
        {"Colorize", [](const EffectModel& m) { return withNumber(m, 1, 0); }},
        {"Gamma", [](const EffectModel& m) { return m; }},
    };
    // HueSaturation turns near-grey pixels (channels within 1/256) into their lightness grey,
    // which moves them by at most one step.
    const QImage in = colourRamp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        auto effect = create(c.className);
        ASSERT_TRUE(effect);
        const QImage out = render(effect.get(), in, c.settings(ownModel(effect.get())));
        QString why;
        EXPECT_TRUE(tqtest::imagesClose(out, in, 1, &why)) << why.toStdString();
        expectNoGLError(c.className);
    }
}

TEST_F(ColorCorrectionTest, FormulasAgreeWithCpuReferences)
{
    struct Case {
        const char* label;
        const char* className;
        std::function<EffectModel(const EffectModel&)> settings;
        Reference reference;
        // A tolerance of 255 would accept anything, so it is used as a mark: such a case is judged
        // by counting the pixels that differ instead.
        int tolerance;
    };
    auto grey3 = [](const Rgba& c) { return (c.r + c.g + c.b) / 3.0; };
    // Exposure 0, 10 and -10 expect factors of 1, 2 and a half. The source is premultiplied and
    // these references multiply by alpha again, so a channel of 0.5 at alpha 0.5 comes out as 0.25
    // at exposure 0.
    const Case cases[] = {
        {"exposure 0 is rgb times alpha", "Exposure", [](const EffectModel& m) { return m; },
         [](const Rgba& c) { return Rgba{c.r * c.a, c.g * c.a, c.b * c.a, c.a}; }, 1},
        {"exposure 10 doubles", "Exposure", [](const EffectModel& m) { return withNumber(m, 0, 10); },
         [](const Rgba& c) { return Rgba{2 * c.r * c.a, 2 * c.g * c.a, 2 * c.b * c.a, c.a}; }, 1},
        {"exposure -10 halves", "Exposure", [](const EffectModel& m) { return withNumber(m, 0, -10); },
         [](const Rgba& c) { return Rgba{c.r * c.a / 2, c.g * c.a / 2, c.b * c.a / 2, c.a}; }, 1},
        {"sepia 0 is the average grey", "Sepia", [](const EffectModel& m) { return withNumber(m, 0, 0); },
         [grey3](const Rgba& c) { return Rgba{grey3(c), grey3(c), grey3(c), c.a}; }, 1},
        {"invert", "Invert", [](const EffectModel& m) { return m; },
         [](const Rgba& c) { return Rgba{(1 - c.r) * c.a, (1 - c.g) * c.a, (1 - c.b) * c.a, c.a}; }, 1},
        {"colorize 100 with black is grey times alpha", "Colorize",
         [](const EffectModel& m) { return withNumber(m, 1, 100); },
         [](const Rgba& c) {
             // Three sets of luma weights occur in these references, and the weights of a set sum
             // to 1 so that white stays white. They belong to different effects and must not be
             // merged: pure green gives 0.715 here but 0.59 in isolate.
             const double g = 0.212671 * c.r + 0.715160 * c.g + 0.072169 * c.b;
             return Rgba{g * c.a, g * c.a, g * c.a, c.a};
         },
         1},
        {"white balance neutral is rgb times alpha", "WhiteBalance", [](const EffectModel& m) { return m; },
         [](const Rgba& c) { return Rgba{c.r * c.a, c.g * c.a, c.b * c.a, c.a}; }, 2},
        {"levels gamma 0 keeps only full channels", "Levels", [](const EffectModel& m) { return withNumber(m, 2, 0); },
         [](const Rgba& p) {
             const Rgba c = unpremultiply(p);
             // A channel survives only when it equals alpha and so divides to 1; one byte lower at
             // full alpha is 254/255 and turns to 0. The 1e-9 absorbs rounding in the division.
             auto f = [](double v) { return v >= 1.0 - 1e-9 ? 1.0 : 0.0; };
             return premultiply(Rgba{f(c.r), f(c.g), f(c.b), c.a});
         },
         1},
        {"levels input black 10.9 acts as 10", "Levels", [](const EffectModel& m) { return withNumber(m, 0, 10.9); },
         [](const Rgba& p) {
             const Rgba c = unpremultiply(p);
             // The setting loses its fraction, so the input range is 10 to 255, which is 245 wide.
             // An opaque byte of 59 gives (59 - 10) / 245 = 0.2, or 51.
             auto f = [](double v) { return qBound(0.0, (v - 10 / 255.0) / (245 / 255.0), 1.0); };
             return premultiply(Rgba{f(c.r), f(c.g), f(c.b), c.a});
         },
         2},
        {"levels equal input bounds make a step", "Levels",
         [](const EffectModel& m) { return withNumber(withNumber(m, 0, 128), 1, 128); },
         [](const Rgba& p) {
             const Rgba c = unpremultiply(p);
             // With both bounds at 128 there is no range left to divide by, so the reference is a
             // step: at full alpha, byte 127 gives 0 and 128 gives 1.
             auto f = [](double v) { return v >= 128 / 255.0 ? 1.0 : 0.0; };
             return premultiply(Rgba{f(c.r), f(c.g), f(c.b), c.a});
         },
         // pixels right at the bound may fall either side
         255},
        {"saturation -100 is the luma grey", "HueSaturation", [](const EffectModel& m) { return withNumber(m, 1, -100); },
         [](const Rgba& p) {
             const Rgba c = unpremultiply(p);
             const double l = 0.2125 * c.r + 0.7154 * c.g + 0.0721 * c.b;
             return premultiply(Rgba{l, l, l, c.a});
         },
         2},
        {"isolate width 0 greys everything", "Isolate", [](const EffectModel& m) { return withNumber(m, 1, 0); },
         [](const Rgba& c) {
             const double g = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
             return Rgba{g, g, g, c.a};
         },
         1},
        {"isolate keeps hues within the window", "Isolate", [](const EffectModel& m) { return m; },
         [](const Rgba& c) {
             const double h = hueDegrees(c);
             // The default hue setting of 50 out of 100 is half a turn, and the default width of
             // 50 reaches 30 degrees to either side.
             const double target = 180.0;
             // The same hue one turn away, for targets near the ends of the circle: with a target
             // of 360, red at 0 is only found as 0 + 360. For 180 this second distance stays at
             // 120 or more and decides nothing.
             const double h2 = h > target ? h - 360 : h + 360;
             if (std::abs(h - target) < 30 || std::abs(h2 - target) < 30)
                 return c;
             const double g = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
             return Rgba{g, g, g, c.a};
         },
         // hue boundaries may round either way
         255},
        {"gamma 200 is the square root", "Gamma", [](const EffectModel& m) { return withNumber(m, 0, 200); },
         [](const Rgba& p) {
             const Rgba c = unpremultiply(p);
             return premultiply(Rgba{std::sqrt(c.r), std::sqrt(c.g), std::sqrt(c.b), c.a});
         },
         2},
        {"brightness and contrast", "BrightnessContrast",
         [](const EffectModel& m) { return withNumber(withNumber(m, 0, 20), 1, 30); },
         [](const Rgba& p) {
             const Rgba c = unpremultiply(p);
             const double contrast = 0.3;
             const double brightness = 0.2;
             const double k = 1 + contrast;
             // With contrast 0.3, k is 1.3, its fourth power 2.8561 and gain 3.8561, so the slope
             // below is 3.8561 * 0.3 + 1 = 2.157. An input of 0.5 sits on the pivot: it becomes
             // 0.7 and then 0.7 + 0.3 * 0.2 = 0.76.
             const double gain = 1 + k * k * k * k;
             auto f = [&](double v) {
                 v = (v - 0.5) * (gain * contrast + 1) + 0.5 + brightness;
                 return v + (1 - v) * brightness;
             };
             // nothing is clamped before the premultiply
             return premultiply(Rgba{f(c.r), f(c.g), f(c.b), c.a});
         },
         2},
        {"desaturation 100", "Desaturation", [](const EffectModel& m) { return withNumber(m, 0, 100); },
         [grey3](const Rgba& c) { return Rgba{grey3(c), grey3(c), grey3(c), c.a}; }, 1},
    };
    const QImage in = colourRamp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto effect = create(c.className);
        ASSERT_TRUE(effect);
        const QImage out = render(effect.get(), in, c.settings(ownModel(effect.get())));
        if (c.tolerance < 255) {
            expectMatches(out, in, c.reference, c.tolerance);
        } else {
            // Allow a few boundary pixels only.
            int off = 0;
            // Walks the entire picture without the early stop of expectMatches, because the share
            // of differing pixels is what is judged.
            for (int y = 0; y < in.height(); ++y)
                for (int x = 0; x < in.width(); ++x) {
                    const Rgba e = c.reference(pixelOf(in, x, y));
                    auto q = [](double v) { return int(std::lround(qBound(0.0, v, 1.0) * 255.0)); };
                    if (!tqtest::pixelClose(out, x, y, q(e.r), q(e.g), q(e.b), q(e.a), 2))
                        ++off;
                }
            // Fewer than one pixel in fifty may be off by more than 2 levels, which leaves room
            // for pixels that lie right on a threshold.
            EXPECT_LT(off, in.width() * in.height() / 50) << off << " pixels differ";
        }
    }
}

TEST_F(ColorCorrectionTest, HueTurnsAndEdgeColours)
{
    struct Case {
        const char* label;
        const char* className;
        QColor pixel; // premultiplied
        std::function<EffectModel(const EffectModel&)> settings;
        QColor expected;
    };
    // A hue setting of 100 is a full turn, so 50 is 180 degrees and takes red to cyan. Isolate's 0
    // and 100 name the same red from both ends of the circle. At gamma 0 a full channel stays 255,
    // because 1 to any power is 1, while 128 falls to 0.
    const Case cases[] = {
        {"hue +100 is a full turn", "HueSaturation", QColor(200, 60, 30), [](const EffectModel& m) { return withNumber(m, 0, 100); }, QColor(200, 60, 30)},
        {"hue -100 is a full turn", "HueSaturation", QColor(30, 90, 200), [](const EffectModel& m) { return withNumber(m, 0, -100); }, QColor(30, 90, 200)},
        {"hue +50 is half a turn", "HueSaturation", QColor(255, 0, 0), [](const EffectModel& m) { return withNumber(m, 0, 50); }, QColor(0, 255, 255)},
        {"pure red kept at hue 0", "Isolate", QColor(255, 0, 0), [](const EffectModel& m) { return withNumber(m, 0, 0); }, QColor(255, 0, 0)},
        {"pure red kept at hue 100 (360 degrees)", "Isolate", QColor(255, 0, 0), [](const EffectModel& m) { return withNumber(m, 0, 100); }, QColor(255, 0, 0)},
        {"invert of transparent stays transparent", "Invert", QColor(0, 0, 0, 0), [](const EffectModel& m) { return m; }, QColor(0, 0, 0, 0)},
        {"levels output range", "Levels", QColor(255, 255, 255), [](const EffectModel& m) { return withNumber(m, 4, 200); }, QColor(200, 200, 200)},
        {"gamma 0 is floored, not infinite", "Gamma", QColor(255, 128, 0), [](const EffectModel& m) { return withNumber(m, 0, 0); }, QColor(255, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto effect = create(c.className);
        ASSERT_TRUE(effect);
        const QImage out = render(effect.get(), solid(c.pixel.red(), c.pixel.green(), c.pixel.blue(), c.pixel.alpha()),
                                  c.settings(ownModel(effect.get())));
        QString why;
        EXPECT_TRUE(tqtest::pixelClose(out, 10, 10, c.expected.red(), c.expected.green(), c.expected.blue(),
                                       c.expected.alpha(), 2, &why))
            << why.toStdString();
    }
}
