// The track area's part of the studio's drag and drop: objects dragged in from the studio's
// panels (or from outside the program) are handed to the handler registered for the drag's
// source, placed at the frame under the pointer, and dropped above, below or into the row under
// it. The layer list marks the same row. The keyboard is grabbed while such a drag is over the
// area, so that the modifiers reach the handler.
#include "app/studio/timeline/TimeLineTrack.h"

#include "app/studio/canvas/DragDropManager.h"
#include "app/studio/timeline/TimeLineLayer.h"
#include "app/studio/timeline/TimeLineRows.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/BaseLayer.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/shapes/CanvasLock.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMutexLocker>

namespace {
// A pointer over the tracks has no place on the canvas, so dragEnterEvent and dragMoveEvent hand
// the handler this middle instead. The halves are whole numbers: a width of 1921 gives 960.
QPointF canvasCentre()
{
    const QSize canvas = KStudio::GraphicsScene::canvasSize();
    return QPointF(canvas.width() / 2, canvas.height() / 2);
}

// The types are bit flags and one shared bit is enough. A null object accepts nothing, which lets
// findDropTarget pass a row's parent unchecked.
bool accepts(KStudio::BaseLayer* object, KStudio::ObjectType type)
{
    return object && (object->childAcceptTypes() & type);
}

} // namespace

TimeLineLayer* TimeLineTrack::layerList() const
{
    return m_timeline ? dynamic_cast<TimeLineLayer*>(m_timeline->timeLineLayer()) : nullptr;
}

// A drag from another program has a null source; testing the list first keeps that null from
// matching a missing list.
bool TimeLineTrack::fromLayerList(QDropEvent* event) const
{
    TimeLineLayer* list = layerList();
    return list && event->source() == list;
}

// The key that picks the drag's handler. Drags from outside have no source widget, so the manager
// instance stands for them, and placeDragged recognises them by that same pointer.
void* TimeLineTrack::dragKey(QDropEvent* event) const
{
    if (event->source())
        return event->source();
    return DragDropManager::instance();
}

void TimeLineTrack::placeDragged(const QList<KStudio::BaseLayer*>& objects, const QPoint& point, void* key)
{
    // Only what a drag from outside made is new and placed; a panel's drag brings what it made.
    if (key != DragDropManager::instance())
        return;
    const int start = getFrameNumber(point.x());
    KStudio::CanvasLocker lock;
    for (KStudio::BaseLayer* object : objects) {
        object->setStartFrame(start);
        // The end frame is inclusive: a length of 30 placed at frame 12 spans 12 to 41.
        // dragEnterEvent has to set m_dragLength first.
        object->setEndFrame(m_dragLength - 1 + start);
    }
}

void TimeLineTrack::dragEnterEvent(QDragEnterEvent* event)
{
    if (fromLayerList(event)) {
        event->ignore();
        return;
    }
    void* key = dragKey(event);
    // The handler decides first; after a refusal the focus, the keyboard and the drag state stay
    // as they were.
    if (!DragDrop::dragEnter(event, key, canvasCentre())) {
        update();
        return;
    }
    event->acceptProposedAction();
    setFocus(Qt::OtherFocusReason);
    // Undone by releaseKeyboard in dragLeaveEvent and dropEvent; a new way out of the drag needs
    // it too.
    grabKeyboard();
    const QList<KStudio::BaseLayer*> objects =
        TimeLineRows::draggedObjects(key, m_timeline ? m_timeline->sceneRoot() : nullptr);
    // Both end frames count: 10 to 39 is 30 frames. The first object's length serves for all of
    // them in placeDragged.
    m_dragLength = objects.isEmpty() ? 0 : objects.first()->endFrame() - objects.first()->startFrame() + 1;
    placeDragged(objects, event->pos(), key);
    m_dragOver = true;
    update();
}

// Finds the row, and the side of it, for a drop at the point. The result is cleared first, so an
// early return leaves no target. The first dragged object alone supplies the type that has to be
// accepted.
void TimeLineTrack::findDropTarget(const QPoint& point)
{
    m_dropPosition = DropNone;
    m_dropTarget = nullptr;
    if (m_draggedLayers.isEmpty() || m_tracks.isEmpty())
        return;
    KStudio::BaseLayer* dragged = m_draggedLayers.first();
    const KStudio::ObjectType type = dragged->objectType();
    for (const DrawTrack& row : m_tracks) {
        // Never onto the dragged object's own descendants.
        if (dragged->findChild(row.layer->name()))
            continue;
        if (row.rowRect.contains(point)) {
            const bool into = accepts(row.layer, type);
            const bool beside = accepts(row.layer->parent(), type);
            const QRect& r = row.rowRect;
            int zone = DropNone;
            if (into && beside) {
                // With rows 20 high d is 6: for a row from y 25 to 44, up to 30 is above, from 39
                // on is below and 31 to 38 is into.
                const int d = m_rowHeight / 3;
                if (point.y() <= r.top() + d - 1)
                    zone = DropAbove;
                else if (point.y() >= r.bottom() - d + 1)
                    zone = DropBelow;
                else
                    zone = DropInto;
            } else if (into) {
                zone = DropInto;
            } else if (beside) {
                zone = point.y() < r.top() + m_rowHeight / 2 ? DropAbove : DropBelow;
            }
            // An object cannot go into itself, though above or below a dragged row stays possible.
            if (zone == DropInto && m_draggedLayers.contains(row.layer))
                zone = DropNone;
            if (zone != DropNone) {
                m_dropTarget = row.layer;
                m_dropPosition = zone;
            }
            // The row under the pointer settles it, even when it takes nothing.
            break;
        }
        if (point.y() < m_headerHeight) {
            if (accepts(m_tracks.first().layer->parent(), type)) {
                m_dropTarget = m_tracks.first().layer;
                m_dropPosition = DropAbove;
            }
        } else if (point.y() > m_tracks.last().rowRect.bottom() && accepts(row.layer->parent(), type)) {
            // Below the rows each row that qualifies replaces the one before, so the last of them
            // in row order wins.
            m_dropTarget = row.layer;
            m_dropPosition = DropBelow;
        }
    }
}

void TimeLineTrack::dragMoveEvent(QDragMoveEvent* event)
{
    if (fromLayerList(event)) {
        event->ignore();
        return;
    }
    void* key = dragKey(event);
    const QPoint point = event->pos();
    // A false answer still accepts the event, as a move, and the target is then sought with the
    // objects and rows already stored.
    if (!DragDrop::dragMove(key, unsigned(QApplication::keyboardModifiers()), canvasCentre())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->acceptProposedAction();
        initDrawTracks();
        const QList<KStudio::BaseLayer*> objects =
        TimeLineRows::draggedObjects(key, m_timeline ? m_timeline->sceneRoot() : nullptr);
        // Without rows there is nothing to drop beside, so the drag state is cleared and the
        // function leaves before a target is sought.
        if (m_tracks.isEmpty()) {
            KStudio::CanvasLocker lock;
            for (KStudio::BaseLayer* object : objects)
                object->setDisplayType(true);
            lock.unlock();
            m_draggedLayers.clear();
            m_dropPosition = DropNone;
            m_dropTarget = nullptr;
            m_dragOver = false;
            if (m_timeline)
                m_timeline->update(IBaseTimeLine::UpdateBothViews);
            return;
        }
        m_draggedLayers = objects;
        placeDragged(objects, point, key);
    }
    findDropTarget(point);
    if (TimeLineLayer* list = layerList())
        list->showDrop(m_dropTarget, m_dropPosition, m_dragOver);
    if (m_timeline)
        m_timeline->update(IBaseTimeLine::UpdateBothViews);
}

void TimeLineTrack::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dragOver = false;
    if (TimeLineLayer* list = layerList())
        list->showDrop(nullptr, DropNone, false);
    if (m_timeline)
        m_timeline->update(IBaseTimeLine::UpdateBothViews);
    DragDrop::dragLeave();
    releaseKeyboard();
}

void TimeLineTrack::dropEvent(QDropEvent* event)
{
    if (fromLayerList(event)) {
        event->ignore();
        return;
    }
    // The track area starts no drags of its own.
    if (m_dropTarget && m_timeline)
        m_timeline->moveToLayer(m_draggedLayers, m_dropTarget->name(), m_dropPosition, false);
    // The source's QDrag::exec returns this action, so the source does not take the drop for a
    // move and remove its own data; any move was made by moveToLayer above.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    DragDrop::dragDropped(dragKey(event), QPointF(event->pos()));
    releaseKeyboard();
    m_dragOver = false;
    m_dropTarget = nullptr;
    m_dropPosition = DropNone;
    m_draggedLayers.clear();
    if (TimeLineLayer* list = layerList())
        list->endDrop();
    update();
}
