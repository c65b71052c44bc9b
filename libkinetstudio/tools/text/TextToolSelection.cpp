/*
 * Keeps a clamped span of cursor positions for one text shape, builds the highlight path for it,
 * and turns mouse drags along a baseline into a start offset. The public operations of the
 * selection lean on outline(), both for painting and for the area to repaint, and outline() reads
 * the current span and shape. Changes to either therefore request a repaint of the old outline
 * first and, where a new span results, of the new one afterwards. The drag strategy is independent
 * of the span: it measures the baseline once when built and then maps each mouse point to a
 * fraction of the total length.
 */
#include "libkinetstudio/tools/text/TextToolSelection.h"

#include "libkinetstudio/shapes/ITextShapeNotify.h"
#include "libkinetstudio/shapes/PathSegment.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/shapes/PostscriptPaintDevice.h"
#include "libkinetstudio/shapes/TextShape.h"
#include "libkinetstudio/tools/base/ToolBase.h"
#include "libkinetstudio/canvas/view/CanvasBase.h"

#include <QDebug>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include <limits>
#include <memory>

namespace KStudio {

TextToolSelection::TextToolSelection(CanvasBase* canvas, QObject* parent) : ToolSelection(parent), m_canvas(canvas) {}

bool TextToolSelection::hasSelection()
{
    // A reversed span has a count of 0, so it fails this test although its start and end differ.
    return m_shape && m_count > 0;
}

void TextToolSelection::setSelectedShape(TextShape* shape)
{
    if (shape == m_shape)
        return;
    // Must run before the pointer changes, because clear() repaints the outline on the old shape
    // and notifies that shape's listener. Setting the same shape again returns earlier and keeps
    // the span.
    clear();
    m_shape = shape;
}

int TextToolSelection::selectionCount(bool countCharacters) const
{
    if (!countCharacters || !m_shape)
        return m_count;
    const int count = m_count - (m_shape->indexOfChar(m_end).first - m_shape->indexOfChar(m_start).first);
    qDebug() << "oldSelectionCount" << m_count << "newSelectionCount" << count;
    return count;
}

void TextToolSelection::selectText(int start, int end)
{
    if (!m_shape)
        return;
    // The old highlight has to be invalidated now, since outline() can no longer produce it once
    // the members below change.
    if (hasSelection() && m_canvas)
        m_canvas->updateCanvas(outline().boundingRect());
    const int len = m_shape->maxCursorLength();
    m_start = qBound(0, start, len);
    m_end = qBound(0, end, len);
    // With a length of 10, selectText(3, 25) gives start 3, end 10 and count 7. The reversed
    // selectText(6, 2) keeps start 6 and end 2, and the qMax lifts the end to 6, so the count is 0
    // rather than negative.
    m_count = qMax(qMin(end, len), m_start) - m_start;
    if (m_shape->textShapeNotify())
        m_shape->textShapeNotify()->cursorPositionChanged();
    if (hasSelection() && m_canvas)
        m_canvas->updateCanvas(outline().boundingRect());
    qDebug() << "selectionStart" << m_start << "selectionEnd" << m_end;
}

void TextToolSelection::clear()
{
    if (hasSelection() && m_canvas)
        m_canvas->updateCanvas(outline().boundingRect());
    if (m_shape && m_start != -1 && m_count != 0 && m_shape->textShapeNotify())
        m_shape->textShapeNotify()->cursorPositionChanged();
    // Equal ends make isSelection() false, and -1 sets "no span" apart from an empty span at
    // position 0.
    m_start = -1;
    m_end = -1;
    m_count = 0;
}

void TextToolSelection::repaintDecoration()
{
    if (hasSelection() && m_canvas)
        m_canvas->updateCanvas(outline().boundingRect());
}

void TextToolSelection::paint(QPainter& painter)
{
    if (!hasSelection())
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 255, 64));
    painter.drawPath(outline());
}

QPainterPath TextToolSelection::outline()
{
    QPainterPath result;
    // A negative line index means the start lies on no line of the text; the empty path then makes
    // painting draw nothing.
    if (!hasSelection() || m_shape->text().isEmpty() || m_shape->indexOfChar(m_start).first < 0)
        return result;
    auto transformAt = [this](int i) {
        const QPointF p = m_shape->charPositionAt(i);
        QTransform t;
        t.translate(p.x() - 1, p.y());
        // The rotation acts on a point before the translation, so a band turns about its
        // character's position. Subtracting from 360 reverses the sense of the angle: 90 becomes
        // 270.
        t.rotate(360 - m_shape->charAngleAt(i), Qt::ZAxis);
        return t;
    };
    // The bands are gathered in one path filled by the winding rule, which covers what their union
    // covers: uniting them one by one grows with the square of the selection's length.
    result.setFillRule(Qt::WindingFill);
    int i = 0;
    QPolygonF band;
    QFont cachedFont;
    std::unique_ptr<QFontMetricsF> cachedMetrics;
    for (const TextRange& line : m_shape->text()) {
        const int n = line.count();
        // An empty line still gets one pass, so a selected blank line shows a band as wide as a
        // space.
        const int m = qMax(n, 1);
        for (int e = 0; e < m; ++e) {
            if (m_start <= i && i < m_end) {
                const QTransform t = transformAt(i);
                QFont font = m_shape->defaultFont();
                qreal kerning = 0;
                if (line.count() > 0) {
                    const Text::CharFormat& format = line.format(qMax(0, qMin(e, line.count() - 1)));
                    font = format.font;
                    kerning = format.letterSpacing;
                }
                // Neighbouring characters mostly share their font: measure it once.
                if (!cachedMetrics || font != cachedFont) {
                    cachedFont = font;
                    cachedMetrics.reset(new QFontMetricsF(font, measuringDevice()));
                }
                const QFontMetricsF& metrics = *cachedMetrics;
                // Top points go to the front and bottom points to the back, so the polygon runs
                // round the band without crossing itself on a straight line of text.
                band.prepend(t.map(QPointF(0, -metrics.ascent())));
                band.append(t.map(QPointF(0, metrics.descent())));
                const qreal x = n > 0 ? kerning + metrics.horizontalAdvance(line.format(qMin(e, n - 1)).text)
                                      : metrics.horizontalAdvance(QLatin1Char(' '));
                const QPointF rightTop = t.map(QPointF(x, -metrics.ascent()));
                const QPointF rightBottom = t.map(QPointF(x, metrics.descent()));
                band.prepend(rightTop);
                band.append(rightBottom);
                // A band ends at the end of the span and at the first and last character of a
                // line, so it never joins two lines. With "abcd" fully selected, "a" forms one
                // band and "bcd" another.
                if (i + 1 == m_end || e == 0 || e + 1 == m) {
                    if (e != 0 && e != m - 1) {
                        // The span stops in mid-line here, so a next character exists; the band is
                        // stretched to its position to leave no gap.
                        const QTransform next = transformAt(i + 1);
                        band.prepend(next.map(QPointF(0, -metrics.ascent())));
                        band.append(next.map(QPointF(0, metrics.descent())));
                    } else {
                        band.prepend(rightTop);
                        band.append(rightBottom);
                    }
                    result.addPolygon(band);
                    result.closeSubpath();
                    band.clear();
                }
            }
            if (n > 0)
                ++i;
        }
        // Counts the line break. For the lines "ab", "" and "c", the characters a and b are 0 and
        // 1, the break is 2, the blank line is 3 and c is 4.
        ++i;
    }
    return result;
}

qreal squaredDistance2(const QPointF& a, const QPointF& b)
{
    const qreal dx = a.x() - b.x();
    const qreal dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

MoveStartOffsetStrategy::MoveStartOffsetStrategy(ToolBase* tool, TextShape* text)
    : InteractionStrategy(tool), m_text(text), m_baselineShape(PathShape::createShapeFromPainterPath(text->baseline()))
{
    for (int s = 0; s < m_baselineShape->subpathCount(); ++s) {
        for (int j = 0; j < m_baselineShape->subpathPointCount(s); ++j) {
            const PathSegment segment = m_baselineShape->segmentByIndex(PathPointIndex(s, j));
            // The last point of an open subpath starts no segment. Skipping it keeps the list in
            // step with the index computed in handleMouseMove().
            if (!segment.isValid())
                continue;
            const qreal length = segment.length(0.005);
            m_segmentLengths.append(length);
            m_totalLength += length;
        }
    }
}

MoveStartOffsetStrategy::~MoveStartOffsetStrategy()
{
    delete m_baselineShape;
}

void MoveStartOffsetStrategy::handleMouseMove(const QPointF& point, Qt::KeyboardModifiers)
{
    const QPointF q = m_baselineShape->transformation().inverted().map(point);
    const qreal s = 2 * grabSensitivity();
    const QRectF area(q.x() - s / 2, q.y() - s / 2, s, s);
    qreal best = std::numeric_limits<qreal>::infinity();
    qreal bestT = 0;
    PathPointIndex bestIndex(-1, -1);
    for (const PathSegment& segment : m_baselineShape->segmentsAt(area)) {
        const qreal t = segment.nearestPoint(q);
        const qreal d = squaredDistance2(q, segment.pointAt(t));
        if (d < best) {
            best = d;
            bestT = t;
            bestIndex = m_baselineShape->pathPointIndex(segment.first());
        }
    }
    // With no segment within reach, or a baseline without length, the offset stays as it was; this
    // also rules out a division by zero below.
    if (bestIndex.first < 0 || !(m_totalLength > 0))
        return;
    // Turns the subpath and point pair into an index into m_segmentLengths. After an open subpath
    // of 4 points, which has 3 segments, the pair (1, 2) becomes 2 + 3 = 5.
    int l = bestIndex.second;
    for (int sp = 0; sp < bestIndex.first; ++sp)
        l += m_baselineShape->subpathPointCount(sp) - (m_baselineShape->isClosedSubpath(sp) ? 0 : 1);
    qreal distance = 0;
    for (int k = 0; k < l && k < m_segmentLengths.size(); ++k)
        distance += m_segmentLengths.at(k);
    // With lengths 10, 20 and 30, index 1 and a parameter of 0.5, the distance is 10 + 10 = 20,
    // and the offset becomes 20 / 60, a third.
    distance += bestT * m_segmentLengths.value(l, 0);
    // Called on both sides of the change so that the decorations are refreshed at the old place
    // and at the new one.
    tool()->repaintDecorations();
    m_text->setStartOffset(distance / m_totalLength);
    tool()->repaintDecorations();
}

// Nothing is left to do, since each effective move has already written the offset to the shape.
void MoveStartOffsetStrategy::finishInteraction(Qt::KeyboardModifiers) {}

} // namespace KStudio
