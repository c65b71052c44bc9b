#pragma once
// The canvas's shapes as a strategy sees them during one snap: shapes, their snap points and
// segments, without the ones the snap guide ignores.

#include "libkinetstudio/shapes/PathSegment.h"

#include <QList>
#include <QPointF>
#include <QRectF>

namespace KStudio {

class BaseEditor;
class BaseShape;
class CanvasBase;
class SnapGuide;

class SnapProxy {
public:
    explicit SnapProxy(SnapGuide* guide) : m_guide(guide) {}

    CanvasBase* canvas() const;
    QList<QPointF> pointsInRect(const QRectF& rect);
    QList<BaseShape*> shapes(bool omitEditedShape = false);
    QList<BaseShape*> shapesInRect(const QRectF& rect, bool omitEditedShape = false);
    QList<QPointF> pointsFromShape(BaseEditor* editor, BaseShape* shape);
    QList<PathSegment> segmentsInRect(const QRectF& rect);

private:
    SnapGuide* m_guide;
};

} // namespace KStudio
