/*
 * Stores one path node and keeps its flags consistent with its control points. Setters write raw
 * values, while the activity getters filter them through the subpath flags, and the other methods
 * use those filtered answers to decide whether a node can be smooth, how large it is and what is
 * painted. Many changes are reported to the parent shape through notify(), but the single-flag and
 * raw-activity setters, setParent() and reverse() report nothing, so their caller has to.
 */
#include "libkinetstudio/shapes/PathPoint.h"

#include "libkinetstudio/shapes/PathShape.h"

#include <QLineF>
#include <QPainter>
#include <QTransform>
#include <QtMath>

namespace KStudio {

struct PathPoint::Private {
    // Not owned: copying a node copies this pointer, and the destructor leaves the shape alone.
    PathShape* parent = nullptr;
    QPointF point;
    QPointF controlPoint1;
    QPointF controlPoint2;
    PathPoint::PointProperties properties = PathPoint::Plain;
    // Raw activity, kept even while the subpath flags hide it.
    bool activeControlPoint1 = false;
    bool activeControlPoint2 = false;
};

namespace {

// The tolerance is absolute, not relative to the size of the coordinates. A NaN coordinate makes
// two points unequal, even to themselves.
bool fuzzyEqual(const QPointF& a, const QPointF& b)
{
    return qAbs(a.x() - b.x()) <= 1e-12 && qAbs(a.y() - b.y()) <= 1e-12;
}

// Turns away Plain and combined values such as 17, so the two callers deal with one flag at a
// time.
bool isSingleFlag(PathPoint::PointProperty p)
{
    return p == PathPoint::SubpathStart || p == PathPoint::SubpathEnd || p == PathPoint::SubpathClosed ||
           p == PathPoint::Smooth || p == PathPoint::Symmetric;
}

} // namespace

PathPoint::PathPoint() : d(new Private) {}

PathPoint::PathPoint(PathShape* parent, const QPointF& point, PointProperties properties) : d(new Private)
{
    d->parent = parent;
    d->point = point;
    // Both control points start on the node and inactive, so their positions are defined before
    // one is set.
    d->controlPoint1 = point;
    d->controlPoint2 = point;
    d->properties = properties;
}

PathPoint::PathPoint(const PathPoint& other) : d(new Private(*other.d)) {}

PathPoint& PathPoint::operator=(const PathPoint& other)
{
    if (this != &other)
        *d = *other.d;
    return *this;
}

PathPoint::~PathPoint()
{
    delete d;
}

// The parent is left out, so nodes of different shapes can be equal.
bool PathPoint::operator==(const PathPoint& other) const
{
    return fuzzyEqual(d->point, other.d->point) && fuzzyEqual(d->controlPoint1, other.d->controlPoint1) &&
           fuzzyEqual(d->controlPoint2, other.d->controlPoint2) && d->properties == other.d->properties &&
           d->activeControlPoint1 == other.d->activeControlPoint1 &&
           d->activeControlPoint2 == other.d->activeControlPoint2;
}

QPointF PathPoint::point() const
{
    return d->point;
}

QPointF PathPoint::controlPoint1() const
{
    return d->controlPoint1;
}

QPointF PathPoint::controlPoint2() const
{
    return d->controlPoint2;
}

PathPoint::PointProperties PathPoint::properties() const
{
    return d->properties;
}

PathShape* PathPoint::parent() const
{
    return d->parent;
}

bool PathPoint::activeControlPoint1() const
{
    // Only the answer is changed, not the raw flag: a control point hidden at an open start shows
    // again once the subpath is closed.
    if ((d->properties & SubpathStart) && !(d->properties & SubpathClosed))
        return false;
    return d->activeControlPoint1;
}

bool PathPoint::activeControlPoint2() const
{
    if ((d->properties & SubpathEnd) && !(d->properties & SubpathClosed))
        return false;
    return d->activeControlPoint2;
}

void PathPoint::notify()
{
    if (d->parent)
        d->parent->notifyChanged();
}

void PathPoint::setPoint(const QPointF& point)
{
    d->point = point;
    notify();
}

void PathPoint::setControlPoint1(const QPointF& point)
{
    // A refused value leaves position and activity as they were and sends no notice.
    if (qIsNaN(point.x()) || qIsNaN(point.y()))
        return;
    d->controlPoint1 = point;
    d->activeControlPoint1 = true;
    notify();
}

void PathPoint::setControlPoint2(const QPointF& point)
{
    if (qIsNaN(point.x()) || qIsNaN(point.y()))
        return;
    d->controlPoint2 = point;
    d->activeControlPoint2 = true;
    notify();
}

void PathPoint::removeControlPoint1()
{
    d->activeControlPoint1 = false;
    // Both flags describe a relation between two control points, so neither can stay once one is
    // gone.
    d->properties &= ~(Smooth | Symmetric);
    notify();
}

void PathPoint::removeControlPoint2()
{
    d->activeControlPoint2 = false;
    d->properties &= ~(Smooth | Symmetric);
    notify();
}

void PathPoint::setActiveControlPoint1(bool active)
{
    d->activeControlPoint1 = active;
}

void PathPoint::setActiveControlPoint2(bool active)
{
    d->activeControlPoint2 = active;
}

void PathPoint::setProperties(PointProperties properties)
{
    d->properties = properties;
    // This comes first because the activity test below depends on the closed flag. A node that
    // neither starts nor ends a subpath cannot carry it.
    if (!(d->properties & SubpathStart) && !(d->properties & SubpathEnd))
        d->properties &= ~SubpathClosed;
    if (!activeControlPoint1() || !activeControlPoint2())
        d->properties &= ~(Smooth | Symmetric);
    notify();
}

void PathPoint::setProperty(PointProperty property)
{
    if (!isSingleFlag(property))
        return;
    // Smooth and Symmetric exclude each other, and the one set last wins.
    if (property == Smooth)
        d->properties &= ~Symmetric;
    else if (property == Symmetric)
        d->properties &= ~Smooth;
    d->properties |= property;
    // A new position flag can also hide a control point: a smooth node (16) given SubpathStart
    // becomes 17, its incoming side is now inactive, and 1 remains.
    if (!activeControlPoint1() || !activeControlPoint2())
        d->properties &= ~(Smooth | Symmetric);
}

void PathPoint::unsetProperty(PointProperty property)
{
    if (!isSingleFlag(property))
        return;
    // The tests use the flags as they were on entry; the property itself is cleared at the end.
    const PointProperties p = d->properties;
    switch (property) {
    case SubpathStart:
        // The closed flag goes only if no other end flag holds it: Start and Closed (9) becomes 0,
        // but Start, End and Closed (11) becomes 10.
        if ((p & SubpathStart) && !(p & SubpathEnd))
            d->properties &= ~SubpathClosed;
        break;
    case SubpathEnd:
        if ((p & SubpathEnd) && !(p & SubpathStart))
            d->properties &= ~SubpathClosed;
        break;
    case SubpathClosed:
        // Opening the subpath hides one side of its start or end node, so that node can no longer
        // be smooth.
        if ((p & SubpathStart) || (p & SubpathEnd))
            d->properties &= ~(Smooth | Symmetric);
        break;
    default:
        break;
    }
    d->properties &= ~PointProperties(property);
}

void PathPoint::setParent(PathShape* parent)
{
    d->parent = parent;
}

void PathPoint::map(const QTransform& matrix)
{
    // Inactive control points are mapped too, so they keep their place relative to the node.
    d->point = matrix.map(d->point);
    d->controlPoint1 = matrix.map(d->controlPoint1);
    d->controlPoint2 = matrix.map(d->controlPoint2);
    notify();
}

void PathPoint::reverse()
{
    qSwap(d->controlPoint1, d->controlPoint2);
    qSwap(d->activeControlPoint1, d->activeControlPoint2);
    d->properties &= (SubpathStart | SubpathEnd | SubpathClosed | Smooth | Symmetric);
}

QRectF PathPoint::boundingRect(bool nodeOnly) const
{
    // A node alone counts as a rectangle of 1 by 1, so the result is never empty before it is
    // mapped.
    QRectF rect(d->point, QSizeF(1, 1));
    if (!nodeOnly) {
        // Two corners in arbitrary order can give a negative size, which normalized() repairs
        // before the union.
        if (activeControlPoint1())
            rect = rect.united(QRectF(d->point, d->controlPoint1).normalized());
        if (activeControlPoint2())
            rect = rect.united(QRectF(d->point, d->controlPoint2).normalized());
    }
    if (d->parent)
        return d->parent->shapeToDocument(rect);
    return rect;
}

bool PathPoint::isSmooth(PathPoint* previous, PathPoint* next) const
{
    // t1 is the direction arriving at the node and t2 the one leaving it. Where the node has no
    // control point of its own on a side, the neighbour's nearest control point or position gives
    // the direction.
    QPointF t1;
    if (activeControlPoint1()) {
        t1 = d->point - d->controlPoint1;
    } else {
        if (!previous)
            return false;
        t1 = previous->activeControlPoint2() ? d->point - previous->controlPoint2() : d->point - previous->point();
    }
    QPointF t2;
    if (activeControlPoint2()) {
        t2 = d->controlPoint2 - d->point;
    } else {
        if (!next)
            return false;
        t2 = next->activeControlPoint1() ? next->controlPoint1() - d->point : next->point() - d->point;
    }
    const qreal l1 = std::sqrt(t1.x() * t1.x() + t1.y() * t1.y());
    const qreal l2 = std::sqrt(t2.x() * t2.x() + t2.y() * t2.y());
    // A zero-length side has no direction and counts as smooth. The 1 is added because
    // qFuzzyCompare() does not work against 0.
    if (qFuzzyCompare(l1 + 1, 1.0) || qFuzzyCompare(l2 + 1, 1.0))
        return true;
    t1 /= l1;
    t2 /= l2;
    // The dot product of unit vectors is 1 only for equal directions: (10, 0) followed by (10, 0)
    // is smooth, followed by (0, 10) it gives 0.
    return qFuzzyCompare(t1.x() * t2.x() + t1.y() * t2.y(), 1.0);
}

void PathPoint::paint(QPainter& painter, int handleRadius, PointTypes types, bool active)
{
    // With active false, inactive control points are drawn as well.
    const bool drawControl1 = (types & ControlPoint1) && (!active || activeControlPoint1());
    const bool drawControl2 = (types & ControlPoint2) && (!active || activeControlPoint2());

    if (drawControl2)
        painter.drawLine(QLineF(d->point, d->controlPoint2));
    if (drawControl1)
        painter.drawLine(QLineF(d->point, d->controlPoint1));

    const QRectF handle(-handleRadius, -handleRadius, 2 * handleRadius, 2 * handleRadius);
    // The lines above use the painter's transform. The handles are drawn in device coordinates, so
    // their size does not follow the zoom, and the transform is put back at the end.
    const QTransform world = painter.worldTransform();
    painter.setWorldTransform(QTransform());

    if (types & Node) {
        if (d->parent && d->parent->isKinetPath())
            paintArrow(painter, handleRadius, world.map(d->point));
        else
            painter.drawEllipse(handle.translated(world.map(d->point)));
    }
    if (drawControl2)
        painter.drawEllipse(handle.translated(world.map(d->controlPoint2)));
    if (drawControl1)
        painter.drawEllipse(handle.translated(world.map(d->controlPoint1)));

    painter.setWorldTransform(world);
}

bool PathPointData::operator<(const PathPointData& other) const
{
    // Built-in < on unrelated pointers has no guaranteed order, so the addresses are compared as
    // integers.
    const quintptr a = reinterpret_cast<quintptr>(shape);
    const quintptr b = reinterpret_cast<quintptr>(other.shape);
    if (a != b)
        return a < b;
    if (index.first != other.index.first)
        return index.first < other.index.first;
    return index.second < other.index.second;
}

} // namespace KStudio
