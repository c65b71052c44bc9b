/*
 * Turns two radius percentages and four corner switches into a closed path, and turns a handle
 * drag back into percentages. updatePath works the nodes out in box coordinates, has createPoints
 * fit the number of path nodes, then writes positions, control points and subpath flags shifted to
 * the centred origin. Both the path and the handles derive from the same two radii, so code that
 * changes a radius has to refresh both. Dragging changes only the radii and handles; the nodes
 * follow at the next updatePath.
 */
#include "libkinetstudio/shapes/RectangleShape.h"

#include <QPainter>
#include <QPen>

#include <vector>

namespace KStudio {

namespace {

// One node of the rectangle as it is worked out, before it is written to the path.
struct NodeSpec {
    QPointF point;
    // control1 shapes the segment arriving at the node and control2 the one leaving it, in path
    // order.
    QPointF control1;
    QPointF control2;
    bool hasControl1 = false;
    bool hasControl2 = false;
};

} // namespace

RectangleShape::RectangleShape()
{
    setHandles({QPointF(100, 0), QPointF(100, 0)});
    updatePath(QSizeF(100, 100));
}

RectangleShape::~RectangleShape() = default;

QString RectangleShape::pathShapeId() const
{
    return QStringLiteral("RectangleShape");
}

qreal RectangleShape::cornerRadiusX() const
{
    return m_cornerRadiusX;
}

qreal RectangleShape::cornerRadiusY() const
{
    return m_cornerRadiusY;
}

void RectangleShape::setCornerRadiusX(qreal radius)
{
    // Written as a negated range test so that NaN, which fails both comparisons, is rejected along
    // with values outside the range.
    if (!(radius >= 0 && radius <= 100))
        return;
    m_cornerRadiusX = radius;
    updatePath(size());
    updateHandles();
}

void RectangleShape::setCornerRadiusY(qreal radius)
{
    if (!(radius >= 0 && radius <= 100))
        return;
    m_cornerRadiusY = radius;
    updatePath(size());
    updateHandles();
}

void RectangleShape::setEnableConner(bool topRight, bool bottomRight, bool bottomLeft, bool topLeft)
{
    m_topRight = topRight;
    m_bottomRight = bottomRight;
    m_bottomLeft = bottomLeft;
    m_topLeft = topLeft;
}

void RectangleShape::createPoints(int count)
{
    // The shape must hold exactly one subpath before its nodes are counted; any other number is
    // cleared and replaced by an empty one.
    if (m_subpaths.size() != 1) {
        clear();
        m_subpaths.append(new PathSubpath);
    }
    PathSubpath* points = m_subpaths.first();
    // Surplus nodes go from the front and new ones join at the end, so a surviving node may take
    // another place in the outline. The subpath holds plain pointers, so a removed node is deleted
    // here.
    while (points->size() > count)
        delete points->takeFirst();
    while (points->size() < count)
        points->append(new PathPoint(this, QPointF(0, 0), PathPoint::Plain));
}

void RectangleShape::updatePath(const QSizeF& size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    // A corner needs both radii: if either is 0, both lengths become 0 and the corners are sharp.
    // The divisor is 200 because the percentage is of half the side: 50 % of a side of 100 gives
    // 50 * 100 / 200 = 25.
    const bool rounded = m_cornerRadiusX > 0 && m_cornerRadiusY > 0;
    const qreal rx = rounded ? m_cornerRadiusX * w / 200 : 0;
    const qreal ry = rounded ? m_cornerRadiusY * h / 200 : 0;
    // At 100 % the arcs at both ends of an edge meet in its middle, so the edge has no length and
    // gets no node of its own. With w = 100, rx is 50 and the first node at (50, 0) already starts
    // the top-right arc. A zero radius in the other direction means no arcs, so the edge is kept.
    const bool topEdge = m_cornerRadiusX < 100 || m_cornerRadiusY == 0;
    const bool sideEdge = m_cornerRadiusY < 100 || m_cornerRadiusX == 0;

    // The nodes in box coordinates (0, 0) to (w, h), clockwise on screen from the top edge. Only
    // the nodes that are placed are made, so a radius of 100 % or a flat box leaves no node
    // unpositioned.
    std::vector<NodeSpec> nodes;
    // Eight is the maximum: two nodes for each of the four edges. The closing arc adds none, as it
    // ends on the first node.
    nodes.reserve(8);
    auto edgeNode = [&nodes](const QPointF& point) {
        NodeSpec node;
        node.point = point;
        nodes.push_back(node);
    };
    // Appends a quarter ellipse that starts at the last node, so the node before the corner must
    // already be in the list. The sweep of -90 degrees runs clockwise on screen: corner(90) goes
    // from the top of the ellipse to its right side. curve[0] belongs to the start node, curve[1]
    // and curve[2] to the new end node.
    auto corner = [&](double startAngle) {
        QPointF curve[12];
        arcToCurve(rx, ry, startAngle, -90, nodes.back().point, curve);
        nodes.back().control2 = curve[0];
        nodes.back().hasControl2 = true;
        NodeSpec end;
        end.point = curve[2];
        end.control1 = curve[1];
        end.hasControl1 = true;
        nodes.push_back(end);
    };

    edgeNode(m_topLeft ? QPointF(rx, 0) : QPointF(0, 0));
    if (topEdge)
        edgeNode(m_topRight ? QPointF(w - rx, 0) : QPointF(w, 0));
    if (rx != 0 && m_topRight)
        corner(90);
    if (sideEdge)
        edgeNode(m_bottomRight ? QPointF(w, h - ry) : QPointF(w, h));
    if (rx != 0 && m_bottomRight)
        corner(0);
    if (topEdge)
        edgeNode(m_bottomLeft ? QPointF(rx, h) : QPointF(0, h));
    if (rx != 0 && m_bottomLeft)
        corner(270);
    // Without top-left rounding no node is needed here, because closing the path draws the left
    // edge to the first node at (0, 0).
    if (sideEdge && ry != 0 && m_topLeft)
        edgeNode(QPointF(0, ry));
    // The last arc closes the outline, so its end is written into the first node instead of being
    // appended; a new node would duplicate the start.
    if (rx != 0 && m_topLeft) {
        QPointF curve[12];
        arcToCurve(rx, ry, 180, -90, nodes.back().point, curve);
        nodes.back().control2 = curve[0];
        nodes.back().hasControl2 = true;
        nodes.front().control1 = curve[1];
        nodes.front().hasControl1 = true;
        nodes.front().point = curve[2];
    }

    const int count = int(nodes.size());
    createPoints(count);
    PathSubpath* points = m_subpaths.first();
    // Moves the box's middle to the origin: in a 100 by 60 box, (0, 0) becomes (-50, -30).
    const QPointF offset(-w / 2, -h / 2);
    for (int i = 0; i < count; ++i) {
        PathPoint* node = points->at(i);
        const NodeSpec& spec = nodes[size_t(i)];
        node->setPoint(spec.point + offset);
        // Nodes are reused between rebuilds, so control points and subpath flags left from an
        // earlier outline must be removed where they no longer apply.
        if (spec.hasControl1)
            node->setControlPoint1(spec.control1 + offset);
        else
            node->removeControlPoint1();
        if (spec.hasControl2)
            node->setControlPoint2(spec.control2 + offset);
        else
            node->removeControlPoint2();
        node->unsetProperty(PathPoint::SubpathStart);
        node->unsetProperty(PathPoint::SubpathEnd);
        node->unsetProperty(PathPoint::SubpathClosed);
    }
    points->first()->setProperty(PathPoint::SubpathStart);
    points->first()->setProperty(PathPoint::SubpathClosed);
    points->last()->setProperty(PathPoint::SubpathEnd);
    points->last()->setProperty(PathPoint::SubpathClosed);
    updateHandles();
}

void RectangleShape::updateHandles()
{
    const QSizeF s = size();
    const qreal w = s.width();
    const qreal h = s.height();
    // Handle 0 sits at the centre of the top-right corner's ellipse. In a 100 by 100 box with both
    // radii at 50 % that is (50 - 25, -50 + 25) = (25, -25).
    setHandles({QPointF(w / 2 - m_cornerRadiusX * w / 200, -h / 2 + m_cornerRadiusY * h / 200),
                QPointF(w / 2, -h / 2)});
}

void RectangleShape::moveHandleAction(int handleId, const QPointF& point, Qt::KeyboardModifiers)
{
    if (handleId == 1)
        return;
    const QSizeF s = size();
    const qreal w = s.width();
    const qreal h = s.height();
    const qreal hw = w / 2;
    const qreal hh = h / 2;
    // A flat box has no rounding to drag: the percentages would divide by zero.
    if (!(hw > 0 && hh > 0)) {
        updateHandles();
        return;
    }
    if (handleId == 0) {
        // Shifts the point from centred to box coordinates, rounded to whole units.
        QPoint q = QTransform::fromTranslate(hw, hh).map(QPoint(qRound(point.x()), qRound(point.y())));
        qreal r;
        // The drag follows the shorter half side, which limits the radius, and one length r sets
        // both percentages, so the corner stays circular. In a 200 by 100 box, q.y() = 20 gives r
        // = 20, hence 20 % across and 40 % down, and both work out to 20 units again.
        if (hh > hw) {
            if (q.x() < hw)
                q.setX(int(hw));
            else if (q.x() > w)
                q.setX(int(w));
            r = w - q.x();
        } else {
            if (q.y() < 0)
                q.setY(0);
            else if (q.y() > hh)
                q.setY(int(hh));
            r = q.y();
        }
        m_cornerRadiusX = r / hw * 100;
        m_cornerRadiusY = r / hh * 100;
    }
    // The smaller percentage may not exceed the ratio of the short side to the long one: 50 for a
    // 200 by 100 box. The cap of 99 below keeps a short piece of every edge, so a drag never
    // reaches the case where edge nodes drop out.
    const qreal ratio = h > w ? w / h : h / w;
    const int limit = qRound(ratio * 100);
    if (m_cornerRadiusY > m_cornerRadiusX)
        m_cornerRadiusX = qMin(m_cornerRadiusX, qreal(limit));
    else
        m_cornerRadiusY = qMin(m_cornerRadiusY, qreal(limit));
    m_cornerRadiusX = qMin(m_cornerRadiusX, qreal(99));
    m_cornerRadiusY = qMin(m_cornerRadiusY, qreal(99));
    updateHandles();
}

void RectangleShape::paintHandles(QPainter& painter, int handleRadius)
{
    const QSizeF s = size();
    // The red guide line needs its own pen; the caller's pen is put back before the base class
    // paints the handles.
    const QPen pen = painter.pen();
    painter.setPen(QColor(Qt::red));
    painter.drawLine(QPointF(s.width() / 2, -s.height() / 2), handlePosition(0));
    painter.setPen(pen);
    ParameterShape::paintHandles(painter, handleRadius);
}

void RectangleShape::paintHandle(QPainter& painter, int handleId, int handleRadius)
{
    ParameterShape::paintHandle(painter, handleId, handleRadius);
}

} // namespace KStudio
