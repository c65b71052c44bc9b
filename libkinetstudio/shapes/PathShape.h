#pragma once
// The vector path of the studio: an ordered list of subpaths, each an ordered list of nodes that
// the shape owns. It is built from drawing commands (move, line, curve, arc, close), gives its
// outline as a QPainterPath (built under the canvas lock, so no outline is read while the engine
// renders the canvas), its stroked outline and bounding box, answers hit tests and node and
// segment queries, and is edited structurally (insert, remove, break, join, open, close,
// reverse, combine, separate) with its subpath flags kept valid. Node pointers keep their
// identity across edits. User-interface thread only, apart from outline() under the lock.

#include "libkinetstudio/shapes/BaseShape.h"
#include "libkinetstudio/shapes/Marker.h"
#include "libkinetstudio/shapes/PathPoint.h"

#include <QList>
#include <QPolygonF>

class QPen;

namespace KStudio {

class PathSegment;
class PathShapePrivate;

using PathSubpath = QList<PathPoint*>;
using PathSubpathList = QList<PathSubpath*>;

class PathShape : public BaseShape {
public:
    PathShape();
    ~PathShape() override;

    void paint(QPainter& painter) override;
    QSizeF size() const override;
    void setSize(const QSizeF& size) override;
    QRectF boundingRect() const override;
    QPainterPath outline() const override;

    // Node handles of every node, active mode.
    virtual void paintPoints(QPainter& painter, int handleRadius);
    // documentPoint in document coordinates.
    virtual bool hitTest(const QPointF& documentPoint) const;
    virtual QPointF normalize();
    virtual QString pathShapeId() const;

    // Deletes every node and subpath.
    void clear();

    // Building; new nodes belong to this shape.
    PathPoint* moveTo(const QPointF& point);
    PathPoint* lineTo(const QPointF& point);
    PathPoint* curveTo(const QPointF& control1, const QPointF& control2, const QPointF& point);
    // A quadratic segment with one control point.
    PathPoint* curveTo(const QPointF& control, const QPointF& point);
    // Angles in degrees, counter-clockwise on screen; returns the last node added, or the arc's
    // start node when none was.
    PathPoint* arcTo(double rx, double ry, double startAngle, double sweepAngle);
    // Writes up to 12 points (triples of control, control, end) into out; returns how many.
    int arcToCurve(double rx, double ry, double startAngle, double sweepAngle, const QPointF& start,
                   QPointF* out) const;
    // Closes the last subpath.
    void close();
    // Closes the last subpath, merging its last node into its first when they coincide.
    void closeMerge();

    // A copy of the list; the subpaths and nodes stay the shape's own.
    PathSubpathList subpaths() const;
    int subpathCount() const;
    int pointCount() const;
    int subpathPointCount(int subpathIndex) const;
    PathPoint* pointByIndex(const PathPointIndex& index) const;
    PathPointIndex pathPointIndex(const PathPoint* point) const;
    bool isClosedSubpath(int subpathIndex) const;

    // The pure scale about the shape-coordinate origin from size() to newSize.
    QTransform resizeMatrix(const QSizeF& newSize) const;
    QPainterPath pathStroke(const QPen& pen) const;

    Qt::FillRule fillRule() const;
    void setFillRule(Qt::FillRule fillRule);

    QList<PathPoint*> pointsAt(const QRectF& rect) const;
    QList<PathPoint*> pointsAt(const QPolygonF& polygon) const;

    bool isKinetPath() const;
    void setKinetPath(bool kinetPath);

    static PathShape* createShapeFromPainterPath(const QPainterPath& path);
    // Appends path's subpaths after the existing ones.
    void setShapeFromPainterPath(const QPainterPath& path);

    // Editing; none of these notifies.
    bool insertPoint(PathPoint* point, const PathPointIndex& at);
    PathPoint* removePoint(const PathPointIndex& at);
    bool breakAfter(const PathPointIndex& at);
    bool join(int subpathIndex);
    bool moveSubpath(int from, int to);
    PathPointIndex openSubpath(const PathPointIndex& at);
    PathPointIndex closeSubpath(const PathPointIndex& at);
    bool reverseSubpath(int subpathIndex);
    PathSubpath* removeSubpath(int subpathIndex);
    bool addSubpath(PathSubpath* subpath, int at);
    bool combine(PathShape* other);
    bool separate(QList<PathShape*>& out);

    // Segments.
    PathSegment segmentByIndex(const PathPointIndex& index) const;
    QList<PathSegment> segmentsAt(const QRectF& rect) const;
    // Path text of M, L, C and Z commands with every point mapped by matrix.
    QString toString(const QTransform& matrix = QTransform()) const;

    // Arrow-head markers at the open ends of the first subpath.
    void setMarker(Marker* marker, MarkerData::MarkerPosition position);
    void setMarker(const MarkerData& data);
    Marker* marker(MarkerData::MarkerPosition position) const;
    MarkerData markerData(MarkerData::MarkerPosition position) const;

    PathShapePrivate* pathPrivate() const { return d; }

protected:
    // A derived shape hands its own private data, which the path shape owns from then on.
    explicit PathShape(PathShapePrivate& data);

    PathSubpathList m_subpaths;

private:
    PathSubpath* subpath(int index) const;
    void updateLast(PathPoint** lastPoint);
    void closeSubpathOf(PathSubpath* subpath);
    void closeMergeOf(PathSubpath* subpath);
    QPainterPath buildOutline() const;

    PathShapePrivate* d;
    bool m_kinetPath = false;
};

class PathShapePrivate {
public:
    explicit PathShapePrivate(PathShape* owner);
    virtual ~PathShapePrivate();

    // The square of side 2r centred on point, in which parametric shapes draw handles.
    static QRectF handleRect(const QPointF& point, qreal radius);
    // One letter per node and per closing: 'c' for each subpath's first node, then the node
    // types; after a closed subpath's last node the first node's type once more.
    QString nodeTypes() const;

    int fillRule = Qt::OddEvenFill;
    PathShape* owner;
    MarkerData startMarker{MarkerData::MarkerStart};
    MarkerData endMarker{MarkerData::MarkerEnd};
};

} // namespace KStudio
