// The tracker's point, gradient and shape commands: the point menu, point types, point drags,
// parametric shape parameters, gradient edits, point insertion and deletion (repeated on every
// Geometry keyframe), conversion to a path and keyboard nudging.

#include "libkinetstudio/canvas/DrawUtils.h"
#include "libkinetstudio/canvas/TrackerItem.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/editors/ParametricShapeEditors.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/keyframe/ChannelEditors.h"
#include "libkinetstudio/shapes/PathPoint.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/tools/gradient/GradientStrategy.h"
#include "libkinetstudio/tools/gradient/GradientTool.h"
#include "libkinetstudio/tools/path/PathStrategies.h"
#include "libkinetstudio/tools/path/PathTool.h"
#include "libkinetstudio/tools/path/PathToolSelection.h"
#include "libkinetstudio/tools/snapping/SnapGuide.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/small/Menu.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QPointer>
#include <memory>

namespace KStudio {

namespace {

// Channel numbers name the property a keyframe belongs to in addKeyframe and keyframes.
// GeometryBit and FillStrokeBits below are masks tested against animationTypes and must not be
// mixed up with them.
constexpr int GeometryChannel = 304;
constexpr int FillChannel = 311;
constexpr int StrokeChannel = 312;
constexpr int ShapeParameterChannel = 316;
constexpr int KindEllipse = 105;
constexpr int KindText = 107;
constexpr int GeometryBit = 0x4;
constexpr int FillStrokeBits = 0x200;

IViewManager* hostViewManager()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    return library ? library->viewManager() : nullptr;
}

PathShape* firstSelectedShape(PathTool* tool)
{
    // Null for a missing tool, a missing selection or no selected shape; storeGeometry accepts
    // that null and then does nothing.
    auto* selection = tool ? static_cast<PathToolSelection*>(tool->selection()) : nullptr;
    return selection && !selection->selectedShapes().isEmpty() ? selection->selectedShapes().first() : nullptr;
}

QSet<PathPoint*> selectedPoints(PathTool* tool)
{
    auto* selection = tool ? static_cast<PathToolSelection*>(tool->selection()) : nullptr;
    return selection ? selection->selectedPoints() : QSet<PathPoint*>();
}

// Stores the geometry of the object's shape (or the given one) as the object's geometry, telling
// the object's setter that the path shape already holds it.
void storeGeometry(BaseEditor* e, PathShape* shape)
{
    auto* node = dynamic_cast<NodeEditor*>(e);
    if (!node || !shape)
        return;
    e->geometryWriteGuard = true;
    // The object's selected points go along here, while the keyframe geometry written by
    // editKeyframes is built without them.
    node->setGeometry(DrawUtils::geometryFromShape(shape, selectedPoints(e->pathTool)));
    e->geometryWriteGuard = false;
}

PathShape* shapeOf(BaseEditor* e)
{
    auto* shape = dynamic_cast<ShapeEditor*>(e);
    return shape ? shape->pathShape() : nullptr;
}

// Applies an edit to the geometry of every Geometry keyframe of the object.
template <class Edit>
void editKeyframes(BaseEditor* e, Edit edit)
{
    for (BaseLayer* layer : e->keyframes(GeometryEditor::KindType, false)) {
        auto* keyframe = dynamic_cast<GeometryEditor*>(layer);
        if (!keyframe)
            continue;
        // Each keyframe is edited on a temporary shape that is freed at the end of the round, so
        // an edit must not keep pointers into it. Edits have to address points by index, because
        // the points of the object's own shape do not occur here.
        std::unique_ptr<PathShape> shape(DrawUtils::shapeFromGeometry(keyframe->geometry()));
        edit(shape.get());
        keyframe->setGeometry(DrawUtils::geometryFromShape(shape.get()));
    }
}

int pointType(const PathPoint* p)
{
    // The order decides: a point with both flags counts as symmetric, and control points matter
    // only when neither flag is set. A point with no flag and no active control point is a line
    // point.
    if (p->properties() & PathPoint::Symmetric)
        return PathTool::Symmetric;
    if (p->properties() & PathPoint::Smooth)
        return PathTool::Smooth;
    if (p->activeControlPoint1() || p->activeControlPoint2())
        return PathTool::Corner;
    return PathTool::Line;
}

} // namespace

// ---- point types

void TrackerItem::lnearPoints()
{
    // Objects without a path tool are skipped. The point menu stores the geometry and adds the
    // keyframes after this call, so these four methods do neither themselves.
    for (BaseEditor* e : enableLayers(GeometryBit))
        if (e->pathTool)
            e->pathTool->pointTypeChange(PathTool::Line);
}

void TrackerItem::cornerPoints()
{
    for (BaseEditor* e : enableLayers(GeometryBit))
        if (e->pathTool)
            e->pathTool->pointTypeChange(PathTool::Corner);
}

void TrackerItem::smoothPoints()
{
    for (BaseEditor* e : enableLayers(GeometryBit))
        if (e->pathTool)
            e->pathTool->pointTypeChange(PathTool::Smooth);
}

void TrackerItem::symmetricPoints()
{
    for (BaseEditor* e : enableLayers(GeometryBit))
        if (e->pathTool)
            e->pathTool->pointTypeChange(PathTool::Symmetric);
}

// ---- the point menu

bool TrackerItem::contextMenu()
{
    // False means that no menu was opened; true means it was, even if it was dismissed or this
    // object was deleted meanwhile.
    BaseEditor* self = object();
    auto* shapeObject = dynamic_cast<ShapeEditor*>(self);
    if (!self || toolType() != ToolEditPoint || !pathTool)
        return false;
    const int kind = self->editorType();
    // While a shape of these kinds is parametric its points follow from its parameters, so they
    // get no point menu until convertToPath has cleared that state.
    if (kind >= 104 && kind <= 106 && shapeObject && shapeObject->parametricShape())
        return false;
    const QList<PathPoint*> under = pathTool->pointsAt(m_info.pressPoint);
    if (under.isEmpty())
        return false;
    PathToolSelection* selection = pathToolSelection();
    // The commands act on the selection, so an unselected point under the cursor has to join it
    // before the menu opens. The shape below is taken from that selection too.
    if (selection && !selection->contains(under.first()))
        selection->add(under.first(), true);
    PathShape* shape = firstSelectedShape(pathTool);
    if (!shape)
        return false;

    Menu* menu = new Menu(nullptr);
    QAction* linear = menu->addAction(QObject::tr("Linear"));
    QAction* corner = menu->addAction(QObject::tr("Corner"));
    QAction* smooth = menu->addAction(QObject::tr("Smooth"));
    QAction* symmetric = menu->addAction(QObject::tr("Symmetric"));
    QAction* types[4] = {corner, smooth, symmetric, linear}; // by PathTool::PointType
    for (QAction* a : {linear, corner, smooth, symmetric})
        a->setCheckable(true);
    menu->addSeparator();
    QAction* selectAll = menu->addAction(QObject::tr("Select All"));
    menu->addSeparator();
    QAction* deletePoint = menu->addAction(QObject::tr("Delete Point"));
    menu->addSeparator();

    const QSet<PathPoint*> points = selectedPoints(pathTool);
    // -2 means no point seen yet and -1 means mixed types. Smooth, Smooth, Corner ends at -1 and
    // stays there, as no type equals -1; only a type shared by all selected points gets its check
    // mark.
    int common = -2;
    for (PathPoint* p : points) {
        const int t = pointType(p);
        common = common == -2 ? t : (common == t ? t : -1);
    }
    if (common >= 0 && common < 4)
        types[common]->setChecked(true);

    // The first subpath alone decides whether the menu offers to open or to close the curve.
    const bool closed = shape->isClosedSubpath(0);
    QAction* curve = nullptr;
    // Stays (-1, -1) unless exactly one point lies under the cursor; a curve can be opened only at
    // a definite point.
    PathPointIndex openAt(-1, -1);
    if (under.size() == 1)
        openAt = shape->pathPointIndex(under.first());
    if (closed) {
        curve = menu->addAction(QObject::tr("Open Curve"));
        curve->setEnabled(under.size() == 1);
    } else {
        curve = menu->addAction(QObject::tr("Close Curve"));
        if (points.size() == 1) {
            const PathPointIndex at = shape->pathPointIndex(*points.begin());
            // The ends of an open subpath, 0 and 4 of five points, have a neighbour on one side
            // only, so the two types that relate both sides are disabled.
            if (at.first == 0 && (at.second == 0 || at.second == shape->subpathPointCount(0) - 1)) {
                smooth->setEnabled(false);
                symmetric->setEnabled(false);
            }
        }
    }

    // The menu runs an event loop of its own: an undo or a reload may delete this object
    // meanwhile, and then nothing of it may be touched.
    const std::shared_ptr<bool> alive = m_alive;
    QAction* chosen = menu->exec(QCursor::pos());
    // From here on chosen and the other actions are compared as addresses only and must not be
    // dereferenced.
    delete menu;
    if (!*alive)
        return true;
    if (!chosen)
        return true;
    if (chosen == deletePoint) {
        // The host carries out the deletion, so this returns before the undo collection below is
        // opened.
        if (IGraphicsView* host = view())
            host->deleteSelectedObject(false, true);
        return true;
    }
    if (chosen == linear) {
        lnearPoints();
    } else if (chosen == corner) {
        cornerPoints();
    } else if (chosen == smooth) {
        // Going through the corner type first gives smoothing the same starting point whatever
        // type each point had.
        cornerPoints();
        smoothPoints();
    } else if (chosen == symmetric) {
        cornerPoints();
        symmetricPoints();
    } else if (chosen == selectAll) {
        selection->clear();
        for (PathSubpath* subpath : shape->subpaths())
            for (PathPoint* p : *subpath)
                selection->add(p, false);
    } else if (chosen == curve) {
        for (BaseEditor* e : enableLayers(1)) {
            if (!(int(e->animationTypes()) & GeometryBit))
                continue;
            PathShape* target = shapeOf(e);
            if (!target)
                continue;
            // Every target follows the clicked shape: its state picks opening or closing, and
            // openAt is an index into it that is applied to the others as well.
            if (closed) {
                if (openAt.first >= 0)
                    target->openSubpath(openAt);
            } else if (target->subpathCount() > 0 && target->subpathPointCount(0) > 0) {
                // The first subpath, whatever the shape's last one is.
                target->closeSubpath(PathPointIndex(0, 0));
                // Counted after closing; the last and the first point now meet, and both are made
                // smooth at the joint.
                const int last = target->subpathPointCount(0) - 1;
                if (PathPoint* p = target->pointByIndex(PathPointIndex(0, last)))
                    p->setProperty(PathPoint::Smooth);
                if (PathPoint* p = target->pointByIndex(PathPointIndex(0, 0)))
                    p->setProperty(PathPoint::Smooth);
            }
        }
    }
    // The points have already changed; the collection gathers the storing of their geometry and
    // the keyframes into one undo entry. Without an undo manager the edits still take place.
    UndoManager* undo = UndoManager::instance();
    if (undo)
        undo->beginCollection(QStringLiteral("Change Geometry Object"));
    for (BaseEditor* e : enableLayers(GeometryBit)) {
        if (chosen == curve)
            if (auto* s = dynamic_cast<ShapeEditor*>(e))
                s->setClosedCurve(!closed);
        // Stored before the keyframe is added, so that the keyframe is made when the object
        // already holds the new geometry.
        storeGeometry(e, shapeOf(e));
        e->addKeyframe(GeometryChannel, false);
    }
    if (undo)
        undo->endCollection(true, false);
    return true;
}

// ---- point drags and parameters

void TrackerItem::geometryChange()
{
    BaseEditor* self = object();
    if (!self || !pathTool)
        return;
    // The geometry and keyframes of all objects taking part fall between beginStep and endStep, so
    // one drag is undone as a whole.
    beginStep(QStringLiteral("Move Points"));
    storeGeometry(self, firstSelectedShape(pathTool));
    if (auto* move = dynamic_cast<PathPointMoveStrategy*>(pathTool->currentStrategy())) {
        const QPointF offset = move->moveOffset();
        const QTransform shift = QTransform::fromTranslate(offset.x(), offset.y());
        // The tool has moved the points of the dragged object only. The selected points of the
        // other objects are shifted by the same offset here, and self is skipped so that its
        // points do not move twice.
        for (BaseEditor* e : enableLayers(GeometryBit)) {
            if (e == self || !e->pathTool)
                continue;
            for (PathPoint* p : selectedPoints(e->pathTool))
                p->map(shift);
            storeGeometry(e, shapeOf(e));
            e->addKeyframe(GeometryChannel, false);
        }
    }
    self->addKeyframe(GeometryChannel, false);
    endStep();
}

void TrackerItem::parameterChange()
{
    BaseEditor* self = object();
    if (!self)
        return;
    // The parametric kinds keep their parameters in their presets: a drag that changes the
    // preset is one undo step with its keyframe; one that leaves it adds the keyframe only.
    auto* parametric = dynamic_cast<ParametricShapeEditor*>(self);
    // The call with false only asks whether the preset would change, so no step is opened for
    // nothing; the call with true makes the change inside the step.
    if (parametric && parametric->parametricShape() && parametric->takePresetFromShape(false)) {
        beginStep(QStringLiteral("Change Parameter"));
        parametric->takePresetFromShape(true);
        self->addKeyframe(ShapeParameterChannel, false);
        endStep();
        return;
    }
    self->addKeyframe(ShapeParameterChannel, false);
}

// ---- gradients

void TrackerItem::gradientChange()
{
    auto* shape = dynamic_cast<ShapeEditor*>(object());
    if (!shape || !gradientTool || !(int(shape->animationTypes()) & FillStrokeBits))
        return;
    // Works for fill and stroke styles alike. The style is taken by value, so the caller's copy
    // stays as it was and can be compared with the result.
    auto apply = [](auto style, GradientStrategy* strategy) {
        const QList<QPointF> handles = strategy->handles();
        // With fewer than two handles the style keeps its old end points but still takes over the
        // stops and the active stop.
        if (handles.size() >= 2) {
            if (strategy->type() == QGradient::LinearGradient) {
                style.linearStart = handles[0];
                style.linearEnd = handles[1];
            } else if (strategy->type() == QGradient::RadialGradient) {
                style.radialCenter = handles[0];
                style.radialEdge = handles[1];
            }
        }
        style.stops = strategy->stops();
        style.activeStop = strategy->stopIndex();
        return style;
    };
    // Other fill types are left alone, so a gradient strategy cannot turn a plain fill into a
    // gradient.
    auto isGradient = [](int type) { return type == FillStyle::Linear || type == FillStyle::Radial; };
    const FillStyle fill = shape->fill();
    if (GradientStrategy* strategy = gradientTool->fillStrategy(); strategy && isGradient(fill.type)) {
        const FillStyle next = apply(fill, strategy);
        // An unchanged style opens no undo step and adds no keyframe.
        if (next != fill) {
            beginStep(QStringLiteral("Change Gradient"));
            // Raised around the setter alone, which marks the change as coming from the gradient
            // handles; it must be lowered again before anything else sets a style.
            settingGradient = true;
            shape->setFill(next);
            settingGradient = false;
            shape->addKeyframe(FillChannel, false);
            endStep();
        }
    }
    // Fill and stroke are compared separately, each with its own step and its own keyframe
    // channel.
    const StrokeStyle stroke = shape->stroke();
    if (GradientStrategy* strategy = gradientTool->strokeStrategy(); strategy && isGradient(stroke.type)) {
        const StrokeStyle next = apply(stroke, strategy);
        if (next != stroke) {
            beginStep(QStringLiteral("Change Gradient"));
            settingGradient = true;
            shape->setStroke(next);
            settingGradient = false;
            shape->addKeyframe(StrokeChannel, false);
            endStep();
        }
    }
}

void TrackerItem::gradientRampSelect()
{
    auto* shape = dynamic_cast<ShapeEditor*>(object());
    if (!shape || !gradientTool || !(int(shape->animationTypes()) & FillStrokeBits))
        return;
    auto isGradient = [](int type) { return type == FillStyle::Linear || type == FillStyle::Radial; };
    FillStyle fill = shape->fill();
    if (GradientStrategy* strategy = gradientTool->fillStrategy(); strategy && isGradient(fill.type)) {
        // Choosing a stop changes only which one is active, so unlike gradientChange this opens no
        // step and adds no keyframe.
        fill.activeStop = strategy->stopIndex();
        settingGradient = true;
        shape->setFill(fill);
        settingGradient = false;
    }
    StrokeStyle stroke = shape->stroke();
    if (GradientStrategy* strategy = gradientTool->strokeStrategy(); strategy && isGradient(stroke.type)) {
        stroke.activeStop = strategy->stopIndex();
        settingGradient = true;
        shape->setStroke(stroke);
        settingGradient = false;
    }
}

// ---- insertion, deletion, conversion, nudging

void TrackerItem::addPoint()
{
    BaseEditor* self = object();
    IViewManager* manager = hostViewManager();
    if (!self || !manager)
        return;
    UndoManager* undo = UndoManager::instance();
    if (undo)
        undo->beginCollection(QStringLiteral("Add Point"));
    // A reference to the host's own list: clearing it uses the insertion up, so that a later call
    // does not repeat it.
    auto& inserted = manager->insertedPoint();
    if (!inserted.isEmpty()) {
        const auto insertion = inserted.first();
        const QList<BaseLayer*> keyframes = self->keyframes(GeometryEditor::KindType, false);
        // With Geometry keyframes the point goes into each of them and the list is emptied, which
        // skips the storing below. Without any, the list stays filled and the object's own
        // geometry is stored with a first keyframe.
        if (!keyframes.isEmpty()) {
            editKeyframes(self, [&](PathShape* shape) { PathTool::insertPoints(shape, insertion.first, insertion.second); });
            inserted.clear();
        }
    }
    // Done in both cases, so that the snap guide works with the shape now being edited.
    if (SnapGuide* guide = manager->snapGuide())
        guide->setEditedShape(firstSelectedShape(pathTool));
    if (!inserted.isEmpty()) {
        storeGeometry(self, firstSelectedShape(pathTool));
        self->addKeyframe(GeometryChannel, false);
        inserted.clear();
    }
    if (undo)
        undo->endCollection(true, false);
}

bool TrackerItem::deletePoints(bool store)
{
    BaseEditor* self = object();
    PathToolSelection* selection = pathToolSelection();
    IViewManager* manager = hostViewManager();
    if (!self || !selection || selection->size() == 0)
        return false;
    PathShape* shape = firstSelectedShape(pathTool);
    // The counts before the deletion are the measure of success: the method reports true only if
    // the number of points or subpaths has changed.
    const int before = shape ? shape->pointCount() : 0;
    const int subpathsBefore = shape ? shape->subpathCount() : 0;
    // Emptied first, so that what the lists hold after deleteSelection comes from this deletion
    // alone.
    if (manager) {
        manager->removedPoints().clear();
        manager->removedSubpaths().clear();
    }
    pathTool->deleteSelection();
    const bool removed = shape && (shape->pointCount() != before || shape->subpathCount() != subpathsBefore);
    if (manager) {
        const QList<PathPointIndex> points = manager->removedPoints();
        const QList<int> subpaths = manager->removedSubpaths();
        if (!points.isEmpty() || !subpaths.isEmpty()) {
            // The removals were recorded as indexes, which lets them be repeated on the shape
            // built from each keyframe.
            editKeyframes(self, [&](PathShape* keyframeShape) {
                if (!points.isEmpty())
                    PathTool::removePoints(keyframeShape, points);
                // Whole subpaths, highest first, go from the keyframes as from the shape.
                for (int index : subpaths)
                    if (index >= 0 && index < keyframeShape->subpathCount()) {
                        // The removed subpath now belongs to this code, so its points are deleted
                        // first and then the list. Going from the highest index down keeps the
                        // rest valid: removing 0 before 2 of three subpaths would leave no index
                        // 2.
                        PathSubpath* gone = keyframeShape->removeSubpath(index);
                        if (gone) {
                            qDeleteAll(*gone);
                            delete gone;
                        }
                    }
            });
        }
        // Emptied again, so that no later edit finds indexes of points that are gone.
        manager->removedPoints().clear();
        manager->removedSubpaths().clear();
    }
    if (!removed)
        return false;
    // Without store the shape and its keyframes are changed, but writing the object's geometry is
    // left to the caller.
    if (store)
        storeGeometry(self, shape);
    return true;
}

void TrackerItem::convertToPath()
{
    UndoManager* undo = UndoManager::instance();
    if (undo)
        undo->beginCollection(QStringLiteral("Convert To Path"));
    for (BaseEditor* e : enableLayers(0x1e000)) {
        // Text has no parametric shape to unlock; the host makes the shape from it, and the steps
        // below do not apply.
        if (e->editorType() == KindText) {
            if (IGraphicsView* host = view())
                host->createTextToShape(e);
            continue;
        }
        auto* shape = dynamic_cast<ShapeEditor*>(e);
        // Shapes that are already paths are passed over, so converting twice changes nothing more.
        if (!shape || !shape->parametricShape() || !shape->pathShape())
            continue;
        shape->setParametricShape(false);
        PathShape* path = shape->pathShape();
        if (e->editorType() == KindEllipse)
            path->reverseSubpath(0);
        for (PathSubpath* subpath : path->subpaths())
            for (PathPoint* p : *subpath)
                p->setProperty(PathPoint::Smooth);
        // A path without subpaths counts as open; the count is tested first so that subpath 0 is
        // never asked for when there is none.
        shape->setClosedCurve(path->subpathCount() > 0 && path->isClosedSubpath(0));
        // The same guard as in storeGeometry: the path shape is the source of this geometry, so
        // the setter need not rebuild it.
        e->geometryWriteGuard = true;
        shape->setGeometry(DrawUtils::geometryFromShape(path));
        e->geometryWriteGuard = false;
        // Parameters no longer drive the shape once it is a path, so their keyframes go; this
        // happens within the same undo collection.
        for (BaseLayer* keyframe : e->keyframes(ShapeParameterChannel, false))
            e->removeKeyframe(dynamic_cast<BaseEditor*>(keyframe));
    }
    if (undo)
        undo->endCollection(true, false);
}

void TrackerItem::movePoints(const QPointF& offset)
{
    BaseEditor* self = object();
    if (!self || !pathTool)
        return;
    // Moves the selected points of this object only and stores the result. No undo step is opened
    // and no keyframe added here, unlike in geometryChange, so a caller that needs them has to
    // provide them.
    const QTransform shift = QTransform::fromTranslate(offset.x(), offset.y());
    for (PathPoint* p : selectedPoints(pathTool))
        p->map(shift);
    storeGeometry(self, firstSelectedShape(pathTool));
}

} // namespace KStudio
