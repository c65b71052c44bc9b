/*
 * Builds an ellipse, arc or pie outline from a centre, two radii and a start and end angle in
 * degrees. The angle setters move the two handles onto the outline and then call updatePath(),
 * which reads handle 0 as the start of the curve, so the handles must be current before it runs.
 * updatePath() reuses the nodes of a single subpath and ends in normalize(), which keeps the
 * centre in step with the shifted path.
 */
#include "libkinetstudio/shapes/EllipseShape.h"

#include <QtMath>

#include <cmath>

namespace KStudio {

namespace {

constexpr double kPi = 3.141592653589793;

} // namespace

EllipseShape::EllipseShape()
{
    // The handles come first because updatePath() starts the curve at handle 0.
    setHandles({QPointF(100, 50), QPointF(100, 50)});
    updatePath(QSizeF(100, 100));
}

EllipseShape::~EllipseShape() = default;

QString EllipseShape::pathShapeId() const
{
    return QStringLiteral("EllipseShape");
}

void EllipseShape::setType(EllipseType type)
{
    m_type = type;
    updatePath(size());
}

EllipseShape::EllipseType EllipseShape::type() const
{
    return m_type;
}

void EllipseShape::setStartAngle(qreal degrees)
{
    m_startAngle = degrees;
    updateAngleHandles();
    updatePath(size());
}

qreal EllipseShape::startAngle() const
{
    return m_startAngle;
}

void EllipseShape::setEndAngle(qreal degrees)
{
    m_endAngle = degrees;
    updateAngleHandles();
    updatePath(size());
}

qreal EllipseShape::endAngle() const
{
    return m_endAngle;
}

qreal EllipseShape::sweepAngle() const
{
    // Handles a sweep that passes angle 0: from 270 to 90 gives 360 - 270 + 90 = 180. Equal angles
    // mean the whole ellipse, not an empty arc.
    if (m_endAngle < m_startAngle)
        return 360 - m_startAngle + m_endAngle;
    if (m_endAngle == m_startAngle)
        return 360;
    return m_endAngle - m_startAngle;
}

QPointF EllipseShape::pointAt(qreal radians) const
{
    // The sine is negated because y grows downwards, so 90 degrees lies above the centre. The
    // angle is taken before the radii stretch the circle: with radii 100 and 50, 45 degrees gives
    // about (70.7, -35.4) from the centre.
    return m_centre + QPointF(std::cos(radians) * m_radii.x(), -std::sin(radians) * m_radii.y());
}

void EllipseShape::updateAngleHandles()
{
    setHandles({pointAt(m_startAngle * kPi / 180), pointAt(m_endAngle * kPi / 180)});
}

void EllipseShape::createPoints(int count)
{
    // Existing nodes are kept and only the difference is added or deleted at the end, so
    // updatePath() must clear whatever a reused node still carries from its former role.
    if (m_subpaths.size() != 1) {
        clear();
        m_subpaths.append(new PathSubpath);
    }
    PathSubpath* points = m_subpaths.first();
    while (points->size() > count)
        delete points->takeLast();
    while (points->size() < count)
        points->append(new PathPoint(this, QPointF(0, 0), PathPoint::Plain));
}

void EllipseShape::updatePath(const QSizeF&)
{
    const QPointF start = handlePosition(0);
    QPointF curve[12];
    const int written = arcToCurve(m_radii.x(), m_radii.y(), m_startAngle, sweepAngle(), start, curve);
    // Each segment takes three entries: the control point leaving its first node, the one entering
    // its second node, and that second node. The array has room for four segments.
    const int segments = written / 3;
    const bool full = m_startAngle == m_endAngle;
    int nodes = segments + 1;
    int count = nodes;
    // A full arc ends where it began, so four segments need four nodes. A pie adds a node for the
    // centre: two segments give three curve nodes and a count of four.
    if (m_type == Arc && full)
        nodes = count = segments;
    else if (m_type == Pie)
        count = segments + 2;
    // A zero sweep writes no curve: the path is then the start point alone.
    nodes = qMax(nodes, 1);
    // Keeps count from falling below nodes, so that q[0] and q[count - 1] exist even without a
    // segment.
    count = qMax(count, nodes);

    createPoints(count);
    const PathSubpath& q = *m_subpaths.first();
    q[0]->setPoint(start);
    q[0]->removeControlPoint1();
    // Set again below when a segment leaves the first node; a lone node keeps no stale curve.
    q[0]->removeControlPoint2();
    q[0]->setProperty(PathPoint::SubpathStart);
    for (int i = 0; i + 1 < nodes; ++i) {
        q[i]->setControlPoint2(curve[3 * i]);
        q[i + 1]->setControlPoint1(curve[3 * i + 1]);
        q[i + 1]->setPoint(curve[3 * i + 2]);
        q[i + 1]->removeControlPoint2();
    }
    // Index of the first entry the loop has not used. For a full arc of four segments it is 9:
    // entries 9 and 10 curve the last node back to the first, and the end point in 11 is not
    // needed.
    const int k = nodes >= 2 ? 3 * (nodes - 1) : 0;
    const bool closed = m_type != Arc || full;
    if (m_type == Arc && full && k + 1 < written) {
        q[nodes - 1]->setControlPoint2(curve[k]);
        q[0]->setControlPoint1(curve[k + 1]);
    } else if (m_type == Pie) {
        // Without control points on the centre node its sides have no handle there; a reused node
        // may still have some.
        q[count - 1]->setPoint(m_centre);
        q[count - 1]->removeControlPoint1();
        q[count - 1]->removeControlPoint2();
    }
    // The last node may have been another one before, so the end and closed marks are cleared on
    // all nodes before being set again.
    for (PathPoint* node : q) {
        node->unsetProperty(PathPoint::SubpathEnd);
        node->unsetProperty(PathPoint::SubpathClosed);
    }
    q[count - 1]->setProperty(PathPoint::SubpathEnd);
    if (closed) {
        q[0]->setProperty(PathPoint::SubpathClosed);
        q[count - 1]->setProperty(PathPoint::SubpathClosed);
    }
    normalize();
}

void EllipseShape::moveHandleAction(int handleId, const QPointF& point, Qt::KeyboardModifiers)
{
    // Turns the dragged point into an angle from 0 up to a full turn and puts the handle on the
    // outline at that angle, not under the pointer. The path is not rebuilt here.
    const qreal dx = m_centre.x() - point.x();
    const qreal dy = m_centre.y() - point.y();
    qreal a;
    if (dx == 0) {
        // Avoids the division by zero below; a point exactly on the centre counts as straight up,
        // 90 degrees.
        a = dy < 0 ? 3 * kPi / 2 : kPi / 2;
    } else {
        // A flat ellipse has no vertical scale to undo: the angle is then that of the point.
        const qreal scaledDy = m_radii.y() != 0 ? dy * m_radii.x() / m_radii.y() : dy;
        if (scaledDy == 0) {
            // Straight beside the centre: to the right is 0, to the left half a turn.
            a = point.x() < m_centre.x() ? kPi : 0;
        } else {
            // atan() covers only half a turn, so the two corrections pick the quadrant. On a
            // circle, a point 10 left of and 10 above the centre gives -45, then 135 degrees; 10
            // left and 10 below gives 45, then 225.
            a = std::atan(scaledDy / (point.x() - m_centre.x()));
            if (a < 0)
                a += kPi;
            if (scaledDy < 0)
                a += kPi;
        }
    }
    if (!std::isfinite(a))
        return;
    QList<QPointF> list = handles();
    if (handleId == 0 && !list.isEmpty()) {
        m_startAngle = a * 180 / kPi;
        list[0] = pointAt(a);
    } else if (handleId == 1 && list.size() > 1) {
        m_endAngle = a * 180 / kPi;
        list[1] = pointAt(a);
    }
    setHandles(list);
}

void EllipseShape::setSize(const QSizeF& newSize)
{
    const QTransform matrix = resizeMatrix(newSize);
    m_centre = matrix.map(m_centre);
    // The radii are mapped like a point, which is right only while the matrix scales without
    // translating.
    m_radii = matrix.map(m_radii);
    ParameterShape::setSize(newSize);
}

QPointF EllipseShape::normalize()
{
    const QPointF offset = ParameterShape::normalize();
    // The centre moves by the same offset as the path; the radii are lengths and stay.
    m_centre -= offset;
    return offset;
}

void EllipseShape::setParametricShape(bool parametric)
{
    if (parametric) {
        updatePath(size());
        ParameterShape::setParametricShape(true);
        return;
    }
    // Angles that agree in whole degrees are treated as a full ellipse: both become 0 and the type
    // Arc, so the path left for free editing is a closed outline without a centre node.
    if (int(m_startAngle) == int(m_endAngle)) {
        m_startAngle = 0;
        updateAngleHandles();
        updatePath(size());
        m_endAngle = 0;
        updateAngleHandles();
        updatePath(size());
        m_type = Arc;
        updatePath(size());
    }
    ParameterShape::setParametricShape(false);
}

} // namespace KStudio
