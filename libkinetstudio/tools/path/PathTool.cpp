/*
 * Runs the tool as a cycle of hover, press, drag and release. Moving the pointer without a drag
 * searches the selected shapes and leaves either an active handle or an active segment behind; a
 * press turns that into the current strategy, the handle taking precedence. While a strategy
 * exists, it receives the pointer moves and modifier changes and hovering is suspended, until
 * release finishes it or Escape cancels it. The tool owns the handle, the segment hit and the
 * strategy through raw pointers, so whichever method deletes one must also clear or replace the
 * pointer.
 */
#include "libkinetstudio/tools/path/PathTool.h"

#include "libkinetstudio/shapes/ParameterShape.h"
#include "libkinetstudio/shapes/PathSegment.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/tools/base/InteractionStrategy.h"
#include "libkinetstudio/tools/base/PointerEvent.h"
#include "libkinetstudio/canvas/view/CanvasBase.h"
#include "libkinetstudio/canvas/view/ViewConverter.h"
#include "libkinetstudio/tools/path/PathStrategies.h"
#include "libkinetstudio/tools/path/PathToolHandle.h"
#include "libkinetstudio/tools/snapping/SnapGuide.h"

#include <QBitmap>
#include <QKeyEvent>
#include <QPainter>

#include <limits>

namespace KStudio {

namespace {

// Null also for a ParameterShape whose isParametricShape() is false, so such a shape is edited by
// its nodes like a plain path.
ParameterShape* parametric(PathShape* shape)
{
    auto* parameter = dynamic_cast<ParameterShape*>(shape);
    return parameter && parameter->isParametricShape() ? parameter : nullptr;
}

QRectF grown(const QRectF& rect, qreal margin)
{
    return rect.adjusted(-margin, -margin, margin, margin);
}

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Alt;
}

} // namespace

qreal squaredDistance(const QPointF& a, const QPointF& b)
{
    const qreal dx = a.x() - b.x();
    const qreal dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

bool appendPointData(PathPointData data, QList<PathTool::PointData>& list)
{
    return PathPoint().appendPointData(data, list);
}

QCursor PathTool::moveCursor()
{
    static const quint16 rows[16] = {0x0000, 0x0010, 0x0020, 0x0060, 0x00C0, 0x01C0, 0x0380, 0x0780,
                                     0x0F10, 0x1F38, 0x3E54, 0x7EFE, 0x7C54, 0x1C38, 0x1810, 0x0000};
    // Each row becomes two bytes, low byte first, because Format_MonoLSB reads the lowest bit of
    // the first byte as the leftmost pixel. Sixteen rows of two bytes fill the array.
    uchar bits[32];
    for (int i = 0; i < 16; ++i) {
        bits[2 * i] = uchar(rows[i] & 0xFF);
        bits[2 * i + 1] = uchar(rows[i] >> 8);
    }
    const QBitmap bitmap = QBitmap::fromData(QSize(16, 16), bits, QImage::Format_MonoLSB);
    const QBitmap mask = bitmap.createHeuristicMask(false);
    return QCursor(bitmap, mask, 2, 0);
}

PathTool::PathTool(CanvasBase* canvas) : ToolBase(canvas), m_pointSelection(this), m_moveCursor(moveCursor()) {}

PathTool::~PathTool()
{
    delete m_activeHandle;
    delete m_activeSegment;
    delete m_currentStrategy;
}

ToolSelection* PathTool::selection()
{
    return &m_pointSelection;
}

void PathTool::repaint(const QRectF& rect)
{
    canvas()->updateCanvas(grown(rect, m_handleRadius + 1));
}

void PathTool::repaintDecorations()
{
    for (PathShape* shape : m_pointSelection.selectedShapes())
        repaint(shape->boundingRect());
    m_pointSelection.repaint();
}

void PathTool::activate(ToolBase::ToolActivation, const QSet<BaseShape*>& shapes)
{
    // The radius is read first because repaint() grows its rectangle by it. The decorations are
    // then redrawn while the selection still holds the former shapes, so their old handles
    // disappear.
    m_handleRadius = handleRadius();
    canvas()->snapGuide()->reset();
    repaintDecorations();
    QList<PathShape*> editable;
    for (BaseShape* shape : shapes) {
        auto* path = dynamic_cast<PathShape*>(shape);
        if (path && path->isEditable()) {
            editable.append(path);
            repaint(path->boundingRect());
        }
    }
    // With no editable path the tool reports that it is done and leaves the selected shapes as
    // they were.
    if (editable.isEmpty()) {
        emit done();
        return;
    }
    m_pointSelection.setSelectedShapes(editable);
    useCursor(m_selectCursor);
}

void PathTool::activate()
{
    activate(NormalActivation, QSet<BaseShape*>());
}

void PathTool::deactivate()
{
    m_pointSelection.clear();
    m_pointSelection.setSelectedShapes(QList<PathShape*>());
    // The pointers are cleared as well as deleted, since the tool lives on and its destructor
    // deletes them again. The ignored nodes and the segment switch survive deactivation.
    delete m_activeHandle;
    m_activeHandle = nullptr;
    delete m_activeSegment;
    m_activeSegment = nullptr;
    delete m_currentStrategy;
    m_currentStrategy = nullptr;
    canvas()->snapGuide()->reset();
}

void PathTool::documentResourceChanged(int, const QVariant&) {}

void PathTool::updateActions() {}

// Takes ownership of handle, which may be null. The old handle requests its redraw before it is
// deleted, as its area is unknown afterwards. Passing the handle that is already active would
// delete it and then use it.
void PathTool::setActiveHandle(PathToolHandle* handle)
{
    if (m_activeHandle)
        m_activeHandle->repaint();
    delete m_activeHandle;
    m_activeHandle = handle;
    if (m_activeHandle)
        m_activeHandle->repaint();
}

void PathTool::mouseMoveEvent(PointerEvent* event, bool changeCursor)
{
    if (event->button() & Qt::RightButton)
        return;

    // A running drag gets the move and nothing is searched. The point is remembered so that a
    // modifier key can replay it without pointer movement.
    if (m_currentStrategy) {
        m_lastPoint = event->point;
        m_currentStrategy->handleMouseMove(event->point, event->modifiers());
        m_pointSelection.repaint();
        if (m_activeHandle)
            m_activeHandle->repaint();
        return;
    }

    delete m_activeSegment;
    m_activeSegment = nullptr;

    for (PathShape* shape : m_pointSelection.selectedShapes()) {
        const QPointF mapped = shape->documentToShape(event->point);
        const QRectF r = handleGrabRect(mapped, shape->scale());

        // A parametric shape offers only its handles; when none is hit the search goes on with the
        // next shape, without trying the nodes.
        if (ParameterShape* parameter = parametric(shape)) {
            const int id = parameter->handleIdAt(r);
            if (id != -1) {
                if (changeCursor)
                    useCursor(m_moveCursor);
                emit statusTextChanged(QStringLiteral("Drag to move handle."));
                setActiveHandle(new ParameterHandle(this, parameter, id));
                return;
            }
            continue;
        }

        QList<PathPoint*> candidates = shape->pointsAt(r);
        for (PathPoint* ignored : m_ignoredPoints)
            candidates.removeAll(ignored);
        if (candidates.isEmpty())
            continue;

        const QPointF centre = r.center();
        qreal best = std::numeric_limits<qreal>::infinity();
        PathPoint* bestPoint = nullptr;
        PathPoint::PointType bestType = PathPoint::Node;
        for (PathPoint* p : candidates) {
            // A node that is not selected takes part only if the node itself lies in the grab
            // rectangle; a hit on one of its control points alone is not enough.
            if (!m_pointSelection.contains(p) && !r.contains(p->point()))
                continue;
            if (p->activeControlPoint1() && r.contains(p->controlPoint1())) {
                const qreal distance = squaredDistance(centre, p->controlPoint1());
                if (distance < best) {
                    best = distance;
                    bestPoint = p;
                    bestType = PathPoint::ControlPoint1;
                }
            }
            if (p->activeControlPoint2() && r.contains(p->controlPoint2())) {
                const qreal distance = squaredDistance(centre, p->controlPoint2());
                if (distance < best) {
                    best = distance;
                    bestPoint = p;
                    bestType = PathPoint::ControlPoint2;
                }
            }
            // The node is compared last and must be strictly nearer. A control point lying exactly
            // on its node therefore wins, and can be pulled out of it.
            const qreal distance = squaredDistance(centre, p->point());
            if (distance < best) {
                best = distance;
                bestPoint = p;
                bestType = PathPoint::Node;
            }
        }
        if (bestPoint) {
            if (changeCursor)
                useCursor(m_moveCursor);
            emit statusTextChanged(bestType == PathPoint::Node
                                       ? QStringLiteral("Drag to move point. Shift click to change point type.")
                                       : QStringLiteral("Drag to move control point."));
            // Staying on the same node and type keeps the existing handle, which avoids a new
            // object and two redraws per move.
            auto* current = dynamic_cast<PointHandle*>(m_activeHandle);
            if (current && current->activePoint() == bestPoint && current->activePointType() == bestType)
                return;
            setActiveHandle(new PointHandle(this, bestPoint, bestType));
        }
        // The first shape with candidates ends the search, so shapes later in the list are not
        // examined.
        return;
    }

    if (m_activeHandle)
        m_activeHandle->repaint();
    delete m_activeHandle;
    m_activeHandle = nullptr;

    if (m_segmentEnabled) {
        SegmentHit* hit = segmentAtPoint(event->point);
        if (hit) {
            useCursor(QCursor(Qt::PointingHandCursor));
            m_activeSegment = hit;
        }
    }
}

void PathTool::mousePressEvent(PointerEvent* event)
{
    event->ignore();
    // This comes before the button test, so an active handle receives presses of any button and
    // decides what they do. The segment drag below needs the left button.
    if (m_activeHandle) {
        m_currentStrategy = m_activeHandle->handleMousePress(event);
        event->accept();
        return;
    }
    if (!(event->button() & Qt::LeftButton))
        return;
    if (m_activeSegment && m_activeSegment->isValid()) {
        PathShape* shape = m_activeSegment->shape;
        // The strategy receives the node's index and the parameter rather than the hit, which can
        // therefore be deleted right after.
        m_currentStrategy = new PathSegmentChangeStrategy(
            this, event->point, PathPointData(shape, shape->pathPointIndex(m_activeSegment->startPoint)),
            m_activeSegment->parameter);
        event->accept();
        delete m_activeSegment;
        m_activeSegment = nullptr;
        m_clickedSegment = true;
        return;
    }
    event->accept();
}

void PathTool::mouseReleaseEvent(PointerEvent* event)
{
    if (m_currentStrategy) {
        m_currentStrategy->finishInteraction(event->modifiers());
        // The strategy is gone before pathChanged is emitted, so a directly connected slot sees no
        // drag in progress, while clickedSegment() still tells it whether a segment was grabbed.
        // The signal carries the shape only if exactly one is selected, otherwise null.
        dropStrategy();
        const QList<PathShape*> shapes = m_pointSelection.selectedShapes();
        emit pathChanged(shapes.size() == 1 ? shapes.first() : nullptr);
    }
    m_clickedSegment = false;
}

void PathTool::dropStrategy()
{
    delete m_currentStrategy;
    m_currentStrategy = nullptr;
}

void PathTool::mouseDoubleClickEvent(PointerEvent* event)
{
    SegmentHit* hit = segmentAtPoint(event->point);
    if (hit) {
        // The index is taken before the insertion, which changes the numbering of the nodes, so
        // the canvas is told where the split segment started.
        const PathPointIndex index = hit->shape->pathPointIndex(hit->startPoint);
        insertPoints(hit->shape, index, hit->parameter);
        canvas()->insertedPoint(index, hit->parameter);
        event->accept();
    }
    delete hit;
}

void PathTool::keyPressEvent(QKeyEvent* event)
{
    if (!m_currentStrategy) {
        switch (event->key()) {
        case Qt::Key_B:
            // With no node selected the key is still accepted but does nothing.
            if (m_pointSelection.size() == 1)
                breakAtPoint();
            else if (m_pointSelection.size() > 1)
                breakAtSegment();
            event->accept();
            return;
        case Qt::Key_I: {
            const int radius = canvas()->handleRadius();
            canvas()->setHandleRadius((event->modifiers() & Qt::ControlModifier) ? radius - 1 : radius + 1);
            event->accept();
            return;
        }
        default:
            event->ignore();
            return;
        }
    }
    // Replaying the last point makes a modifier take effect at once, such as Ctrl locking a node
    // move to one axis. Auto-repeat is skipped because it would replay the same state.
    if (isModifierKey(event->key())) {
        if (!event->isAutoRepeat())
            m_currentStrategy->handleMouseMove(m_lastPoint, event->modifiers());
        event->accept();
        return;
    }
    // The later button release finds no strategy, so a cancelled drag emits no pathChanged.
    if (event->key() == Qt::Key_Escape) {
        m_currentStrategy->cancelInteraction();
        dropStrategy();
        event->accept();
        return;
    }
    event->ignore();
}

void PathTool::keyReleaseEvent(QKeyEvent* event)
{
    if (m_currentStrategy && isModifierKey(event->key()) && !event->isAutoRepeat())
        m_currentStrategy->handleMouseMove(m_lastPoint, Qt::NoModifier);
    event->accept();
}

PathTool::SegmentHit* PathTool::segmentAtPoint(const QPointF& point)
{
    const QList<PathShape*> shapes = m_pointSelection.selectedShapes();
    if (shapes.isEmpty())
        return nullptr;
    const QVector2D scale = shapes.first()->scale();
    // The three view pixels are divided by the first shape's scale, and the result serves all the
    // shapes. A scale of 2 gives 1.5 per axis before the view conversion.
    const QPointF d = canvas()->viewConverter()->viewToDocument(QPointF(3.0 / scale.x(), 3.0 / scale.y()));
    auto* hit = new SegmentHit;
    qreal smallest = std::numeric_limits<qreal>::infinity();
    for (PathShape* shape : shapes) {
        if (parametric(shape))
            continue;
        const QPointF p = shape->documentToShape(point);
        const QRectF area(QPointF(p.x() - d.x(), p.y() - d.y()), QPointF(p.x() + d.x(), p.y() + d.y()));
        for (const PathSegment& segment : shape->segmentsAt(area)) {
            if (m_ignoredPoints.contains(segment.first()) || m_ignoredPoints.contains(segment.second()))
                continue;
            const qreal t = segment.nearestPoint(p);
            const qreal e = squaredDistance(p, segment.pointAt(t));
            // The search box only preselects; the nearest point must also lie within d.x() of p.
            // With d = (3, 3) an offset of (2, 2) passes, as 8 <= 9, while (3, 3) fails with 18.
            // On a tie the segment found first stays.
            if (e <= d.x() * d.x() && e < smallest) {
                smallest = e;
                hit->shape = shape;
                hit->startPoint = segment.first();
                hit->parameter = t;
            }
        }
    }
    if (!hit->isValid()) {
        delete hit;
        return nullptr;
    }
    return hit;
}

QList<PathPoint*> PathTool::pointsAt(const QPointF& point)
{
    const QList<PathShape*> shapes = m_pointSelection.selectedShapes();
    if (shapes.isEmpty())
        return QList<PathPoint*>();
    PathShape* shape = shapes.first();
    const QPointF mapped = shape->documentToShape(point);
    QList<PathPoint*> result = shape->pointsAt(handleGrabRect(mapped, shape->scale()));
    for (PathPoint* ignored : m_ignoredPoints)
        result.removeOne(ignored);
    return result;
}

QList<PathPoint*> PathTool::ignoredPathPoints() const
{
    return m_ignoredPoints;
}

// The nodes are not owned. The hit tests here compare their addresses and do not dereference them.
void PathTool::setIgnoredPathPoints(const QList<PathPoint*>& points)
{
    m_ignoredPoints = points;
}

void PathTool::setEnableSegment(bool enable)
{
    m_segmentEnabled = enable;
}

void PathTool::deleteActiveHandle()
{
    delete m_activeHandle;
    m_activeHandle = nullptr;
}

// Drops a running drag without finishing it, so the next release emits no pathChanged. The
// selected shapes stay selected; only their nodes are deselected.
void PathTool::unSelection()
{
    m_pointSelection.clear();
    delete m_activeHandle;
    m_activeHandle = nullptr;
    delete m_activeSegment;
    m_activeSegment = nullptr;
    dropStrategy();
}

// The snap guide is told to ignore the selected nodes, since these move with the pointer and would
// otherwise be targets for their own drag.
void PathTool::pointSelectionChanged()
{
    const QSet<PathPoint*>& selected = m_pointSelection.selectedPoints();
    canvas()->snapGuide()->setIgnoredPathPoints(QList<PathPoint*>(selected.begin(), selected.end()));
    emit selectionChanged(m_pointSelection.hasSelection());
}

void PathTool::deleteSelection()
{
    removePoints();
}

void PathTool::paint(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Width 0 makes a cosmetic pen, one pixel wide whatever the transformation.
    const QPen pen(QBrush(Qt::blue), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setBrush(QBrush(Qt::white));
    painter.setPen(pen);
    const QList<PathShape*> shapes = m_pointSelection.selectedShapes();
    for (PathShape* shape : shapes) {
        painter.save();
        // Qt applies the left factor first, so points go from shape to document and then through
        // the painter's own transformation. The save and restore around it keep one shape's
        // transformation from piling onto the next.
        painter.setTransform(shape->absoluteTransformation() * painter.transform());
        if (ParameterShape* parameter = parametric(shape))
            parameter->paintHandles(painter, m_handleRadius);
        else
            shape->paintPoints(painter, m_handleRadius);
        painter.restore();
    }
    if (m_currentStrategy) {
        painter.save();
        m_currentStrategy->paint(painter);
        painter.restore();
    }
    painter.setBrush(QBrush(Qt::green));
    painter.setPen(pen);
    m_pointSelection.paint(painter);
    painter.setBrush(QBrush(Qt::red));
    painter.setPen(pen);
    if (m_activeHandle) {
        // Painting can change state: a handle that fails its check against the current shapes is
        // deleted instead of drawn.
        if (m_activeHandle->check(shapes)) {
            m_activeHandle->paint(painter);
        } else {
            delete m_activeHandle;
            m_activeHandle = nullptr;
        }
    }
    if (m_currentStrategy) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        canvas()->snapGuide()->paint(painter, *canvas()->viewConverter());
        painter.restore();
    }
}

} // namespace KStudio
