// The movement path of a keyframe container: rebuilt from the Position keyframes, sampled into
// the polylines the object follows, drawn while the object is selected, and written back into
// the keyframes.

#include "libkinetstudio/keyframe/KeyframeManagerEditor.h"

#include "libkinetstudio/canvas/DrawUtils.h"
#include "libkinetstudio/editors/PathGeometry.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/keyframe/ChannelEditors.h"
#include "libkinetstudio/shapes/PathPoint.h"
#include "libkinetstudio/shapes/PathShape.h"

#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/tools/base/PointerEvent.h"
#include "libkinetstudio/tools/path/PathTool.h"
#include "libkinetstudio/tools/path/PathToolHandle.h"
#include "libkinetstudio/tools/path/PathToolSelection.h"
#include "libkinetstudio/tools/snapping/SnapGuide.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libkinetstudio/values/FuzzyCompare.h"
#include "libwidgets/widgets/small/Menu.h"

#include <QDebug>
#include <QFontMetrics>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QLineF>
#include <QPainter>

#include <cmath>
#include <memory>

namespace KStudio {

bool g_debugBoundingbox = false;
bool g_debugPaths = false;

namespace {

constexpr int StartBit = GeometryData::StartPoint;
constexpr int EndBit = GeometryData::StopPoint;

// A drag snaps to orthogonal lines, the grid and guide lines; a release only refreshes the
// snap indicator of the grid and guide lines.
const SnapGuide::Strategies DragSnapping = SnapGuide::SnapOrthogonal | SnapGuide::SnapGrid | SnapGuide::SnapGuideLine;
const SnapGuide::Strategies ReleaseSnapping = SnapGuide::SnapGrid | SnapGuide::SnapGuideLine;

// Shift on the path adds a point to the selection or takes it away, as Control does.
void shiftAsControl(QGraphicsSceneMouseEvent* event)
{
    if (event->modifiers() & Qt::ShiftModifier)
        event->setModifiers(Qt::ControlModifier);
}

QPointF rounded(const QPointF& p)
{
    return QPointF(std::floor(p.x() + 0.5), std::floor(p.y() + 0.5));
}

// The point-type entry of a path point: symmetric, smooth, corner (with a control point) or
// linear.
QString pointTypeEntry(const PathPoint* point)
{
    if (point->properties() & PathPoint::Symmetric)
        return QStringLiteral("Symmetric");
    if (point->properties() & PathPoint::Smooth)
        return QStringLiteral("Smooth");
    if (point->activeControlPoint1() || point->activeControlPoint2())
        return QStringLiteral("Corner");
    return QStringLiteral("Linear");
}

} // namespace

void KeyframeManagerEditor::addPathPoint(int frame, const QPointF& point)
{
    BaseEditor* object = parentEditor();
    const int first = object ? object->firstKeyframe(PositionEditor::KindType) : 0;
    const int last = object ? object->lastKeyframe(PositionEditor::KindType) : 0;
    if (m_pathShape->subpathCount() == 0) {
        m_pathShape->moveTo(point);
    } else if (last < frame) {
        m_pathShape->lineTo(point);
    } else if (frame < first) {
        auto* start = new PathPoint(m_pathShape.get(), point, PathPoint::SubpathEnd);
        if (!m_pathShape->insertPoint(start, PathPointIndex(0, 0)))
            delete start;
    } else if (pathTool) {
        // Between two keyframes: the segment under the object's place on the path is split
        // there, keeping the curve, and the new point made symmetric; the keyframe's position
        // then moves it to the object. Off the path the keyframe gets its point when the path is
        // next rebuilt from the keyframes.
        const std::unique_ptr<PathTool::SegmentHit> hit(pathTool->segmentAtPoint(m_kinetPos));
        if (!hit || !hit->isValid())
            return;
        PathPoint* made =
            PathTool::insertPoints(hit->shape, hit->shape->pathPointIndex(hit->startPoint), hit->parameter);
        if (PathToolSelection* selection = pathToolSelection())
            selection->add(made, true);
        pathTool->pointTypeChange(PathTool::Corner);
        pathTool->pointTypeChange(PathTool::Symmetric);
    }
}

void KeyframeManagerEditor::writePathToKeyframes()
{
    const QList<GeometryList> geometry = PathGeometry::fromShape(*m_pathShape);
    if (geometry.isEmpty())
        return;
    const GeometryList& points = geometry.first();
    const QList<BaseKeyframeEditor*> keyframes = channelKeyframes(PositionEditor::KindType);
    for (int i = 0; i < keyframes.size() && i < points.size(); ++i)
        static_cast<PositionEditor*>(keyframes[i])->setGeometryData(points[i]);
}

void KeyframeManagerEditor::updatePath()
{
    if (geometryWriteGuard || !m_pathShape)
        return;
    const QList<BaseKeyframeEditor*> keyframes = channelKeyframes(PositionEditor::KindType);
    GeometryList points;
    for (int i = 0; i < keyframes.size(); ++i) {
        GeometryData node = static_cast<PositionEditor*>(keyframes[i])->geometryData();
        if (i == 0)
            node.properties = StartBit;
        else if (i == keyframes.size() - 1)
            node.properties = EndBit;
        else
            node.properties &= ~(StartBit | EndBit);
        points.append(node);
    }
    const QList<GeometryList> geometry = points.isEmpty() ? QList<GeometryList>() : QList<GeometryList>{points};
    // The tool lets go of the old points before they are deleted and selects the new ones at
    // the same places.
    PathToolSelection* selection = pathToolSelection();
    QList<PathPointIndex> selected;
    if (selection)
        for (PathPoint* point : selection->selectedPoints())
            selected.append(m_pathShape->pathPointIndex(point));
    if (pathTool)
        pathTool->unSelection();
    PathGeometry::toShape(*m_pathShape, geometry);
    if (selection) {
        selection->clear();
        for (const PathPointIndex& index : selected)
            selection->add(m_pathShape->pointByIndex(index), false);
        pathTool->pointSelectionChanged();
    }
    rebuildKinetPaths();
    // The object shows its position at the current frame along the new path.
    renderCurrentFrame();
    update();
}

void KeyframeManagerEditor::renderCurrentFrame()
{
    if (BaseEditor* object = parentEditor())
        if (SceneEditor* scene = object->sceneEditor())
            object->render(scene->currentSceneFrame(), PositionEditor::KindType, false, false);
}

void KeyframeManagerEditor::rebuildKinetPaths()
{
    m_kinetPaths = DrawUtils::kinetPath(m_pathShape.get());
}

void KeyframeManagerEditor::reversePath()
{
    geometryWriteGuard = true;
    BaseEditor* object = parentEditor();
    SceneEditor* scene = object ? object->sceneEditor() : nullptr;
    if (scene && m_pathShape->reverseSubpath(0)) {
        const int duration = scene->duration();
        for (BaseKeyframeEditor* keyframe : channelKeyframes(PositionEditor::KindType))
            keyframe->setKeyframe(duration - keyframe->keyframe());
        writePathToKeyframes();
    }
    geometryWriteGuard = false;
    updatePath();
}

bool KeyframeManagerEditor::isEnabled() const
{
    auto* self = const_cast<KeyframeManagerEditor*>(this);
    BaseEditor* object = self->parentEditor();
    if (!object || !object->isSelected())
        return false;
    // A text being edited in place keeps the pointer to itself.
    constexpr int TextKind = 107;
    constexpr Qt::TextInteractionFlags Editing =
        Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
    return !(object->editorType() == TextKind && (object->textInteractionFlags() & Editing));
}

QPainterPath KeyframeManagerEditor::shape() const
{
    QPainterPath hit;
    hit.setFillRule(Qt::WindingFill);
    const double scale = viewScale();
    const int n = int(2 * (4 / (scale > 0 ? scale : 1)));
    for (PathSubpath* subpath : m_pathShape->subpaths())
        for (PathPoint* p : *subpath) {
            const QPointF c = p->point();
            hit.addRect(QRectF(c.x() - n, c.y() - n, 2 * n - 1, 2 * n - 1));
        }
    // The control points of the selected points can be taken too.
    if (PathToolSelection* selection = pathToolSelection())
        for (PathPoint* p : selection->selectedPoints()) {
            if (p->activeControlPoint1()) {
                const QPointF c = p->controlPoint1();
                hit.addRect(QRectF(c.x() - n, c.y() - n, 2 * n - 1, 2 * n - 1));
            }
            if (p->activeControlPoint2()) {
                const QPointF c = p->controlPoint2();
                hit.addRect(QRectF(c.x() - n, c.y() - n, 2 * n - 1, 2 * n - 1));
            }
        }
    return hit;
}

QRectF KeyframeManagerEditor::boundingRect() const
{
    return isEnabled() ? shape().boundingRect() : QRectF();
}

void KeyframeManagerEditor::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    draw(painter);
}

void KeyframeManagerEditor::draw(QPainter* painter)
{
    if (!painter || !isEnabled())
        return;
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPen pen(QBrush(QColor(0, 0, 255, 128)), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(m_pathShape->outline());
    painter->restore();
    if (pathTool) {
        painter->save();
        pathTool->paint(*painter);
        painter->restore();
    }
    const QString label = frameLabel();
    if (!label.isEmpty())
        drawFrameLabel(painter, label);
    if (g_debugBoundingbox) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter->setPen(Qt::blue);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(boundingRect());
        painter->setPen(Qt::red);
        painter->setBrush(QColor(255, 0, 0, 128));
        painter->drawPath(shape());
        painter->restore();
    }
    if (g_debugPaths) {
        painter->save();
        painter->setPen(Qt::red);
        painter->setBrush(Qt::NoBrush);
        for (const QPainterPath& path : m_kinetPaths)
            painter->drawPath(path);
        painter->setBrush(Qt::green);
        painter->drawEllipse(QRectF(m_kinetPos.x() + 4, m_kinetPos.y() + 4, -9, -9));
        painter->restore();
    }
}

void KeyframeManagerEditor::drawFrameLabel(QPainter* painter, const QString& label)
{
    // The frame of the point under the pointer, in a box below it, at the same size at any zoom.
    const auto* handle = static_cast<PointHandle*>(pathTool->activeHandle());
    const QPointF anchor = painter->worldTransform().map(handle->activePoint()->point());
    painter->save();
    painter->resetTransform();
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    painter->setFont(font);
    const QRect text = QFontMetrics(font).boundingRect(label);
    const int w = text.width();
    const int h = text.height();
    const QRectF box(anchor.x() - w / 2 - 5, anchor.y() + 17, w + 10, h + 6);
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 0, 0, 200));
    painter->drawRoundedRect(box, 4, 4, Qt::AbsoluteSize);
    painter->setPen(Qt::lightGray);
    painter->setBrush(Qt::NoBrush);
    painter->drawText(box, Qt::AlignCenter, label);
    painter->restore();
}

QString KeyframeManagerEditor::frameLabel() const
{
    if (hoveredPoint < 0 || !pathTool || !dynamic_cast<PointHandle*>(pathTool->activeHandle()))
        return QString();
    return QStringLiteral("Keyframe : %1").arg(m_hoveredFrame);
}

double KeyframeManagerEditor::kinetPathAngle(int index, bool incoming)
{
    PathPoint* point = m_pathShape->pointByIndex(PathPointIndex(0, index));
    if (!point)
        return 0;
    const PathPoint corner = PathTool::pointToCornerType(point, m_pathShape.get());
    const QPointF p = rounded(corner.point());
    const QLineF line =
        incoming ? QLineF(rounded(corner.controlPoint1()), p) : QLineF(p, rounded(corner.controlPoint2()));
    return line.angle();
}

void KeyframeManagerEditor::keyframeSelection()
{
    PathToolSelection* selection = pathToolSelection();
    if (!selection)
        return;
    const QSet<PathPoint*> points = selection->selectedPoints();
    m_followingPoints = true;
    for (BaseKeyframeEditor* keyframe : channelKeyframes(PositionEditor::KindType)) {
        const QPointF at = static_cast<PositionEditor*>(keyframe)->geometryData().point;
        bool chosen = false;
        for (PathPoint* point : points)
            if (fuzzyPointEqual(point->point(), at)) {
                chosen = true;
                break;
            }
        keyframe->setSelected(chosen);
    }
    m_followingPoints = false;
    LibKinetStudio* library = LibKinetStudio::instance();
    if (IViewManager* canvas = library ? library->viewManager() : nullptr)
        canvas->updateTimeLine();
}

void KeyframeManagerEditor::selectionChange()
{
    PathToolSelection* selection = pathToolSelection();
    if (m_followingPoints || !selection)
        return;
    selection->clear();
    for (BaseKeyframeEditor* keyframe : channelKeyframes(PositionEditor::KindType)) {
        if (!keyframe->isSelected())
            continue;
        const QPointF at = static_cast<PositionEditor*>(keyframe)->geometryData().point;
        for (PathSubpath* subpath : m_pathShape->subpaths())
            for (PathPoint* point : *subpath)
                if (fuzzyPointEqual(point->point(), at)) {
                    selection->add(point, false);
                    break;
                }
    }
    update();
}

void KeyframeManagerEditor::unSelection()
{
    if (pathTool)
        pathTool->unSelection();
}

void KeyframeManagerEditor::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    hoveredPoint = -1;
    m_hoveredFrame = -1;
    shiftAsControl(event);
    if (event->button() != Qt::LeftButton || !isEnabled() || !pathTool) {
        event->ignore();
        return;
    }
    m_pressed = true;
    m_firstMovePending = true;
    PointerEvent pointer(event, event->pos());
    pathTool->mousePressEvent(&pointer);
    pathTool->pointSelectionChanged();
    keyframeSelection();
    // The drag's moves come here.
    event->accept();
}

void KeyframeManagerEditor::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_pressed || !pathTool)
        return;
    if (m_pathShape->subpathCount() == 0) {
        qDebug() << "KeyframeManagerEditor::mouseMoveEvent" << m_pathShape->subpathCount();
        return;
    }
    SnapGuide* guide = pathTool->canvas()->snapGuide();
    guide->setEditedShape(m_pathShape.get());
    const QPointF snapped = guide->snap(this, event->pos(), event->modifiers(), DragSnapping);
    PointerEvent pointer(event, snapped);
    pathTool->mouseMoveEvent(&pointer, true);
    // Only the first move that changes a keyframe is recorded: the step holds the keyframes as
    // they were before the drag, and undoing it records the way back to where the drag left them.
    // Moves that change nothing (the pointer still, or snapped back to the start) leave the step
    // to a later move.
    UndoManager* undo = m_firstMovePending ? UndoManager::instance() : nullptr;
    if (undo)
        undo->beginCollection(QStringLiteral("Keyframe Position Move"));
    geometryWriteGuard = true;
    writePathToKeyframes();
    geometryWriteGuard = false;
    if (m_firstMovePending)
        m_firstMovePending = undo && !undo->endCollection(true, false);
    rebuildKinetPaths();
    renderCurrentFrame();
    update();
}

void KeyframeManagerEditor::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    shiftAsControl(event);
    m_pressed = false;
    if (!isEnabled() || !pathTool)
        return;
    pathTool->canvas()->snapGuide()->snap(nullptr, event->pos(), event->modifiers(), ReleaseSnapping);
    PointerEvent pointer(event, event->pos());
    pathTool->mouseReleaseEvent(&pointer);
    if (!shape().contains(event->pos()))
        pathTool->deleteActiveHandle();
    update();
}

void KeyframeManagerEditor::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    if (!pathTool)
        return;
    QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
    move.setPos(event->pos());
    move.setScenePos(event->scenePos());
    move.setScreenPos(event->screenPos());
    move.setModifiers(event->modifiers());
    PointerEvent pointer(&move, event->pos());
    pathTool->mouseMoveEvent(&pointer, true);
    auto* handle = dynamic_cast<PointHandle*>(pathTool->activeHandle());
    if (!handle) {
        hoveredPoint = -1;
        m_hoveredFrame = -1;
        update();
        return;
    }
    PathPoint* point = handle->activePoint();
    const QPointF delta = event->pos() - event->lastPos();
    const bool moved = std::abs(delta.x()) > 1e-12 || std::abs(delta.y()) > 1e-12;
    if (moved && handle->activePointType() == PathPoint::Node) {
        const QList<PathShape*> shapes = pathToolSelection()->selectedShapes();
        if (!shapes.isEmpty())
            hoveredPoint = shapes.first()->pathPointIndex(point).second;
    }
    for (BaseKeyframeEditor* keyframe : channelKeyframes(PositionEditor::KindType))
        if (fuzzyPointEqual(static_cast<PositionEditor*>(keyframe)->geometryData().point, point->point())) {
            m_hoveredFrame = keyframe->keyframe();
            break;
        }
    update();
}

} // namespace KStudio

namespace KStudio {

std::function<void(QMenu*, const QPoint&)>& KeyframeManagerEditor::menuRunner()
{
    static std::function<void(QMenu*, const QPoint&)> runner = [](QMenu* menu, const QPoint& at) {
        menu->popup(at);
    };
    return runner;
}

void KeyframeManagerEditor::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    if (!isEnabled())
        return;
    if (PathToolSelection* selection = pathToolSelection()) {
        // The menu is about the point under the pointer: away from every point there is none.
        const QList<PathPoint*> points = pathTool->pointsAt(event->pos());
        if (points.isEmpty())
            return;
        if (!selection->contains(points.first()))
            selection->add(points.first(), true);
        keyframeSelection();
    }
    contextMenuPosition = event->pos();
    contextMenu(event->screenPos());
}

void KeyframeManagerEditor::contextMenu(const QPoint& screenPosition)
{
    PathToolSelection* selection = pathToolSelection();
    QSet<QString> types;
    bool endAlone = false;
    if (selection) {
        for (PathPoint* point : selection->selectedPoints())
            types.insert(pointTypeEntry(point));
        if (selection->size() == 1) {
            const PathPointIndex index = m_pathShape->pathPointIndex(*selection->selectedPoints().begin());
            endAlone = index.first == 0 && (index.second == 0 || index.second == m_pathShape->subpathPointCount(0) - 1);
        }
    }
    auto* menu = new Menu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const char* entry : {"Linear", "Corner", "Smooth", "Symmetric"}) {
        const QString text = QString::fromLatin1(entry);
        QAction* action = menu->addAction(text);
        action->setCheckable(true);
        // Point types are set by the path tool on the canvas.
        const bool curved = text == QLatin1String("Smooth") || text == QLatin1String("Symmetric");
        action->setEnabled(pathTool != nullptr && !(curved && endAlone));
        action->setChecked(types.size() == 1 && types.contains(text));
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("Select All"));
    menu->addSeparator();
    menu->addAction(QStringLiteral("Delete Point"));
    menu->addSeparator();
    // The menu outlives nothing it acts on: the chosen entry looks the container up by name.
    const QString name = this->name();
    QObject::connect(menu, &QMenu::triggered, menu, [name](QAction* action) {
        LibKinetStudio* library = LibKinetStudio::instance();
        SceneManager* manager = library ? library->sceneManager() : nullptr;
        auto* container = manager ? dynamic_cast<KeyframeManagerEditor*>(manager->findObjectID(name)) : nullptr;
        if (container && container->parentEditor())
            container->contextAction(action->text());
    });
    menuRunner()(menu, screenPosition);
}

void KeyframeManagerEditor::selectAllPoints()
{
    PathToolSelection* selection = pathToolSelection();
    if (!selection) {
        for (BaseKeyframeEditor* keyframe : channelKeyframes(PositionEditor::KindType))
            keyframe->setSelected(true);
        return;
    }
    selection->clear();
    for (PathSubpath* subpath : m_pathShape->subpaths())
        for (PathPoint* point : *subpath)
            selection->add(point, false);
    keyframeSelection();
}

void KeyframeManagerEditor::deleteSelectedPoints()
{
    const QList<BaseKeyframeEditor*> positions = channelKeyframes(PositionEditor::KindType);
    QList<BaseKeyframeEditor*> doomed;
    if (PathToolSelection* selection = pathToolSelection()) {
        for (PathPoint* point : selection->selectedPoints())
            for (BaseKeyframeEditor* keyframe : positions)
                if (!doomed.contains(keyframe) &&
                    fuzzyPointEqual(static_cast<PositionEditor*>(keyframe)->geometryData().point, point->point()))
                    doomed.append(keyframe);
        // The deleted points leave the selection with their keyframes; no other point takes
        // their places in it.
        pathTool->unSelection();
    } else {
        for (BaseKeyframeEditor* keyframe : positions)
            if (keyframe->isSelected())
                doomed.append(keyframe);
    }
    for (BaseKeyframeEditor* keyframe : doomed) {
        keyframe->setSelected(false);
        removeKeyframe(keyframe);
    }
    keyframeSelection();
}

void KeyframeManagerEditor::contextAction(const QString& entry)
{
    UndoManager* undo = UndoManager::instance();
    if (undo)
        undo->beginCollection(QStringLiteral("Change Keyframe Geometry"));
    if (entry == QLatin1String("Select All")) {
        selectAllPoints();
    } else if (entry == QLatin1String("Delete Point")) {
        deleteSelectedPoints();
    } else if (pathTool) {
        if (entry == QLatin1String("Linear")) {
            pathTool->pointTypeChange(PathTool::Line);
        } else if (entry == QLatin1String("Corner")) {
            pathTool->pointTypeChange(PathTool::Corner);
        } else if (entry == QLatin1String("Smooth")) {
            pathTool->pointTypeChange(PathTool::Corner);
            pathTool->pointTypeChange(PathTool::Smooth);
        } else if (entry == QLatin1String("Symmetric")) {
            pathTool->pointTypeChange(PathTool::Corner);
            pathTool->pointTypeChange(PathTool::Symmetric);
        }
    }
    if (m_pathShape->subpathCount() > 0)
        writePathToKeyframes();
    if (undo)
        undo->endCollection(true, false);
    update();
}

} // namespace KStudio
