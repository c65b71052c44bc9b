#pragma once
#include <QVector>
#include <QVector3D>

// Smooth curve through 3D control points. Implementations turn their control points into a
// list of sampled curve points and answer point and tangent-angle queries from that list.
// Nothing is drawn here; callers render the sampled points.
//
// The pointers returned by controlPoints(), bezierControlPoints() and curve() stay valid while
// the curve lives and see its later changes.
class BaseCurve {
public:
    virtual ~BaseCurve() = default;

    // (Re)computes the sampled curve from the control points.
    virtual void initialize() = 0;
    virtual void clear() = 0;
    // Appends a control point with a per-point number (its meaning is the curve's own).
    virtual void addPoint(const QVector3D& point, double value) = 0;
    virtual void addPoints(const QVector<QVector3D>& points, double value) = 0;
    virtual void setClosed(bool closed) = 0;
    virtual bool isClosed() = 0;
    virtual QVector3D pointAtPercent(int segment, double percent) = 0;
    virtual double angleAtPercent(int segment, double percent) = 0;
    virtual QVector<QVector3D>* controlPoints() = 0;
    virtual QVector<QVector3D>* bezierControlPoints() = 0;
    virtual QVector<QVector3D>* curve() = 0;
};
