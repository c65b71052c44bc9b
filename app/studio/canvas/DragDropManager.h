#pragma once
// Files dragged onto the studio from outside the program. Until the drop handling comes it only
// registers itself, as the drag source of outside drags, with the three drop targets.
//
// One instance (Singleton), created and deleted by the studio window. Thread: the user-interface
// thread.

#include "app/studio/canvas/DragDrop.h"
#include "libcommon/core/Singleton.h"

class DragDropManager : public Singleton<DragDropManager>, public KStudio::DragDropHandler {
public:
    explicit DragDropManager(ISystemManager* host);

    bool onDragEnter(QEvent*, QPointF&) override { return false; }
    void onDragLeave() override {}
    bool onDragMove(KStudio::HandlerType, unsigned int, QPointF&) override { return false; }
    void onDragDropped(KStudio::HandlerType, QPointF&) override {}
};
