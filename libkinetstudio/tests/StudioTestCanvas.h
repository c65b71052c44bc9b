#pragma once
// Test helpers: the canvas size for one scope, and the pinned font of the value tests.

#include "libkinetstudio/canvas/GraphicsScene.h"

#include <QFont>

namespace StudioTest {

class Canvas {
public:
    Canvas(int width, int height) : m_old(KStudio::GraphicsScene::canvasSize())
    {
        KStudio::GraphicsScene::setCanvasSize(QSize(width, height));
    }
    ~Canvas() { KStudio::GraphicsScene::setCanvasSize(m_old); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

private:
    QSize m_old;
};

inline QFont pinnedFont(double points)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(points);
    return font;
}

} // namespace StudioTest
