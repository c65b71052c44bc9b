/*
 * Handles one scene's canvas events, answers which objects are selected or free, and pulls a
 * dragged selection onto nearby guides. A press records whether anything is selected, a move first
 * lets Qt place the items and then corrects them by snapping, and the release ends the drag.
 * Canvas size and last hit guide are shared by all instances, while frame size and change count
 * belong to one. Snapping reads its settings from the host's view manager and hands the guides to
 * show back to it, so it does nothing without a host.
 */
#include "libkinetstudio/canvas/GraphicsScene.h"

#include "libkinetstudio/canvas/DrawUtils.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/ObjectTypes.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/RootEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/shapes/CanvasLock.h"
#include "libkinetstudio/tools/snapping/ObjectGuides.h"
#include "libkinetstudio/values/CanvasSize.h"

#include <QDebug>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

namespace KStudio {

namespace {

constexpr int PositionChannel = 305;

IViewManager* hostViewManager()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    return library ? library->viewManager() : nullptr;
}

IGraphicsView* hostView()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    return library ? library->graphicsView() : nullptr;
}

// Null for graphics items that are not document objects, so callers test the result.
BaseEditor* objectOf(QGraphicsItem* item)
{
    return dynamic_cast<BaseEditor*>(item);
}

bool isObjectTool(int tool)
{
    return tool == ToolSelect || tool == ToolEditPoint || tool == ToolEditGradient;
}

} // namespace

GraphicsScene::GraphicsScene(SceneManager* manager, QObject* parent) : QGraphicsScene(parent), m_manager(manager)
{
    setItemIndexMethod(QGraphicsScene::NoIndex);
    // Copies the shared size as it is now; a later setCanvasSize does not reach this frame size,
    // which changes through setFrameSize.
    setFrameSize(CanvasSize::shared());
    m_selectionLink = connect(this, &QGraphicsScene::selectionChanged, this, &GraphicsScene::selectionChanged);
    if (manager && manager->isEditMode())
        connect(this, &QGraphicsScene::changed, this, &GraphicsScene::noteChange);
}

void GraphicsScene::noteChange()
{
    // The counter wraps around on overflow, so readers should compare counts for inequality, not
    // for order.
    if (m_manager && m_manager->isEditMode())
        m_changes.fetch_add(1, std::memory_order_acq_rel);
}

bool GraphicsScene::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::GraphicsSceneContextMenu:
    case QEvent::GraphicsSceneDragEnter:
    case QEvent::GraphicsSceneDragMove:
    case QEvent::GraphicsSceneDragLeave:
    case QEvent::GraphicsSceneDrop:
        return QGraphicsScene::event(event);
    default:
        break;
    }
    // Held until the base class has dispatched the event, so the mouse handlers below and the
    // snapping they start already run under the lock.
    CanvasLocker canvas;
    return QGraphicsScene::event(event);
}

GraphicsScene::~GraphicsScene()
{
    qDebug() << "destory GraphicsScene";
}

void GraphicsScene::setFrameSize(const QSize& size)
{
    m_frameSize = size;
    const qreal w = size.width(), h = size.height();
    // A 1920 x 1080 frame gives (-1920, -1080, 5760, 3240): the frame is the middle third, its top
    // left corner at the origin.
    setSceneRect(-w, -h, 3 * w, 3 * h);
}

QSize& GraphicsScene::canvasSize()
{
    return CanvasSize::shared();
}

void GraphicsScene::setCanvasSize(const QSize& size)
{
    CanvasSize::shared() = size;
}

bool GraphicsScene::isCanvasSizeValid()
{
    const QSize& size = CanvasSize::shared();
    return size.width() > 0 && size.height() > 0;
}

QRect GraphicsScene::canvasRect()
{
    return QRect(QPoint(0, 0), CanvasSize::shared());
}

QMatrix GraphicsScene::saveForMatrix()
{
    const QSize& size = CanvasSize::shared();
    // With a 1920 x 1080 canvas (960, 540) becomes (0.5, 0.5). A side of 0 would give an infinite
    // scale, so check isCanvasSizeValid first.
    return QMatrix(1.0 / size.width(), 0, 0, 1.0 / size.height(), 0, 0);
}

QMatrix GraphicsScene::loadForMatrix()
{
    const QSize& size = CanvasSize::shared();
    return QMatrix(double(size.width()), 0, 0, double(size.height()), 0, 0);
}

Guide& GraphicsScene::lastSnapGuide()
{
    static Guide guide;
    return guide;
}

RootEditor* GraphicsScene::rootEditor() const
{
    return m_manager ? m_manager->rootEditor() : nullptr;
}

QBrush GraphicsScene::brush() const
{
    SceneEditor* scene = m_manager ? m_manager->currentScene() : nullptr;
    return scene ? scene->brush() : QBrush(Qt::NoBrush);
}

void GraphicsScene::disConnect()
{
    // Breaks the selection link alone; the change counting connected in edit mode stays.
    disconnect(m_selectionLink);
}

void GraphicsScene::selectionChanged()
{
    if (IGraphicsView* view = hostView())
        view->selectionChanged();
}

void GraphicsScene::drawBackground(QPainter* painter, const QRectF& rect)
{
    SceneEditor* scene = m_manager ? m_manager->currentScene() : nullptr;
    if (!scene || scene->brush() == QBrush(Qt::NoBrush))
        return;
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(scene->brush());
    // The rectangle is the exposed area, not the frame, so the brush also fills the canvas around
    // the frame.
    painter->drawRect(rect);
    painter->restore();
}

QList<BaseLayer*> GraphicsScene::selectedLayers()
{
    QList<BaseEditor*> selected;
    for (QGraphicsItem* item : selectedItems())
        if (BaseEditor* object = objectOf(item))
            selected.append(object);
    QList<BaseLayer*> result;
    for (BaseEditor* object : selected) {
        BaseEditor* parent = object->parentEditor();
        // A child moves along with its parent; keeping both would apply a snapping step to the
        // child twice.
        if (parent && selected.contains(parent))
            continue;
        result.append(object);
    }
    return result;
}

QList<BaseLayer*> GraphicsScene::unSelectedLayers()
{
    QList<BaseLayer*> result;
    for (QGraphicsItem* item : items(Qt::DescendingOrder)) {
        BaseEditor* object = objectOf(item);
        if (!object || item->isSelected())
            continue;
        const int type = object->editorType();
        if (type == EditorKeyframeManager || type == EditorScene || type == EditorGroup || type > EditorKeyframeManager)
            continue;
        result.append(object);
    }
    // Children of a selected object are usually not selected themselves and pass the filter above.
    // Without this removal a dragged group would snap to its own contents.
    for (QGraphicsItem* item : selectedItems()) {
        BaseEditor* object = objectOf(item);
        if (!object)
            continue;
        QList<BaseLayer*> inside;
        object->recursiveChildren(inside);
        for (BaseLayer* child : inside)
            result.removeOne(child);
    }
    return result;
}

QRectF GraphicsScene::originalSceneRect(BaseEditor* object)
{
    // The flag switches what sceneBoundingRect measures and must not stay set; it is off
    // afterwards even if it was on before.
    object->setOriginalBoundingRect(true);
    const QRectF rect = object->sceneBoundingRect();
    object->setOriginalBoundingRect(false);
    return rect;
}

QRectF GraphicsScene::boundingRect()
{
    QRectF united;
    for (BaseLayer* layer : selectedLayers())
        united = united.united(originalSceneRect(static_cast<BaseEditor*>(layer)));
    return united.isNull() ? QRectF(0, 0, 0, 0) : united;
}

QList<BaseEditor*> GraphicsScene::unSelectedLayers(SceneEditor* scene)
{
    QList<BaseEditor*> result;
    GraphicsScene* canvas = scene ? scene->graphicsScene() : nullptr;
    if (!canvas)
        return result;
    for (BaseLayer* layer : canvas->unSelectedLayers())
        result.append(static_cast<BaseEditor*>(layer));
    return result;
}

QRectF GraphicsScene::selectedBoundingRect(SceneEditor* scene)
{
    GraphicsScene* canvas = scene ? scene->graphicsScene() : nullptr;
    return canvas ? canvas->boundingRect() : QRectF();
}

void GraphicsScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsScene::mousePressEvent(event);
    // Read after the base call, because Qt updates the selection while handling the press.
    m_selectionDrag = !selectedItems().isEmpty();
}

void GraphicsScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsScene::mouseReleaseEvent(event);
    m_selectionDrag = false;
    IViewManager* manager = hostViewManager();
    if (manager && manager->isDynamicGuides())
        manager->setContainGuides(QList<Guide>());
}

void GraphicsScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsScene::mouseMoveEvent(event);
    snapSelection();
}

void GraphicsScene::snapSelection()
{
    IViewManager* manager = hostViewManager();
    IGraphicsView* view = hostView();
    if (!manager || !view)
        return;
    if (!m_selectionDrag || !isObjectTool(view->toolType()) || selectedItems().isEmpty() || !manager->isSnap())
        return;
    // One selected object being moved is enough; with none in that state, the drag is something
    // else and must not shift positions.
    bool moving = false;
    for (QGraphicsItem* item : selectedItems())
        if (BaseEditor* object = objectOf(item))
            moving = moving || object->trackerStatus() == TrackerItem::StatusMove;
    if (!moving)
        return;

    RootEditor* root = rootEditor();
    SceneEditor* scene = m_manager ? m_manager->currentScene() : nullptr;
    QList<Guide> candidates;
    // Object and default guides are also kept in lists of their own, so that the hits can be told
    // apart when their indicator rectangles are chosen.
    QList<Guide> objectGuides;
    QList<Guide> defaultGuides;
    if (manager->isGrid() && root)
        candidates.append(root->defaultGrid());
    if (manager->isShowGuides() && scene)
        candidates.append(scene->guides());
    if (manager->isDynamicGuides()) {
        if (root)
            defaultGuides = root->defaultGuides();
        candidates.append(defaultGuides);
        for (BaseLayer* layer : unSelectedLayers())
            objectGuides.append(objectEdgeGuides(originalSceneRect(static_cast<BaseEditor*>(layer))));
        candidates.append(objectGuides);
    }
    if (candidates.isEmpty())
        return;

    Guide& last = lastSnapGuide();
    // Removing before appending keeps the last hit guide in the list once, at its end.
    candidates.removeOne(last);
    candidates.append(last);

    // The rectangle goes in at the origin with only its size, since the check places it at p
    // itself. The host's grid size serves as the tolerance.
    const QRectF bounds = boundingRect();
    const QPointF p = bounds.topLeft();
    QList<Guide> hits;
    const QPointF q =
        DrawUtils::guidesCheck(candidates, p, QRectF(0, 0, bounds.width(), bounds.height()), manager->gridSize(), &hits);

    // A selection whose rectangle starts at the origin snaps like any other: whether guides were
    // hit decides, not where the selection lies.
    if (!hits.isEmpty()) {
        const QPointF d = q - p;
        for (BaseLayer* layer : selectedLayers()) {
            auto* object = static_cast<BaseEditor*>(layer);
            QPointF step = d;
            if (BaseEditor* parent = object->parentEditor()) {
                // The step is in scene units but pos() is in the parent's: 10 scene units under a
                // parent scaled by 2 become 5. A zero scale is not divided by.
                const QTransform t = parent->sceneTransform();
                if (t.m11() != 0)
                    step.setX(step.x() / t.m11());
                if (t.m22() != 0)
                    step.setY(step.y() / t.m22());
            }
            object->setPos(object->pos() + step);
            // The node's own position must follow the item's before the keyframe is added.
            if (auto* node = dynamic_cast<NodeEditor*>(object))
                node->setPosition(object->pos());
            object->addKeyframe(PositionChannel, false);
        }
    }

    QList<Guide> shown = hits;
    if (!shown.isEmpty())
        last = shown.last();
    // Measured again because the selection has just moved.
    const QRectF after = shown.isEmpty() ? QRectF() : boundingRect();
    // Object edges get the selection's rectangle and default guides the whole canvas; grid and
    // scene guides keep their own. Object guides are tested first, so they win when a guide is in
    // both lists.
    for (Guide& guide : shown) {
        if (objectGuides.contains(guide))
            guide.indicatorRect = after;
        else if (defaultGuides.contains(guide))
            guide.indicatorRect = QRectF(QPointF(0, 0), QSizeF(CanvasSize::shared()));
    }
    // An empty list is passed on too, which takes away the guides of the previous move once
    // nothing is hit.
    manager->setContainGuides(shown);
}

} // namespace KStudio
