#pragma once
// Extra snap points and segments that a shape offers, in document coordinates.

#include "libkinetstudio/shapes/PathSegment.h"

#include <QList>
#include <QPointF>

namespace KStudio {

class SnapData {
public:
    QList<QPointF> snapPoints() const { return m_points; }
    void setSnapPoints(const QList<QPointF>& points) { m_points = points; }
    QList<PathSegment> snapSegments() const { return m_segments; }
    void setSnapSegments(const QList<PathSegment>& segments) { m_segments = segments; }

private:
    QList<QPointF> m_points;
    QList<PathSegment> m_segments;
};

} // namespace KStudio
