// Keyframes of every channel: what each kind stores and copies from its object, the container
// that keys and refreshes them, the timeline's keyframe and track operations with their undo,
// keyframes saved to a scene file and read back, and the movement path edited on the canvas with
// the container's path tool.
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/events/EventManager.h"
#include "libkinetstudio/events/Events.h"
#include "libkinetstudio/keyframe/Bezier.h"
#include "libkinetstudio/keyframe/ChannelEditors.h"
#include "libkinetstudio/keyframe/KeyframeManagerEditor.h"
#include "libkinetstudio/shapes/PathPoint.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/tools/path/PathTool.h"
#include "libkinetstudio/tools/path/PathToolSelection.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "SceneFileSupport.h"
#include "StudioTestCanvas.h"
#include "ToolTestCanvas.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace KStudio;
using StudioTest::Doc;

namespace {

// Gives a fresh map for one createEditorObject call. The maps go in as lvalues and the factories
// take them by non-const reference, so the tests build a new one for each object instead of
// reusing a map that a call may have altered.
QMap<QString, PropertyValue> initMap()
{
    QMap<QString, PropertyValue> map;
    map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
    return map;
}

// Collects the state code of each object event it receives, so that a test can count how often one
// was announced. The static_cast holds because onObject is connected to OBJECT_STATE alone.
struct StateLog {
    QList<int> states;
    void onObject(IEvent* e) { states.append(static_cast<ObjectStateEvent*>(e)->state()); }
    int count(int state) const { return states.count(state); }
};

// Gives each test a new scene holding the group "Logo" with its own keyframe container. The
// ASSERTs in SetUp end it at the first failure, and Google Test then skips the test body, so the
// tests use group and container without checking them again.
class Keyframes : public ::testing::Test {
public:
    void SetUp() override
    {
        d.newScene();
        group = layer("Group", d.scene, "Logo");
        ASSERT_TRUE(group);
        container = containerOf(group);
        ASSERT_TRUE(container);
    }
    // Creates an object and then puts a KeyframeManager below it, since keying changes nothing on
    // an object that has no container. Returns null if the created object is no NodeEditor, and in
    // that case no container is made either.
    NodeEditor* layer(const QString& kind, BaseEditor* parent, const QString& alias)
    {
        auto* made = dynamic_cast<NodeEditor*>(d.create(kind, parent, alias));
        if (made) {
            QMap<QString, PropertyValue> map = initMap();
            d.doc->createEditorObject(made, "KeyframeManager", map, false, true, true);
        }
        return made;
    }
    static KeyframeManagerEditor* containerOf(BaseEditor* object)
    {
        // Null means either that the object has no container or that it is of another type. The
        // object itself must not be null.
        return dynamic_cast<KeyframeManagerEditor*>(object->keyframeManagerEditor());
    }
    // Keys a channel of the group at a frame, as the timeline does.
    BaseKeyframeEditor* key(int type, int frame, BaseEditor* object = nullptr)
    {
        // Keying takes no frame argument: it works at the scene's current frame, so the playhead
        // has to be moved first, and it stays there afterwards. The true passed to addKeyframe
        // keys the channel even if it has no keyframe yet. The new keyframe is then found again by
        // its frame, and null comes back if nothing was keyed there.
        object = object ? object : group;
        d.scene->setCurrentSceneFrame(frame);
        object->addKeyframe(type, true);
        for (BaseLayer* k : object->keyframes(type))
            if (static_cast<BaseKeyframeEditor*>(k)->keyframe() == frame)
                return static_cast<BaseKeyframeEditor*>(k);
        return nullptr;
    }
    // Lists frames in the order in which the object returns its keyframes, so comparing the list
    // checks the order as well. Type 1 stands for the keyframes of all channels together; a
    // channel's own id lists just that channel.
    QList<int> frames(int type, BaseEditor* object = nullptr)
    {
        QList<int> list;
        for (BaseLayer* k : (object ? object : group)->keyframes(type))
            list.append(static_cast<BaseKeyframeEditor*>(k)->keyframe());
        return list;
    }

    // The host's canvas: the movement path's editing fixture hands it to the library.
    tooltest::Canvas view;
    // Members are built in this order and destroyed in reverse. The document needs a living
    // library, so d follows it, and view comes before both because the library may be given its
    // address and must not outlive it.
    LibKinetStudio library;
    StudioTest::Canvas canvas{1920, 1080};
    Doc d{library};
    NodeEditor* group = nullptr;
    KeyframeManagerEditor* container = nullptr;
};

} // namespace

// Each channel kind as one row: its type id, channel bit, value properties with their codes and
// group labels, and what keying copies from a group whose values are all set.
TEST_F(Keyframes, EveryChannelKindStoresAndCopiesItsValues)
{
    // Each value differs from what a new object would plausibly hold, and all are set before the
    // first keying, so a keyframe that failed to copy its channel from the group would show up in
    // the table below.
    group->setPosition(QPointF(12, 34));
    group->setNativeRect(QRectF(0, 0, 320, 180));
    group->setRotate(QVector3D(1, 2, 3));
    group->setScale(QVector2D(2, 0.5));
    group->setShear(QVector2D(0.25, 0));
    group->setAnchor(QPointF(160, 90));
    group->setCrop(QRectF(1, 2, 3, 4));
    group->setOpacity(40);
    group->setFeather(2.5);
    group->setInvertMasked(true);
    LayerEffect effect;
    effect.type = LayerEffect::DropShadow;
    effect.dropShadow.opacity = 30;
    group->setLayerEffect(effect);

    // One expected row for a channel kind. Only the first entry of values has its label and copied
    // value compared; the later entries are checked for presence and type.
    struct Row {
        const char* kind;
        int type;
        int bit;
        QList<QPair<QString, PropertyType>> values;
        const char* label;
        QVariant copied; // the first value after keying; invalid where the group has none
    };
    const QList<Row> rows = {
        {"EffectKeyframe", 302, 0x200000, {{"effect", PT_EFFECT}}, "effect", {}},
        {"Size", 303, 0x2, {{"size", PT_RECT}}, "Transforms::size", group->nativeRect()},
        {"Geometry", 304, 0x4, {{"geometry", PT_GEOMETRY}, {"closedCurve", PT_BOOL}}, "geometry", {}},
        {"Position", 305, 0x8, {{"position", PT_POINT}, {"geometryData", PT_GEOMETRY_DATA}}, "position",
         QPointF(12, 34)},
        {"Rotate", 306, 0x10, {{"rotate", PT_VECTOR3}}, "rotate", QVector3D(1, 2, 3)},
        {"Scale", 307, 0x20, {{"scale", PT_VECTOR2}}, "scale", QVector2D(2, 0.5)},
        {"Shear", 308, 0x40, {{"shear", PT_VECTOR2}}, "Transforms::Shear", QVector2D(0.25, 0)},
        {"Anchor", 309, 0x80, {{"anchor", PT_POINT}}, "anchor", QPointF(160, 90)},
        {"Crop", 310, 0x100, {{"crop", PT_RECT}}, "crop", QRectF(1, 2, 3, 4)},
        {"Fill", 311, 0x200, {{"fill", PT_FILL}}, "fill", {}},
        {"Stroke", 312, 0x400, {{"stroke", PT_STROKE}}, "stroke", {}},
        {"TextPreset", 313, 0x2000, {{"text", PT_TEXT}}, "text", {}},
        {"Opacity", 314, 0x800, {{"opacity", PT_INT}}, "Blending::Opacity", 40},
        {"Mask", 315, 0x1000, {{"feather2", PT_REAL}, {"invertMask2", PT_BOOL}}, "Mask::Feather", 2.5},
        {"ShapeParameter", 316, 0, {{"rectanglePreset", PT_RECTANGLE_PRESET}, {"ellipsePreset", PT_ELLIPSE_PRESET},
                                    {"polygonPreset", PT_POLYGON_PRESET}}, "rectanglePreset", {}},
        {"LayerEffect", 317, 0x100000, {{"effect", PT_LAYER_EFFECT}}, "effect", {}},
    };
    // Each row is keyed five frames after the last, so the 16 rows use the frames 5, 10 and so on
    // to 80 and no two of them share a frame.
    int frame = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        BaseEditorFactory* factory = d.doc->getEditorObjectFactory(row.kind);
        ASSERT_TRUE(factory);
        EXPECT_EQ(factory->editorType(), row.type);
        EXPECT_EQ(channelKindName(row.type), QString(row.kind));
        // The definition has to exist before its group label is read in the next check, hence an
        // ASSERT that ends the test instead of an EXPECT that would go on to a null pointer.
        ASSERT_TRUE(factory->getPropertyDefinition(row.values.first().first));
        EXPECT_EQ(factory->getPropertyDefinition(row.values.first().first)->group, QString(row.label));
        BaseKeyframeEditor* k = key(row.type, frame += 5);
        ASSERT_TRUE(k);
        EXPECT_EQ(k->editorType(), row.type);
        EXPECT_EQ(int(k->animationTypes()), row.bit);
        EXPECT_TRUE(k->isKeyframeType());
        // Qt refuses to select an item without ItemIsSelectable. The selection that other tests
        // set on keyframes is therefore state of the library's own objects and not that of the
        // graphics item.
        EXPECT_EQ(k->flags() & (QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIsMovable), 0);
        EXPECT_TRUE(k->flags() & QGraphicsItem::ItemHasNoContents);
        const QMap<QString, PropertyValue> values = k->getProperties()->getValueMap();
        for (const auto& value : row.values) {
            ASSERT_TRUE(values.contains(value.first)) << qPrintable(value.first);
            EXPECT_EQ(values.value(value.first).type, value.second) << qPrintable(value.first);
        }
        // A row written with {} holds an invalid QVariant, which marks a channel where there is no
        // copied value to compare. Such a row still has its property types checked above.
        if (row.copied.isValid()) {
            EXPECT_EQ(values.value(row.values.first().first).value, row.copied);
        }
    }
    EXPECT_EQ(static_cast<LayerEffectEditor*>(group->keyframes(317).first())->layerEffect(), effect);
    // What the defaults are where the group gave nothing.
    auto* fill = static_cast<FillEditor*>(key(311, 200));
    // Frame 200 lies beyond the loop's last frame of 80, so these calls make new keyframes instead
    // of refreshing those from the table.
    EXPECT_EQ(fill->fill(), FillStyle(FillStyle::Solid, QColor(85, 170, 255)));
    auto* stroke = static_cast<StrokeEditor*>(key(312, 200));
    EXPECT_EQ(stroke->stroke(), StrokeStyle(FillStyle::None));
    auto* parameter = static_cast<ShapeParameterEditor*>(key(316, 200));
    EXPECT_EQ(parameter->polygonPreset().cornerCount, 5);
    EXPECT_EQ(parameter->polygonPreset().tipRadius, 50.0);
    // Mask is the fourteenth row, so it was keyed at 5 * 14 = 70. Keying that frame again
    // refreshes the same keyframe, and this covers the mask's second value, which the table
    // compares only by type.
    EXPECT_TRUE(static_cast<MaskEditor*>(key(315, 5 * 14))->isInvertMasked());
}

TEST_F(Keyframes, APositionNodeFollowsItsPositionAndMovesIt)
{
    auto* k = static_cast<PositionEditor*>(key(305, 0));
    ASSERT_TRUE(k);
    GeometryData node;
    node.point = QPointF(10, 10);
    node.controlPoint1 = QPointF(5, 10);
    node.controlPoint2 = QPointF(15, 10);
    node.properties = GeometryData::Smooth;
    // Storing a node also sets the keyframe's position from the node's point. The two must agree,
    // because the position is what animates the object and the node is what shapes the path.
    k->setGeometryData(node);
    EXPECT_EQ(k->position(), QPointF(10, 10));
    // The point moves by (10, 20), from (10, 10) to (20, 30), and both control points are carried
    // by the same amount: (5, 10) becomes (15, 30) and (15, 10) becomes (25, 30). The shape of the
    // curve around the node and its smooth property are thus kept.
    k->setPosition(QPointF(20, 30));
    EXPECT_EQ(k->geometryData().point, QPointF(20, 30));
    EXPECT_EQ(k->geometryData().controlPoint1, QPointF(15, 30));
    EXPECT_EQ(k->geometryData().controlPoint2, QPointF(25, 30));
    EXPECT_EQ(k->geometryData().properties, int(GeometryData::Smooth));
}

TEST_F(Keyframes, MadeFromAMapWithInitAndAFrame)
{
    QMap<QString, PropertyValue> map = initMap();
    map.insert("keyframe", PropertyValue{PT_INT, 12, QString()});
    map.insert("easing", PropertyValue{PT_INT, 6, QString()});
    // Made directly through the document, without the container's keying, so the frame and the
    // easing come from the map and not from the playhead or the group.
    auto* k = dynamic_cast<PositionEditor*>(d.doc->createEditorObject(container, "Position", map, false, true, true));
    ASSERT_TRUE(k);
    EXPECT_EQ(k->keyframe(), 12);
    EXPECT_EQ(k->easing(), 6);
    EXPECT_EQ(k->aliasName(), "Position");
    EXPECT_FALSE(k->name().isEmpty());
    // This map names no frame, so the keyframe falls back to 0. Its name must still differ from
    // that of the first one, although both are of the same kind and in the same container.
    QMap<QString, PropertyValue> again = initMap();
    auto* other = dynamic_cast<BaseKeyframeEditor*>(d.doc->createEditorObject(container, "Position", again, false, true, true));
    ASSERT_TRUE(other);
    EXPECT_NE(other->name(), k->name());
    EXPECT_EQ(other->keyframe(), 0);
    // A keyframe is saved unselected and with none of the layer's canvas state.
    k->setSelected(true);
    // getPropertyMap fills the map that would be written to the scene file. The keyframe was
    // selected just before, so the absence of "selected" shows that the entry is left out and not
    // merely false.
    QMap<QString, PropertyValue> saved;
    k->getPropertyMap(saved);
    for (const char* id : {"selected", "locked", "visible", "zindex"})
        EXPECT_FALSE(saved.contains(id)) << id;
    EXPECT_TRUE(saved.contains("keyframe") && saved.contains("easing") && saved.contains("position"));
    // An effect's keyframe is the one kind that keeps its selection.
    QMap<QString, PropertyValue> effectMap = initMap();
    auto* effect = dynamic_cast<BaseKeyframeEditor*>(
        d.doc->createEditorObject(container, "EffectKeyframe", effectMap, false, true, true));
    ASSERT_TRUE(effect);
    QMap<QString, PropertyValue> effectSaved;
    effect->getPropertyMap(effectSaved);
    EXPECT_TRUE(effectSaved.contains("selected"));
    EXPECT_FALSE(effectSaved.contains("zindex"));
}

TEST_F(Keyframes, EasingCodesNoCurveKnowsAreReadAsLinear)
{
    for (int code : {-1, 0, 6, 46, 47, 1000}) {
        SCOPED_TRACE(code);
        QMap<QString, PropertyValue> map = initMap();
        map.insert("easing", PropertyValue{PT_INT, code, QString()});
        auto* k = dynamic_cast<BaseKeyframeEditor*>(d.doc->createEditorObject(container, "Rotate", map, false, true, true));
        ASSERT_TRUE(k);
        // Codes from 0 to 46 are kept as they are and others become 0: 6 and 46 stay, while -1, 47
        // and 1000 are read as 0. The two ends of the range are tested together with their outer
        // neighbours.
        EXPECT_EQ(k->easing(), code >= 0 && code <= 46 ? code : 0);
    }
}

TEST_F(Keyframes, FrameChangesAndLoadsAreAnnouncedOnce)
{
    StateLog log;
    EventManager::instance()->connectEvent(EventManager::OBJECT_STATE, &log, true, nullptr, true, nullptr,
                                           event_callback::from<StateLog, &StateLog::onObject>(&log));
    QMap<QString, PropertyValue> map = initMap();
    map.insert("keyframe", PropertyValue{PT_INT, 25, QString()});
    // The log is connected before the keyframe exists, so its counts include the creation. Taking
    // frame 25 from the map is no change of frame and must not be announced as one.
    auto* k = dynamic_cast<BaseKeyframeEditor*>(d.doc->createEditorObject(container, "BaseKeyframeEditor", map, false, false, false));
    ASSERT_TRUE(k);
    EXPECT_EQ(k->keyframe(), 25);
    EXPECT_EQ(log.count(KeyframeFrameChanging), 0);
    // Loading a second time announces nothing more: the count is 1 over the creation and both
    // calls. A listener can therefore pair one loaded event with one unloaded event.
    k->load(true);
    k->load(true);
    EXPECT_EQ(log.count(KeyframeLoaded), 1);
    // Going from 25 to 30 through the setter is a real change, and it is announced once.
    k->setKeyframe(30);
    EXPECT_EQ(log.count(KeyframeFrameChanging), 1);
    k->unLoad();
    EXPECT_EQ(log.count(KeyframeUnloaded), 1);
    // The event manager is a shared instance that holds a pointer to log, which lives on this
    // stack frame. It has to be disconnected before the test returns, or a later event would call
    // into a dead object.
    EventManager::instance()->disconnectEvent(EventManager::OBJECT_STATE, &log);
}

TEST_F(Keyframes, KeyingAFrameTwiceRefreshesTheKeyframe)
{
    group->setOpacity(30);
    key(314, 10);
    group->setOpacity(70);
    // The second keying finds the keyframe at frame 10 and updates it in place. The container
    // still has one child, whose opacity is now 70 instead of 30.
    BaseKeyframeEditor* k = key(314, 10);
    EXPECT_EQ(container->childList().size(), 1);
    EXPECT_EQ(static_cast<OpacityEditor*>(k)->opacity(), 70);
    // Types that are no channel make nothing.
    container->setKeyframe(10, group, 300);
    // The channel ids run from 302 to 317. 300 and 318 lie on either side of that range, and both
    // calls leave the container with its single child.
    container->setKeyframe(10, group, 318);
    EXPECT_EQ(container->childList().size(), 1);
    // Without automatic keying a channel without keyframes is not keyed.
    d.scene->setCurrentSceneFrame(20);
    group->addKeyframe(306, false);
    EXPECT_TRUE(frames(306).isEmpty());
    // Opacity already has a keyframe at 10, so even the unforced call adds one at 20. The rotation
    // had none and was left alone.
    group->addKeyframe(314, false);
    EXPECT_EQ(frames(314), (QList<int>{10, 20}));
    d.scene->setAutoKeyframe(true);
    // The same unforced call as before now keys the rotation, because automatic keying lifts the
    // condition that the channel must already have a keyframe.
    group->addKeyframe(306, false);
    EXPECT_EQ(frames(306), QList<int>{20});
}

TEST_F(Keyframes, PositionKeyframesNeverShareAPoint)
{
    group->setPosition(QPointF(100, 50));
    auto* first = static_cast<PositionEditor*>(key(305, 0));
    auto* second = static_cast<PositionEditor*>(key(305, 10));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->position(), QPointF(100, 50));
    // The second keyframe would land on the first one's point, so it is shifted by 0.000001 on
    // both axes. This keeps a lookup by position unambiguous: a search for (100, 50) finds the
    // first keyframe and not the second.
    EXPECT_DOUBLE_EQ(second->position().x(), 100.000001);
    EXPECT_DOUBLE_EQ(second->position().y(), 50.000001);
    // The object takes the shifted position too. If it did not, it would stand off its own
    // keyframe at the frame just keyed.
    EXPECT_EQ(group->position(), second->position());
    EXPECT_EQ(container->findPosKeyframe(QPointF(100, 50)), first);
    EXPECT_EQ(container->findPosKeyframe(QPointF(1, 1)), nullptr);
    // Before, between and after: the keyframes stay in frame order.
    group->setPosition(QPointF(0, 0));
    // The keyframes are made in the order 0, 10, -5, 5, so one is inserted in front of the others
    // and one between them.
    key(305, -5);
    group->setPosition(QPointF(7, 7));
    key(305, 5);
    EXPECT_EQ(frames(305), (QList<int>{-5, 0, 5, 10}));
    EXPECT_EQ(group->firstKeyframe(305), -5);
}

TEST_F(Keyframes, AGeometryKeyframeCarriesTheObjectsGeometry)
{
    GeometryData a, b;
    a.point = QPointF(0, 0);
    b.point = QPointF(50, 20);
    // One subpath with two nodes. Looking at its last node afterwards shows that the whole list
    // was copied and not just its start.
    group->setGeometry({GeometryList{a, b}});
    auto* k = static_cast<GeometryEditor*>(key(304, 3));
    ASSERT_TRUE(k);
    ASSERT_EQ(k->geometry().size(), 1);
    EXPECT_EQ(k->geometry().first().last().point, QPointF(50, 20));
}

TEST_F(Keyframes, TheContainersSavedMapAndItsLoadOutsideALayer)
{
    QMap<QString, PropertyValue> saved;
    container->getPropertyMap(saved);
    EXPECT_TRUE(saved.contains("visiblePath"));
    EXPECT_TRUE(saved.contains("name"));
    for (const char* id : {"locked", "visible", "zindex"})
        EXPECT_FALSE(saved.contains(id)) << id;
    // Below a scene directly: on the canvas without a parent item; below a group: the group's child item.
    EXPECT_EQ(container->QGraphicsItem::scene(), d.scene->graphicsScene());
    EXPECT_EQ(container->parentItem(), nullptr);
    NodeEditor* inner = layer("Group", group, "Inner");
    ASSERT_TRUE(inner);
    // The inner group's container is a child item of the outer group, the object around it, and
    // not of the inner group whose keyframes it holds.
    EXPECT_EQ(containerOf(inner)->parentItem(), group);
    // A broken file may put a container below the Root: it loads without a canvas.
    QMap<QString, PropertyValue> map = initMap();
    BaseEditor* stray = d.doc->createEditorObject(d.doc->rootEditor(), "KeyframeManager", map, false, true, true);
    ASSERT_TRUE(stray);
    EXPECT_EQ(stray->QGraphicsItem::scene(), nullptr);
    auto* orphan = dynamic_cast<KeyframeManagerEditor*>(stray);
    orphan->setKeyframe(0, d.doc->rootEditor(), 305);
    // Keying works without a canvas, here with the Root itself as the object that is keyed. Only
    // the missing graphics scene sets this container apart from a normal one.
    EXPECT_EQ(orphan->childList().size(), 1);
}

// The timeline's operations, each case from a fresh group.
TEST_F(Keyframes, KeyframeAndTrackOperations)
{
    // The lambdas capture nothing from the test and get the fixture as an argument, so a helper or
    // member needs the t prefix. An ASSERT inside a lambda leaves only that lambda, and the loop
    // goes on with the next case.
    struct Case {
        const char* name;
        std::function<void(Keyframes&)> run;
    };
    const QList<Case> cases = {
        {"a moved keyframe replaces an unselected one",
         [](Keyframes& t) {
             t.key(306, 10)->setSelected(true);
             t.key(306, 15);
             // The selected keyframe moves from 10 to 15, where an unselected one of the same
             // channel stands. That one is removed and the moved one stays selected.
             t.group->moveKeyframes(5);
             EXPECT_EQ(t.frames(306), QList<int>{15});
             EXPECT_TRUE(t.group->isSelectedKeyframe(15, 306));
         }},
        {"selected keyframes never remove each other",
         [](Keyframes& t) {
             t.key(306, 10)->setSelected(true);
             t.key(306, 15)->setSelected(true);
             t.key(303, 15);
             // Both rotation keyframes are selected, so 10 goes to 15 and 15 goes to 20. The first
             // must not delete the second, although it arrives at the frame the second is leaving.
             // The size keyframe at 15 survives because a collision counts only within one
             // channel.
             t.group->moveKeyframes(5);
             EXPECT_EQ(t.frames(306), (QList<int>{15, 20}));
             EXPECT_EQ(t.frames(303), QList<int>{15});
         }},
        {"a Position copy moves off its source's point",
         [](Keyframes& t) {
             t.group->setPosition(QPointF(100, 50));
             t.key(305, 0)->setSelected(true);
             // The copy lands at 0 + 10 and is shifted by 0.0001 on both axes, a wider step than
             // keying uses. The node's point has to be shifted with it so that position and
             // geometry still agree. Afterwards neither the source nor the copy is selected.
             t.group->copyKeyframes(10);
             EXPECT_EQ(t.frames(305), (QList<int>{0, 10}));
             auto* copy = static_cast<PositionEditor*>(t.group->keyframes(305).last());
             EXPECT_NEAR(copy->position().x(), 100.0001, 1e-9);
             EXPECT_NEAR(copy->position().y(), 50.0001, 1e-9);
             EXPECT_EQ(copy->geometryData().point, copy->position());
             EXPECT_FALSE(copy->isSelected());
             EXPECT_FALSE(t.group->isSelectedKeyframe(0, 305));
         }},
        {"a copy replaces what stands at its target",
         [](Keyframes& t) {
             t.group->setOpacity(10);
             t.key(314, 0)->setSelected(true);
             t.group->setOpacity(90);
             t.key(314, 4);
             // The group's opacity is 90 at this moment, yet the copy at frame 4 ends up with 10.
             // The value comes from the source keyframe and not from the object's present state.
             t.group->copyKeyframes(4);
             ASSERT_EQ(t.frames(314), (QList<int>{0, 4}));
             EXPECT_EQ(static_cast<OpacityEditor*>(t.group->keyframes(314).last())->opacity(), 10);
         }},
        {"resizing one edge, never inverted",
         [](Keyframes& t) {
             auto track = [&](int s, int e, int ds, int de) {
                 t.group->setStartFrame(s);
                 t.group->setEndFrame(e);
                 t.group->resizeTrack(ds, de);
                 return QPair<int, int>(t.group->startFrame(), t.group->endFrame());
             };
             EXPECT_EQ(track(10, 20, -5, 0), qMakePair(5, 20));
             // The moving edge stops at the fixed one. Start 10 + 15 would be 25, past the end, so
             // it becomes 20. End 20 - 15 would be 5, before the start, so it becomes 10.
             EXPECT_EQ(track(10, 20, 15, 0), qMakePair(20, 20));
             EXPECT_EQ(track(10, 20, 0, -15), qMakePair(10, 10));
             // With both offsets given, only the start edge is moved: 10 - 2 = 8, and the end
             // stays at 20 despite the 7.
             EXPECT_EQ(track(10, 20, -2, 7), qMakePair(8, 20));
             EXPECT_EQ(track(10, 20, 0, 0), qMakePair(10, 20));
         }},
        {"stretching 1.5 about frame 0",
         [](Keyframes& t) {
             t.group->setStartFrame(10);
             t.group->setEndFrame(21);
             t.key(306, 0);
             t.key(306, 21);
             // Frames are multiplied by the factor and rounded: 21 * 1.5 = 31.5 becomes 32 for the
             // track's end as well as for the keyframe, so the two stay together. Frame 0 is the
             // fixed point, and the track's start is kept at 10.
             t.group->stretchTrack(1.5);
             EXPECT_EQ(t.group->startFrame(), 10);
             EXPECT_EQ(t.group->endFrame(), 32);
             EXPECT_EQ(t.frames(306), (QList<int>{0, 32}));
         }},
        {"reversing in a scene of 100 frames",
         [](Keyframes& t) {
             t.d.scene->setDuration(100);
             t.group->setStartFrame(3);
             t.group->setEndFrame(90);
             t.key(306, 30);
             t.group->setPosition(QPointF(1, 1));
             t.key(305, 0);
             t.group->setPosition(QPointF(2, 2));
             t.key(305, 30);
             t.group->setPosition(QPointF(3, 3));
             t.key(305, 100);
             // A keyframe at frame f goes to duration - f: 30 becomes 70, while 0 and 100 change
             // places. The mirror is the scene's length and not the track's own 3 to 90, which
             // stays as it was. The point (3, 3), keyed at 100, therefore comes first.
             t.group->reverseTrack();
             EXPECT_EQ(t.frames(306), QList<int>{70});
             EXPECT_EQ(t.frames(305), (QList<int>{0, 70, 100}));
             auto positions = t.group->keyframes(305);
             EXPECT_EQ(static_cast<PositionEditor*>(positions.first())->position(), QPointF(3, 3));
             EXPECT_EQ(t.group->startFrame(), 3);
             EXPECT_EQ(t.group->endFrame(), 90);
         }},
        {"removing under the playhead takes one keyframe",
         [](Keyframes& t) {
             t.key(303, 8);
             t.key(306, 8);
             // The last key() left the playhead at frame 8, where two channels have a keyframe.
             // Asked for type 1, the call removes one of them and not both, and the check leaves
             // open which.
             t.group->removeKeyframe(1);
             EXPECT_EQ(t.frames(1).size(), 1);
             EXPECT_EQ(t.container->childList().size(), 1);
         }},
        {"frames before 0",
         [](Keyframes& t) {
             t.key(306, -9);
             t.key(306, -3);
             // lastKeyframe does not go below 0: with keyframes at -9 and -3 it gives 0 and not
             // -3. firstKeyframe does report the negative frame.
             EXPECT_EQ(t.group->lastKeyframe(306), 0);
             EXPECT_EQ(t.group->firstKeyframe(306), -9);
             EXPECT_TRUE(t.group->containsKeyframe(-3, 306));
             EXPECT_FALSE(t.group->containsKeyframe(-3, 303));
         }},
        {"moving a track moves the subtree",
         [](Keyframes& t) {
             NodeEditor* inner = t.layer("Group", t.group, "Inner");
             t.group->setEndFrame(50);
             inner->setStartFrame(5);
             inner->setEndFrame(40);
             t.key(306, 10);
             t.key(306, 12, inner);
             // With false, the track and the tracks below it move by 5 but the keyframes stay at
             // their frames. With true, the keyframes of the group and of the inner group move
             // along, 10 to 15 and 12 to 17.
             t.group->moveTrack(5, false);
             EXPECT_EQ(t.group->startFrame(), 5);
             EXPECT_EQ(t.group->endFrame(), 55);
             EXPECT_EQ(inner->startFrame(), 10);
             EXPECT_EQ(inner->endFrame(), 45);
             EXPECT_EQ(t.frames(306), QList<int>{10});
             t.group->moveTrack(5, true);
             EXPECT_EQ(t.frames(306), QList<int>{15});
             EXPECT_EQ(t.frames(306, inner), QList<int>{17});
         }},
        {"deleting the selection",
         [](Keyframes& t) {
             t.key(306, 1)->setSelected(true);
             t.key(303, 2);
             t.key(314, 3)->setSelected(true);
             // The two selected keyframes belong to different channels, rotation and opacity, and
             // one call removes both.
             t.group->delSelectedKeyframes();
             EXPECT_EQ(t.frames(1), QList<int>{2});
             // This call selects the keyframe at frame 2, as the next check shows; it does not ask
             // for one.
             t.group->selectedKeyframe(2, 303);
             EXPECT_TRUE(t.group->isSelectedKeyframe(2, 303));
             t.group->deSelectAllKeyframes();
             EXPECT_FALSE(t.group->isSelectedKeyframe(2, 303));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset clears keyframes, child objects and track ends between cases. The container
        // has to stay because the next case keys through it. The child list is copied first, since
        // destroying a child changes the list being walked. Position, opacity and scene length are
        // not reset, so a case that depends on one of them sets it itself.
        for (BaseLayer* k : group->keyframes(1))
            d.doc->destroyEditorObject(static_cast<BaseEditor*>(k), false);
        for (BaseLayer* child : QList<BaseLayer*>(group->childList()))
            if (child->editorType() != EditorKeyframeManager)
                d.doc->destroyEditorObject(static_cast<BaseEditor*>(child), false);
        group->setStartFrame(0);
        group->setEndFrame(0);
        c.run(*this);
    }
    // Without a container nothing is listed or changed.
    BaseEditor* bare = d.create("Group", d.scene, "Bare");
    bare->setEndFrame(10);
    bare->addKeyframe(306, true);
    bare->moveKeyframes(3);
    bare->stretchTrack(2);
    EXPECT_TRUE(bare->keyframes(1).isEmpty());
    // The track itself does stretch, 10 * 2 = 20, because its ends belong to the object. Only the
    // work on keyframes needs a container.
    EXPECT_EQ(bare->endFrame(), 20);
    EXPECT_EQ(bare->firstKeyframe(1), 0);
}

TEST_F(Keyframes, KeyframeOperationsAreUndoneAsOneStep)
{
    UndoManager* undo = UndoManager::instance();
    ASSERT_TRUE(undo);
    // The undo manager is a shared instance, so steps recorded before this point are dropped. The
    // undo calls below are counted exactly against the four collections that follow.
    undo->clear();
    group->setPosition(QPointF(4, 4));
    undo->beginCollection("Key");
    key(305, 10);
    undo->endCollection(true, false);
    undo->beginCollection("Key");
    key(306, 20)->setSelected(true);
    undo->endCollection(true, false);
    // Changes made between beginCollection and endCollection form one undo step. Only the rotation
    // keyframe is selected, so it moves from 20 to 25 while the position keyframe stays at 10.
    undo->beginCollection("Move Keyframes");
    group->moveKeyframes(5);
    undo->endCollection(true, false);
    EXPECT_EQ(frames(306), QList<int>{25});
    undo->beginCollection("Stretch Track");
    group->stretchTrack(2);
    undo->endCollection(true, false);
    EXPECT_EQ(frames(1), (QList<int>{20, 50}));

    // The four steps are taken back in reverse: the stretch (20 and 50 become 10 and 25), the move
    // (25 becomes 20), the keying of the rotation, and the keying of the position.
    undo->undo();
    EXPECT_EQ(frames(1), (QList<int>{10, 25}));
    undo->undo();
    EXPECT_EQ(frames(306), QList<int>{20});
    undo->undo();
    EXPECT_TRUE(frames(306).isEmpty());
    undo->undo();
    EXPECT_TRUE(frames(1).isEmpty());
    // Two redo calls replay only the two keyings, so the rotation is back at 20 and not at 25. The
    // position keyframe must return with its value (4, 4) and not just with its frame.
    undo->redo();
    undo->redo();
    ASSERT_EQ(frames(305), QList<int>{10});
    EXPECT_EQ(static_cast<PositionEditor*>(group->keyframes(305).first())->position(), QPointF(4, 4));
    EXPECT_EQ(frames(306), QList<int>{20});
}

TEST_F(Keyframes, KeyframesComeBackFromTheSceneFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("keys.scene");
    group->setPosition(QPointF(10, 20));
    key(305, 0);
    group->setPosition(QPointF(300, 40));
    BaseKeyframeEditor* last = key(305, 48);
    // Easing, the hidden path and the nested group's rotation are set away from the usual values,
    // so that an entry lost in the file would be noticed after loading.
    last->setEasing(6);
    group->setOpacity(25);
    key(314, 12);
    NodeEditor* inner = layer("Group", group, "Inner");
    inner->setRotate(QVector3D(0, 0, 1.5));
    key(306, 7, inner);
    container->setVisiblePath(false);
    ASSERT_TRUE(d.doc->saveScene(file)) << qPrintable(d.doc->lastError());
    const QByteArray saved = d.text();

    Doc back(library);
    ASSERT_EQ(back.doc->loadScene(file), SFR_SUCCESS);
    // Saving what was loaded must give the same text again, which catches a property that is read
    // or written in a slightly different form on each pass.
    EXPECT_EQ(back.text(), saved);
    BaseEditor* logo = nullptr;
    for (BaseEditor* scene : back.doc->sceneList())
        for (BaseLayer* child : scene->childList())
            if (static_cast<BaseEditor*>(child)->aliasName() == "Logo")
                logo = static_cast<BaseEditor*>(child);
    ASSERT_TRUE(logo);
    auto* loaded = containerOf(logo);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->visiblePath());
    QList<int> positions;
    for (BaseLayer* k : logo->keyframes(305))
        positions.append(static_cast<BaseKeyframeEditor*>(k)->keyframe());
    EXPECT_EQ(positions, (QList<int>{0, 48}));
    auto* end = static_cast<PositionEditor*>(logo->keyframes(305).last());
    // Positions are stored relative to the canvas, to six digits.
    EXPECT_NEAR(end->position().x(), 300, 1e-3);
    EXPECT_NEAR(end->position().y(), 40, 1e-3);
    EXPECT_NEAR(end->geometryData().point.y(), 40, 1e-3);
    EXPECT_EQ(end->easing(), 6);
    EXPECT_EQ(static_cast<OpacityEditor*>(logo->keyframes(314).first())->opacity(), 25);
    BaseEditor* innerBack = nullptr;
    // The object's keyframe container is among its children as well, so the inner group has to be
    // picked by its type.
    for (BaseLayer* child : logo->childList())
        if (child->editorType() == EditorGroup)
            innerBack = static_cast<BaseEditor*>(child);
    ASSERT_TRUE(innerBack);
    ASSERT_EQ(innerBack->keyframes(306).size(), 1);
    EXPECT_EQ(static_cast<RotateEditor*>(innerBack->keyframes(306).first())->rotate(), QVector3D(0, 0, 1.5));
    EXPECT_EQ(containerOf(innerBack)->parentItem(), logo);
}

TEST(MovementPathSampling, AUniformSegmentGivesItsSamplesAndTheEndPoint)
{
    QPolygonF samples;
    // With control points at the thirds, x runs evenly from 0 to 101, so the parameter step shows
    // in the samples. The samples 0 to 98 lie at x = 0 to 98, one apart. The hundredth is the end
    // point 101 itself, so the last step is 3 wide and the curve closes exactly.
    Bezier().curve(samples, 0, 0, 101.0 / 3, 0, 202.0 / 3, 0, 101, 0);
    ASSERT_EQ(samples.size(), 100);
    for (int k = 0; k < 99; ++k)
        EXPECT_NEAR(samples[k].x(), k, 1e-9) << k;
    EXPECT_EQ(samples[99], QPointF(101, 0));
}

TEST_F(Keyframes, TheMovementPathFollowsThePositionKeyframes)
{
    group->setPosition(QPointF(50, 50));
    key(305, 10);
    ASSERT_EQ(container->kinetPaths().size(), 1);
    // A single keyframe still gives one path, with as many elements as a sampled segment has, all
    // on the same point. Code that looks up a place on the path by index then needs no special
    // case for it.
    const QPainterPath single = container->kinetPaths().first();
    EXPECT_EQ(single.elementCount(), 100);
    for (int i = 0; i < single.elementCount(); ++i)
        EXPECT_EQ(QPointF(single.elementAt(i)), QPointF(50, 50));
    // The keyframes are added in the order 10, 20, 0, 15, so the path has to grow at its end, at
    // its start and in the middle.
    group->setPosition(QPointF(150, 50));
    key(305, 20);
    group->setPosition(QPointF(0, 0));
    key(305, 0);
    group->setPosition(QPointF(100, 120));
    key(305, 15);
    EXPECT_EQ(frames(305), (QList<int>{0, 10, 15, 20}));
    PathShape* path = container->pathShape();
    ASSERT_EQ(path->subpathCount(), 1);
    ASSERT_EQ(path->subpathPointCount(0), 4);
    // The path's points are the keyframes' positions in frame order, start and end marked.
    const QList<QPointF> expected = {{0, 0}, {50, 50}, {100, 120}, {150, 50}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(path->pointByIndex({0, i})->point(), expected[i]) << i;
    EXPECT_TRUE(path->pointByIndex({0, 0})->properties() & PathPoint::SubpathStart);
    EXPECT_TRUE(path->pointByIndex({0, 3})->properties() & PathPoint::SubpathEnd);
    // Four keyframes make three segments of 100 samples each. Element 99 is the last of a segment
    // and therefore equals the position of the keyframe that ends it.
    ASSERT_EQ(container->kinetPaths().size(), 3);
    EXPECT_EQ(QPointF(container->kinetPaths()[1].elementAt(99)), QPointF(100, 120));
    // Moving a keyframe's position moves its point; deleting a keyframe takes its point away.
    static_cast<PositionEditor*>(group->keyframes(305)[1])->setPosition(QPointF(60, 40));
    EXPECT_EQ(path->pointByIndex({0, 1})->point(), QPointF(60, 40));
    // Index 2 is the keyframe at frame 15. Once it is gone, the point of frame 20 moves up from
    // index 3 to index 2.
    container->removeKeyframe(static_cast<BaseEditor*>(group->keyframes(305)[2]));
    EXPECT_EQ(path->subpathPointCount(0), 3);
    EXPECT_EQ(path->pointByIndex({0, 2})->point(), QPointF(150, 50));
}

TEST_F(Keyframes, TheMovementPathIsLiveOnlyForASelectedObject)
{
    group->setPosition(QPointF(100, 100));
    key(305, 0);
    EXPECT_FALSE(container->isEnabled());
    EXPECT_TRUE(container->boundingRect().isEmpty());
    // Selecting the object enables its container and gives it an area. Until then the bounds are
    // empty, so the path takes no mouse input from the objects around it.
    group->setSelected(true);
    ASSERT_TRUE(container->isEnabled());
    // One hit square of 15 around the point at the view scale 1.
    EXPECT_EQ(container->boundingRect(), QRectF(92, 92, 15, 15));
    EXPECT_TRUE(container->shape().contains(QPointF(100, 100)));
    EXPECT_FALSE(container->shape().contains(QPointF(110, 100)));
    // Sized in view units: 7 wide where the view shows the canvas twice as large.
    QGraphicsView zoomed(container->scene());
    // The container takes the scale from the view attached to its scene. At twice the size, 15
    // view units are 7.5 canvas units, cut to 7, so the square keeps about the same size on
    // screen.
    zoomed.scale(2, 2);
    EXPECT_EQ(container->boundingRect(), QRectF(96, 96, 7, 7));
}

TEST_F(Keyframes, ReversingThePathMirrorsTheFramesAndRunsItBackwards)
{
    d.scene->setDuration(100);
    const QList<QPointF> points = {{0, 0}, {40, 10}, {90, 60}};
    const QList<int> at = {0, 30, 100};
    for (int i = 0; i < 3; ++i) {
        group->setPosition(points[i]);
        key(305, at[i]);
    }
    // With a duration of 100 the frames 0, 30 and 100 become 100, 70 and 0. The path has to be put
    // in the new frame order too, so that its first point is now the one that was last.
    group->reverseTrack();
    EXPECT_EQ(frames(305), (QList<int>{0, 70, 100}));
    const QList<BaseLayer*> keyframes = group->keyframes(305);
    EXPECT_EQ(static_cast<PositionEditor*>(keyframes[0])->position(), QPointF(90, 60));
    EXPECT_EQ(static_cast<PositionEditor*>(keyframes[2])->position(), QPointF(0, 0));
    EXPECT_EQ(container->pathShape()->pointByIndex({0, 0})->point(), QPointF(90, 60));
}

TEST_F(Keyframes, TheMenuDeletesSelectedPointsInOneStepAndNeverActsOnAGoneObject)
{
    for (int i = 0; i < 3; ++i) {
        group->setPosition(QPointF(10 * i, 5 * i));
        key(305, i * 10);
    }
    group->setSelected(true);
    group->keyframes(305)[0]->setSelected(true);
    group->keyframes(305)[2]->setSelected(true);
    // A QPointer turns null when the menu is deleted, so choose can tell whether there is a menu
    // to act on.
    QPointer<QMenu> shown;
    QStringList entries;
    auto& runner = KeyframeManagerEditor::menuRunner();
    // menuRunner returns a reference to a shared function. The lambda put in its place refers to
    // this test's locals, so the former one is kept and put back at the end.
    const auto popup = runner;
    runner = [&](QMenu* menu, const QPoint&) {
        shown = menu;
        entries.clear();
        for (QAction* action : menu->actions())
            entries.append(action->isSeparator() ? QString("-") : action->text());
    };
    // Triggers the entry with this text and then deletes the menu. The replaced runner only stores
    // the menu and does not show it, so the test has to dispose of it.
    auto choose = [&](const QString& entry) {
        ASSERT_TRUE(shown);
        for (QAction* action : shown->actions())
            if (action->text() == entry)
                action->trigger();
        delete shown.data();
    };
    UndoManager* undo = UndoManager::instance();
    undo->clear();
    container->contextMenu(QPoint(0, 0));
    EXPECT_EQ(entries, (QStringList{"Linear", "Corner", "Smooth", "Symmetric", "-", "Select All", "-",
                                    "Delete Point", "-"}));
    // Two points are selected, the first and the last. The entry deletes the keyframes of both,
    // leaves the one at 10, and records a single step that brings both back.
    choose("Delete Point");
    EXPECT_EQ(frames(305), QList<int>{10});
    EXPECT_EQ(container->pathShape()->subpathPointCount(0), 1);
    ASSERT_EQ(undo->size(), 1);
    undo->undo();
    EXPECT_EQ(frames(305), (QList<int>{0, 10, 20}));
    EXPECT_EQ(container->pathShape()->subpathPointCount(0), 3);

    container->contextMenu(QPoint(0, 0));
    choose("Select All");
    for (BaseLayer* k : group->keyframes(305))
        EXPECT_TRUE(static_cast<BaseEditor*>(k)->isSelected());

    // The object is deleted while its menu is open: the chosen entry finds nothing to act on.
    container->contextMenu(QPoint(0, 0));
    // Destroying the group takes its container with it, so neither pointer may be used from here
    // on. The menu lives on by itself, as the ASSERT in choose confirms.
    d.doc->destroyEditorObject(group, false);
    group = nullptr;
    // Read after the group is destroyed, so that a step recorded by that call would not be
    // mistaken for one made by the menu entry.
    const int steps = undo->size();
    choose("Delete Point");
    EXPECT_EQ(undo->size(), steps);
    runner = popup;
}

namespace {

// A text object (kind 107) whose in-place editing can be switched on and off.
class EditedText : public NodeEditor {
public:
    using NodeEditor::NodeEditor;
    Qt::TextInteractionFlags textInteractionFlags() const override { return flags; }
    Qt::TextInteractionFlags flags = Qt::NoTextInteraction;
};

class EditedTextFactory : public NodeEditorFactory {
public:
    explicit EditedTextFactory(SceneManager* manager) : NodeEditorFactory(manager)
    {
        // Set in the body, after the base constructor has run, so these values replace the base's
        // own. The type name is what layer() passes to find this factory, and 107 is the type id
        // its objects report.
        m_typeName = QStringLiteral("EditedText");
        m_editorType = 107;
    }
    BaseEditor* createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values) override
    {
        return finishObject(new EditedText(this), parent, values);
    }
};

// The movement path as the operator edits it: the container's path tool on the host's canvas,
// graphics-scene events sent to the container's item.
class MovementPath : public Keyframes {
public:
    // Runs after the fixture's members are built but before SetUp, so the canvas is already in
    // place when the group's container is created.
    MovementPath() { library.setViewManager(&view); }

    // Keys the group's position at each frame, the scene at 100 frames.
    void keyPath(const QList<QPair<int, QPointF>>& keys)
    {
        d.scene->setDuration(100);
        for (const auto& k : keys) {
            group->setPosition(k.second);
            key(305, k.first);
        }
        // The object is selected last because the container is enabled, and so reachable by mouse
        // events, only while its object is selected.
        group->setSelected(true);
    }
    PositionEditor* at(int frame)
    {
        for (BaseLayer* k : group->keyframes(305))
            if (static_cast<BaseKeyframeEditor*>(k)->keyframe() == frame)
                return static_cast<PositionEditor*>(k);
        return nullptr;
    }
    QList<int> selectedFrames()
    {
        QList<int> list;
        for (BaseLayer* k : group->keyframes(305))
            if (static_cast<BaseEditor*>(k)->isSelected())
                list.append(static_cast<BaseKeyframeEditor*>(k)->keyframe());
        return list;
    }
    QList<QPointF> selectedPoints()
    {
        QList<QPointF> list;
        for (PathPoint* p : container->pathToolSelection()->selectedPoints())
            list.append(p->point());
        // The order of the selected points is not part of what the tests check, so they are sorted
        // by x. Points with equal x would have no fixed order; the tests that compare several
        // points use different x values.
        std::sort(list.begin(), list.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
        return list;
    }
    PathPoint* node(int i) { return container->pathShape()->pointByIndex({0, i}); }

    // Sends one event straight to the container, without a view choosing the item under the
    // pointer. QGraphicsScene::sendEvent delivers nothing to a disabled item. As the event starts
    // out as not accepted, the result is true only if the container took it.
    bool mouse(QEvent::Type type, const QPointF& p, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setPos(p);
        event.setScenePos(container->mapToScene(p));
        event.setButton(button);
        event.setButtons(buttons);
        event.setModifiers(modifiers);
        event.setAccepted(false);
        container->scene()->sendEvent(container, &event);
        return event.isAccepted();
    }
    void hover(const QPointF& p)
    {
        QGraphicsSceneHoverEvent event(QEvent::GraphicsSceneHoverMove);
        event.setPos(p);
        event.setScenePos(container->mapToScene(p));
        // A real hover event carries the previous position too, so the last one is remembered
        // here. It starts far away from the points, which makes the first hover an arrival from
        // outside.
        event.setLastPos(m_lastHover);
        m_lastHover = p;
        container->scene()->sendEvent(container, &event);
    }
    // Moves the pointer to the point before pressing, as a real mouse would. The result tells
    // whether the press was taken; that of the release is dropped.
    bool press(const QPointF& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        hover(p);
        const bool taken = mouse(QEvent::GraphicsSceneMousePress, p, Qt::LeftButton, Qt::LeftButton, modifiers);
        mouse(QEvent::GraphicsSceneMouseRelease, p, Qt::LeftButton, Qt::NoButton, modifiers);
        return taken;
    }
    void drag(const QPointF& from, const QPointF& to)
    {
        hover(from);
        mouse(QEvent::GraphicsSceneMousePress, from, Qt::LeftButton, Qt::LeftButton);
        // Four moves of a quarter of the way each, the last one exactly at the target. As with
        // real moves, no button causes the event but the left one is reported as held.
        for (int i = 1; i <= 4; ++i)
            mouse(QEvent::GraphicsSceneMouseMove, from + (to - from) * i / 4, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::GraphicsSceneMouseRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    void rightClick(const QPointF& p)
    {
        QGraphicsSceneContextMenuEvent event(QEvent::GraphicsSceneContextMenu);
        event.setPos(p);
        event.setScenePos(container->mapToScene(p));
        event.setScreenPos(QPoint(20, 20));
        container->scene()->sendEvent(container, &event);
    }
    // The container drawn on white.
    QImage picture()
    {
        QImage image(640, 400, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        container->paint(&painter, nullptr, nullptr);
        return image;
    }

    // The menu the path shows, caught instead of popping up, and its entries chosen by text.
    struct CaughtMenu {
        // The former runner is copied before it is replaced and put back by the destructor. The
        // new one holds this object's address, so it must not stay installed after the object is
        // gone.
        CaughtMenu() : saved(KeyframeManagerEditor::menuRunner())
        {
            KeyframeManagerEditor::menuRunner() = [this](QMenu* menu, const QPoint&) { shown = menu; };
        }
        ~CaughtMenu()
        {
            delete shown.data();
            KeyframeManagerEditor::menuRunner() = saved;
        }
        QAction* entry(const QString& text)
        {
            if (shown)
                for (QAction* action : shown->actions())
                    if (action->text() == text)
                        return action;
            return nullptr;
        }
        QStringList checked()
        {
            QStringList list;
            if (shown)
                for (QAction* action : shown->actions())
                    if (action->isChecked())
                        list.append(action->text());
            return list;
        }
        // Does nothing if the text is not in the menu, so a test has to check the outcome. The
        // menu is deleted either way, which leaves shown null.
        void choose(const QString& text)
        {
            if (QAction* action = entry(text))
                action->trigger();
            delete shown.data();
        }
        std::function<void(QMenu*, const QPoint&)> saved;
        QPointer<QMenu> shown;
    };

    QPointF m_lastHover{-1000, -1000};
};

} // namespace

TEST_F(MovementPath, ADragMovesThePointsKeyframeAsOneUndoStep)
{
    keyPath({{0, {100, 100}}, {10, {300, 100}}, {20, {500, 300}}});
    // The drag snaps to the canvas's grid of 80.
    view.grid = true;
    UndoManager* undo = UndoManager::instance();
    undo->clear();
    // The target (397, 163) is not on the grid: the nearest lines are 5 * 80 = 400 and 2 * 80 =
    // 160. The moves on the way would each be a change of position, but the whole drag must count
    // as one step.
    drag({300, 100}, {397, 163});
    EXPECT_EQ(at(10)->position(), QPointF(400, 160));
    EXPECT_EQ(at(10)->geometryData().point, QPointF(400, 160));
    EXPECT_EQ(at(0)->position(), QPointF(100, 100));
    EXPECT_EQ(at(20)->position(), QPointF(500, 300));
    EXPECT_EQ(selectedFrames(), QList<int>{10});
    // The object follows the new path: its segments end and start at the moved point.
    ASSERT_EQ(container->kinetPaths().size(), 2);
    EXPECT_EQ(QPointF(container->kinetPaths()[0].elementAt(99)), QPointF(400, 160));
    EXPECT_EQ(QPointF(container->kinetPaths()[1].elementAt(0)), QPointF(400, 160));
    ASSERT_EQ(undo->size(), 1);
    EXPECT_EQ(undo->getUndoString(), "Keyframe Position Move");

    // A second drag is a second step; undoing both puts everything back, redoing both again.
    view.grid = false;
    drag({500, 300}, {520, 250});
    EXPECT_EQ(at(20)->position(), QPointF(520, 250));
    // Only the drag adds steps; the selection that goes with a press adds none, since two drags
    // make exactly two.
    ASSERT_EQ(undo->size(), 2);
    undo->undo();
    undo->undo();
    EXPECT_EQ(at(10)->position(), QPointF(300, 100));
    EXPECT_EQ(at(20)->position(), QPointF(500, 300));
    EXPECT_EQ(node(1)->point(), QPointF(300, 100));
    EXPECT_EQ(QPointF(container->kinetPaths()[0].elementAt(99)), QPointF(300, 100));
    undo->redo();
    undo->redo();
    EXPECT_EQ(at(10)->position(), QPointF(400, 160));
    EXPECT_EQ(at(20)->position(), QPointF(520, 250));
    EXPECT_EQ(node(2)->point(), QPointF(520, 250));

    // A drag whose first move changes nothing (the pointer still) is still one step.
    hover({100, 100});
    // Press and first move are at the same spot. The later moves still have to be gathered into
    // one step, whose undo goes back to (100, 100) and not to a place on the way.
    mouse(QEvent::GraphicsSceneMousePress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::GraphicsSceneMouseMove, {100, 100}, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::GraphicsSceneMouseMove, {130, 70}, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::GraphicsSceneMouseMove, {140, 60}, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::GraphicsSceneMouseRelease, {140, 60}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(at(0)->position(), QPointF(140, 60));
    ASSERT_EQ(undo->size(), 3);
    undo->undo();
    EXPECT_EQ(at(0)->position(), QPointF(100, 100));

    // A press away from the path's points, or of the right button, drags nothing.
    const int steps = undo->size();
    drag({200, 200}, {250, 250});
    // This press is right on a point and is still not accepted: the right button is left to the
    // context menu, which arrives as an event of its own.
    EXPECT_FALSE(mouse(QEvent::GraphicsSceneMousePress, {400, 160}, Qt::RightButton, Qt::RightButton));
    EXPECT_EQ(undo->size(), steps);
    EXPECT_EQ(at(10)->position(), QPointF(400, 160));
}

TEST_F(MovementPath, HoverOverAPointLabelsItsFrame)
{
    keyPath({{0, {100, 100}}, {25, {300, 100}}, {50, {500, 100}}});
    const QImage before = picture();
    // The pointer is (2, -1) away from the point, inside its hit square, so the point of frame 25
    // counts as hovered.
    hover({302, 99});
    EXPECT_EQ(container->hoveredFrame(), 25);
    EXPECT_EQ(container->frameLabel(), "Keyframe : 25");
    // The label's dark box sits below the point.
    const QImage labelled = picture();
    EXPECT_LT(qGray(labelled.pixel(300, 118)), 100);
    // The pixel 18 below the point is white in the picture taken before the hover. Its darkness in
    // the second picture therefore comes from the label and not from the path.
    EXPECT_EQ(qGray(before.pixel(300, 118)), 255);
    hover({200, 250});
    EXPECT_EQ(container->hoveredFrame(), -1);
    EXPECT_TRUE(container->frameLabel().isEmpty());
    // A press starts afresh.
    hover({500, 100});
    EXPECT_EQ(container->frameLabel(), "Keyframe : 50");
    // The label goes away although the pointer is still on the point, so it does not cover the
    // path during a drag.
    mouse(QEvent::GraphicsSceneMousePress, {500, 100}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(container->frameLabel().isEmpty());
    mouse(QEvent::GraphicsSceneMouseRelease, {500, 100}, Qt::LeftButton, Qt::NoButton);
}

TEST_F(MovementPath, SelectionGoesBothWaysBetweenPointsAndKeyframes)
{
    keyPath({{0, {100, 100}}, {10, {300, 100}}, {20, {500, 300}}});
    const int refreshes = view.timeLineUpdates;
    EXPECT_TRUE(press({300, 100}));
    EXPECT_EQ(selectedFrames(), QList<int>{10});
    // Selecting on the canvas must make the host redraw its timeline. The check asks for more
    // refreshes than before and not for a fixed number.
    EXPECT_GT(view.timeLineUpdates, refreshes);
    // Shift adds a point, and takes a selected one away again.
    press({500, 300}, Qt::ShiftModifier);
    EXPECT_EQ(selectedFrames(), (QList<int>{10, 20}));
    // The second Shift press on frame 10 removes only that one, and frame 20 stays selected among
    // the points as well as among the keyframes.
    press({300, 100}, Qt::ShiftModifier);
    EXPECT_EQ(selectedFrames(), QList<int>{20});
    EXPECT_EQ(selectedPoints(), QList<QPointF>{QPointF(500, 300)});

    // The timeline selects keyframes: their points follow, the last keyframe's included.
    at(20)->setSelected(false);
    at(0)->setSelected(true);
    EXPECT_EQ(selectedPoints(), QList<QPointF>{QPointF(100, 100)});
    at(20)->setSelected(true);
    EXPECT_EQ(selectedPoints(), (QList<QPointF>{QPointF(100, 100), QPointF(500, 300)}));
    // A keyframe moved elsewhere keeps its point selected where the path now has it.
    at(20)->setPosition(QPointF(520, 320));
    EXPECT_EQ(selectedPoints(), (QList<QPointF>{QPointF(100, 100), QPointF(520, 320)}));
}

TEST_F(MovementPath, TheMenuSetsPointTypesAndDeletesPointsAsOneStepEach)
{
    keyPath({{0, {100, 100}}, {10, {300, 100}}, {20, {500, 300}}, {30, {700, 100}}});
    UndoManager* undo = UndoManager::instance();
    undo->clear();
    {
        // Away from every point there is no menu.
        CaughtMenu menu;
        rightClick({200, 250});
        EXPECT_FALSE(menu.shown);
    }
    {
        // The first point alone can be neither smooth nor symmetric; plain points are linear.
        CaughtMenu menu;
        // One unit off the point is still a hit. The right click also selects the point, so the
        // menu's entries act on it.
        rightClick({101, 101});
        ASSERT_TRUE(menu.shown);
        EXPECT_EQ(selectedFrames(), QList<int>{0});
        EXPECT_FALSE(menu.entry("Smooth")->isEnabled());
        EXPECT_FALSE(menu.entry("Symmetric")->isEnabled());
        EXPECT_TRUE(menu.entry("Corner")->isEnabled());
        EXPECT_EQ(menu.checked(), QStringList{"Linear"});
        menu.choose("Corner");
    }
    ASSERT_EQ(undo->size(), 1);
    EXPECT_EQ(undo->getUndoString(), "Change Keyframe Geometry");
    // Frame 0 begins the path, so a corner there uses the control point of the segment that leaves
    // it.
    EXPECT_TRUE(at(0)->geometryData().activeControlPoint2);
    {
        CaughtMenu menu;
        rightClick({300, 100});
        EXPECT_EQ(selectedFrames(), QList<int>{10});
        EXPECT_TRUE(menu.entry("Symmetric")->isEnabled());
        menu.choose("Symmetric");
    }
    ASSERT_EQ(undo->size(), 2);
    const GeometryData symmetric = at(10)->geometryData();
    EXPECT_TRUE(symmetric.properties & GeometryData::Symmetric);
    // In a symmetric node the point is the midpoint of its control points, so their sum is twice
    // (300, 100), which is (600, 200).
    EXPECT_NEAR((symmetric.controlPoint1 + symmetric.controlPoint2).x(), 600, 1e-9);
    EXPECT_NEAR((symmetric.controlPoint1 + symmetric.controlPoint2).y(), 200, 1e-9);
    EXPECT_TRUE(node(1)->properties() & PathPoint::Symmetric);
    {
        CaughtMenu menu;
        rightClick({300, 100});
        EXPECT_EQ(menu.checked(), QStringList{"Symmetric"});
        menu.choose("Linear");
    }
    // Linear switches both control points off, so the segments on both sides become straight
    // lines. Undoing it must bring the symmetric node back.
    EXPECT_FALSE(at(10)->geometryData().activeControlPoint1);
    EXPECT_FALSE(at(10)->geometryData().activeControlPoint2);
    undo->undo();
    EXPECT_TRUE(at(10)->geometryData().properties & GeometryData::Symmetric);

    // Two points selected on the canvas go in one step, and come back with it.
    press({300, 100});
    press({500, 300}, Qt::ShiftModifier);
    // The undo above has left a step that can be redone. The position in the list is compared
    // here, because it goes up by one with the new step.
    const int steps = undo->position();
    {
        CaughtMenu menu;
        rightClick({500, 300});
        EXPECT_TRUE(menu.checked().isEmpty()); // a symmetric and a linear point
        menu.choose("Delete Point");
    }
    EXPECT_EQ(frames(305), (QList<int>{0, 30}));
    EXPECT_EQ(container->pathShape()->subpathPointCount(0), 2);
    // The selection holds pointers to path points, and selectedPoints() reads through them. Points
    // that are deleted have to leave the selection with their keyframes.
    EXPECT_TRUE(selectedPoints().isEmpty());
    ASSERT_EQ(undo->position(), steps + 1);
    undo->undo();
    EXPECT_EQ(frames(305), (QList<int>{0, 10, 20, 30}));
    EXPECT_EQ(node(2)->point(), QPointF(500, 300));

    // "Select All" selects every point and keyframe.
    {
        CaughtMenu menu;
        rightClick({700, 100});
        menu.choose("Select All");
    }
    EXPECT_EQ(selectedFrames(), (QList<int>{0, 10, 20, 30}));
    EXPECT_EQ(selectedPoints().size(), 4);
}

TEST_F(MovementPath, AKeyframeKeyedBetweenTwoOthersLandsWhereTheObjectIsOnThePath)
{
    // The object's place on the path (the interpolation's marker) is on the segment, or off it.
    struct Case {
        QPointF marker;
        bool split;
    };
    for (const Case& c : {Case{{100, 0}, true}, Case{{100, 80}, false}}) {
        SCOPED_TRACE(c.split);
        // Starts each case with a new scene, group and container, and keyPath then uses the new
        // ones. Otherwise the second case would key the path left by the first.
        SetUp();
        keyPath({{0, {0, 0}}, {100, {200, 0}}});
        // The marker decides how the new keyframe enters the path. (100, 0) lies on the straight
        // segment from (0, 0) to (200, 0), which is then split there. (100, 80) is off it, so the
        // point goes in as a plain one.
        container->setKinetPos(c.marker);
        group->setPosition(QPointF(100, 50));
        key(305, 50);
        EXPECT_EQ(frames(305), (QList<int>{0, 50, 100}));
        ASSERT_EQ(container->pathShape()->subpathPointCount(0), 3);
        EXPECT_EQ(node(1)->point(), QPointF(100, 50));
        EXPECT_EQ(node(2)->point(), QPointF(200, 0));
        const GeometryData middle = at(50)->geometryData();
        EXPECT_EQ(middle.point, QPointF(100, 50));
        // Split at the marker, the new point keeps the segment's direction, symmetric.
        EXPECT_EQ(bool(middle.properties & GeometryData::Symmetric), c.split);
        EXPECT_EQ(middle.activeControlPoint1 && middle.activeControlPoint2, c.split);
        if (c.split) {
            // The split gives control points along the horizontal segment. They move with the
            // point from y = 0 to y = 50, so they stay level with it, the incoming one to its
            // left.
            EXPECT_NEAR(middle.controlPoint1.y(), 50, 1e-9);
            EXPECT_NEAR(middle.controlPoint2.y(), 50, 1e-9);
            EXPECT_LT(middle.controlPoint1.x(), 100);
            EXPECT_EQ(selectedPoints(), QList<QPointF>{QPointF(100, 50)});
        }
    }
}

TEST_F(MovementPath, OnlyAnEditedDocumentsPathIsEdited)
{
    EXPECT_TRUE(container->pathTool);
    // A document that is only played (the engine's copy of a scene) edits nothing on the canvas.
    SceneManager* played = SceneManager::createSceneManager(false);
    SceneEditor* scene = played->createScene(false, true, QSizeF(1920, 1080));
    played->setCurrentScene(scene);
    played->afterLoadScene();
    QMap<QString, PropertyValue> map = initMap();
    BaseEditor* object = played->createEditorObject(scene, "Group", map, false, true, true);
    ASSERT_TRUE(object);
    map = initMap();
    played->createEditorObject(object, "KeyframeManager", map, false, true, true);
    ASSERT_TRUE(containerOf(object));
    EXPECT_FALSE(containerOf(object)->pathTool);
    SceneManager::destorySceneManager(played);
}

TEST_F(MovementPath, ReversingKeepsTheSelectedPointWithItsKeyframe)
{
    keyPath({{0, {100, 100}}, {30, {300, 100}}, {100, {500, 300}}});
    press({100, 100});
    ASSERT_EQ(selectedFrames(), QList<int>{0});
    // The selected keyframe goes from frame 0 to 100 and its point from the first to the last
    // place on the path. The selection has to follow the keyframe and not the index, or (500, 300)
    // would end up selected.
    group->reverseTrack();
    EXPECT_EQ(frames(305), (QList<int>{0, 70, 100}));
    EXPECT_EQ(selectedFrames(), QList<int>{100});
    EXPECT_EQ(selectedPoints(), QList<QPointF>{QPointF(100, 100)});
    EXPECT_EQ(node(0)->point(), QPointF(500, 300));
    EXPECT_EQ(node(2)->point(), QPointF(100, 100));
}

TEST_F(MovementPath, TheDirectionAtAPointIsThatOfItsCornerControlPoints)
{
    keyPath({{0, {0, 0}}, {10, {99.6, 0.4}}, {20, {100, 100}}});
    // The true slopes would give about 359.77 and 270.23 degrees. The exact 0 and 270 are what
    // whole pixels give, where (99.6, 0.4) becomes (100, 0). True asks for the direction arriving
    // at the point and false for the one leaving it. Angles run counterclockwise while y grows
    // downwards, so straight down is 270.
    EXPECT_DOUBLE_EQ(container->kinetPathAngle(1, true), 0);
    EXPECT_DOUBLE_EQ(container->kinetPathAngle(1, false), 270);
    EXPECT_DOUBLE_EQ(container->kinetPathAngle(0, false), 0);
    // An index beyond the three points gives 0 instead of reading outside the path.
    EXPECT_DOUBLE_EQ(container->kinetPathAngle(7, false), 0);
}

TEST_F(MovementPath, ATextBeingEditedShowsNoPathAndTakesNoClicks)
{
    // The factory has to be registered before layer() asks for the kind by its name.
    d.doc->registerEditorFactory(new EditedTextFactory(d.doc));
    auto* text = static_cast<EditedText*>(layer("EditedText", d.scene, "Title"));
    ASSERT_TRUE(text);
    ASSERT_EQ(text->editorType(), 107);
    // The fixture's helpers work on group and container, so pointing these at the text lets
    // keyPath, press and picture drive the text's path unchanged.
    group = text;
    container = containerOf(text);
    keyPath({{0, {100, 100}}, {10, {300, 100}}});
    struct Case {
        Qt::TextInteractionFlags flags;
        bool live;
    };
    // The path goes away when the text can be edited or selected by mouse; TextEditorInteraction
    // includes both. Links that can be clicked are no editing, so the path stays live with them.
    const Case cases[] = {{Qt::NoTextInteraction, true},
                          {Qt::TextEditorInteraction, false},
                          {Qt::TextSelectableByMouse, false},
                          {Qt::TextEditable, false},
                          {Qt::LinksAccessibleByMouse, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.flags));
        text->flags = c.flags;
        // Deselected before each press, since a press that was taken in an earlier case leaves the
        // keyframe selected and would hide a press that did nothing.
        at(10)->setSelected(false);
        EXPECT_EQ(container->isEnabled(), c.live);
        EXPECT_EQ(container->boundingRect().isEmpty(), !c.live);
        EXPECT_EQ(press({300, 100}), c.live);
        EXPECT_EQ(at(10)->isSelected(), c.live);
        // Drawn or not: the path's line between the points.
        EXPECT_EQ(picture().pixel(200, 100) != qRgb(255, 255, 255), c.live);
    }
}
