#include "app/render/SingleRenderer.h"

#include <QPainter>

SingleRenderer::SingleRenderer(BaseRenderView* view) : PictureRenderer(view) {}

void SingleRenderer::compose(QPainter& painter, const QSizeF& viewSize)
{
    painter.fillRect(QRectF(QPointF(0, 0), viewSize), Qt::black);
    drawMix(painter, 0, fitted(QRectF(QPointF(0, 0), viewSize)));
}
