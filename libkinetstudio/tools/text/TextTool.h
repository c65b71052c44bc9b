/*
 * Declares the canvas tool that ties one current TextShape to a cursor position, a caret and a
 * selection, plus the strategy object for a selection drag. The selected span lives in
 * TextToolSelection while the cursor position is a member of the tool, so the two are separate
 * state and changing one member does not move the other. The highlight and the drag of the start
 * offset are implemented in TextToolSelection.cpp.
 */
#pragma once
// Edits one text shape in place: the blinking caret, mouse points to cursor positions, word and
// line selection on double and triple clicks, selection drags, the keyboard (caret moves,
// selection, line breaks, deletion, typing), input-method composition, and the start-offset
// handle of a text on a path. User-interface thread only.

#include "libcommon/timing/Timer.h"
#include "libkinetstudio/tools/base/InteractionStrategy.h"
#include "libkinetstudio/tools/base/ToolBase.h"
#include "libkinetstudio/tools/text/TextToolSelection.h"

#include <QPainterPath>
#include <QTimer>
#include <QTransform>

// The clock type belongs to the global namespace; inside KStudio this line would declare a
// different, unrelated class.
class MonotonicClock;

namespace KStudio {

class PathShape;
class TextShape;

class TextTool : public ToolBase {
    Q_OBJECT
public:
    explicit TextTool(CanvasBase* canvas);
    ~TextTool() override;

    void repaintDecorations() override;
    void paint(QPainter& painter) override;
    void mousePressEvent(PointerEvent* event) override;
    void mouseDoubleClickEvent(PointerEvent* event) override;
    void mouseMoveEvent(PointerEvent* event, bool changeCursor) override;
    void mouseReleaseEvent(PointerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    // Hands out the address of a member, so callers must not delete it or keep it beyond the
    // tool's lifetime.
    ToolSelection* selection() override { return &m_selection; }

    void setCurrentShape(TextShape* shape);
    TextShape* currentShape() const { return m_currentShape; }
    int textCursor() const { return m_textCursor; }
    void setTextCursor(TextShape* shape, int position);
    void setTextCursorInternal(int position);
    void showCursor(bool on);
    void enableTextCursor(bool enable);
    void createTextCursorShape();
    QTransform cursorTransform() const;
    void updateTextCursorArea() const;
    int cursorFromMousePosition(const QPointF& point);
    int cursorFromMousePosition(const QPointF& point, int from, int to);
    bool findWord(int position, bool skipSpace, int direction, int& start, int& end);
    void addToTextCursor(const QString& text);
    void removeFromTextCursor(int position, unsigned int count);
    QPainterPath offsetHandleShape();
    // The shape's own result.
    bool putOnPath(PathShape* path);
    // Independent of isBlinking(): this flag is initialised to true, whereas a QTimer is inactive
    // until started, so a shown caret does not imply a running timer.
    bool isCaretShown() const { return m_caretShown; }
    bool isBlinking() const { return m_blinkTimer.isActive(); }
    // The clock the triple-click timer reads (the system clock when null).
    void setClickClock(const MonotonicClock* clock) { m_clickClock = clock; }

public slots:
    void activate(ToolBase::ToolActivation activation, const QSet<BaseShape*>& shapes) override;
    void deactivate() override;
    void detachPath();
    void convertText();
    void blinkCursor();
    // Takes a whole number, whereas MoveStartOffsetStrategy hands the shape a fraction of the
    // baseline length; a fraction such as 0.25 passed here would be converted to 0.
    void setStartOffset(int offset);
    void selectAll();
    void deselectAll();

private:
    void blinkRule();
    void deleteSelection();
    QRectF caretRect() const;
    void repaint();

    TextToolSelection m_selection;
    TextShape* m_currentShape = nullptr;
    TextShape* m_hoverText = nullptr;
    QPainterPath m_textCursorShape;
    bool m_hoverHandle = false;
    int m_textCursor = 0;
    QTimer m_blinkTimer;
    bool m_caretShown = true;
    InteractionStrategy* m_currentStrategy = nullptr;
    QString m_preeditAreaText;
    bool m_committed = false;
    int m_commitCount = 0;
    Timer* m_clickTimer = nullptr;
    const MonotonicClock* m_clickClock = nullptr;
};

class SelectTextStrategy : public InteractionStrategy {
public:
    SelectTextStrategy(TextTool* tool, int cursor);
    void handleMouseMove(const QPointF& point, Qt::KeyboardModifiers modifiers) override;
    void finishInteraction(Qt::KeyboardModifiers modifiers) override;

private:
    // A pointer, not a copy: the selection must outlive the drag.
    TextToolSelection* m_selection;
    int m_anchor;
    int m_current;
};

} // namespace KStudio
