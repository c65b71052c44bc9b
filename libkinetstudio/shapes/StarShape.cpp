/*
 * Builds a star or regular polygon from radii, angles, roundness and zoom factors. Most setters
 * store a value and call updatePath, which recomputes the nodes, then reads the handles and centre
 * back from them. setRotation and moveHandleAction change only the parameters, so the nodes follow
 * at the next updatePath. Resizing is accumulated in the zoom factors, so a rebuild keeps the
 * stretch while the radii stay unscaled.
 */
#include "libkinetstudio/shapes/StarShape.h"

#include <QLineF>
#include <QtMath>

#include <cmath>

namespace KStudio {

namespace {

constexpr double kPi = 3.141592653589793;

qreal defaultAngle(unsigned int count)
{
    // Places the first two tips evenly about straight down, as y grows downwards. For 5 corners
    // the offset is 18 degrees; updatePath adds 36, so the tips start at 54 and 126 degrees and
    // the fourth, at 270, points straight up.
    return kPi / 2 - 2 * kPi / count;
}

} // namespace

StarShape::StarShape()
{
    m_angle[Tip] = m_angle[Base] = defaultAngle(m_cornerCount);
    updatePath(QSizeF(100, 100));
}

StarShape::~StarShape() = default;

QString StarShape::pathShapeId() const
{
    return QStringLiteral("StarShape");
}

void StarShape::setCornerCount(unsigned int count)
{
    if (count < 3)
        return;
    // The default angle depends on the count, so both offsets move by the difference and
    // rotation() stays the same. From 5 to 6 corners it goes from 18 to 30 degrees, so 12 are
    // added. This must be done before m_cornerCount changes.
    const qreal delta = defaultAngle(count) - defaultAngle(m_cornerCount);
    m_angle[Tip] += delta;
    m_angle[Base] += delta;
    m_cornerCount = count;
    // updatePath ignores its argument; the extent follows from the radii and zoom, so (-1, -1) is
    // a mere placeholder.
    updatePath(QSizeF(-1, -1));
}

unsigned int StarShape::cornerCount() const
{
    return m_cornerCount;
}

void StarShape::setTipRadius(qreal radius)
{
    m_radius[Tip] = qAbs(radius);
    updatePath(QSizeF(-1, -1));
}

qreal StarShape::tipRadius() const
{
    return m_radius[Tip];
}

void StarShape::setBaseRadius(qreal radius)
{
    m_radius[Base] = qAbs(radius);
    updatePath(QSizeF(-1, -1));
}

qreal StarShape::baseRadius() const
{
    return m_radius[Base];
}

void StarShape::setTipRoundness(qreal roundness)
{
    m_roundness[Tip] = roundness;
    updatePath(QSizeF(-1, -1));
}

qreal StarShape::tipRoundness() const
{
    return m_roundness[Tip];
}

void StarShape::setBaseRoundness(qreal roundness)
{
    m_roundness[Base] = roundness;
    updatePath(QSizeF(-1, -1));
}

qreal StarShape::baseRoundness() const
{
    return m_roundness[Base];
}

void StarShape::setConvex(bool convex)
{
    m_convex = convex;
    updatePath(QSizeF(-1, -1));
}

bool StarShape::convex() const
{
    return m_convex;
}

void StarShape::setRotation(qreal radians)
{
    // Gives both kinds the same offset, which also drops any twist of the base corners against the
    // tips.
    m_angle[Tip] = m_angle[Base] = radians + defaultAngleRadian();
}

qreal StarShape::rotation() const
{
    return m_angle[Tip] - defaultAngleRadian();
}

qreal StarShape::defaultAngleRadian() const
{
    return defaultAngle(m_cornerCount);
}

QPointF StarShape::starCenter() const
{
    return m_centre;
}

QPointF StarShape::computeCenter() const
{
    if (m_subpaths.isEmpty())
        return m_centre;
    // Only the tips that the path still holds: an edited path may have lost nodes.
    const PathSubpath& points = *m_subpaths.first();
    // Tips take every node in convex mode and every even one in a star. Evenly spaced tips cancel
    // out around the centre, so their mean is the centre even when the star is stretched.
    const int step = m_convex ? 1 : 2;
    QPointF sum(0, 0);
    int found = 0;
    for (unsigned int i = 0; i < m_cornerCount; ++i) {
        const int index = int(i) * step;
        if (index >= points.size())
            break;
        sum += points.at(index)->point();
        ++found;
    }
    return found ? sum / found : m_centre;
}

void StarShape::createPoints(int count)
{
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

void StarShape::updatePath(const QSizeF&)
{
    const int n = int(m_cornerCount);
    createPoints(m_convex ? n : 2 * n);
    const PathSubpath& q = *m_subpaths.first();
    int k = 0;
    for (int i = 0; i < 2 * n; ++i) {
        // Even steps are tips and odd ones base corners. i always counts 2n half steps, so convex
        // mode keeps the tip angles, while k counts only the nodes written.
        const int t = i % 2;
        if (t == Base && m_convex)
            continue;
        const qreal theta = (i + 1) * kPi / n + m_angle[t];
        const QPointF v(std::cos(theta) * m_radius[t] * m_zoomX, std::sin(theta) * m_radius[t] * m_zoomY);
        PathPoint* node = q[k];
        node->setPoint(m_centre + v);
        node->unsetProperty(PathPoint::SubpathEnd);
        node->unsetProperty(PathPoint::SubpathClosed);
        const qreal roundness = m_roundness[t];
        // A corner on the centre has no tangent: it stays sharp.
        if ((roundness > 1e-10 || roundness < -1e-10) && m_radius[t] != 0) {
            // Perpendicular to the line from the centre, and of length 1 when unzoomed. For v =
            // (50, 0) and roundness 10 the tangent is (0, -1), which puts control point 2 at v +
            // (0, 10), towards the next corner, and control point 1 at v + (0, -10).
            const QPointF tangent(v.y() / m_radius[t], -v.x() / m_radius[t]);
            node->setControlPoint2(node->point() - roundness * tangent);
            node->setControlPoint1(node->point() + roundness * tangent);
        } else {
            node->removeControlPoint1();
            node->removeControlPoint2();
        }
        ++k;
    }
    q.first()->setProperty(PathPoint::SubpathStart);
    q.first()->setProperty(PathPoint::SubpathClosed);
    q.last()->setProperty(PathPoint::SubpathEnd);
    q.last()->setProperty(PathPoint::SubpathClosed);
    normalize();
    // Handles and centre are read after normalize(), so they match the node positions it leaves.
    QList<QPointF> list{q[0]->point()};
    if (!m_convex)
        list << q[1]->point();
    setHandles(list);
    m_centre = computeCenter();
}

void StarShape::moveHandleAction(int handleId, const QPointF& point, Qt::KeyboardModifiers modifiers)
{
    // In convex mode there is only one handle, so the count test also rejects the base handle.
    if (handleId < 0 || handleId >= handleCount() || handleId > Base)
        return;
    const QPointF c = m_centre;
    if (modifiers & Qt::ShiftModifier) {
        const QPointF h = handlePosition(handleId);
        const QPointF d = point - h;
        const qreal dist = std::sqrt(d.x() * d.x() + d.y() * d.y());
        // The sign tells which way round the centre the drag went. With the handle 50 to the right
        // of the centre, a drag of 10 downwards gives cross = 500 and a roundness of -(10 - 3) =
        // -7. Drags shorter than 3 set 0, which makes it easy to return to sharp corners.
        const qreal cross = (h - c).x() * d.y() - (h - c).y() * d.x();
        qreal value = dist < 3 ? 0 : dist - 3;
        if (cross >= 0)
            value = -value;
        if (modifiers & Qt::ControlModifier)
            m_roundness[handleId] = value;
        else
            m_roundness[Tip] = m_roundness[Base] = value;
        return;
    }
    // Divides the zoom out, since radii and angles are stored unscaled. A zoom of 0 yields
    // infinity or NaN, and the drag is dropped before it can spoil them.
    const QPointF q((point.x() - c.x()) / m_zoomX, (point.y() - c.y()) / m_zoomY);
    if (!std::isfinite(q.x()) || !std::isfinite(q.y()))
        return;
    m_radius[handleId] = std::sqrt(q.x() * q.x() + q.y() * q.y());
    qreal a = std::atan2(q.y(), q.x());
    if (a < 0)
        a += 2 * kPi;
    const qreal diff = a - m_angle[handleId];
    const qreal n = m_cornerCount;
    if (handleId == Tip) {
        // updatePath draws the first tip at its offset plus pi / n, so that share is taken off:
        // with 5 corners, a tip dragged to 90 degrees stores 54. The base offset turns by the same
        // amount, which preserves any twist.
        m_angle[Tip] += diff - kPi / n;
        m_angle[Base] += diff - kPi / n;
    } else if (modifiers & Qt::ControlModifier) {
        // The first base corner is drawn at its offset plus 2 * pi / n. Control lets it twist
        // freely; otherwise the branch below lines it up midway between tips and the drag changes
        // only the radius.
        m_angle[Base] += diff - 2 * kPi / n;
    } else {
        m_angle[Base] = m_angle[Tip];
    }
}

void StarShape::setSize(const QSizeF& newSize)
{
    // Worked out before the base class applies the new size; the centre is taken afterwards, from
    // the resized path.
    const QTransform matrix = resizeMatrix(newSize);
    m_zoomX *= matrix.m11();
    m_zoomY *= matrix.m22();
    ParameterShape::setSize(newSize);
    m_centre = computeCenter();
}

} // namespace KStudio
