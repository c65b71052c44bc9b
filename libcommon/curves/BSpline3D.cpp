/*
 * Keeps control points and weights in two parallel lists, loads them into three one-dimensional
 * splines and samples those into a list of curve points. rewind() has to run before
 * computeCurvePoints(), because it solves the splines and sets the parameter range to sample;
 * initialize() does both in that order. Queries by percent and the bounds read the stored samples,
 * so they show an edit only after the next recomputation. With one or two control points the
 * samples are filled without the splines.
 */
#include "libcommon/curves/BSpline3D.h"

#include <QtGlobal>

#include <algorithm>

namespace {
// Index k wrapped into 0 .. n-1, also for negative k (n > 0).
int wrapIndex(int k, int n)
{
    // The remainder takes the sign of k: -4 % 5 is -4, which becomes index 1.
    const int r = k % n;
    return r < 0 ? r + n : r;
}

// Weight of the points that wrap a closed curve around its joint.
constexpr double WrapWeight = 10.0;
// Points added on each side of a closed curve's control sequence.
constexpr int WrapPoints = 4;
}

BSpline3D::BSpline3D() = default;

void BSpline3D::initialize()
{
    rewind();
    computeCurvePoints();
}

void BSpline3D::clear()
{
}

void BSpline3D::addPoint(const QVector3D& point, double weight)
{
    ctrlPoints.append(point);
    weights.append(weight);
}

void BSpline3D::addPoints(const QVector<QVector3D>&, double)
{
}

void BSpline3D::setClosed(bool flag)
{
    closed = flag;
}

bool BSpline3D::isClosed()
{
    return closed;
}

QVector3D BSpline3D::pointAtPercent(int, double percent)
{
    return sampleAt(percent, "BSpline3D::pointAtPercent accepts only values between 0 and 1");
}

double BSpline3D::angleAtPercent(int, double)
{
    return 1.0;
}

QVector<QVector3D>* BSpline3D::controlPoints()
{
    // Points may be changed in place through this pointer, but their number has to keep matching
    // weights, which rewind() reads by the same index.
    return &ctrlPoints;
}

QVector<QVector3D>* BSpline3D::bezierControlPoints()
{
    // Drops whatever an earlier caller wrote through the pointer.
    noBezierPoints.clear();
    return &noBezierPoints;
}

QVector<QVector3D>* BSpline3D::curve()
{
    return &curvePoints;
}

void BSpline3D::update()
{
    initialize();
}

void BSpline3D::rewind()
{
    // Below three points the range stays 0..0 and the splines keep their previous contents;
    // computeCurvePoints() does not read them in that case.
    tStart = 0.0;
    tEnd = 0.0;
    const int n = ctrlPoints.size();
    if (n < 3)
        return;

    int parameter = 0;
    auto add = [&](const QVector3D& p, double weight) {
        splineX.add_point(parameter, p.x(), weight);
        splineY.add_point(parameter, p.y(), weight);
        splineZ.add_point(parameter, p.z(), weight);
        ++parameter;
    };

    if (!closed) {
        // init() empties the splines first; otherwise add_point() would append behind the points
        // of the previous run, or ignore the new ones once the arrays are full.
        splineX.init(n);
        splineY.init(n);
        splineZ.init(n);
        for (int i = 0; i < n; ++i)
            add(ctrlPoints.at(i), weights.at(i));
        tStart = 0.0;
        tEnd = n - 1;
    } else {
        // Five control points give 13 spline points: control point 0 sits at parameter 4, not 0,
        // and its wrapped copy at 9.
        const int total = n + 2 * WrapPoints;
        splineX.init(total);
        splineY.init(total);
        splineZ.init(total);
        // The wrap is taken modulo n, so fewer control points than wrap points repeat around.
        for (int k = -WrapPoints; k < 0; ++k)
            add(ctrlPoints.at(wrapIndex(k, n)), WrapWeight);
        for (int i = 0; i < n; ++i)
            add(ctrlPoints.at(i), weights.at(i));
        for (int k = 0; k < WrapPoints; ++k)
            add(ctrlPoints.at(wrapIndex(k, n)), WrapWeight);
        tStart = WrapPoints;
        // Parameter of the wrapped copy of control point 0, so the last sample returns to where
        // the first one started.
        tEnd = n + WrapPoints;
    }
    splineX.prepare();
    splineY.prepare();
    splineZ.prepare();
}

void BSpline3D::computeCurvePoints()
{
    const int n = ctrlPoints.size();
    if (n == 0)
        return;
    const int samples = numOfPoints;
    if (curvePoints.size() != samples)
        curvePoints.resize(samples);
    if (samples == 0)
        return;

    if (n < 3) {
        // Two points are not joined by a line: of 500 samples, 0 to 249 hold the first point and
        // 250 to 499 the second.
        std::fill(curvePoints.begin(), curvePoints.end(), ctrlPoints.at(0));
        if (n == 2)
            std::fill(curvePoints.begin() + samples / 2, curvePoints.end(), ctrlPoints.at(1));
        return;
    }

    const double span = tEnd - tStart;
    // The parameter ascends, so get_stateful() usually finds its interval at or next to the
    // remembered one. Leaving the last sample out of the loop also avoids dividing by zero when
    // there is only one sample.
    for (int i = 0; i < samples - 1; ++i) {
        const double t = double(i) / double(samples - 1);
        curvePoints[i] = eval(span * t);
    }
    // An open curve ends exactly on its last control point, free of rounding.
    curvePoints[samples - 1] = closed ? eval(span) : ctrlPoints.last();
}

QVector3D BSpline3D::eval(double t)
{
    const double parameter = tStart + t;
    return QVector3D(float(splineX.get_stateful(parameter)), float(splineY.get_stateful(parameter)),
                     float(splineZ.get_stateful(parameter)));
}

QVector3D BSpline3D::point3DAtPercent(double percent)
{
    return sampleAt(percent, "BSpline3D::point3DAtPercent accepts only values between 0 and 1");
}

QVector3D BSpline3D::sampleAt(double percent, const char* warning) const
{
    // Written so that NaN is refused too.
    if (!(percent >= 0.0 && percent <= 1.0)) {
        qWarning("%s", warning);
        return QVector3D(0.0f, 0.0f, 0.0f);
    }
    const int m = curvePoints.size();
    if (m == 0)
        return QVector3D(0.0f, 0.0f, 0.0f);
    // With 500 samples, 0.5 picks index 250, and 1.0 would give 500, which is capped at 499.
    const int index = std::min(int(m * percent), m - 1);
    return curvePoints.at(index);
}

QRectF BSpline3D::boundingRect() const
{
    // Starting from 0 instead of the first sample is what pulls the origin in: samples with x from
    // 2 to 5 give left 0 and width 5. Without samples the rectangle is empty.
    qreal minX = 0.0;
    qreal minY = 0.0;
    qreal maxX = 0.0;
    qreal maxY = 0.0;
    for (const QVector3D& p : curvePoints) {
        minX = std::min<qreal>(minX, p.x());
        minY = std::min<qreal>(minY, p.y());
        maxX = std::max<qreal>(maxX, p.x());
        maxY = std::max<qreal>(maxY, p.y());
    }
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

void BSpline3D::setNumOfPoints(int n)
{
    if (n < 0) {
        qWarning("BSpline3D::setNumOfPoints: refused negative sample count %d", n);
        return;
    }
    numOfPoints = n;
    // Growing adds zero vectors at the end and shrinking cuts the end of the curve off, until the
    // next recomputation spreads the samples anew.
    curvePoints.resize(n);
}

QVector<QVector3D> BSpline3D::getCurvePoints()
{
    // Each call solves and samples again, so the result reflects the edits made so far; curve()
    // hands out the samples without that work.
    rewind();
    computeCurvePoints();
    return curvePoints;
}

QVector<QVector3D>* BSpline3D::getCurvePointsPtr()
{
    rewind();
    computeCurvePoints();
    return &curvePoints;
}

QVector<QVector3D> BSpline3D::getControlPoints() const
{
    return ctrlPoints;
}

QVector<QVector3D>* BSpline3D::getControlPointsPtr()
{
    return &ctrlPoints;
}

bool BSpline3D::insertPoint(int index, const QVector3D& point, double weight)
{
    // An index equal to the size is allowed and appends. Both lists are changed at the same index
    // so that each weight stays with its point.
    if (index < 0 || index > ctrlPoints.size()) {
        qWarning("BSpline3D::insertPoint: index %d outside 0..%d", index, int(ctrlPoints.size()));
        return false;
    }
    ctrlPoints.insert(index, point);
    weights.insert(index, weight);
    return true;
}

bool BSpline3D::removePoint(int index)
{
    if (index < 0 || index >= ctrlPoints.size()) {
        qWarning("BSpline3D::removePoint: no point at index %d", index);
        return false;
    }
    ctrlPoints.remove(index);
    weights.remove(index);
    return true;
}

bool BSpline3D::movePoint(int index, const QVector3D& delta)
{
    if (index < 0 || index >= ctrlPoints.size()) {
        qWarning("BSpline3D::movePoint: no point at index %d", index);
        return false;
    }
    ctrlPoints[index] += delta;
    return true;
}

bool BSpline3D::setPointPosition(int index, QVector3D position)
{
    if (index < 0 || index >= ctrlPoints.size()) {
        qWarning("BSpline3D::setPointPosition: no point at index %d", index);
        return false;
    }
    ctrlPoints[index] = position;
    return true;
}

void BSpline3D::remove_all()
{
    // The samples and the closed flag stay as they are.
    ctrlPoints.clear();
    weights.clear();
}

const BSpline& BSpline3D::coordinateSpline(int axis) const
{
    if (axis == 0)
        return splineX;
    if (axis == 1)
        return splineY;
    return splineZ;
}
