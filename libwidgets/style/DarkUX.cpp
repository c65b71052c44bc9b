/*
 * Builds the dark palettes from a fixed table and tints colours with the light of a black body.
 * initialize() writes the table into m_palette, copies it to m_defaultPalette and only then tints
 * Window and Base, so the copy stays untinted. The tint goes through colorCalc, which scales each
 * channel by a factor from getRGBfromTemperature.
 */
#include "libwidgets/style/DarkUX.h"

#include "libcommon/module/LibCommon.h"
#include "libwidgets/style/DarkFusionStyle.h"

#include <algorithm>
#include <cmath>

namespace {

// The rows of darkPalette are filled by position, so the order active, disabled, inactive must
// match theirs. Swapping two members would still compile.
struct RoleColours {
    QPalette::ColorRole role;
    QColor active;
    QColor disabled;
    QColor inactive;
};

const RoleColours darkPalette[] = {
    {QPalette::WindowText, QColor(0xbb, 0xbb, 0xbb), QColor(0x60, 0x5f, 0x5f), QColor(0xbb, 0xbb, 0xbb)},
    {QPalette::Window, QColor(38, 38, 38), QColor(34, 34, 34), QColor(38, 38, 38)},
    {QPalette::Base, QColor(30, 30, 30), QColor(26, 26, 26), QColor(30, 30, 30)},
    {QPalette::Text, QColor(0xbb, 0xbb, 0xbb), QColor(0x55, 0x54, 0x53), QColor(0xbb, 0xbb, 0xbb)},
    {QPalette::Button, QColor(0x3c, 0x3c, 0x3c), QColor(0x39, 0x39, 0x39), QColor(0x3c, 0x3c, 0x3c)},
    {QPalette::ButtonText, QColor(0xbb, 0xbb, 0xbb), QColor(0x63, 0x63, 0x63), QColor(0xbb, 0xbb, 0xbb)},
    {QPalette::Highlight, QColor(0x67, 0x9d, 0xcd), QColor(0x33, 0x32, 0x32), QColor(0x34, 0x49, 0x5c)},
    {QPalette::HighlightedText, QColor(237, 110, 0), QColor(0x60, 0x5f, 0x5f), QColor(0xbb, 0xbb, 0xbb)},
    {QPalette::ToolTipBase, QColor(0x80, 0x59, 0x00), QColor(0x80, 0x59, 0x00), QColor(0x80, 0x59, 0x00)},
    {QPalette::ToolTipText, QColor(30, 30, 30), QColor(30, 30, 30), QColor(30, 30, 30)},
    {QPalette::Light, QColor(0x5a, 0x59, 0x59), QColor(0x58, 0x57, 0x57), QColor(0x5a, 0x59, 0x59)},
    {QPalette::Midlight, QColor(0x4a, 0x49, 0x49), QColor(0x48, 0x47, 0x47), QColor(0x4a, 0x49, 0x49)},
    {QPalette::Mid, QColor(0x2d, 0x2c, 0x2c), QColor(0x2b, 0x2a, 0x2a), QColor(0x2d, 0x2c, 0x2c)},
    {QPalette::Dark, QColor(0x13, 0x12, 0x12), QColor(0x12, 0x11, 0x11), QColor(0x13, 0x12, 0x12)},
    {QPalette::Shadow, QColor(0x0d, 0x0d, 0x0d), QColor(0x0d, 0x0c, 0x0c), QColor(0x0d, 0x0d, 0x0d)},
    {QPalette::AlternateBase, QColor(0x29, 0x28, 0x28), QColor(0x27, 0x26, 0x26), QColor(0x29, 0x28, 0x28)},
    {QPalette::Link, QColor(0x50, 0x8e, 0xd8), QColor(0x31, 0x45, 0x5d), QColor(0x50, 0x8e, 0xd8)},
    {QPalette::LinkVisited, QColor(0x8e, 0x79, 0xa5), QColor(0x45, 0x3e, 0x4c), QColor(0x8e, 0x79, 0xa5)},
};

const QPalette::ColorGroup groups[] = {QPalette::Active, QPalette::Disabled, QPalette::Inactive};

// Truncated toward zero and capped at 255. Below 100 K the green formula takes the logarithm of
// zero; that factor counts as 0.
int capped(double value)
{
    if (!std::isfinite(value))
        return 0;
    // The cap is tested before the conversion because converting a double beyond int's range is
    // undefined. Negative values pass through, and colorCalc clamps them.
    return value >= 255.0 ? 255 : int(value);
}

} // namespace

DarkUX::DarkUX()
{
    initialize();
    m_style = new DarkFusionStyle;
}

DarkUX::~DarkUX() = default;

void DarkUX::initialize()
{
    // At 9,500 K the factors are 205, 220 and 255, so grey 40 becomes (32, 34, 40) and grey 24
    // becomes (19, 20, 24).
    m_colors.insert(0, colorCalc(QColor(40, 40, 40), 9500));
    m_colors.insert(1, colorCalc(QColor(24, 24, 24), 9500));

    // Writing the untinted colours first makes a repeated call harmless: without this loop a
    // second run would tint Window and Base twice.
    for (const RoleColours& entry : darkPalette) {
        m_palette.setBrush(QPalette::Active, entry.role, QBrush(entry.active));
        m_palette.setBrush(QPalette::Disabled, entry.role, QBrush(entry.disabled));
        m_palette.setBrush(QPalette::Inactive, entry.role, QBrush(entry.inactive));
    }
    m_defaultPalette = m_palette;

    // At 8,500 K the factors are 214, 225 and 255, so the active Window grey of 38 becomes (31,
    // 33, 38).
    QPalette shifted = m_palette;
    for (QPalette::ColorGroup group : groups)
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base})
            shifted.setBrush(group, role, QBrush(colorCalc(shifted.color(group, role), 8500)));
    m_palette = shifted;
}

void DarkUX::setPalette(const QPalette& palette, bool flag)
{
    // Only the member changes here; the application's palette is not touched. A later initialize()
    // overwrites the roles listed in the table.
    Q_UNUSED(flag)
    m_palette = palette;
}

void DarkUX::getRGBfromTemperature(int& red, int& green, int& blue, unsigned kelvin)
{
    const unsigned k = std::min(kelvin, 40000u);
    const unsigned t = k / 100;
    // The formulas work in hundreds of kelvin. At 6,600 K all three factors are 255 and leave a
    // colour as it is; below that, green and blue fall, and from 6,700 K up red and green fall
    // while blue stays full.
    if (k >= 6700) {
        const double base = double(t) - 60;
        red = capped(329.698727446 * std::pow(base, -0.1332047592));
        green = capped(288.1221695283 * std::pow(base, -0.0755148492));
        blue = 255;
    } else {
        red = 255;
        green = capped(99.4708025861 * std::log(double(t)) - 161.1195681661);
        if (k >= 6600)
            blue = 255;
        else if (k >= 2000)
            blue = capped(138.5177312231 * std::log(double(t) - 10) - 305.0447927307);
        else
            blue = 0;
    }
}

QColor DarkUX::colorCalc(const QColor& color, int kelvin)
{
    int factors[3];
    getRGBfromTemperature(factors[0], factors[1], factors[2], unsigned(kelvin));
    const int channels[3] = {color.red(), color.green(), color.blue()};
    int out[3];
    for (int i = 0; i < 3; ++i) {
        // The product is truncated, not rounded. The lower clamp absorbs a negative green factor,
        // such as -1 at 500 K.
        const int v = int(channels[i] * factors[i] / 255.0);
        out[i] = v <= 0 ? 0 : (v >= 256 ? 255 : v);
    }
    return QColor(out[0], out[1], out[2], 255);
}

QString DarkUX::moduleVersion() const
{
    return QString::asprintf("%s %s %s", "libwidgets", ModuleIdentity::Version,
                             ModuleIdentity::Build);
}
