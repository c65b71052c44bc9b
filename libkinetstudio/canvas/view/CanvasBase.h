#pragma once
// The canvas as the editing tools, their drag strategies and snapping see it. It owns the
// canvas's guide lines and snap guide, keeps the records through which the path tool reports the
// nodes it inserted and removed (so that the tracker repeats the edit on keyframe geometry), and
// declares what the host canvas supplies: grid, handle sizes, repaint, cursor, view converter and
// shape lists. The studio canvas view's view manager is the one host. User-interface thread only.

#include "libkinetstudio/shapes/PathPoint.h"

#include <QList>
#include <QPair>
#include <QPoint>
#include <QPointF>
#include <QRectF>

class QCursor;

namespace KStudio {

class BaseShape;
class GuidesData;
class PathShape;
class SnapGuide;
class ViewConverter;

class CanvasBase {
public:
    CanvasBase();
    virtual ~CanvasBase();
    CanvasBase(const CanvasBase&) = delete;
    CanvasBase& operator=(const CanvasBase&) = delete;

    virtual void gridSize(qreal* x, qreal* y) const = 0;
    virtual bool snapToGrid() const = 0;
    virtual int handleRadius() const = 0;
    virtual void setHandleRadius(int radius) = 0;
    virtual int grabSensitivity() const = 0;
    virtual void setGrabSensitivity(int grabSensitivity) = 0;
    virtual void addShape(PathShape* shape) = 0;
    virtual void updateCanvas(const QRectF& rect) = 0;
    virtual void setCursor(const QCursor& cursor) = 0;
    virtual const ViewConverter* viewConverter() const = 0;
    // The view point less the document offset, converted into document coordinates.
    virtual QPointF viewToDocument(const QPointF& viewPoint) const;
    virtual QPoint documentOffset() const;
    virtual GuidesData* guidesData();
    virtual QList<BaseShape*> shapes() = 0;
    virtual QList<BaseShape*> shapesAt(const QRectF& rect, bool omitHiddenShapes) = 0;
    // Replaces the inserted-point record by this one entry.
    virtual void insertedPoint(PathPointIndex index, qreal t);
    // Replaces the removed-points record.
    virtual void removedPoints(const QList<PathPointIndex>& indexes);
    // Replaces the removed-subpaths record: the subpath numbers removed whole by the last delete,
    // in the order they were removed (highest first).
    virtual void removedSubpaths(const QList<int>& subpaths);

    // Whether guides are shown, dynamic guides are on and snapping is on (the host's switches).
    virtual bool isShowGuides() const = 0;
    virtual bool isDynamicGuides() const = 0;
    virtual bool isSnap() const = 0;

    // The records themselves; their readers clear them after use.
    QList<QPair<PathPointIndex, qreal>>& insertedPoint();
    QList<PathPointIndex>& removedPoints();
    QList<int>& removedSubpaths();

    SnapGuide* snapGuide() const;

    // How each canvas gets its snap guide, which lives with the snapping above the canvas base:
    // the snapping registers its maker when the library loads.
    struct SnapGuideMaker {
        SnapGuide* (*make)(CanvasBase* canvas) = nullptr;
        void (*destroy)(SnapGuide* guide) = nullptr;
    };
    static void setSnapGuideMaker(const SnapGuideMaker& maker);

private:
    struct Private;
    Private* d;
};

} // namespace KStudio
