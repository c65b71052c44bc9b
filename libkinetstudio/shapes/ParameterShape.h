#pragma once
// The base of the path shapes whose nodes are generated from a few parameters (rectangle,
// ellipse, star and polygon, enhanced path). Besides the path it keeps handles, points in shape
// coordinates that the user drags to change the parameters, and a parametric flag: while it is
// set the tools drag the handles and offer no node editing; once cleared the shape is edited as
// a plain path and the handles are ignored. User-interface thread only.

#include "libkinetstudio/shapes/PathShape.h"

#include <QList>
#include <QPointF>

namespace KStudio {

class ParameterShapePrivate : public PathShapePrivate {
public:
    explicit ParameterShapePrivate(PathShape* owner) : PathShapePrivate(owner) {}

    bool parametric = true;
    QList<QPointF> handles;
};

class ParameterShape : public PathShape {
public:
    ParameterShape();
    ~ParameterShape() override;

    void setSize(const QSizeF& size) override;
    QPointF normalize() override;

    virtual void paintHandles(QPainter& painter, int handleRadius);
    // handleId must be below handleCount().
    virtual void paintHandle(QPainter& painter, int handleId, int handleRadius);
    virtual void setParametricShape(bool parametric);

    // Moves a handle to point, given in document coordinates, and rebuilds the path.
    void moveHandle(int handleId, const QPointF& point, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    QList<QPointF> handles() const;
    void setHandles(const QList<QPointF>& handles);
    int handleCount() const;
    // (0, 0) for an id outside the list.
    QPointF handlePosition(int handleId) const;
    // The lowest id whose handle lies inside rect (shape coordinates); -1 when none does.
    int handleIdAt(const QRectF& rect) const;
    bool isParametricShape() const;

    // point in shape coordinates: updates the parameters and the handles, not the path.
    virtual void moveHandleAction(int handleId, const QPointF& point, Qt::KeyboardModifiers modifiers) = 0;
    // Rebuilds the nodes in place from the parameters.
    virtual void updatePath(const QSizeF& size) = 0;

protected:
    explicit ParameterShape(ParameterShapePrivate& data);

private:
    ParameterShapePrivate* p;
};

} // namespace KStudio
