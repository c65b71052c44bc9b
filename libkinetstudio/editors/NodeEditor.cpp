/*
 * Turns the stored properties of a canvas object into its item's transform, its frame and the
 * rectangles of the groups around it. The one-argument setters store a value through its Property;
 * the two-argument ones are bound to those properties and carry out the effects, several by way of
 * updateTransform. That method builds the matrix and then asks the nearest group above to
 * recompute itself, so a change climbs towards the scene. While a document is being read such
 * requests are held in the SceneManager, and updateHeldGroups makes them afterwards, deepest group
 * first.
 */
#include "libkinetstudio/editors/NodeEditor.h"

#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/keyframe/ChannelEditors.h"
#include "libkinetstudio/keyframe/KeyframeManagerEditor.h"

#include "libcommon/gl/GLWrappers.h"

#include <QMatrix4x4>
#include <QObject>
#include <QTransform>
#include <QWidget>
#include <QtMath>

namespace KStudio {

namespace {
// The pointer lives in a function-local static, so it can be reached from another file's static
// initialisation too. It is returned by reference so that setCompositorMaker can write it, and
// stays null until then, which load checks for.
NodeEditor::CompositorMaker& compositorMaker()
{
    static NodeEditor::CompositorMaker maker = nullptr;
    return maker;
}
} // namespace

// Takes effect for objects loaded from now on: one already loaded keeps the effect it has, since
// load asks for the maker once per loading.
void NodeEditor::setCompositorMaker(CompositorMaker maker)
{
    compositorMaker() = maker;
}

namespace {

// The "rotate" property is in radians while QMatrix4x4::rotate takes degrees; pi gives 180.
float degrees(float radians)
{
    return float(double(radians) * 180.0 / M_PI);
}

// The crop gesture is held: the tracker has already moved the base rectangle.
bool altAloneHeld()
{
    return TrackerItem::isCropGesture();
}

// The caller owns the result and needs a current GL context. There is no depth or stencil
// attachment, so drawing into it can't use those tests.
GLFramebufferObject* newTarget(const QSize& size)
{
    return new GLFramebufferObject(size, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
}

} // namespace

NodeEditorFactory::NodeEditorFactory(SceneManager* manager) : BaseEditorFactory(manager)
{
    m_typeName = QStringLiteral("Group");
    m_editorType = EditorGroup;
    m_kind = true;
    m_iconFileName = QStringLiteral("node.svg");
    // The ids are the keys the NodeEditor constructor looks its definitions up by. A changed id on
    // one side alone leaves that property unbound: its getter then returns the fallback and its
    // setter stores nothing.
    const struct {
        const char* id;
        const char* group;
        const char* description;
        PropertyType type;
    } table[] = {
        {"editable", "editable", "editable of the object.", PT_BOOL},
        {"geometry", "Geometry::geometry", "The geometry of the object.", PT_GEOMETRY},
        {"size", "Transforms::Size", "Size of the object.", PT_RECT},
        {"position", "Transforms::Position", "Position of the object.", PT_POINT},
        {"rotate", "Transforms::Rotate", "Rotate of the object.", PT_VECTOR3},
        {"scale", "Transforms::Scale", "Scale of the object.", PT_VECTOR2},
        {"shear", "Transforms::Shear", "Shear of the object.", PT_VECTOR2},
        {"anchor", "Transforms::Anchor", "anchor of the object.", PT_POINT},
        {"crop", "Crop::Crop", "crop of the object.", PT_RECT},
        {"layereffect", "Effect::Layereffect", "layereffect of the object.", PT_LAYER_EFFECT},
        {"blendingMode", "Blending::BlendingMode", "blendingMode of the object.", PT_INT},
        {"opacity", "Blending::Opacity", "opacity of the object.", PT_INT},
        {"rootGroup", "rootGroup", "rootGroup of the object.", PT_BOOL},
        {"rasterize", "rasterize", "m_rasterize of the object.", PT_BOOL},
        {"transitionPresets", "transitionPresets", "transitionPresets of the scene.", PT_TRANSITION_PRESETS},
    };
    for (const auto& d : table)
        addPropertyDefinition(QString::fromLatin1(d.id), QString::fromLatin1(d.group),
                              QString::fromLatin1(d.description), d.type, true, true, true);
}

// The copy keeps the registration index but not the object count.
BaseEditorFactory* NodeEditorFactory::duplicate()
{
    auto* copy = new NodeEditorFactory(m_sceneManager);
    copy->m_registrationIndex = m_registrationIndex;
    return copy;
}

BaseEditor* NodeEditorFactory::createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values)
{
    auto* node = new NodeEditor(this);
    // "init" marks a newly made object, as opposed to one with a saved name. It is taken out of
    // the map even when no "name" comes with it, because the removal is tested first.
    if (values.remove(QStringLiteral("init")) > 0 && values.contains(QStringLiteral("name"))) {
        const QString id = createUniqueID();
        // The map goes to createProperties below, so it has to carry the new name as well as the
        // object.
        values.insert(QStringLiteral("name"), PropertyValue{PT_STRING, id, QString()});
        node->setName(id);
        node->setAliasName(QObject::tr("Group"));
        values.insert(QStringLiteral("aliasName"), PropertyValue{PT_STRING, node->aliasName(), QString()});
    }
    node->createProperties(values);
    node->initParent(parent ? *parent : nullptr);
    ++m_objectCount;
    // Selection and visibility exist twice, as properties of the editor and as flags of the canvas
    // item. The qualified calls bring the item's flags in line with the properties just read.
    node->QGraphicsItem::setSelected(node->isSelected());
    node->QGraphicsItem::setVisible(node->isVisible());
    return node;
}

NodeEditor::NodeEditor(BaseEditorFactory* factory) : BaseEditor(factory)
{
    // Qt reports position changes to the item only with ItemSendsGeometryChanges set.
    setFlags(ItemIsMovable | ItemIsSelectable | ItemIsFocusable | ItemSendsGeometryChanges);
    m_objectType = ObjectGroup;
    m_childAcceptTypes = ObjectTypes(0x3FFA3F48);
    LibKinetStudio* library = LibKinetStudio::instance();
    // Without a library instance the mode counts as not internal, so the second mask applies.
    m_animationTypes = AnimationTypes(library && library->internalMode() ? 0x8FA : 0x1008FA);
    using N = NodeEditor;
    // Gives null for an id the factory doesn't define; the property is then skipped and its member
    // stays null, which value() and store() allow for.
    auto def = [this](const char* id) { return m_factory->getPropertyDefinition(QString::fromLatin1(id)); };
    auto add = [this](auto* p) {
        m_properties.addProperty(p);
        return p;
    };
    if (auto* d = def("editable"))
        m_editable = add(Property<bool>::bound<N, &N::setEditable>(d, false, this));
    if (auto* d = def("geometry"))
        m_geometry = add(Property<QList<GeometryList>>::bound<N, &N::setGeometry>(d, {}, this));
    if (auto* d = def("position"))
        m_position = add(Property<QPointF>::bound<N, &N::setPosition>(d, QPointF(0, 0), this));
    if (auto* d = def("size"))
        m_size = add(Property<QRectF>::bound<N, &N::setNativeRect>(d, QRectF(0, 0, 0, 0), this));
    if (auto* d = def("rotate"))
        m_rotate = add(Property<QVector3D>::bound<N, &N::setRotate>(d, QVector3D(0, 0, 0), this));
    if (auto* d = def("scale"))
        m_scale = add(Property<QVector2D>::bound<N, &N::setScale>(d, QVector2D(1, 1), this));
    if (auto* d = def("shear"))
        m_shear = add(Property<QVector2D>::bound<N, &N::setShear>(d, QVector2D(0, 0), this));
    if (auto* d = def("anchor"))
        m_anchor = add(Property<QPointF>::bound<N, &N::setAnchor>(d, QPointF(0, 0), this));
    if (auto* d = def("crop"))
        m_crop = add(Property<QRectF>::bound<N, &N::setCrop>(d, QRectF(0, 0, 0, 0), this));
    if (auto* d = def("layereffect"))
        m_layerEffect = add(Property<LayerEffect>::bound<N, &N::setLayerEffect>(d, LayerEffect(), this));
    if (auto* d = def("blendingMode"))
        m_blendingMode = add(Property<int>::bound<N, &N::setBlendingMode>(d, 0, this));
    if (auto* d = def("opacity"))
        m_opacity = add(Property<int>::bound<N, &N::setOpacity>(d, 100, this));
    if (auto* d = def("rootGroup"))
        m_rootGroup = add(Property<bool>::bound<N, &N::setRootGroup>(d, false, this));
    if (auto* d = def("rasterize"))
        m_rasterize = add(Property<bool>::bound<N, &N::setRasterize>(d, false, this));
    if (auto* d = def("transitionPresets"))
        m_transitionPresets =
            add(Property<QList<TransitionPreset>>::bound<N, &N::setTransitionPresets>(d, {}, this));
    // The page has no parent widget, so the destructor has to delete it. Like any QWidget it needs
    // the QApplication to exist first.
    m_effectPage = new QWidget();
}

NodeEditor::~NodeEditor()
{
    delete m_effectPage;
    // The pointer is cleared because the base class destructors still run after this one.
    m_effectPage = nullptr;
    m_renderFbo.reset();
    m_effectFbo.reset();
}

// Takes the object's identity and its state in the document out of the map. Keys that aren't there
// are passed over.
void NodeEditor::animationPropertyImpl(QMap<QString, PropertyValue>& map)
{
    for (const char* id : {"name", "typename", "locked", "visible", "zindex"})
        map.remove(QString::fromLatin1(id));
}

void NodeEditor::createProperties(QMap<QString, PropertyValue>& values)
{
    BaseEditor::createProperties(values);
}

// Puts the object on the canvas, after its parent. The early returns happen before
// BaseEditor::load, so an object whose parent or scene isn't ready can be loaded by a later call.
// The argument is not used.
void NodeEditor::load(bool)
{
    if (isLoaded())
        return;
    BaseEditor* parent = parentEditor();
    if (!parent)
        return;
    parent->load(true);
    SceneEditor* scene = sceneEditor();
    if (!parent->isLoaded() || !scene || !scene->graphicsScene())
        return;
    scene->graphicsScene()->addItem(this);
    setZValue(zIndex());
    setParentItem(parent);
    setPos(position());
    // The two-argument form reapplies the stored crop without storing it again, which sets the
    // base rectangle from the native one.
    setCrop(nullptr, crop());
    layerEffectItem()->setParentItem(parent->layerEffectItem());
    updateTransform();
    if (parent->editorType() == EditorGroup)
        if (auto* group = dynamic_cast<NodeEditor*>(parent))
            group->requestGroupUpdate();
    // QGraphicsItem owns its effect and deletes the one it had, so loading again doesn't pile
    // effects up.
    if (compositorMaker())
        setGraphicsEffect(compositorMaker()(this));
    BaseEditor::load(true);
}

// Children go first, while this item is still in the scene. removeItem hands the item back to the
// caller, so the object itself lives on and can be loaded again.
void NodeEditor::unLoad()
{
    if (!isLoaded())
        return;
    unLoadAllChildren();
    BaseEditor::unLoad();
    if (QGraphicsScene* s = scene())
        s->removeItem(this);
}

// The position in the list is the command: slot 0 locks and slot 1 unlocks, as onObjectContextMenu
// reads them. The empty string keeps the other slot's index in place. Under a locked parent the
// list stays empty.
void NodeEditor::getObjectContextMenu(QStringList& entries)
{
    entries.clear();
    if (BaseEditor* parent = parentEditor())
        if (parent->isLocked())
            return;
    if (!isLocked())
        entries << QStringLiteral("Lock;:/resources/icons/lock.svg") << QString();
    else
        entries << QString() << QStringLiteral("UnLock;:/resources/icons/unlock.svg");
}

void NodeEditor::onObjectContextMenu(int index)
{
    if (index == 0)
        setLocked(true);
    else if (index == 1)
        setLocked(false);
}

// Keeps the object's origin where it is on the canvas while its parent changes. For example, an
// object at (10, 20) in a plain parent at (100, 50), moved to one at the canvas origin, gets
// position (110, 70); the offset is (100, 50), and a Position keyframe at (30, 20) becomes (130,
// 70).
void NodeEditor::setParentImpl(BaseEditor*, BaseEditor* newParent)
{
    if (!newParent)
        return;
    const QPointF before = position();
    // This must come before setParentItem, because the mapping goes through the old parent's
    // transform.
    const QPointF q = newParent->mapFromItem(this, QPointF(0, 0));
    setPosition(q);
    // The Position keyframes are in the parent's coordinates too: they, and with them the
    // movement path's points and control points, move by the same offset.
    const QPointF offset = q - before;
    if (!offset.isNull())
        if (auto* keyframes = dynamic_cast<KeyframeManagerEditor*>(keyframeManagerEditor()))
            for (BaseKeyframeEditor* keyframe : keyframes->channelKeyframes(PositionEditor::KindType))
                if (auto* position = dynamic_cast<PositionEditor*>(keyframe))
                    position->setPosition(position->position() + offset);
    setParentItem(newParent);
    layerEffectItem()->setParentItem(newParent->layerEffectItem());
    // Where keyframeManagerEditor returns this very object, it has been moved already.
    if (BaseEditor* keyframes = keyframeManagerEditor())
        if (keyframes != this)
            keyframes->setParentItem(newParent);
    if (newParent->editorType() != EditorScene)
        if (auto* group = dynamic_cast<NodeEditor*>(newParent))
            group->calculateRect();
}

void NodeEditor::setSelectedImpl(bool selected)
{
    QGraphicsItem::setSelected(selected);
}

// The channels are tested in this order and the first match wins: a mask with several bits resets
// one of them. Opacity takes the blending mode with it.
void NodeEditor::reset(AnimationType channel)
{
    if (channel & AnimationRotate) {
        setRotate(QVector3D(0, 0, 0));
    } else if (channel & AnimationScale) {
        setScale(QVector2D(1, 1));
    } else if (channel & AnimationShear) {
        setShear(QVector2D(0, 0));
    } else if (channel & AnimationAnchor) {
        setAnchor(QPointF(0, 0));
    } else if (channel & AnimationCrop) {
        setCrop(QRectF(0, 0, 0, 0));
    } else if (channel & AnimationOpacity) {
        setOpacity(100);
        setBlendingMode(0);
    } else if (channel & AnimationLayerEffect) {
        // The kind of effect is kept and its other settings go back to their defaults.
        LayerEffect effect;
        effect.type = layerEffect().type;
        setLayerEffect(effect);
    }
}

// In a crop, x and y are the left and top insets, and width and height the right and bottom ones.
// A native rectangle (-100, -50, 200, 100) with crop (10, 5, 20, 15) gives (-90, -45, 170, 80).
QRectF NodeEditor::croppedRect(const QRectF& c) const
{
    const QRectF n = originalRect();
    return QRectF(n.x() + c.x(), n.y() + c.y(), n.width() - c.x() - c.width(), n.height() - c.y() - c.height());
}

QRectF NodeEditor::calculateRect()
{
    QRectF rect(0, 0, 0, 0);
    if (editorType() != EditorGroup || m_calculating)
        return rect;
    // setNativeRect below can lead back here through the tracker and shape calls. The flag ends
    // such a nested call at once with an empty rectangle, which the caller must not take for the
    // group's size.
    m_calculating = true;
    if (rootGroup()) {
        // Halves are whole numbers: a canvas 1921 wide starts at -960.
        const QSize canvas = GraphicsScene::canvasSize();
        rect = QRectF(-(canvas.width() / 2), -(canvas.height() / 2), canvas.width(), canvas.height());
    } else {
        // The union starts from a null rectangle, which Qt ignores when uniting, so the origin is
        // not drawn in: a single child covering (100, 100, 50, 50) gives exactly that. A group
        // without tracker children ends up empty.
        for (QGraphicsItem* child : childItems()) {
            auto* tracker = dynamic_cast<TrackerItem*>(child);
            if (!tracker)
                continue;
            rect |= child->itemTransform(this).mapRect(tracker->baseRect());
        }
    }
    setBaseRect(rect);
    setNativeRect(rect);
    m_calculating = false;
    return rect;
}

// For a group this is more than a query: calculateRect stores the rectangle anew, so hit testing
// works with the children's current places.
QPainterPath NodeEditor::shape() const
{
    if (const_cast<NodeEditor*>(this)->editorType() != EditorGroup)
        return TrackerItem::shape();
    QPainterPath path;
    // Handles overlap the rectangle, and with the default odd-even rule the overlaps would become
    // holes that can't be hit.
    path.setFillRule(Qt::WindingFill);
    path.addRect(const_cast<NodeEditor*>(this)->calculateRect());
    if (const_cast<NodeEditor*>(this)->BaseEditor::isSelected())
        for (const QRectF& handle : handleRects())
            path.addRect(handle);
    return path;
}

QRectF NodeEditor::boundingRect() const
{
    auto* self = const_cast<NodeEditor*>(this);
    if (self->editorType() != EditorGroup)
        return TrackerItem::boundingRect();
    // With this flag the plain rectangle is wanted, without the selection handles that shape()
    // adds.
    if (m_originalBoundingRect)
        return self->calculateRect();
    return shape().boundingRect();
}

// Takes degrees and stores radians with the sign turned: 90 becomes a z rotation of about -1.571.
// The x and y rotations are kept.
void NodeEditor::setTraileAngle(double angle)
{
    m_traileAngle = angle;
    QVector3D r = rotate();
    r.setZ(float(-angle * M_PI / 180.0));
    setRotate(r);
}

// Builds the item's matrix from the stored properties. A point is first moved by minus the anchor,
// then scaled, sheared and rotated with perspective, so the anchor lands on the item's position:
// with anchor (10, 0) and scale 2, (10, 0) goes to (0, 0) and (15, 0) to (10, 0).
void NodeEditor::updateTransform()
{
    const QVector2D sh = shear();
    // QTransform puts a new step in front of the earlier ones, so points meet the horizontal shear
    // first. With shear (0.5, 0.2), (0, 10) becomes (5, 10) and then (5, 11).
    QTransform s;
    s.shear(0, sh.y());
    s.shear(sh.x(), 0);
    const QVector2D sc = scale();
    const QTransform a = QTransform::fromScale(sc.x(), sc.y()) * s;
    const QVector3D r = rotate();
    QMatrix4x4 m;
    m.rotate(degrees(r.x()), QVector3D(1, 0, 0));
    m.rotate(degrees(r.y()), QVector3D(0, 1, 0));
    m.rotate(degrees(r.z()), QVector3D(0, 0, 1));
    const int width = GraphicsScene::canvasSize().width();
    // The viewing distance is one and a half canvas widths, 2880 for 1920. For a distance of 0 Qt
    // projects without perspective.
    const QTransform p = m.toTransform(width > 0 ? float(1.5 * width) : 0.0f);
    QTransform b = a * p;
    const QPointF an = anchor();
    b.translate(-an.x(), -an.y());
    const LayerEffect effect = layerEffect();
    if (effect.type == LayerEffect::Mirror) {
        const QRectF base = baseRect();
        // The flip added last acts first, so y goes to ty - y. With base y -50, height 100 and
        // offset 10, ty is 110: the bottom edge at 50 lands at 60, ten below itself, and the top
        // edge at 160.
        const double ty = 2 * (base.y() + base.height() * 0.5) + base.height() + effect.reflection.offset;
        QGraphicsRectItem* mirror = layerEffectItem();
        mirror->resetTransform();
        mirror->setTransform(b);
        mirror->setPos(position());
        mirror->setTransform(QTransform().translate(0, ty), true);
        mirror->setTransform(QTransform::fromScale(1, -1), true);
    }
    setTransform(b);
    // The nearest group above takes the change, and its own update carries it further up: every
    // group up to the scene is recomputed once, after the ones below it (while a document is
    // read, once for the whole document).
    if (NodeEditor* group = groupAbove())
        group->requestGroupUpdate();
    setNeedUpdateCache(true);
}

NodeEditor* NodeEditor::groupAbove()
{
    for (BaseEditor* up = parentEditor(); up && up->editorType() != EditorScene; up = up->parentEditor())
        if (up->editorType() == EditorGroup)
            if (auto* group = dynamic_cast<NodeEditor*>(up))
                return group;
    return nullptr;
}

void NodeEditor::updateGroup()
{
    calculateRect();
    updateTransform();
}

// Held requests are keyed by the group's name, so many changes below one group cost a single
// update.
void NodeEditor::requestGroupUpdate()
{
    SceneManager* manager = m_factory ? m_factory->sceneManager() : nullptr;
    if (!manager || !manager->holdsGroupUpdates()) {
        updateGroup();
        return;
    }
    const QString group = name();
    if (manager->holdsGroupUpdate(group))
        return;
    // Depth counts the ancestors, the scene included, so a nested group has a larger number than
    // the group around it and is taken earlier.
    int depth = 0;
    for (BaseEditor* up = parentEditor(); up; up = up->parentEditor())
        ++depth;
    manager->holdGroupUpdate(group, depth);
}

void NodeEditor::updateHeldGroups(SceneManager* manager)
{
    if (!manager)
        return;
    // Still holding: what a group's update asks of the groups above it joins the held ones,
    // which are shallower and so come later.
    for (QString name = manager->takeDeepestHeldGroup(); !name.isEmpty(); name = manager->takeDeepestHeldGroup())
        if (auto* group = dynamic_cast<NodeEditor*>(manager->findObjectName(name, 0)))
            group->updateGroup();
}

void NodeEditor::updateTransition()
{
    SceneManager* manager = m_factory ? m_factory->sceneManager() : nullptr;
    SceneEditor* scene = manager ? manager->currentScene() : nullptr;
    // A running preview moves the objects itself; recording then would overwrite the saved
    // placements.
    if (!scene || scene->transitionPreview)
        return;
    QList<TransitionPreset> list = transitionPresets();
    TransitionPreset entry;
    entry.position = position();
    entry.rotate = rotate();
    entry.scale = scale();
    // Position 0 records the start, 1 the end. An end is added only after a start exists: with an
    // empty list, position 1 records nothing.
    switch (scene->transitionPosition()) {
    case 0:
        if (list.isEmpty())
            list.append(entry);
        else
            list[0] = entry;
        break;
    case 1:
        if (list.size() == 2)
            list[1] = entry;
        else if (list.size() == 1)
            list.append(entry);
        break;
    default:
        break;
    }
    setTransitionPresets(list);
}

bool NodeEditor::setGeometry(PropertyBase*, const QList<GeometryList>&)
{
    if (!hasPathShape())
        return true;
    // The flag is down just for this call and has to be raised again before anything else resizes
    // the object.
    m_scaleGeometry = false;
    const QRectF outline = pathShapeBounds();
    setNativeRect(QRectF(qRound(outline.x()), qRound(outline.y()), qRound(outline.width()), qRound(outline.height())));
    m_scaleGeometry = true;
    // Set directly, so it also happens during a crop gesture, when setCrop would leave the base
    // rectangle alone.
    setBaseRect(croppedRect(crop()));
    updateTransform();
    return true;
}

bool NodeEditor::setPosition(PropertyBase*, const QPointF& value)
{
    setPos(value);
    updateTransform();
    updateTransition();
    return true;
}

bool NodeEditor::setNativeRect(PropertyBase*, const QRectF& value)
{
    updateTracker();
    updateTransform();
    // This must precede setCrop, which computes the base rectangle from the original one.
    setOriginalRect(value);
    setCrop(nullptr, crop());
    return true;
}

bool NodeEditor::setRotate(PropertyBase*, const QVector3D&)
{
    // The argument is unused because updateTransform reads the stored value, which therefore has
    // to be the new one by now. The same holds for scale, shear, anchor and layer effect.
    updateTransform();
    updateTransition();
    return true;
}

bool NodeEditor::setScale(PropertyBase*, const QVector2D&)
{
    updateTransform();
    updateTransition();
    return true;
}

bool NodeEditor::setShear(PropertyBase*, const QVector2D&)
{
    updateTransform();
    return true;
}

bool NodeEditor::setAnchor(PropertyBase*, const QPointF&)
{
    updateTracker();
    updateTransform();
    return true;
}

bool NodeEditor::setCrop(PropertyBase*, const QRectF& value)
{
    if (!altAloneHeld()) {
        setBaseRect(croppedRect(value));
        // The group above unites the base rectangles below it: keep its size current, as it is
        // saved (a change of its size reaches the group above it in turn).
        if (NodeEditor* group = groupAbove()) {
            SceneManager* manager = m_factory ? m_factory->sceneManager() : nullptr;
            if (manager && manager->holdsGroupUpdates())
                group->requestGroupUpdate();
            else
                group->calculateRect();
        }
    }
    setNeedUpdateCache(true);
    return true;
}

bool NodeEditor::setLayerEffect(PropertyBase*, const LayerEffect&)
{
    updateTransform();
    return true;
}

bool NodeEditor::setOpacity(PropertyBase*, const int&)
{
    setNeedUpdateCache(true);
    return true;
}

bool NodeEditor::setRasterize(PropertyBase*, const bool& value)
{
    // Without rasterizing, the effect result is dropped; the render target stays.
    if (!value)
        m_effectFbo.reset();
    return true;
}

// Returns whatever target exists, even one the sized overload made; the canvas size counts only
// when there is none.
GLFramebufferObject* NodeEditor::renderFbo()
{
    if (!m_renderFbo)
        m_renderFbo.reset(newTarget(GraphicsScene::canvasSize()));
    return m_renderFbo.get();
}

GLFramebufferObject* NodeEditor::renderFbo(const QSize& size)
{
    // Replacing the target ends the old one, so a pointer from an earlier call must not be kept.
    if (!m_renderFbo || m_renderFbo->size() != size)
        m_renderFbo.reset(newTarget(size));
    return m_renderFbo.get();
}

GLFramebufferObject* NodeEditor::effectFbo(const QRect& r)
{
    // Recorded even when the framebuffer is reused, as the rectangle can move without changing
    // size.
    m_effectRect = r;
    // QRect's right is left + width - 1, hence the added 1: for QRect(-10, -5, 100, 50) right is
    // 89 and the width comes out as 100.
    const QSize size(r.right() - r.left() + 1, r.bottom() - r.top() + 1);
    if (m_effectFbo && m_effectFbo->size() == size)
        return m_effectFbo.get();
    m_effectFbo.reset(newTarget(size));
    return m_effectFbo.get();
}

} // namespace KStudio
