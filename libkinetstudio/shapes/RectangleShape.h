#pragma once
// The parametric rectangle: a closed path of straight edges centred on the shape origin whose
// corners can each be rounded by a quarter ellipse. The radii are percentages of half the width
// and of half the height; handle 0 drags the rounding, handle 1 marks the box's top-right
// corner.

#include "libkinetstudio/shapes/ParameterShape.h"

namespace KStudio {

class RectangleShape : public ParameterShape {
public:
    RectangleShape();
    ~RectangleShape() override;

    QString pathShapeId() const override;
    void paintHandles(QPainter& painter, int handleRadius) override;
    void paintHandle(QPainter& painter, int handleId, int handleRadius) override;
    void moveHandleAction(int handleId, const QPointF& point, Qt::KeyboardModifiers modifiers) override;
    void updatePath(const QSizeF& size) override;

    qreal cornerRadiusX() const;
    qreal cornerRadiusY() const;
    // Values outside 0 to 100 are ignored.
    void setCornerRadiusX(qreal radius);
    void setCornerRadiusY(qreal radius);
    // Which corners are rounded; the caller rebuilds with updatePath.
    void setEnableConner(bool topRight, bool bottomRight, bool bottomLeft, bool topLeft);

    // Makes the shape one subpath of exactly count nodes, keeping the existing node objects.
    void createPoints(int count);
    void updateHandles();

private:
    qreal m_cornerRadiusX = 0;
    qreal m_cornerRadiusY = 0;
    bool m_topRight = true;
    bool m_bottomRight = true;
    bool m_bottomLeft = true;
    bool m_topLeft = true;
};

} // namespace KStudio
