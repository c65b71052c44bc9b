/*
 * Turns pointer positions during a drag into changes of nodes, control points and parametric
 * handles. Node moves and cubic bends are incremental: a call applies only the difference from
 * what the previous call left behind, so the stored position has to be brought up to date at the
 * end of a move. Edits of path shapes call update() before the change, then normalize() and
 * update() again afterwards, so that both the old and the new area are redrawn. When a control
 * point has been dragged or bent, one shared helper keeps smooth and symmetric nodes consistent.
 */
#include "libkinetstudio/tools/path/PathStrategies.h"

#include "libkinetstudio/shapes/ParameterShape.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/canvas/view/CanvasBase.h"
#include "libkinetstudio/tools/path/PathTool.h"
#include "libkinetstudio/tools/path/PathToolSelection.h"
#include "libkinetstudio/tools/snapping/SnapGuide.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace KStudio {

namespace {

qreal length(const QPointF& v)
{
    return std::sqrt(v.x() * v.x() + v.y() * v.y());
}

// A vector in document coordinates as the shape sees it.
QPointF vectorToShape(const BaseShape* shape, const QPointF& vector)
{
    // Subtracting the mapped origin cancels the shape's translation. For a shape that is only
    // shifted by (100, 50), the vector (3, 4) stays (3, 4), while mapping it as a point would give
    // (-97, -46).
    return shape->documentToShape(vector) - shape->documentToShape(QPointF(0, 0));
}

// After a control point moved: a symmetric node mirrors the other one, a smooth node turns it
// opposite at its old length. moved2 says which of the two moved.
void followOpposite(PathPoint* point, bool moved2)
{
    const QPointF p = point->point();
    const QPointF moved = moved2 ? point->controlPoint2() : point->controlPoint1();
    const QPointF other = moved2 ? point->controlPoint1() : point->controlPoint2();
    QPointF result;
    // Symmetric is tested first, so a node with both flags mirrors. With the node at (10, 10) and
    // the moved control point at (14, 10), the other one lands on (6, 10).
    if (point->properties() & PathPoint::Symmetric) {
        result = 2 * p - moved;
    } else if (point->properties() & PathPoint::Smooth) {
        const qreal movedLength = length(p - moved);
        // With the node at (0, 0), the moved control point at (3, 4) and the other one 10 away,
        // movedLength is 5 and the result is (-6, -8).
        result = p + length(p - other) * (p - moved) / movedLength;
    } else {
        return;
    }
    if (moved2)
        point->setControlPoint1(result);
    else
        point->setControlPoint2(result);
}

} // namespace

// ---- node move

PathPointMoveStrategy::PathPointMoveStrategy(PathTool* tool, const QPointF& pos)
    : InteractionStrategy(tool), m_startPoint(pos), m_tool(tool)
{
}

void PathPointMoveStrategy::handleMouseMove(const QPointF& point, Qt::KeyboardModifiers modifiers)
{
    CanvasBase* canvas = m_tool->canvas();
    canvas->updateCanvas(canvas->snapGuide()->boundingRect());
    QPointF move = point - m_startPoint;
    // Ctrl keeps the larger axis of the whole drag, not of the last step, and a tie keeps the
    // vertical one. A move of (8, 3) becomes (8, 0).
    if (modifiers & Qt::ControlModifier) {
        if (std::abs(move.x()) > std::abs(move.y()))
            move.setY(0);
        else
            move.setX(0);
    }
    auto* selection = static_cast<PathToolSelection*>(m_tool->selection());
    if (!selection)
        return;
    // Only the part not yet applied moves the nodes. If (5, 4) was applied and Ctrl now makes the
    // total (8, 0), the step is (3, -4), which also takes back the earlier vertical movement.
    const QPointF step = move - m_move;
    m_lastStep = step;

    QList<PathPointData> records = selection->selectedPointsData();
    // std::unique drops only neighbouring equals, hence the sort. A node recorded twice would be
    // moved twice by the same step.
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    QList<PathShape*> shapes;
    for (const PathPointData& record : records)
        if (record.shape && !shapes.contains(record.shape))
            shapes.append(record.shape);
    for (PathShape* shape : shapes)
        shape->update();
    for (const PathPointData& record : records) {
        if (!record.shape)
            continue;
        PathPoint* node = record.shape->pointByIndex(record.index);
        if (!node)
            continue;
        const QPointF shapeStep = vectorToShape(record.shape, step);
        node->map(QTransform::fromTranslate(shapeStep.x(), shapeStep.y()));
    }
    // Normalizing waits until all the nodes have moved, and runs once per shape rather than once
    // per node.
    for (PathShape* shape : shapes) {
        shape->normalize();
        shape->update();
    }
    m_move = move;
}

void PathPointMoveStrategy::finishInteraction(Qt::KeyboardModifiers) {}

// ---- control point move

PathControlPointMoveStrategy::PathControlPointMoveStrategy(PathTool* tool, const PathPointData& pointData,
                                                           PathPoint::PointType pointType, const QPointF& pos)
    : InteractionStrategy(tool), m_lastPosition(pos), m_tool(tool), m_pointData(pointData), m_pointType(pointType)
{
}

void PathControlPointMoveStrategy::handleMouseMove(const QPointF& point, Qt::KeyboardModifiers)
{
    m_lastPosition = point;
    PathShape* shape = m_pointData.shape;
    PathPoint* node = shape ? shape->pointByIndex(m_pointData.index) : nullptr;
    if (!node)
        return;
    shape->update();
    if (m_pointType == PathPoint::ControlPoint2) {
        node->setControlPoint2(point);
        followOpposite(node, true);
    } else {
        // Any type other than ControlPoint2 ends up here, so passing Node would drag control point
        // 1.
        node->setControlPoint1(point);
        followOpposite(node, false);
    }
    shape->normalize();
    shape->update();
}

void PathControlPointMoveStrategy::finishInteraction(Qt::KeyboardModifiers) {}

// ---- segment bend

PathSegmentChangeStrategy::PathSegmentChangeStrategy(PathTool* tool, const QPointF& pos, const PathPointData& data,
                                                     double parameter)
    : InteractionStrategy(tool), m_lastPosition(pos), m_tool(tool), m_shape(data.shape),
      m_segmentParam(qBound(0.01, parameter, 0.99)), m_pointData1(data)
{
    if (m_shape) {
        m_segment = m_shape->segmentByIndex(data.index);
        m_pointData2 = PathPointData(m_shape, m_shape->pathPointIndex(m_segment.second()));
    }
}

// Rebuilds the list, keeping straight segments when m_conversion is 1 and curved ones for any
// other value, so m_conversion has to be set before the call. One active control point between the
// two nodes is enough to count as curved.
void PathSegmentChangeStrategy::initialize(const QList<PathPointData>& segments)
{
    m_segments.clear();
    for (const PathPointData& record : segments) {
        if (!record.shape)
            continue;
        const PathSegment segment = record.shape->segmentByIndex(record.index);
        if (!segment.isValid())
            continue;
        const bool curved = segment.first()->activeControlPoint2() || segment.second()->activeControlPoint1();
        if (m_conversion == 1 ? !curved : curved)
            m_segments.append(record);
    }
}

void PathSegmentChangeStrategy::handleMouseMove(const QPointF& point, Qt::KeyboardModifiers)
{
    if (!m_shape || !m_segment.isValid())
        return;
    const QPointF p = m_shape->documentToShape(point);

    // A line has no control points to push, so it first becomes a cubic that draws the same line,
    // with control points at one and two thirds. From (0, 0) to (9, 3) they are (3, 1) and (6, 2).
    if (m_segment.degree() == 1) {
        m_conversion = 1;
        initialize({m_pointData1});
        for (const PathPointData& record : m_segments) {
            m_shape->update();
            const PathSegment segment = record.shape->segmentByIndex(record.index);
            const QPointF a = segment.first()->point();
            const QPointF b = segment.second()->point();
            segment.first()->setControlPoint2(a + (b - a) / 3);
            segment.second()->setControlPoint1(a + 2 * (b - a) / 3);
            m_shape->normalize();
            m_shape->update();
        }
    }

    QPointF move1;
    QPointF move2;
    const int degree = m_segment.degree();
    // For a quadratic, the curve through both ends and the pointer at the grabbed parameter is
    // computed, and the shift of its middle control point goes into both moves. The activity
    // checks further down decide which side uses it.
    if (degree == 2) {
        const PathSegment q = PathSegment::interpolate(m_segment.first()->point(), p, m_segment.second()->point(),
                                                       m_segmentParam);
        if (q.isValid()) {
            const QList<QPointF> target = q.controlPoints();
            const QList<QPointF> current = m_segment.controlPoints();
            if (target.size() > 1 && current.size() > 1)
                move1 = move2 = target.at(1) - current.at(1);
        }
    } else if (degree == 3) {
        const double t = m_segmentParam;
        const QPointF delta = p - m_shape->documentToShape(m_lastPosition);
        // w is the share of the movement given to the second control point: 0 near the start, 1
        // near the end and a cubic blend between. At t = 1/3 it is 0.5^3 / 2 = 0.0625, at t = 0.5
        // it is 0.5.
        double w;
        if (t <= 1.0 / 6.0)
            w = 0.0;
        else if (t <= 0.5)
            w = std::pow((6 * t - 1) / 2.0, 3) / 2.0;
        else if (t <= 5.0 / 6.0)
            w = (1.0 - std::pow((6 * (1 - t) - 1) / 2.0, 3)) / 2.0 + 0.5;
        else
            w = 1.0;
        // Dividing each share by the Bernstein weight of its control point makes the curve point
        // at t move by exactly delta. At t = 0.5 both weights are 0.375, so each control point
        // moves 4/3 of delta, and 2 * 0.375 * 4/3 = 1. The weights vanish at t = 0 and t = 1,
        // which is why the constructor bounds the parameter.
        move1 = (1 - w) / (3 * t * (1 - t) * (1 - t)) * delta;
        move2 = w / (3 * t * t * (1 - t)) * delta;
    }
    m_shape->update();

    if (m_segment.first()->activeControlPoint2()) {
        if (PathPoint* a = m_pointData1.shape->pointByIndex(m_pointData1.index)) {
            const QPointF m = vectorToShape(a->parent(), m_shape->shapeToDocument(move1) -
                                                             m_shape->shapeToDocument(QPointF(0, 0)));
            a->parent()->update();
            a->setControlPoint2(a->controlPoint2() + m);
            // This node's other control point shapes the preceding segment, so bending at a smooth
            // or symmetric node bends the neighbour too.
            followOpposite(a, true);
            a->parent()->normalize();
            a->parent()->update();
        }
    }
    if (m_segment.second()->activeControlPoint1()) {
        if (PathPoint* b = m_pointData2.shape ? m_pointData2.shape->pointByIndex(m_pointData2.index) : nullptr) {
            const QPointF m = vectorToShape(b->parent(), m_shape->shapeToDocument(move2) -
                                                             m_shape->shapeToDocument(QPointF(0, 0)));
            b->parent()->update();
            b->setControlPoint1(b->controlPoint1() + m);
            followOpposite(b, false);
            b->parent()->normalize();
            b->parent()->update();
        }
    }
    m_shape->normalize();
    m_shape->update();
    // The next cubic bend measures delta from here; a stale value would apply earlier movement
    // again.
    m_lastPosition = point;
}

void PathSegmentChangeStrategy::finishInteraction(Qt::KeyboardModifiers) {}

// ---- parameter handle

ParameterChangeStrategyPrivate::ParameterChangeStrategyPrivate(ToolBase* tool, ParameterShape* shape, int id)
    : InteractionStrategyPrivate(tool), parameterShape(shape), handleId(id)
{
    // Both points start at the handle in document coordinates, so a press without movement reports
    // equal start and release points. shape is dereferenced here and must not be null.
    startPoint = shape->shapeToDocument(shape->handlePosition(id));
    releasePoint = startPoint;
}

ParameterChangeStrategy::ParameterChangeStrategy(ToolBase* tool, ParameterShape* shape, int handleId)
    : InteractionStrategy(*new ParameterChangeStrategyPrivate(tool, shape, handleId))
{
}

ParameterChangeStrategy::ParameterChangeStrategy(ParameterChangeStrategyPrivate& data) : InteractionStrategy(data) {}

void ParameterChangeStrategy::handleMouseMove(const QPointF& mouseLocation, Qt::KeyboardModifiers modifiers)
{
    auto* d = static_cast<ParameterChangeStrategyPrivate*>(d_ptr);
    d->parameterShape->moveHandle(d->handleId, mouseLocation, modifiers);
    d->lastModifierUsed = modifiers;
    // This is the pointer position, not the place where moveHandle() has put the handle.
    d->releasePoint = mouseLocation;
}

void ParameterChangeStrategy::finishInteraction(Qt::KeyboardModifiers) {}

QPointF ParameterChangeStrategy::startPoint() const
{
    return static_cast<ParameterChangeStrategyPrivate*>(d_ptr)->startPoint;
}

QPointF ParameterChangeStrategy::releasePoint() const
{
    return static_cast<ParameterChangeStrategyPrivate*>(d_ptr)->releasePoint;
}

// ---- rubber band

PathPointRubberSelectStrategy::PathPointRubberSelectStrategy(PathTool* tool, const QPointF& clicked)
    : ShapeRubberSelectStrategy(tool, clicked, false), m_tool(tool)
{
}

void PathPointRubberSelectStrategy::finishInteraction(Qt::KeyboardModifiers modifiers)
{
    auto* selection = static_cast<PathToolSelection*>(m_tool->selection());
    if (!selection)
        return;
    // One rectangle serves both the selection and the redraw, so the canvas area under the
    // finished band is refreshed.
    const QRectF band = selectedRect();
    selection->selectPoints(band, !(modifiers & Qt::ControlModifier));
    m_tool->canvas()->updateCanvas(band);
    selection->repaint();
}

} // namespace KStudio
