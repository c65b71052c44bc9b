/*
 * Keeps the keyframes of one animated object and shows its movement path on the canvas. Keying a
 * channel either updates the keyframe already at that frame or has the scene manager create one,
 * fills it from the object and loads it. For Position the object is first moved off points that
 * are already taken, and a new keyframe's point is added to the path, which is then written back
 * to the keyframes. Loading goes from the parent down: the container joins the canvas after its
 * parent has loaded, and rebuilds the path last.
 */
#include "libkinetstudio/keyframe/KeyframeManagerEditor.h"

#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/keyframe/ChannelEditors.h"
#include "libkinetstudio/shapes/PathPoint.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/tools/path/PathTool.h"
#include "libkinetstudio/values/FuzzyCompare.h"

#include <algorithm>

namespace KStudio {

KeyframeManagerEditorFactory::KeyframeManagerEditorFactory(SceneManager* manager) : BaseEditorFactory(manager)
{
    m_typeName = QStringLiteral("KeyframeManager");
    m_editorType = EditorKeyframeManager;
    m_kind = true;
    m_iconFileName = QStringLiteral("node.svg");
    addPropertyDefinition(QStringLiteral("visiblePath"), QStringLiteral("visiblePath"),
                          QStringLiteral("visiblePath of the object."), PT_BOOL, true, true, true);
}

BaseEditorFactory* KeyframeManagerEditorFactory::duplicate()
{
    auto* copy = new KeyframeManagerEditorFactory(m_sceneManager);
    copy->setRegistrationIndex(registrationIndex());
    return copy;
}

BaseEditor* KeyframeManagerEditorFactory::createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values)
{
    auto* container = new KeyframeManagerEditor(this);
    // Removing "init" both tests for the marker and keeps it out of the values that become
    // properties. A fresh container gets a unique id as its name; one restored from a file keeps
    // the names in its map.
    if (values.remove(QStringLiteral("init")) > 0) {
        const QString id = createUniqueID();
        values.insert(QStringLiteral("name"), PropertyValue{PT_STRING, id, QString()});
        values.insert(QStringLiteral("aliasName"), PropertyValue{PT_STRING, m_typeName, QString()});
        container->setName(id);
        container->setAliasName(m_typeName);
    }
    container->createProperties(values);
    container->initParent(parent ? *parent : nullptr);
    ++m_objectCount;
    return container;
}

KeyframeManagerEditor::KeyframeManagerEditor(BaseEditorFactory* factory)
    : BaseEditor(factory), m_pathShape(std::make_unique<PathShape>())
{
    // The container itself can be neither selected nor dragged; editing goes through the path tool
    // and the points of the path.
    setAcceptHoverEvents(true);
    setFlag(ItemIsSelectable, false);
    setFlag(ItemIsMovable, false);
    m_pathShape->setShapeId(QStringLiteral("KoPathShape"));
    m_pathShape->setKinetPath(true);
    createPathTool();
}

void KeyframeManagerEditor::createPathTool()
{
    // The path is edited with a path tool of its own on the host's canvas. Without one, the path
    // is shown and rebuilt but not edited.
    IViewManager* canvas = editingCanvas();
    // Called from the constructor and again from load, so an existing tool is kept and a second
    // one is never made.
    if (pathTool || !canvas)
        return;
    pathTool = new PathTool(canvas);
    // The tool works on a borrowed pointer; m_pathShape keeps ownership of the shape.
    pathTool->activate(ToolBase::NormalActivation, {m_pathShape.get()});
    pathTool->setEnableSegment(false);
}

KeyframeManagerEditor::~KeyframeManagerEditor()
{
    // The tool's selection refers to the path's points: it goes first.
    delete pathTool;
    pathTool = nullptr;
}

void KeyframeManagerEditor::createProperties(QMap<QString, PropertyValue>& values)
{
    if (const PropertyDef* d = m_factory->getPropertyDefinition(QStringLiteral("visiblePath"))) {
        using K = KeyframeManagerEditor;
        // The path is visible by default, and later changes of the property arrive at
        // setVisiblePath.
        m_visiblePath = Property<bool>::bound<K, &K::setVisiblePath>(d, true, this);
        m_properties.addProperty(m_visiblePath);
    }
    BaseEditor::createProperties(values);
}

void KeyframeManagerEditor::getPropertyMapImpl(QMap<QString, PropertyValue>& map)
{
    for (const char* id : {"locked", "visible", "zindex"})
        map.remove(QString::fromLatin1(id));
}

void KeyframeManagerEditor::load(bool)
{
    if (isLoaded())
        return;
    BaseEditor* parent = parentEditor();
    if (!parent)
        return;
    // The parent has to be loaded first. If it can't be, the container stays unloaded and a later
    // call can try again.
    parent->load(true);
    if (!parent->isLoaded())
        return;
    BaseEditor::load(true);
    // A document opened before the host's canvas came gets its path tool now.
    createPathTool();
    // A container below no scene (a broken file may put it anywhere) has no canvas to join.
    SceneEditor* scene = sceneEditor();
    if (scene && scene->graphicsScene() && !QGraphicsItem::scene())
        scene->graphicsScene()->addItem(this);
    BaseEditor* grandParent = parent->parentEditor();
    // Qt moves an item into the scene of its new parent item, so the grandparent is accepted only
    // when it is already on the same canvas. A container whose grandparent is the scene object
    // stays a top-level item.
    if (grandParent && grandParent->editorType() != EditorScene && QGraphicsItem::scene() &&
        grandParent->QGraphicsItem::scene() == QGraphicsItem::scene())
        setParentItem(grandParent);
    updatePath();
}

// Ignores null and a child already listed. Children stay in order of arrival; channelKeyframes
// does the sorting by frame.
void KeyframeManagerEditor::addChild(BaseLayer* child)
{
    if (child && !m_children.contains(child))
        m_children.append(child);
}

void KeyframeManagerEditor::removeChild(BaseLayer* child)
{
    BaseEditor::removeChild(child);
    // Runs after the base has dealt with the child, so the path is rebuilt from the keyframes that
    // remain.
    updatePath();
}

void KeyframeManagerEditor::unLoad()
{
    if (!isLoaded())
        return;
    BaseEditor::unLoad();
    // removeItem takes the container off the canvas without deleting it, and load can add it
    // again.
    if (QGraphicsScene* canvas = QGraphicsItem::scene())
        canvas->removeItem(this);
}

// AnimationAll as the type selects the keyframes of all channels. The sort is stable, so keyframes
// on the same frame keep their child order: frames 30, 10a, 10b come out as 10a, 10b, 30. The
// pointers in the list remain owned elsewhere.
QList<BaseKeyframeEditor*> KeyframeManagerEditor::channelKeyframes(int type) const
{
    QList<BaseKeyframeEditor*> list;
    for (BaseLayer* child : childList())
        if (auto* keyframe = dynamic_cast<BaseKeyframeEditor*>(child))
            if (type == AnimationAll || keyframe->editorType() == type)
                list.append(keyframe);
    std::stable_sort(list.begin(), list.end(), [](BaseKeyframeEditor* a, BaseKeyframeEditor* b) {
        return a->keyframe() < b->keyframe();
    });
    return list;
}

// If several keyframes share the point, the one with the earliest frame is returned.
BaseEditor* KeyframeManagerEditor::findPosKeyframe(const QPointF& point) const
{
    for (BaseKeyframeEditor* keyframe : channelKeyframes(PositionEditor::KindType))
        if (fuzzyPointEqual(static_cast<PositionEditor*>(keyframe)->position(), point))
            return keyframe;
    return nullptr;
}

void KeyframeManagerEditor::spreadPosition(BaseEditor* object)
{
    auto* node = dynamic_cast<NodeEditor*>(object);
    if (!node)
        return;
    QPointF p = node->position();
    const QPointF start = p;
    // Each match shifts p, and the following keyframes are compared with the shifted point. With s
    // for PositionSpread, an object at (100, 100) and successive keyframes at (100, 100) and
    // (100+s, 100+s) ends at (100+2s, 100+2s).
    for (BaseKeyframeEditor* keyframe : channelKeyframes(PositionEditor::KindType))
        if (fuzzyPointEqual(p, static_cast<PositionEditor*>(keyframe)->position()))
            p += QPointF(PositionSpread, PositionSpread);
    // The node is written just when its point changed, so an object standing on a free point gets
    // no needless position change.
    if (p != start)
        node->setPosition(p);
}

void KeyframeManagerEditor::setKeyframe(int frame, BaseEditor* object, int type)
{
    // A keyframe of this type already on the frame takes the new value, so keying twice doesn't
    // stack a second one there.
    for (BaseKeyframeEditor* keyframe : channelKeyframes(type)) {
        if (keyframe->keyframe() != frame)
            continue;
        if (type == PositionEditor::KindType)
            spreadPosition(object);
        keyframe->setKeyframe(object);
        return;
    }
    const QString kind = channelKindName(type);
    SceneManager* manager = sceneManager();
    // An id that isn't a channel type has no kind name and ends here, before the object or the
    // path is touched.
    if (kind.isEmpty() || !manager)
        return;
    if (type == PositionEditor::KindType) {
        // Spreading comes first, so that the path point is added where the object finally stands.
        spreadPosition(object);
        if (auto* node = dynamic_cast<NodeEditor*>(object))
            addPathPoint(frame, node->position());
    }
    QMap<QString, PropertyValue> map;
    map.insert(QStringLiteral("init"), PropertyValue{PT_STRING, QString(), QString()});
    map.insert(QStringLiteral("keyframeType"), PropertyValue{PT_BOOL, true, QString()});
    map.insert(QStringLiteral("keyframe"), PropertyValue{PT_INT, frame, QString()});
    if (type == GeometryEditor::KindType)
        if (auto* node = dynamic_cast<NodeEditor*>(object))
            map.insert(QStringLiteral("geometry"),
                       PropertyValue{PT_GEOMETRY, QVariant::fromValue(node->geometry()), QString()});
    // A failed creation, or an object that is no keyframe, gives null here and ends the call.
    auto* made = dynamic_cast<BaseKeyframeEditor*>(manager->createEditorObject(this, kind, map, true, false, true));
    if (!made)
        return;
    if (type == PositionEditor::KindType) {
        // Setting a Position keyframe's geometry data calls back into updatePath on this
        // container. The guard is up for exactly as long as the path is being written out, which
        // marks those calls as coming from the path itself.
        geometryWriteGuard = true;
        writePathToKeyframes();
        geometryWriteGuard = false;
    }
    // The value is copied before loading because a Position keyframe updates the path as it loads,
    // and by then it must hold the object's position.
    made->setKeyframe(object);
    made->load(true);
}

void KeyframeManagerEditor::removeKeyframe(BaseEditor* keyframe)
{
    // Removal goes through the scene manager, as creation does; without one, nothing is removed.
    if (SceneManager* manager = sceneManager())
        manager->destroyEditorObject(keyframe, true);
}

} // namespace KStudio
