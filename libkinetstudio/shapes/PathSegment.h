#pragma once
// The piece of a path between two nodes: a line, a quadratic or a cubic bezier depending on
// which of the two facing control points are active. A segment refers to nodes that belong to a
// shape and owns the nodes that have none (those it was built from coordinates, and those of
// every segment an operation returns). Parameters run from 0 at the first node to 1 at the
// second.
//
// Geometry with a non-finite coordinate ends in bounded time: lengths are not subdivided, roots
// and intersections are empty, and every recursion is capped (length at depth 24, the length
// bisection at 64 rounds, intersections and axis crossings at depth 48, the nearest-point root
// finder at depth 64, each search also by a step budget) without changing results for ordinary
// geometry.

#include <QList>
#include <QPair>
#include <QPointF>
#include <QRectF>

class QTransform;

namespace KStudio {

class PathPoint;

class PathSegment {
public:
    PathSegment(PathPoint* first = nullptr, PathPoint* second = nullptr);
    PathSegment(const QPointF& p0, const QPointF& p1);
    PathSegment(const QPointF& p0, const QPointF& c, const QPointF& p1);
    PathSegment(const QPointF& p0, const QPointF& c1, const QPointF& c2, const QPointF& p1);
    PathSegment(const PathSegment& other);
    PathSegment& operator=(const PathSegment& other);
    ~PathSegment();

    PathPoint* first() const;
    PathPoint* second() const;
    void setFirst(PathPoint* first);
    void setSecond(PathPoint* second);
    bool isValid() const;
    // -1 invalid, 1 line, 2 quadratic, 3 cubic.
    int degree() const;
    bool operator==(const PathSegment& other) const;

    // The end points with the active control points between them; empty for an invalid segment.
    QList<QPointF> controlPoints() const;
    QPointF pointAt(qreal t) const;
    QPair<PathSegment, PathSegment> splitAt(qreal t) const;
    bool isFlat(qreal tolerance = 0.01) const;
    QRectF controlPointRect() const;
    QRectF boundingRect() const;
    QList<QPointF> intersections(const PathSegment& other) const;
    QList<QPointF> convexHull() const;
    PathSegment mapped(const QTransform& matrix) const;
    PathSegment toCubic() const;
    qreal length(qreal error = 0.005) const;
    qreal lengthAt(qreal t, qreal error = 0.005) const;
    qreal paramAtLength(qreal length, qreal tolerance = 0.001) const;
    // The parameter nearest to point, or -1 for an invalid segment.
    qreal nearestPoint(const QPointF& point) const;
    // The quadratic through p0 and p1 that passes through p at parameter t (invalid unless
    // 0 < t < 1).
    static PathSegment interpolate(const QPointF& p0, const QPointF& p, const QPointF& p1, qreal t);

    class Private;

private:
    Private* d;
};

} // namespace KStudio
