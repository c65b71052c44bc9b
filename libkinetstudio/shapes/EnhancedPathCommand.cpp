/*
 * Turns one command letter and its parameters into calls on the owning shape's path. execute has
 * pointsFromParameters evaluate the parameters and pair them into points, then switches on the
 * letter and hands groups of points to moveTo, lineTo, curveTo, arcTo or close. The arc letters
 * work out a start angle and a signed sweep, counter-clockwise positive, and bring the path to the
 * arc's start before arcTo, which is told no centre. Commands extend a path they share, so the
 * order in which they run decides the geometry.
 */
#include "libkinetstudio/shapes/EnhancedPathCommand.h"

#include "libkinetstudio/shapes/EnhancedPathParameter.h"
#include "libkinetstudio/shapes/EnhancedPathShape.h"

#include <QDebug>

#include <cmath>

namespace KStudio {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kTwoPi = 6.283185307179586;

} // namespace

// execute and lastPathPoint use the parent without a null check, so it must be given and must
// outlive the command.
EnhancedPathCommand::EnhancedPathCommand(const QChar& command, EnhancedPathShape* parent)
    : m_command(command), m_parent(parent)
{
}

EnhancedPathCommand::~EnhancedPathCommand() = default;

void EnhancedPathCommand::addParameter(EnhancedPathParameter* parameter)
{
    if (parameter)
        m_parameters.append(parameter);
}

QString EnhancedPathCommand::toString() const
{
    QString text(m_command);
    for (const EnhancedPathParameter* p : m_parameters)
        text += p->toString() + QLatin1Char(' ');
    return text.trimmed();
}

QList<QPointF> EnhancedPathCommand::pointsFromParameters()
{
    QList<QPointF> points;
    bool finite = true;
    for (int i = 0; i + 1 < m_parameters.size(); i += 2) {
        const double x = m_parameters[i]->evaluate();
        const double y = m_parameters[i + 1]->evaluate();
        finite = finite && std::isfinite(x) && std::isfinite(y);
        points.append(QPointF(x, y));
    }
    // mod is the number of points one group needs. C takes two control points and an end point, so
    // 6 points make two curves, while 7 make the whole command yield nothing.
    int mod = 1;
    switch (m_command.unicode()) {
    case 'A':
    case 'B':
    case 'W':
    case 'V':
        mod = 4;
        break;
    case 'C':
    case 'T':
    case 'U':
        mod = 3;
        break;
    case 'Q':
        mod = 2;
        break;
    default:
        break;
    }
    if (points.size() % mod != 0) {
        qWarning() << "Invalid point count for command" << m_command << "ignoring"
                   << "count:" << points.size() << "mod:" << mod;
        return QList<QPointF>();
    }
    // A formula dividing by zero gives no geometry rather than an infinite or NaN node.
    if (!finite) {
        qWarning() << "Non-finite point for command" << m_command << "ignoring";
        return QList<QPointF>();
    }
    return points;
}

PathPoint* EnhancedPathCommand::lastPathPoint() const
{
    const PathSubpathList subpaths = m_parent->subpaths();
    if (subpaths.isEmpty() || subpaths.last()->isEmpty())
        return nullptr;
    return subpaths.last()->last();
}

QRectF EnhancedPathCommand::rectFromPoints(const QPointF& a, const QPointF& b) const
{
    return QRectF(a, QSizeF(b.x() - a.x(), b.y() - a.y())).normalized();
}

double EnhancedPathCommand::angleFromPoint(const QPointF& point) const
{
    // Screen y grows downwards, so atan2 measures clockwise here and subtracting from a full turn
    // reverses it: (0,-1), straight up, gives -pi/2, then 3pi/2, then pi/2. The point (1,0) gives
    // 2pi, not 0.
    double angle = std::atan2(point.y(), point.x());
    if (angle < 0)
        angle += kTwoPi;
    return kTwoPi - angle;
}

double EnhancedPathCommand::radSweepAngle(double start, double stop, bool clockwise) const
{
    const double delta = stop - start;
    if (std::fabs(delta) < 0.1)
        return kTwoPi;
    // A clockwise sweep is negative: from pi/2 to pi, delta is pi/2, so a full turn is taken off
    // and -3pi/2 remains.
    if (clockwise)
        return start < stop ? delta - kTwoPi : delta;
    return start > stop ? kTwoPi - (start - stop) : delta;
}

double EnhancedPathCommand::degSweepAngle(double start, double stop, bool clockwise) const
{
    const double delta = stop - start;
    if (std::fabs(delta) < 0.1)
        return 360.0;
    if (clockwise)
        return start < stop ? delta - 360.0 : delta;
    // Counter-clockwise across angle 0, from 300 to 30, gives 360 - 270 = 90.
    return start > stop ? 360.0 - (start - stop) : delta;
}

bool EnhancedPathCommand::execute()
{
    const QList<QPointF> points = pointsFromParameters();
    const int count = points.size();
    switch (m_command.unicode()) {
    case 'M':
        if (points.isEmpty())
            return false;
        m_parent->moveTo(points[0]);
        for (int i = 1; i < count; ++i)
            m_parent->lineTo(points[i]);
        break;
    case 'L':
        for (const QPointF& p : points)
            m_parent->lineTo(p);
        break;
    case 'C':
        for (int i = 0; i + 2 < count; i += 3)
            m_parent->curveTo(points[i], points[i + 1], points[i + 2]);
        break;
    case 'Q':
        for (int i = 0; i + 1 < count; i += 2)
            m_parent->curveTo(points[i], points[i + 1]);
        break;
    case 'Z':
        m_parent->close();
        break;
    case 'T':
    case 'U':
        for (int i = 0; i + 2 < count; i += 3) {
            const QPointF centre = points[i];
            const double rx = points[i + 1].x();
            const double ry = points[i + 1].y();
            const double start = points[i + 2].x();
            const double end = points[i + 2].y();
            const double sweep = degSweepAngle(start, end, false);
            const double s = start / kDegreesPerRadian;
            // The y term is subtracted because angles run counter-clockwise while y grows
            // downwards: start 90 lands at centre.y - ry, the top.
            const QPointF from(centre.x() + rx * std::cos(s), centre.y() - ry * std::sin(s));
            if (m_command == QLatin1Char('T'))
                m_parent->lineTo(from);
            else
                m_parent->moveTo(from);
            m_parent->arcTo(rx, ry, start, sweep);
        }
        break;
    case 'A':
    case 'B':
    case 'W':
    case 'V': {
        const bool clockwise = m_command == QLatin1Char('W') || m_command == QLatin1Char('V');
        const bool newSubpath = m_command == QLatin1Char('B') || m_command == QLatin1Char('V');
        for (int i = 0; i + 3 < count; i += 4) {
            const QRectF r = rectFromPoints(points[i], points[i + 1]);
            const QSizeF half = r.size() / 2;
            const QPointF centre = r.topLeft() + QPointF(half.width(), half.height());
            // A flat rectangle would make the divisions below divide by zero, so a zero radius
            // counts as 1.
            const double rx = half.width() == 0 ? 1 : half.width();
            const double ry = half.height() == 0 ? 1 : half.height();
            const QPointF p = points[i + 2];
            const QPointF q = points[i + 3];
            // Dividing by the radii maps the ellipse to a unit circle, so p and q only give
            // directions and need not lie on the outline. In the rectangle (0,0) to (100,50), p =
            // (50,0) becomes (0,-1), start is pi/2 and from is (50,0) again.
            const double start = angleFromPoint(QPointF((p.x() - centre.x()) / rx, (p.y() - centre.y()) / ry));
            const double stop = angleFromPoint(QPointF((q.x() - centre.x()) / rx, (q.y() - centre.y()) / ry));
            const double sweep = radSweepAngle(start, stop, clockwise);
            const QPointF from(centre.x() + rx * std::cos(start), centre.y() + ry * std::sin(kTwoPi - start));
            // Read again for each group, because the previous one may have added the first
            // subpath. A and W draw a joining line only when the last subpath is still open.
            const PathSubpathList subpaths = m_parent->subpaths();
            if (subpaths.isEmpty() || newSubpath || m_parent->isClosedSubpath(subpaths.size() - 1))
                m_parent->moveTo(from);
            else
                m_parent->lineTo(from);
            m_parent->arcTo(rx, ry, start * kDegreesPerRadian, sweep * kDegreesPerRadian);
        }
        break;
    }
    case 'X':
    case 'Y': {
        // Without a current node the quarter ellipses start from the origin, where the path
        // operations start an empty path.
        const PathPoint* last = lastPathPoint();
        QPointF current = last ? last->point() : QPointF(0, 0);
        bool horizontal = m_command == QLatin1Char('X');
        for (const QPointF& p : points) {
            const QPointF d = p - current;
            double startAngle;
            double sweep;
            // A quarter that leaves horizontally starts at the top or bottom of its ellipse. For d
            // = (10,20) it starts at 90, the top, and sweeps -90 to the right end, 10 right and 20
            // down.
            if (horizontal) {
                startAngle = d.y() > 0 ? 90 : 270;
                sweep = d.x() * d.y() < 0 ? 90 : -90;
            } else {
                // One that leaves vertically starts at the left or right end: d = (10,20) starts
                // at 180 and sweeps 90 to the bottom.
                startAngle = d.x() < 0 ? 0 : 180;
                sweep = d.x() * d.y() > 0 ? 90 : -90;
            }
            const PathPoint* end = m_parent->arcTo(std::fabs(d.x()), std::fabs(d.y()), startAngle, sweep);
            current = end ? end->point() : p;
            // A quarter that leaves horizontally arrives vertically, so the next one has to leave
            // vertically, and the other way round.
            horizontal = !horizontal;
        }
        break;
    }
    default:
        break;
    }
    return true;
}

} // namespace KStudio
