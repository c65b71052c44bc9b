/*
 * Translates a host's drop target into the handler type that drag callbacks receive; *type is
 * written only when the result is true.
 */
#include "app/studio/canvas/DragDrop.h"

bool KStudio::handlerTypeOf(ISystemManager::DragDropRegisterType target, HandlerType* type)
{
    switch (target) {
    case ISystemManager::DragDropCanvas:
        *type = HandlerCanvas;
        return true;
    case ISystemManager::DragDropTimeLineLayer:
        *type = HandlerTimeLineLayer;
        return true;
    case ISystemManager::DragDropTimeLineTrack:
        *type = HandlerTimeLineTrack;
        return true;
    }
    return false;
}
