/*
 * Edits the lines of a text and turns them into one placed outline. An edit runs between
 * beginTextUpdate and finishTextUpdate; the latter takes outlines and advances from the glyph
 * cache, then updateSizeAndPosition has createOutline compute the cursor positions and assemble
 * the path. Two numberings run side by side: the glyph lists hold one entry per character, the
 * positions one more per line for its end, so loops over both carry two indexes. The listener is
 * told last, when the layout is already current. On a path the positions are still computed, but
 * the combined outline stays empty.
 */
#include "libkinetstudio/shapes/TextShape.h"

#include "libkinetstudio/shapes/GlyphCache.h"
#include "libkinetstudio/shapes/ITextShapeNotify.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/shapes/TextDefaults.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace KStudio {

namespace {

int characterCount(const QList<TextRange>& ranges)
{
    int n = 0;
    for (const TextRange& range : ranges)
        n += range.count();
    return n;
}

} // namespace

TextShape::TextShape()
{
    setShapeId(QStringLiteral("ArtisticText"));
    cacheGlyphOutlines();
    updateSizeAndPosition(false);
    // The list is still empty here, so this overload takes the given line as the whole text.
    // Without that one empty line, inserting characters would find no insertion point.
    insertText(0, TextRange());
}

TextShape::~TextShape()
{
    // The path shape is not owned; it only has to drop this shape from its dependees, so that it
    // keeps no pointer to a destroyed one.
    if (m_baselineShape)
        m_baselineShape->removeDependee(this);
}

// ---- content

QPair<int, int> TextShape::indexOfChar(int position) const
{
    int start = 0;
    for (int k = 0; k < m_ranges.size(); ++k) {
        const int n = m_ranges.at(k).count();
        if (position < start + n + 1)
            return qMakePair(k, position - start);
        start += n + 1;
    }
    return qMakePair(-1, -1);
}

// The last valid cursor position: 5 characters in two lines give 5 + 2 - 1 = 6. Without lines it
// is -1.
int TextShape::maxCursorLength() const
{
    return characterCount(m_ranges) + m_ranges.size() - 1;
}

QString TextShape::plainText() const
{
    // Lines are joined without a separator, so an index into this string is not a cursor position
    // once there is a second line.
    QString text;
    for (const TextRange& range : m_ranges)
        text += range.text();
    return text;
}

TextRange TextShape::textRangeAt(int position) const
{
    if (m_ranges.isEmpty())
        return TextRange();
    if (position < 0)
        return m_ranges.first();
    const QPair<int, int> at = indexOfChar(position);
    return at.first < 0 ? m_ranges.last() : m_ranges.at(at.first);
}

QFont TextShape::fontAt(int position) const
{
    if (m_ranges.isEmpty())
        return defaultFont();
    if (position < 0)
        return m_ranges.first().count() > 0 ? m_ranges.first().format(0).font : defaultFont();
    const QPair<int, int> at = indexOfChar(position);
    // At the end of a line the character index equals the count; format() clamps it, so the last
    // character's font is returned. An empty line and a position past the text get the default
    // font.
    if (at.first >= 0 && m_ranges.at(at.first).count() > 0)
        return m_ranges.at(at.first).format(at.second).font;
    return defaultFont();
}

QFont TextShape::defaultFont() const
{
    if (TextDefaults* defaults = TextDefaults::current())
        return defaults->defaultFont();
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(100);
    return font;
}

FillStyle TextShape::fill() const
{
    if (TextDefaults* defaults = TextDefaults::current())
        return defaults->defaultFill();
    return FillStyle(1, QColor(85, 170, 255, 255));
}

StrokeStyle TextShape::stroke() const
{
    if (TextDefaults* defaults = TextDefaults::current())
        return defaults->defaultStroke();
    return StrokeStyle(0);
}

// Unlike indexOfChar, this pulls positions outside the text to its start or end, so (-1, -1) means
// only that there are no lines.
QPair<int, int> TextShape::insertionPoint(int position) const
{
    if (m_ranges.isEmpty())
        return qMakePair(-1, -1);
    if (position < 0)
        return qMakePair(0, 0);
    if (position < maxCursorLength())
        return indexOfChar(position);
    return qMakePair(m_ranges.size() - 1, m_ranges.last().count());
}

void TextShape::beginTextUpdate()
{
    // The state is a flag, not a depth: an inner begin does nothing, and the first finish closes
    // the update for the outer caller as well.
    if (m_textUpdate != 0)
        return;
    m_textUpdate = 1;
    update();
}

void TextShape::finishTextUpdate()
{
    if (m_textUpdate == 0)
        return;
    // The outlines and advances must be renewed before the layout, which measures and places them.
    cacheGlyphOutlines();
    updateSizeAndPosition(false);
    update();
    notifyChanged();
    if (m_notify)
        m_notify->textChanged();
    m_textUpdate = 0;
}

void TextShape::setPlainText(int position, const QString& text)
{
    if (text.isEmpty())
        return;
    if (insertionPoint(position).first < 0 && !m_ranges.isEmpty())
        return;
    // The position does not select a place: the whole old text goes, and the new one becomes a
    // single line, in which a line feed is just another character. clear() completes an update of
    // its own, so another is opened for the new line.
    clear();
    beginTextUpdate();
    TextRange line;
    QList<Text::CharFormat> formats;
    for (const QChar ch : text)
        formats.append(TextRange::makeFormat(QString(ch), defaultFont(), fill(), stroke(), QVector3D(0, 0, 0), 0.0, 0.0));
    line.insertText(0, formats);
    m_ranges.append(line);
    finishTextUpdate();
}

void TextShape::insertText(int position, const QList<Text::CharFormat>& formats)
{
    const QPair<int, int> at = insertionPoint(position);
    if (at.first < 0)
        return;
    beginTextUpdate();
    m_ranges[at.first].insertText(at.second, formats);
    finishTextUpdate();
    // Sent after the update is closed, with the position as the caller gave it, not as
    // insertionPoint clamped it.
    if (m_notify && !formats.isEmpty())
        m_notify->insertText(position, formats);
}

void TextShape::insertText(int position, const Text::CharFormat& format)
{
    insertText(position, QList<Text::CharFormat>{format});
}

void TextShape::insertText(int position, const QList<TextRange>& ranges)
{
    // With no lines there is nothing to insert beside, so the given ones become the text; the
    // listener hears textChanged but not insertText.
    if (m_ranges.isEmpty()) {
        beginTextUpdate();
        m_ranges = ranges;
        finishTextUpdate();
        return;
    }
    const QPair<int, int> at = insertionPoint(position);
    if (at.first < 0)
        return;
    beginTextUpdate();
    int insertAt = -1;
    // New lines go only between lines: before the current one at its start, after it at its end.
    // An empty line meets both conditions and the first wins, so they go before it.
    if (at.second == 0)
        insertAt = at.first;
    else if (at.second == m_ranges.at(at.first).count())
        insertAt = at.first + 1;
    if (insertAt >= 0) {
        for (int i = 0; i < ranges.size(); ++i)
            m_ranges.insert(insertAt + i, ranges.at(i));
    }
    finishTextUpdate();
    // Inside a line nothing is inserted, and the listener hears of nothing.
    if (m_notify && insertAt >= 0 && !ranges.isEmpty())
        m_notify->insertText(position, ranges);
}

void TextShape::insertText(int position, const TextRange& range)
{
    insertText(position, QList<TextRange>{range});
}

void TextShape::insertText(int position, const Text& text)
{
    const QPair<int, int> at = insertionPoint(position);
    if (at.first < 0)
        return;
    beginTextUpdate();
    if (!text.lines.isEmpty()) {
        const int r = at.first;
        const int c = at.second;
        const int n = m_ranges.at(r).count();
        // The rest of the line is cut off first and put back behind the new text: inserting lines
        // "X" and "Y" at position 2 of "abcd" leaves "abX" and "Ycd". With a single inserted line
        // the tail returns to the same line.
        const TextRange tail = m_ranges[r].extract(c, n - c);
        m_ranges[r].insertText(c, text.lines.first().formats);
        // Only the formats are taken over, so the added lines start with leading 0 and alignment
        // 1.
        for (int i = 1; i < text.lines.size(); ++i)
            m_ranges.insert(r + i, TextRange(text.lines.at(i).formats));
        // Taken only after the insertions, which may move the list's elements and leave an earlier
        // reference dangling.
        TextRange& last = m_ranges[r + text.lines.size() - 1];
        last.insertText(last.count(), tail.formats());
    }
    finishTextUpdate();
}

// Cuts up to count characters out of the lines from position on and returns one piece per line
// visited. The lines passed in are changed, which is why copyText hands in a copy. touched
// receives the indexes of the lines after the first, in ascending order, also of those left empty.
QList<TextRange> TextShape::walkPieces(QList<TextRange>& lines, int position, int count, QList<int>* touched) const
{
    QList<TextRange> pieces;
    const QPair<int, int> start = indexOfChar(position);
    if (count <= 0 || start.first < 0 || start.first >= lines.size())
        return pieces;
    int r = start.first;
    int c = start.second;
    int done = 0;
    while (done < count) {
        const TextRange piece = lines[r].extract(c, count - done);
        if (touched && r != start.first)
            touched->append(r);
        done += piece.count() > 0 ? piece.count() : 1;
        pieces.append(piece);
        if (done >= count || r == lines.size() - 1)
            break;
        ++r;
        c = 0;
    }
    return pieces;
}

QList<TextRange> TextShape::removeText(int position, int count)
{
    QList<TextRange> pieces;
    if (count == 0)
        return pieces;
    // One more than the last cursor position: 7 for "abc" and "de". Only from position 0 with such
    // a count does the first line go too, leaving the list empty; otherwise the line where the
    // removal starts stays, if only as an empty one.
    if (position == 0 && count >= characterCount(m_ranges) + m_ranges.size()) {
        beginTextUpdate();
        pieces = m_ranges;
        m_ranges.clear();
        finishTextUpdate();
        return pieces;
    }
    const QPair<int, int> start = indexOfChar(position);
    if (start.first < 0 || start.first >= m_ranges.size())
        return pieces;
    beginTextUpdate();
    QList<int> joined;
    pieces = walkPieces(m_ranges, position, count, &joined);
    // What is left of the last line reached joins the first one at the removal point.
    TextRange tail;
    // Copied before the lines are removed. From position 1 in "abc" and "def", a count of 4 cuts
    // "bc" and "de", leaves "f" as the tail, drops the second line and gives "af".
    if (!joined.isEmpty())
        tail = m_ranges.at(joined.last());
    const int removedCharacters = characterCount(pieces);
    // From the back, because removing a line shifts the indexes of those after it.
    for (int i = joined.size() - 1; i >= 0; --i)
        m_ranges.removeAt(joined.at(i));
    if (tail.count() > 0) {
        // The join belongs to this removal: the listener hears of it as the removal only.
        ITextShapeNotify* notify = m_notify;
        m_notify = nullptr;
        insertText(position, tail.formats());
        m_notify = notify;
    }
    finishTextUpdate();
    // A removal that found nothing, such as one at the very end of the text, is not reported as a
    // removal.
    if (m_notify && (removedCharacters > 0 || !joined.isEmpty()))
        m_notify->removeText(position, count);
    return pieces;
}

void TextShape::removeIndex(int index)
{
    beginTextUpdate();
    const bool removed = index >= 0 && index < m_ranges.size();
    if (removed)
        m_ranges.removeAt(index);
    finishTextUpdate();
    if (m_notify && removed)
        m_notify->removeIndex(index);
}

QList<TextRange> TextShape::copyText(int position, int count) const
{
    QList<TextRange> copy = m_ranges;
    return walkPieces(copy, position, count, nullptr);
}

// Leaves no lines at all, not the one empty line of a new shape, so inserting characters has no
// effect until a line is inserted.
void TextShape::clear()
{
    beginTextUpdate();
    m_ranges.clear();
    finishTextUpdate();
}

// ---- layout

void TextShape::cacheGlyphOutlines()
{
    // Both lists run through all lines without a gap for line ends; a character's entry is found
    // by adding the character counts of the lines before it.
    const int n = characterCount(m_ranges);
    m_charOutlines.clear();
    m_charOutlines.reserve(n);
    m_charAdvances.clear();
    m_charAdvances.reserve(n);
    for (const TextRange& range : m_ranges) {
        for (const Text::CharFormat& format : range.formats()) {
            const Glyph glyph = GlyphCache::glyph(format.font, format.text);
            m_charOutlines.append(glyph.outline);
            m_charAdvances.append(glyph.advance);
        }
    }
}

// Yields n + 1 positions for a line of n characters, an empty one included, in the order of the
// cursor numbering. The first pass measures the lines, because alignment needs the widest; the
// second places them.
QVector<QPointF> TextShape::calculateAbstractCharacterPositions()
{
    // The advances found with the outlines, while they are the current text's.
    const bool cached = m_charAdvances.size() == characterCount(m_ranges);
    auto advanceOf = [&](int index, const Text::CharFormat& format) {
        return cached ? m_charAdvances.at(index) : GlyphCache::glyph(format.font, format.text).advance;
    };
    QVector<qreal> widths;
    widths.reserve(m_ranges.size());
    qreal maxWidth = 0;
    int before = 0;
    for (const TextRange& range : m_ranges) {
        // The line's whole width, summed as TextRange::totalTextWidh sums it.
        qreal width = 0;
        for (int i = 0; i < range.count(); ++i) {
            const Text::CharFormat& format = range.formats().at(i);
            width += advanceOf(before + i, format) + format.letterSpacing;
        }
        before += range.count();
        widths.append(width);
        maxWidth = qMax(maxWidth, width);
    }
    QVector<QPointF> positions;
    positions.reserve(before + m_ranges.size());
    qreal y = 0;
    before = 0;
    for (int k = 0; k < m_ranges.size(); ++k) {
        const TextRange& range = m_ranges.at(k);
        const int n = range.count();
        const qreal prevLeading = m_ranges.at(k > 0 ? k - 1 : 0).leading();
        qreal alignOffset = 0;
        // Lines are aligned within the widest one: with widths 100 and 60, the second starts at 20
        // when centred and at 40 when right-aligned.
        if (range.alignment() == 132.0)
            alignOffset = (maxWidth - widths.at(k)) * 0.5;
        else if (range.alignment() == 2.0)
            alignOffset = maxWidth - widths.at(k);
        qreal x = 0;
        qreal advance = 0;
        // An empty line still runs once, so that it gets its one cursor position and moves the
        // following lines down.
        for (int i = 0; i < qMax(n, 1); ++i) {
            qreal w = 0;
            qreal kerning = 0;
            qreal shift = 0;
            if (n > 0) {
                const Text::CharFormat& format = range.format(i);
                // The step between characters drops the fraction, the widths above keep it: an
                // advance of 10.7 with spacing 0.5 steps 10.5 but counts 11.2 in the line's width.
                w = std::trunc(advanceOf(before + i, format));
                kerning = format.letterSpacing;
                shift = format.baselineShift;
            }
            qreal dy = 0;
            if (i == 0) {
                x = range.xOffset() + alignOffset;
                if (k > 0) {
                    dy = n > 0 ? range.yOffset() + prevLeading
                               : QFontMetrics(QFont(defaultFont(), &m_paintDevice)).height() + prevLeading;
                }
            } else {
                x += advance;
            }
            // The baseline shift moves this character alone; y carries only the line distance on.
            positions.append(QPointF(x, y + dy + shift));
            advance = w + kerning;
            y += dy;
        }
        // The place after the last character, without a baseline shift. An empty line already has
        // its one position.
        if (n > 0)
            positions.append(QPointF(x + advance, y));
        before += n;
    }
    return positions;
}

QTransform TextShape::glyphTransform(const QPointF& position, const Text::CharFormat& format) const
{
    // QTransform applies the last call first, so the glyph turns about Z, then Y, then X around
    // its own origin and is moved into place at the end. Translating after the rotations would
    // swing the position around as well.
    QTransform t;
    t.translate(position.x(), position.y());
    t.rotate(format.rotation.x(), Qt::XAxis);
    t.rotate(format.rotation.y(), Qt::YAxis);
    t.rotate(format.rotation.z(), Qt::ZAxis);
    return t;
}

void TextShape::addGlyph(QPainterPath& outline, const QTransform& place, const QPainterPath& glyph)
{
    if (glyph.isEmpty())
        return;
    if (place.type() > QTransform::TxTranslate) {
        outline.addPath(place.map(glyph));
        return;
    }
    // Moved where it lands, as QPainterPath::translate moves it, without a moved copy.
    const int n = glyph.elementCount();
    outline.addPath(glyph);
    const qreal dx = place.dx();
    const qreal dy = place.dy();
    // Counted back from the end, where the glyph's n elements lie whatever the outline held
    // before.
    for (int i = outline.elementCount() - n; i < outline.elementCount(); ++i) {
        const QPainterPath::Element& e = outline.elementAt(i);
        outline.setElementPositionAt(i, e.x + dx, e.y + dy);
    }
}

void TextShape::createOutline()
{
    m_charPositions = calculateAbstractCharacterPositions();
    if (isOnPath()) {
        m_outline = QPainterPath();
        return;
    }
    int elements = 0;
    for (const QPainterPath& glyph : qAsConst(m_charOutlines))
        elements += glyph.elementCount();
    // A text of about the same length reuses the memory of its last outline; a much shorter one
    // lets it go.
    if (elements >= m_outlineElements / 4)
        m_outline.clear();
    else
        m_outline = QPainterPath();
    m_outlineElements = elements;
    m_outline.reserve(elements);
    // k steps over cursor positions, g over glyphs: after a first line "abc" the second starts at
    // k = 4 and g = 3. The bounds keep the loop valid when either list is shorter than the text.
    int k = 0;
    int g = 0;
    for (const TextRange& range : m_ranges) {
        const int n = range.count();
        for (int i = 0; i < n && g + i < m_charOutlines.size() && k + i < m_charPositions.size(); ++i)
            addGlyph(m_outline, glyphTransform(m_charPositions.at(k + i), range.format(i)), m_charOutlines.at(g + i));
        k += n + 1;
        g += n;
    }
    if (m_outline.isEmpty())
        m_outline = QPainterPath();
}

void TextShape::updateSizeAndPosition(bool global)
{
    const QTransform t = absoluteTransformation();
    // Read before createOutline, which replaces the positions.
    const qreal y0 = m_charPositions.isEmpty() ? 0 : m_charPositions.first().y();
    const QPointF b0 = t.map(QPointF(0, y0));
    createOutline();
    QRectF bb = m_outline.boundingRect();
    // Spaces alone, an empty text or a text on a path give no outline to measure; a box from the
    // default font then stands in, so that the shape keeps a size.
    if (bb.width() <= 0 || bb.height() <= 0)
        bb = nullBoundBox();
    if (!isOnPath()) {
        const QPointF d = b0 - t.map(QPointF(0, -bb.y()));
        applyAbsoluteTransformation(QTransform::fromTranslate(d.x(), d.y()));
    } else {
        // On a path the shape moves as far as the box's top left has moved since the last call:
        // from (0, -90) to (0, -80) shifts it by 10 in y.
        const QPointF d = m_outlineOrigin - bb.topLeft();
        m_outlineOrigin = bb.topLeft();
        const QTransform move = QTransform::fromTranslate(-d.x(), -d.y());
        if (global)
            applyAbsoluteTransformation(move);
        else
            applyTransformation(move);
    }
    // size() already reports the new outline here, so setSize finds a ratio of 1, or nothing to
    // scale from, and in effect only stores the size in the base.
    setSize(bb.size());
}

QRectF TextShape::nullBoundBox() const
{
    const QFontMetrics metrics(QFont(defaultFont(), measuringDevice()));
    return QRectF(0, -metrics.ascent(), metrics.averageCharWidth(), metrics.ascent() + metrics.descent());
}

QSizeF TextShape::size() const
{
    if (m_ranges.isEmpty())
        return nullBoundBox().size();
    return m_outline.boundingRect().size();
}

void TextShape::setSize(const QSizeF& newSize)
{
    // Resizing scales the transformation, not the fonts: going from 200 to 300 wide multiplies by
    // 1.5 and leaves formats and outline as they are.
    const QSizeF old = size();
    // A size without width or height cannot be scaled from.
    if (old.width() > 0 && old.height() > 0) {
        update();
        applyTransformation(QTransform::fromScale(newSize.width() / old.width(), newSize.height() / old.height()));
        update();
    }
    BaseShape::setSize(newSize);
}

QRectF TextShape::boundingRect() const
{
    QRectF r = m_outline.boundingRect();
    if (!m_charPositions.isEmpty()) {
        const QPointF last = m_charPositions.last();
        // Takes in the last cursor position, so trailing spaces, which leave no ink, still count.
        r = r | nullBoundBox() | QRectF(0, 0, last.x(), last.y());
    }
    return r.adjusted(-5, 0, 5, 0);
}

QPainterPath TextShape::outline() const
{
    return m_outline;
}

void TextShape::paint(QPainter& painter)
{
    // Drawn with the pen and brush the painter already has; the formats of single characters come
    // with outlines().
    painter.drawPath(outline());
}

QList<CharOutline> TextShape::outlines() const
{
    // Built from the positions and not from m_outline, so text on a path also yields its
    // characters, in the straight layout.
    QList<CharOutline> result;
    int k = 0;
    int g = 0;
    for (const TextRange& range : m_ranges) {
        const int n = range.count();
        for (int i = 0; i < n && g + i < m_charOutlines.size() && k + i < m_charPositions.size(); ++i) {
            const Text::CharFormat& format = range.format(i);
            if (format.text.isEmpty() || format.text.at(0).isSpace())
                continue;
            result.append({format, glyphTransform(m_charPositions.at(k + i), format).map(m_charOutlines.at(g + i))});
        }
        k += n + 1;
        g += n;
    }
    return result;
}

QPointF TextShape::charPositionAt(int position) const
{
    if (m_charPositions.isEmpty())
        return QPointF(0, 0);
    return m_charPositions.at(qBound(0, position, m_charPositions.size() - 1));
}

qreal TextShape::charAngleAt(int) const
{
    return isOnPath() ? m_baseline.angleAtPercent(0) : 0.0;
}

QRectF TextShape::charExtentsAt(int position) const
{
    // A negative position means the first character, one past the text the last.
    int r = 0;
    int c = 0;
    if (position >= 0 && !m_ranges.isEmpty()) {
        const QPair<int, int> at = indexOfChar(position);
        r = at.first;
        c = at.second;
        if (r == -1) {
            r = m_ranges.size() - 1;
            c = m_ranges.last().count() - 1;
        }
    }
    if (r >= 0 && r < m_ranges.size() && m_ranges.at(r).count() > 0) {
        const TextRange& range = m_ranges.at(r);
        const QFontMetrics metrics(QFont(range.format(c).font, measuringDevice()));
        // At a line's end c equals the count, so the index is held at the last character.
        const int index = qBound(0, c, range.count() - 1);
        return QRectF(0, 0, metrics.horizontalAdvance(range.text().at(index)), metrics.height());
    }
    const QFontMetrics metrics(QFont(defaultFont(), measuringDevice()));
    return QRectF(0, 0, metrics.horizontalAdvance(QLatin1Char(' ')), metrics.height());
}

qreal TextShape::baselineOffset() const
{
    // The first line lies at y 0, so this is the baseline shift of its first character, or 0 for
    // an empty line.
    return m_charPositions.isEmpty() ? 0 : m_charPositions.first().y();
}

// ---- text on a path

bool TextShape::isOnPath() const
{
    return m_baselineShape || !m_baseline.isEmpty();
}

int TextShape::layout() const
{
    // The shape is tested first because m_baseline is filled in both cases.
    if (m_baselineShape)
        return 2;
    return m_baseline.isEmpty() ? 0 : 1;
}

bool TextShape::putOnPath(PathShape* path)
{
    if (!path || path->outline().isEmpty())
        return false;
    // Nothing has been changed yet, so a refusal leaves the text where it was.
    if (!path->addDependee(this))
        return false;
    update();
    m_baselineShape = path;
    // The path is brought into absolute coordinates, and the text's own transformation is reset to
    // match them.
    m_baseline = path->absoluteTransformation().map(path->outline());
    setTransformation(QTransform());
    updateSizeAndPosition(false);
    setAbsolutePosition(m_outlineOrigin, TopLeft);
    update();
    return true;
}

bool TextShape::putOnPath(const QPainterPath& path)
{
    if (path.isEmpty())
        return false;
    update();
    if (m_baselineShape)
        m_baselineShape->removeDependee(this);
    m_baselineShape = nullptr;
    m_baseline = path;
    setTransformation(QTransform());
    updateSizeAndPosition(false);
    setAbsolutePosition(m_outlineOrigin, TopLeft);
    update();
    return true;
}

void TextShape::removeFromPath()
{
    update();
    if (m_baselineShape)
        m_baselineShape->removeDependee(this);
    // Both members must be empty before the layout runs, since isOnPath decides there whether the
    // combined outline is built.
    m_baselineShape = nullptr;
    m_baseline = QPainterPath();
    updateSizeAndPosition(false);
    update();
}

void TextShape::shapeChanged(ChangeType type, BaseShape* shape)
{
    if (!m_baselineShape || shape != m_baselineShape)
        return;
    // When the path shape is deleted or detached, m_baseline keeps its last form, so the text
    // stays on a path and layout() changes from 2 to 1.
    if (type == ShapeDeleted) {
        shape->removeDependee(this);
        m_baselineShape = nullptr;
    } else if (type == ShapeDetached) {
        m_baselineShape = nullptr;
    } else {
        update();
        m_baseline = m_baselineShape->absoluteTransformation().map(m_baselineShape->outline());
        updateSizeAndPosition(true);
        update();
    }
}

void TextShape::setStartOffset(qreal offset)
{
    if (offset == m_startOffset)
        return;
    update();
    qreal value = offset > 1 ? 1.0 : offset;
    // Written as a negation so that NaN, which is not greater than 0 either, also ends at 0. An
    // offset of 1.5 becomes 1 and -0.2 becomes 0.
    if (!(value > 0))
        value = 0.0;
    m_startOffset = value;
    updateSizeAndPosition(false);
    update();
    notifyChanged();
}

} // namespace KStudio
