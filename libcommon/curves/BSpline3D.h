#pragma once
#include "libcommon/curves/BSpline.h"
#include "libcommon/curves/BaseCurve.h"

#include <QRectF>
#include <QVector>
#include <QVector3D>

// Spline curve through 3D control points: three one-dimensional splines, one per coordinate,
// over a shared integer parameter (control point i sits at parameter i). The per-point number
// of addPoint() is the point's spline weight (see BSpline). A closed curve wraps the control
// sequence by four points on each side so the joint is as smooth as any other point.
//
// Editing operations never recompute; run initialize(), update() or getCurvePoints() afterwards.
// One thread at a time per object.
class BSpline3D : public BaseCurve {
public:
    BSpline3D();

    void initialize() override;
    // Does nothing: points are removed with remove_all().
    void clear() override;
    void addPoint(const QVector3D& point, double weight) override;
    // Does nothing: points are added one by one with their weights.
    void addPoints(const QVector<QVector3D>& points, double value) override;
    // Stores the flag only.
    void setClosed(bool closed) override;
    bool isClosed() override;
    // The sample nearest below percent of the curve (0..1); the segment is not used.
    QVector3D pointAtPercent(int segment, double percent) override;
    // Always 1.0: this curve gives no tangent angles.
    double angleAtPercent(int segment, double percent) override;
    QVector<QVector3D>* controlPoints() override;
    // Always an empty vector: this curve has no Bezier control points.
    QVector<QVector3D>* bezierControlPoints() override;
    QVector<QVector3D>* curve() override;

    void update();
    // Loads the three splines from the control points.
    void rewind();
    // Samples the curve into numOfPoints curve points.
    void computeCurvePoints();
    // The splines at tStart + t.
    QVector3D eval(double t);
    QVector3D point3DAtPercent(double percent);
    // Bounds of the samples' x and y; always contains the origin.
    QRectF boundingRect() const;

    // Sets the sample count (a negative count is refused) and resizes the samples; no
    // recomputation.
    void setNumOfPoints(int n);
    int getNumOfPoints() const { return numOfPoints; }
    QVector<QVector3D> getCurvePoints();
    QVector<QVector3D>* getCurvePointsPtr();
    QVector<QVector3D> getControlPoints() const;
    QVector<QVector3D>* getControlPointsPtr();

    // Editing; an index out of range is refused with a warning and false.
    bool insertPoint(int index, const QVector3D& point, double weight);
    bool removePoint(int index);
    bool movePoint(int index, const QVector3D& delta);
    bool setPointPosition(int index, QVector3D position);
    void remove_all();

    // The parameter range the sampled curve spans, as set by rewind().
    double startParameter() const { return tStart; }
    double endParameter() const { return tEnd; }
    // The spline of one coordinate: 0 x, 1 y, anything else z.
    const BSpline& coordinateSpline(int axis) const;
    QVector<double> getWeights() const { return weights; }

private:
    QVector3D sampleAt(double percent, const char* warning) const;

    BSpline splineX;
    BSpline splineY;
    BSpline splineZ;
    bool closed = false;
    double tStart = 0.0;
    double tEnd = 0.0;
    QVector<double> weights;
    QVector<QVector3D> ctrlPoints;
    QVector<QVector3D> curvePoints;
    int numOfPoints = 500;
    // Stays empty; handed out by bezierControlPoints() so no caller shares a writable vector
    // with other curves.
    QVector<QVector3D> noBezierPoints;
};
