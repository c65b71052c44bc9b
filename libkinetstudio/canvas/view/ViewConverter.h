#pragma once
// The zoom of a view and the conversion of points, rectangles and sizes between document and
// view coordinates. A zoom of 1 converts nothing.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace KStudio {

class ViewConverter {
public:
    ViewConverter() = default;
    virtual ~ViewConverter();

    virtual QPointF documentToView(const QPointF& point) const;
    virtual QPointF viewToDocument(const QPointF& point) const;
    virtual QRectF documentToView(const QRectF& rect) const;
    virtual QRectF viewToDocument(const QRectF& rect) const;
    virtual QSizeF documentToView(const QSizeF& size) const;
    virtual QSizeF viewToDocument(const QSizeF& size) const;
    virtual qreal documentToViewX(qreal x) const;
    virtual qreal documentToViewY(qreal y) const;
    virtual qreal viewToDocumentX(qreal x) const;
    virtual qreal viewToDocumentY(qreal y) const;
    virtual void zoom(qreal* zoomX, qreal* zoomY) const;
    // 0 and values fuzzily equal to 1 store exactly 1; anything else (negative too) is kept.
    virtual void setZoom(qreal zoom);

    qreal zoom() const { return m_zoom; }

private:
    bool isIdentity() const;

    qreal m_zoom = 1.0;
};

} // namespace KStudio
