// The path tool's point operations: insert, remove, break, join and the node types.

#include "libkinetstudio/shapes/PathSegment.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/canvas/view/CanvasBase.h"
#include "libkinetstudio/tools/path/PathTool.h"
#include "libkinetstudio/tools/path/PathToolHandle.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace KStudio {

namespace {

// The node before this one along the subpath, wrapping only when it is closed: with 4 nodes, index
// 0 gives 3 on a closed subpath and (-1, -1) on an open one. Callers test for first >= 0 before
// using the result.
PathPointIndex previousNeighbour(PathShape* shape, const PathPointIndex& index)
{
    const int n = shape->subpathPointCount(index.first);
    if (index.second > 0)
        return PathPointIndex(index.first, index.second - 1);
    if (index.second == 0 && shape->isClosedSubpath(index.first))
        return PathPointIndex(index.first, n - 1);
    return PathPointIndex(-1, -1);
}

// Mirrors previousNeighbour(): with 4 nodes, index 3 gives 0 on a closed subpath and (-1, -1) on
// an open one.
PathPointIndex nextNeighbour(PathShape* shape, const PathPointIndex& index)
{
    const int n = shape->subpathPointCount(index.first);
    if (index.second < n - 1)
        return PathPointIndex(index.first, index.second + 1);
    if (index.second == n - 1 && shape->isClosedSubpath(index.first))
        return PathPointIndex(index.first, 0);
    return PathPointIndex(-1, -1);
}

bool hasBothControlPoints(const PathPoint* point)
{
    return point->activeControlPoint1() && point->activeControlPoint2();
}

bool hasAnyControlPoint(const PathPoint* point)
{
    return point->activeControlPoint1() || point->activeControlPoint2();
}

// Returns the direction of v and writes its length to the out parameter. A zero vector leads to
// 0/0 and so to NaN coordinates, which isNaNPoint() detects.
QPointF unit(const QPointF& v, qreal* length)
{
    *length = std::sqrt(v.x() * v.x() + v.y() * v.y());
    return v / *length;
}

bool isNaNPoint(const QPointF& p)
{
    return std::isnan(p.x()) || std::isnan(p.y());
}

// Reflects c through p, giving a handle of equal length on the opposite side: c = (13, 10) and p =
// (10, 10) give (7, 10).
QPointF mirror(const QPointF& c, const QPointF& p)
{
    return 2 * p - c;
}

// A closed subpath has no end nodes. In an open one with a single node, that node counts as both
// first and last.
bool isEndNode(PathShape* shape, const PathPointIndex& index)
{
    if (shape->isClosedSubpath(index.first))
        return false;
    return index.second == 0 || index.second == shape->subpathPointCount(index.first) - 1;
}

} // namespace

// Splits the segment that starts at index and inserts a node at parameter t while keeping the
// curve's form: the new node takes the inner handles of the two halves, and the old end nodes take
// the outer ones. Returns null without a shape or a valid segment.
PathPoint* PathTool::insertPoints(PathShape* shape, PathPointIndex index, double t)
{
    // Values outside the segment are clamped, so 1.3 is treated as 1.0 and puts the node at the
    // segment's end.
    t = qBound(0.0, t, 1.0);
    if (!shape)
        return nullptr;
    PathSegment segment = shape->segmentByIndex(index);
    if (!segment.isValid())
        return nullptr;
    const QPair<PathSegment, PathSegment> halves = segment.splitAt(t);
    PathPoint* firstEnd = halves.first.second();
    PathPoint* secondStart = halves.second.first();
    auto* point = new PathPoint(shape, firstEnd->point(), PathPoint::Smooth);
    // Handles are copied only where the split produced active ones, so a straight segment yields a
    // node without handles.
    if (firstEnd->activeControlPoint1())
        point->setControlPoint1(firstEnd->controlPoint1());
    if (secondStart->activeControlPoint2())
        point->setControlPoint2(secondStart->controlPoint2());

    segment = shape->segmentByIndex(index);
    // The outer nodes stay in the shape and only have their existing handles adjusted to the
    // split. With the old handles the two new segments would no longer trace the former curve.
    if (segment.first()->activeControlPoint2())
        segment.first()->setControlPoint2(halves.first.first()->controlPoint2());
    if (segment.second()->activeControlPoint1())
        segment.second()->setControlPoint1(halves.second.second()->controlPoint1());

    // The new node follows the segment's start. For the closing segment of a 4-node subpath, index
    // 3, this is position 4, behind the last node.
    shape->insertPoint(point, PathPointIndex(index.first, index.second + 1));
    shape->update();
    return point;
}

void PathTool::insertPoints() {}

// Deletes the nodes at the given indexes and reports whether at least one went. The list has to be
// in ascending order, because it is worked through from its end.
bool PathTool::removePoints(PathShape* shape, const QList<PathPointIndex>& indexes)
{
    if (!shape)
        return false;
    // Indexes that name no node are dropped up front, before removals start to shift positions.
    QList<PathPointIndex> existing;
    for (const PathPointIndex& index : indexes)
        if (shape->pointByIndex(index))
            existing.append(index);
    bool removed = false;
    // Going backwards keeps the remaining indexes valid: for nodes 1 and 3, removing 3 leaves 1 in
    // place, while removing 1 first would turn the old node 3 into node 2.
    for (int i = existing.size() - 1; i >= 0; --i) {
        shape->update();
        // removePoint() hands the node back, and it is deleted here.
        if (PathPoint* point = shape->removePoint(existing.at(i))) {
            delete point;
            removed = true;
        }
    }
    if (removed) {
        // Normalizing waits until the loop is done, since the remaining indexes refer to the
        // layout before it.
        shape->normalize();
        shape->update();
    }
    return removed;
}

bool PathTool::removePoints()
{
    if (m_pointSelection.size() == 0)
        return false;
    // The records are taken before the selection is cleared further down; the rest of the method
    // works from this list.
    QList<PathPointData> records = m_pointSelection.selectedPointsData();
    std::sort(records.begin(), records.end());

    // Group by (shape, subpath), in the sorted order.
    QList<QList<PathPointData>> groups;
    // Comparing with the last group alone is enough because sorting has put records of the same
    // shape and subpath next to each other.
    for (const PathPointData& record : records) {
        if (!groups.isEmpty() && groups.last().first().shape == record.shape &&
            groups.last().first().index.first == record.index.first)
            groups.last().append(record);
        else
            groups.append({record});
    }
    // A shape whose every subpath is selected whole keeps everything: deleting it is the object's
    // deletion, not a point edit.
    QMap<PathShape*, int> wholeSubpaths;
    for (const QList<PathPointData>& group : groups) {
        PathShape* shape = group.first().shape;
        if (group.size() == shape->subpathPointCount(group.first().index.first))
            ++wholeSubpaths[shape];
    }
    QList<PathPointIndex> nodes;
    QList<int> subpaths;
    for (const QList<PathPointData>& group : groups) {
        PathShape* shape = group.first().shape;
        // Take subpaths of 3 and 4 nodes. With all 7 selected, both count as whole, 2 equals the
        // subpath count and the shape is skipped. With the first 3 and one other selected, the
        // count is 1, so the first subpath is removed whole and the single node on its own.
        if (wholeSubpaths.value(shape) == shape->subpathCount())
            continue;
        if (group.size() == shape->subpathPointCount(group.first().index.first)) {
            subpaths.append(group.first().index.first);
        } else {
            for (const PathPointData& record : group)
                nodes.append(record.index);
        }
    }

    // Nodes and handles must leave the selection before the nodes are deleted.
    if (auto* handle = dynamic_cast<PointHandle*>(m_activeHandle)) {
        if (m_pointSelection.contains(handle->activePoint()))
            deleteActiveHandle();
    }
    PathShape* shape = m_pointSelection.selectedShapes().value(0, nullptr);
    if (!shape)
        shape = records.first().shape;
    m_pointSelection.clear();

    bool removed = false;
    if (!nodes.isEmpty()) {
        removed = removePoints(shape, nodes);
        canvas()->removedPoints(nodes);
    }
    // Highest subpath first, so that taking out subpath 2 does not change the number of subpath 0,
    // which is still to come.
    std::sort(subpaths.begin(), subpaths.end(), std::greater<int>());
    QList<int> removedSubpaths;
    for (int subpath : subpaths) {
        shape->update();
        PathSubpath* taken = shape->removeSubpath(subpath);
        if (taken) {
            // The removed subpath comes back as a list of nodes; the nodes are deleted first and
            // then the list itself.
            qDeleteAll(*taken);
            delete taken;
            removedSubpaths.append(subpath);
            shape->normalize();
            shape->update();
        }
    }
    if (!removedSubpaths.isEmpty()) {
        canvas()->removedSubpaths(removedSubpaths);
        removed = true;
    }
    return removed;
}

// Splits the path at the selected nodes by inserting a copy behind each one and separating the
// two, so both resulting ends have a node at the old position. Nodes are handled from the highest
// to the lowest, which keeps the positions of those still to come predictable.
void PathTool::breakAtPoint()
{
    if (m_pointSelection.size() == 0)
        return;
    QList<PathPointData> records = m_pointSelection.selectedPointsData();
    std::sort(records.begin(), records.end());

    struct Used {
        PathPointData data;
        PathPoint* copy;
        bool open;
    };
    QList<Used> used;
    for (const PathPointData& record : records) {
        PathShape* shape = record.shape;
        PathPoint* node = shape ? shape->pointByIndex(record.index) : nullptr;
        if (!node)
            continue;
        const int n = shape->subpathPointCount(record.index.first);
        // The end nodes of an open subpath have nothing on one side to be separated from.
        if (!shape->isClosedSubpath(record.index.first) && (record.index.second == 0 || record.index.second == n - 1))
            continue;
        // The copy belongs to this method until insertPoint() accepts it; a refused copy is
        // deleted in the loop below.
        used.append({record, new PathPoint(*node), false});
    }
    // The highest used node of each closed subpath opens it; every other one breaks after itself.
    for (int i = used.size() - 1; i >= 0; --i) {
        const bool firstOfGroup = i == used.size() - 1 || used[i + 1].data.shape != used[i].data.shape ||
                                  used[i + 1].data.index.first != used[i].data.index.first;
        if (firstOfGroup && used[i].data.shape->isClosedSubpath(used[i].data.index.first))
            used[i].open = true;
    }
    PathShape* lastShape = nullptr;
    int offset = 0;
    for (int i = used.size() - 1; i >= 0; --i) {
        Used& u = used[i];
        PathShape* shape = u.data.shape;
        const int s = u.data.index.first;
        const int node = u.data.index.second;
        // The shift applies within one subpath only, so it starts again at 0 when the shape or the
        // subpath changes.
        if (i == used.size() - 1 || used[i + 1].data.shape != shape || used[i + 1].data.index.first != s)
            offset = 0;
        // A shape is updated once its last node is done, when the loop moves on to another shape;
        // the final one is updated after the loop.
        if (lastShape && lastShape != shape)
            lastShape->update();
        lastShape = shape;
        const PathPointIndex at(s, node + offset + 1);
        if (!shape->insertPoint(u.copy, at)) {
            delete u.copy;
            continue;
        }
        if (u.open) {
            // Opening renumbers the nodes, and the returned position becomes the shift for the
            // lower nodes of this subpath. If it is 1, a selected node 1 is now at 2: its copy
            // goes to 3 and the break comes after 2.
            const PathPointIndex opened = shape->openSubpath(at);
            offset = opened.second;
        } else {
            shape->breakAfter(PathPointIndex(s, node + offset));
        }
    }
    if (lastShape)
        lastShape->update();
}

// Cuts the path at the one selected segment, which requires exactly two selected nodes of one
// shape that form a single segment. No node is added: a closed subpath is opened there, an open
// one is broken in two.
void PathTool::breakAtSegment()
{
    if (m_pointSelection.objectCount() != 1 || m_pointSelection.size() != 2)
        return;
    const QList<PathPointData> segments = m_pointSelection.selectedSegmentsData();
    if (segments.size() != 1)
        return;
    const PathPointData record = segments.first();
    PathShape* shape = record.shape;
    const int s = record.index.first;
    PathPointIndex opening(-1, -1);
    if (shape->isClosedSubpath(s)) {
        PathPoint* node = shape->pointByIndex(record.index);
        // A node that carries the closing flag starts the segment leading back to node 0, so the
        // subpath opens at 0. Otherwise it opens at the segment's end node: a segment starting at
        // 1 opens at 2.
        if (node && (node->properties() & PathPoint::SubpathClosed))
            opening = PathPointIndex(s, 0);
        else
            opening = PathPointIndex(s, record.index.second + 1);
    }
    shape->update();
    if (opening.first >= 0) {
        shape->openSubpath(opening);
        shape->normalize();
        shape->update();
    } else if (shape->breakAfter(record.index)) {
        shape->normalize();
        shape->update();
    }
}

// Connects two end nodes of one shape. If both lie on the same subpath it is closed; otherwise the
// subpaths are turned so that the first ends at a and the second starts at b, placed next to each
// other and joined.
void PathTool::joinPoints()
{
    if (m_pointSelection.objectCount() != 1 || m_pointSelection.size() != 2)
        return;
    QList<PathPointData> records = m_pointSelection.selectedPointsData();
    std::sort(records.begin(), records.end());
    const PathPointData a = records.at(0);
    const PathPointData b = records.at(1);
    PathShape* shape = a.shape;
    if (!shape || !isEndNode(shape, a.index) || !isEndNode(shape, b.index))
        return;
    PathPoint* pa = shape->pointByIndex(a.index);
    PathPoint* pb = shape->pointByIndex(b.index);
    if (!pa || !pb)
        return;

    const bool close = a.index.first == b.index.first;
    bool reverseA = false;
    bool reverseB = false;
    if (!close) {
        // The first subpath has to end at the chosen node, so it is reversed if that node is at
        // its start. A single node is both start and end and needs no reversal.
        reverseA = a.index.second == 0 && shape->subpathPointCount(a.index.first) > 1;
        // The second subpath has to begin at the chosen node, so it is reversed unless that node
        // is at position 0.
        reverseB = b.index.second != 0;
    }

    // The side facing the new segment gets a handle mirrored from the opposite one. When closing,
    // a is the start node and the new segment arrives at it, so control point 1 is set. The same
    // side is set ahead of a reversal, which turns the arriving side into the leaving one.
    if (close || reverseA) {
        if (pa->activeControlPoint2())
            pa->setControlPoint1(mirror(pa->controlPoint2(), pa->point()));
    } else if (pa->activeControlPoint1()) {
        pa->setControlPoint2(mirror(pa->controlPoint1(), pa->point()));
    }
    // The counterpart for b: as the start of the second subpath it needs control point 1. As the
    // last node, when closing or before a reversal, it needs control point 2.
    if (!close && !reverseB) {
        if (pb->activeControlPoint2())
            pb->setControlPoint1(mirror(pb->controlPoint2(), pb->point()));
    } else if (pb->activeControlPoint1()) {
        pb->setControlPoint2(mirror(pb->controlPoint1(), pb->point()));
    }

    if (close) {
        shape->closeSubpath(a.index);
    } else {
        if (reverseA)
            shape->reverseSubpath(a.index.first);
        if (reverseB)
            shape->reverseSubpath(b.index.first);
        // Sorting puts a's subpath before b's, so b's moves down to the place directly behind it,
        // where join() connects the two.
        shape->moveSubpath(b.index.first, a.index.first + 1);
        shape->join(a.index.first);
    }
    shape->normalize();
    shape->update();
}

void PathTool::mergePoints() {}

// Applies one node type to the given points, skipping records without a shape or an existing node.
// Positions stay put; only handles and the type flags change.
void PathTool::pointTypeChange(const QList<PathPointData>& points, PointType type)
{
    for (const PathPointData& record : points) {
        PathShape* shape = record.shape;
        PathPoint* p = shape ? shape->pointByIndex(record.index) : nullptr;
        if (!p)
            continue;
        const QPointF position = p->point();
        const QPointF c1 = p->controlPoint1();
        const QPointF c2 = p->controlPoint2();
        PathPoint::PointProperties flags = p->properties();
        // The flags without either smoothness bit. Smooth, Symmetric and Corner build on this, so
        // those types exclude each other while unrelated flags survive.
        const PathPoint::PointProperties plain = flags & ~PathPoint::PointProperties(PathPoint::Smooth | PathPoint::Symmetric);
        switch (type) {
        case Smooth: {
            qreal l1 = 0;
            qreal l2 = 0;
            const QPointF d1 = unit(c1 - position, &l1);
            const QPointF d2 = unit(c2 - position, &l2);
            if (isNaNPoint(d1) || isNaNPoint(d2))
                return;
            // Both handles are laid along d1 - d2, in opposite directions. If they were already
            // opposite, that difference has length 2, and the factor 0.5 * l1 returns the old
            // length, so nothing moves.
            p->setControlPoint1(position + 0.5 * l1 * (d1 - d2));
            p->setControlPoint2(position + 0.5 * l2 * (d2 - d1));
            flags = plain | PathPoint::Smooth;
            break;
        }
        case Symmetric: {
            qreal l1 = 0;
            qreal l2 = 0;
            const QPointF d1 = unit(c1 - position, &l1);
            const QPointF d2 = unit(c2 - position, &l2);
            // One 0.5 averages the lengths, the other offsets the length 2 of d1 - d2 for opposite
            // handles. Opposite handles of 10 and 30 give k = 10, so each ends up 20 long.
            const qreal k = (l1 + l2) * 0.5 * 0.5;
            p->setControlPoint1(position + k * (d1 - d2));
            p->setControlPoint2(position + k * (d2 - d1));
            flags = plain | PathPoint::Symmetric;
            break;
        }
        case Line:
            p->setControlPoint1(position);
            p->setControlPoint2(position);
            p->removeControlPoint1();
            p->removeControlPoint2();
            break;
        case Curve: {
            const PathPointIndex previous = previousNeighbour(shape, record.index);
            const PathPointIndex next = nextNeighbour(shape, record.index);
            // A missing handle is taken from the cubic form of the segment to the neighbour. An
            // end of an open subpath has no neighbour on that side and gets no handle there.
            if (!p->activeControlPoint1() && previous.first >= 0) {
                PathPoint* q = shape->pointByIndex(previous);
                const PathSegment cubic = PathSegment(q, p).toCubic();
                const QPointF newC1 = cubic.second()->controlPoint1();
                const QPointF qC2 = cubic.first()->controlPoint2();
                p->setControlPoint1(newC1);
                // The neighbour's handle is rewritten only if it is in use, so that it matches the
                // cubic form; a neighbour without one is not given one.
                if (q->activeControlPoint2())
                    q->setControlPoint2(qC2);
            }
            if (!p->activeControlPoint2() && next.first >= 0) {
                PathPoint* r = shape->pointByIndex(next);
                const PathSegment cubic = PathSegment(p, r).toCubic();
                const QPointF newC2 = cubic.first()->controlPoint2();
                const QPointF rC1 = cubic.second()->controlPoint1();
                p->setControlPoint2(newC2);
                if (r->activeControlPoint1())
                    r->setControlPoint1(rC1);
            }
            break;
        }
        case Corner:
        default:
            flags = plain;
            break;
        }
        p->setProperties(flags);
    }
}

// Filters the selection and passes it on to the overload above. For Line, only nodes that still
// have a handle are included.
void PathTool::pointTypeChange(PointType type)
{
    if (m_pointSelection.size() == 0)
        return;
    QList<PathPointData> list;
    PointType effective = type;
    for (const PathPointData& record : m_pointSelection.selectedPointsData()) {
        PathPoint* p = record.shape ? record.shape->pointByIndex(record.index) : nullptr;
        if (type == Line) {
            if (p && hasAnyControlPoint(p))
                list.append(record);
            continue;
        }
        list.append(record);
        // A single node lacking a handle switches the request for the whole list from Corner to
        // Curve, so the missing handles are created and the smoothness flags are left as they are.
        if (type == Corner && p && !hasBothControlPoints(p))
            effective = Curve;
    }
    if (!list.isEmpty())
        pointTypeChange(list, effective);
}

void PathTool::pointTypeChanged(QAction*) {}

// Nodes without handles are already straight and are left out; if none remain, nothing is changed.
void PathTool::pointToLine()
{
    QList<PathPointData> list;
    for (const PathPointData& record : m_pointSelection.selectedPointsData()) {
        PathPoint* p = record.shape ? record.shape->pointByIndex(record.index) : nullptr;
        if (p && hasAnyControlPoint(p))
            list.append(record);
    }
    if (!list.isEmpty())
        pointTypeChange(list, Line);
}

void PathTool::pointToCurve()
{
    QList<PathPointData> list;
    for (const PathPointData& record : m_pointSelection.selectedPointsData()) {
        PathPoint* p = record.shape ? record.shape->pointByIndex(record.index) : nullptr;
        if (p && !hasBothControlPoints(p))
            list.append(record);
    }
    if (!list.isEmpty())
        pointTypeChange(list, Smooth);
}

void PathTool::segmentToLine() {}

void PathTool::segmentToCurve() {}

void PathTool::convertToPath() {}

PathPoint PathTool::pointToCornerType(PathPoint* point, PathShape* shape)
{
    return point->pointToCornerType(point, shape);
}

} // namespace KStudio
