// Drawing and editing on the studio's canvas as the operator works it: shapes dragged out with
// the shape tools, clicks and rubber bands, keys, text and the pen, the align, arrange and layer
// commands and the window's Edit commands. Pointer events go to the canvas's viewport alone;
// results are read in the object model, on the undo history and, saved, by kstudio-tool.
#include "app/studio/InputDialog.h"
#include "app/studio/canvas/CanvasEditing.h"
#include "app/studio/canvas/GraphicsView.h"
#include "app/studio/timeline/TimeLine.h"
#include "app/tests/StudioCanvasSupport.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/clipboard/ClipboardManager.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/BaseEditorFactory.h"
#include "libkinetstudio/editors/CreatePathEditor.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/editors/TextEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/media/WebBrowserEditor.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/tools/path/PathToolSelection.h"
#include "libkinetstudio/tools/snapping/SnapGuide.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libkinetstudio/values/LayerEffect.h"
#include "libkinetstudio/values/Text.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QMouseEvent>
#include <QWheelEvent>

using namespace canvastest;
using namespace KStudio;

namespace {

QString propertyText(BaseEditor* object, const QString& key)
{
    QMap<QString, PropertyValue> map;
    object->getPropertyMap(map);
    return map.value(key).value.toString();
}

QVariant propertyValue(BaseEditor* object, const QString& key)
{
    QMap<QString, PropertyValue> map;
    object->getPropertyMap(map);
    return map.value(key).value;
}

void collect(BaseLayer* layer, QList<BaseEditor*>* out)
{
    for (BaseLayer* child : layer->children(AnimationAll)) {
        if (auto* object = dynamic_cast<BaseEditor*>(child)) {
            out->append(object);
            collect(child, out);
        }
    }
}

class CanvasEditing : public StudioCanvas {
protected:
    // The standalone studio on a scene of the edit script's lines, at 100 % (one view pixel a
    // scene unit).
    void openScene(const QString& lines = QString())
    {
        open(writeScene(home.path() + "/edit.ksprj", lines));
        view()->setFitZoom(false);
        view()->setZoom(100);
        view()->centerOn(QPointF(600, 400));
        shot();
        ASSERT_EQ(view()->mapToScene(view()->mapFromScene(QPointF(500, 300))), QPointF(500, 300));
    }
    SceneManager* document() const { return studio->sceneManager(); }
    SceneEditor* scene() const { return document()->currentScene(); }
    MultiSelEditor* selection() const { return document()->getSelection(); }
    UndoManager* undo() const { return UndoManager::instance(); }
    QList<BaseEditor*> objects() const
    {
        QList<BaseEditor*> all;
        collect(scene(), &all);
        return all;
    }
    QList<BaseEditor*> objectsOf(const QString& typeName) const
    {
        QList<BaseEditor*> found;
        for (BaseEditor* object : objects())
            if (object->typeName() == typeName)
                found << object;
        return found;
    }
    QList<BaseEditor*> selected() const
    {
        QList<BaseEditor*> list;
        selection()->getSelection(list, true, false);
        return list;
    }
    void tool(TOOL_TYPE type)
    {
        view()->setSelectTool(type);
        ASSERT_EQ(view()->toolType(), type);
    }
    void mouse(QEvent::Type type, const QPointF& scenePoint, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint pos = view()->mapFromScene(scenePoint);
        QMouseEvent event(type, pos, view()->viewport()->mapToGlobal(pos), button, held, modifiers);
        QApplication::sendEvent(view()->viewport(), &event);
    }
    void press(const QPointF& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonPress, p, button, button, modifiers);
    }
    void moveTo(const QPointF& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, modifiers);
    }
    void release(const QPointF& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                 Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonRelease, p, button, Qt::NoButton, modifiers);
    }
    void click(const QPointF& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(p, modifiers);
        release(p, modifiers);
    }
    void doubleClick(const QPointF& p)
    {
        press(p);
        release(p);
        mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
        release(p);
    }
    void drag(const QPointF& from, const QPointF& to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(from, modifiers);
        moveTo((from + to) / 2, modifiers);
        moveTo(to, modifiers);
        release(to, modifiers);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(view(), k, modifiers); }
    BaseEditor* rectangle(const QString& alias, const QRectF& size, const QPointF& position)
    {
        BaseEditor* object = studiotest::addRectangle(document(), scene(), size, position);
        if (object)
            object->setAliasName(alias);
        return object;
    }
    QPointF positionOf(BaseEditor* object) const
    {
        auto* node = dynamic_cast<NodeEditor*>(object);
        return node ? node->position() : QPointF(-99999, -99999);
    }
};

} // namespace

// A Rectangle drag makes the rectangle and its keyframe container as one step, shows its size
// while dragging, is moved by Ctrl+Right and lands in the saved scene.
TEST_F(CanvasEditing, ARectangleDragMakesOneObjectInOneStepThatTheKeysMoveAndTheFileKeeps)
{
    openScene();
    tool(ToolRectangle);
    const int steps = undo()->size();
    press(QPointF(400, 300));
    moveTo(QPointF(460, 340));
    moveTo(QPointF(520, 380));
    EXPECT_EQ(view()->creationLabel(), "120 x 80") << "the size read-out while dragging";
    release(QPointF(520, 380));

    const QList<BaseEditor*> made = objectsOf("RectangleShape");
    ASSERT_EQ(made.size(), 1);
    BaseEditor* box = made.first();
    ASSERT_NE(box->keyframeManagerEditor(), nullptr) << "with its keyframe container";
    EXPECT_EQ(undo()->size(), steps + 1);
    EXPECT_EQ(undo()->getUndoString(), "Create Object");
    EXPECT_EQ(selected(), QList<BaseEditor*>{box}) << "the new object is the selection";
    EXPECT_EQ(positionOf(box), QPointF(460, 340));
    EXPECT_EQ(dynamic_cast<NodeEditor*>(box)->nativeRect(), QRectF(-60, -40, 120, 80));
    EXPECT_EQ(box->aliasName().isEmpty(), false);
    EXPECT_EQ(box->endFrame(), scene()->duration() - 1);
    const QString name = box->name();

    // One undo takes both away; redo brings both back.
    undo()->undo();
    EXPECT_EQ(document()->findObjectName(name, 0), nullptr);
    EXPECT_TRUE(objectsOf("KeyframeManager").isEmpty());
    undo()->redo();
    box = document()->findObjectName(name, 0);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->keyframeManagerEditor(), nullptr);

    selection()->setSelection(box);
    key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(positionOf(box), QPointF(470, 340));
    EXPECT_EQ(undo()->getUndoString(), "Move Object");
    key(Qt::Key_Up);
    EXPECT_EQ(positionOf(box), QPointF(470, 339));

    const QString path = home.path() + "/saved.ksprj";
    ASSERT_TRUE(document()->saveScene(path));
    const QJsonArray saved = studiotest::savedValue(path, name, "position", "1920x1080").toArray();
    ASSERT_EQ(saved.size(), 2);
    EXPECT_NEAR(saved[0].toDouble(), 470, 0.01);
    EXPECT_NEAR(saved[1].toDouble(), 339, 0.01);
}

// What each shape tool makes of a drag (or a click), and how the press is snapped.
TEST_F(CanvasEditing, ShapeToolsMakeTheirKindFromTheDraggedRectangle)
{
    openScene();
    scene()->setDuration(250);
    struct Case {
        const char* what;
        TOOL_TYPE tool;
        QPointF from, to;
        Qt::KeyboardModifiers modifiers;
        const char* kind; // null: nothing is made
        QRectF size;
        QPointF position;
        bool star;
    };
    const Case cases[] = {
        {"rectangle", ToolRectangle, {400, 300}, {520, 380}, Qt::NoModifier, "RectangleShape", {-60, -40, 120, 80},
         {460, 340}, false},
        {"reversed drag, same object", ToolRectangle, {520, 380}, {400, 300}, Qt::NoModifier, "RectangleShape",
         {-60, -40, 120, 80}, {460, 340}, false},
        {"ellipse", ToolEllipse, {300, 200}, {340, 260}, Qt::NoModifier, "EllipseShape", {-20, -30, 40, 60},
         {320, 230}, false},
        {"polygon", ToolPolygon, {300, 200}, {340, 260}, Qt::NoModifier, "PolygonShape", {-20, -30, 40, 60},
         {320, 230}, false},
        {"star", ToolStar, {300, 200}, {340, 260}, Qt::NoModifier, "PolygonShape", {-20, -30, 40, 60}, {320, 230},
         true},
        {"Shift up and left: a square of the extent nearer zero", ToolRectangle, {700, 500}, {650, 470},
         Qt::ShiftModifier, "RectangleShape", {-15, -15, 30, 30}, {685, 485}, false},
        {"a click makes nothing", ToolEllipse, {500, 500}, {500, 500}, Qt::NoModifier, nullptr, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tool(c.tool);
        const QList<BaseEditor*> before = objects();
        const int steps = undo()->size();
        drag(c.from, c.to, c.modifiers);
        QList<BaseEditor*> made;
        for (BaseEditor* object : objects())
            if (!before.contains(object) && object->typeName() != "KeyframeManager")
                made << object;
        if (!c.kind) {
            EXPECT_TRUE(made.isEmpty());
            EXPECT_EQ(undo()->size(), steps);
            continue;
        }
        ASSERT_EQ(made.size(), 1);
        BaseEditor* object = made.first();
        EXPECT_EQ(object->typeName(), c.kind);
        EXPECT_EQ(dynamic_cast<NodeEditor*>(object)->nativeRect(), c.size);
        EXPECT_EQ(positionOf(object), c.position);
        EXPECT_EQ(propertyValue(object, "starShape").toBool(), c.star);
        EXPECT_EQ(object->startFrame(), 0);
        EXPECT_EQ(object->endFrame(), 249) << "the last frame of 250";
        EXPECT_EQ(undo()->size(), steps + 1);
        EXPECT_EQ(undo()->getUndoString(), "Create Object");
    }

    // Each size component is rounded on its own: -3.75 to -4, 7.5 to 8.
    tool(ToolRectangle);
    view()->setCreationRect(QRectF(100, 100, 10.4, 7.5));
    BaseEditor* rounded = view()->createShape();
    ASSERT_NE(rounded, nullptr);
    EXPECT_EQ(dynamic_cast<NodeEditor*>(rounded)->nativeRect(), QRectF(-5, -4, 10, 8));

    // A scene scaled by 2 halves the local rectangle.
    static_cast<QGraphicsItem*>(scene())->setScale(2);
    view()->setCreationRect(QRectF(100, 100, 100, 50));
    BaseEditor* halved = view()->createShape();
    static_cast<QGraphicsItem*>(scene())->setScale(1);
    ASSERT_NE(halved, nullptr);
    EXPECT_EQ(dynamic_cast<NodeEditor*>(halved)->nativeRect(), QRectF(-25, -12.5, 50, 25));

    // The press snaps to a guide; the end point does not.
    tool(ToolRectangle);
    Guide guide;
    guide.orientation = 2;
    guide.position = QPointF(800, 0);
    scene()->setGuides({guide});
    ASSERT_EQ(viewManager()->snapGuide()->snap(nullptr, QPointF(803, 300), Qt::NoModifier,
                                              SnapGuide::Strategies(SnapGuide::SnapGrid | SnapGuide::SnapGuideLine)),
              QPointF(800, 300));
    press(QPointF(803, 300));
    moveTo(QPointF(904, 400));
    release(QPointF(904, 400));
    BaseEditor* snapped = selection()->getFirstObject();
    ASSERT_NE(snapped, nullptr);
    EXPECT_EQ(dynamic_cast<NodeEditor*>(snapped)->nativeRect(), QRectF(-52, -50, 104, 100));
    EXPECT_EQ(positionOf(snapped), QPointF(852, 350)) << "from the guide at 800";
}

// A kind that makes no object leaves nothing behind: no object, no keyframe container (which
// would otherwise land in the scene on its own), no step.
TEST(CanvasShapes, AKindThatMakesNoObjectLeavesNothingAndNoUndoStep)
{
    UndoManager undo;
    std::unique_ptr<SceneManager, void (*)(SceneManager*)> document(studiotest::editDocument(),
                                                                     SceneManager::destorySceneManager);
    SceneEditor* scene = document->currentScene();
    const int children = scene->children(AnimationAll).size();
    QMap<QString, PropertyValue> map;
    map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
    EXPECT_EQ(canvasedit::createInStep(document.get(), scene, "NoSuchKind", map, "Create Object"), nullptr);
    EXPECT_EQ(scene->children(AnimationAll).size(), children);
    EXPECT_EQ(undo.size(), 0);
    EXPECT_FALSE(undo.isCollecting()) << "no collection left open";

    // The kinds the tools make do make an object, with its container, in one step.
    BaseEditor* made = canvasedit::createInStep(document.get(), scene, "RectangleShape", map, "Create Object");
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->keyframeManagerEditor(), nullptr);
    EXPECT_EQ(undo.size(), 1);
}
