#pragma once
// The selected span of cursor positions of one text shape, and its highlight: one band per run
// of characters following each character's position and angle. A span across a line end
// includes the position of the line break.

#include "libkinetstudio/tools/base/InteractionStrategy.h"
#include "libkinetstudio/tools/base/ToolSelection.h"

#include <QList>
#include <QPainterPath>

class QPainter;

namespace KStudio {

class CanvasBase;
class PathShape;
class TextShape;

class TextToolSelection : public ToolSelection {
    Q_OBJECT
public:
    TextToolSelection(CanvasBase* canvas, QObject* parent);

    bool hasSelection() override;
    // Start and end differ (also for a reversed span, which highlights nothing).
    bool isSelection() const { return m_start != m_end; }
    void setSelectedShape(TextShape* shape);
    TextShape* selectedShape() const { return m_shape; }
    int selectionStart() const { return m_start; }
    int selectionEnd() const { return m_end; }
    // countCharacters leaves out the line-break positions inside the span.
    int selectionCount(bool countCharacters) const;
    void selectText(int start, int end);
    void clear();
    void repaintDecoration();
    void paint(QPainter& painter);
    QPainterPath outline();

private:
    CanvasBase* m_canvas;
    TextShape* m_shape = nullptr;
    int m_start = -1;
    int m_end = -1;
    int m_count = 0;
};

// Drags the start of a text along the path it lies on.
class MoveStartOffsetStrategy : public InteractionStrategy {
public:
    MoveStartOffsetStrategy(ToolBase* tool, TextShape* text);
    ~MoveStartOffsetStrategy() override;

    void handleMouseMove(const QPointF& point, Qt::KeyboardModifiers modifiers) override;
    void finishInteraction(Qt::KeyboardModifiers modifiers) override;

private:
    TextShape* m_text;
    PathShape* m_baselineShape;
    QList<qreal> m_segmentLengths;
    qreal m_totalLength = 0;
};

qreal squaredDistance2(const QPointF& a, const QPointF& b);

} // namespace KStudio
