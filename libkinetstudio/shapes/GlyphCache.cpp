#include "libkinetstudio/shapes/GlyphCache.h"

#include "libkinetstudio/shapes/PostscriptPaintDevice.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>

namespace KStudio {

namespace {

// Past this many outlines the cache starts again rather than grow without bound.
constexpr int kMaxGlyphs = 20000;

using GlyphKey = QPair<QFont, QString>;

struct Store {
    QMutex mutex;
    QHash<GlyphKey, Glyph> glyphs;
    quint64 made = 0;
    bool watching = false;
};

Store& store()
{
    static Store s;
    return s;
}

// Called with the store locked.
void watchFontDatabase(Store& s)
{
    if (s.watching || !qGuiApp)
        return;
    s.watching = true;
    QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [] { GlyphCache::clear(); });
}

Glyph makeGlyph(const QFont& font, const QString& text)
{
    const QFont atDevice(font, measuringDevice());
    Glyph glyph;
    glyph.outline.addText(QPointF(0, 0), atDevice, text);
    glyph.advance = QFontMetricsF(atDevice).horizontalAdvance(text);
    return glyph;
}

} // namespace

namespace GlyphCache {

Glyph glyph(const QFont& font, const QString& text)
{
    Store& s = store();
    const GlyphKey key(font, text);
    {
        QMutexLocker lock(&s.mutex);
        watchFontDatabase(s);
        const auto found = s.glyphs.constFind(key);
        if (found != s.glyphs.constEnd())
            return found.value();
    }
    // Made unlocked: two threads may make the same glyph, and both get the same result.
    const Glyph made = makeGlyph(font, text);
    QMutexLocker lock(&s.mutex);
    if (s.glyphs.size() >= kMaxGlyphs)
        s.glyphs.clear();
    s.glyphs.insert(key, made);
    ++s.made;
    return made;
}

int size()
{
    Store& s = store();
    QMutexLocker lock(&s.mutex);
    return s.glyphs.size();
}

quint64 made()
{
    Store& s = store();
    QMutexLocker lock(&s.mutex);
    return s.made;
}

void clear()
{
    Store& s = store();
    QMutexLocker lock(&s.mutex);
    s.glyphs.clear();
}

} // namespace GlyphCache

} // namespace KStudio
