// The timeline's editing commands: grouping, reversing and stretching the selected objects,
// select all, layer moves, keyframe and track edits and the play zone. Each one changes the scene
// inside one named undo step, and under the engine's canvas-change mutex: the engine's thread
// draws the same objects every frame, and these commands create, destroy and re-parent them.
#include "app/studio/timeline/TimeLine.h"

#include "app/studio/timeline/TimeStretch.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/ChildKinds.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/model/PropertyValue.h"
#include "libkinetstudio/shapes/CanvasLock.h"
#include "libkinetstudio/undo/UndoManager.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QMutexLocker>
#include <QSet>

namespace {

// Null until the library instance exists, and null again if that instance has no scene manager;
// callers test the result before they create or destroy objects.
KStudio::SceneManager* document()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    return library ? library->sceneManager() : nullptr;
}

// Null for a null layer and for one that is not an editor object, so results taken from an
// arbitrary layer are tested before use.
KStudio::BaseEditor* editorOf(KStudio::BaseLayer* layer)
{
    return dynamic_cast<KStudio::BaseEditor*>(layer);
}

// One undo step around a command; a step that is not wanted (or without an undo manager)
// records nothing.
class UndoStep {
public:
    UndoStep(const QString& caption, bool wanted = true)
        : m_undo(wanted ? KStudio::UndoManager::instance() : nullptr)
    {
        if (m_undo)
            m_undo->beginCollection(caption);
    }
    // Closes the step on every way out of the enclosing scope, early returns included. Declared
    // after the canvas lock, it is destroyed before it, so the step closes while the mutex is
    // still held.
    ~UndoStep()
    {
        if (m_undo)
            m_undo->endCollection(true, false);
    }
    // A copy would close the same collection a second time.
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;

private:
    // Null when nothing is recorded; constructor and destructor both test it, so a begin always
    // has its matching end.
    KStudio::UndoManager* m_undo;
};

// The walk starts at the object's parent, so an object does not hold itself. A null object is held
// by nothing.
bool holds(KStudio::BaseLayer* ancestor, KStudio::BaseLayer* object)
{
    for (KStudio::BaseLayer* up = object ? object->parent() : nullptr; up; up = up->parent())
        if (up == ancestor)
            return true;
    return false;
}

// The layers without those that another listed layer holds: a parent moves its children with
// it, and a child moved on its own would leave the parent it is dragged with.
QList<KStudio::BaseLayer*> withoutDescendants(const QList<KStudio::BaseLayer*>& layers)
{
    // The input order is kept and a layer listed twice comes out once: for a group G with a child
    // C, the list C, G, G is reduced to G alone.
    QList<KStudio::BaseLayer*> reduced;
    for (KStudio::BaseLayer* layer : layers) {
        bool held = false;
        for (KStudio::BaseLayer* other : layers)
            if (other != layer && holds(other, layer)) {
                held = true;
                break;
            }
        if (!held && !reduced.contains(layer))
            reduced.append(layer);
    }
    return reduced;
}

// The layer by its name from the scene, as it is now, unless it is the target or holds it: a
// layer moved beside or into its own descendant would become its own ancestor.
KStudio::BaseLayer* movable(KStudio::SceneEditor* scene, KStudio::BaseLayer* layer, KStudio::BaseLayer* target)
{
    // Looked up by name, so the result may be another pointer than the one passed in, or null when
    // the scene no longer has that name. The layer passed in must still be alive, since its name
    // is read here.
    KStudio::BaseLayer* found = layer ? scene->findChild(layer->name()) : nullptr;
    if (!found || found == target || holds(found, target))
        return nullptr;
    return found;
}

KStudio::PropertyValue value(KStudio::PropertyType type, const QVariant& v)
{
    return KStudio::PropertyValue{type, v, QString()};
}
} // namespace

// Keyframes and keyframe managers are left out, because the commands built on this list act on
// whole objects. Without a scene the list is empty, so callers may loop over it untested.
QList<KStudio::BaseEditor*> TimeLine::selectedObjects()
{
    QList<KStudio::BaseEditor*> objects;
    KStudio::SceneEditor* scene = sceneRoot();
    if (!scene)
        return objects;
    QList<KStudio::BaseLayer*> selected;
    scene->selectedChildren(selected);
    for (KStudio::BaseLayer* layer : selected)
        if (KStudio::BaseEditor* object = editorOf(layer))
            if (!object->isKeyframeType() && object->editorType() != KStudio::EditorKeyframeManager)
                objects.append(object);
    return objects;
}

void TimeLine::renderCurrentFrame()
{
    KStudio::SceneEditor* scene = sceneRoot();
    if (!scene)
        return;
    // The frame number does not change; setting it again and rendering each shown object makes an
    // edit of the tracks visible without moving the playhead. The track drags call this while they
    // hold the canvas mutex.
    const int frame = scene->currentSceneFrame();
    scene->setCurrentSceneFrame(frame);
    const QList<KStudio::BaseLayer*> objects = scene->displayChildren();
    for (KStudio::BaseLayer* object : objects)
        object->render(frame, KStudio::AnimationAll, false, false);
    if (QGraphicsScene* graphics = scene->graphicsScene())
        graphics->update();
}

void TimeLine::selectAll()
{
    KStudio::SceneEditor* scene = sceneRoot();
    if (!scene)
        return;
    {
        // The lock covers the selection only; the inner scope ends before the views are refreshed.
        KStudio::CanvasLocker lock;
        const QList<KStudio::BaseLayer*> children = scene->children(KStudio::AnimationAll);
        for (KStudio::BaseLayer* child : children)
            child->setSelected(true);
    }
    update(UpdateBothViews);
}

void TimeLine::group()
{
    KStudio::SceneEditor* scene = sceneRoot();
    KStudio::SceneManager* objects = document();
    if (!scene || !objects)
        return;
    // Taken before the selection is read, so the objects collected below cannot change between
    // being listed and being moved into the group.
    KStudio::CanvasLocker lock;
    // Display objects only, each with its children: a selected child of a selected object
    // stays where it is, inside the object that goes into the group.
    QList<KStudio::BaseLayer*> candidates;
    // Gathered as layers because the reduction below works on layers; each one came from an editor
    // object, so the cast back gives no null.
    for (KStudio::BaseEditor* object : selectedObjects())
        if (object->isDisplayType())
            candidates.append(object);
    QList<KStudio::BaseEditor*> selection;
    for (KStudio::BaseLayer* layer : withoutDescendants(candidates))
        selection.append(editorOf(layer));

    // The new group goes where the first selected object inside a group already lives, otherwise
    // directly into the scene. With A in the scene and B in group G, the parent becomes G, and A
    // moves into G together with the new group.
    KStudio::BaseEditor* parent = scene;
    for (KStudio::BaseEditor* object : selection) {
        KStudio::BaseEditor* up = object->parentEditor();
        if (up && up->editorType() == KStudio::EditorGroup) {
            parent = up;
            break;
        }
    }

    KStudio::NodeEditor* group = nullptr;
    {
        const UndoStep step(QStringLiteral("Group"));
        QMap<QString, KStudio::PropertyValue> map;
        map.insert(QStringLiteral("init"), value(KStudio::PT_STRING, QString()));
        map.insert(QStringLiteral("name"), value(KStudio::PT_STRING, QStringLiteral("Group")));
        map.insert(QStringLiteral("displayType"), value(KStudio::PT_BOOL, true));
        // Frames count from 0, so a scene of 300 frames gives an end frame of 299.
        map.insert(QStringLiteral("endFrame"), value(KStudio::PT_INT, scene->duration() - 1));
        group = dynamic_cast<KStudio::NodeEditor*>(
            objects->createEditorObject(parent, QStringLiteral("Group"), map, true, true, true));
        // Leaving here still closes the undo step and then releases the lock, through their
        // destructors.
        if (!group)
            return;
        // Starts at -1, so the group's index is never above that: objects at 2 and 5 give -1,
        // objects at -4 and 2 give -4. The renumbering at the end of the step works from this
        // value.
        int lowest = -1;
        for (KStudio::BaseEditor* object : selection)
            lowest = qMin(lowest, object->zIndex());
        group->setZIndex(lowest);
        QMap<QString, KStudio::PropertyValue> keys;
        keys.insert(QStringLiteral("init"), value(KStudio::PT_STRING, QString()));
        // The group gets its own keyframe manager as a child. Ungrouping knows this kind and does
        // not move it out.
        objects->createEditorObject(group, QStringLiteral("KeyframeManager"), keys, false, true, true);

        if (selection.isEmpty()) {
            // The halves are whole numbers: a canvas of 1920 by 1080 puts the group at 960, 540,
            // and an odd size rounds down.
            const QSize canvas = KStudio::GraphicsScene::canvasSize();
            group->setRootGroup(true);
            group->setPosition(QPointF(canvas.width() / 2, canvas.height() / 2));
            group->setNativeRect(group->calculateRect());
        } else {
            // The group's position is relative to its parent, so each object's rectangle is mapped
            // into the parent's coordinates before they are united. The empty starting rectangle
            // adds nothing to the union. Two 100 by 100 boxes at x 0 and x 200, both at y 0, span
            // 300 by 100 and centre the group at 150, 50.
            QGraphicsItem* frame = parent;
            QRectF bounds;
            for (KStudio::BaseEditor* object : selection)
                bounds |= frame->mapRectFromItem(object, object->boundingRect());
            // Placed while it still has no objects in it, so that placing it carries none of them
            // along.
            group->setPosition(bounds.center());
            for (KStudio::BaseEditor* object : selection) {
                // The objects leave the selection as they go in; only the new group is selected
                // afterwards.
                object->setSelected(false);
                object->setParent(group);
            }
            // Measured after the objects have moved in, since the rectangle is calculated from
            // what the group then contains.
            group->setNativeRect(group->calculateRect());
        }
        // Renumbered inside the step: its undo gives the objects back their order too.
        scene->sort();
        scene->zIndexing();
    }
    group->setSelected(true);
    // The undo step has closed by now. The mutex is given back before the views refresh, so the
    // drawing thread does not wait for them.
    lock.unlock();
    update(UpdateBothViews);
}

void TimeLine::unGroup()
{
    KStudio::SceneEditor* scene = sceneRoot();
    KStudio::SceneManager* objects = document();
    if (!scene || !objects)
        return;
    KStudio::CanvasLocker lock;
    const QList<KStudio::BaseEditor*> selection = selectedObjects();
    // Only the first selected object counts: if it is not a group nothing happens, even when a
    // group is selected further down the list.
    KStudio::BaseEditor* group = selection.isEmpty() ? nullptr : selection.first();
    if (!group || group->editorType() != KStudio::EditorGroup)
        return;
    KStudio::BaseLayer* parent = group->parent();
    if (!parent)
        return;
    // A list of its own, taken before the loop, because the loop takes children away from the
    // group.
    const QList<KStudio::BaseLayer*> children = group->children(KStudio::AnimationAll);
    {
        const UndoStep step(QStringLiteral("UnGroup"));
        for (int i = children.size() - 1; i >= 0; --i) {
            // The keyframe manager belongs to the group and is not handed to the parent.
            KStudio::BaseEditor* child = editorOf(children.at(i));
            if (!child || child->editorType() == KStudio::EditorKeyframeManager)
                continue;
            // An effect applied to the group as a whole, so it is removed rather than passed on to
            // the parent.
            if (child->editorType() == KStudio::EditorEffect) {
                objects->destroyEditorObject(child, true);
                continue;
            }
            child->setParent(parent);
            // Only adds the two flags; the others the child has are kept. It can then be picked
            // and dragged by itself on the canvas.
            child->setFlags(child->flags() | QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIsMovable);
        }
        // Comes after the loop: the children to keep must already belong to the parent when the
        // group is destroyed.
        objects->destroyEditorObject(group, true);
        scene->sort();
        scene->zIndexing();
    }
    lock.unlock();
    update(UpdateBothViews);
}

void TimeLine::timeReverse()
{
    KStudio::SceneEditor* scene = sceneRoot();
    if (!scene)
        return;
    {
        // Released at the end of this block, before the scrub below renders the frame.
        KStudio::CanvasLocker lock;
        const UndoStep step(QStringLiteral("Reverse Track"));
        for (KStudio::BaseEditor* object : selectedObjects())
            object->reverseTrack();
    }
    // Goes to the frame the scene is already at, since reversed tracks can show something else at
    // the same frame.
    scrubTo(scene->currentSceneFrame(), false);
    m_trackList->update();
}

void TimeLine::timeStretch()
{
    const QList<KStudio::BaseEditor*> objects = selectedObjects();
    if (objects.isEmpty())
        return;
    // Opened before the canvas lock is taken: a modal dialog held under the mutex would stop the
    // drawing thread for as long as it stays open.
    TimeStretch dialog(this, objects.first());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const double factor = dialog.factor();
    {
        KStudio::CanvasLocker lock;
        const UndoStep step(tr("Time Stretch"));
        // The dialog ran the event loop: only what is still selected is stretched.
        for (KStudio::BaseEditor* object : selectedObjects())
            object->stretchTrack(factor);
    }
    m_trackList->update();
}

void TimeLine::moveToLayer(const QList<KStudio::BaseLayer*>& layers, const QString& target, int dropPosition,
                           bool undo)
{
    // Handed over before the checks below, as the other method makes its own checks and opens its
    // own step.
    if (dropPosition == DropInto) {
        moveToParent(layers, target, undo);
        return;
    }
    KStudio::SceneEditor* scene = sceneRoot();
    if (target.isEmpty() || !scene || (dropPosition != DropAbove && dropPosition != DropBelow))
        return;
    KStudio::CanvasLocker lock;
    KStudio::BaseLayer* beside = scene->findChild(target);
    KStudio::BaseLayer* parent = beside ? beside->parent() : nullptr;
    if (!parent)
        return;
    // Kept by name so that the parent can be looked up afresh after each move.
    const QString parentName = parent->name();
    {
        const UndoStep step(QStringLiteral("Multiple Drag&Drop"), undo);
        const QList<KStudio::BaseLayer*> reduced = withoutDescendants(layers);
        // From the last to the first, each put right beside the target: they keep their order.
        for (int i = reduced.size() - 1; i >= 0; --i) {
            KStudio::BaseLayer* layer = movable(scene, reduced.at(i), beside);
            // What the parent cannot hold stays where it is: the scene file could not keep it.
            if (!layer || (layer->parent() != parent && !KStudio::holdsAsChild(parent, layer)))
                continue;
            layer->setParent(parent);
            // The lookup falls back to the scene when no child has that name, as for layers at the
            // top level.
            KStudio::BaseLayer* now = scene->findChild(parentName);
            if (!now)
                now = scene;
            const int m = now->indexOfChild(layer);
            const int n = now->indexOfChild(beside);
            // Either one missing from this parent means there is no position to compute; the layer
            // keeps the place it got when it was re-parented.
            if (m < 0 || n < 0)
                continue;
            // The index counts with the layer already taken out, which shifts a target behind it
            // down by one. Among A, B, C, D, moving A (m 0) relative to C (n 2) gives 1 for above
            // and 2 for below; moving D (m 3) relative to B (n 1) gives 1 for above and 2 for
            // below.
            const int to = dropPosition == DropAbove ? n - (m < n ? 1 : 0) : n + (m > n ? 1 : 0);
            now->moveChild(m, to);
        }
        scene->zIndexing();
    }
    lock.unlock();
    update(UpdateBothViews);
}

void TimeLine::moveToParent(const QList<KStudio::BaseLayer*>& layers, const QString& target, bool undo)
{
    KStudio::SceneEditor* scene = sceneRoot();
    if (target.isEmpty() || !scene)
        return;
    KStudio::CanvasLocker lock;
    KStudio::BaseLayer* into = scene->findChild(target);
    if (!into)
        return;
    {
        const UndoStep step(QStringLiteral("Mask Drag&Drop"), undo);
        const QList<KStudio::BaseLayer*> reduced = withoutDescendants(layers);
        // An object the target does not take stays where it is (the drop looks at the first
        // dragged object's kind only).
        if (reduced.size() == 1) {
            KStudio::BaseLayer* layer = movable(scene, reduced.first(), into);
            if (layer && KStudio::holdsAsChild(into, layer)) {
                // Set before the change of parent and only for a single layer; several layers keep
                // their own indexes until the renumbering below.
                layer->setZIndex(-1);
                layer->setParent(into);
            }
        } else {
            for (int i = reduced.size() - 1; i >= 0; --i) {
                KStudio::BaseLayer* layer = movable(scene, reduced.at(i), into);
                if (layer && KStudio::holdsAsChild(into, layer))
                    layer->setParent(into);
            }
        }
        // Inside the step, so that an undo covers the new numbering as well.
        scene->zIndexing();
    }
    lock.unlock();
    update(UpdateBothViews);
}

void TimeLine::copyKeyframes(const QList<KStudio::BaseLayer*>& layers, int offset)
{
    KStudio::CanvasLocker lock;
    // The lock is declared first and therefore released last: the step is closed under the mutex.
    const UndoStep step(QStringLiteral("Keyframes copy"));
    for (KStudio::BaseLayer* layer : layers)
        layer->copyKeyframes(offset);
}

void TimeLine::moveKeyframes(const QList<KStudio::BaseLayer*>& layers, int offset)
{
    KStudio::CanvasLocker lock;
    const UndoStep step(QStringLiteral("Keyframes move"));
    for (KStudio::BaseLayer* layer : layers)
        layer->moveKeyframes(offset);
}

void TimeLine::deleteKeyframes(const QList<KStudio::BaseLayer*>& layers)
{
    KStudio::CanvasLocker lock;
    const UndoStep step(QStringLiteral("Keyframes delete"));
    // The keys leave the selection together: one by one, each would have the selection shown
    // again on the property panel.
    QSet<KStudio::BaseLayer*> doomed;
    // Collected before anything is deselected, because the selected flag is what marks a key for
    // deletion.
    for (KStudio::BaseLayer* layer : layers)
        for (KStudio::BaseLayer* key : layer->keyframes(KStudio::AnimationAll, false))
            if (key->isSelected())
                doomed.insert(key);
    KStudio::SceneEditor* scene = sceneRoot();
    KStudio::MultiSelEditor* selection = scene ? scene->getSelection() : nullptr;
    // A single key has no repeated refresh to avoid and takes the short path at the end.
    if (selection && doomed.size() > 1) {
        QList<KStudio::BaseEditor*> kept;
        selection->getSelection(kept, true, true);
        QList<KStudio::BaseEditor*> remaining;
        for (KStudio::BaseEditor* object : kept)
            if (!doomed.contains(object))
                remaining.append(object);
        selection->setSelection(remaining);
        // Unselected now: each object deletes the keys it had selected.
        KStudio::SceneManager* objects = document();
        // Removing a key from the set succeeds once, so a key reached twice through a repeated
        // layer is destroyed only once. The set, not the selected flag, decides here, as the flags
        // were cleared above.
        for (KStudio::BaseLayer* layer : layers)
            for (KStudio::BaseLayer* key : layer->keyframes(KStudio::AnimationAll, false))
                if (doomed.remove(key) && objects)
                    objects->destroyEditorObject(editorOf(key), true);
        return;
    }
    for (KStudio::BaseLayer* layer : layers)
        layer->delSelectedKeyframes();
}

void TimeLine::moveTracks(const QList<KStudio::BaseLayer*>& layers, int offset, bool firstStep)
{
    KStudio::CanvasLocker lock;
    {
        // On later steps of the drag this object holds no undo manager and neither opens nor
        // closes anything.
        const UndoStep step(QStringLiteral("track move"), firstStep);
        for (KStudio::BaseLayer* layer : layers)
            layer->moveTrack(offset, true);
    }
    // Drawn after the step has closed but still under the mutex, so the drawing thread does not
    // see the moved tracks with the old picture state.
    renderCurrentFrame();
}

void TimeLine::resizeTracks(const QList<KStudio::BaseLayer*>& layers, int startOffset, int endOffset, bool firstStep)
{
    KStudio::CanvasLocker lock;
    {
        const UndoStep step(QStringLiteral("track resize"), firstStep);
        // Both offsets go to each layer unchanged; limits on them are not applied here.
        for (KStudio::BaseLayer* layer : layers)
            layer->resizeTrack(startOffset, endOffset);
    }
    renderCurrentFrame();
}

void TimeLine::resizeArea(int start, int end, bool undo)
{
    KStudio::SceneEditor* scene = sceneRoot();
    if (!scene)
        return;
    KStudio::CanvasLocker lock;
    // Both ends of the zone change within one step, so a single undo restores them together. The
    // values are passed on as given, without a check that start lies before end.
    const UndoStep step(QStringLiteral("Area Changed"), undo);
    scene->setStartSceneFrame(start);
    scene->setEndSceneFrame(end);
}
