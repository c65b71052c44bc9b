// The canvas's commands on the canvas scene's selection: align to the frame, restack, layer
// effect, blend mode, rasterize, convert to a path and delete (objects, or path points with the
// point tool). Each change is one undo step under the engine's canvas-change mutex.
#include "app/studio/canvas/CanvasEditing.h"
#include "app/studio/canvas/GraphicsView.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/shapes/CanvasLock.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/tools/path/PathToolSelection.h"
#include "libkinetstudio/values/LayerEffect.h"

#include <QAction>
#include <QMutexLocker>
#include <cmath>

using namespace canvasedit;

namespace {

// Collects the node objects behind the selected items for the commands here that act on the whole
// selection. An item whose object is missing or is not a NodeEditor is skipped, because the cast
// gives null. A null scene gives an empty list, so callers need no scene check of their own.
QList<KStudio::NodeEditor*> selectedNodes(KStudio::GraphicsScene* scene)
{
    QList<KStudio::NodeEditor*> nodes;
    if (!scene)
        return nodes;
    for (QGraphicsItem* item : scene->selectedItems())
        if (auto* node = dynamic_cast<KStudio::NodeEditor*>(objectOf(item)))
            nodes.append(node);
    return nodes;
}

// The item's scene rectangle; the edges use the tracker's base rectangle, the centres the
// bounding rectangle of its shape.
QRectF alignRect(KStudio::NodeEditor* node, bool edges)
{
    if (!edges)
        return node->sceneBoundingRect();
    // The flag is state on the node that changes what sceneBoundingRect() returns, so it is on for
    // this one query only. Left on, later callers would get the base rectangle instead of the
    // shape's bounds. It is set to false afterwards, not to an earlier value.
    node->setOriginalBoundingRect(true);
    const QRectF rect = node->sceneBoundingRect();
    node->setOriginalBoundingRect(false);
    return rect;
}

} // namespace

// Measures the union of the selected rectangles, works out one offset against the frame and adds
// it to each node's position. The selection thus moves as a group and its objects keep their
// spacing.
void GraphicsView::align(Align where)
{
    KStudio::CanvasLocker lock;
    const QList<KStudio::NodeEditor*> nodes = selectedNodes(m_scene);
    const QSize frame = m_scene ? m_scene->frameSize() : QSize();
    const bool edges = where != AlignHCenter && where != AlignVCenter;
    // Indexed by the Align value, so the order must match the enum in the header.
    static const char* const captions[] = {"HCenter", "VCenter", "Top", "Bottom", "Left", "Right"};
    // Declared after the lock and therefore destroyed before it: the step closes while the canvas
    // is still held.
    UndoStep step(QString::fromLatin1(captions[where]));
    if (nodes.isEmpty())
        return;
    // The bounds start from the first rectangle, so a selection wholly outside the frame (left
    // of or above it) aligns like any other.
    QRectF bounds = alignRect(nodes.first(), edges);
    for (KStudio::NodeEditor* node : nodes)
        bounds |= alignRect(node, edges).normalized();
    double dx = 0, dy = 0;
    switch (where) {
    case AlignHCenter:
        // A frame 1920 wide and bounds at left 100, width 300, give 810 - 100 = 710. With width
        // 301 the result 709.5 is cut to 709, so centring moves by whole units; the edge cases
        // below keep fractions.
        dx = std::trunc((frame.width() - bounds.width()) * 0.5 - bounds.left());
        break;
    case AlignVCenter:
        dy = std::trunc((frame.height() - bounds.height()) * 0.5 - bounds.top());
        break;
    case AlignTop:
        dy = -bounds.top();
        break;
    case AlignBottom:
        // A frame 1080 high with bounds ending at 900 gives 180 downwards; bounds ending at 1200
        // give -120, upwards.
        dy = frame.height() - bounds.bottom();
        break;
    case AlignLeft:
        dx = -bounds.left();
        break;
    case AlignRight:
        dx = frame.width() - bounds.right();
        break;
    }
    for (KStudio::NodeEditor* node : nodes) {
        node->setPosition(node->position() + QPointF(dx, dy));
        node->addKeyframe(ChannelPosition, false);
    }
}

void GraphicsView::itemHCenter() { align(AlignHCenter); }
void GraphicsView::itemVCenter() { align(AlignVCenter); }
void GraphicsView::itemTop() { align(AlignTop); }
void GraphicsView::itemBottom() { align(AlignBottom); }
void GraphicsView::itemLeft() { align(AlignLeft); }
void GraphicsView::itemRight() { align(AlignRight); }

// Restacks one object, the first that selectedItems() returns, among its parent's children. Index
// 0 is the front and n - 1 the back: with four children and the object at index 2, forward moves
// it to 1 and backward to 3.
void GraphicsView::arrange(Arrange how)
{
    KStudio::CanvasLocker lock;
    const QList<QGraphicsItem*> selected = m_scene ? m_scene->selectedItems() : QList<QGraphicsItem*>();
    KStudio::BaseEditor* object = selected.isEmpty() ? nullptr : objectOf(selected.first());
    KStudio::BaseLayer* parent = object ? object->parent() : nullptr;
    if (!parent)
        return;
    // Indexed by the Arrange value, so it must keep the enum's order.
    static const char* const captions[] = {"BringToFront", "BringFoward", "SendBackward", "SendToBack"};
    UndoStep step(QString::fromLatin1(captions[how]));
    const int n = parent->children(KStudio::AnimationAll).size();
    if (n > 1) {
        const int i = parent->indexOfChild(object);
        switch (how) {
        case ArrangeToFront:
            parent->moveChild(i, 0);
            break;
        case ArrangeForward:
            // An object already in front stays put; without the test the target index would be -1.
            if (i > 0)
                parent->moveChild(i, i - 1);
            break;
        case ArrangeBackward:
            if (i < n - 1)
                parent->moveChild(i, i + 1);
            break;
        case ArrangeToBack:
            parent->moveChild(i, n - 1);
            break;
        }
    }
    parent->zIndexing();
}

void GraphicsView::bringToFront() { arrange(ArrangeToFront); }
void GraphicsView::bringFoward() { arrange(ArrangeForward); }
void GraphicsView::sendBackward() { arrange(ArrangeBackward); }
void GraphicsView::sendToBack() { arrange(ArrangeToBack); }

void GraphicsView::setLayerEffect(QAction* action)
{
    if (!action)
        return;
    // An action whose data holds no number gives 0 here.
    const int kind = action->data().toInt();
    {
        KStudio::CanvasLocker lock;
        UndoStep step(QStringLiteral("Layer Effect"));
        for (KStudio::NodeEditor* node : selectedNodes(m_scene)) {
            KStudio::LayerEffect effect = node->layerEffect();
            // Keyframes of the effect channel belong to the old type, so a change of type drops
            // them. Choosing the type the node already has keeps them.
            if (effect.type != kind)
                for (KStudio::BaseLayer* keyframe : node->keyframes(ChannelLayerEffect, false))
                    node->removeKeyframe(dynamic_cast<KStudio::BaseEditor*>(keyframe));
            // Only the type is replaced in the fetched effect; its other values go back as they
            // were.
            effect.type = kind;
            node->setLayerEffect(effect);
        }
    }
    // The inner scope has ended, so the undo step is closed and this function's lock released
    // before the scene is updated.
    if (!libraryInternal())
        updateScene();
}

void GraphicsView::setBlendMode(QAction* action)
{
    if (!action)
        return;
    const int mode = action->data().toInt();
    {
        KStudio::CanvasLocker lock;
        UndoStep step(QStringLiteral("blend"));
        for (KStudio::NodeEditor* node : selectedNodes(m_scene))
            node->setBlendingMode(mode);
    }
    if (!libraryInternal())
        updateScene();
}

void GraphicsView::convertToRasterize(bool value)
{
    {
        KStudio::CanvasLocker lock;
        UndoStep step(QStringLiteral("Rasterize"));
        for (KStudio::NodeEditor* node : selectedNodes(m_scene))
            node->setRasterize(value);
    }
    if (!libraryInternal())
        updateScene();
}

void GraphicsView::convertToPath()
{
    KStudio::CanvasLocker lock;
    const QList<QGraphicsItem*> selected = m_scene ? m_scene->selectedItems() : QList<QGraphicsItem*>();
    if (selected.isEmpty())
        return;
    // Only the first selected item is converted, however many are selected.
    if (KStudio::BaseEditor* object = objectOf(selected.first()))
        object->convertToPath();
}

// Both arguments are ignored: the current tool decides between deleting points and deleting
// objects.
void GraphicsView::deleteSelectedObject(bool, bool)
{
    KStudio::SceneManager* manager = openDocument();
    KStudio::MultiSelEditor* selection = manager ? manager->getSelection() : nullptr;
    if (!selection || selection->isEmpty())
        return;
    KStudio::CanvasLocker lock;
    QList<KStudio::BaseEditor*> listed;
    selection->getSelection(listed, true, false);
    if (m_toolType != ToolEditPoint) {
        selection->deleteObjects();
        return;
    }
    bool changed = false;
    {
        UndoStep step(QStringLiteral("Delete Points"));
        for (KStudio::BaseEditor* object : listed) {
            // A bit test: objects without the geometry flag have no points to delete and are
            // passed over.
            if (!(object->animationTypes() & KStudio::AnimationGeometry))
                continue;
            KStudio::PathToolSelection* points = object->pathToolSelection();
            const QList<KStudio::PathShape*> shapes = points ? points->selectedShapes() : QList<KStudio::PathShape*>();
            if (shapes.isEmpty())
                continue;
            // Compares the number of selected points with the total over the shape's subpaths.
            // With subpaths of 4 and 3 points the total is 7: choosing all 7 destroys the object,
            // choosing 5 goes on to deletePoints().
            const int chosen = points->size();
            int all = 0;
            for (KStudio::PathSubpath* subpath : shapes.first()->subpaths())
                all += subpath->size();
            // The test for more than zero matters for a shape without points, where 0 >= 0 would
            // otherwise destroy the object.
            if (chosen > 0 && chosen >= all) {
                manager->destroyEditorObject(object, true);
                changed = true;
            } else if (object->deletePoints(true)) {
                changed = true;
            }
        }
    }
    if (!libraryInternal())
        updateScene();
    // When no listed object lost points or was destroyed, the delete falls back to the selected
    // objects. This comes after the points step has closed, so it is not part of that step.
    if (!changed)
        selection->deleteObjects();
}
