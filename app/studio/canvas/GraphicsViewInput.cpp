// The canvas's key, input-method, pointer and wheel handlers: objects are picked by click or
// rubber band, moved (or their path points) with the arrow keys, text is placed and entered,
// shapes are dragged out and the pen tool gets its input. Dragging objects, handles and points
// after a press is the trackers' own work: the handlers decide what reaches the standard view
// handling, what they do themselves, and what the view manager (guides) takes first.
//
// Every handler holds the engine's canvas-change mutex, except that a right press lets go of it
// before the canvas menu opens.
#include "app/studio/canvas/CanvasEditing.h"
#include "app/studio/canvas/GraphicsView.h"
#include "app/studio/canvas/ViewManager.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/editors/CreatePathEditor.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/editors/TextEditor.h"
#include "libkinetstudio/media/WebBrowserEditor.h"
#include "libkinetstudio/shapes/CanvasLock.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/tools/base/PointerEvent.h"
#include "libkinetstudio/tools/path/PathTool.h"
#include "libkinetstudio/tools/path/PathToolSelection.h"
#include "libkinetstudio/tools/snapping/SnapGuide.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QWheelEvent>

using namespace canvasedit;

namespace {

// These tools share the press, cursor and rubber band handling below. The other tools have their
// own branches or fall through to the standard view handling.
bool isPointTool(int tool)
{
    return tool == ToolSelect || tool == ToolEditPoint || tool == ToolEditGradient;
}

// This is a range test on the tool numbers, so it depends on the shape tools lying together from
// ToolRectangle to ToolStar. A shape tool numbered outside that range would get neither the drag
// nor the createShape() call on release.
bool isShapeTool(int tool)
{
    return tool >= ToolRectangle && tool <= ToolStar;
}

// An object whose path points the point tool edits: editable, not text, with a path tool.
bool hasEditablePoints(KStudio::BaseEditor* object)
{
    // A null object is allowed: the cast then gives null and the test stops before object is
    // dereferenced. Callers pass the result of objectOf() straight in and rely on this.
    auto* node = dynamic_cast<KStudio::NodeEditor*>(object);
    return node && node->editable() && object->editorType() != KindText && object->pathTool;
}

// Null gives false here too. The point tool's Shift band uses this to leave parametric shapes out
// of its point bookkeeping.
bool isParametric(KStudio::BaseEditor* object)
{
    auto* shape = dynamic_cast<KStudio::ShapeEditor*>(object);
    return shape && shape->parametricShape();
}

// Looser than hasEditablePoints(): no path tool is asked for, so the band can select an object
// that has none yet.
bool selectableForPoints(KStudio::BaseEditor* object)
{
    auto* node = dynamic_cast<KStudio::NodeEditor*>(object);
    return node && node->editable() && object->editorType() != KindText;
}

// A missing object or a missing point selection gives an empty set, so callers can sum or store
// the result without a test of their own.
QSet<KStudio::PathPoint*> selectedPathPoints(KStudio::BaseEditor* object)
{
    KStudio::PathToolSelection* points = object ? object->pathToolSelection() : nullptr;
    return points ? points->selectedPoints() : QSet<KStudio::PathPoint*>();
}

// The cursor of a tracker hit code or drag status; false keeps the cursor.
bool handleCursorShape(int code, Qt::CursorShape* shape)
{
    // Codes 0 to 7 go in pairs four apart that share a cursor: 1 and 5 both give the vertical one,
    // 3 and 7 the horizontal one. On false the output is left unset, so it may be read only after
    // a true result.
    switch (code) {
    case 0:
    case 4:
        *shape = Qt::SizeFDiagCursor;
        return true;
    case 1:
    case 5:
        *shape = Qt::SizeVerCursor;
        return true;
    case 2:
    case 6:
        *shape = Qt::SizeBDiagCursor;
        return true;
    case 3:
    case 7:
        *shape = Qt::SizeHorCursor;
        return true;
    case KStudio::TrackerItem::HitRotate:
        *shape = Qt::PointingHandCursor;
        return true;
    case KStudio::TrackerItem::HitPathSegment:
    case KStudio::TrackerItem::HitGradient:
        *shape = Qt::ArrowCursor;
        return true;
    default:
        return false;
    }
}

KStudio::TextEditor* textOf(QGraphicsItem* item)
{
    KStudio::BaseEditor* object = objectOf(item);
    return object && object->editorType() == KindText ? dynamic_cast<KStudio::TextEditor*>(object) : nullptr;
}

} // namespace

// The test area is a 4 by 4 pixel square around the pointer, so a thin line need not be hit
// exactly: for (100, 50) it starts at (98, 48). Qt lists the items topmost first, which is why
// callers that take the first match get the one in front.
QList<QGraphicsItem*> GraphicsView::hitItems(const QPoint& pos) const
{
    return items(QRect(pos.x() - 2, pos.y() - 2, 4, 4), Qt::IntersectsItemShape);
}

void GraphicsView::repaintUnlessPlaying()
{
    // An empty rectangle asks Qt to redraw the whole scene. While the host plays, no redraw is
    // requested from here.
    if (m_scene && !hostIsPlaying())
        m_scene->update(QRectF());
}

// Keys.

void GraphicsView::keyPressEvent(QKeyEvent* event)
{
    KStudio::CanvasLocker lock;
    // Escape is tested before the edited text gets its keys, so it leads back to the Select tool
    // from text entry as well.
    if (event->key() == Qt::Key_Escape) {
        setSelectTool(ToolSelect);
        return;
    }
    const QList<QGraphicsItem*> selected = m_scene ? m_scene->selectedItems() : QList<QGraphicsItem*>();
    if (selected.size() == 1) {
        KStudio::BaseEditor* object = objectOf(selected.first());
        auto* page = object && object->editorType() == KindWebBrowser
                         ? dynamic_cast<KStudio::WebBrowserEditor*>(object)
                         : nullptr;
        // A text being edited or a web page in interaction gets the key untouched, so the arrow
        // keys work inside it and do not move the object. This holds when that object is the sole
        // selected item.
        if (isEditedText(object) || (page && page->interact)) {
            QGraphicsView::keyPressEvent(event);
            return;
        }
    }
    // Scene units per key press: Left gives (-1, 0), and with Ctrl held (-10, 0).
    const int step = (event->modifiers() & Qt::ControlModifier) ? 10 : 1;
    QPointF delta;
    if (!selected.isEmpty()) {
        switch (event->key()) {
        case Qt::Key_Left:
            delta = QPointF(-step, 0);
            break;
        case Qt::Key_Up:
            delta = QPointF(0, -step);
            break;
        case Qt::Key_Right:
            delta = QPointF(step, 0);
            break;
        case Qt::Key_Down:
            delta = QPointF(0, step);
            break;
        default:
            break;
        }
    }
    // The step is never zero, so a null delta means that nothing is selected or the key is no
    // arrow. The key then goes to the standard handling.
    if (!delta.isNull()) {
        // Points are counted over the whole selection first, because the choice is made once for
        // all objects: with at least one selected point the arrows move points. With none, the
        // point tool moves whole objects just as the other tools do.
        int points = 0;
        if (m_toolType == ToolEditPoint)
            for (QGraphicsItem* item : selected)
                if (KStudio::BaseEditor* object = objectOf(item))
                    points += selectedPathPoints(object).size();
        if (points > 0) {
            // The name hides the integer step above, whose value is already in delta. The object
            // is declared before the loop and lives until the branch ends, so it spans the changes
            // to all selected objects.
            UndoStep step(QStringLiteral("Move Points"));
            for (QGraphicsItem* item : selected) {
                KStudio::BaseEditor* object = objectOf(item);
                if (!object)
                    continue;
                object->movePoints(delta);
                item->update();
                // The keyframe comes after the move, so that the geometry channel is keyed with
                // the points already in their new place.
                object->addKeyframe(ChannelGeometry, false);
            }
        } else {
            UndoStep step(QStringLiteral("Move Object"));
            for (QGraphicsItem* item : selected) {
                auto* node = dynamic_cast<KStudio::NodeEditor*>(objectOf(item));
                // Selected items without a node editor have no position to change here and are
                // passed over.
                if (!node)
                    continue;
                node->setPosition(node->position() + delta);
                node->addKeyframe(ChannelPosition, false);
            }
        }
    } else {
        QGraphicsView::keyPressEvent(event);
    }
    // The pen tool gets the key in addition to what was done above, whether that was a nudge or
    // the standard handling.
    if (m_toolType == ToolCurve)
        if (auto* pen = createPathEditor(true))
            pen->keyPressEvent(event);
}

void GraphicsView::keyReleaseEvent(QKeyEvent* event)
{
    QGraphicsView::keyReleaseEvent(event);
}

void GraphicsView::inputMethodEvent(QInputMethodEvent* event)
{
    KStudio::CanvasLocker lock;
    QGraphicsView::inputMethodEvent(event);
}

void GraphicsView::wheelEvent(QWheelEvent* event)
{
    // The wheel neither scrolls nor zooms the canvas.
    event->accept();
}

// Presses.

void GraphicsView::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->pos();
    // This branch comes before the lock because pressRight() takes the mutex itself and must be
    // able to release it before the menu. Were it already held here, the end of the inner scope
    // would not free it. With the pen tool a right press goes on to the pen instead.
    if (event->button() == Qt::RightButton && m_toolType != ToolCurve) {
        pressRight(event, pos);
        return;
    }
    KStudio::CanvasLocker lock;
    ViewManager* view = ViewManager::instance();
    // When the view manager takes the press, no press state is set, so the moves that follow are
    // treated neither as a band nor as an object drag.
    if (view && m_scene && view->mousePress(event))
        return;
    const QPointF scenePos = mapToScene(pos);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (isPointTool(m_toolType)) {
        QList<QGraphicsItem*> under = hitItems(pos);
        // Items flagged as having no contents draw nothing. They are dropped so that a press over
        // them alone counts as a press on empty canvas and starts a band.
        under.erase(std::remove_if(under.begin(), under.end(),
                                   [](QGraphicsItem* item) { return item->flags() & QGraphicsItem::ItemHasNoContents; }),
                    under.end());
        bool consumed = false;
        if (under.isEmpty()) {
            m_pressViewPos = pos;
            m_pressScenePos = m_currentScenePos = scenePos;
            m_mousePressed = true;
            m_bandActive = true;
            // With Shift the band works against the state at the press. bandSelect() runs on each
            // move and compares with this snapshot, not with the previous move, so an item the
            // band covers and then leaves gets its old state back.
            if (shift) {
                for (QGraphicsItem* item : items()) {
                    if (!(item->flags() & QGraphicsItem::ItemIsSelectable))
                        continue;
                    SelectionSnapshot record;
                    record.item = item;
                    record.wasSelected = item->isSelected();
                    KStudio::BaseEditor* object = objectOf(item);
                    // The set stays empty for parametric shapes, whose points the Shift band does
                    // not toggle.
                    if (m_toolType == ToolEditPoint && hasEditablePoints(object) && !isParametric(object))
                        record.points = selectedPathPoints(object);
                    m_selectionSnapshot.append(record);
                }
            } else if (m_toolType == ToolEditPoint) {
                // A plain press on empty canvas with the point tool deselects everything here and
                // is kept from the standard handling.
                for (QGraphicsItem* item : items())
                    item->setSelected(false);
                consumed = true;
            }
        } else {
            // The press hit something, so no band starts. The standard handling below passes it to
            // the item, and m_pressedOnItem keeps the following moves from the view manager.
            m_mousePressed = true;
            m_pressedOnItem = true;
            m_pressViewPos = pos;
        }
        // A Shift press that started a band must not reach Qt, whose default for a press on empty
        // canvas is to clear the selection the band is meant to extend. A Shift press on an object
        // still goes through.
        if (!consumed && !(shift && m_bandActive))
            QGraphicsView::mousePressEvent(event);
        return;
    }
    if (m_toolType == ToolText) {
        pressText(event, pos);
        return;
    }
    if (isShapeTool(m_toolType)) {
        // The starting corner is snapped to the grid and guide lines. The null argument means that
        // no item is being moved. Later moves store the pointer position as it is.
        QPointF start = scenePos;
        if (view && view->snapGuide())
            start = view->snapGuide()->snap(nullptr, scenePos, event->modifiers(),
                                            KStudio::SnapGuide::Strategies(KStudio::SnapGuide::SnapGrid |
                                                                           KStudio::SnapGuide::SnapGuideLine));
        // The view position is kept next to the scene position because the release compares
        // against it: a click that ends on the same pixel makes no shape.
        m_pressViewPos = pos;
        m_pressScenePos = m_currentScenePos = start;
        m_mousePressed = true;
        m_bandActive = true;
        return;
    }
    if (m_toolType == ToolCurve) {
        auto* pen = createPathEditor(true);
        if (!pen)
            return;
        // Snapping is turned off for this press when a selected item lies within the hit square,
        // and on otherwise. It has to be set before the pen sees the press.
        bool onSelected = false;
        for (QGraphicsItem* item : hitItems(pos))
            onSelected = onSelected || item->isSelected();
        pen->setEnableSnap(!onSelected);
        m_mousePressed = true;
        // The pen gets its position in scene coordinates and reads the rest from the event. The
        // press goes to the pen alone, not to the standard handling.
        KStudio::PointerEvent pointer(event, scenePos);
        pen->mousePressEvent(&pointer);
        return;
    }
    if (!(shift && m_bandActive))
        QGraphicsView::mousePressEvent(event);
}

void GraphicsView::pressRight(QMouseEvent* event, const QPoint& pos)
{
    {
        // The lock lives in this inner block, so both ways out release it: the return after the
        // tracker has had the press, and the end of the block before contextMenu().
        KStudio::CanvasLocker lock;
        KStudio::SceneManager* manager = openDocument();
        KStudio::MultiSelEditor* selection = manager ? manager->getSelection() : nullptr;
        QList<KStudio::BaseEditor*> under;
        for (QGraphicsItem* item : hitItems(pos))
            if (KStudio::BaseEditor* object = objectOf(item))
                under.append(object);
        if (selection) {
            if (under.isEmpty()) {
                // setSelection() also takes a list, so the cast names the overload for a single
                // object. Null empties the selection after a right press on bare canvas.
                selection->setSelection(static_cast<KStudio::BaseEditor*>(nullptr));
            } else if (under.first()->editorType() != KindKeyframes) {
                // Drawn selected is not enough: the menu acts on the document's selection.
                const bool anySelected = std::any_of(under.begin(), under.end(),
                                                     [selection](KStudio::BaseEditor* o) { return selection->contains(o); });
                if (!anySelected)
                    selection->setSelection(under.first());
            }
        }
        if (m_scene && !m_scene->selectedItems().isEmpty()) {
            // The object's tracker opens the menu with the selected objects.
            QGraphicsView::mousePressEvent(event);
            return;
        }
    }
    contextMenu(QList<KStudio::BaseLayer*>());
}

void GraphicsView::placeText(KStudio::BaseEditor* text, const QPointF& scenePos)
{
    auto* node = dynamic_cast<KStudio::NodeEditor*>(text);
    if (!node)
        return;
    // A position is relative to the parent item, so the scene point is mapped into the parent
    // first. Subtracting the centre of the base rectangle puts the middle of the text at the
    // click: a mapped click at (200, 100) and a centre of (50, 10) give the position (150, 90).
    QGraphicsItem* parent = text->parentItem();
    const QPointF at = parent ? parent->mapFromScene(scenePos) : scenePos;
    node->setPosition(at - text->baseRect().center());
}

void GraphicsView::pressText(QMouseEvent* event, const QPoint& pos)
{
    const QPointF scenePos = mapToScene(pos);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    KStudio::SceneManager* manager = openDocument();
    KStudio::TextEditor* target = nullptr;
    // The press has three outcomes, tried in order: edit the topmost text under the pointer that
    // has content, reuse an empty text found anywhere on the canvas, or create a new one. Empty
    // texts are passed over here so that they reach the second case.
    for (QGraphicsItem* item : hitItems(pos)) {
        KStudio::TextEditor* text = textOf(item);
        if (text && !text->toPlainText().isEmpty()) {
            target = text;
            break;
        }
    }
    if (target) {
        // Interaction is switched on before the press is handed to the standard view below, so the
        // same click can already place the caret.
        target->setTextInteractionFlags(Qt::TextEditorInteraction);
        for (QGraphicsItem* item : items()) {
            KStudio::TextEditor* text = textOf(item);
            if (!text || text == target)
                continue;
            text->setTextInteractionFlags(Qt::NoTextInteraction);
            item->setSelected(false);
            if (text->toPlainText().isEmpty() && manager) {
                // One empty text at a time.
                manager->destroyEditorObject(text, true);
                break;
            }
        }
        static_cast<QGraphicsItem*>(target)->setSelected(true);
        QGraphicsView::mousePressEvent(event);
        return;
    }
    // The search covers all items, not just those under the pointer. An empty text left elsewhere
    // is moved to the click, so clicking around does not pile up empty objects.
    KStudio::TextEditor* empty = nullptr;
    for (QGraphicsItem* item : items()) {
        KStudio::TextEditor* text = textOf(item);
        if (text && text->toPlainText().isEmpty()) {
            empty = text;
            break;
        }
    }
    if (empty) {
        empty->setTextInteractionFlags(Qt::TextEditorInteraction);
        placeText(empty, scenePos);
        QGraphicsItem* item = empty;
        // The timeline is refreshed only when the selection really changes, not on each click that
        // just moves an empty text already selected.
        if (!item->isSelected()) {
            item->setSelected(true);
            if (ISystemManager* window = host())
                if (IBaseTimeLine* timeline = window->timeLine())
                    timeline->update(IBaseTimeLine::UpdateBothViews);
        }
        QGraphicsView::mousePressEvent(event);
        return;
    }
    for (QGraphicsItem* item : items())
        if (KStudio::TextEditor* text = textOf(item)) {
            text->setTextInteractionFlags(Qt::NoTextInteraction);
            item->setSelected(false);
        }
    // createShape() takes no arguments. Where a shape drag leaves its rectangle in this member, a
    // text click leaves one of zero size at the click, so it must be set before the call.
    m_creationRect = QRectF(scenePos, QSizeF(0, 0));
    // Creation may yield nothing, or an object that is not a text. In both cases the placing is
    // skipped and the press still goes on.
    if (KStudio::BaseEditor* made = createShape()) {
        if (auto* text = dynamic_cast<KStudio::TextEditor*>(made)) {
            text->setTextInteractionFlags(Qt::TextEditorInteraction);
            placeText(text, scenePos);
        }
    }
    if (!(shift && m_bandActive))
        QGraphicsView::mousePressEvent(event);
}

// Moves.

void GraphicsView::mouseMoveEvent(QMouseEvent* event)
{
    KStudio::CanvasLocker lock;
    if (!m_scene)
        return;
    const QPoint pos = event->pos();
    const QPointF scenePos = mapToScene(pos);
    // With no button down, the path tools of all selected objects are told where the pointer is,
    // each in its own item coordinates. The scene event is an empty carrier without buttons, so
    // the tools see a plain hover.
    if (m_toolType == ToolEditPoint && !m_bandActive && !m_mousePressed) {
        for (QGraphicsItem* item : m_scene->selectedItems()) {
            KStudio::BaseEditor* object = objectOf(item);
            if (!hasEditablePoints(object))
                continue;
            QGraphicsSceneMouseEvent empty(QEvent::GraphicsSceneMouseMove);
            KStudio::PointerEvent hover(&empty, item->mapFromScene(scenePos));
            object->pathTool->mouseMoveEvent(&hover, true);
        }
    }
    QGraphicsView::mouseMoveEvent(event);

    ViewManager* view = ViewManager::instance();
    // The value -1 means that no tracker part is under the pointer. It is kept outside the block
    // because it also decides below whether the view manager gets the move.
    int hit = -1;
    if (isPointTool(m_toolType) && !(view && view->isActive()) && !m_bandActive) {
        // The Select tool starts from the arrow each time, so the cursor falls back once the
        // pointer leaves a handle. The point and gradient tools start from the current cursor and
        // keep it until a tracker names another.
        QCursor shape = m_toolType == ToolSelect ? QCursor(Qt::ArrowCursor) : cursor();
        for (QGraphicsItem* item : m_scene->selectedItems()) {
            KStudio::BaseEditor* object = objectOf(item);
            if (!object)
                continue;
            Qt::CursorShape chosen;
            // A status other than -1 belongs to a drag under way and sets the cursor without a hit
            // test, so the cursor holds even when the pointer runs ahead of the handle. With -1
            // the tracker is tested in item coordinates, and the first one hit ends the search.
            const int status = object->trackerStatus();
            if (status == -1) {
                hit = object->containsTracker(item->mapFromScene(scenePos));
                if (hit == -1)
                    continue;
                if (handleCursorShape(hit, &chosen))
                    shape = QCursor(chosen);
                break;
            }
            if (handleCursorShape(status, &chosen))
                shape = QCursor(chosen);
        }
        // Over a path handle the cursor is left as it stands, and the view manager's stored cursor
        // is not replaced either.
        if (hit != KStudio::TrackerItem::HitPathHandle) {
            if (view)
                view->setLastCursor(shape);
            setCursor(shape);
        }
    }
    // The view manager sees a move only if nothing else has a claim on it: no object was pressed,
    // no tracker is hit and no band is being drawn.
    if (view && !m_pressedOnItem && hit == -1 && !m_bandActive)
        view->mouseMove(event);

    if (m_toolType == ToolCurve) {
        // The pen gets the move after the standard handling. The return keeps the band code below
        // out of its way.
        if (auto* pen = createPathEditor(true)) {
            KStudio::PointerEvent pointer(event, scenePos);
            pen->mouseMoveEvent(&pointer, true);
        }
        repaintUnlessPlaying();
        return;
    }
    if (m_bandActive) {
        // The rectangle runs from the press to the pointer without being normalised, so dragging
        // left or up gives a negative width or height.
        m_creationRect = QRectF(m_pressScenePos, QSizeF(scenePos.x() - m_pressScenePos.x(),
                                                        scenePos.y() - m_pressScenePos.y()));
        if (isPointTool(m_toolType)) {
            m_currentScenePos = scenePos;
            bandSelect(event->modifiers());
        } else if (isShapeTool(m_toolType)) {
            // Shift makes the sides equal: a drag of 80 by 50 to the right and down becomes 80 by
            // 80.
            if (event->modifiers() & Qt::ShiftModifier) {
                if (m_creationRect.width() > m_creationRect.height())
                    m_creationRect.setHeight(m_creationRect.width());
                else
                    m_creationRect.setWidth(m_creationRect.height());
            }
            m_currentScenePos = scenePos;
        }
    }
    repaintUnlessPlaying();
}

void GraphicsView::bandSelect(Qt::KeyboardModifiers modifiers)
{
    const bool shift = modifiers & Qt::ShiftModifier;
    // This starts as all items of the scene. The loop over the band takes out the selectable ones
    // it covers, and what remains is deselected or restored further down.
    QList<QGraphicsItem*> outside = items();
    // The band is rounded to whole scene units, and the same rounded rectangle serves the item
    // test and the Shift point test.
    const QRect band(qRound(m_creationRect.x()), qRound(m_creationRect.y()), qRound(m_creationRect.width()),
                     qRound(m_creationRect.height()));
    const QPolygon viewBand = mapFromScene(QRectF(band));
    const QList<QGraphicsItem*> inBand = items(viewBand, Qt::IntersectsItemShape);
    // Gives the state stored at the press, or null for an item that was not in the snapshot. The
    // pointer leads into the list, which must not grow or shrink while it is in use.
    const auto record = [this](QGraphicsItem* item) -> SelectionSnapshot* {
        for (SelectionSnapshot& entry : m_selectionSnapshot)
            if (entry.item == item)
                return &entry;
        return nullptr;
    };
    // The selection the band makes, set on the scene in one go at the end: item by item, every
    // change would hand the whole selection to the document and the property panel again.
    const QList<QGraphicsItem*> before = m_scene ? m_scene->selectedItems() : QList<QGraphicsItem*>();
    QSet<QGraphicsItem*> chosen(before.begin(), before.end());
    const auto select = [&chosen](QGraphicsItem* item, bool on) {
        if (on)
            chosen.insert(item);
        else
            chosen.remove(item);
    };
    for (QGraphicsItem* item : inBand) {
        if (!(item->flags() & QGraphicsItem::ItemIsSelectable))
            continue;
        outside.removeOne(item);
        KStudio::BaseEditor* object = objectOf(item);
        if (!shift) {
            if (m_toolType == ToolEditPoint) {
                if (selectableForPoints(object))
                    select(item, true);
            } else {
                // A child gives way to its parent as long as the parent is in the band too, so
                // covering a group selects the group and not its parts. The climb ends at a scene
                // object, at an item without an editor object, or where the parent lies outside
                // the band.
                QGraphicsItem* reached = item;
                while (objectOf(reached) && objectOf(reached)->editorType() != KindScene && reached->parentItem() &&
                       inBand.contains(reached->parentItem()))
                    reached = reached->parentItem();
                select(reached, true);
            }
            continue;
        }
        SelectionSnapshot* entry = record(item);
        if (!entry)
            continue;
        // Shift toggles against the state at the press: an item selected then is deselected while
        // covered, and the other way round. As the stored state does not change here, repeated
        // moves over the same item do not make it flicker.
        if (m_toolType == ToolSelect) {
            select(item, !entry->wasSelected);
        } else if (m_toolType == ToolEditPoint && !entry->wasSelected && !chosen.contains(item)) {
            if (selectableForPoints(object))
                select(item, true);
            // Marking the entry as selected lets an object join for the rest of the drag: it stays
            // selected when the band leaves it, and the point loop at the end takes it in. The
            // points it has now become the baseline for toggling.
            entry->wasSelected = true;
            entry->points = isParametric(object) ? QSet<KStudio::PathPoint*>() : selectedPathPoints(object);
        }
    }
    for (QGraphicsItem* item : outside) {
        if (!(item->flags() & QGraphicsItem::ItemIsSelectable))
            continue;
        if (!shift)
            select(item, false);
        else if (SelectionSnapshot* entry = record(item))
            select(item, entry->wasSelected);
    }
    // The selection is written only if it differs from the one before this move, since most steps
    // of a drag change nothing.
    if (chosen != QSet<QGraphicsItem*>(before.begin(), before.end())) {
        KStudio::SceneManager* manager = openDocument();
        KStudio::MultiSelEditor* selection = manager ? manager->getSelection() : nullptr;
        QList<KStudio::BaseEditor*> objects;
        bool allObjects = true;
        for (QGraphicsItem* item : chosen) {
            KStudio::BaseEditor* object = objectOf(item);
            allObjects = allObjects && object;
            if (object)
                objects.append(object);
        }
        // The document's selection can hold editor objects only. If a chosen item has none, or no
        // document is open, the items are switched one by one, first those to drop and then those
        // to add.
        if (selection && allObjects) {
            selection->setSelection(objects);
            selectionChanged();
        } else {
            for (QGraphicsItem* item : before)
                if (!chosen.contains(item))
                    item->setSelected(false);
            for (QGraphicsItem* item : chosen)
                item->setSelected(true);
        }
    }
    if (m_toolType != ToolEditPoint)
        return;
    if (!shift) {
        for (QGraphicsItem* item : inBand) {
            KStudio::BaseEditor* object = objectOf(item);
            // The selected flag is read after the new selection was applied above, so objects the
            // band has just caught have their points selected in the same move.
            if (!object || !(item->flags() & QGraphicsItem::ItemIsSelectable) || !item->isSelected())
                continue;
            if (KStudio::PathToolSelection* points = object->pathToolSelection())
                points->selectPoints(item->mapFromScene(m_creationRect), true);
        }
        return;
    }
    for (const SelectionSnapshot& entry : m_selectionSnapshot) {
        KStudio::BaseEditor* object = objectOf(entry.item);
        auto* shape = dynamic_cast<KStudio::ShapeEditor*>(object);
        // Only entries selected at the press, or added during this drag, have a valid point
        // baseline. Parametric shapes and objects without a path are passed over.
        if (!entry.wasSelected || !hasEditablePoints(object) || isParametric(object) || !shape || !shape->pathShape())
            continue;
        KStudio::PathToolSelection* selection = object->pathToolSelection();
        if (!selection)
            continue;
        const QPolygonF area = entry.item->mapFromScene(QRectF(band));
        // This begins with all points of all subpaths and ends as those outside the band.
        QList<KStudio::PathPoint*> rest;
        for (KStudio::PathSubpath* subpath : shape->pathShape()->subpaths())
            rest.append(*subpath);
        // Points in the band are flipped against the baseline and the others set back to it. With
        // A and B selected at the press, a band over B and C leaves A and C selected. If the band
        // then shrinks off B, the result is A, B and C.
        for (KStudio::PathPoint* point : shape->pathShape()->pointsAt(area)) {
            if (entry.points.contains(point))
                selection->remove(point);
            else
                selection->add(point, false);
            rest.removeOne(point);
        }
        for (KStudio::PathPoint* point : rest) {
            if (entry.points.contains(point))
                selection->add(point, false);
            else
                selection->remove(point);
        }
    }
}

// Releases.

void GraphicsView::mouseReleaseEvent(QMouseEvent* event)
{
    KStudio::CanvasLocker lock;
    const QPoint pos = event->pos();
    if (m_toolType == ToolSelect) {
        const QList<QGraphicsItem*> touched = hitItems(pos);
        QList<KStudio::BaseEditor*> under;
        for (QGraphicsItem* item : touched)
            if (KStudio::BaseEditor* object = objectOf(item)) {
                // The flag is set on all touched objects, including keyframe containers, before
                // the standard release reaches their trackers. It has to be lifted again
                // afterwards.
                object->skipPathUnSelection(true);
                if (object->editorType() != KindKeyframes)
                    under.append(object);
            }
        KStudio::SceneManager* manager = openDocument();
        KStudio::MultiSelEditor* selection = manager ? manager->getSelection() : nullptr;
        if (under.isEmpty() || !selection) {
            QGraphicsView::mouseReleaseEvent(event);
        } else {
            // A release keeps the selection the press made, whatever kinds of object it holds.
            const QList<KStudio::BaseEditor*> kept = selection->getSelection().values();
            QGraphicsView::mouseReleaseEvent(event);
            selection->setSelection(kept);
        }
        // The keyframe containers are set back as well, so no tracker keeps the skip.
        for (QGraphicsItem* item : touched)
            if (KStudio::BaseEditor* object = objectOf(item))
                object->skipPathUnSelection(false);
    } else {
        QGraphicsView::mouseReleaseEvent(event);
    }
    // The pen's release needs an earlier press that set m_mousePressed, and the left button. A
    // right press reaches the pen too, but its release does not.
    if (m_toolType == ToolCurve && m_mousePressed && event->button() == Qt::LeftButton) {
        if (auto* pen = createPathEditor(true)) {
            KStudio::PointerEvent pointer(event, mapToScene(pos));
            pen->mouseReleaseEvent(&pointer);
        }
    }
    // This must run before the reset below, because the rectangle to fill is the one the last move
    // left in m_creationRect.
    if (isShapeTool(m_toolType) && m_mousePressed && pos != m_pressViewPos)
        createShape();
    if (ViewManager* view = ViewManager::instance())
        if (m_scene)
            view->mouseRelease(event);
    // All press state ends here, whichever tool was active. The snapshot holds plain item pointers
    // and is valid for one drag only.
    m_mousePressed = false;
    m_pressedOnItem = false;
    m_bandActive = false;
    m_creationRect = QRectF();
    m_selectionSnapshot.clear();
    repaintUnlessPlaying();
}

// Double clicks.

void GraphicsView::mouseDoubleClickEvent(QMouseEvent* event)
{
    KStudio::CanvasLocker lock;
    const QPoint pos = event->pos();
    if (m_toolType == ToolCurve) {
        if (auto* pen = createPathEditor(true)) {
            KStudio::PointerEvent pointer(event, mapToScene(pos));
            pen->mouseDoubleClickEvent(&pointer);
        }
        repaintUnlessPlaying();
        QGraphicsView::mouseDoubleClickEvent(event);
        return;
    }
    const QList<QGraphicsItem*> selected = m_scene ? m_scene->selectedItems() : QList<QGraphicsItem*>();
    KStudio::BaseEditor* only = selected.size() == 1 ? objectOf(selected.first()) : nullptr;
    // Stepping into a group or starting text entry needs the Select tool and exactly one selected
    // object. Other double clicks are left to the standard handling.
    if (m_toolType != ToolSelect || !only) {
        QGraphicsView::mouseDoubleClickEvent(event);
        return;
    }
    const QList<QGraphicsItem*> under = hitItems(pos);
    const auto refreshTimeline = [] {
        if (ISystemManager* window = host())
            if (IBaseTimeLine* timeline = window->timeLine())
                timeline->update(IBaseTimeLine::UpdateBothViews);
    };
    if (only->editorType() == KindText) {
        // The tracker's own double click would take a text (not point-editable) back to the
        // Select tool: the text's editing starts here instead.
        setSelectTool(ToolText);
        if (auto* text = dynamic_cast<KStudio::TextEditor*>(only)) {
            text->setTextInteractionFlags(Qt::TextEditorInteraction);
            // Without the focus the text would be editable but would not receive the keys.
            static_cast<QGraphicsItem*>(text)->setFocus(Qt::MouseFocusReason);
        }
        return;
    } else if (!only->children(KStudio::AnimationAll).isEmpty()) {
        // Double-clicking a selected container steps into it: the topmost object under the pointer
        // whose name the container finds among its children takes over the selection. The child is
        // selected before the container is released, so the selection is never empty in between.
        // The standard handling is skipped.
        for (QGraphicsItem* item : under) {
            KStudio::BaseEditor* object = objectOf(item);
            if (!object || object == only || !only->findChild(object->name()))
                continue;
            item->setSelected(true);
            static_cast<QGraphicsItem*>(only)->setSelected(false);
            refreshTimeline();
            return;
        }
    }
    // The object under the pointer among the siblings.
    KStudio::BaseEditor* parent = only->parentEditor();
    // Reached when no child was hit. The topmost object under the pointer that belongs to the same
    // parent becomes the selection. This may be the selected object itself, which then must not be
    // deselected. Unlike the step into a container, the double click still goes to the standard
    // handling.
    if (parent && !parent->children(KStudio::AnimationAll).isEmpty()) {
        for (QGraphicsItem* item : under) {
            KStudio::BaseEditor* object = objectOf(item);
            if (!object || !parent->findChild(object->name()))
                continue;
            item->setSelected(true);
            if (object != only)
                static_cast<QGraphicsItem*>(only)->setSelected(false);
            refreshTimeline();
            break;
        }
    }
    QGraphicsView::mouseDoubleClickEvent(event);
}
