#pragma once
// Drives a path tool as the canvas's tracker does: graphics-scene mouse events wrapped in
// pointer events at document positions, a selection-changed call after every press.

#include "ToolTestCanvas.h"

#include "libkinetstudio/tools/base/PointerEvent.h"
#include "libkinetstudio/tools/path/PathTool.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>

namespace tooltest {

// Sends a graphics-scene mouse event of the type to a tool, wrapped in a pointer event at the
// document position p as the canvas's tracker does; true when the tool accepted it.
template <class Tool>
bool sendPointer(Tool& tool, QEvent::Type type, const QPointF& p, Qt::MouseButton button, Qt::MouseButtons buttons,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QGraphicsSceneMouseEvent event(type);
    event.setPos(p);
    event.setScenePos(p);
    event.setButton(button);
    event.setButtons(buttons);
    event.setModifiers(modifiers);
    event.setAccepted(false);
    KStudio::PointerEvent pointer(&event, p);
    switch (type) {
    case QEvent::GraphicsSceneMousePress:
        tool.mousePressEvent(&pointer);
        break;
    case QEvent::GraphicsSceneMouseRelease:
        tool.mouseReleaseEvent(&pointer);
        break;
    case QEvent::GraphicsSceneMouseDoubleClick:
        tool.mouseDoubleClickEvent(&pointer);
        break;
    default:
        tool.mouseMoveEvent(&pointer, true);
        break;
    }
    return event.isAccepted();
}

class PathToolDriver {
public:
    explicit PathToolDriver(KStudio::PathShape* shape) : tool(&canvas)
    {
        tool.activate(KStudio::ToolBase::NormalActivation, {shape});
    }

    void hover(const QPointF& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::GraphicsSceneMouseMove, p, Qt::NoButton, Qt::NoButton, modifiers);
    }
    bool press(const QPointF& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
    {
        const bool accepted = send(QEvent::GraphicsSceneMousePress, p, button, button, modifiers);
        tool.pointSelectionChanged();
        return accepted;
    }
    void move(const QPointF& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::GraphicsSceneMouseMove, p, Qt::NoButton, Qt::LeftButton, modifiers);
    }
    void release(const QPointF& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::GraphicsSceneMouseRelease, p, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    bool doubleClick(const QPointF& p)
    {
        return send(QEvent::GraphicsSceneMouseDoubleClick, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    }
    // Hover, press, moves and release from one point to another.
    void drag(const QPointF& from, const QPointF& to, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int steps = 4)
    {
        hover(from);
        press(from, modifiers);
        for (int i = 1; i <= steps; ++i)
            move(from + (to - from) * i / steps, modifiers);
        release(to, modifiers);
    }
    bool key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool press = true)
    {
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiers);
        if (press)
            tool.keyPressEvent(&event);
        else
            tool.keyReleaseEvent(&event);
        return event.isAccepted();
    }
    KStudio::PathToolSelection* selection() { return static_cast<KStudio::PathToolSelection*>(tool.selection()); }

    Canvas canvas;
    KStudio::PathTool tool;

private:
    bool send(QEvent::Type type, const QPointF& p, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers)
    {
        return sendPointer(tool, type, p, button, buttons, modifiers);
    }
};

} // namespace tooltest
