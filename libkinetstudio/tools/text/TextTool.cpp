/*
 * Edits a text shape in place: keys, mouse and input method events become insertions and removals
 * on the current shape, and the caret and selection follow. Positions are single indexes running
 * through the whole text, with a line break taking one position; indexOfChar() splits them into a
 * line and an offset in it. setCurrentShape() starts editing and deactivate() ends it, both moving
 * the caret while the old shape is still set. Most caret moves pass through setTextCursor(), which
 * drops positions out of range. A mouse drag lives in m_currentStrategy from press to release, and
 * blinkRule() then decides whether the caret blinks.
 */
#include "libkinetstudio/tools/text/TextTool.h"

#include "libkinetstudio/shapes/ITextShapeNotify.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/shapes/PostscriptPaintDevice.h"
#include "libkinetstudio/shapes/TextShape.h"
#include "libkinetstudio/tools/base/PointerEvent.h"
#include "libkinetstudio/canvas/view/CanvasBase.h"

#include <QDebug>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>

#include <limits>

namespace KStudio {

namespace {

// In milliseconds, as QTimer takes it. The caret toggles at each tick, so a full on and off cycle
// lasts 800 ms.
const int blinkInterval = 400;

} // namespace

TextTool::TextTool(CanvasBase* canvas) : ToolBase(canvas), m_selection(canvas, this)
{
    setTextMode(true);
}

TextTool::~TextTool()
{
    // Either pointer may be null here, which delete accepts: the timer exists only between a
    // double click and the next press, the strategy only during a drag.
    delete m_clickTimer;
    delete m_currentStrategy;
}

void TextTool::repaint()
{
    canvas()->updateCanvas(QRectF());
}

// ---- caret

void TextTool::createTextCursorShape()
{
    if (m_textCursor < 0 || !m_currentShape)
        return;
    // The caret takes its height from the character before it, the same one whose font typed text
    // continues. At position 0 this asks the shape for index -1.
    const qreal h = m_currentShape->charExtentsAt(m_textCursor - 1).height();
    m_textCursorShape = QPainterPath();
    // The negative height makes the bar rise from the origin, since y grows downwards. It is built
    // at the origin and cursorTransform() moves it into place.
    m_textCursorShape.addRect(QRectF(0, 0, 1.0, -h));
    m_textCursorShape.closeSubpath();
}

QTransform TextTool::cursorTransform() const
{
    // Calls on a QTransform take effect on a point in reverse order: the bar is first lowered by
    // the descent, then turned, then moved to its character. Without a shape, or with the caret
    // past the end, the identity is returned.
    QTransform t;
    if (!m_currentShape || m_textCursor > m_currentShape->maxCursorLength())
        return t;
    const QPointF p = m_currentShape->charPositionAt(m_textCursor);
    const QRectF b = m_currentShape->boundingRect();
    // The font is bound to the measuring device so that the descent is computed at that device's
    // resolution and not the screen's.
    const QFontMetrics metrics(QFont(m_currentShape->fontAt(m_textCursor - 1), measuringDevice()));
    t.translate(p.x() - 1 + b.x(), p.y());
    t.rotate(360 - m_currentShape->charAngleAt(m_textCursor), Qt::ZAxis);
    t.translate(0, metrics.descent());
    return t;
}

QRectF TextTool::caretRect() const
{
    return cursorTransform().mapRect(m_textCursorShape.boundingRect());
}

void TextTool::setTextCursorInternal(int position)
{
    // The old caret area has to be invalidated before m_textCursor changes, because caretRect()
    // works from the current position and would no longer find it.
    const int old = m_textCursor;
    if (old >= 0 && m_currentShape)
        canvas()->updateCanvas(caretRect());
    m_textCursor = position;
    // Rebuilt even when the position is the same, since the height may have changed with the text
    // before it. It must precede the second update, which uses the new shape's bounds.
    createTextCursorShape();
    if (m_currentShape && m_textCursor >= 0)
        canvas()->updateCanvas(caretRect());
    // Listeners hear of real moves only, while the repaint above also happens for an unchanged
    // position.
    if (position != old && m_currentShape && m_currentShape->textShapeNotify())
        m_currentShape->textShapeNotify()->cursorPositionChanged();
}

void TextTool::setTextCursor(TextShape* shape, int position)
{
    if (!m_currentShape || shape != m_currentShape)
        return;
    // Key handling relies on this check: Left at position 0 passes -1 and Right at the end passes
    // one too many, and both are simply dropped. After an insertion the caret can move forward
    // only once the text has grown.
    if (position < 0 || position > m_currentShape->maxCursorLength() || position == m_textCursor)
        return;
    setTextCursorInternal(position);
    const QPair<int, int> at = m_currentShape->indexOfChar(m_textCursor);
    qDebug() << "cur" << m_textCursor << "ranges" << m_currentShape->text().size() << "range idx" << at.first
             << "range cur" << at.second << "formats"
             << (at.first >= 0 ? m_currentShape->text().at(at.first).count() : 0);
}

void TextTool::updateTextCursorArea() const
{
    if (m_currentShape && m_textCursor >= 0)
        canvas()->updateCanvas(caretRect());
}

void TextTool::blinkCursor()
{
    m_caretShown = !m_caretShown;
    if (m_currentShape && m_textCursor >= 0)
        canvas()->updateCanvas(caretRect());
}

void TextTool::showCursor(bool on)
{
    // A running timer is left alone, so repeated calls do not reset the blink phase. The timer's
    // signal is connected in enableTextCursor(), not here.
    if (on && !m_blinkTimer.isActive())
        m_blinkTimer.start(blinkInterval);
    else if (!on && m_blinkTimer.isActive())
        m_blinkTimer.stop();
}

void TextTool::enableTextCursor(bool enable)
{
    if (enable) {
        // Editing starts with the caret behind the last character.
        if (m_currentShape)
            setTextCursorInternal(m_currentShape->plainText().length());
        // The unique connection matters when this is called twice: two connections would toggle
        // the caret twice per tick and it would seem not to blink.
        connect(&m_blinkTimer, &QTimer::timeout, this, &TextTool::blinkCursor, Qt::UniqueConnection);
        m_blinkTimer.start(blinkInterval);
    } else {
        m_blinkTimer.stop();
        disconnect(&m_blinkTimer, &QTimer::timeout, this, &TextTool::blinkCursor);
        setTextCursorInternal(0);
        m_caretShown = false;
    }
}

// ---- painting

void TextTool::paint(QPainter& painter)
{
    if (!m_currentShape)
        return;
    // The caret gives way to a drag and to a selection, and is drawn only in the shown half of the
    // blink cycle.
    if (m_caretShown && m_blinkTimer.isActive() && !m_currentStrategy && !m_selection.isSelection()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(Qt::red));
        // The left factor applies first: the caret goes from its own origin into place in the
        // text, then through the transform the painter already had.
        painter.setWorldTransform(cursorTransform() * painter.worldTransform());
        // Lets the caret show where the painter's clip would cut it off; restore() brings the clip
        // back.
        painter.setClipping(false);
        painter.drawPath(m_textCursorShape);
        painter.restore();
    }
    if (m_currentShape->isOnPath()) {
        painter.save();
        // The dotted baseline is drawn only when no separate shape supplies it.
        if (!m_currentShape->baselineShape()) {
            painter.setPen(Qt::DotLine);
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(m_currentShape->baseline());
        }
        painter.setPen(Qt::blue);
        painter.setBrush(QBrush(m_hoverHandle ? Qt::red : Qt::white));
        painter.drawPath(offsetHandleShape());
        painter.restore();
    }
    if (m_selection.hasSelection()) {
        painter.save();
        m_selection.paint(painter);
        painter.restore();
    }
}

QPainterPath TextTool::offsetHandleShape()
{
    QPainterPath handle;
    // Without text on a path the result is an empty path, which callers can still measure or draw.
    if (!m_currentShape || !m_currentShape->isOnPath())
        return handle;
    const QRectF r = handlePaintRect(QPointF(0, 0));
    // Used as a fraction of the path's length, so it has to lie between 0 and 1, the range
    // pointAtPercent() accepts.
    const qreal t = m_currentShape->startOffset();
    // A triangle with its tip at the origin, so that after the move below the tip touches the
    // baseline at the start offset.
    handle.moveTo(0, 0);
    handle.lineTo(r.width() / 2, r.height());
    handle.lineTo(-r.width() / 2, r.height());
    handle.closeSubpath();
    const QPainterPath baseline = m_currentShape->baseline();
    QTransform m;
    m.translate(baseline.pointAtPercent(t).x(), baseline.pointAtPercent(t).y());
    // angleAtPercent() counts counter-clockwise while rotate() turns clockwise with y pointing
    // down, so 30 degrees becomes 330.
    m.rotate(360 - baseline.angleAtPercent(t), Qt::ZAxis);
    return m.map(handle);
}

void TextTool::repaintDecorations()
{
    canvas()->updateCanvas(offsetHandleShape().boundingRect());
    if (m_currentShape && m_currentShape->isOnPath() && !m_currentShape->baselineShape())
        canvas()->updateCanvas(m_currentShape->baseline().boundingRect());
    m_selection.repaintDecoration();
}

// ---- positions and words

int TextTool::cursorFromMousePosition(const QPointF& point)
{
    if (!m_currentShape || m_currentShape->maxCursorLength() < 0)
        return -1;
    int best = -1;
    qreal bestDistance = std::numeric_limits<qreal>::infinity();
    // The extents' height depends on the font only: measured once per font met.
    QFont lastFont;
    // A negative height marks that nothing has been measured yet and forces the first measurement.
    qreal lastHeight = -1;
    for (int i = 0; i <= m_currentShape->maxCursorLength(); ++i) {
        const QPointF p = m_currentShape->charPositionAt(i);
        const QFont font = m_currentShape->fontAt(i);
        if (lastHeight < 0 || font != lastFont) {
            lastFont = font;
            lastHeight = m_currentShape->charExtentsAt(i).height();
        }
        const qreal h = lastHeight;
        // Horizontal and vertical distances are added. The reference point lies a quarter of the
        // height above the character's position: with y = 100 and a height of 20, the mouse is
        // compared with 95. On a tie the lower index wins.
        const qreal distance = std::abs(point.x() - p.x()) + std::abs(point.y() - p.y() + 0.25 * h);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// Searches only from..to, both inclusive, and compares with the character positions themselves,
// without the upward shift of the other overload. An empty range gives -1.
int TextTool::cursorFromMousePosition(const QPointF& point, int from, int to)
{
    if (!m_currentShape || to < from)
        return -1;
    int best = -1;
    qreal bestDistance = std::numeric_limits<qreal>::infinity();
    for (int i = from; i <= to; ++i) {
        const QPointF p = m_currentShape->charPositionAt(i);
        const qreal distance = std::abs(point.x() - p.x()) + std::abs(point.y() - p.y());
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

bool TextTool::findWord(int position, bool skipSpace, int direction, int& start, int& end)
{
    // Finds the run of spaces or of non-spaces around a position, within its line. With skipSpace,
    // a run of spaces is passed over to the right for direction 1 and to the left for 0. In "ab
    // cd" starting at position 10, position 12 gives 12 to 14; skipping right gives "cd", 14 to
    // 16, and skipping left gives "ab", 10 to 12.
    if (!m_currentShape)
        return false;
    const TextRange line = m_currentShape->textRangeAt(position);
    const QPair<int, int> at = m_currentShape->indexOfChar(position);
    const int c = at.second;
    const int n = line.count();
    const QString text = line.text();
    int wordStart = 0;
    int wordEnd = 0;
    if (n > 0 && text.size() >= n) {
        // The caret may stand behind the last character, so the offset is clamped; at a line's end
        // the last run is found.
        const int k = qBound(0, c, n - 1);
        const bool space = text.at(k).isSpace();
        wordStart = k;
        while (wordStart > 0 && text.at(wordStart - 1).isSpace() == space)
            --wordStart;
        wordEnd = k + 1;
        while (wordEnd < n && text.at(wordEnd).isSpace() == space)
            ++wordEnd;
    }
    // position - c is the line's first position. Both results are written before the failure
    // check, so they are set even when false is returned for an empty line or an unknown position.
    start = position - c + wordStart;
    end = position - c + wordEnd;
    if (c == -1 || n == 0)
        return false;
    if (skipSpace && text.at(qMin(wordStart, n - 1)).isSpace()) {
        // Moving on by the run's full width leads out of the spaces from wherever in the run the
        // search began.
        if (direction == 1)
            return findWord(position + wordEnd - wordStart, true, 1, start, end);
        if (direction == 0)
            return findWord(position - (wordEnd - wordStart), true, 0, start, end);
        qDebug() << "skipSpace";
    }
    return true;
}

// ---- editing

void TextTool::addToTextCursor(const QString& text)
{
    if (text.isEmpty() || m_textCursor < 0 || !m_currentShape)
        return;
    QString kept;
    // Control characters that a key event may carry, such as U+0008, are dropped here, while tabs
    // and newlines pass as spaces.
    for (const QChar ch : text)
        if (ch.isPrint() || ch.isSpace())
            kept += ch;
    if (kept.isEmpty() || m_textCursor > m_currentShape->maxCursorLength())
        return;
    // New text continues the font of the character before the caret and takes the shape's fill and
    // stroke.
    const Text::CharFormat format =
        TextRange::makeFormat(kept, m_currentShape->fontAt(m_textCursor - 1), m_currentShape->fill(),
                              m_currentShape->stroke(), QVector3D(0, 0, 0), 0.0, 0.0);
    const int cursor = m_textCursor;
    m_currentShape->insertText(cursor, format);
    // Must follow the insertion, because setTextCursor() refuses positions beyond the current
    // length. Typing three characters at 5 leaves the caret at 8.
    setTextCursor(m_currentShape, cursor + kept.length());
}

void TextTool::removeFromTextCursor(int position, unsigned int count)
{
    if (position < 0 || !m_currentShape)
        return;
    // The text is anchored at its start while characters are removed; the shape's own anchor is
    // put back at the end, so an early return added in between would lose it.
    const TextShape::TextAnchor anchor = m_currentShape->textAnchor();
    m_currentShape->setTextAnchor(TextShape::AnchorStart);
    m_selection.clear();
    // A caret behind the start of the removed range goes to that start while the position is still
    // valid: removing 3 characters from 5 with the caret at 8 leaves it at 5. A caret at or before
    // the start stays.
    if (position < m_textCursor)
        setTextCursor(m_currentShape, position);
    m_currentShape->removeText(position, int(count));
    m_currentShape->setTextAnchor(anchor);
}

void TextTool::deleteSelection()
{
    // Both values are read before the call, which clears the selection itself.
    removeFromTextCursor(m_selection.selectionStart(), unsigned(m_selection.selectionCount(true)));
}

bool TextTool::putOnPath(PathShape* path)
{
    return m_currentShape && m_currentShape->putOnPath(path);
}

// ---- mouse

void TextTool::mouseMoveEvent(PointerEvent* event, bool)
{
    m_hoverText = nullptr;
    // A running drag receives every move, and the hover state for the handle stays as it was until
    // the drag ends.
    if (m_currentStrategy) {
        m_currentStrategy->handleMouseMove(event->point, event->modifiers());
        return;
    }
    if (m_currentShape && m_currentShape->isOnPath()) {
        const QRectF handle = offsetHandleShape().boundingRect();
        // The test is turned round: a grab area is laid about the mouse and must contain the
        // handle's centre.
        const bool hovered = handleGrabRect(event->point, m_currentShape->scale()).contains(handle.center());
        // The handle's fill depends on the hover state, so it needs a repaint only when that
        // changes.
        if (hovered != m_hoverHandle)
            canvas()->updateCanvas(handle);
        m_hoverHandle = hovered;
    } else {
        m_hoverHandle = false;
    }
    // Set wherever the mouse is, as long as the handle is not hit. mousePressEvent() relies on
    // this state from the last move and does not work it out again.
    if (!m_hoverHandle)
        m_hoverText = m_currentShape;
    if (m_hoverHandle) {
        useCursor(Qt::ArrowCursor);
        emit statusTextChanged(QStringLiteral("Drag handle to change start offset."));
    } else if (m_currentShape) {
        useCursor(Qt::IBeamCursor);
        emit statusTextChanged(QStringLiteral("Click to change cursor position."));
    } else {
        useCursor(Qt::ArrowCursor);
        emit statusTextChanged(QString());
    }
}

void TextTool::mousePressEvent(PointerEvent* event)
{
    // The timer exists only after a double click, so a press within 0.4 s of it is the third click
    // and selects the whole line. For position 14 at offset 4 in a line of 6 characters, that is
    // 10 to 16. A later press only discards the timer and goes on as an ordinary one.
    if (m_clickTimer) {
        // In microseconds: 0.4 s read in seconds comes out a hair below 0.4.
        if (m_clickTimer->getElapsedTimeInMicroSec() < 400000) {
            if (m_blinkTimer.isActive())
                m_blinkTimer.stop();
            m_selection.clear();
            const int i = cursorFromMousePosition(event->point);
            if (m_currentShape && i >= 0) {
                const QPair<int, int> at = m_currentShape->indexOfChar(i);
                const int s = i - at.second;
                m_selection.selectText(s, s + m_currentShape->textRangeAt(i).count());
            }
            delete m_clickTimer;
            m_clickTimer = nullptr;
            return;
        }
        delete m_clickTimer;
        m_clickTimer = nullptr;
    }
    // The handle takes precedence over placing the caret.
    if (m_hoverHandle && m_currentShape) {
        delete m_currentStrategy;
        m_currentStrategy = new MoveStartOffsetStrategy(this, m_currentShape);
        return;
    }
    if (m_hoverText) {
        const int i = cursorFromMousePosition(event->point);
        // When no position is found, the selection and caret stay, and the drag is anchored at the
        // present caret.
        if (i >= 0) {
            m_selection.clear();
            setTextCursorInternal(i);
        }
        // Frees a strategy still standing from a press whose release did not arrive.
        delete m_currentStrategy;
        m_currentStrategy = new SelectTextStrategy(this, m_textCursor);
    }
}

void TextTool::mouseDoubleClickEvent(PointerEvent* event)
{
    if (!m_currentShape)
        return;
    // Qt sends this event in place of the second press, so the next mousePressEvent() is the third
    // click and finds this timer.
    delete m_clickTimer;
    m_clickTimer = new Timer;
    m_clickTimer->setClock(m_clickClock);
    m_clickTimer->start();
    if (m_blinkTimer.isActive())
        m_blinkTimer.stop();
    const int i = cursorFromMousePosition(event->point);
    if (i >= 0) {
        int start = 0;
        int end = 0;
        // Direction -1 together with skipSpace off selects a run of spaces as it is. The return
        // value can be ignored because start and end are written in either case; for an empty line
        // they are equal.
        findWord(i, false, -1, start, end);
        m_selection.selectText(start, end);
    }
}

void TextTool::mouseReleaseEvent(PointerEvent* event)
{
    if (!m_currentStrategy)
        return;
    // The strategy may still change the selection and caret here, so it finishes before it is
    // deleted, and blinkRule() runs last to see the final selection.
    m_currentStrategy->finishInteraction(event->modifiers());
    delete m_currentStrategy;
    m_currentStrategy = nullptr;
    blinkRule();
}

void TextTool::keyReleaseEvent(QKeyEvent*)
{
    // A key press may have changed the selection, so the blinking is settled again once the key is
    // up.
    blinkRule();
}

void TextTool::blinkRule()
{
    if (m_selection.isSelection()) {
        if (m_blinkTimer.isActive())
            m_blinkTimer.stop();
    } else {
        if (!m_blinkTimer.isActive())
            m_blinkTimer.start(blinkInterval);
        // Shown at once, not at the next tick, so the caret stays visible while it is being moved.
        m_caretShown = true;
    }
}

// ---- keys

void TextTool::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Left unaccepted so that Qt can pass Escape on to whoever handles it further up.
        event->ignore();
        return;
    }
    event->accept();
    if (!m_currentShape || m_textCursor < 0) {
        event->ignore();
        return;
    }
    TextShape* shape = m_currentShape;
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool alt = mods & Qt::AltModifier;
    const bool control = mods & Qt::ControlModifier;
    const int cursor = m_textCursor;
    // The state before the key is taken once. The branches below compare the old caret with the
    // old selection ends to learn which end moves, even after they have changed either.
    const QPair<int, int> at = shape->indexOfChar(cursor);
    const int line = at.first;
    const int ch = at.second;
    const int len = shape->maxCursorLength();
    const bool selected = m_selection.hasSelection();
    const int selStart = m_selection.selectionStart();
    const int selEnd = selStart + m_selection.selectionCount(false);
    auto lineCount = [shape](int index) {
        // Out of range lines count as empty, so callers may ask about a neighbouring line without
        // checking that it exists.
        return index >= 0 && index < shape->text().size() ? shape->text().at(index).count() : 0;
    };

    // Handled before the switch so that the key does not reach the text insertion at the end,
    // which would delete the selection.
    if (event->key() == Qt::Key_A && control) {
        m_selection.selectText(0, len);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        if (selected) {
            deleteSelection();
        } else if (cursor > 0) {
            if (ch > 0) {
                setTextCursor(shape, cursor - 1);
                shape->removeText(cursor - 1, 1);
                repaint();
            } else if (line > 0) {
                // At the start of a line, Backspace joins it to the previous one. If either is
                // empty, dropping that one is enough. Otherwise the line's text is moved: with
                // "ab" and "cd" and the caret at 3, "cd" is taken out and inserted at 2, giving
                // "abcd".
                if (lineCount(line) == 0) {
                    shape->removeIndex(line);
                } else if (lineCount(line - 1) == 0) {
                    shape->removeIndex(line - 1);
                } else {
                    // extract() works on a copy, so the shape's own line changes only through the
                    // two calls that follow.
                    TextRange copy = shape->text().at(line);
                    const TextRange moved = copy.extract(0, -1);
                    shape->removeIndex(line);
                    shape->insertText(cursor - 1, moved.formats());
                }
                // The line break took up one position, so the caret steps back by one in each of
                // the three cases.
                setTextCursor(shape, cursor - 1);
                repaint();
            }
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (cursor >= len || selected) {
            if (selected)
                deleteSelection();
            // Read again, since deleting the selection may have moved the caret.
            const int now = m_textCursor;
            shape->insertText(now, TextRange());
            setTextCursor(shape, now + 1);
        } else if (ch == 0) {
            // At the start of a line an empty line goes in before it, and the caret moves along
            // with its text.
            shape->insertText(cursor, TextRange());
            setTextCursor(shape, cursor + 1);
        } else {
            // Inside a line the rest is removed and put back as a line of its own: "abcd" with the
            // caret at 2 becomes "ab" and "cd", with the caret at 3. The TextRange overload starts
            // a line here, whereas passing formats() adds to an existing one.
            TextRange copy = shape->text().at(line);
            const TextRange tail = copy.extract(ch, -1);
            const QList<TextRange> pieces = shape->removeText(cursor, tail.count());
            TextRange next;
            if (!pieces.isEmpty()) {
                next = TextRange(pieces.first().formats());
                // A range built from formats alone does not take over the line's leading and
                // alignment, so they are carried across explicitly.
                next.setLeading(pieces.first().leading());
                next.setAlignment(pieces.first().alignment());
            }
            shape->insertText(cursor, next);
            setTextCursor(shape, cursor + 1);
        }
        return;
    case Qt::Key_Delete:
        if (selected) {
            deleteSelection();
        } else if (cursor < len) {
            if (ch == 0 && lineCount(line) == 0) {
                shape->removeIndex(line);
            } else if (ch == lineCount(line)) {
                // At the end of a line Delete pulls up the next one. cursor + 1 is that line's
                // first position, and its text must be read before the line is removed.
                const TextRange next = shape->textRangeAt(cursor + 1);
                shape->removeIndex(line + 1);
                if (next.count() > 0)
                    shape->insertText(cursor, next.formats());
            } else {
                shape->removeText(cursor, 1);
            }
        }
        // Delete leaves the caret where it is, so no caret move triggers a repaint.
        repaint();
        return;
    case Qt::Key_Home:
    case Qt::Key_PageUp:
        // Home and PageUp go to the start of the whole text; the start of a line is on Ctrl+Left.
        // With Shift, a selection of 4 to 9 becomes 0 to 9 whichever end the caret is on.
        if (shift)
            m_selection.selectText(0, selected ? selEnd : cursor);
        else
            m_selection.clear();
        setTextCursor(shape, 0);
        return;
    case Qt::Key_End:
    case Qt::Key_PageDown:
        // Mirrors Home: with Shift the selection keeps its start and runs to the end of the text.
        if (shift)
            m_selection.selectText(selected ? selStart : cursor, len);
        else
            m_selection.clear();
        setTextCursor(shape, len);
        return;
    case Qt::Key_Left:
        if (shift && !alt && !control) {
            if (selected) {
                // The end at which the caret stands is the one that moves. For a selection of 3 to
                // 7, a caret at 7 shrinks it to 3 to 6 and a caret at 3 extends it to 2 to 7.
                if (cursor == selStart)
                    m_selection.selectText(selStart - 1, selEnd);
                else if (cursor == selEnd)
                    m_selection.selectText(selStart, selEnd - 1);
                else
                    m_selection.selectText(selStart, selEnd);
            } else {
                m_selection.selectText(cursor - 1, cursor);
            }
            setTextCursor(shape, cursor - 1);
        } else if (control) {
            // Ctrl goes to the start of the line. The fixed end is the old caret, or with a
            // selection the end opposite the caret.
            if (shift)
                m_selection.selectText(cursor - ch, !selected ? cursor : (cursor == selEnd ? selStart : selEnd));
            setTextCursor(shape, cursor - ch);
        } else if (alt) {
            int start = 0;
            int end = 0;
            // Starts one character back, so that a caret at the start of a word finds the word
            // before it: in "ab cd" a caret at 3 skips the space and goes to 0. If no word is
            // found, nothing changes.
            if (!findWord(cursor - 1, true, 0, start, end))
                return;
            if (shift) {
                const int a = !selected ? cursor : (cursor == selEnd ? selStart : selEnd);
                // The moving end can pass the fixed one, so the two are put in order again.
                m_selection.selectText(qMin(start, a), qMax(start, a));
            }
            setTextCursor(shape, start);
        } else {
            // With a selection, a plain Left goes to its start and does not step one further.
            setTextCursor(shape, selected ? selStart : cursor - 1);
            m_selection.clear();
        }
        return;
    case Qt::Key_Right:
        if (shift && !alt && !control) {
            if (selected) {
                if (cursor == selStart)
                    m_selection.selectText(selStart + 1, selEnd);
                else if (cursor == selEnd)
                    m_selection.selectText(selStart, selEnd + 1);
                else
                    m_selection.selectText(selStart, selEnd);
            } else {
                m_selection.selectText(cursor, cursor + 1);
            }
            setTextCursor(shape, cursor + 1);
        } else if (control) {
            // The end of the line, in front of its break: for a caret at 14 with offset 4 in a
            // line of 6 characters, that is 16.
            const int le = cursor - ch + lineCount(line);
            if (shift)
                m_selection.selectText(!selected ? cursor : (cursor == selStart ? selEnd : selStart), le);
            setTextCursor(shape, le);
        } else if (alt) {
            int start = 0;
            int end = 0;
            // Starts one position ahead, so that a caret behind a word finds the next one: in "ab
            // cd" a caret at 2 goes to 5.
            if (!findWord(cursor + 1, true, 1, start, end))
                return;
            if (shift) {
                const int a = !selected ? cursor : (cursor == selStart ? selEnd : selStart);
                m_selection.selectText(qMin(end, a), qMax(end, a));
            }
            setTextCursor(shape, end);
        } else {
            setTextCursor(shape, selected ? selEnd : cursor + 1);
            m_selection.clear();
        }
        return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const bool down = event->key() == Qt::Key_Down;
        // Up and Down both start from the end of an existing selection, so the steps below use the
        // caret as it stands now and not the values read at the top.
        if (selected)
            setTextCursor(shape, selEnd);
        const int c0 = m_textCursor;
        const QPair<int, int> here = shape->indexOfChar(c0);
        const int lines = shape->text().size();
        const QPointF p = shape->charPositionAt(c0);
        int k;
        QPointF target;
        int minCursor;
        int maxCursor;
        if (down) {
            // The search covers the positions of the neighbouring line and takes the one nearest
            // to the same x. For "abcd" above "xy", Down from 3 looks at 5 to 7, and Up from 6
            // looks at 0 to 4.
            k = here.first + 1 < lines ? here.first + 1 : lines - 1;
            const qreal dy = k > 0 ? shape->text().at(k).yOffset() : p.y();
            target = QPointF(p.x(), p.y() + dy);
            minCursor = c0 - here.second + lineCount(here.first) + 1;
            maxCursor = minCursor + lineCount(k);
        } else {
            k = qMax(0, qMin(here.first, lines) - 1);
            const qreal dy = k > 0 ? shape->text().at(k).yOffset() : p.y();
            target = QPointF(p.x(), p.y() - dy);
            minCursor = c0 - here.second - 1 - lineCount(k);
            maxCursor = c0 - here.second - 1;
        }
        // Stays -1 when the range is empty, and then the caret does not move.
        int hit = -1;
        qreal best = std::numeric_limits<qreal>::infinity();
        for (int i = minCursor; i <= maxCursor; ++i) {
            const QPointF q = shape->charPositionAt(i);
            const qreal d = std::abs(q.x() - target.x()) + std::abs(q.y() - target.y());
            if (d < best) {
                best = d;
                hit = i;
            }
        }
        qDebug() << "hitCursor" << hit << "minCursor" << minCursor << "maxCursor" << maxCursor;
        if (!shift) {
            m_selection.clear();
            if (hit != -1)
                setTextCursor(shape, hit);
        } else if (hit != -1) {
            // The fixed end is the one the caret is not on. A selection of 2 to 6 whose Shift+Down
            // lands on 10 becomes 2 to 10; if Shift+Up lands on 1, it becomes 1 to 2.
            int anchor = c0;
            if (selected) {
                if (down)
                    anchor = c0 == selStart ? selEnd : selStart;
                else
                    anchor = c0 == selEnd ? selStart : selEnd;
            }
            m_selection.selectText(qMin(hit, anchor), qMax(hit, anchor));
            setTextCursor(shape, hit);
        }
        return;
    }
    default:
        break;
    }

    // Keys without text, such as Shift alone, are passed on. The check comes before the deletion,
    // so they leave the selection intact.
    if (event->text().isEmpty()) {
        event->ignore();
        return;
    }
    if (selected)
        deleteSelection();
    // A key event without a key code carries typed text only; it replaces nothing (input methods
    // on this platform send such events for plain characters).
    addToTextCursor(event->text());
}

// ---- input method

void TextTool::inputMethodEvent(QInputMethodEvent* event)
{
    // Preedit text is inserted into the shape like typed text and replaced at each event. With
    // preedit "k", then "ka", then a commit, the second event removes one character and the commit
    // removes two before inserting its own. m_committed tells whether characters from a preedit
    // still stand in the text.
    const QString commit = event->commitString();
    const QString preedit = event->preeditString();
    if (commit.isEmpty() && preedit.isEmpty()) {
        // Input methods send empty events on focus changes and resets: they change nothing.
        ++m_commitCount;
    }
    if (!commit.isEmpty()) {
        if (m_selection.hasSelection())
            deleteSelection();
        // The preedit characters standing in the text make room for the committed ones.
        if (!m_committed && !m_preeditAreaText.isEmpty()) {
            // Counts back from the caret, which has to stand directly behind the preedit
            // characters.
            const int l = m_preeditAreaText.length();
            removeFromTextCursor(m_textCursor - l, unsigned(l));
        }
        for (const QChar ch : commit)
            addToTextCursor(QString(ch));
        m_committed = true;
        m_commitCount = 0;
    }
    if (!preedit.isEmpty()) {
        if (m_selection.hasSelection())
            deleteSelection();
        // If this event also committed text, the old preedit has already been taken out above, and
        // removing it again would eat into the committed characters.
        const int p = m_preeditAreaText.length();
        if (p > 0 && commit.isEmpty())
            removeFromTextCursor(m_textCursor - p, unsigned(p));
        const QString text = preedit.length() >= 2 ? preedit.simplified() : preedit;
        for (const QChar ch : text)
            addToTextCursor(QString(ch));
        m_committed = false;
        m_commitCount = 0;
    } else if (commit.isEmpty() && !m_committed && !m_preeditAreaText.isEmpty()) {
        // An empty event after a preedit withdraws it.
        const int p = m_preeditAreaText.length();
        removeFromTextCursor(m_textCursor - p, unsigned(p));
    }
    // Stored only now, because the removals above need the previous preedit.
    m_preeditAreaText = preedit;
    qDebug() << "commitCount" << m_commitCount << "preeditString" << preedit << "commitString" << commit
             << "replacementStart" << event->replacementStart() << "replacementLength" << event->replacementLength()
             << "m_preeditAreaText" << m_preeditAreaText;
    event->accept();
}

QVariant TextTool::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (!m_currentShape)
        return QVariant();
    switch (query) {
    case Qt::ImCursorRectangle:
        // Only the size is taken from the caret shape, as that is built at the origin; the place
        // comes from the character before the caret.
        return QRectF(m_currentShape->charPositionAt(m_textCursor - 1), m_textCursorShape.boundingRect().size());
    case Qt::ImFont:
        return m_currentShape->fontAt(m_textCursor);
    case Qt::ImCursorPosition:
        return m_currentShape->charPositionAt(m_textCursor);
    case Qt::ImSurroundingText:
        return m_currentShape->plainText();
    default:
        return QVariant();
    }
}

// ---- lifecycle and slots

void TextTool::setCurrentShape(TextShape* shape)
{
    if (shape == m_currentShape)
        return;
    // The old shape is wound down while it is still current, so that moving the caret repaints its
    // area and tells its listener. Only then is the new shape set, and enableTextCursor() puts the
    // caret at its end.
    m_blinkTimer.stop();
    disconnect(&m_blinkTimer, &QTimer::timeout, this, &TextTool::blinkCursor);
    setTextCursorInternal(0);
    m_caretShown = false;
    m_currentShape = shape;
    m_selection.setSelectedShape(shape);
    if (shape)
        enableTextCursor(true);
}

void TextTool::activate(ToolBase::ToolActivation, const QSet<BaseShape*>& shapes)
{
    // The first text shape met is edited. A QSet has no defined order, so with several text shapes
    // selected the choice is arbitrary.
    for (BaseShape* shape : shapes) {
        if (auto* text = dynamic_cast<TextShape*>(shape)) {
            setCurrentShape(text);
            break;
        }
    }
    // Without a text shape to edit, the tool asks to be ended at once.
    if (!m_currentShape) {
        emit done();
        return;
    }
    m_hoverText = nullptr;
    emit statusTextChanged(QStringLiteral("Press return to finish editing."));
    repaintDecorations();
}

void TextTool::deactivate()
{
    if (m_currentShape) {
        m_blinkTimer.stop();
        disconnect(&m_blinkTimer, &QTimer::timeout, this, &TextTool::blinkCursor);
        // Has to come before m_currentShape is cleared, since without a shape the old caret area
        // would not be repainted.
        setTextCursorInternal(0);
        m_caretShown = false;
        m_currentShape = nullptr;
        m_selection.setSelectedShape(nullptr);
    }
    m_hoverText = nullptr;
}

void TextTool::detachPath()
{
    if (m_currentShape)
        m_currentShape->isOnPath();
}

void TextTool::convertText()
{
    if (!m_currentShape)
        return;
    PathShape* path = PathShape::createShapeFromPainterPath(m_currentShape->outline());
    // The transformation is copied so that the outline appears where the text stands.
    path->setTransformation(m_currentShape->transformation());
    path->setShapeId(QStringLiteral("KoPathShape"));
    canvas()->addShape(path);
    emit done();
}

void TextTool::setStartOffset(int)
{
    if (m_currentShape && m_currentShape->isOnPath())
        m_currentShape->startOffset();
}

void TextTool::selectAll()
{
    if (m_currentShape)
        m_selection.selectText(0, m_currentShape->plainText().length());
}

void TextTool::deselectAll()
{
    if (m_currentShape)
        m_selection.clear();
}

// ---- selection drag

SelectTextStrategy::SelectTextStrategy(TextTool* tool, int cursor)
    : InteractionStrategy(tool), m_selection(qobject_cast<TextToolSelection*>(tool->selection())), m_anchor(cursor),
      m_current(cursor)
{
}

void SelectTextStrategy::handleMouseMove(const QPointF& point, Qt::KeyboardModifiers)
{
    auto* tool = qobject_cast<TextTool*>(this->tool());
    if (!tool || !m_selection)
        return;
    // The anchor stays and only m_current follows the mouse; ordering the two allows dragging
    // backwards, so anchor 8 and mouse position 3 select 3 to 8. With no position found, the
    // selection stays as it is.
    m_current = tool->cursorFromMousePosition(point);
    if (m_current >= 0)
        m_selection->selectText(qMin(m_anchor, m_current), qMax(m_anchor, m_current));
}

void SelectTextStrategy::finishInteraction(Qt::KeyboardModifiers)
{
    auto* tool = qobject_cast<TextTool*>(this->tool());
    // The caret is left alone during the drag and goes to its moving end only now. After a click
    // without movement m_current is still the starting caret, and setTextCursor() does nothing.
    if (tool && m_selection && m_current >= 0)
        tool->setTextCursor(m_selection->selectedShape(), m_current);
}

} // namespace KStudio
