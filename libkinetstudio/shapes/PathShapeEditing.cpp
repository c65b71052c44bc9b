// Structural edits of a path shape: nodes inserted and removed, subpaths broken, joined,
// opened, closed, reversed, moved, taken out and added, shapes combined and separated. Each
// keeps SubpathStart on a subpath's first node, SubpathEnd on its last and SubpathClosed on both
// ends of a closed one; none notifies (the callers update the canvas).

#include "libkinetstudio/shapes/PathShape.h"

namespace KStudio {

// The node's own start, end and closed flags are dropped first, so whatever it carried from an
// earlier place cannot mark a wrong end here. An index from 0 to size() is accepted, size()
// meaning after the last node. In a subpath of three nodes, index 1 gives an inner node with none
// of the three flags, while 0 and 3 take over the role of the node that stood at that end. On
// false nothing has been changed.
bool PathShape::insertPoint(PathPoint* point, const PathPointIndex& at)
{
    PathSubpath* s = subpath(at.first);
    if (!point || !s || at.second < 0 || at.second > s->size())
        return false;
    PathPoint::PointProperties flags = point->properties();
    flags &= ~(PathPoint::SubpathStart | PathPoint::SubpathEnd | PathPoint::SubpathClosed);
    if (s->isEmpty()) {
        // The only node of an emptied subpath is both its start and its end.
        flags |= PathPoint::SubpathStart | PathPoint::SubpathEnd;
    } else if (at.second == 0) {
        if (s->last()->properties() & PathPoint::SubpathClosed)
            flags |= PathPoint::SubpathClosed;
        // The old end node gives up its role before the insert below, while first() still returns
        // it.
        s->first()->unsetProperty(PathPoint::SubpathStart);
        flags |= PathPoint::SubpathStart;
    } else if (at.second == s->size()) {
        if (s->last()->properties() & PathPoint::SubpathClosed)
            flags |= PathPoint::SubpathClosed;
        s->last()->unsetProperty(PathPoint::SubpathEnd);
        flags |= PathPoint::SubpathEnd;
    }
    point->setProperties(flags);
    point->setParent(this);
    s->insert(at.second, point);
    return true;
}

// Takes the node out without deleting it: the caller receives the pointer and the node keeps its
// flags and parent, so it can be put back with insertPoint. An index outside the subpath gives
// null.
PathPoint* PathShape::removePoint(const PathPointIndex& at)
{
    PathSubpath* s = subpath(at.first);
    if (!s || at.second < 0 || at.second >= s->size())
        return nullptr;
    PathPoint* removed = s->takeAt(at.second);
    // No neighbour is left to inherit a flag. The emptied subpath stays in the list, so the
    // indices of the other subpaths do not shift and insertPoint can refill it.
    if (pointCount() == 0 || s->isEmpty())
        return removed;
    if (at.second == 0) {
        s->first()->setProperty(PathPoint::SubpathStart);
        if (s->last()->properties() & PathPoint::SubpathClosed)
            s->first()->setProperty(PathPoint::SubpathClosed);
    }
    // takeAt has already shrunk the list, so an index equal to the new size means that the last
    // node was taken. With four nodes, removing index 3 leaves size 3, and the node at index 2
    // becomes the end. The closed flag is read from the removed node, which still has it.
    if (at.second == s->size()) {
        s->last()->setProperty(PathPoint::SubpathEnd);
        if (removed->properties() & PathPoint::SubpathClosed)
            s->last()->setProperty(PathPoint::SubpathClosed);
    }
    return removed;
}

// Splits an open subpath behind the given node; the tail becomes a new subpath right after it. The
// upper bound size() - 2 guarantees that the tail gets at least one node. With four nodes and
// index 1, nodes 0 and 1 stay and nodes 2 and 3 move.
bool PathShape::breakAfter(const PathPointIndex& at)
{
    PathSubpath* s = subpath(at.first);
    if (!s || at.second < 0 || at.second > s->size() - 2 || isClosedSubpath(at.first))
        return false;
    auto* tail = new PathSubpath;
    // Taking from the same index each time keeps the tail in its old order, because the remaining
    // nodes move up.
    while (s->size() > at.second + 1)
        tail->append(s->takeAt(at.second + 1));
    tail->first()->setProperty(PathPoint::SubpathStart);
    s->last()->setProperty(PathPoint::SubpathEnd);
    m_subpaths.insert(at.first + 1, tail);
    return true;
}

// Appends the following subpath to this one. The two facing ends become inner nodes and are not
// merged, even when they coincide, so a segment now connects them.
bool PathShape::join(int subpathIndex)
{
    PathSubpath* s = subpath(subpathIndex);
    PathSubpath* next = subpath(subpathIndex + 1);
    if (!s || !next || s->isEmpty() || next->isEmpty() || isClosedSubpath(subpathIndex) ||
        isClosedSubpath(subpathIndex + 1))
        return false;
    s->last()->unsetProperty(PathPoint::SubpathEnd);
    next->first()->unsetProperty(PathPoint::SubpathStart);
    // Only the pointers move over. The delete below frees the emptied role of the list alone, not
    // the nodes.
    s->append(*next);
    m_subpaths.removeAt(subpathIndex + 1);
    delete next;
    return true;
}

bool PathShape::moveSubpath(int from, int to)
{
    if (!subpath(from) || to < 0 || to >= m_subpaths.size())
        return false;
    // The target is the index after the move: moving 0 to 2 turns A, B, C into B, C, A.
    if (from != to)
        m_subpaths.move(from, to);
    return true;
}

// Rotates a closed subpath so that the given node comes first, and returns where the old first
// node went, which a caller can use to rotate back. With five nodes and index 2 the order becomes
// 2, 3, 4, 0, 1 and the result is index 3. A failure gives (-1, -1).
PathPointIndex PathShape::openSubpath(const PathPointIndex& at)
{
    PathSubpath* s = subpath(at.first);
    if (!s || at.second < 0 || at.second >= s->size() || !isClosedSubpath(at.first))
        return PathPointIndex(-1, -1);
    PathPoint* oldFirst = s->first();
    oldFirst->unsetProperty(PathPoint::SubpathStart);
    s->last()->unsetProperty(PathPoint::SubpathEnd);
    for (int i = 0; i < at.second; ++i)
        s->append(s->takeFirst());
    s->first()->setProperty(PathPoint::SubpathStart);
    s->last()->setProperty(PathPoint::SubpathEnd);
    return pathPointIndex(oldFirst);
}

PathPointIndex PathShape::closeSubpath(const PathPointIndex& at)
{
    PathSubpath* s = subpath(at.first);
    if (!s || at.second < 0 || at.second >= s->size() || isClosedSubpath(at.first))
        return PathPointIndex(-1, -1);
    PathPoint* oldFirst = s->first();
    oldFirst->unsetProperty(PathPoint::SubpathStart);
    s->last()->unsetProperty(PathPoint::SubpathEnd);
    // The rotation puts the old last node directly before the old first one, so the gap between
    // them becomes an ordinary segment. With four nodes and index 2 the order is 2, 3, 0, 1:
    // segment 3 to 0 is the new one, and the existing segment 1 to 2 now serves as the closing
    // one.
    for (int i = 0; i < at.second; ++i)
        s->append(s->takeFirst());
    s->first()->setProperty(PathPoint::SubpathStart);
    s->last()->setProperty(PathPoint::SubpathEnd);
    s->last()->setProperty(PathPoint::SubpathClosed);
    s->first()->setProperty(PathPoint::SubpathClosed);
    return pathPointIndex(oldFirst);
}

bool PathShape::reverseSubpath(int subpathIndex)
{
    PathSubpath* s = subpath(subpathIndex);
    if (!s)
        return false;
    if (s->isEmpty())
        return true;
    const int n = s->size();
    // Moving node k to the front reverses the list in place: A, B, C becomes B, A, C and then C,
    // B, A.
    for (int k = 0; k < n; ++k) {
        PathPoint* node = s->takeAt(k);
        node->reverse();
        s->prepend(node);
    }
    const PathPoint::PointProperties f = s->first()->properties();
    const PathPoint::PointProperties l = s->last()->properties();
    s->first()->setProperties((f & ~PathPoint::PointProperties(PathPoint::SubpathEnd)) | PathPoint::SubpathStart);
    PathPoint::PointProperties last = (l & ~PathPoint::PointProperties(PathPoint::SubpathStart)) | PathPoint::SubpathEnd;
    // The new first node is the old last one; if it is marked closed, the other end must be too.
    if (f & PathPoint::SubpathClosed)
        last |= PathPoint::SubpathClosed;
    s->last()->setProperties(last);
    return true;
}

// Hands the list and its nodes to the caller without deleting them; the subpaths behind it move
// down by one index.
PathSubpath* PathShape::removeSubpath(int subpathIndex)
{
    if (!subpath(subpathIndex))
        return nullptr;
    return m_subpaths.takeAt(subpathIndex);
}

// Stores the pointer itself and leaves the nodes' flags and parents as they are, so the list must
// arrive with valid end flags. An index equal to the subpath count appends.
bool PathShape::addSubpath(PathSubpath* nodes, int at)
{
    if (!nodes || at < 0 || at > m_subpaths.size())
        return false;
    m_subpaths.insert(at, nodes);
    return true;
}

bool PathShape::combine(PathShape* other)
{
    if (!other)
        return false;
    // Node positions are relative to their shape, so they travel through document coordinates. If
    // the other shape is shifted by (10, 0) and this one by (4, 0), its node (1, 1) becomes (11,
    // 1) and then (7, 1). The other shape keeps its own nodes, since copies are mapped.
    const QTransform toDocument = other->absoluteTransformation();
    const QTransform toShape = absoluteTransformation().inverted();
    for (const PathSubpath* source : other->m_subpaths) {
        auto* copy = new PathSubpath;
        for (const PathPoint* node : *source) {
            auto* point = new PathPoint(*node);
            point->setParent(nullptr);
            point->map(toDocument);
            point->map(toShape);
            point->setParent(this);
            copy->append(point);
        }
        m_subpaths.append(copy);
    }
    normalize();
    return true;
}

// Makes one new shape per subpath from copied nodes and leaves this shape unchanged. The new
// shapes are appended to out, behind whatever it already holds, and are the caller's to keep or
// delete.
bool PathShape::separate(QList<PathShape*>& out)
{
    if (m_subpaths.isEmpty())
        return false;
    const QTransform toDocument = absoluteTransformation();
    for (const PathSubpath* source : qAsConst(m_subpaths)) {
        auto* shape = new PathShape;
        shape->setStroke(stroke());
        shape->setShapeId(shapeId());
        auto* copy = new PathSubpath;
        for (const PathPoint* node : *source) {
            auto* point = new PathPoint(*node);
            point->setParent(nullptr);
            // The copies are left in document coordinates, so the new shape needs none of this
            // shape's transformation to appear in the same place.
            point->map(toDocument);
            point->setParent(shape);
            copy->append(point);
        }
        shape->m_subpaths.append(copy);
        shape->normalize();
        out.append(shape);
    }
    return true;
}

} // namespace KStudio
