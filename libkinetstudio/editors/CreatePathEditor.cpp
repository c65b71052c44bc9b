/*
 * Draws a new path by mouse on the host's canvas and hands the finished shape to that canvas. The
 * first press starts the path; a release appends a trailing point that follows the pointer until
 * the next press fixes it. Closing on the first point, a right press or a double click ends the
 * drawing, and Escape drops it. Steps are also written to the "geometry" property, whose bound
 * setter rebuilds the live path from the value unless m_addingPoint or m_movingPoint says that the
 * path already has the change. The path tool, the snap guide and the point pointers refer to the
 * live path, so they have to be released or reset whenever it goes.
 */
#include "libkinetstudio/editors/CreatePathEditor.h"

#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/PathGeometry.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/shapes/PathPoint.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/tools/base/PointerEvent.h"
#include "libkinetstudio/canvas/view/ViewConverter.h"
#include "libkinetstudio/tools/path/PathToolHandle.h"
#include "libkinetstudio/tools/snapping/SnapGuide.h"
#include "libkinetstudio/undo/UndoManager.h"

#include <QFontMetrics>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <cmath>

namespace KStudio {

namespace {

const QString KindName = QStringLiteral("CreatePath");

constexpr int SnapPress = 0x50; // grid, guide lines
constexpr int SnapDrag = 0x51; // grid, guide lines, orthogonal
constexpr int SnapRelease = 0x10; // grid

CanvasBase* hostCanvas()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    return library ? library->viewManager() : nullptr;
}

bool fuzzyEqual(double a, double b)
{
    // The tolerance is relative to the smaller magnitude, so zero equals nothing but zero: for 0
    // and 1e-15 the left side is 0.001 and the right side 0.
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

// Half away from zero.
double roundWhole(double v)
{
    // The sign is split off because floor(v + 0.5) alone would turn -2.5 into -2; this way it
    // becomes -3, as 2.5 becomes 3.
    return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
}

} // namespace

CreatePathEditorFactory::CreatePathEditorFactory(SceneManager* manager) : BaseEditorFactory(manager)
{
    m_typeName = KindName;
    m_editorType = EditorCreatePath;
    addPropertyDefinition(QStringLiteral("geometry"), QStringLiteral("geometry"),
                          QStringLiteral("The geometry of the object."), PT_GEOMETRY, true, true, true);
}

BaseEditorFactory* CreatePathEditorFactory::duplicate()
{
    auto* copy = new CreatePathEditorFactory(m_sceneManager);
    // The constructor sets up the kind and the property definition again; the registration index
    // is not part of that and is carried over here.
    copy->setRegistrationIndex(registrationIndex());
    return copy;
}

BaseEditor* CreatePathEditorFactory::createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values)
{
    auto* tool = new CreatePathEditor(this);
    // Only the presence of "init" counts, its value is not read. The fixed name goes into the
    // values as well as onto the object, so createProperties below works with the same name.
    if (values.contains(QStringLiteral("init"))) {
        values.insert(QStringLiteral("name"), PropertyValue{PT_STRING, KindName, QString()});
        tool->setName(KindName);
        tool->setAliasName(KindName);
    }
    tool->createProperties(values);
    tool->initParent(parent ? *parent : nullptr);
    ++m_objectCount;
    return tool;
}

CreatePathEditor::CreatePathEditor(BaseEditorFactory* factory) : BaseEditor(factory), ToolBase(hostCanvas())
{
    // With this flag TrackerItem::boundingRect answers an empty rectangle; the path is drawn by
    // paint(QPainter&) below instead of as the item's own content.
    setFlag(ItemHasNoContents, true);
    if (const PropertyDef* d = m_factory->getPropertyDefinition(QStringLiteral("geometry"))) {
        using C = CreatePathEditor;
        // The cast picks the setGeometry overload that takes a PropertyBase*, the one that applies
        // a value to the live path. The other overload only writes the property.
        m_geometry = Property<QList<GeometryList>>::bound<
            C, static_cast<bool (C::*)(PropertyBase*, const QList<GeometryList>&)>(&C::setGeometry)>(
            d, QList<GeometryList>(), this);
        m_properties.addProperty(m_geometry);
    }
}

CreatePathEditor::~CreatePathEditor()
{
    // The segment was found on the path and the tool was activated with it, so both go before the
    // path. pathTool is nulled because base code such as TrackerItem::pathToolSelection tests it.
    delete m_editSegment;
    delete pathTool;
    pathTool = nullptr;
    delete m_path;
}

CreatePathEditor* CreatePathEditor::find(SceneManager* manager)
{
    if (!manager)
        return nullptr;
    // By kind first: the name alone may belong to any object a file brought.
    if (auto* tool = dynamic_cast<CreatePathEditor*>(manager->findObjectName(KindName, EditorCreatePath)))
        if (tool->editorType() == EditorCreatePath)
            return tool;
    // The tool may stand under another name, since it gets the fixed one only when that is free.
    // The current scene's direct children are therefore searched by type before a new tool is
    // made.
    if (SceneEditor* scene = manager->currentScene())
        for (BaseLayer* child : scene->childList())
            if (auto* tool = dynamic_cast<CreatePathEditor*>(child))
                return tool;
    QMap<QString, PropertyValue> map;
    // The fixed name only while no other object holds it, so the document's names stay unique.
    if (!manager->findObjectName(KindName, 0))
        map.insert(QStringLiteral("init"), PropertyValue{PT_STRING, QString(), QString()});
    map.insert(QStringLiteral("displayType"), PropertyValue{PT_BOOL, false, QString()});
    map.insert(QStringLiteral("selected"), PropertyValue{PT_BOOL, false, QString()});
    // Created with no parent given, no undo record and no loading, but with notification. The cast
    // gives null when creation yields nothing or another type.
    return dynamic_cast<CreatePathEditor*>(manager->createEditorObject(nullptr, KindName, map, false, false, true));
}

void CreatePathEditor::load(bool on)
{
    BaseEditor::load(on);
}

void CreatePathEditor::unLoad()
{
    BaseEditor::unLoad();
}

QList<GeometryList> CreatePathEditor::geometry() const
{
    return m_geometry ? m_geometry->current : QList<GeometryList>();
}

void CreatePathEditor::setGeometry(const QList<GeometryList>& geometry)
{
    // The value reaches the live path through the bound overload. Callers whose path already holds
    // the change raise m_addingPoint or m_movingPoint around this call, or the path would be
    // rebuilt under them.
    if (m_geometry)
        m_geometry->setValue(geometry, false);
}

PathToolSelection* CreatePathEditor::pointSelection() const
{
    return pathTool ? static_cast<PathToolSelection*>(pathTool->selection()) : nullptr;
}

void CreatePathEditor::makePathTool()
{
    if (!pathTool)
        pathTool = new PathTool(canvas());
}

QPointF CreatePathEditor::snapped(const PointerEvent* event, int strategies) const
{
    // Without snapping or a canvas the raw pointer position is the answer, so callers need no
    // check of their own.
    if (!m_snap || !canvas())
        return event->point;
    return canvas()->snapGuide()->snap(nullptr, event->point, event->modifiers(), SnapGuide::Strategies(strategies));
}

void CreatePathEditor::updateCanvas(const QRectF& rect) const
{
    if (canvas())
        canvas()->updateCanvas(rect);
}

QRectF CreatePathEditor::snapRect() const
{
    return canvas() ? canvas()->snapGuide()->boundingRect() : QRectF();
}

PathPoint* CreatePathEditor::pointBefore(PathPoint* point) const
{
    if (!m_path || !point)
        return nullptr;
    const PathPointIndex at = m_path->pathPointIndex(point);
    // The first point of a subpath has none before it. While drawing, the argument is mostly the
    // trailing point: if that is at index 3, the result is index 2, the point placed last.
    if (at.second <= 0)
        return nullptr;
    return m_path->pointByIndex(PathPointIndex(at.first, at.second - 1));
}

QList<GeometryList> CreatePathEditor::geometryOf(PathPoint* point) const
{
    // Reads the whole live path, trailing point included, and marks the given point as selected.
    // The bound setter looks for that mark to choose m_editPoint. Needs m_path; a null point or
    // one outside the lists leaves no mark.
    QList<GeometryList> g = PathGeometry::fromShape(*m_path);
    if (point) {
        const PathPointIndex at = m_path->pathPointIndex(point);
        if (at.first >= 0 && at.first < g.size() && at.second >= 0 && at.second < g[at.first].size())
            g[at.first][at.second].selected = true;
    }
    return g;
}

void CreatePathEditor::mousePressEvent(PointerEvent* event)
{
    if (!canvas())
        return;
    hoveredPoint = -1;
    m_buttonDown = true;
    // Limits a press to one undo collection: the first geometry write after it, by a move or by
    // the release, is wrapped in one and clears the flag.
    m_firstStepPending = true;
    m_twoPointPress = false;
    const QPointF p = event->point;
    const bool over = m_path && m_firstPoint && handleGrabRect(m_firstPoint->point(), m_path->scale()).contains(p);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // A right press, or a left press with Shift away from the first point, ends the path. Shift on
    // the first point is left to the closing branch further down.
    if (event->button() == Qt::RightButton || (event->button() == Qt::LeftButton && shift && !over)) {
        m_editPoint = nullptr;
        delete m_editSegment;
        m_editSegment = nullptr;
        endPathWithoutLastPoint();
        return;
    }
    m_finishAfterThis = false;
    if (m_path) {
        pathTool->mousePressEvent(event);
        // Kept because a press on a segment with no point under it goes on editing the point
        // chosen before.
        PathPoint* previousEdit = m_editPoint;
        delete m_editSegment;
        m_editSegment = pathTool->segmentAtPoint(p);
        // An invalid segment is dropped at once, so that later code can take a non-null
        // m_editSegment to mean that a segment is being edited.
        if (m_editSegment && !m_editSegment->isValid()) {
            delete m_editSegment;
            m_editSegment = nullptr;
        }
        const QList<PathPoint*> hits = pathTool->pointsAt(p);
        // Two points are the first one and the trailing one. A press that hits a point then leaves
        // m_editPoint as it was and places nothing; dragging can shape the first point's handles
        // in mouseMoveEvent.
        if (m_path->subpathPointCount(0) == 2 && !hits.isEmpty()) {
            m_twoPointPress = true;
            return;
        }
        m_editPoint = hits.isEmpty() ? nullptr : hits.first();
        if (!m_editPoint && m_editSegment)
            m_editPoint = previousEdit;
        // The first point is not taken for editing, because a press on it means closing the path.
        // Clearing point and segment lets control reach the closing branch below instead of
        // returning just after this.
        if (m_editPoint && m_editPoint == m_path->pointByIndex(PathPointIndex(0, 0))) {
            m_editPoint = nullptr;
            delete m_editSegment;
            m_editSegment = nullptr;
            pathTool->unSelection();
        }
        if (m_editPoint || m_editSegment)
            return;
        if (over) {
            // The trailing point is laid exactly on the first one. Without Shift the closing waits
            // for the release, so that a drag can still pull handles; with Shift the path is
            // closed and handed over at once, and the release then finds no path.
            m_activePoint->setPoint(m_firstPoint->point());
            updateCanvas(m_path->boundingRect());
            updateCanvas(snapRect());
            if (!shift) {
                m_finishAfterThis = true;
                return;
            }
            m_path->closeMerge();
            m_activePoint = nullptr;
            m_firstPoint = nullptr;
            handOver();
            return;
        }
        updateCanvas(snapRect());
        // Fixes the trailing point where the button went down. It stays m_activePoint until the
        // release, so a drag shapes its handles before a new trailing point is appended.
        m_activePoint->setPoint(snapped(event, SnapPress));
        updateCanvas(m_path->boundingRect());
        updateCanvas(snapRect());
        return;
    }
    m_path = new PathShape();
    m_path->setShapeId(QStringLiteral("KoPathShape"));
    updateCanvas(snapRect());
    const QPointF q = snapped(event, SnapPress);
    // A new path has a single point, which is first and active at once until the release appends
    // the second.
    m_firstPoint = m_activePoint = m_path->moveTo(q);
    updateCanvas(handlePaintRect(q));
    updateCanvas(snapRect());
    canvas()->snapGuide()->setEditedShape(m_path);
    makePathTool();
    // The tool is reused from path to path, so it has to let go of the former one before it is
    // activated with the new one.
    pathTool->deactivate();
    pathTool->activate(ToolBase::NormalActivation, {m_path});
}

void CreatePathEditor::mouseMoveEvent(PointerEvent* event, bool)
{
    if (!canvas())
        return;
    const QPointF p = event->point;
    const bool down = m_buttonDown;
    m_editedThisMove = false;
    if (m_path && pathTool) {
        if (down) {
            const QPointF s = snapped(event, SnapDrag);
            // While the button is down the tool works with snapped whole coordinates: 10.4,7.5 is
            // passed on as 10,8. Hovering passes the raw event.
            PointerEvent rounded(event, QPointF(roundWhole(s.x()), roundWhole(s.y())));
            pathTool->mouseMoveEvent(&rounded, true);
        } else {
            pathTool->mouseMoveEvent(event, true);
        }
        PathToolHandle* handle = pathTool->activeHandle();
        auto* pointHandle = dynamic_cast<PointHandle*>(handle);
        if (pointHandle && down && m_path->subpathPointCount(0) == 2 &&
            pointHandle->activePointType() != PathPoint::Node) {
            // With only the first and the trailing point, pulling a handle shapes the first point
            // symmetrically. With that point at 100,100 and the pointer at 130,110, d is 30,10 and
            // the handles land at 130,110 and 70,90.
            const QPointF d = snapped(event, SnapDrag) - m_firstPoint->point();
            m_firstPoint->setControlPoint2(m_firstPoint->point() + d);
            m_firstPoint->setControlPoint1(m_firstPoint->point() - d);
        }
        if (pointHandle && !down) {
            if (pointHandle->activePointType() == PathPoint::Node) {
                const QList<PathShape*> shapes = pointSelection() ? pointSelection()->selectedShapes() : QList<PathShape*>();
                // Index within the subpath, counted from zero; paint() shows it plus one. It goes
                // back to -1 while the button is down or no point handle is active.
                if (!shapes.isEmpty())
                    hoveredPoint = shapes.first()->pathPointIndex(pointHandle->activePoint()).second;
            }
        } else {
            hoveredPoint = -1;
        }
        if (m_editPoint || m_editSegment) {
            UndoManager* undo = UndoManager::instance();
            const bool first = m_firstStepPending;
            if (first && undo)
                undo->beginCollection(QStringLiteral("Move Point"));
            const QList<GeometryList> g = geometryOf(m_editPoint);
            // The tool has already moved the points of the live path. The flag makes the bound
            // setter return early, since a rebuild would delete the points that the tool and
            // m_editPoint refer to.
            m_movingPoint = true;
            setGeometry(g);
            m_movingPoint = false;
            if (first) {
                m_firstStepPending = false;
                if (undo)
                    undo->endCollection(true, false);
            }
            m_editedThisMove = true;
        }
    }
    if (!m_path) {
        if (m_snap) {
            updateCanvas(snapRect());
            // The result is dropped: the call is made for the snap guide, which paint() draws even
            // before a path exists. Its rectangle is updated before and after, so the old mark
            // disappears and the new one shows.
            snapped(event, SnapPress);
            updateCanvas(snapRect());
        }
        m_overFirst = false;
        return;
    }
    m_overFirst = m_firstPoint && handleGrabRect(m_firstPoint->point(), m_path->scale()).contains(p);
    updateCanvas(m_path->boundingRect());
    updateCanvas(snapRect());
    const QPointF q = snapped(event, down ? SnapDrag : SnapPress);
    // Without the left button the trailing point follows the pointer. With it the point stays put
    // and the distance to the pointer becomes a pair of opposite handles, unless this move already
    // edited a point or segment.
    if (!(event->buttons() & Qt::LeftButton)) {
        if (m_activePoint)
            m_activePoint->setPoint(q);
    } else {
        if (m_editedThisMove)
            return;
        m_pointDragged = true;
        if (m_activePoint) {
            const QPointF at = m_activePoint->point();
            const QPointF d = q - at;
            m_activePoint->setControlPoint2(at + d);
            m_activePoint->setControlPoint1(at - d);
            // In a closing drag the active point lies on the first one, so the first point gets
            // the same handles and the preview shows the joint as it will be.
            if (m_finishAfterThis && m_firstPoint) {
                m_firstPoint->setControlPoint2(at + d);
                m_firstPoint->setControlPoint1(at - d);
            }
        }
    }
    updateCanvas(m_path->boundingRect());
    updateCanvas(snapRect());
}

void CreatePathEditor::mouseReleaseEvent(PointerEvent* event)
{
    m_buttonDown = false;
    if (!m_path || (event->buttons() & Qt::RightButton) || !canvas())
        return;
    if (m_snap)
        canvas()->snapGuide()->snap(nullptr, event->point, event->modifiers(), SnapGuide::Strategies(SnapRelease));
    pathTool->mouseReleaseEvent(event);
    if (m_editPoint || m_editSegment)
        return;
    m_pointDragged = false;
    // Remembered here because lineTo below makes m_activePoint the next trailing point, while the
    // smoothness test and the closing step still need the one just placed.
    PathPoint* placed = m_activePoint;
    if (!m_finishAfterThis) {
        m_activePoint = m_path->lineTo(event->point);
        // The trailing point sits under the pointer, so both the snap guide and the tool are told
        // to ignore it; otherwise it would be a candidate for its own snapping and picking.
        canvas()->snapGuide()->setIgnoredPathPoints({m_activePoint});
        pathTool->setIgnoredPathPoints({m_activePoint});
        if (PathPoint* before = pointBefore(m_activePoint))
            if (pointSelection())
                pointSelection()->add(before, true);
    }
    if (placed && placed->activeControlPoint1() && placed->activeControlPoint2()) {
        // Handles that mirror each other make the point smooth. For a node at 100,100 with handles
        // at 70,90 and 130,110 both differences are 30,10.
        const QPointF a = placed->point() - placed->controlPoint1();
        const QPointF b = placed->controlPoint2() - placed->point();
        if (fuzzyEqual(a.x(), b.x()) && fuzzyEqual(a.y(), b.y()))
            placed->setProperty(PathPoint::Smooth);
    }
    if (m_finishAfterThis) {
        if (placed && m_firstPoint) {
            // The placed point coincides with the first one, so only its incoming handle is
            // needed: it moves to the first point before the duplicate is removed. removePoint
            // hands the point over to the caller, hence the delete.
            if (placed->activeControlPoint1())
                m_firstPoint->setControlPoint1(placed->controlPoint1());
            delete m_path->removePoint(m_path->pathPointIndex(placed));
        }
        m_activePoint = m_firstPoint;
        m_path->closeMerge();
        m_activePoint = nullptr;
        m_firstPoint = nullptr;
        handOver();
        return;
    }
    UndoManager* undo = UndoManager::instance();
    const bool first = m_firstStepPending;
    if (first && undo)
        undo->beginCollection(QStringLiteral("Add Point"));
    // The point before the new trailing one is the point just placed. Marked as selected, it
    // becomes m_editPoint in the bound setter, while m_addingPoint keeps that setter from
    // rebuilding the path.
    const QList<GeometryList> g = geometryOf(pointBefore(m_activePoint));
    m_addingPoint = true;
    setGeometry(g);
    m_addingPoint = false;
    if (first) {
        m_firstStepPending = false;
        if (undo)
            undo->endCollection(true, false);
    }
}

void CreatePathEditor::mouseDoubleClickEvent(PointerEvent* event)
{
    updateCanvas(handlePaintRect(event->point));
    // The first click of the pair has already placed its point and appended a trailing one, so
    // dropping the trailing point leaves the path ending at the click.
    endPathWithoutLastPoint();
}

void CreatePathEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cancelPath();
        event->accept();
        return;
    }
    event->ignore();
}

void CreatePathEditor::endPathWithoutLastPoint()
{
    if (!m_path)
        return;
    // Taken before the point is removed, so the area repainted still covers the line to the
    // trailing point.
    const QRectF r = m_path->boundingRect();
    if (m_activePoint) {
        const PathPointIndex at = m_path->pathPointIndex(m_activePoint);
        if (at.first >= 0)
            delete m_path->removePoint(at);
    }
    updateCanvas(r);
    m_editPoint = nullptr;
    m_firstPoint = nullptr;
    m_activePoint = nullptr;
    handOver();
}

void CreatePathEditor::cancelPath()
{
    if (m_path) {
        if (m_firstPoint)
            updateCanvas(handlePaintRect(m_firstPoint->point()));
        updateCanvas(m_path->boundingRect());
        m_editPoint = nullptr;
        m_firstPoint = nullptr;
        m_activePoint = nullptr;
    }
    cleanUp();
}

void CreatePathEditor::cleanUp()
{
    // The tool and the snap guide hold the path, so both let go of it before it is deleted.
    if (pathTool)
        pathTool->deactivate();
    if (canvas()) {
        canvas()->snapGuide()->setEditedShape(nullptr);
        canvas()->snapGuide()->setIgnoredPathPoints({});
    }
    delete m_path;
    m_path = nullptr;
    m_firstPoint = nullptr;
    m_activePoint = nullptr;
    m_editPoint = nullptr;
    delete m_editSegment;
    m_editSegment = nullptr;
    m_finishAfterThis = false;
    m_pointDragged = false;
    m_overFirst = false;
}

void CreatePathEditor::handOver()
{
    // At least two points make a shape. A single click followed by a right press leaves one point
    // once the trailing one is removed, and cleanUp then deletes the path. Otherwise m_path is
    // emptied first, so cleanUp does not delete what addPathShape owns.
    if (m_path && m_path->pointCount() >= 2) {
        PathShape* path = m_path;
        m_path = nullptr;
        if (pathTool)
            pathTool->deactivate();
        addPathShape(path);
    }
    cleanUp();
}

void CreatePathEditor::addPathShape(PathShape* path)
{
    const QRectF r = path->outline().boundingRect();
    // Places the shape by the centre of its outline: an outline at 10,20 sized 100 by 40 gives
    // 60,40.
    path->setPosition(QPointF(r.x() + r.width() * 0.5, r.y() + r.height() * 0.5));
    path->normalize();
    if (canvas())
        canvas()->addShape(path);
    // Takes ownership of the path and frees it with or without a canvas, so addShape has to take
    // what it needs from it during the call.
    delete path;
}

bool CreatePathEditor::setGeometry(PropertyBase*, const QList<GeometryList>& g)
{
    // An empty list ends the live path: the tool lets go first, then the path and the pointers
    // into it are dropped.
    if (g.isEmpty()) {
        if (pathTool)
            pathTool->deactivate();
        delete m_path;
        m_path = nullptr;
        m_firstPoint = m_activePoint = m_editPoint = nullptr;
        delete m_editSegment;
        m_editSegment = nullptr;
        return true;
    }
    if (m_movingPoint)
        return true;
    // Without the host's canvas there is nothing to draw on: the value is only kept.
    if (!canvas())
        return true;
    if (!m_addingPoint) {
        if (!m_path) {
            m_path = new PathShape();
            m_path->setShapeId(QStringLiteral("KoPathShape"));
            makePathTool();
            pathTool->activate(ToolBase::NormalActivation, {m_path});
        }
        m_editPoint = nullptr;
        delete m_editSegment;
        m_editSegment = nullptr;
        // clear() does away with the points that the selection, m_editPoint and the segment refer
        // to, so these are reset first; the first and active points are looked up again after
        // toShape.
        pathTool->unSelection();
        m_path->clear();
        PathGeometry::toShape(*m_path, g);
        m_firstPoint = m_path->pointByIndex(PathPointIndex(0, 0));
        // Lists written while drawing end with the trailing point, so the last node becomes active
        // again. With four nodes index 3 is active and index 2 is added to the selection.
        m_activePoint = m_path->subpathCount() > 0
                            ? m_path->pointByIndex(PathPointIndex(0, m_path->subpathPointCount(0) - 1))
                            : nullptr;
        if (m_path->subpathCount() > 0 && m_activePoint) {
            pathTool->setIgnoredPathPoints({m_activePoint});
            if (PathPoint* before = pointBefore(m_activePoint))
                if (pointSelection())
                    pointSelection()->add(before, true);
        }
    }
    if (!m_path || g.isEmpty())
        return true;
    const GeometryList& nodes = g.first();
    // Only the first subpath is searched and the first selected node ends the search. With no
    // mark, m_editPoint stays as it is.
    for (int i = 0; i < nodes.size(); ++i) {
        if (!nodes.at(i).selected)
            continue;
        if (PathPoint* point = m_path->pointByIndex(PathPointIndex(0, i))) {
            if (pointSelection())
                pointSelection()->add(point, true);
            m_editPoint = point;
        }
        break;
    }
    return true;
}

// Painting.

void CreatePathEditor::paintPath(PathShape& path, QPainter& painter)
{
    // Set before the save, so this transform is still on the painter on return; paint() puts its
    // own save and restore around the call.
    painter.setTransform(path.absoluteTransformation() * painter.transform());
    painter.save();
    QPainterPath out;
    // The line to the trailing point shows only while the button is down and nothing is being
    // edited. With four points, hovering draws the outline through the first three.
    const bool drawLast = m_buttonDown && !m_editPoint && !m_editSegment;
    for (PathSubpath* subpath : path.subpaths()) {
        PathPoint* previous = nullptr;
        PathPoint* first = subpath->isEmpty() ? nullptr : subpath->first();
        for (int i = 0; i < subpath->size(); ++i) {
            PathPoint* point = subpath->at(i);
            if (i == subpath->size() - 1 && i > 0 && !drawLast)
                break;
            if (!previous) {
                if (point->properties() & PathPoint::SubpathStart)
                    out.moveTo(point->point());
            } else if (!previous->activeControlPoint2()) {
                // The two handles facing the segment decide its form: the previous point's second
                // and this point's first. Both give a cubic, one a quadratic and none a straight
                // line.
                if (point->activeControlPoint1())
                    out.quadTo(point->controlPoint1(), point->point());
                else
                    out.lineTo(point->point());
            } else if (point->activeControlPoint1()) {
                out.cubicTo(previous->controlPoint2(), point->controlPoint1(), point->point());
            } else {
                out.quadTo(previous->controlPoint2(), point->point());
            }
            if ((point->properties() & PathPoint::SubpathEnd) && (point->properties() & PathPoint::SubpathClosed) &&
                first) {
                // The closing segment follows the same rule from the last point to the first. With
                // no handle on either side closeSubpath draws the straight line itself.
                if (point->activeControlPoint2() && first->activeControlPoint1())
                    out.cubicTo(point->controlPoint2(), first->controlPoint1(), first->point());
                else if (point->activeControlPoint2())
                    out.quadTo(point->controlPoint2(), first->point());
                else if (first->activeControlPoint1())
                    out.quadTo(first->controlPoint1(), first->point());
                out.closeSubpath();
            }
            previous = point;
        }
    }
    painter.drawPath(out);
    painter.restore();
}

void CreatePathEditor::paint(QPainter& painter)
{
    if (m_path) {
        painter.save();
        paintPath(*m_path, painter);
        painter.restore();
        painter.save();
        painter.setTransform(m_path->absoluteTransformation() * painter.transform());
        // Width zero makes a cosmetic pen, one pixel wide at any zoom.
        painter.setPen(QPen(QBrush(Qt::blue), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::white);
        const PathPoint::PointTypes node(PathPoint::Node);
        const PathPoint::PointTypes all(PathPoint::AllPointTypes);
        if ((m_editPoint || m_editSegment) && m_path->subpathPointCount(0) != 2) {
            for (PathSubpath* subpath : m_path->subpaths())
                for (int i = 0; i + 1 < subpath->size(); ++i)
                    subpath->at(i)->paint(painter, m_handleRadius, node, true);
            if (m_editPoint) {
                painter.setBrush(Qt::red);
                m_editPoint->paint(painter, m_handleRadius, all, true);
            }
        } else {
            if (m_activePoint && (m_pointDragged || m_activePoint == m_firstPoint)) {
                painter.setBrush(Qt::red);
                m_activePoint->paint(painter, m_handleRadius, all, false);
            }
            for (PathSubpath* subpath : m_path->subpaths()) {
                const int n = subpath->size();
                for (int i = 0; i < n; ++i) {
                    PathPoint* point = subpath->at(i);
                    // Index n - 2 is the point placed last, just before the trailing one: with
                    // four points it is index 2. It is shown red with its handles while the button
                    // is up or a two-point press is going on.
                    if (i == n - 2 && (!m_buttonDown || m_twoPointPress)) {
                        painter.setBrush(Qt::red);
                        point->paint(painter, m_handleRadius, all, false);
                    } else if (point == m_activePoint) {
                        continue;
                    } else if (m_finishAfterThis && i == 0) {
                        // In a closing press the active point lies on the first one, so the white
                        // mark is left out here.
                        continue;
                    } else {
                        painter.setBrush(Qt::white);
                        point->paint(painter, m_handleRadius, node, true);
                    }
                }
            }
            if (m_overFirst && m_firstPoint) {
                painter.setBrush(Qt::red);
                m_firstPoint->paint(painter, m_handleRadius, node, true);
            }
        }
        if (hoveredPoint >= 0 && pathTool && pathTool->activeHandle()) {
            auto* pointHandle = dynamic_cast<PointHandle*>(pathTool->activeHandle());
            if (pointHandle && pointHandle->activePoint()) {
                // The label is drawn without the painter's transform so that zoom does not scale
                // the text; the point is mapped through the kept one first. A text box 100 wide
                // gives a label 110 wide, centred on the point and 17 below it.
                const QTransform kept = painter.transform();
                const QPointF at = kept.map(pointHandle->activePoint()->point());
                painter.resetTransform();
                const QString text = QObject::tr("Control Point : ") + QString::number(hoveredPoint + 1);
                QFont font(QStringLiteral("Arial"));
                font.setPointSize(10);
                const QRect box = QFontMetrics(font).boundingRect(text);
                const QRectF label(at.x() - box.width() / 2 - 5, at.y() + 17, box.width() + 10, box.height() + 6);
                painter.setRenderHint(QPainter::Antialiasing, true);
                painter.setRenderHint(QPainter::TextAntialiasing, true);
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(0, 0, 0, 200));
                painter.drawRoundedRect(label, 4, 4, Qt::AbsoluteSize);
                painter.setPen(Qt::lightGray);
                painter.setBrush(Qt::NoBrush);
                painter.setFont(font);
                painter.drawText(label, Qt::AlignHCenter | Qt::AlignVCenter, text);
                painter.setTransform(kept);
            }
        }
        painter.restore();
    }
    if (LibKinetStudio* library = LibKinetStudio::instance())
        if (IViewManager* view = library->viewManager()) {
            painter.save();
            // Painted outside the path test, because the guide is already in use while the pointer
            // hovers before the first press.
            view->snapGuide()->paint(painter, *view->viewConverter());
            painter.restore();
        }
}

} // namespace KStudio
