// Keyers: the chroma key's derived key values, its mask and composite against a CPU evaluation
// of the keyer, the shrink and soften passes, and the colour keyer's distance threshold.

#include "libeffect/effects/keying/Chromakey.h"
#include "libeffect/tests/FamilyTestSupport.h"

#include <cmath>

using namespace familytest;

namespace {

// The tests that pass a library to create declare it before the effect. Locals are destroyed in
// reverse order, so the library stays alive until the effect that points to it is gone.
class KeyingTest : public tqtest::GLTest {};

// The keyer evaluated on the CPU for an opaque or premultiplied pixel (0..255 channels).
struct CpuKeyer {
    // Held by reference, with the matrix, tangent and length read again on each call. The keyer
    // must therefore outlive this struct and must already have derived its key, through
    // setKeyColor or a render.
    const Chromakey& key;
    int type;
    // Callers pass 64 minus the sensitivity: a sensitivity of 64 gives 0, and one of 40 gives 24,
    // which takes 2400 off the chosen axis in keyAlpha.
    double bright;
    double spill;

    // Returns the share of the pixel that is kept, from 0 (fully keyed) to 1. The colour is
    // projected onto two axes, x towards the key and z across it, and tested against a wedge
    // around x whose half angle has the tangent tanA / 100000. Outside the wedge the pixel is kept
    // whole; inside it, alpha falls as the pixel moves deeper towards the key.
    double keyAlpha(double r, double g, double b) const
    {
        const QMatrix3x3& m = key.colourMatrix();
        double x = (m(1, 0) * r + m(1, 1) * g + m(1, 2) * b) / 100000.0;
        double z = (m(2, 0) * r + m(2, 1) * g + m(2, 2) * b) / 100000.0;
        if (type == 0)
            x -= bright * 100.0;
        else
            z -= bright * 100.0;
        const double tanA = double(key.keyAngleTangent());
        // The order of the two tests matters: x must be known to be positive before it divides.
        // With a tangent of 0 the second test holds for any positive x, so a range of 0 keeps
        // every pixel and the division by tanA below is never reached.
        if (x <= 0 || std::abs(z * 100000.0 / x) >= tanA)
            return 1.0;
        // The floor of 1 keeps the divisions by the length defined.
        const double len = std::max(1.0, double(key.keyColorLength()));
        // The x at which the wedge's edge passes through this z, so x - x2 is how far the pixel
        // lies inside the edge. With a length of 50, a pixel at x = 40 and z = 0 gets kfg = 40 and
        // kbg = 80000, hence an alpha of 0.2.
        const double x2 = std::abs(z) * 100000.0 / tanA;
        const double kfg = std::min(x - x2, len);
        const double kbg = kfg * 100000.0 / len;
        return qBound(0.0, (100000.0 - kbg) * 255.0 / 100000.0, 255.0) / 255.0;
    }

    // Returns the pixel the shader is expected to write: spill removed, colour multiplied by
    // alpha, or the alpha as an opaque grey when the mask is shown. The key alpha comes from the
    // untouched colour, so spill removal cannot change what is keyed.
    QColor composite(const QColor& p, bool showMask) const
    {
        double a = std::round(keyAlpha(p.red(), p.green(), p.blue()) * (p.alpha() / 255.0) * 255.0);
        double r = p.red(), g = p.green(), b = p.blue();
        if (spill > 0) {
            // The spill setting becomes the divisor of a limit on the key channel: 100 gives 2,
            // the average of the other two channels, and 50 gives 1, their sum. A spill of 0 skips
            // the block, which also avoids dividing by zero.
            const double divisor = spill / 50.0;
            if (type == 0) {
                // Subtracting t lowers green to the limit and leaves it alone when it is already
                // below. For (100, 180, 90) at spill 100 the limit is 190 / 2 = 95, so t is 85 and
                // green becomes 95.
                const double t = qBound(0.0, g - (r + b) / divisor, 255.0);
                g = qBound(0.0, g - t, 255.0);
            } else {
                const double t = qBound(0.0, b - (r + g) / divisor, 255.0);
                b = qBound(0.0, b - t, 255.0);
            }
        }
        if (showMask)
            return QColor(int(a), int(a), int(a), 255);
        return QColor(int(std::lround(r * a / 255.0)), int(std::lround(g * a / 255.0)), int(std::lround(b * a / 255.0)),
                      int(a));
    }
};

// A picture of 16 x 9 blocks of 8 x 8 pixels, one test colour per block.
QImage blocks(const QVector<QColor>& colours)
{
    // Blocks are numbered row by row and the colour list repeats: pixel (20, 10) lies in column 2
    // of row 1, block 18, which with 16 colours takes entry 2.
    QImage img = premultiplied(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            img.setPixelColor(x, y, colours[((y / 8) * 16 + x / 8) % colours.size()]);
    return img;
}

// Sixteen opaque colours fill exactly one row of blocks, so the first row shows the whole list and
// the rows below repeat it.
QVector<QColor> testColours()
{
    QVector<QColor> c = {QColor(0, 255, 0),     QColor(128, 200, 128), QColor(212, 255, 212), QColor(255, 0, 0),
                         QColor(0, 0, 255),     QColor(255, 255, 255), QColor(0, 0, 0),       QColor(100, 180, 90),
                         QColor(30, 120, 40),   QColor(200, 150, 0),   QColor(90, 200, 200),  QColor(20, 60, 230),
                         QColor(60, 60, 200),   QColor(180, 220, 160), QColor(0, 128, 0),     QColor(140, 140, 140)};
    return c;
}

} // namespace

TEST_F(KeyingTest, ParameterTablesMatchTheDocumentedDefinitions)
{
    // The position in each list is part of the contract: the tests below set values by index, such
    // as 1 for the range, 4 for the mask blur, 5 for the shrink and 6 for the mask switch.
    const QVector<EffectRow> rows = {
        {"Chromakey",
         {list("Color Type", "Green Screen|Blue Screen", "Green Screen"), number("Color Range", 0, 89, 75),
          number("Sensitivity", 0, 64, 64), number("Erase Spill", 0, 100, 100), number("Mask Blur", 0, 64, 0),
          number("Shrink", 0, 500, 0), toggle("Show Mask", false)},
         1.0, false},
        {"ColorKeyer", {colour("Color", qRgba(0, 0, 0, 255)), number("Strength", 0, 100, 0)}, 1.0, false},
    };
    for (const EffectRow& row : rows)
        expectParameters(row);
}

TEST_F(KeyingTest, KeyColourAndDerivedValuesFollowTheColourRange)
{
    struct Case {
        const char* type;
        double range;
        int red, green, blue, angle;
        qint64 angleTangent; // -1: not checked
    };
    // The two channels beside the key channel rise with the range. The expected numbers fit range
    // * 255 / 90 with the fraction dropped: 75 gives 212.5 and so 212, and 10 gives 28.3 and so
    // 28.
    const Case cases[] = {
        {"Green Screen", 0, 0, 255, 0, 0, 0},
        {"Green Screen", 75, 212, 255, 212, 75, qint64(std::tan(double(75.0f * 3.1415927f) / 180.0) * 100000.0)},
        {"Green Screen", 89, 252, 255, 252, 89, -1},
        {"Blue Screen", 75, 212, 212, 255, 75, -1},
        // a stored range beyond the editor's limit is taken as 89
        {"Green Screen", 120, 252, 255, 252, 89, -1},
        // any text other than "Green Screen" is a blue screen
        {"green screen", 10, 28, 28, 255, 10, -1},
    };
    auto effect = create("Chromakey");
    ASSERT_TRUE(effect);
    auto* keyer = static_cast<Chromakey*>(effect.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.range));
        const EffectModel m = withNumber(withText(ownModel(keyer), 0, c.type), 1, c.range);
        const Chromakey::Key key = Chromakey::keyFor(m);
        EXPECT_EQ(int(key.red), c.red);
        EXPECT_EQ(int(key.green), c.green);
        EXPECT_EQ(int(key.blue), c.blue);
        EXPECT_EQ(int(key.angle), c.angle);
        // The angle tangent and the key length belong to the keyer object, not to the Key that
        // keyFor returns, so they can be checked only after this call.
        keyer->setKeyColor(key.type, key.red, key.green, key.blue, key.angle, 0, 100, 0, 0, 0, 0, 0);
        if (c.angleTangent >= 0) {
            EXPECT_EQ(keyer->keyAngleTangent(), c.angleTangent);
        }
        EXPECT_GT(keyer->keyColorLength(), 0);
        // The first matrix row holds the Rec. 601 luma weights times 1000. The CPU keyer reads
        // just the two rows after it.
        EXPECT_FLOAT_EQ(keyer->colourMatrix()(0, 0), 299.0f);
        EXPECT_FLOAT_EQ(keyer->colourMatrix()(0, 1), 587.0f);
        EXPECT_FLOAT_EQ(keyer->colourMatrix()(0, 2), 114.0f);
    }
}

TEST_F(KeyingTest, FirstUseDerivesTheKeyEvenWhenItEqualsTheInitialCache)
{
    auto effect = create("Chromakey");
    ASSERT_TRUE(effect);
    auto* keyer = static_cast<Chromakey*>(effect.get());
    // Both checks below fail if a fresh keyer takes these arguments for a key it already holds and
    // skips the derivation.
    keyer->setKeyColor(0, 0, 255, 0, 30, 0, 100, 0, 0, 0, 0, 0);
    EXPECT_GT(keyer->keyColorLength(), 0);
    EXPECT_GT(keyer->keyAngleTangent(), 0);
}

TEST_F(KeyingTest, ChromaKeyMaskAndCompositeMatchTheCpuKeyer)
{
    auto library = effecttest::makeLibrary(kWidth, kHeight, 0);
    ASSERT_TRUE(library);
    auto effect = create("Chromakey", library.get(), "Keying", "Chromakey");
    ASSERT_TRUE(effect);
    auto* keyer = static_cast<Chromakey*>(effect.get());
    struct Case {
        const char* label;
        const char* type;
        double range;
        double sensitivity;
        double spill;
        bool showMask;
    };
    const Case cases[] = {
        {"defaults", "Green Screen", 75, 64, 100, false},
        {"defaults, mask shown", "Green Screen", 75, 64, 100, true},
        {"lower sensitivity", "Green Screen", 60, 40, 100, false},
        {"no spill removal", "Green Screen", 75, 64, 0, false},
        {"blue screen", "Blue Screen", 75, 64, 50, false},
        {"range 0 keeps everything", "Green Screen", 0, 64, 100, true},
    };
    const QVector<QColor> colours = testColours();
    const QImage in = blocks(colours);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EffectModel m = withText(ownModel(keyer), 0, c.type);
        m = withNumber(withNumber(withNumber(m, 1, c.range), 2, c.sensitivity), 3, c.spill);
        m = withChecked(m, 6, c.showMask);
        // Rendering must come first, because it makes the keyer derive the matrix, tangent and
        // length that the CPU evaluation then reads from the same object.
        const QImage out = render(keyer, in, m);
        const Chromakey::Key key = Chromakey::keyFor(m);
        // The angle is multiplied by pi in float and widened to double afterwards. The comparison
        // is exact, so the expected value has to follow the same steps.
        ASSERT_EQ(keyer->keyAngleTangent(),
                  c.range == 0 ? 0 : qint64(std::tan(double(float(key.angle) * 3.1415927f) / 180.0) * 100000.0));
        const CpuKeyer cpu{*keyer, key.type, 64.0 - c.sensitivity, c.spill};
        for (int i = 0; i < colours.size(); ++i) {
            // Samples the centre of the colour's block, away from its neighbours: colour 5 is read
            // at (44, 4).
            const int x = (i % 16) * 8 + 4;
            const int y = (i / 16) * 8 + 4;
            const QColor e = cpu.composite(colours[i], c.showMask);
            QString why;
            EXPECT_TRUE(tqtest::pixelClose(out, x, y, e.red(), e.green(), e.blue(), e.alpha(), 2, &why))
                << "colour " << colours[i].name().toStdString() << ": " << why.toStdString();
        }
        expectNoGLError(c.label);
    }
}

TEST_F(KeyingTest, DefaultGreenScreenKeysGreenAndKeepsOtherColours)
{
    auto library = effecttest::makeLibrary(kWidth, kHeight, 0);
    ASSERT_TRUE(library);
    auto effect = create("Chromakey", library.get(), "Keying", "Chromakey");
    ASSERT_TRUE(effect);
    struct Case {
        QColor colour;
        int alpha;
    };
    // The kept colours must come through unchanged even though spill removal is on by default.
    // Their green is no higher than the average of red and blue (white sits exactly at 255), so
    // the limit leaves them alone.
    const Case cases[] = {
        {QColor(0, 255, 0), 0},     {QColor(128, 200, 128), 0}, {QColor(212, 255, 212), 0},
        {QColor(255, 0, 0), 255},   {QColor(0, 0, 255), 255},   {QColor(255, 255, 255), 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour.name().toStdString());
        const QImage out = render(effect.get(), solid(c.colour.red(), c.colour.green(), c.colour.blue()),
                                  ownModel(effect.get()));
        EXPECT_NEAR(out.pixelColor(64, 36).alpha(), c.alpha, 1);
        if (c.alpha == 255) {
            QString why;
            EXPECT_TRUE(tqtest::pixelClose(out, 64, 36, c.colour.red(), c.colour.green(), c.colour.blue(), 255, 1, &why))
                << why.toStdString();
        }
    }
}

TEST_F(KeyingTest, ShrinkAndSoftenRunThroughTheRegisteredEffects)
{
    auto library = effecttest::makeLibrary(kWidth, kHeight, 0);
    ASSERT_TRUE(library);
    // The shrink and blur steps depend on these two registered effects, so a missing one stops the
    // test here instead of showing up as a wrong edge.
    ASSERT_NE(library->findEffect("Erode"), nullptr);
    ASSERT_NE(library->findEffect("GaussianBlur"), nullptr);
    auto effect = create("Chromakey", library.get(), "Keying", "Chromakey");
    ASSERT_TRUE(effect);
    // Left half green (keyed), right half red (kept).
    QImage in = premultiplied(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            in.setPixelColor(x, y, x < kWidth / 2 ? QColor(0, 255, 0) : QColor(255, 0, 0));
    const EffectModel base = ownModel(effect.get());
    const int edge = kWidth / 2; // first red column
    const QImage plain = render(effect.get(), in, base);
    EXPECT_EQ(plain.pixelColor(edge - 1, 36).alpha(), 0);
    EXPECT_EQ(plain.pixelColor(edge, 36).alpha(), 255);

    // Shrink 100: a 5 x 5 minimum one pixel apart eats two columns into the kept side.
    const QImage shrunk = render(effect.get(), in, withNumber(base, 5, 100));
    // The first kept column looks two columns to each side and meets keyed pixels, as does the
    // next one. Column edge + 2 reaches back only to edge, which is red, so it stays opaque.
    EXPECT_EQ(shrunk.pixelColor(edge, 36).alpha(), 0);
    EXPECT_EQ(shrunk.pixelColor(edge + 1, 36).alpha(), 0);
    EXPECT_EQ(shrunk.pixelColor(edge + 2, 36).alpha(), 255);
    // Kept pixels keep their (spill-free) colour.
    EXPECT_EQ(shrunk.pixelColor(edge + 10, 36).red(), 255);

    // Mask blur: the edge softens on both sides; far away nothing changes.
    const QImage soft = render(effect.get(), in, withNumber(base, 4, 8));
    EXPECT_GT(soft.pixelColor(edge, 36).alpha(), 0);
    EXPECT_LT(soft.pixelColor(edge, 36).alpha(), 255);
    EXPECT_GT(soft.pixelColor(edge - 1, 36).alpha(), 0);
    EXPECT_NEAR(soft.pixelColor(4, 36).alpha(), 0, 2);
    EXPECT_NEAR(soft.pixelColor(kWidth - 5, 36).alpha(), 255, 2);

    // Both: the blurred edge sits inside the kept side.
    const QImage both = render(effect.get(), in, withNumber(withNumber(base, 5, 100), 4, 8));
    // Shrinking moves the edge two columns into the red before it is blurred, so at the old edge
    // less alpha is left than with the blur alone.
    EXPECT_LT(both.pixelColor(edge, 36).alpha(), soft.pixelColor(edge, 36).alpha());
    EXPECT_NEAR(both.pixelColor(kWidth - 5, 36).alpha(), 255, 2);
    expectNoGLError("shrink and soften");
}

TEST_F(KeyingTest, ShortStoredModelRendersWithDefaults)
{
    auto library = effecttest::makeLibrary(kWidth, kHeight, 0);
    ASSERT_TRUE(library);
    auto effect = create("Chromakey", library.get(), "Keying", "Chromakey");
    ASSERT_TRUE(effect);
    EffectModel shortModel("Keying", "Chromakey");
    // Keeps just the colour type and range. Both still hold their defaults, so filling in the rest
    // from the definition must give exactly the picture of the full model, hence the tolerance of
    // 0.
    shortModel.setValues(effect->values().mid(0, 2));
    const QImage in = blocks(testColours());
    const QImage expected = render(effect.get(), in, ownModel(effect.get()));
    const QImage out = render(effect.get(), in, shortModel);
    QString why;
    EXPECT_TRUE(tqtest::imagesClose(out, expected, 0, &why)) << why.toStdString();
}

TEST_F(KeyingTest, ColourKeyerMakesOnlyMatchingPixelsTransparent)
{
    auto effect = create("ColorKeyer");
    ASSERT_TRUE(effect);
    struct Case {
        QColor key;
        double strength;
        QColor pixel;
        int alpha;
    };
    // Strength 0 demands an exact match, so one step in blue is enough to keep a pixel. At
    // strength 20, a green that is off by 10 in two channels is removed and one that is off by 55
    // is kept.
    const Case cases[] = {
        {QColor(10, 20, 30), 0, QColor(10, 20, 30), 0},
        {QColor(10, 20, 30), 0, QColor(10, 20, 31), 255},
        {QColor(10, 20, 30), 0, QColor(200, 20, 30), 255},
        {QColor(0, 255, 0), 20, QColor(10, 245, 0), 0},
        {QColor(0, 255, 0), 20, QColor(0, 200, 0), 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixel.name().toStdString());
        const EffectModel m = withNumber(withColour(ownModel(effect.get()), 0, c.key), 1, c.strength);
        const QImage out = render(effect.get(), solid(c.pixel.red(), c.pixel.green(), c.pixel.blue()), m);
        // Alpha alone carries the key: in the first case it is 0 while red is still 10, so the
        // output is not multiplied by its alpha.
        EXPECT_EQ(out.pixelColor(5, 5).alpha(), c.alpha);
        // colour channels are left as they are
        EXPECT_EQ(out.pixelColor(5, 5).red(), c.pixel.red());
    }
}
