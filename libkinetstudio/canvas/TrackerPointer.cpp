// The tracker's pointer handling and drag steps: press arbitration between overlapping objects,
// the press that starts a drag, each move step for the tool in use, the release, double-clicks,
// hovering, selection changes, and the move, resize, crop, rotation and tilt steps with their
// undo steps and keyframes.

#include "libkinetstudio/canvas/DragSteps.h"
#include "libkinetstudio/canvas/DrawUtils.h"
#include "libkinetstudio/canvas/TrackerItem.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/shapes/ParameterShape.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/tools/base/PointerEvent.h"
#include "libkinetstudio/tools/gradient/GradientTool.h"
#include "libkinetstudio/tools/path/PathTool.h"
#include "libkinetstudio/tools/path/PathToolHandle.h"
#include "libkinetstudio/tools/path/PathToolSelection.h"
#include "libkinetstudio/tools/snapping/SnapGuide.h"
#include "libkinetstudio/undo/UndoManager.h"

#include <QDebug>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QLineF>
#include <cmath>

namespace KStudio {

namespace {

constexpr int KindScene = 2;
constexpr int KindGroup = 3;
constexpr int KindShape = 103;
constexpr int KindPolygon = 106;
constexpr int KindKeyframeManager = 300;
constexpr int PositionChannel = 305;
constexpr int RotateChannel = 306;
constexpr int ScaleChannel = 307;

// Covers the kinds 103 to 106, both ends included; the four preset boxes react to the pointer on
// these kinds alone, and then just when the object is exported.
bool isShapeKind(int kind)
{
    return kind >= KindShape && kind <= KindPolygon;
}

// Null while there is no library instance, so callers check the result before asking it for
// guides.
IViewManager* hostViewManager()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    return library ? library->viewManager() : nullptr;
}

NodeEditor* nodeOf(BaseEditor* e)
{
    return dynamic_cast<NodeEditor*>(e);
}

// The object is another base of the same instance, so this has to be a dynamic cast across the
// bases. It gives null for a null item and for scene items that are not objects, and callers skip
// those.
BaseEditor* objectOf(QGraphicsItem* item)
{
    return dynamic_cast<BaseEditor*>(item);
}

// Sets both flags to the given value, so it also serves to clear them. Qt's default press handler
// ignores a press on an item with neither flag, and the scene then offers the press to the next
// item below.
void restoreFlags(QGraphicsItem* item, bool on)
{
    item->setFlag(QGraphicsItem::ItemIsSelectable, on);
    item->setFlag(QGraphicsItem::ItemIsMovable, on);
}

// The scene object and the keyframe manager stay out of press arbitration: their flags are neither
// cleared nor put back, and they do not count as candidates.
bool arbitrated(BaseEditor* e)
{
    const int kind = e->editorType();
    return kind != KindScene && kind != KindKeyframeManager;
}

} // namespace

// ---- undo steps

void TrackerItem::beginStep(const QString& caption)
{
    // One drag opens at most one undo collection that holds something. Once endStep() has cleared
    // m_firstDragStep, later steps of the same drag pass through here without opening another.
    if (!m_firstDragStep)
        return;
    if (UndoManager* undo = UndoManager::instance()) {
        undo->beginCollection(caption);
        m_stepOpen = true;
    }
}

bool TrackerItem::endStep()
{
    // Nothing open counts as success, so a step may call this without knowing whether beginStep()
    // opened a collection, for instance on later steps or without an undo manager.
    if (!m_stepOpen)
        return true;
    m_stepOpen = false;
    // Cleared even when the collection turns out empty; a caller that wants the next step to try
    // again has to set it back, as rotateObjects() does.
    m_firstDragStep = false;
    UndoManager* undo = UndoManager::instance();
    return undo && undo->endCollection(true, false) != nullptr;
}

// ---- selection helpers

QList<BaseEditor*> TrackerItem::enableLayers(int types)
{
    QList<BaseEditor*> list;
    QGraphicsScene* s = scene();
    if (!s)
        return list;
    for (QGraphicsItem* item : s->selectedItems()) {
        BaseEditor* e = objectOf(item);
        if (!e)
            continue;
        // 1 takes every selected object; any other value is a mask. With 0x10, an object whose
        // animation types are 0x30 is kept and one with 0x20 is dropped.
        if (types == 1 || (int(e->animationTypes()) & types))
            list.append(e);
    }
    BaseEditor* self = object();
    for (int i = 0; i < list.size(); ++i) {
        BaseEditor* e = list[i];
        const QList<BaseLayer*> children = e->children(AnimationTypes(1));
        // Runs backwards so that removing an entry does not shift those still to be checked.
        // Without this pass a child selected together with its parent would get the change twice,
        // once itself and once through the parent.
        for (int j = list.size() - 1; j >= 0; --j)
            if (list[j] != e && children.contains(static_cast<BaseLayer*>(list[j])))
                list.removeAt(j);
        // When this tracker's own object is a child of a selected one, the drag acts on that child
        // alone and the rest of the selection is left out.
        if (self && children.contains(static_cast<BaseLayer*>(self)))
            return {self};
        // Removals may have moved e to a lower index; finding it again keeps the outer loop from
        // skipping an entry.
        i = list.indexOf(e);
    }
    return list;
}

// Compares the pointer's direction with the diagonal from the fixed opposite corner, both in scene
// coordinates so that the object's rotation is taken in. The result is a handle number: the edge
// on whose side of the diagonal the pointer lies, or the corner itself when it is exactly on it.
// An edge drag returns its own number.
int TrackerItem::getDirection(const QPointF& point)
{
    const QRectF& r = m_info.baseRect;
    const QPointF tl = mapToScene(r.topLeft()), tr = mapToScene(r.topRight());
    const QPointF br = mapToScene(r.bottomRight()), bl = mapToScene(r.bottomLeft());
    const QPointF p = mapToScene(point);
    auto compare = [&](const QPointF& from, const QPointF& to, int less, int more, int self) {
        // QLineF angles are in degrees and run counter-clockwise. For handle 0 of an unrotated
        // square the diagonal from bottom right to top left is at 135: a pointer at 120 lies
        // nearer the top and gives 1, one at 150 gives 7, the left edge.
        const double d = QLineF(from, to).angle(), a = QLineF(from, p).angle();
        return a < d ? less : a > d ? more : self;
    };
    switch (m_info.status) {
    case 0: return compare(br, tl, 1, 7, 0);
    case 2: return compare(bl, tr, 3, 1, 2);
    case 4: return compare(tl, br, 5, 3, 4);
    case 6: return compare(tr, bl, 7, 5, 6);
    default: return m_info.status;
    }
}

// ---- events

bool TrackerItem::sceneEvent(QEvent* event)
{
    QGraphicsScene* s = scene();
    if (s && event->type() == QEvent::GraphicsSceneMousePress) {
        auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
        // Topmost object first, so the first entry is the one the user sees under the pointer.
        const QList<QGraphicsItem*> hits =
            s->items(mouse->scenePos(), Qt::IntersectsItemShape, Qt::DescendingOrder);
        QList<BaseEditor*> objects;
        for (QGraphicsItem* item : hits)
            if (BaseEditor* e = objectOf(item))
                objects.append(e);
        const bool noneSelected = s->selectedItems().isEmpty();
        if (objects.size() >= 2 && noneSelected) {
            BaseEditor* chosen = objects.first();
            if (chosen->editorType() != KindScene) {
                // Climbs to the outermost parent that is also under the pointer, stopping below
                // the scene object. Pressing a shape inside a group therefore picks the group,
                // provided the group's own shape is hit too.
                while (BaseEditor* parent = chosen->parentEditor()) {
                    if (!objects.contains(parent) || parent->editorType() == KindScene)
                        break;
                    chosen = parent;
                }
            }
            chosen->setSelected(true);
            for (BaseEditor* e : objects)
                if (e != chosen)
                    e->setSelected(false);
        }
        // No contest: with fewer than two objects under the pointer, or nothing selected, all
        // arbitrated objects can take presses again.
        if (objects.size() < 2 || s->selectedItems().isEmpty()) {
            for (QGraphicsItem* item : s->items())
                if (BaseEditor* e = objectOf(item); e && arbitrated(e))
                    restoreFlags(item, true);
        } else {
            int cleared = 0, candidates = 0;
            for (BaseEditor* e : objects) {
                if (!arbitrated(e))
                    continue;
                ++candidates;
                // The qualified call asks the graphics item for its state in the scene's
                // selection, whatever isSelected() the object may declare itself.
                if (!e->QGraphicsItem::isSelected()) {
                    // An unselected object lying over the selected one lets the press through, so
                    // a selected object can be dragged from beneath others.
                    restoreFlags(e, false);
                    ++cleared;
                }
            }
            // If the selected object is elsewhere, all candidates were just cleared and none would
            // take the press. With two unselected objects hit, cleared and candidates are both 2,
            // and the flags go back on so that the top one can be picked.
            if (candidates > 0 && cleared == candidates)
                for (QGraphicsItem* item : s->items())
                    if (BaseEditor* e = objectOf(item); e && arbitrated(e))
                        restoreFlags(item, true);
        }
    } else if (s && event->type() == QEvent::GraphicsSceneMouseRelease) {
        // The cleared flags are meant for one press; left off, those objects could no longer be
        // selected or moved with the pointer.
        for (QGraphicsItem* item : s->items())
            if (BaseEditor* e = objectOf(item); e && arbitrated(e))
                restoreFlags(item, true);
    }
    return QGraphicsItem::sceneEvent(event);
}

// Starts a move when the point is inside the visible content and no other drag has begun. Callers
// run it last, after handles and tools have had their chance at the press.
void TrackerItem::applyMoveRule(const QPointF& point)
{
    if (!m_info.dragging && m_info.baseRect.contains(point)) {
        m_info.status = StatusMove;
        m_info.dragging = true;
    }
}

void TrackerItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Kept for contextMenuEvent(), which opens a menu only after a right press.
    m_pressedButton = int(event->button());
    BaseEditor* self = object();
    if (!self) {
        QGraphicsItem::mousePressEvent(event);
        return;
    }
    if (QGraphicsScene* s = scene()) {
        for (QGraphicsItem* item : s->selectedItems()) {
            auto* other = dynamic_cast<TrackerItem*>(item);
            if (!other || other == this)
                continue;
            // Handles can reach outside their object and over this one. If the point hits another
            // selected tracker's handles or active tool, this object leaves the press to it.
            if (other->containsTracker(other->mapFromScene(event->scenePos())) != HitNone) {
                event->ignore();
                QGraphicsItem::mousePressEvent(event);
                // Ignored again after the base handler, so that the press ends up unaccepted
                // whatever that handler did and the scene goes on to the items below.
                event->ignore();
                return;
            }
        }
    }
    m_controlPointIndex = -1;
    if (event->button() == Qt::RightButton)
        return;
    const int tool = toolType();
    bool tilt = false;
    if ((event->modifiers() & Qt::ControlModifier) && isSelected()) {
        // Dropping all modifiers also drops Shift, so Ctrl+Shift on a selected object starts a
        // tilt and does not reach the Shift branch below. Shift still counts during the moves,
        // where it is passed on to the tilt.
        event->setModifiers(Qt::NoModifier);
        tilt = true;
    }
    if (event->modifiers() & Qt::ShiftModifier) {
        bool inHandle = false;
        for (const QRectF& r : m_info.handleRects)
            inHandle = inHandle || r.contains(event->pos());
        if (tool == ToolSelect && isSelected()) {
            // Shift on a selected object takes it out of the selection, except on a handle, where
            // Shift+drag is the free resize and the object has to stay selected.
            if (!inHandle)
                setSelected(false);
        } else if (!(tool == ToolEditPoint && pathTool)) {
            setSelected(!isSelected());
        }
        auto* shape = dynamic_cast<ShapeEditor*>(self);
        const int kind = self->editorType();
        // Parametric shapes of kinds 104 to 106 end here while points are edited: neither Qt's
        // handler nor the path tool sees a Shift press on them.
        if (tool == ToolEditPoint && pathTool && kind >= 104 && kind <= KindPolygon && shape &&
            shape->parametricShape())
            return;
        // Qt reads Ctrl, not Shift, as extending the selection. With Shift left in place its press
        // handler would clear the other selected objects before selecting this one.
        event->setModifiers((event->modifiers() & ~Qt::ShiftModifier) | Qt::ControlModifier);
    }
    if (isSelected())
        pressSelected(event, tilt);
    else {
        m_info.cursorPoint = event->pos();
        // Set before the object is even selected, so that picking and dragging in one gesture
        // still gets an undo step.
        m_firstDragStep = true;
        auto* node = nodeOf(self);
        if (!(node && node->editable()))
            if (IGraphicsView* host = view())
                host->setSelectTool(ToolSelect);
        QGraphicsItem::mousePressEvent(event);
        // The base handler may just have selected the object; the same press then starts the move,
        // with no second click needed.
        if (isSelected() && !self->isLocked() && !m_info.dragging)
            applyMoveRule(event->pos());
    }
}

// Decides what a press on a selected object starts. In the select tool the order is handles,
// rotation handle, preset boxes, then a move; in the other two tools the tool comes first and a
// move is the fallback. A locked object gets Qt's handling but no drag.
void TrackerItem::pressSelected(QGraphicsSceneMouseEvent* event, bool tilt)
{
    BaseEditor* self = object();
    const int tool = toolType();
    if (tool != ToolSelect && tool != ToolEditPoint && tool != ToolEditGradient)
        return;
    QGraphicsItem::mousePressEvent(event);
    if (self->isLocked())
        return;
    const QPointF p = event->pos();
    m_info.cursorPoint = p;
    m_firstDragStep = true;
    if (tilt) {
        m_info.status = StatusTilt;
        m_info.dragging = true;
        // In scene coordinates, unlike the rotation's press point: the tilt changes the item's
        // transform, and a point in item coordinates would shift under the pointer.
        m_info.pressPoint = event->scenePos();
        auto* node = nodeOf(self);
        m_pressRotation = node ? node->rotate() : QVector3D();
        m_dragStates.clear();
        for (BaseEditor* e : enableLayers(1)) {
            DragState state;
            state.editor = e;
            if (NodeEditor* n = nodeOf(e))
                state.rotation = n->rotate();
            // The starting rotations are kept because each tilt step computes its angles from the
            // press, not from the previous step.
            m_dragStates.append(state);
        }
        return;
    }
    if (tool == ToolSelect) {
        updateTracker();
        // The first match wins, so where handles overlap on a small object the lower number is
        // taken, such as corner 0 before edge 1.
        for (int i = 0; i < 8; ++i) {
            if (!m_info.handleRects[i].contains(p))
                continue;
            m_info.status = i;
            m_info.dragging = true;
            m_dragStates.clear();
            for (BaseEditor* e : enableLayers(1)) {
                DragState state;
                state.editor = e;
                if (NodeEditor* n = nodeOf(e)) {
                    state.position = n->position();
                    state.crop = n->crop();
                    // Where the opposite handle lies before the drag, without the item's position.
                    // scaleObjects() compares it with the place after scaling to hold that handle
                    // still.
                    state.fixedPoint =
                        e->transform().map(e->trackerInfo().handleRects[DragSteps::oppositeHandle(i)].center());
                }
                m_dragStates.append(state);
            }
            return;
        }
        if (m_info.rotateRect.contains(p)) {
            m_info.pressPoint = m_info.rotateRect.center();
            m_info.rotating = true;
            m_info.dragging = true;
            return;
        }
        auto* shape = dynamic_cast<ShapeEditor*>(self);
        if (shape && isShapeKind(self->editorType()) && self->isExported()) {
            for (int d = 0; d < 4; ++d) {
                if (!m_info.presetBoxes[d].contains(p))
                    continue;
                VirtualPreset preset = shape->virtualPreset();
                // Clicking the box already in use switches the placement off: with placement 2,
                // box 2 gives -1 and box 0 gives 0. No drag is started.
                preset.placement = preset.placement == d ? -1 : d;
                if (UndoManager* undo = UndoManager::instance()) {
                    undo->beginCollection(QStringLiteral("VirtualPreset Object"));
                    shape->setVirtualPreset(preset);
                    undo->endCollection(true, false);
                } else {
                    shape->setVirtualPreset(preset);
                }
                return;
            }
        }
        applyMoveRule(p);
    } else if (tool == ToolEditPoint) {
        if (pathTool) {
            PointerEvent pointer(event, p);
            pathTool->mousePressEvent(&pointer);
            pathTool->pointSelectionChanged();
            // A grabbed handle or segment belongs to the path tool; starting a move as well would
            // drag the whole object along with the point.
            if (pathTool->activeHandle() || pathTool->clickedSegment())
                return;
        }
        applyMoveRule(p);
    } else if (tool == ToolEditGradient) {
        if (gradientTool) {
            PointerEvent pointer(event, p);
            gradientTool->mousePressEvent(&pointer);
            if (gradientTool->contains(p))
                return;
        }
        applyMoveRule(p);
    }
}

void TrackerItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    BaseEditor* self = object();
    // With the flag off, Qt's handler does not move the item here. The places that do move the
    // object call the handler a second time, after the flag is back on.
    setFlag(ItemIsMovable, false);
    QGraphicsItem::mouseMoveEvent(event);
    if (!self || !self->isLocked())
        setFlag(ItemIsMovable, true);
    if (!self)
        return;
    // Mapped now: the previous step may have changed the item's transform since Qt mapped it.
    QPointF p = mapFromScene(event->scenePos());
    m_info.cursorPoint = p;
    // Groups cannot be cropped, so holding the crop gesture on a group goes on resizing or moving
    // it.
    const bool altLook = isCropGesture() && self->editorType() != KindGroup;
    const int tool = toolType();
    bool snapped = false;
    // Only handle drags snap here; the tilt (200) and move (500) codes fall outside 0 to 7. Guides
    // of the previous step are cleared first, so none stay on screen once the point no longer
    // snaps.
    if (m_info.status >= 0 && m_info.status <= 7) {
        if (IViewManager* manager = hostViewManager()) {
            manager->setContainGuides(QList<Guide>());
            const int direction = getDirection(p);
            int hit = 0;
            QList<Guide> guides;
            if (SnapGuide* guide = manager->snapGuide()) {
                p = guide->snapScale(self, p, event->modifiers(), SnapGuide::Strategy(0x40),
                                     direction == 3 || direction == 7 ? Qt::Vertical : Qt::Horizontal, &hit, &guides);
                snapped = hit != 0;
                if (snapped)
                    manager->setContainGuides(guides);
            }
        }
    }
    if (tool == ToolEditPoint || tool == ToolEditGradient) {
        if (m_info.dragging) {
            if (m_info.status == StatusTilt) {
                perspectiveObjects(event->scenePos(), event->modifiers() & Qt::ShiftModifier);
                return;
            }
            if (m_info.status == StatusMove && pathTool && !pathTool->activeHandle() && !pathTool->clickedSegment()) {
                QGraphicsItem::mouseMoveEvent(event);
                moveObject();
                return;
            }
        }
        if (pathTool && tool == ToolEditPoint) {
            PathToolSelection* selection = pathToolSelection();
            // The first selected shape decides both what the snapping is told is being edited and
            // how the result is stored; with none selected the shape is null.
            PathShape* shape = selection && !selection->selectedShapes().isEmpty() ? selection->selectedShapes().first()
                                                                                  : nullptr;
            IViewManager* manager = hostViewManager();
            SnapGuide* guide = manager ? manager->snapGuide() : nullptr;
            if (guide)
                guide->setEditedShape(shape);
            auto* parametric = dynamic_cast<ParameterShape*>(shape);
            const bool isParametric = parametric && parametric->isParametricShape();
            // A parametric shape receives the unsnapped point, and its change is stored as
            // parameters below rather than as path geometry.
            if (!isParametric && guide)
                p = guide->snap(self, p, event->modifiers(), SnapGuide::Strategy(0x51));
            PointerEvent pointer(event, p);
            pathTool->mouseMoveEvent(&pointer, true);
            if (isParametric)
                parameterChange();
            else
                geometryChange();
        } else if (gradientTool && tool == ToolEditGradient) {
            PointerEvent pointer(event, p);
            gradientTool->mouseMoveEvent(&pointer, true);
            gradientChange();
        }
        return;
    }
    if (tool != ToolSelect || !m_info.dragging)
        return;
    // Tested before the crop gesture, so pressing that modifier in the middle of a rotation does
    // not turn it into a crop.
    if (m_info.rotating) {
        rotateStep(p, event->modifiers());
        return;
    }
    // The gesture is read on each move, so a handle drag can change between resizing and cropping
    // while the button stays down. A move or tilt makes no progress while it is held.
    if (altLook) {
        cropStep(p);
        return;
    }
    if (m_info.status >= 0 && m_info.status <= 7) {
        resizeStep(p, event->modifiers(), snapped);
    } else if (m_info.status == StatusTilt) {
        perspectiveObjects(event->scenePos(), event->modifiers() & Qt::ShiftModifier);
    } else if (m_info.status == StatusMove && event->modifiers() == Qt::NoModifier) {
        // Now that the item is movable again, Qt shifts the selected items; moveObject() then
        // stores where they ended up. Both calls are needed, in this order.
        QGraphicsItem::mouseMoveEvent(event);
        moveObject();
    }
}

void TrackerItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // The right button stays recorded because some platforms send the context menu event after the
    // release, and contextMenuEvent() still has to find it.
    if (event->button() != Qt::RightButton)
        m_pressedButton = 0;
    // The same swap as on the press, so that Qt's release handler treats a Shift click as
    // extending the selection. It is left out while a path handle is active.
    if (pathTool && !pathTool->activeHandle() && (event->modifiers() & Qt::ShiftModifier))
        event->setModifiers((event->modifiers() & ~Qt::ShiftModifier) | Qt::ControlModifier);
    QGraphicsItem::mouseReleaseEvent(event);
    // Drag state is cleared before the tools see the release, so whatever they trigger finds the
    // tracker idle.
    m_info.status = StatusIdle;
    m_info.rotating = false;
    m_info.dragging = false;
    m_firstDragStep = false;
    if (m_stepOpen)
        endStep();
    const int tool = toolType();
    IViewManager* manager = hostViewManager();
    SnapGuide* guide = manager ? manager->snapGuide() : nullptr;
    if (tool == ToolEditPoint && pathTool) {
        if (guide)
            guide->snap(nullptr, event->pos(), event->modifiers(), SnapGuide::Strategy(0x50));
        PointerEvent pointer(event, event->pos());
        pathTool->mouseReleaseEvent(&pointer);
    } else if (tool == ToolEditGradient && gradientTool) {
        if (guide)
            guide->snap(nullptr, event->pos(), event->modifiers(), SnapGuide::Strategy(0x50));
        PointerEvent pointer(event, event->pos());
        gradientTool->mouseReleaseEvent(&pointer);
        gradientChange();
        gradientRampSelect();
    }
    updateTracker();
}

void TrackerItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    // Qt's default double-click handler calls mousePressEvent(), so the whole press logic, a
    // preset box toggle included, has run again before the tool is looked at below.
    QGraphicsItem::mouseDoubleClickEvent(event);
    BaseEditor* self = object();
    IGraphicsView* host = view();
    if (!self || !host)
        return;
    auto* node = nodeOf(self);
    if (!(node && node->editable())) {
        host->setSelectTool(ToolSelect);
        return;
    }
    const int tool = toolType();
    if (tool == ToolEditPoint && pathTool) {
        PointerEvent pointer(event, event->pos());
        pathTool->mouseDoubleClickEvent(&pointer);
        addPoint();
    } else if (tool == ToolEditGradient && gradientTool) {
        PointerEvent pointer(event, event->pos());
        gradientTool->mouseDoubleClickEvent(&pointer);
        gradientChange();
    } else if (tool == ToolSelect) {
        // A double-click on a preset box is two quick clicks on that box and must not switch to
        // point editing.
        if (isShapeKind(self->editorType()) && self->isExported())
            for (const QRectF& box : m_info.presetBoxes)
                if (box.contains(event->pos()))
                    return;
        host->setSelectTool(ToolEditPoint);
    }
}

void TrackerItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    m_hovered = true;
    QGraphicsItem::hoverEnterEvent(event);
}

void TrackerItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    m_hovered = false;
    m_hoverPresetBox = -1;
    QGraphicsItem::hoverLeaveEvent(event);
}

void TrackerItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    BaseEditor* self = object();
    const int tool = toolType();
    const QPointF p = event->pos();
    if (self && tool == ToolSelect && isShapeKind(self->editorType()) && self->isExported()) {
        m_hoverPresetBox = -1;
        for (int i = 0; i < 4; ++i)
            if (m_info.presetBoxes[i].contains(p))
                m_hoverPresetBox = i;
    }
    if (tool == ToolEditPoint && isSelected() && pathTool) {
        // The path tool takes pointer events built on mouse events, so the hover is dressed up as
        // a move without a button. This lets the tool keep its active handle up to date before
        // anything is pressed.
        QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
        move.setPos(p);
        move.setScenePos(event->scenePos());
        move.setModifiers(event->modifiers());
        PointerEvent pointer(&move, p);
        pathTool->mouseMoveEvent(&pointer, true);
        auto* handle = dynamic_cast<PointHandle*>(pathTool->activeHandle());
        if (!handle) {
            m_controlPointIndex = -1;
        } else {
            const bool moved = std::abs(p.x() - m_lastHover.x()) > 1e-12 || std::abs(p.y() - m_lastHover.y()) > 1e-12;
            PathToolSelection* selection = pathToolSelection();
            // The index follows real path nodes, and only when the pointer has moved since the
            // last hover. Over a node's control point the previous index stays; without a point
            // handle it is reset to -1.
            if (moved && handle->activePointType() == PathPoint::Node && selection &&
                !selection->selectedShapes().isEmpty() && handle->activePoint())
                m_controlPointIndex = selection->selectedShapes().first()->pathPointIndex(handle->activePoint()).second;
        }
    } else if (tool == ToolEditGradient && isSelected() && gradientTool) {
        QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
        move.setPos(p);
        move.setScenePos(event->scenePos());
        PointerEvent pointer(&move, p);
        gradientTool->mouseMoveEvent(&pointer, true);
    }
    m_lastHover = p;
    QGraphicsItem::hoverMoveEvent(event);
}

// Qt calls this before it stores the new selection state, and the returned value is what it will
// store. Other changes go straight to the base class.
QVariant TrackerItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change != ItemSelectedChange)
        return QGraphicsItem::itemChange(change, value);
    BaseEditor* self = object();
    const bool on = value.toBool();
    if (!self)
        return value;
    if (!on) {
        // skipPathUnSelection() suppresses just the clearing of keyframes; the path tool drops its
        // selection in either case.
        if (!m_skipPathUnSelection)
            self->deSelectAllKeyframes();
        if (pathTool)
            pathTool->unSelection();
    }
    QGraphicsScene* s = scene();
    IGraphicsView* host = view();
    // Passes the change on only when the object's own state differs, which ends the exchange
    // between the object and its graphics item.
    if (self->isSelected() != on && host && s) {
        self->setSelected(on);
        host->selectionChanged();
        if (SceneManager* manager = self->sceneManager()) {
            QList<BaseEditor*> selected;
            // The scene's list does not reflect this change yet: an object being deselected is
            // still in it, and one being selected is not. The object is therefore left out here
            // and added afterwards when it is being selected.
            for (QGraphicsItem* item : s->selectedItems())
                if (BaseEditor* e = objectOf(item); e && e != self)
                    selected.append(e);
            if (on)
                selected.append(self);
            if (MultiSelEditor* multi = manager->getSelection())
                multi->setSelection(selected);
        }
    }
    return value;
}

void TrackerItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    m_info.pressPoint = event->pos();
    contextMenuPosition = event->pos();
    // Without a right press as the last one recorded, a menu event, for example from the keyboard,
    // opens nothing.
    if (m_pressedButton != Qt::RightButton)
        return;
    if (contextMenu())
        return;
    if (IGraphicsView* host = view()) {
        QList<BaseLayer*> selected;
        if (QGraphicsScene* s = scene())
            for (QGraphicsItem* item : s->selectedItems())
                if (BaseEditor* e = objectOf(item))
                    selected.append(e);
        host->contextMenu(selected);
    }
    m_pressedButton = 0;
}

// ---- drag steps

void TrackerItem::moveObject()
{
    QGraphicsScene* s = scene();
    if (!s)
        return;
    QList<NodeEditor*> moved;
    for (QGraphicsItem* item : s->selectedItems())
        if (NodeEditor* n = nodeOf(objectOf(item)))
            moved.append(n);
    bool opened = false;
    for (NodeEditor* n : moved) {
        const QPointF position = n->pos() + QPointF(0.000001, 0.000001);
        // The undo step opens at the first object whose position really differs. Moves that change
        // nothing leave m_firstDragStep set, so the step is still there for the first real change.
        if (!opened && m_firstDragStep && position != n->position()) {
            beginStep(QStringLiteral("Move Object"));
            opened = true;
        }
        // Qt has moved only the graphics item so far; this stores the position in the object, and
        // the keyframe follows from it.
        n->setPosition(position);
        n->addKeyframe(PositionChannel, false);
    }
    if (opened)
        endStep();
}

void TrackerItem::resizeStep(const QPointF& point, Qt::KeyboardModifiers modifiers, bool snapped)
{
    auto* node = nodeOf(object());
    if (!node)
        return;
    Q_UNUSED(snapped)
    const bool free = modifiers == Qt::ShiftModifier;
    QRectF r = DragSteps::movedEdges(m_info.baseRect, m_info.status, point);
    // A height of 0 would make the ratio a division by zero, so the proportions are then not
    // enforced.
    if (!free && m_info.trackerRect.height() != 0)
        r = DragSteps::keptProportions(r, m_info.trackerRect.width() / m_info.trackerRect.height(), getDirection(point));
    const QVector2D s = node->scale();
    const QVector2D next = DragSteps::resizedScale(s, m_info.trackerRect, r, node->nativeRect().size(),
                                                   object()->editorType() == KindGroup, free, m_info.status);
    // The rectangle goes back to its value before the drag because the resize is carried by the
    // object's scale; keeping the larger rectangle too would count the growth twice.
    m_info.baseRect = m_info.trackerRect;
    // Passes the difference, not the factor. If this object goes from 1.0 to 1.5, another selected
    // one at 2.0 goes to 2.5.
    scaleObjects(next.x() - s.x(), next.y() - s.y());
    updateTracker();
}

void TrackerItem::scaleObjects(float dx, float dy)
{
    if (dx == 0 && dy == 0)
        return;
    beginStep(QStringLiteral("Scale Object"));
    const int opposite = DragSteps::oppositeHandle(m_info.status);
    const bool aboutAnchor = isAnchorScaleGesture();
    for (const DragState& state : m_dragStates) {
        NodeEditor* n = nodeOf(state.editor);
        if (!n)
            continue;
        const QVector2D s = n->scale();
        n->setScale(DragSteps::nonZeroScale(QVector2D(s.x() + dx, s.y() + dy)));
        n->addKeyframe(ScaleChannel, false);
        if (!aboutAnchor) {
            n->updateTracker();
            const QPointF mapped = n->transform().map(n->trackerInfo().handleRects[opposite].center());
            // Moves the object back by as much as scaling shifted the opposite handle. With start
            // position (100, 50), handle at (200, 100) before and (220, 110) after, the new
            // position is (80, 40). About the anchor no correction is made.
            n->setPosition(state.position + state.fixedPoint - mapped);
            n->addKeyframe(PositionChannel, false);
        }
    }
    endStep();
}

void TrackerItem::cropStep(const QPointF& point)
{
    auto* node = nodeOf(object());
    if (!node)
        return;
    const int status = m_info.status;
    if (status >= 0 && status <= 7)
        m_info.baseRect = DragSteps::croppedBase(m_info.baseRect, m_info.nativeRect, status, point);
    const QRectF& b = m_info.baseRect;
    const QRectF& t = m_info.trackerRect;
    // Compared with the rectangle of the previous crop step, so a pointer event that changes
    // nothing does not use up the drag's undo step.
    const bool changed = !qFuzzyCompare(b.x(), t.x()) || !qFuzzyCompare(b.y(), t.y()) ||
                         !qFuzzyCompare(b.width(), t.width()) || !qFuzzyCompare(b.height(), t.height());
    if (changed)
        beginStep(QStringLiteral("Crop Object"));
    node->setCrop(DragSteps::cropInsets(b, m_info.nativeRect));
    if (changed)
        endStep();
    // Makes this step's result the base of the next comparison and of a resize, should the gesture
    // be let go during the drag.
    m_info.trackerRect = m_info.baseRect;
    updateTracker();
}

void TrackerItem::rotateStep(const QPointF& point, Qt::KeyboardModifiers modifiers)
{
    auto* node = nodeOf(object());
    if (!node)
        return;
    // Both points are in item coordinates, which turn with the object, so this is the angle still
    // missing, not the total since the press. Once the object has caught up with the pointer the
    // increment is 0, and pressPoint can stay unchanged.
    const double increment = DragSteps::rotationIncrement(node->anchor(), m_info.pressPoint, point, node->scale(),
                                                          modifiers & Qt::ShiftModifier);
    if (increment == 0)
        return;
    rotateObjects(increment);
    const double side = m_handleSize / viewScale();
    m_info.anchorRect = QRectF(node->anchor().x() - side / 2, node->anchor().y() - side / 2, side, side);
    // The handle follows the pointer sideways only; its height above the object stays the same.
    m_info.rotateRect.moveCenter(QPointF(point.x(), m_info.rotateRect.center().y()));
}

void TrackerItem::rotateObjects(double radians)
{
    if (radians == 0)
        return;
    // Read before endStep() clears it, to tell the step that opened the collection from later
    // ones.
    const bool first = m_firstDragStep;
    beginStep(QStringLiteral("Rotate Object"));
    for (BaseEditor* e : enableLayers(0x10)) {
        NodeEditor* n = nodeOf(e);
        if (!n)
            continue;
        QVector3D r = n->rotate();
        r.setZ(float(r.z() + radians));
        n->setRotate(r);
        n->addKeyframe(RotateChannel, false);
    }
    // An empty collection leaves nothing to undo, so the flag is set again and the next rotation
    // step opens a new one.
    if (first && !endStep()) {
        m_firstDragStep = true;
        qDebug() << "rotate NULL;";
    }
}

void TrackerItem::perspectiveObjects(const QPointF& scenePos, bool snap)
{
    auto* node = nodeOf(object());
    if (!node)
        return;
    const float dx = float(scenePos.x() - m_info.pressPoint.x());
    const float dy = float(scenePos.y() - m_info.pressPoint.y());
    float ax = 0, ay = 0;
    // No angles means no change: neither an undo step nor keyframes are made.
    if (!DragSteps::tiltAngles(dx, dy, m_info.baseRect.width(), m_info.baseRect.height(), node->scale(), snap, &ax, &ay))
        return;
    beginStep(QStringLiteral("Multi Rotate Object"));
    for (const DragState& state : m_dragStates) {
        NodeEditor* n = nodeOf(state.editor);
        if (!n)
            continue;
        // Added to the rotation at the press, so steps do not pile up: from 0.2, a tilt of 0.1
        // gives 0.3 and a later one of 0.15 gives 0.35, not 0.45. The z rotation is kept.
        n->setRotate(QVector3D(state.rotation.x() + ax, state.rotation.y() + ay, state.rotation.z()));
        n->addKeyframe(RotateChannel, false);
    }
    endStep();
}

} // namespace KStudio
