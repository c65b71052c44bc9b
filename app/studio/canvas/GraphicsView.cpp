#include "app/studio/canvas/GraphicsView.h"

#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"

#include <QAction>
#include <QActionGroup>
#include <QMetaObject>
#include <QMutexLocker>

GraphicsView::GraphicsView(QWidget* parent) : QGraphicsView(parent), DragDrop(KStudio::HandlerCanvas)
{
    setObjectName(QStringLiteral("graphicsView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    setBackgroundBrush(QColor(40, 40, 40));
}

GraphicsView::~GraphicsView()
{
    if (KinetEngine* engine = KinetEngine::instance())
        engine->removeVideoRender(this);
}

void GraphicsView::initialize(const QGLFormat&, QGLWidget*, int) {}

void GraphicsView::createResource(int)
{
    invalidateBackgroundCache();
}

void GraphicsView::invalidateBackgroundCache()
{
    resetCachedContent();
    viewport()->update();
}

void GraphicsView::setGraphicsScene(KStudio::GraphicsScene* scene)
{
    m_scene = scene;
    setScene(scene);
    if (m_fitZoom)
        fitInWindow(true);
}

float GraphicsView::setZoom(float percent)
{
    if (percent <= 0.0f) {
        fitInWindow(true);
        return float(zoomFactor());
    }
    const qreal factor = percent / 100.0;
    setTransform(QTransform::fromScale(factor, factor));
    if (m_scene)
        centerOn(QRectF(KStudio::GraphicsScene::canvasRect()).center());
    return float(factor);
}

void GraphicsView::fitInWindow()
{
    fitInWindow(true);
    emit zoomChange(0);
}

void GraphicsView::fitInWindow(bool fit)
{
    m_fitZoom = fit;
    const QRect canvas = KStudio::GraphicsScene::canvasRect();
    if (canvas.width() <= 0 || canvas.height() <= 0 || viewport()->width() <= 0)
        return;
    // A margin of a tenth of the frame around it.
    fitInView(QRectF(canvas).adjusted(-canvas.width() * 0.05, -canvas.height() * 0.05, canvas.width() * 0.05,
                                      canvas.height() * 0.05),
              Qt::KeepAspectRatio);
    emit zoomLabelUpdate(zoomFactor());
}

void GraphicsView::setSelectTool(TOOL_TYPE tool)
{
    if (tool != m_tool)
        m_lastTool = m_tool;
    m_tool = tool;
    LibKinetStudio* library = LibKinetStudio::instance();
    IActions* actions = library ? library->actions : nullptr;
    if (actions && actions->toolGroup)
        for (QAction* action : actions->toolGroup->actions())
            if (action->data().toInt() == int(tool))
                action->setChecked(true);
}

void GraphicsView::setSelectTool(QAction* action)
{
    if (action)
        setSelectTool(TOOL_TYPE(action->data().toInt()));
}

void GraphicsView::deleteSelectedObject(bool, bool objects)
{
    LibKinetStudio* library = LibKinetStudio::instance();
    KStudio::SceneManager* document = library ? library->sceneManager() : nullptr;
    KStudio::MultiSelEditor* selection = document ? document->getSelection() : nullptr;
    if (!objects || !selection || selection->isEmpty())
        return;
    KinetEngine* engine = KinetEngine::instance();
    QMutexLocker lock(engine ? engine->canvasChangeMutex() : nullptr);
    selection->deleteObjects();
}

void GraphicsView::mixingFinished()
{
    QMetaObject::invokeMethod(viewport(), QOverload<>::of(&QWidget::update), Qt::QueuedConnection);
}

void GraphicsView::update()
{
    viewport()->update();
}

void GraphicsView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    if (m_fitZoom)
        fitInWindow(true);
}
