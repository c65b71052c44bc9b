#pragma once
#include "libcommon/curves/BaseCurve.h"

#include <QList>
#include <QVector>
#include <QVector3D>

// Chain of cubic Bezier segments through 3D control points. Each segment's two inner control
// points are derived from the neighbouring points with the smoothing factor of the segment's
// start point (0 gives straight segments); every segment is sampled into 102 points by forward
// differencing. The per-point number of addPoint() is the point's smoothing factor.
//
// Neighbours are taken cyclically, also for an open curve (its first segment looks back to the
// last point, its last segment ahead to the first). One thread at a time per object.
class Bezier3D : public BaseCurve {
public:
    // Samples per segment: start, 100 inner steps and the exact end point.
    static constexpr int PointsPerSegment = 102;

    Bezier3D();

    void initialize() override;
    // Empties the control points and smoothing factors; the computed curve stays until the next
    // prepare().
    void clear() override;
    void addPoint(const QVector3D& point, double smoothing) override;
    // Replaces the control points, each with the same smoothing factor.
    void addPoints(const QVector<QVector3D>& points, double smoothing) override;
    // Closes the curve when flag is set and there are more than two control points (else opens
    // it), then recomputes.
    void setClosed(bool flag) override;
    bool isClosed() override;
    QVector3D pointAtPercent(int segment, double percent) override;
    // Tangent angle in degrees (Qt's convention) at percent of one segment's length.
    double angleAtPercent(int segment, double percent) override;
    QVector<QVector3D>* controlPoints() override;
    QVector<QVector3D>* bezierControlPoints() override;
    QVector<QVector3D>* curve() override;

    // Rebuilds the sampled curve, the segments and the derived control points.
    void prepare();
    // The four control points around segment i, indices taken cyclically.
    void getPoints(int i, QVector3D& previous, QVector3D& start, QVector3D& end, QVector3D& next);
    // Appends the two derived control points of the segment start..end to out.
    void calculateControl(const QVector3D& previous, const QVector3D& start, const QVector3D& end,
                          const QVector3D& next, QVector<QVector3D>& out, double smoothing);
    // Samples one cubic segment (start, first control, second control, end) into curve and, as a
    // list of its own, into segments.
    void curve4(QVector<QVector3D>& curve, QVector<QVector<QVector3D>>& segments, double x1,
                double y1, double z1, double cx1, double cy1, double cz1, double cx2, double cy2,
                double cz2, double x2, double y2, double z2);
    // Tangent angle in degrees at percent of the whole curve's length; outside 0..1 reads as 1.
    double angleAtPercent(double percent);

    int segmentCount() const { return segments.size(); }
    QVector<QVector3D> segmentPoints(int segment) const { return segments.value(segment); }

private:
    QVector<QVector3D> curvePoints;
    QVector<QVector<QVector3D>> segments;
    QVector<QVector3D> bezierPoints;
    QVector<QVector3D> ctrlPoints;
    QList<double> smoothing;
    bool closed = false;
};
