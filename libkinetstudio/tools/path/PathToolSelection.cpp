/*
 * Keeps the path tool's selected nodes, making changes both in the flat set and in the per-shape
 * map and announcing them by selectionChanged(). Rectangle and polygon selection share one
 * template that feeds add(). clear() repaints before it empties, and repaint() first runs
 * update(), which drops nodes that no longer qualify. Segments are not stored but worked out from
 * the sorted nodes when asked for.
 */
#include "libkinetstudio/tools/path/PathToolSelection.h"

#include "libkinetstudio/shapes/ParameterShape.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/canvas/view/CanvasBase.h"
#include "libkinetstudio/tools/path/PathTool.h"

#include <QPainter>

#include <algorithm>

namespace KStudio {

namespace {

bool isParametric(PathShape* shape)
{
    // The type alone does not decide: a ParameterShape that reports itself as not parametric
    // counts as a plain path, and its nodes can be selected.
    auto* parameter = dynamic_cast<ParameterShape*>(shape);
    return parameter && parameter->isParametricShape();
}

} // namespace

PathToolSelection::PathToolSelection(PathTool* tool) : m_tool(tool) {}

PathToolSelection::~PathToolSelection() = default;

void PathToolSelection::add(PathPoint* point, bool clear)
{
    if (!point)
        return;
    if (clear) {
        // The node is already the only selected one, so nothing is emitted or repainted.
        if (m_selectedPoints.size() == 1 && m_selectedPoints.contains(point))
            return;
        // The parameter hides the method of the same name, hence this->. The call emits
        // selectionChanged() itself, so replacing a selection signals once for the emptying and
        // again for the new node.
        this->clear();
    } else if (m_selectedPoints.contains(point)) {
        return;
    }
    m_selectedPoints.insert(point);
    m_shapePointMap[point->parent()].insert(point);
    m_tool->repaint(point->boundingRect(true));
    emit selectionChanged();
}

void PathToolSelection::remove(PathPoint* point)
{
    if (m_selectedPoints.remove(point)) {
        auto it = m_shapePointMap.find(point->parent());
        if (it != m_shapePointMap.end()) {
            it->remove(point);
            // An emptied group goes too, or objectCount() would still count the shape whose last
            // node was just removed.
            if (it->isEmpty())
                m_shapePointMap.erase(it);
        }
        emit selectionChanged();
    }
    m_tool->repaint(point->boundingRect(true));
}

void PathToolSelection::clear()
{
    // Must come before the sets are emptied, since it takes the areas to repaint from the selected
    // nodes.
    repaint();
    m_selectedPoints.clear();
    m_shapePointMap.clear();
    emit selectionChanged();
}

template <typename Area> void PathToolSelection::selectPointsIn(const Area& area, bool clearSelection)
{
    if (clearSelection)
        clear();
    // add() emits for each new node. With signals blocked, listeners get one signal after the
    // loop, which is sent even if no node was hit.
    blockSignals(true);
    for (PathShape* shape : m_selectedShapes) {
        if (isParametric(shape))
            continue;
        for (PathPoint* point : shape->pointsAt(area))
            add(point, false);
    }
    blockSignals(false);
    emit selectionChanged();
}

void PathToolSelection::selectPoints(const QRectF& rect, bool clearSelection)
{
    selectPointsIn(rect, clearSelection);
}

void PathToolSelection::selectPoints(const QPolygonF& polygon, bool clearSelection)
{
    selectPointsIn(polygon, clearSelection);
}

int PathToolSelection::size() const
{
    return m_selectedPoints.size();
}

int PathToolSelection::objectCount() const
{
    return m_shapePointMap.size();
}

bool PathToolSelection::contains(PathPoint* point)
{
    return m_selectedPoints.contains(point);
}

bool PathToolSelection::contains(const QPointF& point)
{
    // For the point (10, 10) the box runs from 7 to 12 on both axes. The edges count as inside, so
    // a node at (12, 7) is a hit and one at (13, 10) is not.
    const QRectF box(point.x() - 3, point.y() - 3, 5, 5);
    for (PathShape* shape : m_selectedShapes) {
        for (const PathSubpath* subpath : shape->subpaths()) {
            for (PathPoint* node : *subpath) {
                const QPointF p = node->point();
                if (p.x() >= box.left() && p.x() <= box.right() && p.y() >= box.top() && p.y() <= box.bottom())
                    return true;
            }
        }
    }
    return false;
}

const QSet<PathPoint*>& PathToolSelection::selectedPoints() const
{
    return m_selectedPoints;
}

QList<PathPointData> PathToolSelection::selectedPointsData() const
{
    QList<PathPointData> result;
    for (PathPoint* point : m_selectedPoints) {
        PathShape* shape = point->parent();
        result.append(PathPointData(shape, shape ? shape->pathPointIndex(point) : PathPointIndex(-1, -1)));
    }
    return result;
}

QList<PathPointData> PathToolSelection::selectedSegmentsData() const
{
    QList<PathPointData> records = selectedPointsData();
    // A QSet has no order, and the pass below compares a record only with the one before it, so
    // neighbouring nodes must come one after the other.
    std::sort(records.begin(), records.end());
    QList<PathPointData> result;
    PathPointData previous;
    PathShape* startShape = nullptr;
    for (const PathPointData& record : records) {
        // With nodes 1, 2 and 4 of a subpath selected, node 2 follows node 1 and adds the record
        // of node 1. Node 4 does not follow node 2, so it adds nothing.
        if (record.shape == previous.shape && record.index.first == previous.index.first &&
            record.index.second == previous.index.second + 1)
            result.append(previous);
        if (record.index.second == 0)
            startShape = record.shape;
        // The closing segment runs from the last node back to node 0, so both ends must be
        // selected. In a closed subpath of four nodes with 0 and 3 selected, node 0 sets
        // startShape and node 3 adds its own record.
        if (startShape && startShape == record.shape) {
            PathPoint* point = record.shape->pointByIndex(record.index);
            if (point && (point->properties() & PathPoint::SubpathClosed) &&
                !(point->properties() & PathPoint::SubpathStart))
                result.append(record);
        }
        previous = record;
    }
    return result;
}

QList<PathShape*> PathToolSelection::selectedShapes() const
{
    return m_selectedShapes;
}

void PathToolSelection::setSelectedShapes(QList<PathShape*> shapes)
{
    // Only the list changes here. Nodes of shapes that have left it stay selected until update()
    // runs.
    m_selectedShapes = shapes;
}

void PathToolSelection::update()
{
    bool changed = false;
    for (auto it = m_shapePointMap.begin(); it != m_shapePointMap.end();) {
        PathShape* shape = it.key();
        if (isParametric(shape) || !m_selectedShapes.contains(shape)) {
            for (PathPoint* point : *it)
                m_selectedPoints.remove(point);
            // erase() returns the next entry, so the loop goes on without the increment at its
            // end. The nodes were taken out of the flat set first, while the group could still be
            // read.
            it = m_shapePointMap.erase(it);
            changed = true;
            continue;
        }
        for (auto pointIt = it->begin(); pointIt != it->end();) {
            PathPoint* point = *pointIt;
            if (point->parent()->pathPointIndex(point) == PathPointIndex(-1, -1)) {
                m_selectedPoints.remove(point);
                pointIt = it->erase(pointIt);
                changed = true;
            } else {
                ++pointIt;
            }
        }
        ++it;
    }
    if (changed)
        emit selectionChanged();
}

bool PathToolSelection::hasSelection()
{
    return !m_selectedPoints.isEmpty();
}

void PathToolSelection::paint(QPainter& painter)
{
    const int radius = m_tool->canvas()->handleRadius();
    for (auto it = m_shapePointMap.constBegin(); it != m_shapePointMap.constEnd(); ++it) {
        // Saved and restored for each shape, as the shape's matrix is multiplied onto the
        // painter's current one and would otherwise pile up from shape to shape.
        painter.save();
        painter.setTransform(it.key()->absoluteTransformation() * painter.transform());
        for (PathPoint* point : *it)
            point->paint(painter, radius, PathPoint::AllPointTypes, true);
        painter.restore();
    }
}

void PathToolSelection::repaint()
{
    // Drops nodes that no longer qualify before their rectangles are asked for. A mere repaint can
    // therefore emit selectionChanged().
    update();
    for (PathPoint* point : m_selectedPoints)
        m_tool->repaint(point->boundingRect(false));
}

} // namespace KStudio
