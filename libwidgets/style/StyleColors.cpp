/*
 * Derives outline, focus and button colours from a palette, and recolours image files into cached
 * pixmaps. The colour functions keep no state and compute their result on each call. tintedPixmap
 * first looks up its key through StyleHelper, and on a miss loads, tints and rotates the image
 * before storing it.
 */
#include "libwidgets/style/StyleColors.h"

#include "libwidgets/style/StyleHelper.h"

#include <QGuiApplication>
#include <QImage>
#include <QTransform>
#include <qpa/qplatformtheme.h>
#include <private/qguiapplication_p.h>

namespace StyleColors {

const char* const ArrowImage = ":/libwidgets/style/fusion_arrow.png";
const char* const GroupBoxImage = ":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png";

QColor outlineColor(const QPalette& palette)
{
    // A textured window brush has no single colour to darken, so a translucent black is used over
    // it. Otherwise darker(140) divides the value by 1.4, for example 140 to 100.
    if (palette.window().style() == Qt::TexturePattern)
        return QColor(0, 0, 0, 160);
    return palette.window().color().darker(140);
}

bool usesSystemHighlight(const QPalette& palette)
{
    // Either pointer may be null when the platform supplies no theme or palette; that counts as no
    // match. Both the highlight and its text colour must agree.
    const QPlatformTheme* theme = QGuiApplicationPrivate::platformTheme();
    if (!theme)
        return false;
    const QPalette* system = theme->palette();
    if (!system)
        return false;
    return system->color(QPalette::Active, QPalette::Highlight)
               == palette.color(QPalette::Active, QPalette::Highlight)
        && system->color(QPalette::Active, QPalette::HighlightedText)
               == palette.color(QPalette::Active, QPalette::HighlightedText);
}

QColor focusOutlineColor(const QPalette& palette)
{
    QColor color = usesSystemHighlight(palette) ? QColor(60, 140, 230)
                                                : palette.highlight().color();
    // The fixed blue has value 230, which darkens to 184; that is above 160, so the colour is
    // rebuilt with lightness 160.
    color = color.darker(125);
    if (color.value() > 160)
        color.setHsl(color.hue(), color.saturation(), 160, 255);
    return color;
}

QColor buttonFaceColor(const QPalette& palette)
{
    QColor button = palette.button().color();
    // The weights add up to 32, so a grey keeps its level. A button of grey 60 gives k = 20 and is
    // lightened by 20 percent to 72; from grey 175 up k is 0 or less and the face gains just 1
    // percent.
    const int gray = (11 * button.red() + 16 * button.green() + 5 * button.blue()) / 32;
    const int k = (180 - gray) / 6;
    button = k > 0 ? button.lighter(100 + k) : button.lighter(101);
    button.setHsv(button.hue(), int(button.saturation() * 0.75), button.value(), 255);
    return button;
}

QColor blendColors(const QColor& a, const QColor& b, int factor)
{
    QColor result = a;
    // Both terms are truncated separately, so equal inputs can come out one lower: 255 and 255 at
    // factor 33 give 84 + 170 = 254. The factor must stay within 0 to 100.
    result.setRed(a.red() * factor / 100 + b.red() * (100 - factor) / 100);
    result.setGreen(a.green() * factor / 100 + b.green() * (100 - factor) / 100);
    result.setBlue(a.blue() * factor / 100 + b.blue() * (100 - factor) / 100);
    return result;
}

QColor windowShifted(const QPalette& palette, int n)
{
    const QColor w = palette.window().color();
    // Nothing is clamped: a channel outside 0 to 255 makes the QColor invalid, so n must suit the
    // window colour.
    return QColor(w.red() + n, w.green() + n, w.blue() + n, 255);
}

QString tintedPixmapKey(const QString& fileName, const QColor& color, int rotation)
{
    return QStringLiteral("$qt_ia-") + fileName + StyleHelper::hexText(quint32(color.rgba()))
        + QString::number(rotation);
}

namespace {
// Divides by 255 with rounding, using shifts: 65025 gives 255 and 32640 gives 128.
inline uint div255(uint x) { return (x + (x >> 8) + 0x80) >> 8; }
} // namespace

QPixmap tintedPixmap(const QString& fileName, const QColor& color, int rotation)
{
    const QString key = tintedPixmapKey(fileName, color, rotation);
    QPixmap pixmap;
    if (StyleHelper::findCached(key, &pixmap))
        return pixmap;

    QImage image(fileName);
    // A failed load isn't cached, so the next call tries the file again.
    if (image.isNull())
        return QPixmap();
    // The loop reads each scan line as 32-bit premultiplied pixels; another format would be
    // misread.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    const uint tintRed = uint(color.red());
    const uint tintGreen = uint(color.green());
    const uint tintBlue = uint(color.blue());
    const uint tintAlpha = uint(color.alpha());
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            // Blue minus red says how much tint a pixel takes, and green is a grey added on top.
            // An opaque pixel (0, 0, 255) takes the tint colour itself, while one with equal red
            // and blue stays at its green level.
            const uint d = uint(qBlue(pixel) - qRed(pixel));
            const uint gray = uint(qGreen(pixel));
            const uint alpha = div255(uint(qAlpha(pixel)) * tintAlpha) & 0xff;
            uint red = (gray + div255(tintRed * d)) & 0xff;
            uint green = (gray + div255(tintGreen * d)) & 0xff;
            uint blue = (gray + div255(tintBlue * d)) & 0xff;
            // Premultiplied channels must not exceed alpha, and the added grey could push them
            // over it.
            red = std::min(red, alpha);
            green = std::min(green, alpha);
            blue = std::min(blue, alpha);
            line[x] = qRgba(int(red), int(green), int(blue), int(alpha));
        }
    }
    if (rotation != 0) {
        QTransform transform;
        transform.translate(-image.width() / 2, -image.height() / 2);
        transform.rotate(rotation);
        transform.translate(image.width() / 2, image.height() / 2);
        image = image.transformed(transform);
    }
    pixmap = QPixmap::fromImage(image);
    StyleHelper::insertCached(key, pixmap);
    return pixmap;
}

} // namespace StyleColors
