/*
 * Gives the snap strategies their view of the canvas: the shapes, points and segments a dragged
 * position may snap to. Shape queries start from the canvas and leave out the shapes the SnapGuide
 * ignores, and segment queries build on them. Nodes and segments are held in shape coordinates and
 * are mapped by the shape's matrix before they are returned. The proxy keeps no results, so each
 * query reflects the guide's current state.
 */
#include "libkinetstudio/tools/snapping/SnapProxy.h"

#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/canvas/view/CanvasBase.h"
#include "libkinetstudio/tools/path/PathTool.h"
#include "libkinetstudio/tools/path/PathToolHandle.h"
#include "libkinetstudio/shapes/SnapData.h"
#include "libkinetstudio/tools/snapping/SnapGuide.h"

namespace KStudio {

CanvasBase* SnapProxy::canvas() const
{
    return m_guide->canvas();
}

QList<QPointF> SnapProxy::pointsInRect(const QRectF&)
{
    return QList<QPointF>();
}

QList<BaseShape*> SnapProxy::shapes(bool omitEditedShape)
{
    const QList<BaseShape*> ignored = m_guide->ignoredShapes();
    QList<BaseShape*> result;
    for (BaseShape* shape : m_guide->canvas()->shapes()) {
        if (shape && shape->isVisible(true) && !ignored.contains(shape))
            result.append(shape);
    }
    // The edited shape is added on request without the visibility and ignore checks above.
    if (!omitEditedShape && m_guide->editedShape())
        result.append(m_guide->editedShape());
    return result;
}

QList<BaseShape*> SnapProxy::shapesInRect(const QRectF& rect, bool omitEditedShape)
{
    // The ignored shapes are taken out of the hits afterwards. The edited shape, when wanted, is
    // tested against the rectangle by its bounding box.
    QList<BaseShape*> result = m_guide->canvas()->shapesAt(rect, true);
    for (BaseShape* shape : m_guide->ignoredShapes())
        result.removeOne(shape);
    BaseShape* edited = m_guide->editedShape();
    if (!omitEditedShape && edited) {
        const QRectF bound = edited->boundingRect();
        if (rect.intersects(bound) || rect.contains(bound))
            result.append(edited);
    }
    return result;
}

QList<QPointF> SnapProxy::pointsFromShape(BaseEditor* editor, BaseShape* shape)
{
    QList<QPointF> result;
    if (!shape || !shape->isVisible(true))
        return result;

    // While the editor's path tool drags a node, the dragged nodes are no targets.
    QList<PathPoint*> skipped;
    if (editor && editor->pathTool) {
        if (auto* handle = dynamic_cast<PointHandle*>(editor->pathTool->activeHandle())) {
            // When a control point is dragged, the skip list stays empty and all nodes of the
            // shape remain targets, the control point's own node included.
            const bool node = handle->activePointType() == PathPoint::Node;
            if (node)
                skipped = m_guide->ignoredPathPoints();
            // While a path is being created the active node is added as well, so that it cannot
            // snap to itself when the guide's ignored list does not name it.
            if (node && editor->editorType() == EditorCreatePath)
                skipped.append(handle->activePoint());
        }
    }

    result.append(shape->snapData().snapPoints());
    if (auto* path = dynamic_cast<PathShape*>(shape)) {
        const QTransform matrix = path->absoluteTransformation();
        for (const PathSubpath* subpath : path->subpaths()) {
            for (PathPoint* point : *subpath) {
                if (!skipped.contains(point))
                    result.append(matrix.map(point->point()));
            }
        }
        // The centre is offered only when the first subpath is closed. The count is tested first
        // because a path without subpaths has no index 0 to ask about.
        if (path->subpathCount() > 0 && path->isClosedSubpath(0))
            result.append(path->boundingRect().center());
    } else {
        const QRectF r = shape->boundingRect();
        // A shape that is not a path has no nodes to offer, so the corners of its bounding box
        // stand in for them.
        result << r.topLeft() << r.topRight() << r.bottomRight() << r.bottomLeft();
    }
    return result;
}

QList<PathSegment> SnapProxy::segmentsInRect(const QRectF& rect)
{
    QList<PathSegment> result;
    const QList<PathPoint*> skipped = m_guide->ignoredPathPoints();
    for (BaseShape* shape : shapesInRect(rect, true)) {
        QList<PathSegment> candidates;
        if (auto* path = dynamic_cast<PathShape*>(shape)) {
            // The path is searched in its own coordinates, so the rectangle is converted to them
            // first. The segments found are mapped back below.
            candidates = path->segmentsAt(path->documentToShape(rect));
        } else {
            for (const PathSegment& segment : shape->snapData().snapSegments()) {
                const QRectF controls = segment.controlPointRect();
                const QRectF bound = segment.boundingRect();
                if ((controls.intersects(rect) || rect.contains(controls)) &&
                    (bound.intersects(rect) || rect.contains(bound)))
                    candidates.append(segment);
            }
        }
        const QTransform matrix = shape->absoluteTransformation();
        for (const PathSegment& segment : candidates) {
            // One ignored end is enough to drop a segment, since it changes with that node. If B
            // is ignored in a path A-B-C, both A-B and B-C are left out.
            if (skipped.contains(segment.first()) || skipped.contains(segment.second()))
                continue;
            result.append(segment.mapped(matrix));
        }
    }
    return result;
}

} // namespace KStudio
