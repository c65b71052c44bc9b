/*
 * Turns the mouse and hover events of one widget into resize cursors and geometry changes. While
 * the left button is up, moves and hovers go through updateCursorShape(), which asks
 * calculateCursorPosition() for the border zone under the pointer. A left press freezes the zone
 * in pressedEdges and the frame in resizeRect; later moves shift the sides of that zone until the
 * release. Positions are compared in global coordinates throughout.
 */
#include "app/shell/FrameLess.h"

#include <QEvent>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QWidget>

FrameLess::FrameLess(QWidget* target) : QObject(nullptr), target(target)
{
    // Without tracking, move events come only while a button is held, and the cursor could not
    // change beforehand.
    target->setAttribute(Qt::WA_MouseTracking);
    // Changing the window flags hides a visible widget, so the target has to be shown after this.
    target->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    target->setAttribute(Qt::WA_Hover);
    target->installEventFilter(this);
}

bool FrameLess::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        mousePress(static_cast<QMouseEvent*>(event));
        return false;
    case QEvent::MouseButtonRelease:
        mouseRealese(static_cast<QMouseEvent*>(event));
        return false;
    case QEvent::MouseMove:
        mouseMove(static_cast<QMouseEvent*>(event));
        return false;
    case QEvent::Leave:
        mouseLeave(event);
        return false;
    case QEvent::HoverMove:
        mouseHover(static_cast<QHoverEvent*>(event));
        return false;
    default:
        return target->eventFilter(watched, event);
    }
}

// Tests the zones in table order and takes the first hit, so shared border points go to the
// earlier entry. With left 100, width 200 and border 5, the left zone covers x 95 to 105 and the
// right zone x 295 to 300; the left zone alone reaches outside the frame.
void FrameLess::calculateCursorPosition(const QPoint& pos, const QRect& frame, Edges& edges) const
{
    const int l = frame.left(), t = frame.top();
    const int r = frame.left() + frame.width(), b = frame.top() + frame.height();
    const int w = borderWidth;
    const int x = pos.x(), y = pos.y();
    const auto within = [](int v, int from, int to) { return v >= from && v <= to; };
    const struct {
        Edge edge;
        int x0, x1, y0, y1;
    } zones[] = {
        {EdgeLeft, l - w, l + w, t + w, b - w},     {EdgeRight, r - w, r, t + w, b - w},
        {EdgeBottom, l + w, r - w, b - w, b},       {EdgeTop, l + w, r - w, t, t + w},
        {EdgeBottomLeft, l, l + w, b - w, b},       {EdgeBottomRight, r - w, r, b - w, b},
        {EdgeTopRight, r - w, r, t, t + w},         {EdgeTopLeft, l, l + w, t, t + w},
    };
    for (const auto& zone : zones)
        if (within(x, zone.x0, zone.x1) && within(y, zone.y0, zone.y1)) {
            edges = zone.edge;
            return;
        }
    edges = EdgeNone;
}

void FrameLess::updateCursorShape(const QPoint& globalPos)
{
    if (target->isFullScreen() || target->isMaximized()) {
        // Takes back only a cursor set here; a maximized or full-screen window has no edges to
        // drag.
        if (cursorChanged)
            target->unsetCursor();
        return;
    }
    // During a drag the cursor keeps the shape of the pressed zone, even when the pointer runs
    // ahead of the edge.
    if (leftButtonPressed)
        return;
    calculateCursorPosition(globalPos, target->frameGeometry(), hoverEdges);
    cursorChanged = true;
    if (hoverEdges & (EdgeTop | EdgeBottom)) {
        target->setCursor(Qt::SizeVerCursor);
    } else if (hoverEdges & (EdgeLeft | EdgeRight)) {
        target->setCursor(Qt::SizeHorCursor);
    } else if (hoverEdges & (EdgeTopLeft | EdgeBottomRight)) {
        target->setCursor(Qt::SizeFDiagCursor);
    } else if (hoverEdges & (EdgeTopRight | EdgeBottomLeft)) {
        target->setCursor(Qt::SizeBDiagCursor);
    } else {
        target->unsetCursor();
        cursorChanged = false;
    }
}

void FrameLess::mousePress(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    leftButtonPressed = true;
    // The zone is decided once, at the press, and holds for the whole drag.
    calculateCursorPosition(event->screenPos().toPoint(), target->frameGeometry(), pressedEdges);
    if (pressedEdges != EdgeNone)
        resizeRect = target->frameGeometry();
}

void FrameLess::mouseMove(QMouseEvent* event)
{
    const QPoint pos = event->screenPos().toPoint();
    if (!leftButtonPressed) {
        updateCursorShape(pos);
        return;
    }
    if (dragMove) {
        target->move(target->frameGeometry().topLeft() + event->pos() - dragOffset);
        return;
    }
    if (pressedEdges == EdgeNone)
        return;
    // Starts from the last rectangle and replaces just the sides of the pressed zone, so the
    // opposite sides stay in place.
    int left = resizeRect.left(), top = resizeRect.top(), right = resizeRect.right(), bottom = resizeRect.bottom();
    switch (int(pressedEdges)) {
    case EdgeLeft: left = pos.x(); break;
    case EdgeRight: right = pos.x(); break;
    case EdgeTop: top = pos.y(); break;
    case EdgeBottom: bottom = pos.y(); break;
    case EdgeTopLeft: top = pos.y(); left = pos.x(); break;
    case EdgeTopRight: right = pos.x(); top = pos.y(); break;
    case EdgeBottomLeft: bottom = pos.y(); left = pos.x(); break;
    case EdgeBottomRight: bottom = pos.y(); right = pos.x(); break;
    default: break;
    }
    // Too small: the left or top edge stays where it is, and Qt bounds the rest.
    const QRect current = target->frameGeometry();
    if (right - left + 1 < target->minimumWidth())
        left = current.left();
    else if (bottom - top + 1 < target->minimumHeight())
        top = current.top();
    const QRect next(QPoint(left, top), QPoint(right, bottom));
    target->setGeometry(next);
    resizeRect = next;
}

void FrameLess::mouseHover(QHoverEvent* event)
{
    // Hover positions are relative to the widget, while the zones are global.
    updateCursorShape(target->mapToGlobal(event->posF().toPoint()));
}

void FrameLess::mouseLeave(QEvent*)
{
    if (!leftButtonPressed)
        target->unsetCursor();
}

void FrameLess::mouseRealese(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // pressedEdges keeps its last zone; mouseMove() reads it only while leftButtonPressed is
        // set.
        leftButtonPressed = false;
        dragMove = false;
    }
}
