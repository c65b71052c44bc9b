#pragma once
// The parametric star and regular polygon: n tips on an outer circle alternating with n base
// corners on an inner circle (tips only in convex mode, a regular n-gon). Each kind of corner
// has its radius, angle offset (radians) and roundness, the tangent length that turns it into a
// curve. Handle 0 drags the first tip (radius and rotation), handle 1 the first base corner;
// with Shift a drag sets the roundness, with Control only the dragged kind's.

#include "libkinetstudio/shapes/ParameterShape.h"

namespace KStudio {

class StarShape : public ParameterShape {
public:
    StarShape();
    ~StarShape() override;

    void setSize(const QSizeF& size) override;
    QString pathShapeId() const override;
    void moveHandleAction(int handleId, const QPointF& point, Qt::KeyboardModifiers modifiers) override;
    void updatePath(const QSizeF& size) override;

    // Counts below 3 are ignored; the rotation is kept.
    void setCornerCount(unsigned int count);
    unsigned int cornerCount() const;
    void setTipRadius(qreal radius);
    qreal tipRadius() const;
    void setBaseRadius(qreal radius);
    qreal baseRadius() const;
    void setTipRoundness(qreal roundness);
    qreal tipRoundness() const;
    void setBaseRoundness(qreal roundness);
    qreal baseRoundness() const;
    void setConvex(bool convex);
    bool convex() const;
    // Radians; the path is rebuilt by the next updatePath.
    void setRotation(qreal radians);
    qreal rotation() const;
    qreal defaultAngleRadian() const;
    QPointF starCenter() const;
    // The mean of the tips of the current path.
    QPointF computeCenter() const;
    // Makes the shape one subpath of exactly count nodes, keeping the existing node objects.
    void createPoints(int count);

private:
    enum Corner { Tip = 0, Base = 1 };

    unsigned int m_cornerCount = 5;
    qreal m_radius[2] = {50, 25};
    qreal m_angle[2];
    qreal m_zoomX = 1.0;
    qreal m_zoomY = 1.0;
    qreal m_roundness[2] = {0, 0};
    QPointF m_centre{0, 5};
    bool m_convex = false;
};

} // namespace KStudio
