#pragma once
// Colours that the dark style derives from a style option's palette (current colour group),
// its fixed shades, and the tinted, rotated arrow pixmaps (cached in QPixmapCache).
// User-interface thread only.

#include <QColor>
#include <QPalette>
#include <QPixmap>
#include <QString>

namespace StyleColors {

// The style's arrow image: an up-pointing arrow, tinted by tintedPixmap.
extern const char* const ArrowImage;
// Qt's built-in group-box frame image (a nine-patch).
extern const char* const GroupBoxImage;

QColor outlineColor(const QPalette& palette);
QColor focusOutlineColor(const QPalette& palette);
QColor buttonFaceColor(const QPalette& palette);
// a's alpha kept; each of red, green and blue is a * factor / 100 + b * (100 - factor) / 100.
QColor blendColors(const QColor& a, const QColor& b, int factor);
bool usesSystemHighlight(const QPalette& palette);
// The Window colour with n added to red, green and blue (n may be negative), alpha 255.
QColor windowShifted(const QPalette& palette, int n);

inline QColor paleShade() { return QColor(255, 255, 255, 90); }
inline QColor deepShade() { return QColor(0, 0, 0, 60); }
inline QColor innerRim() { return QColor(255, 255, 255, 30); }
inline QColor topShade() { return QColor(0, 0, 0, 18); }

// Cache key of a tinted pixmap.
QString tintedPixmapKey(const QString& fileName, const QColor& color, int rotation);
// A recoloured copy of the image, rotated by rotation degrees (0 up, 180 down, 90 right,
// -90 left for the arrow), cached under tintedPixmapKey.
QPixmap tintedPixmap(const QString& fileName, const QColor& color, int rotation = 0);

} // namespace StyleColors
