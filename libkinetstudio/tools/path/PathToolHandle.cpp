/*
 * Paints and repaints what lies under the path tool's pointer and turns a left press on it into a
 * drag strategy. A press first brings the tool's PathToolSelection in line with what was pressed
 * and then returns the strategy, or null when no drag is to start. Handles hold bare pointers to
 * nodes and shapes, and check() tells whether these still belong to the edited shapes.
 */
#include "libkinetstudio/tools/path/PathToolHandle.h"

#include "libkinetstudio/shapes/ParameterShape.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/tools/base/PointerEvent.h"
#include "libkinetstudio/canvas/view/CanvasBase.h"
#include "libkinetstudio/tools/path/PathStrategies.h"
#include "libkinetstudio/tools/path/PathTool.h"
#include "libkinetstudio/tools/path/PathToolSelection.h"

#include <QPainter>

namespace KStudio {

int PathToolHandle::handleRadius() const
{
    return m_tool->canvas()->handleRadius();
}

PointHandle::PointHandle(PathTool* tool, PathPoint* point, PathPoint::PointType type)
    : PathToolHandle(tool), m_activePoint(point), m_activePointType(type)
{
}

void PointHandle::paint(QPainter& painter)
{
    painter.save();
    // Qt applies the left matrix first, so the node goes from shape to document coordinates and
    // then through the transform the painter already had. Swapped factors would misplace nodes of
    // moved or scaled shapes.
    painter.setTransform(m_activePoint->parent()->absoluteTransformation() * painter.transform());
    auto* selection = static_cast<PathToolSelection*>(m_tool->selection());
    const PathPoint::PointTypes types =
        selection && selection->contains(m_activePoint) ? PathPoint::AllPointTypes : PathPoint::Node;
    m_activePoint->paint(painter, handleRadius(), types, true);
    painter.restore();
}

void PointHandle::repaint() const
{
    // The rectangle of the last call is repainted first, so a node that has moved since leaves no
    // trace at its old place. The new rectangle is kept for the next call.
    m_tool->repaint(m_oldRepaintedRect);
    auto* selection = static_cast<PathToolSelection*>(m_tool->selection());
    const bool selected = selection && selection->contains(m_activePoint);
    m_oldRepaintedRect = m_activePoint->boundingRect(!selected);
    m_tool->repaint(m_oldRepaintedRect);
}

InteractionStrategy* PointHandle::handleMousePress(PointerEvent* event)
{
    if (!(event->button() & Qt::LeftButton))
        return nullptr;
    if (event->modifiers() & Qt::ShiftModifier)
        return nullptr;
    auto* selection = static_cast<PathToolSelection*>(m_tool->selection());
    if (selection) {
        if (!(event->modifiers() & Qt::ControlModifier)) {
            // A plain press on a node that is already selected leaves the selection alone, so a
            // group survives the press that starts its drag. A press on another node makes that
            // one the only selected node.
            if (!selection->contains(m_activePoint)) {
                selection->add(m_activePoint, true);
                m_tool->repaint(m_activePoint->boundingRect(false));
            }
        } else {
            if (selection->contains(m_activePoint))
                selection->remove(m_activePoint);
            else
                selection->add(m_activePoint, false);
            m_tool->repaint(m_activePoint->boundingRect(false));
        }
    }
    PathShape* shape = m_activePoint->parent();
    // The control point strategy gets the node's shape and index and the pointer position. The
    // node strategy gets the node's own position in document coordinates instead, wherever within
    // the handle the press fell.
    if (m_activePointType == PathPoint::ControlPoint1 || m_activePointType == PathPoint::ControlPoint2) {
        return new PathControlPointMoveStrategy(m_tool, PathPointData(shape, shape->pathPointIndex(m_activePoint)),
                                                m_activePointType, event->point);
    }
    return new PathPointMoveStrategy(m_tool, shape->shapeToDocument(m_activePoint->point()));
}

bool PointHandle::check(const QList<PathShape*>& shapes)
{
    // The node must still exist here, as its parent is read from it. An index of (-1, -1) means
    // that the shape no longer holds the node, even if the shape itself is still edited.
    PathShape* shape = m_activePoint->parent();
    return shape && shapes.contains(shape) && shape->pathPointIndex(m_activePoint) != PathPointIndex(-1, -1);
}

ParameterHandle::ParameterHandle(PathTool* tool, ParameterShape* shape, int handleId)
    : PathToolHandle(tool), m_parameterShape(shape), m_handleId(handleId)
{
}

void ParameterHandle::paint(QPainter& painter)
{
    painter.save();
    painter.setTransform(m_parameterShape->absoluteTransformation() * painter.transform());
    m_parameterShape->paintHandle(painter, m_handleId, handleRadius());
    painter.restore();
}

void ParameterHandle::repaint() const
{
    m_tool->repaint(
        m_parameterShape->shapeToDocument(QRectF(m_parameterShape->handlePosition(m_handleId), QSizeF(1, 1))));
}

InteractionStrategy* ParameterHandle::handleMousePress(PointerEvent* event)
{
    if (!(event->button() & Qt::LeftButton))
        return nullptr;
    if (auto* selection = static_cast<PathToolSelection*>(m_tool->selection()))
        selection->clear();
    return new ParameterChangeStrategy(m_tool, m_parameterShape, m_handleId);
}

bool ParameterHandle::check(const QList<PathShape*>& shapes)
{
    return shapes.contains(m_parameterShape);
}

InteractionStrategy* ConnectionHandle::handleMousePress(PointerEvent* event)
{
    // Clears the selection like the base class, but a press on a connection handle starts no drag
    // from here.
    if (event->button() & Qt::LeftButton) {
        if (auto* selection = static_cast<PathToolSelection*>(m_tool->selection()))
            selection->clear();
    }
    return nullptr;
}

} // namespace KStudio
