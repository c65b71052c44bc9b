#include "libkinetstudio/canvas/GraphicsScene.h"

#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/ObjectTypes.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"

#include <QPainter>

namespace KStudio {

namespace {
QSize g_canvasSize(-1, -1);
} // namespace

GraphicsScene::GraphicsScene(SceneManager* manager, QObject* parent) : QGraphicsScene(parent), m_manager(manager)
{
    setItemIndexMethod(QGraphicsScene::NoIndex);
    setFrameSize(g_canvasSize);
}

void GraphicsScene::setFrameSize(const QSize& size)
{
    m_frameSize = size;
    const qreal w = size.width(), h = size.height();
    setSceneRect(-w, -h, 3 * w, 3 * h);
}

void GraphicsScene::drawBackground(QPainter* painter, const QRectF& rect)
{
    SceneEditor* scene = m_manager ? m_manager->currentScene() : nullptr;
    if (!scene || scene->brush() == QBrush())
        return;
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(scene->brush());
    painter->drawRect(rect);
    painter->restore();
}

QSize GraphicsScene::canvasSize()
{
    return g_canvasSize;
}

void GraphicsScene::setCanvasSize(const QSize& size)
{
    g_canvasSize = size;
}

QMatrix GraphicsScene::saveForMatrix()
{
    return QMatrix(1.0 / g_canvasSize.width(), 0, 0, 1.0 / g_canvasSize.height(), 0, 0);
}

QMatrix GraphicsScene::loadForMatrix()
{
    return QMatrix(g_canvasSize.width(), 0, 0, g_canvasSize.height(), 0, 0);
}

namespace {

bool isCanvasObject(BaseEditor* editor)
{
    const int type = editor->editorType();
    return type != EditorScene && type != EditorGroup && type != EditorMultiSelection && type != EditorEffect &&
           type < EditorKeyframeManager;
}

// The canvas objects of the scene, without the contents of keyframe managers.
void collectObjects(BaseEditor* parent, QList<BaseEditor*>& out)
{
    for (BaseLayer* layer : parent->childList()) {
        auto* editor = dynamic_cast<BaseEditor*>(layer);
        if (!editor || editor->editorType() >= EditorKeyframeManager)
            continue;
        if (isCanvasObject(editor))
            out.append(editor);
        collectObjects(editor, out);
    }
}

} // namespace

QList<BaseEditor*> GraphicsScene::unSelectedLayers(SceneEditor* scene)
{
    QList<BaseEditor*> objects;
    QList<BaseEditor*> result;
    if (!scene)
        return result;
    collectObjects(scene, objects);
    for (BaseEditor* object : objects)
        if (!object->isSelected())
            result.append(object);
    return result;
}

QRectF GraphicsScene::selectedBoundingRect(SceneEditor* scene)
{
    QList<BaseEditor*> objects;
    QRectF united;
    if (!scene)
        return united;
    collectObjects(scene, objects);
    for (BaseEditor* object : objects)
        if (object->isSelected())
            united = united.united(originalSceneRect(object));
    return united;
}

QRectF GraphicsScene::originalSceneRect(BaseEditor* object)
{
    object->setOriginalBoundingRect(true);
    const QRectF rect = object->sceneBoundingRect();
    object->setOriginalBoundingRect(false);
    return rect;
}

} // namespace KStudio
