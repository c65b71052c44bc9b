/*
 * Checks the dark style's colours from the arithmetic up: the static temperature functions are
 * tested alone, then the palettes a live DarkUX builds from them. A grey of 38 at 8,500 K gives
 * 31, 33, 38 in the shift table and again as the live Window colour, so a change to the formula
 * shows up in both tests. The palette tests hold DarkUX through a small owner, since a live one is
 * reachable through DarkUX::instance() and has to be gone before the next test makes its own.
 */
#include "libcommon/module/BuildVersion.h"
#include "libwidgets/style/DarkFusionStyle.h"
#include "libwidgets/style/DarkUX.h"

#include <QColor>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>

namespace {

struct Owned {
    Owned() : ux(new DarkUX) {}
    ~Owned()
    {
        // The style goes first because its pointer is read through ux, which the next line
        // destroys.
        delete ux->style();
        delete ux;
    }
    DarkUX* ux;
};

using Rgb = std::tuple<int, int, int>;
// Alpha is dropped here, so a test that cares about it has to check it separately.
Rgb rgb(const QColor& c) { return {c.red(), c.green(), c.blue()}; }

TEST(StyleTemperature, BlackBodyFactorsAndShiftedGreys)
{
    struct Case {
        int kelvin;
        Rgb factors;
    } const factorCases[] = {
        {6500, {255, 254, 250}}, {8500, {214, 225, 255}}, {9500, {205, 220, 255}},
        {40000, {151, 185, 255}}, {2000, {255, 136, 13}},
        // The power branch starts at 6,700 K; 6,650 K still takes the logarithms with full blue.
        {6650, {255, 255, 255}}, {6700, {254, 248, 255}},
        // Below 2,000 K blue is off; above 40,000 K counts as 40,000 K.
        {1999, {255, 131, 0}}, {50000, {151, 185, 255}},
    };
    for (const Case& c : factorCases) {
        // -1 lies outside the range of a channel, so an output the function leaves unwritten fails
        // the comparison.
        int r = -1, g = -1, b = -1;
        DarkUX::getRGBfromTemperature(r, g, b, unsigned(c.kelvin));
        EXPECT_EQ(Rgb(r, g, b), c.factors) << c.kelvin << " K";
    }

    // Each expected channel is colour times factor over 255, rounded down: at 8,500 K, 38 * 214 /
    // 255 is 31.9 and gives 31, while blue keeps 38 because its factor is 255.
    struct Shift {
        QColor color;
        int kelvin;
        Rgb expected;
    } const shifts[] = {
        {QColor(38, 38, 38), 8500, {31, 33, 38}},
        {QColor(40, 40, 40), 9500, {32, 34, 40}},
        {QColor(24, 24, 24), 9500, {19, 20, 24}},
        {QColor(255, 255, 255), 6500, {255, 254, 250}},
        {QColor(255, 255, 255), 8500, {214, 225, 255}},
        {QColor(255, 255, 255), 2000, {255, 136, 13}},
        {QColor(200, 100, 50), 1999, {200, 51, 0}},
        // A negative temperature reads as unsigned, so it counts as 40,000 K.
        {QColor(255, 255, 255), -5, {151, 185, 255}},
    };
    for (const Shift& s : shifts)
        EXPECT_EQ(rgb(DarkUX::colorCalc(s.color, s.kelvin)), s.expected) << s.kelvin << " K";

    // Alpha is not kept: the shifted colour is opaque.
    EXPECT_EQ(DarkUX::colorCalc(QColor(38, 38, 38, 100), 8500).alpha(), 255);
    // Temperatures below 100 K give a defined colour, never a crash.
    EXPECT_TRUE(DarkUX::colorCalc(QColor(90, 90, 90), 50).isValid());
}

TEST(StyleDarkPalette, TableShiftedWindowAndBaseAndCheckerboard)
{
    Owned owned;
    DarkUX& ux = *owned.ux;
    EXPECT_EQ(DarkUX::instance(), &ux);
    ASSERT_NE(ux.style(), nullptr);
    EXPECT_EQ(ux.style()->objectName(), QString("DarkFusion"));

    using G = QPalette;
    // The Window and Base rows differ between live and unshifted because they take the 8,500 K
    // shift: 30 * 214 / 255 is 25.2, hence 25. The other roles must come through unchanged in both
    // palettes.
    struct Entry {
        QPalette::ColorRole role;
        QPalette::ColorGroup group;
        Rgb live;
        Rgb unshifted;
    } const entries[] = {
        {G::Window, G::Active, {31, 33, 38}, {38, 38, 38}},
        {G::Window, G::Disabled, {28, 30, 34}, {34, 34, 34}},
        {G::Window, G::Inactive, {31, 33, 38}, {38, 38, 38}},
        {G::Base, G::Active, {25, 26, 30}, {30, 30, 30}},
        {G::Base, G::Disabled, {21, 22, 26}, {26, 26, 26}},
        {G::Base, G::Inactive, {25, 26, 30}, {30, 30, 30}},
        {G::WindowText, G::Disabled, {0x60, 0x5f, 0x5f}, {0x60, 0x5f, 0x5f}},
        {G::Highlight, G::Active, {0x67, 0x9d, 0xcd}, {0x67, 0x9d, 0xcd}},
        {G::Highlight, G::Inactive, {0x34, 0x49, 0x5c}, {0x34, 0x49, 0x5c}},
        {G::HighlightedText, G::Active, {237, 110, 0}, {237, 110, 0}},
        {G::ToolTipBase, G::Disabled, {0x80, 0x59, 0x00}, {0x80, 0x59, 0x00}},
        {G::Shadow, G::Disabled, {0x0d, 0x0c, 0x0c}, {0x0d, 0x0c, 0x0c}},
        {G::LinkVisited, G::Disabled, {0x45, 0x3e, 0x4c}, {0x45, 0x3e, 0x4c}},
    };
    for (const Entry& e : entries) {
        EXPECT_EQ(rgb(ux.palette().color(e.group, e.role)), e.live) << e.role << "/" << e.group;
        EXPECT_EQ(rgb(ux.defaultPalette().color(e.group, e.role)), e.unshifted) << e.role << "/" << e.group;
        // A brush keeps its colour even when its pattern paints nothing, so the pattern needs a
        // check of its own.
        EXPECT_EQ(ux.palette().brush(e.group, e.role).style(), Qt::SolidPattern);
    }

    // These match greys 40 and 24 shifted at 9,500 K, not at the palette's 8,500 K. An index
    // without a colour gives an invalid QColor.
    EXPECT_EQ(rgb(ux.color(0)), Rgb(32, 34, 40));
    EXPECT_EQ(rgb(ux.color(1)), Rgb(19, 20, 24));
    EXPECT_FALSE(ux.color(5).isValid());

    // Building again gives the same palettes.
    const QPalette before = ux.palette();
    // A second run has to start from the unshifted greys; shifting the live 31 again would give
    // 26.
    ux.initialize();
    EXPECT_EQ(ux.palette(), before);

    QPalette other;
    other.setColor(QPalette::Window, Qt::red);
    const QPalette untouched = ux.defaultPalette();
    // Only the live palette is replaced, so the default one stays available as the unshifted
    // reference.
    ux.setPalette(other, true);
    EXPECT_EQ(ux.palette(), other);
    EXPECT_EQ(ux.defaultPalette(), untouched);

    EXPECT_EQ(ux.moduleVersion(), QString("libwidgets " TQ_VERSION " " TQ_BUILD_ID));
}

TEST(StyleDarkPalette, InstanceClearedWhenDeleted)
{
    {
        // The inner scope makes the destructor run before the last check.
        Owned owned;
        EXPECT_EQ(DarkUX::instance(), owned.ux);
    }
    EXPECT_EQ(DarkUX::instance(), nullptr);
}

} // namespace
