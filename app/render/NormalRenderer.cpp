#include "app/render/NormalRenderer.h"

#include "app/control/Model.h"
#include "app/control/ModelManager.h"

#include <QPainter>

namespace {
constexpr double kMargin = 8.0;
constexpr double kTitle = 20.0;
} // namespace

NormalRenderer::NormalRenderer(BaseRenderView* view) : PictureRenderer(view) {}

QRectF NormalRenderer::previewRect(const QSizeF& viewSize) const
{
    const double half = viewSize.width() / 2;
    return fitted(QRectF(kMargin, kMargin + kTitle, half - 1.5 * kMargin, viewSize.height() - 2 * kMargin - kTitle));
}

QRectF NormalRenderer::programRect(const QSizeF& viewSize) const
{
    const double half = viewSize.width() / 2;
    return fitted(QRectF(half + kMargin / 2, kMargin + kTitle, half - 1.5 * kMargin, viewSize.height() - 2 * kMargin - kTitle));
}

void NormalRenderer::compose(QPainter& painter, const QSizeF& viewSize)
{
    painter.fillRect(QRectF(QPointF(0, 0), viewSize), QColor(24, 24, 26));
    const QRectF preview = previewRect(viewSize);
    const QRectF program = programRect(viewSize);
    drawMix(painter, 2, preview);
    drawMix(painter, 0, program);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(48, 192, 48), 2));
    painter.drawRect(preview.adjusted(-1, -1, 1, 1));
    painter.setPen(QPen(QColor(224, 32, 32), 2));
    painter.drawRect(program.adjusted(-1, -1, 1, 1));
    painter.setPen(Qt::white);
    painter.drawText(QRectF(preview.x(), preview.y() - kTitle, preview.width(), kTitle), Qt::AlignLeft | Qt::AlignVCenter,
                     ModelManager::DisplayLayoutNameTr(LayoutType::Preview, 0, true, false));
    painter.drawText(QRectF(program.x(), program.y() - kTitle, program.width(), kTitle), Qt::AlignLeft | Qt::AlignVCenter,
                     ModelManager::DisplayLayoutNameTr(LayoutType::Program, 0, true, false));
}
