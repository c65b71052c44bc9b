#pragma once
// The record behind a PathSegment: its two nodes and the segment that holds it, with the
// evaluation helpers its operations share.

#include "libkinetstudio/shapes/PathSegment.h"

namespace KStudio {

class PathSegment::Private {
public:
    Private(PathSegment* owner, PathPoint* first, PathPoint* second) : first(first), second(second), owner(owner) {}

    // De Casteljau at t: p1, p2 the inner controls of the part [0, t] (a quadratic writes only
    // p2), p the point at t, p3, p4 the inner controls of [t, 1] (a quadratic writes only p3).
    void deCasteljau(qreal t, QPointF* p1, QPointF* p2, QPointF* p, QPointF* p3, QPointF* p4) const;
    qreal chordLength() const;
    // Parameters where dx/dt or dy/dt is 0, unfiltered.
    QList<qreal> extrema() const;
    // Crossings of the x axis.
    QList<qreal> roots() const;
    qreal distanceFromChord(const QPointF& point) const;
    QList<QPointF> linesIntersection(const PathSegment& other) const;

    // Whether every control point is finite.
    bool isFinite() const;
    // budget: pieces still allowed; each subdivision spends one.
    qreal length(qreal error, int depth, int* budget) const;
    QList<qreal> roots(int depth, int* budget) const;
    QList<QPointF> intersections(const PathSegment& other, int depth, int* budget) const;

    PathPoint* first;
    PathPoint* second;
    PathSegment* owner;
};

} // namespace KStudio
