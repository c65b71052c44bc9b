#pragma once
// The drag-and-drop registry of a widget that takes drags (the canvas, the timeline's layer
// list and its track area): handlers registered under the drag's source (a panel's widget, or
// the drag manager for drags from outside the program), one handler per source. The widget's
// drag events hand enter, move, leave and drop to the handler of the drag's source.
//
// Thread: the user-interface thread. The handlers belong to whoever registered them.

#include "libkinetstudio/facade/DragDropHandler.h"

#include <QPointF>
#include <map>

class QEvent;

class DragDrop {
public:
    explicit DragDrop(KStudio::HandlerType type) : m_type(type) {}
    virtual ~DragDrop() = default;

    KStudio::HandlerType handlerType() const { return m_type; }
    // Replaces any handler registered under key.
    void registerDragDropHandler(void* key, KStudio::DragDropHandler* handler);
    // Removes the handler under key (the handler itself is not compared); an unknown key does
    // nothing.
    void unRegisterDragDropHandler(void* key, KStudio::DragDropHandler* handler);
    KStudio::DragDropHandler* dragDropHandler(void* key) const;
    int handlerCount() const { return int(m_handlers.size()); }
    // The source of the drag over the widget; null between drags.
    void* currentSource() const { return m_currentSource; }

    // The handler's answer; false (and the current source kept) without a handler for key.
    bool dragEnter(QEvent* event, void* key, QPointF scenePos);
    // The handler's answer; true without a handler for key.
    bool dragMove(void* key, unsigned int modifiers, QPointF scenePos);
    // Tells the current source's handler, then ends the drag.
    void dragLeave();
    // Tells key's handler, then ends the drag.
    void dragDropped(void* key, QPointF scenePos);

private:
    KStudio::HandlerType m_type;
    std::map<void*, KStudio::DragDropHandler*> m_handlers;
    void* m_currentSource = nullptr;
};
