// The stroke outline of a path shape, with the arrow-head markers at the open ends of its first
// subpath, and the marker data the shape keeps for each end.

#include "libkinetstudio/shapes/PathShape.h"

#include "libkinetstudio/shapes/CanvasLock.h"
#include "libkinetstudio/shapes/PathSegment.h"

#include <QLineF>
#include <QPainterPathStroker>
#include <QPen>

#include <memory>

namespace KStudio {

namespace {

// The marker's path placed at tip, pointing away from base.
QPainterPath placedMarker(const QPainterPath& marker, const QRectF& box, const QPointF& base, const QPointF& tip)
{
    const qreal angle = QLineF(base, tip).angle();
    QTransform matrix;
    matrix.translate(tip.x(), tip.y());
    matrix.rotate(90 - angle);
    // The last call acts on the points first: the marker is centred on its axis, then turned, then
    // moved to the tip. With base (0, 0), tip (10, 0) and a box 4 wide, the marker point (2, 0)
    // lands on (10, 0) and (2, 3) on (7, 0), so the body lies back along the path.
    matrix.translate(-0.5 * box.width(), 0);
    return matrix.map(marker);
}

} // namespace

// Strokes the markers first, then the path shortened to end beneath them, and returns both as one
// outline. The shortening exists only during this call: the subpath's node list is swapped for the
// outline and then restored.
QPainterPath PathShape::pathStroke(const QPen& pen) const
{
    if (m_subpaths.isEmpty())
        return QPainterPath();

    QPainterPath result;
    QPainterPathStroker stroker;
    stroker.setWidth(0);
    stroker.setJoinStyle(Qt::MiterJoin);
    PathSubpath* first = m_subpaths.first();
    const int n = first->size();
    const bool closed = isClosedSubpath(0);
    const MarkerData startData = d->startMarker;
    const MarkerData endData = d->endMarker;

    // Replacement nodes (owned by the split segments below) for the nodes the markers shorten.
    PathPoint* replaceFirst = nullptr;
    PathPoint* replaceSecond = nullptr;
    PathPoint* replaceBeforeLast = nullptr;
    PathPoint* replaceLast = nullptr;
    // Declared at function level because the replacement nodes must stay alive until the outline
    // has been built from them.
    PathSegment startPart;
    PathSegment endPart;

    bool startApplied = false;
    if (startData.marker() && !closed) {
        const QPainterPath marker = startData.marker()->path(startData.width(pen.widthF()));
        const QRectF box = marker.boundingRect();
        const PathSegment segment = segmentByIndex(PathPointIndex(0, 0));
        if (segment.isValid()) {
            // The path is cut 0.7 of the marker's height along the segment, so its end is hidden
            // under the rest of the marker. A marker 10 high cuts 7 units off. The cut point also
            // gives the direction of the marker, whose tip stays on the original first node.
            const qreal t = segment.paramAtLength(0.7 * box.height(), 0.001);
            const QPair<PathSegment, PathSegment> parts = segment.splitAt(t);
            const QPointF tip = first->first()->point();
            const QPainterPath placed = placedMarker(marker, box, parts.first.second()->point(), tip);
            // The stroke covers only the marker's border; uniting it with the marker fills the
            // inside.
            result.addPath(stroker.createStroke(placed).united(placed));
            startPart = parts.second;
            startApplied = true;
            if (first->first()->properties() & PathPoint::SubpathStart)
                startPart.first()->setProperty(PathPoint::SubpathStart);
            replaceFirst = startPart.first();
            // When the subpath is a single segment with a marker at each end, the second node is
            // left to the end marker below, which cuts the same segment again.
            if (!(n == 2 && endData.marker())) {
                // The cut piece knows nothing of the next segment, so the second node's outgoing
                // handle is copied to its replacement; without it the next segment would change
                // its curve.
                if (n != 2 && segment.second()->activeControlPoint2())
                    startPart.second()->setControlPoint2(segment.second()->controlPoint2());
                replaceSecond = startPart.second();
            }
        }
    }

    if (endData.marker() && !closed) {
        const QPainterPath marker = endData.marker()->path(endData.width(pen.widthF()));
        const QRectF box = marker.boundingRect();
        // With two nodes, the second cut must start from what the first one left. On a segment 100
        // long with markers 10 high, 93 remain after the start cut, and the end cut at 93 - 7 = 86
        // leaves the stretch from 7 to 93.
        const PathSegment segment =
            (n == 2 && startApplied) ? startPart : segmentByIndex(PathPointIndex(0, n - 2));
        if (segment.isValid()) {
            const qreal t = segment.paramAtLength(segment.length(0.005) - 0.7 * box.height(), 0.001);
            const QPair<PathSegment, PathSegment> parts = segment.splitAt(t);
            const QPointF tip = first->last()->point();
            const QPainterPath placed = placedMarker(marker, box, parts.second.first()->point(), tip);
            result.addPath(stroker.createStroke(placed).united(placed));
            endPart = parts.first;
            if (n == 2) {
                // The first node has already been replaced by the start cut. The second cut
                // shortens the curve once more, so the new outgoing handle goes to that
                // replacement.
                if (startPart.isValid()) {
                    if (endPart.first()->activeControlPoint2())
                        startPart.first()->setControlPoint2(endPart.first()->controlPoint2());
                } else {
                    endPart.first()->setProperty(PathPoint::SubpathStart);
                    replaceFirst = endPart.first();
                }
            } else {
                // The mirror case of the start marker: the node before the last keeps its incoming
                // handle for the segment in front of it.
                if (segment.first()->activeControlPoint1())
                    endPart.first()->setControlPoint1(segment.first()->controlPoint1());
                replaceBeforeLast = endPart.first();
            }
            replaceLast = endPart.second();
        }
    }

    // From here on the stroker follows the pen. The markers were stroked before, so the dash
    // pattern and cap style apply to the path alone.
    stroker.setWidth(pen.widthF());
    stroker.setJoinStyle(pen.joinStyle());
    stroker.setMiterLimit(pen.miterLimit());
    stroker.setCapStyle(pen.capStyle());
    stroker.setDashOffset(pen.dashOffset());
    stroker.setDashPattern(pen.dashPattern());

    QPainterPath path;
    {
        // Held around the swap as well, so no other thread's outline sees the shortened path.
        CanvasLocker lock;
        const PathSubpath original = *first;
        // Null stands for a node that keeps its place, and the range check covers subpaths with
        // fewer than two nodes, where n - 2 is negative.
        auto put = [&](int index, PathPoint* node) {
            if (node && index >= 0 && index < first->size())
                (*first)[index] = node;
        };
        put(0, replaceFirst);
        put(1, replaceSecond);
        put(n - 2, replaceBeforeLast);
        put(n - 1, replaceLast);
        // outline() reads the shape's own node list, so the replacements must be in it now and the
        // original list must be back before the lock is released.
        path = outline();
        *first = original;
    }
    result.addPath(stroker.createStroke(path));
    // The path runs on beneath the markers, so the two overlap; with the odd-even rule, an area
    // covered twice would stay empty.
    result.setFillRule(Qt::WindingFill);
    return result;
}

// The default width is set only when this end has no marker yet; exchanging one marker for another
// keeps the width in use.
void PathShape::setMarker(Marker* marker, MarkerData::MarkerPosition position)
{
    MarkerData& data = position ? d->endMarker : d->startMarker;
    if (!data.marker())
        data.setWidth(8.50395174, 0);
    data.setMarker(marker);
}

// Replaces everything stored for one end, width included; the data's own position selects the end.
void PathShape::setMarker(const MarkerData& data)
{
    if (data.position())
        d->endMarker = data;
    else
        d->startMarker = data;
}

Marker* PathShape::marker(MarkerData::MarkerPosition position) const
{
    return position ? d->endMarker.marker() : d->startMarker.marker();
}

// Returns a copy, so a change to it takes effect only when it is passed back to setMarker.
MarkerData PathShape::markerData(MarkerData::MarkerPosition position) const
{
    return position ? d->endMarker : d->startMarker;
}

} // namespace KStudio
