// Segment operations of path shapes and their nodes: the segment that starts at a node, the
// segments meeting a rectangle, the path text, node-type letters, control points filled in from
// the neighbouring segments, and the direction arrows of a movement path's nodes.

#include "libkinetstudio/shapes/PathShape.h"

#include "libkinetstudio/shapes/PathSegment.h"

#include <QLineF>
#include <QPainter>
#include <QPolygonF>

namespace KStudio {

namespace {

// The plain %1 placeholder formats without the user's locale, so the decimal separator is a dot
// everywhere and the path text stays readable by a parser. The 'g' format drops trailing zeros:
// 10.50 is written as 10.5.
QString number(qreal value)
{
    return QString("%1").arg(value, 0, 'g', -1);
}

QString point(const QTransform& m, const QPointF& p)
{
    const QPointF q = m.map(p);
    return number(q.x()) + QLatin1Char(' ') + number(q.y());
}

QString cubic(const QTransform& m, const QPointF& c1, const QPointF& c2, const QPointF& p)
{
    return QLatin1Char('C') + point(m, c1) + QLatin1Char(' ') + point(m, c2) + QLatin1Char(' ') + point(m, p);
}

// Suits a segment with both handles active: the curve leaves the first node by its second control
// point and reaches the second node by its first.
QString cubic(const QTransform& m, const PathSegment& segment)
{
    return cubic(m, segment.first()->controlPoint2(), segment.second()->controlPoint1(), segment.second()->point());
}

// A straight horizontal or vertical segment has a box without height or width, which Qt never
// counts as intersecting; such a box touches the area when it lies within it, edges included.
bool touches(const QRectF& area, const QRectF& box)
{
    if (area.intersects(box) || box.contains(area))
        return true;
    // Boxes with extent in both directions are settled by the test above, where a shared edge does
    // not count. For the area from (0, 0) to (10, 10), a box starting at x = 10 with width 5 is
    // rejected here, while a vertical line at x = 10 from y = 2 to y = 7 goes on to the comparison
    // below and is accepted.
    if (box.width() > 0 && box.height() > 0)
        return false;
    const QRectF b = box.normalized();
    const QRectF a = area.normalized();
    return b.left() <= a.right() && a.left() <= b.right() && b.top() <= a.bottom() && a.top() <= b.bottom();
}

} // namespace

// Each segment is named by the node it starts at. The last node therefore names the closing
// segment of a closed subpath, and in an open one it names nothing, which gives an invalid
// segment, as does an index out of range.
PathSegment PathShape::segmentByIndex(const PathPointIndex& index) const
{
    const PathSubpath* s = subpath(index.first);
    if (!s || index.second < 0 || index.second >= s->size())
        return PathSegment();
    PathPoint* node = s->at(index.second);
    if (index.second < s->size() - 1)
        return PathSegment(node, s->at(index.second + 1));
    if (node->properties() & PathPoint::SubpathClosed)
        return PathSegment(node, s->first());
    return PathSegment();
}

QList<PathSegment> PathShape::segmentsAt(const QRectF& rect) const
{
    QList<PathSegment> result;
    for (int i = 0; i < m_subpaths.size(); ++i) {
        const PathSubpath* s = m_subpaths.at(i);
        const int n = s->size();
        auto consider = [&](PathPoint* a, PathPoint* b) {
            const PathSegment segment(a, b);
            // A Bézier curve lies within the box of its control points, so a segment whose control
            // box misses the area can be dropped before its real bounds are computed. The test
            // stops at boxes: a curve is reported when its box meets the area, even if the line
            // itself passes by.
            if (touches(rect, segment.controlPointRect()) && touches(rect, segment.boundingRect()))
                result.append(segment);
        };
        for (int j = 0; j + 1 < n; ++j)
            consider(s->at(j), s->at(j + 1));
        if (isClosedSubpath(i) && n > 0)
            consider(s->last(), s->first());
    }
    return result;
}

QString PathShape::toString(const QTransform& matrix) const
{
    QString text;
    for (const PathSubpath* s : m_subpaths) {
        if (s->isEmpty())
            continue;
        PathPoint* first = s->first();
        PathPoint* previous = first;
        // Tells whether the previous node has an active outgoing handle. Together with the current
        // node's incoming handle it selects the command: both give a cubic, none a line, and just
        // one a quadratic.
        bool activeCP = false;
        for (PathPoint* node : *s) {
            if (node == first) {
                if (first->properties() & PathPoint::SubpathStart)
                    text += QLatin1Char('M') + point(matrix, node->point());
            } else if (activeCP && node->activeControlPoint1()) {
                text += cubic(matrix, previous->controlPoint2(), node->controlPoint1(), node->point());
            } else if (!activeCP && !node->activeControlPoint1()) {
                text += QLatin1Char('L') + point(matrix, node->point());
            } else {
                // The text has no quadratic command, so the segment is raised to an equal cubic.
                // From (0, 0) over the control point (3, 3) to (6, 0) this writes C2 2 4 2 6 0.
                text += cubic(matrix, PathSegment(previous, node).toCubic());
            }
            const PathPoint::PointProperties flags = node->properties();
            if ((flags & PathPoint::SubpathEnd) && (flags & PathPoint::SubpathClosed)) {
                // Z draws a straight line back to the start, so a closing segment with a handle on
                // either side must be written as a curve first; a straight one needs Z alone.
                const bool out = node->activeControlPoint2();
                const bool in = first->activeControlPoint1();
                if (out && in)
                    text += cubic(matrix, PathSegment(node, first));
                else if (out || in)
                    text += cubic(matrix, PathSegment(node, first).toCubic());
                text += QLatin1Char('Z');
            }
            activeCP = node->activeControlPoint2();
            previous = node;
        }
    }
    return text;
}

// The first letter of a subpath says nothing about its node; for a closed subpath the real type
// follows at the end. A closed triangle with a smooth first node and two corner nodes gives cccs.
QString PathShapePrivate::nodeTypes() const
{
    QString types;
    for (const PathSubpath* s : owner->subpaths()) {
        for (int i = 0; i < s->size(); ++i) {
            const PathPoint* node = s->at(i);
            types += i == 0 ? QLatin1Char('c') : QLatin1Char(nodeType(node));
            if ((node->properties() & PathPoint::SubpathEnd) && (node->properties() & PathPoint::SubpathClosed))
                types += QLatin1Char(nodeType(s->first()));
        }
    }
    return types;
}

// Smooth is tested first, so it wins if both flags are set; a node with neither is a corner.
char nodeType(const PathPoint* point)
{
    if (point->properties() & PathPoint::Smooth)
        return 's';
    if (point->properties() & PathPoint::Symmetric)
        return 'z';
    return 'c';
}

// Letters other than z and s, c included, leave the flags as they are.
void updateNodeType(PathPoint* point, const QChar& type)
{
    if (type == QLatin1Char('z'))
        point->setProperty(PathPoint::Symmetric);
    else if (type == QLatin1Char('s'))
        point->setProperty(PathPoint::Smooth);
}

// Records the state of one node's handles and adds it to the list. With no shape, or no node at
// the index, it returns false and the list is untouched. The control points are stored even when
// inactive, so the two had flags tell whether they counted.
bool PathPoint::appendPointData(PathPointData data, QList<PointData>& list)
{
    if (!data.shape)
        return false;
    const PathPoint* node = data.shape->pointByIndex(data.index);
    if (!node)
        return false;
    PointData record;
    record.pointData = data;
    record.documentControlPoint1 = data.shape->shapeToDocument(node->controlPoint1());
    record.documentControlPoint2 = data.shape->shapeToDocument(node->controlPoint2());
    record.properties = node->properties();
    record.hadControlPoint1 = node->activeControlPoint1();
    record.hadControlPoint2 = node->activeControlPoint2();
    list.append(record);
    return true;
}

// Works on a copy, so the node in the shape does not change. With both handles active, only the
// smooth and symmetric flags are removed. Otherwise a missing handle is filled in from the segment
// on its side, where a neighbour exists.
PathPoint PathPoint::pointToCornerType(PathPoint* node, PathShape* shape)
{
    PathPoint result(*node);
    if (node->activeControlPoint1() && node->activeControlPoint2()) {
        result.setProperties(result.properties() & ~PointProperties(Smooth | Symmetric));
        return result;
    }
    if (shape) {
        const PathPointIndex index = shape->pathPointIndex(node);
        const int s = index.first;
        const int i = index.second;
        const int n = shape->subpathPointCount(s);
        const bool closed = shape->isClosedSubpath(s);
        // (-1, -1) stands for no neighbour. In a closed subpath the search wraps round: with four
        // nodes, node 0 has node 3 before it and node 3 has node 0 after it. In an open one the
        // outer side of each end has none, and its handle stays as it was.
        PathPointIndex previous(-1, -1);
        PathPointIndex next(-1, -1);
        if (s >= 0) {
            if (i > 0)
                previous = PathPointIndex(s, i - 1);
            else if (i == 0 && closed)
                previous = PathPointIndex(s, n - 1);
            if (i < n - 1)
                next = PathPointIndex(s, i + 1);
            else if (i == n - 1 && closed)
                next = PathPointIndex(s, 0);
        }
        QList<PointData> found;
        if (previous.first >= 0 && !node->activeControlPoint1() &&
            appendPointData(PathPointData(shape, previous), found)) {
            // Raising the segment to a cubic gives both of its ends a handle, also when it was a
            // line or a quadratic; the one arriving at this node is taken over.
            const PathSegment cubicSegment = PathSegment(shape->pointByIndex(previous), node).toCubic();
            result.setControlPoint1(cubicSegment.second()->controlPoint1());
        }
        if (next.first >= 0 && !node->activeControlPoint2() && appendPointData(PathPointData(shape, next), found)) {
            const PathSegment cubicSegment = PathSegment(node, shape->pointByIndex(next)).toCubic();
            result.setControlPoint2(cubicSegment.first()->controlPoint2());
        }
    }
    result.setProperties(result.properties());
    return result;
}

void PathPoint::paintArrow(QPainter& painter, int handleRadius, const QPointF& devicePoint)
{
    const qreal a = handleRadius + 1;
    // The arrow points up, with its origin between tip and base. A handle radius of 5 gives a = 6:
    // the tip at (0, -6), the wings at (6, 6) and (-6, 6), and the notch at (0, 2).
    const QPolygonF arrow({QPointF(0, -a), QPointF(a, a), QPointF(0, a / 3), QPointF(-a, a)});
    PathShape* shape = parent();
    const PathPoint corner = pointToCornerType(this, shape);
    bool lastOfPath = false;
    const PathSubpathList subpaths = shape->subpaths();
    if (!subpaths.isEmpty() && !subpaths.last()->isEmpty())
        lastOfPath = subpaths.last()->last() == this;
    // The last node of the last subpath shows the direction in which the path arrives, from its
    // incoming handle to the node. The other nodes show the direction in which it leaves, from the
    // node to the outgoing handle.
    const QPointF from = lastOfPath ? corner.controlPoint1() : corner.point();
    const QPointF to = lastOfPath ? corner.point() : corner.controlPoint2();
    const QLineF direction(qRound(from.x()), qRound(from.y()), qRound(to.x()), qRound(to.y()));
    QTransform matrix;
    matrix.translate(devicePoint.x(), devicePoint.y());
    // QLineF measures angles counter-clockwise from the right, while rotate turns clockwise on
    // screen and the arrow starts out pointing up. A direction to the right has angle 0 and needs
    // a turn of 90; one straight up has angle 90 and needs none.
    matrix.rotate(90 - direction.angle());
    painter.drawPolygon(matrix.map(arrow), Qt::OddEvenFill);
}

} // namespace KStudio
