#include "app/studio/canvas/DragDropManager.h"

DragDropManager::DragDropManager(ISystemManager* host)
{
    if (!host)
        return;
    for (auto target : {ISystemManager::DragDropCanvas, ISystemManager::DragDropTimeLineLayer,
                        ISystemManager::DragDropTimeLineTrack})
        host->registerDragDropHandler(target, this, this);
}
