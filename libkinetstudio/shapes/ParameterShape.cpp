/*
 * Keeps a list of handles in step with a path that subclasses generate from parameters. A drag
 * enters through moveHandle(), which converts the point to shape coordinates, lets the subclass
 * change parameters and handles, and only then has the path rebuilt. Resizing and normalizing are
 * passed on to the base class, with the same change applied to the handles here.
 */
#include "libkinetstudio/shapes/ParameterShape.h"

#include <QPainter>

namespace KStudio {

ParameterShape::ParameterShape() : ParameterShape(*new ParameterShapePrivate(nullptr)) {}

ParameterShape::ParameterShape(ParameterShapePrivate& data) : PathShape(data), p(&data) {}

ParameterShape::~ParameterShape() = default;

void ParameterShape::moveHandle(int handleId, const QPointF& point, Qt::KeyboardModifiers modifiers)
{
    if (handleId >= handleCount())
        return;
    // The first update() runs while the shape still has its old outline, the second after the path
    // is rebuilt.
    update();
    moveHandleAction(handleId, documentToShape(point), modifiers);
    updatePath(size());
    update();
    shapeChanged(ParameterChanged, nullptr);
}

QList<QPointF> ParameterShape::handles() const
{
    return p->handles;
}

void ParameterShape::setHandles(const QList<QPointF>& handles)
{
    p->handles = handles;
}

int ParameterShape::handleCount() const
{
    return p->handles.size();
}

QPointF ParameterShape::handlePosition(int handleId) const
{
    if (handleId < 0 || handleId >= p->handles.size())
        return QPointF(0, 0);
    return p->handles.at(handleId);
}

int ParameterShape::handleIdAt(const QRectF& rect) const
{
    for (int i = 0; i < p->handles.size(); ++i)
        if (rect.contains(p->handles.at(i)))
            return i;
    return -1;
}

bool ParameterShape::isParametricShape() const
{
    return p->parametric;
}

void ParameterShape::setParametricShape(bool parametric)
{
    p->parametric = parametric;
    update();
}

void ParameterShape::setSize(const QSizeF& newSize)
{
    // The matrix is taken before the base class applies the new size.
    const QTransform matrix = resizeMatrix(newSize);
    for (QPointF& handle : p->handles)
        handle = matrix.map(handle);
    PathShape::setSize(newSize);
}

QPointF ParameterShape::normalize()
{
    // The handles follow the shift that the base class reports: with an offset of (2, 5) a handle
    // at (12, 5) goes to (10, 0).
    const QPointF offset = PathShape::normalize();
    for (QPointF& handle : p->handles)
        handle -= offset;
    return offset;
}

void ParameterShape::paintHandles(QPainter& painter, int handleRadius)
{
    const QTransform world = painter.worldTransform();
    // Centres are mapped by hand and the circles drawn untransformed, so the radius stays the same
    // at any zoom. The painter is left with the identity transform.
    painter.setTransform(QTransform());
    QRectF circle = PathShapePrivate::handleRect(QPointF(0, 0), handleRadius);
    for (const QPointF& handle : qAsConst(p->handles)) {
        circle.moveCenter(world.map(handle));
        painter.drawEllipse(circle);
    }
}

void ParameterShape::paintHandle(QPainter& painter, int handleId, int handleRadius)
{
    const QTransform world = painter.worldTransform();
    painter.setTransform(QTransform());
    QRectF circle = PathShapePrivate::handleRect(QPointF(0, 0), handleRadius);
    circle.moveCenter(world.map(p->handles.at(handleId)));
    painter.drawEllipse(circle);
}

} // namespace KStudio
