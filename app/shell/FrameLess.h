#pragma once
// Makes a top-level widget a window without the system's frame that the user resizes by
// dragging its edges and corners, with the matching resize cursor while the mouse hovers over a
// 5-pixel border zone. An event filter on the widget; the widget still gets all its events.
// The widget that uses it creates and deletes it (it has no QObject parent).
//
// Thread: the user-interface thread.

#include <QFlags>
#include <QObject>
#include <QPoint>
#include <QRect>

class QEvent;
class QHoverEvent;
class QMouseEvent;
class QWidget;

class FrameLess : public QObject {
    Q_OBJECT
public:
    enum Edge {
        EdgeNone = 0x0,
        EdgeLeft = 0x1,
        EdgeTop = 0x2,
        EdgeRight = 0x4,
        EdgeBottom = 0x8,
        EdgeTopLeft = 0x10,
        EdgeTopRight = 0x20,
        EdgeBottomLeft = 0x40,
        EdgeBottomRight = 0x80,
    };
    Q_DECLARE_FLAGS(Edges, Edge)

    explicit FrameLess(QWidget* target);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The zone of globalPos in frame: exactly one edge, or none.
    void calculateCursorPosition(const QPoint& globalPos, const QRect& frame, Edges& edges) const;
    void updateCursorShape(const QPoint& globalPos);

    Edges hoveredEdges() const { return hoverEdges; }
    Edges pressedZone() const { return pressedEdges; }
    int border() const { return borderWidth; }

private:
    void mousePress(QMouseEvent* event);
    void mouseMove(QMouseEvent* event);
    void mouseHover(QHoverEvent* event);
    void mouseLeave(QEvent* event);
    void mouseRealese(QMouseEvent* event);

    QWidget* target;
    QRect resizeRect;
    bool cursorChanged = false;
    bool leftButtonPressed = false;
    Edges pressedEdges;
    Edges hoverEdges;
    int borderWidth = 5;
    QPoint dragOffset;
    bool dragMove = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(FrameLess::Edges)
