/*
 * Stores a path as a list of subpaths, each a list of nodes owned by the shape, and converts it to
 * and from Qt painter paths. The building calls work on the last subpath and record its start, end
 * and closure as flags on the nodes, with each curve's control points shared between its two end
 * nodes. The outline is derived from these flags and control points whenever it is requested, and
 * painting, size and hit tests use it. Nodes are kept in shape coordinates; the bounding box and
 * the hit test apply the absolute transformation. Node pointers handed out stay valid only until
 * the shape removes or clears those nodes.
 */
#include "libkinetstudio/shapes/PathShape.h"

#include "libkinetstudio/shapes/CanvasLock.h"
#include "libkinetstudio/shapes/PathSegment.h"
#include "libkinetstudio/shapes/ShapeStroke.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>
#include <QtMath>

#include <cmath>

namespace KStudio {

namespace {

// The tolerance is absolute and tiny: points 1e-9 apart are different, and for coordinates above
// 8192 neighbouring doubles are already further apart than this, so only equal values match.
bool fuzzyEqual(const QPointF& a, const QPointF& b)
{
    return qAbs(a.x() - b.x()) <= 1e-12 && qAbs(a.y() - b.y()) <= 1e-12;
}

} // namespace

// --- private data ---------------------------------------------------------------------------

PathShapePrivate::PathShapePrivate(PathShape* owner) : owner(owner) {}

PathShapePrivate::~PathShapePrivate() = default;

QRectF PathShapePrivate::handleRect(const QPointF& point, qreal radius)
{
    return QRectF(point.x() - radius, point.y() - radius, 2 * radius, 2 * radius);
}

// --- lifetime -------------------------------------------------------------------------------

PathShape::PathShape() : d(new PathShapePrivate(this)) {}

// Takes ownership of data, which the destructor deletes, so it must come from new and belong to
// one shape only.
PathShape::PathShape(PathShapePrivate& data) : d(&data)
{
    d->owner = this;
}

PathShape::~PathShape()
{
    clear();
    delete d;
}

// Frees the nodes before the list that holds them. Pointers obtained earlier from the building
// calls or queries dangle afterwards.
void PathShape::clear()
{
    for (PathSubpath* subpath : qAsConst(m_subpaths)) {
        qDeleteAll(*subpath);
        delete subpath;
    }
    m_subpaths.clear();
}

// --- building -------------------------------------------------------------------------------

PathPoint* PathShape::moveTo(const QPointF& point)
{
    // A lone node is both start and end of its subpath. The end flag moves on when a segment is
    // added.
    auto* node = new PathPoint(this, point, PathPoint::SubpathStart | PathPoint::SubpathEnd);
    auto* subpath = new PathSubpath;
    subpath->append(node);
    m_subpaths.append(subpath);
    return node;
}

// Prepares the node from which the next segment leaves and returns it through lastPoint. An open
// subpath just loses its end flag. Callers must make sure that there is a subpath and that it has
// a node.
void PathShape::updateLast(PathPoint** lastPoint)
{
    PathSubpath* last = m_subpaths.last();
    PathPoint* node = last->last();
    if ((node->properties() & PathPoint::SubpathEnd) && (node->properties() & PathPoint::SubpathClosed)) {
        // A closed subpath must not grow, so drawing goes on in a new subpath that begins with a
        // copy of the closed one's first node, the place where closing ended.
        auto* copy = new PathPoint(*last->first());
        copy->setProperties(PathPoint::Plain);
        auto* subpath = new PathSubpath;
        subpath->append(copy);
        m_subpaths.append(subpath);
        node = copy;
    } else {
        node->unsetProperty(PathPoint::SubpathEnd);
    }
    node->unsetProperty(PathPoint::SubpathClosed);
    *lastPoint = node;
}

PathPoint* PathShape::lineTo(const QPointF& point)
{
    // Without a preceding moveTo the path starts at the origin: lineTo((5,5)) on an empty shape
    // yields two nodes, (0,0) and (5,5).
    if (m_subpaths.isEmpty())
        moveTo(QPointF(0, 0));
    if (m_subpaths.last()->isEmpty()) {
        // A subpath emptied by removing its nodes starts again at this point.
        auto* node = new PathPoint(this, point, PathPoint::SubpathStart | PathPoint::SubpathEnd);
        m_subpaths.last()->append(node);
        return node;
    }
    PathPoint* last = nullptr;
    updateLast(&last);
    auto* node = new PathPoint(this, point, PathPoint::SubpathEnd);
    // The last subpath has to be looked up again, because updateLast may have added one.
    m_subpaths.last()->append(node);
    return node;
}

// The first control point is stored on the node the curve leaves, the second on the node it
// reaches. After a closed subpath the leaving node is the copy made by updateLast, so the closed
// contour keeps its shape.
PathPoint* PathShape::curveTo(const QPointF& control1, const QPointF& control2, const QPointF& point)
{
    if (m_subpaths.isEmpty())
        moveTo(QPointF(0, 0));
    // With no node to leave from there is no curve; only the end point is stored and the control
    // points are dropped.
    if (m_subpaths.last()->isEmpty())
        return lineTo(point);
    PathPoint* last = nullptr;
    updateLast(&last);
    last->setControlPoint2(control1);
    auto* node = new PathPoint(this, point, PathPoint::SubpathEnd);
    node->setControlPoint1(control2);
    m_subpaths.last()->append(node);
    return node;
}

PathPoint* PathShape::curveTo(const QPointF& control, const QPointF& point)
{
    if (m_subpaths.isEmpty())
        moveTo(QPointF(0, 0));
    if (m_subpaths.last()->isEmpty())
        return lineTo(point);
    PathPoint* last = nullptr;
    updateLast(&last);
    // A quadratic sets just the leaving node's control point. The new node has no active incoming
    // one, which is how buildOutline tells it from a cubic.
    last->setControlPoint2(control);
    auto* node = new PathPoint(this, point, PathPoint::SubpathEnd);
    m_subpaths.last()->append(node);
    return node;
}

PathPoint* PathShape::arcTo(double rx, double ry, double startAngle, double sweepAngle)
{
    if (m_subpaths.isEmpty())
        moveTo(QPointF(0, 0));
    if (m_subpaths.last()->isEmpty())
        lineTo(QPointF(0, 0));
    PathSubpath* last = m_subpaths.last();
    PathPoint* start = last->last();
    // After a closed subpath the curves start from a copy of its first node, so the arc must be
    // computed from that point too.
    if (start->properties() & PathPoint::SubpathClosed)
        start = last->first();
    // Room for four quarter arcs of three points each, the most arcToCurve writes.
    QPointF points[12];
    const int count = arcToCurve(rx, ry, startAngle, sweepAngle, start->point(), points);
    // A zero sweep produces no points, and the existing start node is returned.
    PathPoint* node = start;
    for (int i = 0; i + 2 < count; i += 3)
        node = curveTo(points[i], points[i + 1], points[i + 2]);
    return node;
}

// Angles are in degrees and grow counterclockwise on a y-down canvas. The start point is taken to
// lie at startAngle, which fixes the centre. With radii 10, start (10,0), angle 0 and sweep 90,
// the centre is (0,0) and out receives about (10,-5.52), (5.52,-10) and (0,-10).
int PathShape::arcToCurve(double rx, double ry, double startAngle, double sweepAngle, const QPointF& start,
                          QPointF* out) const
{
    if (sweepAngle == 0)
        return 0;
    // Must come before the part count, since it limits the output to 12 points. A sweep of 100
    // makes two parts of 50 degrees each.
    sweepAngle = qBound(-360.0, sweepAngle, 360.0);
    const int parts = int(std::ceil(qAbs(sweepAngle / 90.0)));
    const double partAngle = sweepAngle / parts;
    double a = startAngle * M_PI / 180.0;
    const QPointF centre = start - QPointF(rx * std::cos(a), -ry * std::sin(a));
    double b = a + partAngle * M_PI / 180.0;
    // Length of the control arms relative to the radii, about 0.5523 for a quarter turn. It is
    // negative for a negative sweep, which turns the arms the other way, and is the same for every
    // part.
    const double kappa = 4.0 / 3.0 * std::tan((b - a) / 4.0);
    QPointF s = start;
    int count = 0;
    for (int part = 0; part < parts; ++part) {
        out[count++] = s - QPointF(rx * kappa * std::sin(a), ry * kappa * std::cos(a));
        const QPointF e = centre + QPointF(rx * std::cos(b), -ry * std::sin(b));
        out[count++] = e + QPointF(rx * kappa * std::sin(b), ry * kappa * std::cos(b));
        out[count++] = e;
        a = b;
        s = e;
        b += partAngle * M_PI / 180.0;
    }
    return count;
}

// Closing adds no node: the last edge is implied between the last and the first node. Both are
// flagged because isClosedSubpath checks both.
void PathShape::closeSubpathOf(PathSubpath* subpath)
{
    if (subpath->isEmpty())
        return;
    subpath->last()->setProperty(PathPoint::SubpathClosed);
    subpath->first()->setProperty(PathPoint::SubpathClosed);
}

void PathShape::close()
{
    if (!m_subpaths.isEmpty())
        closeSubpathOf(m_subpaths.last());
}

// Closes a subpath whose last node may repeat the first. Nodes (0,0), (10,0), (10,10), (0,10),
// (0,0) become four; if the ends differ, this is a plain close.
void PathShape::closeMergeOf(PathSubpath* subpath)
{
    if (subpath->size() < 2)
        return;
    PathPoint* first = subpath->first();
    PathPoint* last = subpath->last();
    if (!fuzzyEqual(first->point(), last->point())) {
        closeSubpathOf(subpath);
        return;
    }
    first->setProperty(PathPoint::SubpathStart);
    first->setProperty(PathPoint::SubpathClosed);
    // The removed node's incoming control point shapes the final curve, so it has to move to the
    // first node before the deletion.
    if (last->activeControlPoint1())
        first->setControlPoint1(last->controlPoint1());
    delete subpath->takeLast();
    // The flags went with the deleted node. Its predecessor is now the end, and buildOutline needs
    // both flags there to draw the closing edge.
    subpath->last()->setProperty(PathPoint::SubpathEnd);
    subpath->last()->setProperty(PathPoint::SubpathClosed);
}

void PathShape::closeMerge()
{
    if (!m_subpaths.isEmpty())
        closeMergeOf(m_subpaths.last());
}

// --- queries --------------------------------------------------------------------------------

PathSubpath* PathShape::subpath(int index) const
{
    if (index < 0 || index >= m_subpaths.size())
        return nullptr;
    return m_subpaths.at(index);
}

// Copies only the outer list; the subpaths and nodes reached through it are still the shape's own.
PathSubpathList PathShape::subpaths() const
{
    return m_subpaths;
}

int PathShape::subpathCount() const
{
    return m_subpaths.size();
}

int PathShape::pointCount() const
{
    int count = 0;
    for (const PathSubpath* subpath : m_subpaths)
        count += subpath->size();
    return count;
}

// An unknown index gives -1, which keeps it apart from an empty subpath with 0.
int PathShape::subpathPointCount(int subpathIndex) const
{
    const PathSubpath* s = subpath(subpathIndex);
    return s ? s->size() : -1;
}

PathPoint* PathShape::pointByIndex(const PathPointIndex& index) const
{
    const PathSubpath* s = subpath(index.first);
    if (!s || index.second < 0 || index.second >= s->size())
        return nullptr;
    return s->at(index.second);
}

// Searches by address, not by position, so nodes at equal coordinates are told apart. The result
// (-1, -1) for a foreign node makes pointByIndex return null.
PathPointIndex PathShape::pathPointIndex(const PathPoint* point) const
{
    for (int i = 0; i < m_subpaths.size(); ++i) {
        const PathSubpath* s = m_subpaths.at(i);
        for (int j = 0; j < s->size(); ++j)
            if (s->at(j) == point)
                return PathPointIndex(i, j);
    }
    return PathPointIndex(-1, -1);
}

bool PathShape::isClosedSubpath(int subpathIndex) const
{
    const PathSubpath* s = subpath(subpathIndex);
    if (!s || s->isEmpty())
        return false;
    return (s->first()->properties() & PathPoint::SubpathClosed) && (s->last()->properties() & PathPoint::SubpathClosed);
}

QString PathShape::pathShapeId() const
{
    return QStringLiteral("KoPathShape");
}

bool PathShape::isKinetPath() const
{
    return m_kinetPath;
}

void PathShape::setKinetPath(bool kinetPath)
{
    m_kinetPath = kinetPath;
}

Qt::FillRule PathShape::fillRule() const
{
    return Qt::FillRule(d->fillRule);
}

void PathShape::setFillRule(Qt::FillRule fillRule)
{
    d->fillRule = fillRule;
}

// --- geometry -------------------------------------------------------------------------------

QPainterPath PathShape::outline() const
{
    // Lives until the return, so the whole walk over the nodes happens during its lifetime.
    CanvasLocker lock;
    return buildOutline();
}

QPainterPath PathShape::buildOutline() const
{
    QPainterPath path;
    for (const PathSubpath* subpath : m_subpaths) {
        if (subpath->isEmpty())
            continue;
        PathPoint* first = subpath->first();
        PathPoint* previous = first;
        // Whether the previous node has an active outgoing control point. Together with the
        // current node's incoming one it picks the segment type: both make a cubic, one a
        // quadratic, none a line.
        bool activeCP = false;
        for (PathPoint* node : *subpath) {
            const PathPoint::PointProperties flags = node->properties();
            if (node == first) {
                if (flags & PathPoint::SubpathStart)
                    path.moveTo(node->point());
            } else if (activeCP && node->activeControlPoint1()) {
                path.cubicTo(previous->controlPoint2(), node->controlPoint1(), node->point());
            } else if (activeCP || node->activeControlPoint1()) {
                path.quadTo(activeCP ? previous->controlPoint2() : node->controlPoint1(), node->point());
            } else {
                path.lineTo(node->point());
            }
            // The first node of a closed subpath carries the closed flag too; the end flag is what
            // restricts this to the last node. The closing curve uses the last node's outgoing and
            // the first node's incoming control point, and without either closeSubpath draws a
            // straight edge.
            if ((flags & PathPoint::SubpathEnd) && (flags & PathPoint::SubpathClosed)) {
                const bool out = node->activeControlPoint2();
                const bool in = first->activeControlPoint1();
                if (out && in)
                    path.cubicTo(node->controlPoint2(), first->controlPoint1(), first->point());
                else if (out || in)
                    path.quadTo(out ? node->controlPoint2() : first->controlPoint1(), first->point());
                path.closeSubpath();
            }
            activeCP = node->activeControlPoint2();
            previous = node;
        }
    }
    return path;
}

QSizeF PathShape::size() const
{
    return outline().boundingRect().size();
}

QTransform PathShape::resizeMatrix(const QSizeF& newSize) const
{
    QSizeF oldSize = size();
    if (oldSize.width() == 0)
        oldSize.setWidth(1e-6);
    if (oldSize.height() == 0)
        oldSize.setHeight(1e-6);
    // A target of 0 is replaced as well, so that the factor stays above 0 and the nodes do not
    // collapse for good.
    QSizeF target = newSize;
    if (target.width() == 0)
        target.setWidth(1e-6);
    if (target.height() == 0)
        target.setHeight(1e-6);
    return QTransform::fromScale(target.width() / oldSize.width(), target.height() / oldSize.height());
}

void PathShape::setSize(const QSizeF& newSize)
{
    // Must be computed before any node is mapped, because it measures the current outline.
    const QTransform matrix = resizeMatrix(newSize);
    BaseShape::setSize(newSize);
    for (PathSubpath* subpath : qAsConst(m_subpaths))
        for (PathPoint* node : qAsConst(*subpath))
            node->map(matrix);
}

QPointF PathShape::normalize()
{
    return QPointF(0, 0);
}

QRectF PathShape::boundingRect() const
{
    const QTransform matrix = absoluteTransformation();
    QPen pen;
    // The cast yields null both without a stroke and for another kind of stroke; the pen then
    // keeps Qt's default width.
    if (auto* lineStroke = dynamic_cast<ShapeStroke*>(stroke()))
        pen.setWidthF(lineStroke->lineWidth());
    QRectF box = matrix.map(pathStroke(pen)).boundingRect();
    if (stroke()) {
        Insets insets;
        stroke()->strokeInsets(this, insets);
        // Subtracting the mapped origin removes the translation, so the insets are only turned and
        // scaled.
        const QPointF origin = matrix.map(QPointF(0, 0));
        const QPointF tl = matrix.map(QPointF(-insets.left, -insets.top)) - origin;
        const QPointF br = matrix.map(QPointF(insets.right, insets.bottom)) - origin;
        // Rotation can swap the corners: insets of 2 under a quarter turn map to (2,-2) and
        // (-2,2), and sorting them restores -2 and 2 on each axis.
        const qreal dx1 = qMin(tl.x(), br.x());
        const qreal dy1 = qMin(tl.y(), br.y());
        const qreal dx2 = qMax(tl.x(), br.x());
        const qreal dy2 = qMax(tl.y(), br.y());
        box.adjust(dx1, dy1, dx2, dy2);
    }
    return box;
}

// --- painting and hit tests -----------------------------------------------------------------

void PathShape::paint(QPainter& painter)
{
    // The outline comes without the shape's fill rule, so it is set on this copy before drawing.
    QPainterPath path = outline();
    path.setFillRule(fillRule());
    painter.drawPath(path);
}

void PathShape::paintPoints(QPainter& painter, int handleRadius)
{
    for (PathSubpath* subpath : qAsConst(m_subpaths))
        for (PathPoint* node : qAsConst(*subpath))
            node->paint(painter, handleRadius, PathPoint::Node, true);
}

// A node is listed once if its point or one of its active control points is in the rectangle. The
// polygon version looks at node points only.
QList<PathPoint*> PathShape::pointsAt(const QRectF& rect) const
{
    QList<PathPoint*> result;
    for (const PathSubpath* subpath : m_subpaths) {
        for (PathPoint* node : *subpath) {
            if (rect.contains(node->point()) || (node->activeControlPoint1() && rect.contains(node->controlPoint1())) ||
                (node->activeControlPoint2() && rect.contains(node->controlPoint2())))
                result.append(node);
        }
    }
    return result;
}

QList<PathPoint*> PathShape::pointsAt(const QPolygonF& polygon) const
{
    QList<PathPoint*> result;
    for (const PathSubpath* subpath : m_subpaths)
        for (PathPoint* node : *subpath)
            if (polygon.containsPoint(node->point(), Qt::WindingFill))
                result.append(node);
    return result;
}

bool PathShape::hitTest(const QPointF& documentPoint) const
{
    // The test runs in shape coordinates, so the outline need not be transformed.
    const QPointF point = absoluteTransformation().inverted().map(documentPoint);
    const QPainterPath path = outline();
    // With a stroke the point grows to a rectangle of the insets, so a click just beside the
    // outline still hits.
    if (stroke()) {
        Insets insets;
        stroke()->strokeInsets(this, insets);
        const QRectF area(point.x() - insets.left, point.y() - insets.top, insets.left + insets.right,
                          insets.top + insets.bottom);
        if (path.intersects(area) || path.contains(area))
            return true;
    }
    return path.contains(point);
}

// --- conversion from Qt paths ---------------------------------------------------------------

PathShape* PathShape::createShapeFromPainterPath(const QPainterPath& path)
{
    auto* shape = new PathShape;
    shape->setShapeFromPainterPath(path);
    return shape;
}

void PathShape::setShapeFromPainterPath(const QPainterPath& path)
{
    // Qt paths have no close element: a closed contour arrives as one that ends at its starting
    // point, and no closed flag is set here.
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            moveTo(QPointF(e.x, e.y));
            break;
        case QPainterPath::LineToElement:
            lineTo(QPointF(e.x, e.y));
            break;
        case QPainterPath::CurveToElement:
            // Qt stores a cubic as three elements: this one is the first control point, the next
            // two are the second control point and the end. The loop later passes over those two
            // as data elements.
            if (i + 2 < count) {
                const QPainterPath::Element c2 = path.elementAt(i + 1);
                const QPainterPath::Element p = path.elementAt(i + 2);
                curveTo(QPointF(e.x, e.y), QPointF(c2.x, c2.y), QPointF(p.x, p.y));
            }
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    normalize();
}

} // namespace KStudio
