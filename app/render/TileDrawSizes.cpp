/*
 * Keeps one drawn size for each tile and reduces them to a single size that covers them all.
 */
#include "app/render/TileDrawSizes.h"

#include "app/render/BaseRenderView.h"

#include <QPainter>

#include <cmath>

QSize TileDrawSizes::inDevice(const QPainter& painter, const QSizeF& size)
{
    // A flipped painter has a negative m22, so only the magnitudes count.
    const QTransform& scale = painter.transform();
    return QSize(int(std::ceil(size.width() * std::abs(scale.m11()))),
                 int(std::ceil(size.height() * std::abs(scale.m22()))));
}

void TileDrawSizes::setTiles(int tiles)
{
    if (tiles != m_sizes.size())
        m_sizes.resize(tiles);
}

void TileDrawSizes::note(int tile, const QSize& size)
{
    if (tile >= 0 && tile < m_sizes.size())
        m_sizes[tile] = size;
}

void TileDrawSizes::publish(BaseRenderView* view) const
{
    // Width and height grow separately: 300x100 and 100x200 give 300x200.
    QSize largest(0, 0);
    for (const QSize& size : m_sizes)
        if (size.isValid())
            largest = largest.expandedTo(size);
    view->setSourceDrawSize(largest);
}
