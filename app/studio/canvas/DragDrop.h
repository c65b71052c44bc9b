#pragma once
// The drag-and-drop registry of a widget that takes drags (the canvas, the timeline's layer
// list and its track area): handlers registered under the drag's source (a panel's widget, or
// the drag manager for drags from outside the program), one handler per source.
//
// Thread: the user-interface thread. The handlers belong to whoever registered them.

#include "libkinetstudio/facade/HostInterfaces.h"

#include <QHash>
#include <QPointF>

class QEvent;

namespace KStudio {

// The widget a drag arrives on, as the handlers are told it.
enum HandlerType { HandlerCanvas = 1, HandlerTimeLineLayer = 2, HandlerTimeLineTrack = 3 };

class DragDropHandler {
public:
    virtual ~DragDropHandler() = default;
    virtual bool onDragEnter(QEvent* event, QPointF& pos) = 0;
    virtual void onDragLeave() = 0;
    virtual bool onDragMove(HandlerType type, unsigned int modifiers, QPointF& pos) = 0;
    virtual void onDragDropped(HandlerType type, QPointF& pos) = 0;
};

// The handler type of a registration target; false for a target that is none of the three.
bool handlerTypeOf(ISystemManager::DragDropRegisterType target, HandlerType* type);

} // namespace KStudio

class DragDrop {
public:
    explicit DragDrop(KStudio::HandlerType type) : m_type(type) {}
    virtual ~DragDrop() = default;

    KStudio::HandlerType handlerType() const { return m_type; }
    // Replaces any handler registered under key.
    void registerDragDropHandler(void* key, KStudio::DragDropHandler* handler) { m_handlers.insert(key, handler); }
    KStudio::DragDropHandler* dragDropHandler(void* key) const { return m_handlers.value(key, nullptr); }
    int handlerCount() const { return m_handlers.size(); }

private:
    KStudio::HandlerType m_type;
    QHash<void*, KStudio::DragDropHandler*> m_handlers;
};
