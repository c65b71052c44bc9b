/*
 * Keeps the state common to canvases behind a private struct: the guide lines, an optional snap
 * guide and three records of path edits. The snap guide comes from a process-wide pair of function
 * pointers, used in the constructor to make it and in the destructor to release it, so the pair
 * must be registered before a canvas is built. Path edits are written through setters that replace
 * a record whole and read through getters of the same name that return it by mutable reference.
 */
#include "libkinetstudio/canvas/view/CanvasBase.h"

#include "libkinetstudio/canvas/view/GuidesData.h"
#include "libkinetstudio/canvas/view/ViewConverter.h"

namespace KStudio {

namespace {
// Set while the library loads, before any canvas exists.
CanvasBase::SnapGuideMaker& snapGuideMaker()
{
    // A function-local static is built on first use, so registering from another file's static
    // initialiser works in whatever order those initialisers run.
    static CanvasBase::SnapGuideMaker maker;
    return maker;
}
} // namespace

struct CanvasBase::Private {
    GuidesData* guides = nullptr;
    SnapGuide* snapGuide = nullptr;
    QList<PathPointIndex> removedPoints;
    QList<QPair<PathPointIndex, qreal>> insertedPoint;
    QList<int> removedSubpaths;
};

CanvasBase::CanvasBase() : d(new Private)
{
    d->guides = new GuidesData;
    // With no maker registered the snap guide stays null, and snapGuide() returns null. The maker
    // receives a canvas whose derived part is not built yet, so it may store the pointer but must
    // not call the pure virtual methods.
    if (snapGuideMaker().make)
        d->snapGuide = snapGuideMaker().make(this);
}

CanvasBase::~CanvasBase()
{
    if (d->snapGuide && snapGuideMaker().destroy)
        snapGuideMaker().destroy(d->snapGuide);
    delete d->guides;
    delete d;
}

QPointF CanvasBase::viewToDocument(const QPointF& viewPoint) const
{
    // With an offset of (10, 0) and a zoom of 2, the view point (110, 50) becomes (100, 50) and
    // then (50, 25).
    const QPoint offset = documentOffset();
    return viewConverter()->viewToDocument(QPointF(viewPoint.x() - offset.x(), viewPoint.y() - offset.y()));
}

QPoint CanvasBase::documentOffset() const
{
    return QPoint(0, 0);
}

GuidesData* CanvasBase::guidesData()
{
    return d->guides;
}

void CanvasBase::insertedPoint(PathPointIndex index, qreal t)
{
    d->insertedPoint.clear();
    d->insertedPoint.append(qMakePair(index, t));
}

void CanvasBase::removedPoints(const QList<PathPointIndex>& indexes)
{
    d->removedPoints = indexes;
}

void CanvasBase::removedSubpaths(const QList<int>& subpaths)
{
    d->removedSubpaths = subpaths;
}

QList<QPair<PathPointIndex, qreal>>& CanvasBase::insertedPoint()
{
    return d->insertedPoint;
}

QList<PathPointIndex>& CanvasBase::removedPoints()
{
    return d->removedPoints;
}

QList<int>& CanvasBase::removedSubpaths()
{
    return d->removedSubpaths;
}

SnapGuide* CanvasBase::snapGuide() const
{
    return d->snapGuide;
}

void CanvasBase::setSnapGuideMaker(const SnapGuideMaker& maker)
{
    snapGuideMaker() = maker;
}

} // namespace KStudio
