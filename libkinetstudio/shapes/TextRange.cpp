/*
 * Stores text as a list of formatted entries, so indexes and counts refer to entries. Editing
 * works on that list, while height and width are added up or picked from the entries' fonts on
 * each call.
 */
#include "libkinetstudio/shapes/TextRange.h"

#include "libkinetstudio/shapes/GlyphCache.h"
#include "libkinetstudio/shapes/PostscriptPaintDevice.h"

#include <QFontMetrics>
#include <QFontMetricsF>

namespace KStudio {

Text::CharFormat TextRange::makeFormat(const QString& text, const QFont& font, const FillStyle& fill,
                                       const StrokeStyle& stroke, const QVector3D& rotation, double kerning,
                                       double baseline)
{
    Text::CharFormat format;
    format.text = text;
    format.font = font;
    format.fill = fill;
    format.stroke = stroke;
    format.rotation = rotation;
    format.letterSpacing = kerning;
    format.baselineShift = baseline;
    return format;
}

QString TextRange::text() const
{
    QString result;
    for (const Text::CharFormat& format : m_formats)
        result += format.text;
    return result;
}

void TextRange::insertText(int index, const QList<Text::CharFormat>& formats)
{
    // An index out of range is clamped to either end, and at++ keeps the inserted entries in their
    // given order.
    int at = qBound(0, index, m_formats.size());
    for (const Text::CharFormat& format : formats)
        m_formats.insert(at++, format);
}

TextRange TextRange::extract(int index, int count)
{
    TextRange result;
    const int n = m_formats.size();
    const int from = qMax(0, index);
    // A negative count copies through to the end and removes nothing. A positive one also cuts the
    // entries out: with 5 entries, extract(3, 4) copies the last two, then removes at index 3
    // until none is left there.
    const int to = count < 0 ? n : qMin(n, from + count);
    for (int i = from; i < to; ++i)
        result.m_formats.append(m_formats.at(i));
    if (count > 0) {
        for (int i = 0; i < count && index >= 0 && index < m_formats.size(); ++i)
            m_formats.removeAt(index);
    }
    return result;
}

const Text::CharFormat& TextRange::format(int index) const
{
    // Clamps the index, so the range must hold at least one entry.
    return m_formats.at(qBound(0, index, m_formats.size() - 1));
}

qreal TextRange::yOffset() const
{
    if (m_formats.isEmpty())
        return 100.0;
    // The largest font wins, but the application's default font is the minimum. Fonts sized in
    // pixels report a point size of -1 and are never picked.
    QFont font;
    for (const Text::CharFormat& format : m_formats)
        if (format.font.pointSizeF() > font.pointSizeF())
            font = format.font;
    return QFontMetrics(font, measuringDevice()).height();
}

qreal TextRange::totalTextWidh() const
{
    qreal width = 0;
    for (const Text::CharFormat& format : m_formats)
        width += GlyphCache::glyph(format.font, format.text).advance + format.letterSpacing;
    return width;
}

} // namespace KStudio
