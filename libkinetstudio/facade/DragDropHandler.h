#pragma once
// What takes part in a drag over the studio's drop targets (the canvas, the timeline's layer
// list and its track area): the kind of receiving widget and the handler interface that the
// panels and the drag manager implement. The handlers belong to whoever registered them.
//
// Thread: the user-interface thread (Qt's drag events).

#include "libkinetstudio/facade/HostInterfaces.h"

#include <QPointF>

class QEvent;

namespace KStudio {

// The widget a drag arrives on, as the handlers are told it.
enum HandlerType { HandlerCanvas = 1, HandlerTimeLineLayer = 2, HandlerTimeLineTrack = 3 };

class DragDropHandler {
public:
    virtual ~DragDropHandler() = default;
    // True accepts the drag.
    virtual bool onDragEnter(QEvent* event, QPointF& scenePos) = 0;
    virtual void onDragLeave() = 0;
    // modifiers: the drag event's keyboard modifiers; true takes the proposed drop action.
    virtual bool onDragMove(HandlerType type, unsigned int modifiers, QPointF& scenePos) = 0;
    virtual void onDragDropped(HandlerType type, QPointF& scenePos) = 0;
};

// The handler type of a registration target (canvas 0 -> 1, layer list 1 -> 2, track area
// 2 -> 3); false for a target that is none of the three.
bool handlerTypeOf(ISystemManager::DragDropRegisterType target, HandlerType* type);

} // namespace KStudio
