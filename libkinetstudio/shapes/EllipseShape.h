#pragma once
// The parametric ellipse: a full ellipse, or the elliptic arc from a start to an end angle left
// open, closed through the centre (a pie) or closed by a straight line (a chord). Angles are in
// degrees, counter-clockwise on screen; handle 0 drags the start angle and handle 1 the end
// angle along the outline.

#include "libkinetstudio/shapes/ParameterShape.h"

namespace KStudio {

class EllipseShape : public ParameterShape {
public:
    enum EllipseType {
        Arc = 0,
        Pie = 1,
        Chord = 2,
    };

    EllipseShape();
    ~EllipseShape() override;

    void setSize(const QSizeF& size) override;
    QPointF normalize() override;
    QString pathShapeId() const override;
    // Clearing the flag on a full ellipse (equal angles in whole degrees) first makes it the
    // closed four-segment ellipse starting at angle 0; setting it rebuilds the path.
    void setParametricShape(bool parametric) override;
    void moveHandleAction(int handleId, const QPointF& point, Qt::KeyboardModifiers modifiers) override;
    void updatePath(const QSizeF& size) override;

    void setType(EllipseType type);
    EllipseType type() const;
    void setStartAngle(qreal degrees);
    qreal startAngle() const;
    void setEndAngle(qreal degrees);
    qreal endAngle() const;
    // Degrees from start to end, counter-clockwise; 360 when they are equal.
    qreal sweepAngle() const;
    void updateAngleHandles();
    // Makes the shape one subpath of exactly count nodes, keeping the existing node objects.
    void createPoints(int count);

private:
    QPointF pointAt(qreal radians) const;

    qreal m_startAngle = 0;
    qreal m_endAngle = 0;
    QPointF m_centre{0, 0};
    QPointF m_radii{100, 100};
    EllipseType m_type = Arc;
};

} // namespace KStudio
