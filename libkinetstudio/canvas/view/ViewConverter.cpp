/*
 * Scales between document and view coordinates by one zoom for both axes, without any offset.
 * Points, sizes and rectangles are broken down to the four per-axis methods, which hold the
 * arithmetic, unless the zoom counts as 1.
 */
#include "libkinetstudio/canvas/view/ViewConverter.h"

#include <QtGlobal>

namespace KStudio {

ViewConverter::~ViewConverter() = default;

bool ViewConverter::isIdentity() const
{
    return qFuzzyCompare(m_zoom, 1.0);
}

QPointF ViewConverter::documentToView(const QPointF& point) const
{
    // At zoom 1 the virtual per-axis methods are not called, so an override of them takes effect
    // only at other zooms.
    if (isIdentity())
        return point;
    return QPointF(documentToViewX(point.x()), documentToViewY(point.y()));
}

QPointF ViewConverter::viewToDocument(const QPointF& point) const
{
    if (isIdentity())
        return point;
    return QPointF(viewToDocumentX(point.x()), viewToDocumentY(point.y()));
}

QRectF ViewConverter::documentToView(const QRectF& rect) const
{
    if (isIdentity())
        return rect;
    // Corner and size scale alike: at zoom 2, a 30 x 40 rectangle at (10, 20) becomes 60 x 80 at
    // (20, 40).
    return QRectF(documentToView(rect.topLeft()), documentToView(rect.size()));
}

QRectF ViewConverter::viewToDocument(const QRectF& rect) const
{
    if (isIdentity())
        return rect;
    return QRectF(viewToDocument(rect.topLeft()), viewToDocument(rect.size()));
}

QSizeF ViewConverter::documentToView(const QSizeF& size) const
{
    if (isIdentity())
        return size;
    return QSizeF(documentToViewX(size.width()), documentToViewY(size.height()));
}

QSizeF ViewConverter::viewToDocument(const QSizeF& size) const
{
    if (isIdentity())
        return size;
    return QSizeF(viewToDocumentX(size.width()), viewToDocumentY(size.height()));
}

qreal ViewConverter::documentToViewX(qreal x) const
{
    return x * m_zoom;
}

qreal ViewConverter::documentToViewY(qreal y) const
{
    return y * m_zoom;
}

qreal ViewConverter::viewToDocumentX(qreal x) const
{
    // Divides without a check, relying on setZoom() to turn 0 into 1.
    return x / m_zoom;
}

qreal ViewConverter::viewToDocumentY(qreal y) const
{
    return y / m_zoom;
}

void ViewConverter::zoom(qreal* zoomX, qreal* zoomY) const
{
    if (zoomX)
        *zoomX = m_zoom;
    if (zoomY)
        *zoomY = m_zoom;
}

void ViewConverter::setZoom(qreal zoom)
{
    // A fuzzy comparison with 0 matches only 0 itself, so a tiny zoom is kept as given.
    if (qFuzzyCompare(zoom, 0.0) || qFuzzyCompare(zoom, 1.0))
        m_zoom = 1.0;
    else
        m_zoom = zoom;
}

} // namespace KStudio
