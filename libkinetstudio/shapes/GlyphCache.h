#pragma once
// The outline and advance of one character in one font at 72 dpi, made once and shared by every
// text shape: a text of thousands of characters repeats a few dozen of them, and an outline costs
// a run of the font's hinting program. A font is told apart by everything QFont compares (family,
// size, weight, style, stretch, spacing, hinting, decorations); the cache empties itself when the
// application's fonts change. Safe to use from any thread.

#include <QFont>
#include <QPainterPath>
#include <QString>

namespace KStudio {

struct Glyph {
    QPainterPath outline; // at the origin, baseline at y = 0
    qreal advance = 0;    // untruncated horizontal advance
};

namespace GlyphCache {

Glyph glyph(const QFont& font, const QString& text);

// Number of outlines held and outlines made so far (for tests).
int size();
quint64 made();
void clear();

} // namespace GlyphCache

} // namespace KStudio
