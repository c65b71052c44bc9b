#include "libkinetstudio/canvas/GraphicsScene.h"

namespace KStudio {

namespace {
QSize g_canvasSize(-1, -1);
} // namespace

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

} // namespace KStudio
