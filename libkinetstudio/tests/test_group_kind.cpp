// The Group kind and the layer model of every visual kind: the item transform from anchor,
// scale, shear and rotation, the base rectangle from size and crop, the group rectangle, the
// mirror copy, reparenting in place, resets, transition placements and the framebuffers
// (under the test display's GL).
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "SceneFileSupport.h"
#include "StudioTestCanvas.h"

#include "libcommon/gl/GLWrappers.h"
#include "testsupport/GLTestContext.h"
#include "testsupport/MediaFixtures.h"
#include "testsupport/Requirements.h"

#include <QtMath>
#include <gtest/gtest.h>

using namespace KStudio;
using StudioTest::Doc;

namespace {

// A visual kind of its own: a layer that is not a Group.
class LayerFactory : public NodeEditorFactory {
public:
    // The type name is the key the tests create the kind by; nothing else of the base factory is
    // changed.
    explicit LayerFactory(SceneManager* manager) : NodeEditorFactory(manager)
    {
        m_typeName = "TestLayer";
        m_editorType = 150;
    }
};

// A layer with a path shape of a given outline.
class OutlinedLayer : public NodeEditor {
public:
    using NodeEditor::NodeEditor;
    // Must be set before setGeometry, since pathShapeBounds hands it out when the size is worked
    // out.
    QRectF outline;

protected:
    bool hasPathShape() const override { return true; }
    QRectF pathShapeBounds() const override { return outline; }
};

// A host whose Alt key is a plain field, so a test can hold it down without a keyboard. The other
// calls are stubs.
struct AltHost : ISystemManager {
    bool alt = false;
    void presentPropertiesView(BaseEditor*) override {}
    void setEnableAction(int, bool) override {}
    QFont defaultFont() override { return QFont(); }
    bool isAltModifier() override { return alt; }
};

// Compares each axis on its own with a strict bound, so a difference equal to the tolerance
// already fails.
bool near(const QPointF& a, const QPointF& b, double tolerance = 1e-6)
{
    return std::abs(a.x() - b.x()) < tolerance && std::abs(a.y() - b.y()) < tolerance;
}

class GroupKind : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The library outlives the host, as members are destroyed in reverse order, so TearDown
        // takes the pointer back before the host goes.
        library.setSystemManager(&host);
        d.newScene();
        d.doc->registerEditorFactory(new LayerFactory(d.doc));
    }
    void TearDown() override { library.setSystemManager(nullptr); }
    // Gives null when nothing was made or the object is not a NodeEditor, because dynamic_cast
    // passes null through.
    NodeEditor* node(const QString& kind, BaseEditor* parent, const QString& alias = "x")
    {
        return dynamic_cast<NodeEditor*>(d.create(kind, parent, alias));
    }

    // The order matters: the document is built from the library and, being last, is destroyed
    // before it.
    LibKinetStudio library;
    StudioTest::Canvas canvas{1920, 1080};
    AltHost host;
    Doc d{library};
};

} // namespace

TEST_F(GroupKind, ANewGroupAndItsCreation)
{
    NodeEditor* g = node("Group", d.scene);
    ASSERT_TRUE(g);
    EXPECT_FALSE(g->editable());
    EXPECT_TRUE(g->geometry().isEmpty());
    EXPECT_EQ(g->nativeRect(), QRectF(0, 0, 0, 0));
    EXPECT_EQ(g->position(), QPointF(0, 0));
    EXPECT_EQ(g->scale(), QVector2D(1, 1));
    EXPECT_EQ(g->opacity(), 100);
    EXPECT_EQ(g->layerEffect(), LayerEffect());
    EXPECT_TRUE(g->transitionPresets().isEmpty());
    EXPECT_EQ(int(g->animationTypes()), 0x1008FA);
    EXPECT_EQ(int(g->flags()), 0x807);
    EXPECT_TRUE(g->isLoaded());
    EXPECT_EQ(g->scene(), static_cast<QGraphicsScene*>(d.scene->graphicsScene()));
    EXPECT_EQ(g->parentItem(), static_cast<QGraphicsItem*>(d.scene));
    EXPECT_TRUE(g->graphicsEffect());
    EXPECT_TRUE(g->effectPage());

    library.setInternalMode(true);
    // Differs from the value above in one bit, 0x100000, which a group made and asked in internal
    // mode does not have.
    EXPECT_EQ(int(node("Group", d.scene)->animationTypes()), 0x8FA);
    library.setInternalMode(false);

    // "init" with a name: a fresh one and the kind's alias; "init" alone names nothing; no
    // "init" keeps the map's name.
    const struct {
        const char* name;
        bool init;
        const char* givenName;
        bool fresh;
        const char* alias;
    } cases[] = {{"init and name", true, "x", true, "Group"},
                 {"init alone", true, nullptr, false, ""},
                 {"name alone", false, "kept", false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMap<QString, PropertyValue> map;
        // A null givenName leaves the key out of the map altogether, which is a different case
        // from an empty name.
        if (c.init)
            map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        if (c.givenName)
            map.insert("name", PropertyValue{PT_STRING, QString(c.givenName), QString()});
        BaseEditor* made = d.doc->createEditorObject(d.scene, "Group", map, false, false, true);
        ASSERT_TRUE(made);
        if (c.fresh) {
            EXPECT_TRUE(made->name().startsWith('{'));
            // The map is changed by the call: the fresh name, which starts with a brace, is
            // written back over the "x" that was passed in.
            EXPECT_EQ(map.value("name").value.toString(), made->name());
        } else if (c.givenName) {
            EXPECT_EQ(made->name(), c.givenName);
        }
        EXPECT_EQ(made->aliasName(), c.alias);
    }
}

TEST_F(GroupKind, TheItemTransformPlacesTheAnchorAtThePosition)
{
    // The order is scale, horizontal shear, vertical shear. With both shears (10, 10) is scaled to
    // (20, 10), x becomes 20 + 0.5 * 10 = 25, and y becomes 10 + 0.5 * 25 = 22.5. The vertical
    // shear uses the x already sheared; with the old x the result would be 20.
    const struct {
        const char* name;
        QPointF anchor;
        QVector2D scale, shear;
        QVector3D rotate;
        QPointF position;
        QPointF from, to;
    } cases[] = {
        {"anchor at the position", {50, 25}, {1, 1}, {0, 0}, {}, {300, 200}, {50, 25}, {300, 200}},
        {"origin beside it", {50, 25}, {1, 1}, {0, 0}, {}, {300, 200}, {0, 0}, {250, 175}},
        {"scale then horizontal shear", {}, {2, 1}, {0.5, 0}, {}, {}, {10, 10}, {25, 10}},
        {"scale then vertical shear", {}, {2, 1}, {0, 0.5}, {}, {}, {10, 10}, {20, 20}},
        {"both shears", {}, {2, 1}, {0.5, 0.5}, {}, {}, {10, 10}, {25, 22.5}},
        {"quarter turn", {}, {1, 1}, {0, 0}, {0, 0, float(M_PI / 2)}, {}, {10, 0}, {0, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new layer for every case, so no value is carried over from the one before.
        NodeEditor* layer = node("TestLayer", d.scene);
        ASSERT_TRUE(layer);
        layer->setAnchor(c.anchor);
        layer->setScale(c.scale);
        layer->setShear(c.shear);
        layer->setRotate(c.rotate);
        layer->setPosition(c.position);
        const QPointF shown = layer->mapToParent(c.from);
        // The tolerance is wider than the default because scale, shear and rotation are held as
        // floats, and float(M_PI / 2) is not an exact quarter turn. Y points down, so the turn
        // takes (10, 0) to (0, 10).
        EXPECT_TRUE(near(shown, c.to, 1e-4)) << shown.x() << "," << shown.y();
    }
    // Edge-on about X: every point lands on the horizontal line through the position.
    NodeEditor* edge = node("TestLayer", d.scene);
    edge->setPosition({300, 200});
    // A quarter turn about X flattens the layer's height to nothing, so whatever y the point had,
    // it is shown at the position's y of 200. The x is left unchecked.
    edge->setRotate({float(M_PI / 2), 0, 0});
    for (const QPointF p : {QPointF(0, 40), QPointF(30, -40), QPointF(-20, 10)})
        EXPECT_NEAR(edge->mapToParent(p).y(), 200, 1e-3);
}

TEST_F(GroupKind, SizeAndCropGiveTheBaseRectangle)
{
    NodeEditor* layer = node("TestLayer", d.scene);
    layer->setNativeRect({-50, -25, 100, 50});
    EXPECT_EQ(layer->baseRect(), QRectF(-50, -25, 100, 50));
    // With Alt held the crop is stored but the base rectangle is not cut.
    host.alt = true;
    layer->setCrop({10, 5, 20, 0});
    EXPECT_EQ(layer->baseRect(), QRectF(-50, -25, 100, 50)) << "Alt alone keeps the base rectangle";
    EXPECT_EQ(layer->crop(), QRectF(10, 5, 20, 0));
    host.alt = false;
    // The crop already holds (10, 5, 20, 0) from the Alt step. Going through zero makes the next
    // call a change of value, this time without Alt.
    layer->setCrop({0, 0, 0, 0});
    layer->setCrop({10, 5, 20, 0});
    // The four crop numbers are insets from left, top, right and bottom, not a rectangle. From
    // (-50, -25, 100, 50) the left edge moves to -40 and the top to -20, the width is 100 - 10 -
    // 20 = 70 and the height 50 - 5 - 0 = 45.
    EXPECT_EQ(layer->baseRect(), QRectF(-40, -20, 70, 45));
    // Insets beyond the rectangle are kept as they come.
    layer->setCrop({80, 0, 80, 0});
    // 100 - 80 - 80 = -60: the width is not clamped, so code that uses the base rectangle has to
    // expect a negative size.
    EXPECT_EQ(layer->baseRect().width(), -60);

    // A path outline gives the size rounded field by field (not as QRectF::toRect does).
    OutlinedLayer outlined(d.doc->getEditorObjectFactory("TestLayer"));
    // Rounded one by one these give 0, 1, 100 and 50. Rounding the edges instead would put the
    // bottom at 50 and the top at 1, for a height of 49.
    outlined.outline = QRectF(0.4, 0.5, 99.6, 49.5);
    // The geometry entry is a default one; it is the outline that supplies the size.
    outlined.setGeometry(QList<GeometryList>{GeometryList{GeometryData()}});
    EXPECT_EQ(outlined.nativeRect(), QRectF(0, 1, 100, 50));
    EXPECT_TRUE(outlined.m_scaleGeometry);
}

TEST_F(GroupKind, TheGroupRectangleAndReparentingInPlace)
{
    NodeEditor* root = node("Group", d.scene);
    root->setRootGroup(true);
    // A root group covers the canvas with its origin at the centre, whatever it contains.
    EXPECT_EQ(root->calculateRect(), QRectF(-960, -540, 1920, 1080));
    {
        StudioTest::Canvas odd(1281, 721);
        // The same group follows the canvas that is current when it is asked. For odd sizes the
        // half is cut to a whole number: 1281 / 2 gives 640, so the right edge lies at 641.
        EXPECT_EQ(root->calculateRect(), QRectF(-640, -360, 1281, 721));
    }

    NodeEditor* group = node("Group", d.scene);
    node("TestLayer", group)->setNativeRect({0, 0, 100, 50});
    node("TestLayer", group)->setNativeRect({200, 100, 10, 10});
    // The union of the children: the second one ends at 200 + 10 = 210 and 100 + 10 = 110, and the
    // gap between the two counts as part of the group.
    EXPECT_EQ(group->calculateRect(), QRectF(0, 0, 210, 110));
    EXPECT_EQ(group->baseRect(), QRectF(0, 0, 210, 110));
    EXPECT_EQ(group->nativeRect(), QRectF(0, 0, 210, 110));
    // A layer that is not a group has no children's rectangle to give.
    EXPECT_EQ(node("TestLayer", d.scene)->calculateRect(), QRectF(0, 0, 0, 0));

    NodeEditor* target = node("Group", d.scene);
    target->setPosition({40, 20});
    NodeEditor* moved = node("TestLayer", d.scene);
    moved->setPosition({100, 50});
    // Reparenting keeps the layer where it is seen: its position becomes (100, 50) - (40, 20) =
    // (60, 30) in the new parent, and its scene position stays (100, 50).
    moved->setParent(target);
    EXPECT_EQ(moved->parentEditor(), target);
    EXPECT_EQ(moved->position(), QPointF(60, 30));
    EXPECT_EQ(moved->parentItem(), static_cast<QGraphicsItem*>(target));
    EXPECT_TRUE(near(moved->scenePos(), QPointF(100, 50)));
}

TEST_F(GroupKind, ResetsMenusAndTheMirrorCopy)
{
    NodeEditor* layer = node("TestLayer", d.scene);
    layer->setRotate({0.1f, 0.2f, 0.3f});
    layer->setScale({2, 2});
    // Given two channels at once, reset handles the rotation and leaves the scale, so a caller who
    // wants both needs two calls.
    layer->reset(AnimationType(int(AnimationRotate) | int(AnimationScale)));
    EXPECT_EQ(layer->rotate(), QVector3D(0, 0, 0));
    EXPECT_EQ(layer->scale(), QVector2D(2, 2)) << "only the first channel is reset";
    layer->setOpacity(40);
    layer->setBlendingMode(3);
    layer->reset(AnimationOpacity);
    EXPECT_EQ(layer->opacity(), 100);
    // Blending mode has no reset of its own here: it goes back together with the opacity.
    EXPECT_EQ(layer->blendingMode(), 0);
    LayerEffect effect;
    effect.type = LayerEffect::DropShadow;
    effect.dropShadow.opacity = 12;
    layer->setLayerEffect(effect);
    layer->reset(AnimationLayerEffect);
    // Resetting the layer effect keeps the chosen type and puts that type's settings back to their
    // defaults.
    EXPECT_EQ(layer->layerEffect().type, int(LayerEffect::DropShadow));
    EXPECT_EQ(layer->layerEffect().dropShadow.opacity, LayerEffect().dropShadow.opacity);
    layer->reset(AnimationPosition);

    layer->setTraileAngle(90);
    EXPECT_EQ(layer->traileAngle(), 90);
    // The angle is in degrees and the rotation in radians with the opposite sign, so 90 becomes
    // -pi/2.
    EXPECT_EQ(layer->rotate().z(), float(-M_PI / 2));

    QStringList menu;
    layer->getObjectContextMenu(menu);
    // Entries are "text;icon" and their index is the command number passed to onObjectContextMenu.
    // An entry that does not apply stays as an empty string, so Lock is always 0 and UnLock always
    // 1. The list is replaced by each call, not added to.
    EXPECT_EQ(menu, QStringList({"Lock;:/resources/icons/lock.svg", ""}));
    layer->onObjectContextMenu(0);
    EXPECT_TRUE(layer->isLocked());
    layer->getObjectContextMenu(menu);
    EXPECT_EQ(menu, QStringList({"", "UnLock;:/resources/icons/unlock.svg"}));
    NodeEditor* locked = node("Group", d.scene);
    locked->setLocked(true);
    NodeEditor* inside = node("TestLayer", locked);
    inside->getObjectContextMenu(menu);
    // Inside a locked group the layer offers no commands at all, and what the list held before is
    // cleared.
    EXPECT_TRUE(menu.isEmpty());

    // The mirror: a copy under the base rectangle, upside down, 10 below it.
    NodeEditor* mirrored = node("TestLayer", d.scene);
    mirrored->setNativeRect({0, 0, 100, 50});
    LayerEffect mirror;
    mirror.type = LayerEffect::Mirror;
    mirror.reflection.offset = 10;
    mirrored->setLayerEffect(mirror);
    // The copy maps y to 110 - y: the base rectangle ends at 50, the offset of 10 puts the copy's
    // near edge at 60, and its far edge is 50 further down at 110.
    const QTransform copy = mirrored->layerEffectItem()->transform();
    EXPECT_TRUE(near(copy.map(QPointF(0, 0)), QPointF(0, 110)));
    EXPECT_TRUE(near(copy.map(QPointF(0, 50)), QPointF(0, 60)));
}

TEST_F(GroupKind, TransitionPlacementsFollowTheScenesTransitionEnd)
{
    d.doc->setCurrentScene(d.scene);
    NodeEditor* layer = node("TestLayer", d.scene);
    // Position 1 is the end of the transition and 0 its start. Presets are kept in that order, so
    // an end cannot be stored while there is no start.
    d.scene->setTransitionPosition(1);
    layer->setPosition({10, 0});
    EXPECT_TRUE(layer->transitionPresets().isEmpty()) << "no end placement before a start";
    d.scene->setTransitionPosition(0);
    layer->setPosition({20, 0});
    ASSERT_EQ(layer->transitionPresets().size(), 1);
    d.scene->setTransitionPosition(1);
    layer->setScale({2, 2});
    ASSERT_EQ(layer->transitionPresets().size(), 2);
    // Changing the scale at the end adds a second preset and leaves the start as it was.
    EXPECT_EQ(layer->transitionPresets()[0].position, QPointF(20, 0));
    EXPECT_EQ(layer->transitionPresets()[1].scale, QVector2D(2, 2));
    d.scene->setTransitionPosition(0);
    layer->setPosition({30, 0});
    EXPECT_EQ(layer->transitionPresets()[0].position, QPointF(30, 0));
    // The end preset took over the position (20, 0) the layer had when it was made, and a later
    // move at the start does not reach it.
    EXPECT_EQ(layer->transitionPresets()[1].position, QPointF(20, 0));
    // While the transition is being previewed the layer moves without being recorded, so the start
    // keeps (30, 0).
    d.scene->transitionPreview = true;
    layer->setPosition({40, 0});
    EXPECT_EQ(layer->transitionPresets()[0].position, QPointF(30, 0));
}

TEST_F(GroupKind, GroupValuesSurviveSaveAndLoad)
{
    auto dir = tqtest::scratchDir();
    // Two canvas sizes, because positions are saved relative to the canvas: 480 is 0.25 of 1920
    // and 0.375 of 1280, both of which a double holds exactly.
    for (const QSize size : {QSize(1920, 1080), QSize(1280, 720)}) {
        SCOPED_TRACE(size.width());
        // Hides the fixture's canvas of the same name for the length of this round.
        StudioTest::Canvas canvas(size.width(), size.height());
        // Declared outside the block so that the text outlives the first document, which is gone
        // before the second one loads the file.
        QByteArray saved;
        {
            Doc doc(library);
            doc.newScene();
            auto* g = dynamic_cast<NodeEditor*>(doc.create("Group", doc.scene, "Lower third"));
            ASSERT_TRUE(g);
            // Exact in canvas-relative form at both sizes.
            g->setPosition({480, 270});
            g->setRotate({0, 0, 0.25f});
            g->setScale({1.5, 0.5});
            g->setAnchor({40, 0});
            g->setCrop({5, 0, 0, 10});
            g->setOpacity(70);
            g->setBlendingMode(2);
            auto* child = dynamic_cast<NodeEditor*>(doc.create("Group", g, "Inner"));
            child->setPosition({-80, 135});
            auto* svg = dynamic_cast<NodeEditor*>(doc.create("Svg", child, "Picture"));
            ASSERT_TRUE(svg);
            // The test never creates this file: the path has to survive saving and loading even
            // when there is no picture to read.
            svg->getProperty("mediaPath")->setVariantValue(dir->filePath("none.svg"));
            svg->setShear({0.5, 0});
            auto* generator = dynamic_cast<NodeEditor*>(doc.create("Generator", g, "Black"));
            ASSERT_TRUE(generator);
            generator->setNativeRect({0, 0, 160, 90});
            generator->setCrop({16, 9, 0, 0});
            // A single preset, so this layer is saved with a start placement and no end.
            generator->setTransitionPresets({TransitionPreset{QPointF(120, 135), QVector3D(0, 0, 1), QVector2D(2, 2)}});
            ASSERT_TRUE(doc.doc->saveScene(dir->filePath("group.ksprj")));
            saved = doc.text();
        }
        Doc back(library);
        ASSERT_EQ(back.doc->loadScene(dir->filePath("group.ksprj")), SFR_SUCCESS);
        const QList<QByteArray> a = back.text().split('\n'), b = saved.split('\n');
        // The line counts must agree before the loop, which indexes both lists by the first one's
        // length. Comparing line by line names the value that changed.
        ASSERT_EQ(a.size(), b.size());
        for (int i = 0; i < a.size(); ++i)
            EXPECT_EQ(a[i].toStdString(), b[i].toStdString());
    }
}

// A fixture of its own because framebuffers need a current GL context, which the other group tests
// do without.
class GroupTargets : public tqtest::GLTest {
protected:
    LibKinetStudio library;
    StudioTest::Canvas canvas{1920, 1080};
};

TEST_F(GroupTargets, EffectFramebufferFollowsItsRectangleAndTheRenderOneKeepsItsSize)
{
    Doc d(library);
    d.newScene();
    auto* layer = dynamic_cast<NodeEditor*>(d.create("Group", d.scene, "Layer"));
    ASSERT_TRUE(layer);
    // Without a rectangle effectFbo reports what exists and creates nothing.
    EXPECT_EQ(layer->effectFbo(), nullptr);
    // QRect built from two points includes both corners, so 0 to 99 is 100 pixels wide and 0 to 49
    // is 50 high.
    GLFramebufferObject* first = layer->effectFbo(QRect(QPoint(0, 0), QPoint(99, 49)));
    ASSERT_TRUE(first && first->isValid());
    EXPECT_EQ(first->size(), QSize(100, 50));
    EXPECT_EQ(first->format().internalTextureFormat(), GLenum(GL_RGBA8));
    EXPECT_EQ(first->format().textureTarget(), GLenum(GL_TEXTURE_2D));
    EXPECT_EQ(first->attachment(), QGLFramebufferObject::NoAttachment);
    // From 10 to 109 and 10 to 59 is again 100 by 50. The same size at another place reuses the
    // framebuffer, and just the remembered rectangle moves.
    EXPECT_EQ(layer->effectFbo(QRect(QPoint(10, 10), QPoint(109, 59))), first);
    EXPECT_EQ(layer->effectRect(), QRect(QPoint(10, 10), QPoint(109, 59)));
    // A new size gives a framebuffer of that size; the earlier pointer is not used from here on.
    GLFramebufferObject* wider = layer->effectFbo(QRect(QPoint(0, 0), QPoint(199, 49)));
    EXPECT_EQ(wider->size(), QSize(200, 50));
    layer->setRasterize(true);
    layer->setRasterize(false);
    // Switching rasterizing on and off drops the effect framebuffer, so a pointer obtained before
    // must not be kept across it.
    EXPECT_EQ(layer->effectFbo(), nullptr);

    GLFramebufferObject* render = layer->renderFbo();
    ASSERT_TRUE(render && render->isValid());
    EXPECT_EQ(render->size(), QSize(1920, 1080));
    {
        StudioTest::Canvas smaller(1280, 720);
        // Unlike the effect framebuffer, this one is made once at the canvas size of that moment
        // and is not remade when the canvas changes.
        EXPECT_EQ(layer->renderFbo(), render);
        EXPECT_EQ(render->size(), QSize(1920, 1080));
    }
    expectNoGLError("framebuffers");
}

TEST_F(GroupKind, LoadingALayerLoadsItsGroupFirst)
{
    QMap<QString, PropertyValue> map;
    map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
    auto* group = dynamic_cast<NodeEditor*>(d.doc->createEditorObject(d.scene, "Group", map, false, false, true));
    ASSERT_TRUE(group);
    // Created with the fifth argument false, the group exists in the document but is on no canvas
    // yet.
    EXPECT_FALSE(group->isLoaded());
    EXPECT_EQ(group->scene(), nullptr);
    // The map was handed to the call above, which writes to it, so "init" is put in again to ask
    // for a fresh name for the layer too.
    map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
    auto* layer = dynamic_cast<NodeEditor*>(d.doc->createEditorObject(group, "TestLayer", map, false, true, true));
    ASSERT_TRUE(layer);
    // Loading the child loaded its parent on the way, as the child's item needs a parent item that
    // is already on the canvas.
    EXPECT_TRUE(group->isLoaded());
    EXPECT_TRUE(layer->isLoaded());
    EXPECT_EQ(layer->parentItem(), static_cast<QGraphicsItem*>(group));
    EXPECT_EQ(group->scene(), static_cast<QGraphicsScene*>(d.scene->graphicsScene()));
    QGraphicsEffect* effect = layer->graphicsEffect();
    // Loading again must keep the same effect object; a new one would replace the effect already
    // attached to the item.
    layer->load(true);
    EXPECT_EQ(layer->graphicsEffect(), effect) << "a second load changes nothing";

    // Unloading takes the layers off the canvas; a layer without a scene above stays unloaded.
    group->unLoad();
    EXPECT_FALSE(layer->isLoaded());
    EXPECT_EQ(layer->scene(), nullptr);
    OutlinedLayer loose(d.doc->getEditorObjectFactory("TestLayer"));
    // This layer was never given a parent, so there is no canvas to join and the call leaves it
    // unloaded.
    loose.load(true);
    EXPECT_FALSE(loose.isLoaded());
}
