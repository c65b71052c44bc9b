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
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/small/Menu.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QPainter>

namespace KStudio {

namespace {

constexpr int StartBit = GeometryData::StartPoint;
constexpr int EndBit = GeometryData::StopPoint;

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
    }
    // A keyframe between two others gets its point when the path is next rebuilt from the
    // keyframes: splitting the segment under the marker is the path tool's work.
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
    PathGeometry::toShape(*m_pathShape, geometry);
    rebuildKinetPaths();
    // The object shows its position at the current frame along the new path.
    if (BaseEditor* object = parentEditor())
        if (SceneEditor* scene = object->sceneEditor())
            object->render(scene->currentSceneFrame(), PositionEditor::KindType, false, false);
    update();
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
    return object && object->isSelected();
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
    contextMenuPosition = event->pos();
    contextMenu(event->screenPos());
}

void KeyframeManagerEditor::contextMenu(const QPoint& screenPosition)
{
    auto* menu = new Menu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const char* entry : {"Linear", "Corner", "Smooth", "Symmetric"}) {
        QAction* action = menu->addAction(QString::fromLatin1(entry));
        action->setCheckable(true);
        // Point types are set by the path tool on the canvas.
        action->setEnabled(pathTool != nullptr);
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

void KeyframeManagerEditor::contextAction(const QString& entry)
{
    UndoManager* undo = UndoManager::instance();
    if (undo)
        undo->beginCollection(QStringLiteral("Change Keyframe Geometry"));
    const QList<BaseKeyframeEditor*> positions = channelKeyframes(PositionEditor::KindType);
    if (entry == QLatin1String("Select All")) {
        for (BaseKeyframeEditor* keyframe : positions)
            keyframe->setSelected(true);
    } else if (entry == QLatin1String("Delete Point")) {
        for (BaseKeyframeEditor* keyframe : positions)
            if (keyframe->isSelected()) {
                keyframe->setSelected(false);
                removeKeyframe(keyframe);
            }
    }
    if (m_pathShape->subpathCount() > 0)
        writePathToKeyframes();
    if (undo)
        undo->endCollection(true, false);
    update();
}

} // namespace KStudio
