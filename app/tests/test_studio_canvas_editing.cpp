// Drawing and editing on the studio's canvas as the operator works it: shapes dragged out with
// the shape tools, clicks and rubber bands, keys, text and the pen, the align, arrange and layer
// commands and the window's Edit commands. Pointer events go to the canvas's viewport alone;
// results are read in the object model, on the undo history and, saved, by kstudio-tool.
#include "app/tests/CanvasMenuDriver.h"
#include "app/common/InputDialog.h"
#include "app/studio/canvas/CanvasEditing.h"
#include "app/studio/canvas/GraphicsView.h"
#include "app/studio/library/TemplateView.h"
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
#include "libkinetstudio/tools/gradient/GradientTool.h"
#include "libkinetstudio/tools/path/PathTool.h"
#include "libkinetstudio/tools/text/TextTool.h"
#include "libkinetstudio/tools/path/PathToolSelection.h"
#include "libkinetstudio/tools/snapping/SnapGuide.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libkinetstudio/undo/UndoRecords.h"
#include "libkinetstudio/shapes/TextShape.h"
#include "libkinetstudio/values/LayerEffect.h"
#include "libkinetstudio/values/Text.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QWheelEvent>

using namespace canvastest;
using namespace KStudio;

namespace {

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

// The points of a shape's path where the canvas shows them.
QList<QPointF> scenePoints(ShapeEditor* shape, const QList<PathPoint*>& points)
{
    QList<QPointF> places;
    for (PathPoint* point : points)
        places << shape->mapToScene(point->point());
    return places;
}

QList<PathPoint*> allPoints(ShapeEditor* shape)
{
    QList<PathPoint*> points;
    for (PathSubpath* subpath : shape->pathShape()->subpaths())
        points.append(*subpath);
    return points;
}

bool near(const QPointF& a, const QPointF& b)
{
    return std::abs(a.x() - b.x()) < 0.01 && std::abs(a.y() - b.y()) < 0.01;
}

// The shape's points that lie (in the scene) on any of the places.
QList<PathPoint*> pointsAt(ShapeEditor* shape, const QList<QPointF>& places)
{
    QList<PathPoint*> found;
    for (PathPoint* point : allPoints(shape))
        for (const QPointF& place : places)
            if (near(shape->mapToScene(point->point()), place)) {
                found << point;
                break;
            }
    return found;
}

int savedNodes(const QJsonValue& geometry)
{
    int nodes = 0;
    for (const QJsonValue& subpath : geometry.toArray())
        nodes += subpath.toArray().size();
    return nodes;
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
        // The engine's thread walks the scene for every frame: the test changes it, as the
        // studio does, only under the canvas-change mutex (held from here to the end).
        canvasLock = std::make_unique<QMutexLocker>(canvasedit::canvasMutex());
    }
    void TearDown() override
    {
        canvasLock.reset();
        StudioCanvas::TearDown();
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
    // The display's pointer rested on a scene point, as the operator points at a handle before
    // pressing it.
    void hover(const QPointF& p)
    {
        QTest::mouseMove(view()->viewport(), view()->mapFromScene(p));
        QTest::qWait(80);
    }
    BaseEditor* rectangle(const QString& alias, const QRectF& size, const QPointF& position)
    {
        BaseEditor* object = studiotest::addRectangle(document(), scene(), size, position);
        if (object)
            object->setAliasName(alias);
        return object;
    }
    // Two rectangles A and B 100 wide, a group G of C and D 60 wide, and a text T "Hello", each
    // centred on its position.
    void makeObjects()
    {
        a = rectangle("A", QRectF(-50, -50, 100, 100), QPointF(400, 300));
        b = rectangle("B", QRectF(-50, -50, 100, 100), QPointF(600, 300));
        QMap<QString, PropertyValue> map;
        map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        map.insert("displayType", PropertyValue{PT_BOOL, true, QString()});
        g = document()->createEditorObject(scene(), "Group", map, false, true, true);
        ASSERT_NE(g, nullptr);
        g->setAliasName("G");
        c = rectangle("C", QRectF(-30, -30, 60, 60), QPointF(400, 600));
        d = rectangle("D", QRectF(-30, -30, 60, 60), QPointF(520, 600));
        c->setParent(g);
        d->setParent(g);
        auto* group = dynamic_cast<NodeEditor*>(g);
        group->setNativeRect(group->calculateRect());
        map.insert("editable", PropertyValue{PT_BOOL, false, QString()});
        map.insert("position", PropertyValue{PT_POINT, QPointF(900, 300), QString()});
        t = dynamic_cast<TextEditor*>(document()->createEditorObject(scene(), "Text", map, false, true, true));
        ASSERT_NE(t, nullptr);
        t->setAliasName("T");
        t->setPlainText("Hello");
        selection()->clearSelection();
    }
    QString selectedNames() const
    {
        QStringList names;
        for (BaseEditor* o : selected())
            names << o->aliasName();
        names.sort();
        return names.join(",");
    }
    QPointF positionOf(BaseEditor* object) const
    {
        auto* node = dynamic_cast<NodeEditor*>(object);
        return node ? node->position() : QPointF(-99999, -99999);
    }

    std::unique_ptr<QMutexLocker> canvasLock;
    BaseEditor *a = nullptr, *b = nullptr, *g = nullptr, *c = nullptr, *d = nullptr;
    TextEditor* t = nullptr;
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


// Clicks, Shift bands, group bands, right clicks and double clicks with the Select tool.
TEST_F(CanvasEditing, ClicksAndBandsPickObjectsAsTheOperatorExpects)
{
    openScene();
    makeObjects();
    const auto selectedSet = [&] { return selectedNames(); };

    click(QPointF(400, 300));
    EXPECT_EQ(selectedSet(), "A") << "a click picks the object";
    click(QPointF(700, 800));
    EXPECT_EQ(selectedSet(), "") << "a click on empty canvas clears";

    // A Shift band over a selected and an unselected object inverts both while it covers them
    // and gives them back when it shrinks away.
    selection()->setSelection(a);
    press(QPointF(300, 200), Qt::ShiftModifier);
    moveTo(QPointF(700, 400), Qt::ShiftModifier);
    EXPECT_EQ(selectedSet(), "B");
    moveTo(QPointF(310, 210), Qt::ShiftModifier);
    EXPECT_EQ(selectedSet(), "A");
    release(QPointF(310, 210), Qt::ShiftModifier);
    EXPECT_EQ(selectedSet(), "A");

    // A band over a child of a group whose shape it also meets takes the group whole.
    press(QPointF(480, 660));
    moveTo(QPointF(560, 560));
    release(QPointF(560, 560));
    EXPECT_EQ(selectedSet(), "G");

    // Right clicks: on empty canvas the selection goes; an unselected object becomes the
    // selection; a click on one of several selected objects keeps them all. Each opens the canvas
    // menu, dismissed here.
    const auto rightClick = [&](const QPointF& at) {
        menutest::onMenu([&] { mouse(QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton); }, {});
        mouse(QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    };
    rightClick(QPointF(700, 800));
    EXPECT_EQ(selectedSet(), "");
    selection()->setSelection(a);
    rightClick(QPointF(600, 300));
    EXPECT_EQ(selectedSet(), "B");
    selection()->setSelection(QList<BaseEditor*>{a, b});
    rightClick(QPointF(400, 300));
    EXPECT_EQ(selectedSet(), "A,B");

    // A double click in a selected group picks the child under the pointer.
    selection()->setSelection(g);
    doubleClick(QPointF(400, 600));
    EXPECT_EQ(selectedSet(), "C");
    // On a text it starts the Text tool and its editing.
    selection()->setSelection(t);
    doubleClick(QPointF(t->sceneBoundingRect().center()));
    EXPECT_EQ(view()->toolType(), ToolText);
    EXPECT_EQ(int(t->textInteractionFlags()), int(Qt::TextEditorInteraction));

    // The wheel neither scrolls nor zooms.
    const QTransform zoom = view()->transform();
    const QPointF centre = view()->mapToScene(view()->viewport()->rect().center());
    QWheelEvent wheel(QPointF(200, 200), view()->viewport()->mapToGlobal(QPoint(200, 200)), QPoint(0, 120),
                      QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view()->viewport(), &wheel);
    EXPECT_EQ(view()->transform(), zoom);
    EXPECT_EQ(view()->mapToScene(view()->viewport()->rect().center()), centre);
}

// Arrow keys move the selection (or its points), Escape returns to Select, and keys reach the
// text being edited.
// The window's Group and UnGroup follow the selection the canvas clicks make: Group for objects
// of one parent, UnGroup for one group with children, neither with nothing selected.
TEST_F(CanvasEditing, GroupAndUnGroupFollowTheSelectionTheClicksMake)
{
    openScene();
    makeObjects();
    const auto actions = [&] {
        return std::make_pair(studio->actionGroup->isEnabled(), studio->actionUnGroup->isEnabled());
    };
    click(QPointF(700, 800));
    EXPECT_EQ(actions(), std::make_pair(false, false)) << "nothing selected";
    click(QPointF(400, 300));
    click(QPointF(600, 300), Qt::ShiftModifier);
    ASSERT_EQ(selectedNames(), "A,B");
    EXPECT_EQ(actions(), std::make_pair(true, false)) << "two objects of the scene";
    drag(QPointF(480, 660), QPointF(560, 560)); // a band over C takes its group whole
    ASSERT_EQ(selectedNames(), "G");
    EXPECT_EQ(actions(), std::make_pair(true, true)) << "one group with children";
    click(QPointF(700, 800));
    EXPECT_EQ(actions(), std::make_pair(false, false)) << "the selection cleared";
}

TEST_F(CanvasEditing, KeysMoveTheSelectionOrItsPointsOrReachTheEditedText)
{
    openScene();
    makeObjects();

    // Nothing selected: the keys move nothing and leave no step.
    selection()->clearSelection();
    const int steps = undo()->size();
    key(Qt::Key_Right);
    EXPECT_EQ(positionOf(a), QPointF(400, 300));
    EXPECT_EQ(undo()->size(), steps);

    // Ctrl+Right moves both by 10 in one step; undo gives both back.
    selection()->setSelection(QList<BaseEditor*>{a, b});
    key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(positionOf(a), QPointF(410, 300));
    EXPECT_EQ(positionOf(b), QPointF(610, 300));
    EXPECT_EQ(undo()->getUndoString(), "Move Object");
    EXPECT_EQ(undo()->size(), steps + 1);
    undo()->undo();
    EXPECT_EQ(positionOf(a), QPointF(400, 300));
    EXPECT_EQ(positionOf(b), QPointF(600, 300));

    // Keys go to the text being edited: the caret moves, the object does not.
    selection()->clearSelection();
    tool(ToolText);
    click(t->sceneBoundingRect().center());
    ASSERT_EQ(int(t->textInteractionFlags()), int(Qt::TextEditorInteraction)) << "a Text click edits it";
    ASSERT_EQ(selected(), QList<BaseEditor*>{t});
    key(Qt::Key_Left);
    const int caret = t->textTool()->textCursor();
    const QPointF at = positionOf(t);
    key(Qt::Key_Right);
    EXPECT_EQ(t->textTool()->textCursor(), caret + 1);
    EXPECT_EQ(positionOf(t), at);
    tool(ToolSelect);
    EXPECT_EQ(int(t->textInteractionFlags()), 0) << "another tool ends the editing";

    // Escape while drawing with the pen: the Select tool, which ends the path as a shape.
    selection()->clearSelection();
    tool(ToolCurve);
    const int shapes = objectsOf("Shape").size();
    click(QPointF(300, 700));
    click(QPointF(420, 760));
    moveTo(QPointF(500, 800));
    key(Qt::Key_Escape);
    EXPECT_EQ(view()->toolType(), ToolSelect);
    ASSERT_EQ(objectsOf("Shape").size(), shapes + 1) << "the pen's two points became a shape";
    auto* path = dynamic_cast<ShapeEditor*>(objectsOf("Shape").last());
    ASSERT_NE(path, nullptr);
    ASSERT_NE(path->pathShape(), nullptr);
    EXPECT_EQ(path->pathShape()->pointCount(), 2) << "without the point following the pointer";

    // The point tool with both points picked: Down moves only them, in "Move Points".
    selection()->setSelection(path);
    tool(ToolEditPoint);
    ASSERT_NE(path->pathToolSelection(), nullptr) << "the path brings its own point tool";
    const QList<QPointF> penPoints = scenePoints(path, allPoints(path));
    hover(penPoints[0]);
    click(penPoints[0]);
    hover(penPoints[1]);
    click(penPoints[1], Qt::ShiftModifier);
    ASSERT_EQ(path->pathToolSelection()->size(), 2) << "a click and a Shift+click";
    const QPointF shapeAt = positionOf(path);
    const QRectF before = path->sceneBoundingRect();
    key(Qt::Key_Down);
    EXPECT_EQ(undo()->getUndoString(), "Move Points");
    EXPECT_EQ(positionOf(path), shapeAt) << "the object stays";
    EXPECT_NEAR(path->sceneBoundingRect().top(), before.top() + 1, 0.01) << "its points moved";

    // Delete with every point selected removes the object.
    const QString name = path->name();
    view()->deleteSelectedObject(false, true);
    EXPECT_EQ(document()->findObjectName(name, 0), nullptr);
    EXPECT_EQ(undo()->getUndoString(), "Delete Points");
}

// Texts become shapes, one per visible character, grouped when more than one, in the place of
// the text; pen paths become shapes in one step.
TEST_F(CanvasEditing, TextsBecomeShapesOfTheirLettersAndPenPathsOneShapeInOneStep)
{
    openScene();
    makeObjects();
    struct Case {
        const char* text;
        bool inGroup;
        QStringList letters; // the shapes' aliases in order; empty: nothing replaces the text
    };
    const Case cases[] = {
        {"ab cd", false, {"a", "b", "c", "d"}},
        {"x", false, {"x"}},
        {"   ", false, {}},
        {"ab", true, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QMap<QString, PropertyValue> map;
        map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        map.insert("displayType", PropertyValue{PT_BOOL, true, QString()});
        map.insert("position", PropertyValue{PT_POINT, QPointF(900, 500), QString()});
        auto* text = dynamic_cast<TextEditor*>(
            document()->createEditorObject(c.inGroup ? g : scene(), "Text", map, true, true, true));
        ASSERT_NE(text, nullptr);
        text->setPlainText(c.text);
        text->setAliasName("Words");
        const QString textName = text->name();
        const QList<CharOutline> glyphs = text->textShape()->outlines();
        // Where the characters are painted, in the scene.
        QRectF painted;
        const double left = text->textShape()->boundingRect().left();
        for (const CharOutline& glyph : glyphs)
            painted |= text->sceneTransform().map(glyph.outline.translated(-left, 0)).boundingRect();
        const QList<BaseEditor*> before = objects();
        selection()->setSelection(text);
        const int steps = undo()->size();

        view()->convertToPath();

        EXPECT_EQ(document()->findObjectName(textName, 0), nullptr) << "the text is gone";
        EXPECT_EQ(undo()->size(), steps + 1);
        EXPECT_EQ(undo()->getUndoString(), "Convert To Path");
        QList<BaseEditor*> shapes, groups;
        for (BaseEditor* object : objects()) {
            if (before.contains(object))
                continue;
            if (object->typeName() == "Shape")
                shapes << object;
            else if (object->typeName() == "Group")
                groups << object;
        }
        QStringList letters;
        QRectF made;
        for (BaseEditor* shape : shapes) {
            letters << shape->aliasName();
            made |= shape->sceneBoundingRect();
            EXPECT_NE(shape->keyframeManagerEditor(), nullptr);
            EXPECT_TRUE(propertyValue(shape, "closedCurve").toBool());
        }
        letters.sort(); // (listed top of the stack first: the last character made)
        EXPECT_EQ(letters, c.letters);
        if (c.letters.size() > 1) {
            ASSERT_EQ(groups.size(), 1);
            BaseEditor* group = groups.first();
            EXPECT_EQ(group->aliasName(), "Words");
            EXPECT_EQ(selected(), QList<BaseEditor*>{group});
            for (BaseEditor* shape : shapes)
                EXPECT_EQ(shape->parentEditor(), group);
            EXPECT_EQ(group->parentEditor(), c.inGroup ? g : static_cast<BaseEditor*>(scene()));
        } else {
            EXPECT_TRUE(groups.isEmpty());
            EXPECT_EQ(selected(), shapes);
        }
        if (!shapes.isEmpty()) {
            // The letters stay where they were painted (the stroke widens the shapes a little).
            EXPECT_NEAR(made.center().x(), painted.center().x(), 2.0);
            EXPECT_NEAR(made.center().y(), painted.center().y(), 2.0);
        }

        // One undo gives the text back and takes the shapes away.
        undo()->undo();
        ASSERT_NE(document()->findObjectName(textName, 0), nullptr);
        for (BaseEditor* object : objects())
            EXPECT_TRUE(before.contains(object) || object->name() == textName ||
                        object->typeName() == "KeyframeManager")
                << object->typeName().toStdString();
        document()->destroyEditorObject(document()->findObjectName(textName, 0), false);
    }

    // A closed pen path; five points, one step, none of the pen's own steps left.
    tool(ToolCurve);
    const QList<BaseEditor*> before = objects();
    const int steps = undo()->position();
    for (const QPointF& p : {QPointF(300, 700), QPointF(400, 650), QPointF(500, 700), QPointF(450, 800),
                             QPointF(350, 800)})
        click(p);
    click(QPointF(300, 700));
    QList<BaseEditor*> drawn;
    for (BaseEditor* object : objects())
        if (!before.contains(object) && object->typeName() == "Shape")
            drawn << object;
    ASSERT_EQ(drawn.size(), 1);
    BaseEditor* path = drawn.first();
    EXPECT_TRUE(propertyValue(path, "closedCurve").toBool());
    EXPECT_EQ(dynamic_cast<ShapeEditor*>(path)->pathShape()->pointCount(), 5);
    EXPECT_EQ(undo()->position(), steps + 1);
    EXPECT_EQ(undo()->size(), steps + 1) << "nothing left to redo";
    EXPECT_EQ(undo()->getUndoString(), "Create Object");
    for (UndoBase* step : undo()->steps())
        EXPECT_TRUE(step->caption != "Add Point" && step->caption != "Move Point") << step->caption.toStdString();
    EXPECT_EQ(selected(), QList<BaseEditor*>{path});
    const QString name = path->name();
    undo()->undo();
    EXPECT_EQ(document()->findObjectName(name, 0), nullptr) << "one undo takes the whole path";
    EXPECT_EQ(undo()->size(), steps + 1) << "(its step now to redo)";
    EXPECT_EQ(undo()->position(), steps);

    // An open one.
    click(QPointF(700, 700));
    click(QPointF(800, 760));
    mouse(QEvent::MouseButtonDblClick, QPointF(800, 760), Qt::LeftButton, Qt::LeftButton);
    release(QPointF(800, 760));
    BaseEditor* open = selection()->getFirstObject();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->typeName(), "Shape");
    EXPECT_FALSE(propertyValue(open, "closedCurve").toBool());
}

namespace {

QAction* actionWithData(int value)
{
    auto* action = new QAction();
    action->setData(value);
    return action;
}

} // namespace

// Align to the frame, restack, layer effect, blend, rasterize, convert and delete: each one
// undo step of its caption.
TEST_F(CanvasEditing, CommandsAlignRestackAndSetLayersEachAsOneStep)
{
    openScene();
    ASSERT_EQ(view()->graphicsScene()->frameSize(), QSize(1920, 1080));
    struct AlignCase {
        const char* what;
        void (GraphicsView::*command)();
        const char* caption;
        QList<QPair<QRectF, QPointF>> objects; // size and position
        QList<QPointF> moved;                  // the positions afterwards
    };
    const AlignCase cases[] = {
        {"HCenter, 200 wide at 100", &GraphicsView::itemHCenter, "HCenter", {{{-100, -50, 200, 100}, {200, 300}}},
         {{960, 300}}},
        {"HCenter of two spanning 100 to 500", &GraphicsView::itemHCenter, "HCenter",
         {{{-100, -50, 200, 100}, {200, 300}}, {{-50, -50, 100, 100}, {450, 500}}}, {{860, 300}, {1110, 500}}},
        {"HCenter truncates -0.5 to 0", &GraphicsView::itemHCenter, nullptr, {{{-100.5, -50, 201, 100}, {960.5, 300}}},
         {{960.5, 300}}},
        {"VCenter", &GraphicsView::itemVCenter, "VCenter", {{{-50, -50, 100, 100}, {400, 100}}}, {{400, 540}}},
        {"Top at -40", &GraphicsView::itemTop, "Top", {{{-50, -50, 100, 100}, {400, 10}}, {{-50, -50, 100, 100}, {600, 200}}},
         {{400, 50}, {600, 240}}},
        {"Bottom", &GraphicsView::itemBottom, "Bottom", {{{-50, -50, 100, 100}, {400, 100}}}, {{400, 1030}}},
        {"Left", &GraphicsView::itemLeft, "Left", {{{-50, -50, 100, 100}, {400, 100}}}, {{50, 100}}},
        {"Right: the rightmost flush, the others keep their distance", &GraphicsView::itemRight, "Right",
         {{{-50, -50, 100, 100}, {450, 100}}, {{-50, -50, 100, 100}, {650, 300}}}, {{1670, 100}, {1870, 300}}},
        {"Right of a selection wholly left of the frame", &GraphicsView::itemRight, "Right",
         {{{-100, -50, 200, 100}, {-200, 300}}}, {{1820, 300}}},
        {"Bottom of a selection wholly above the frame", &GraphicsView::itemBottom, "Bottom",
         {{{-50, -50, 100, 100}, {400, -200}}}, {{400, 1030}}},
    };
    for (const AlignCase& c : cases) {
        SCOPED_TRACE(c.what);
        QList<BaseEditor*> made;
        for (const auto& o : c.objects)
            made << rectangle("box", o.first, o.second);
        selection()->setSelection(made);
        const int at = undo()->position();
        (view()->*c.command)();
        for (int i = 0; i < made.size(); ++i)
            EXPECT_EQ(positionOf(made[i]), c.moved[i]) << i;
        if (c.caption) {
            EXPECT_EQ(undo()->position(), at + 1);
            EXPECT_EQ(undo()->getUndoString(), c.caption);
            undo()->undo();
            for (int i = 0; i < made.size(); ++i)
                EXPECT_EQ(positionOf(made[i]), c.objects[i].second) << "undone " << i;
        } else {
            EXPECT_EQ(undo()->position(), at) << "nothing moved, no step";
        }
        for (BaseEditor* o : made)
            document()->destroyEditorObject(o, false);
    }

    // Restacking moves the first selected object within its parent.
    BaseEditor* bottom = rectangle("bottom", {-50, -50, 100, 100}, {300, 300});
    BaseEditor* middle = rectangle("middle", {-50, -50, 100, 100}, {320, 320});
    BaseEditor* top = rectangle("top", {-50, -50, 100, 100}, {340, 340});
    const auto order = [&] {
        QStringList names;
        for (BaseLayer* child : scene()->children(AnimationAll))
            if (auto* o = dynamic_cast<BaseEditor*>(child))
                if (o == bottom || o == middle || o == top)
                    names << o->aliasName();
        return names.join(",");
    };
    ASSERT_EQ(order(), "top,middle,bottom");
    selection()->setSelection(top);
    view()->bringFoward();
    EXPECT_EQ(order(), "top,middle,bottom") << "already on top";
    view()->sendBackward();
    EXPECT_EQ(order(), "middle,top,bottom");
    EXPECT_EQ(undo()->getUndoString(), "SendBackward");
    EXPECT_GT(top->zIndex(), bottom->zIndex());
    EXPECT_LT(top->zIndex(), middle->zIndex()) << "the stacking values follow";
    view()->sendToBack();
    EXPECT_EQ(order(), "middle,bottom,top");
    view()->bringToFront();
    EXPECT_EQ(order(), "top,middle,bottom");
    EXPECT_EQ(undo()->getUndoString(), "BringToFront");
    undo()->undo();
    EXPECT_EQ(order(), "middle,bottom,top");

    // Layer effect: the same kind keeps the effect's keyframes, another kind drops them.
    auto* node = dynamic_cast<NodeEditor*>(middle);
    LayerEffect shadow = node->layerEffect();
    shadow.type = LayerEffect::DropShadow;
    node->setLayerEffect(shadow);
    node->addKeyframe(317, true);
    ASSERT_EQ(node->keyframes(317, false).size(), 1);
    selection()->setSelection(middle);
    std::unique_ptr<QAction> dropShadow(actionWithData(1)), innerShadow(actionWithData(2)), blend(actionWithData(5));
    view()->setLayerEffect(dropShadow.get());
    EXPECT_EQ(node->keyframes(317, false).size(), 1);
    view()->setLayerEffect(innerShadow.get());
    EXPECT_EQ(node->layerEffect().type, 2);
    EXPECT_TRUE(node->keyframes(317, false).isEmpty());
    EXPECT_EQ(undo()->getUndoString(), "Layer Effect");

    selection()->setSelection(QList<BaseEditor*>{middle, top});
    view()->setBlendMode(blend.get());
    EXPECT_EQ(dynamic_cast<NodeEditor*>(middle)->blendingMode(), 5);
    EXPECT_EQ(dynamic_cast<NodeEditor*>(top)->blendingMode(), 5);
    EXPECT_EQ(undo()->getUndoString(), "blend");
    view()->convertToRasterize(true);
    EXPECT_TRUE(dynamic_cast<NodeEditor*>(top)->rasterize());
    EXPECT_EQ(undo()->getUndoString(), "Rasterize");

    selection()->setSelection(top);
    ASSERT_TRUE(dynamic_cast<ShapeEditor*>(top)->parametricShape());
    view()->convertToPath();
    EXPECT_FALSE(dynamic_cast<ShapeEditor*>(top)->parametricShape());
    EXPECT_EQ(undo()->getUndoString(), "Convert To Path");

    const QString name = top->name();
    view()->deleteSelectedObject(false, true);
    EXPECT_EQ(document()->findObjectName(name, 0), nullptr);
    EXPECT_EQ(undo()->getUndoString(), "Multi Object delete");
    undo()->undo();
    EXPECT_NE(document()->findObjectName(name, 0), nullptr);
}

namespace {

QString plain(const Text& text)
{
    QStringList lines;
    for (const Text::Line& line : text.lines) {
        QString chars;
        for (const Text::CharFormat& format : line.formats)
            chars += format.text;
        lines << chars;
    }
    return lines.join('\n');
}

} // namespace

// The window's Edit commands on the canvas's objects and on text being edited.
TEST_F(CanvasEditing, EditCommandsCopyPasteDeleteRenameAndUndoAsTheWindowsSlots)
{
    openScene();
    makeObjects();
    ClipboardManager* objectsClipboard = ClipboardManager::instance();
    ASSERT_NE(objectsClipboard, nullptr);

    // Copy with nothing selected hands the selection object itself over: the clipboard then
    // holds nothing of the object copied before.
    selection()->setSelection(a);
    studio->editCopy();
    ASSERT_EQ(objectsClipboard->buffer().size(), 1);
    selection()->clearSelection();
    studio->editCopy();
    EXPECT_TRUE(objectsClipboard->buffer().isEmpty());

    // Rename of three objects: one step.
    studiotest::answerName("Logo");
    selection()->setSelection(QList<BaseEditor*>{a, b, c});
    const int at = undo()->position();
    studio->editRename();
    EXPECT_EQ(a->aliasName(), "Logo");
    EXPECT_EQ(b->aliasName(), "Logo");
    EXPECT_EQ(c->aliasName(), "Logo");
    EXPECT_EQ(undo()->position(), at + 1);
    EXPECT_EQ(undo()->getUndoString(), "Rename");

    // Undo while playing stops the playback for the step and starts it again.
    QAction* play = studio->actionPlay;
    ASSERT_NE(play, nullptr);
    play->setChecked(true);
    QSignalSpy toggles(play, &QAction::toggled);
    studio->cmdUndo();
    EXPECT_EQ(a->aliasName(), "A");
    EXPECT_EQ(c->aliasName(), "C");
    ASSERT_EQ(toggles.size(), 2);
    EXPECT_FALSE(toggles[0][0].toBool());
    EXPECT_TRUE(toggles[1][0].toBool()) << "playing again";
    play->setChecked(false);

    // Text being edited: another program's "a CR LF b CR c LF" pastes as four lines, each
    // character in the window's default font, fill and stroke.
    selection()->clearSelection();
    tool(ToolText);
    click(t->sceneBoundingRect().center());
    ASSERT_EQ(int(t->textInteractionFlags()), int(Qt::TextEditorInteraction));
    ASSERT_EQ(selected(), QList<BaseEditor*>{t});
    key(Qt::Key_End);
    QApplication::clipboard()->setText("a\r\nb\rc\n");
    ASSERT_TRUE(apptest::waitUntil([&] { return studio->clipBoard() == nullptr; }));
    studio->editPaste();
    const Text pasted = t->text();
    ASSERT_EQ(pasted.lines.size(), 4) << plain(pasted).toStdString();
    EXPECT_TRUE(plain(pasted).endsWith("a\nb\nc\n")) << plain(pasted).toStdString();
    const Text::CharFormat& b0 = pasted.lines[1].formats.value(0);
    EXPECT_EQ(b0.text, "b");
    EXPECT_EQ(b0.font, studio->defaultFont());
    EXPECT_EQ(b0.fill, studio->defaultFill());
    EXPECT_EQ(b0.stroke, studio->defaultStroke());

    // A copy of text in the studio goes on the system clipboard too; a copy in another program
    // then replaces it, and the next paste takes the other program's text.
    studio->editCopy();
    QTest::qWait(300);
    ASSERT_NE(studio->clipBoard(), nullptr) << "the studio's own copy keeps its formatted text";
    EXPECT_EQ(QApplication::clipboard()->text(), plain(*studio->clipBoard()));
    QApplication::clipboard()->setText("zz");
    ASSERT_TRUE(apptest::waitUntil([&] { return studio->clipBoard() == nullptr; }))
        << "another program's copy clears the studio's text clipboard";
    studio->editPaste();
    EXPECT_TRUE(plain(t->text()).contains("zz"));

    tool(ToolSelect);
    const QString aName = a->name();
    selection()->setSelection(a);
    studio->editDelete();
    EXPECT_EQ(document()->findObjectName(aName, 0), nullptr);
    EXPECT_EQ(undo()->getUndoString(), "Multi Object delete");

    // A web page taking keyboard and pointer is not deleted.
    QMap<QString, PropertyValue> map;
    map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
    map.insert("displayType", PropertyValue{PT_BOOL, true, QString()});
    map.insert("size", PropertyValue{PT_RECT, QRectF(-160, -90, 320, 180), QString()});
    auto* page = dynamic_cast<WebBrowserEditor*>(document()->createEditorObject(scene(), "WebBrowser", map, true, true, true));
    ASSERT_NE(page, nullptr);
    page->interact = true;
    selection()->setSelection(page);
    const QString pageName = page->name();
    studio->editDelete();
    EXPECT_NE(document()->findObjectName(pageName, 0), nullptr);
    page->interact = false;

    // A template stored under a used name replaces the one of that name.
    selection()->setSelection(b);
    studiotest::answerName("Lower");
    studio->copyToTemplate();
    studiotest::answerName("Lower");
    studio->copyToTemplate();
    EXPECT_EQ(studio->templateView()->names(), QStringList{"Lower"});
    EXPECT_EQ(objectsClipboard->templates().count("Lower"), 1u);
}

// A Text click on empty canvas makes a text there, ready for typing; a second click elsewhere
// while it is still empty moves it there instead of making another.
TEST_F(CanvasEditing, TextClicksPlaceOneEmptyTextWhereClicked)
{
    openScene();
    tool(ToolText);
    const int at = undo()->position();
    click(QPointF(500, 400));
    QList<BaseEditor*> texts = objectsOf("Text");
    ASSERT_EQ(texts.size(), 1);
    auto* text = dynamic_cast<TextEditor*>(texts.first());
    EXPECT_EQ(int(text->textInteractionFlags()), int(Qt::TextEditorInteraction));
    EXPECT_EQ(undo()->position(), at + 1);
    EXPECT_EQ(undo()->getUndoString(), "Create Object");
    EXPECT_EQ(propertyValue(text, "editable").toBool(), false);
    const QPointF first = positionOf(text);
    EXPECT_NEAR(first.x() + text->baseRect().center().x(), 500, 0.5);
    EXPECT_NEAR(first.y() + text->baseRect().center().y(), 400, 0.5);

    click(QPointF(700, 600));
    texts = objectsOf("Text");
    ASSERT_EQ(texts.size(), 1) << "the empty text moved";
    EXPECT_EQ(texts.first(), text);
    EXPECT_NEAR(positionOf(text).x() - first.x(), 200, 0.5);
    EXPECT_NEAR(positionOf(text).y() - first.y(), 200, 0.5);

    // Another tool drops it, being empty.
    tool(ToolSelect);
    EXPECT_TRUE(objectsOf("Text").isEmpty());
}

// Every shape the shape tools draw brings its point and gradient tools: turned into a path, a
// rectangle's and a star's points are picked by a band, dragged and nudged as one "Move Points"
// step each, and one of them deleted, as the saved file shows.
TEST_F(CanvasEditing, ThePointToolPicksDragsNudgesAndDeletesThePointsOfEveryDrawnShape)
{
    openScene();
    struct Case {
        const char* what;
        TOOL_TYPE tool;
        const char* kind;
        QPointF corner; // where the drag starts; it draws 200 x 200
    };
    const Case cases[] = {{"rectangle", ToolRectangle, "RectangleShape", {400, 300}},
                          {"star", ToolStar, "PolygonShape", {800, 300}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        selection()->clearSelection();
        tool(c.tool);
        drag(c.corner, c.corner + QPointF(200, 200));
        ASSERT_FALSE(objectsOf(c.kind).isEmpty());
        auto* shape = dynamic_cast<ShapeEditor*>(objectsOf(c.kind).last());
        ASSERT_NE(shape, nullptr);
        ASSERT_NE(shape->pathTool, nullptr) << "the drawn shape has its point tool";
        ASSERT_NE(shape->gradientTool, nullptr) << "and its gradient tool";
        ASSERT_EQ(selected(), QList<BaseEditor*>{shape});
        studio->actionConvertToPath->trigger();
        ASSERT_FALSE(shape->parametricShape()) << "its outline is points now";
        const int count = shape->pathShape()->pointCount();
        ASSERT_GE(count, 4);

        // A band over the left part picks the points there and no others.
        tool(ToolEditPoint);
        const double bandRight = c.corner.x() + 80;
        drag(c.corner - QPointF(20, 20), QPointF(bandRight, c.corner.y() + 220));
        ASSERT_EQ(selected(), QList<BaseEditor*>{shape}) << "the band keeps the shape selected";
        PathToolSelection* picked = shape->pathToolSelection();
        ASSERT_NE(picked, nullptr);
        QList<PathPoint*> inBand, outside;
        for (PathPoint* point : allPoints(shape))
            (shape->mapToScene(point->point()).x() < bandRight ? inBand : outside) << point;
        ASSERT_FALSE(inBand.isEmpty());
        ASSERT_FALSE(outside.isEmpty());
        EXPECT_EQ(picked->selectedPoints(), QSet<PathPoint*>(inBand.begin(), inBand.end()));

        // Dragged by one of them: the picked points move together, in one step.
        const QList<QPointF> bandAt = scenePoints(shape, inBand);
        const QList<QPointF> restAt = scenePoints(shape, outside);
        const QPointF grip = bandAt.first();
        hover(grip);
        ASSERT_TRUE(apptest::waitUntil([&] { return shape->pathTool->activeHandle() != nullptr; }, 3000))
            << "resting on a point makes it the active handle";
        int steps = undo()->size();
        press(grip);
        moveTo(grip + QPointF(15, 10));
        moveTo(grip + QPointF(30, 20));
        release(grip + QPointF(30, 20));
        EXPECT_EQ(undo()->getUndoString(), "Move Points");
        EXPECT_EQ(undo()->size(), steps + 1) << "one step for the whole drag";
        const QPointF moved = shape->mapToScene(inBand.first()->point()) - grip;
        EXPECT_GT(moved.x(), 20);
        EXPECT_GT(moved.y(), 10);
        const QList<QPointF> draggedAt = scenePoints(shape, inBand);
        for (int i = 0; i < inBand.size(); ++i)
            EXPECT_TRUE(near(draggedAt[i], bandAt[i] + moved)) << "picked point " << i;
        const QList<QPointF> restNow = scenePoints(shape, outside);
        for (int i = 0; i < outside.size(); ++i)
            EXPECT_TRUE(near(restNow[i], restAt[i])) << "other point " << i;

        // Right nudges them by one, one step per key; undo puts the drag's places back.
        steps = undo()->size();
        key(Qt::Key_Right);
        EXPECT_EQ(undo()->getUndoString(), "Move Points");
        EXPECT_EQ(undo()->size(), steps + 1);
        const QList<QPointF> nudgedAt = scenePoints(shape, pointsAt(shape, draggedAt));
        EXPECT_EQ(nudgedAt.size(), 0) << "no picked point stays where the drag left it";
        for (const QPointF& p : draggedAt)
            EXPECT_EQ(pointsAt(shape, {p + QPointF(1, 0)}).size(), 1) << "each is one to the right";
        for (const QPointF& p : restAt)
            EXPECT_EQ(pointsAt(shape, {p}).size(), 1) << "the others stay";
        undo()->undo();
        EXPECT_EQ(pointsAt(shape, draggedAt).size(), inBand.size()) << "undo gives the dragged places back";
        EXPECT_EQ(shape->pathToolSelection()->size(), inBand.size()) << "and keeps the points picked";
        undo()->redo();

        // A click on one point of the other side picks it alone; Delete takes that point only.
        // (Undo and redo rebuilt the path: its points are found again by their places.)
        const QPointF victimAt = restAt.last();
        ASSERT_EQ(pointsAt(shape, {victimAt}).size(), 1);
        hover(victimAt);
        ASSERT_TRUE(apptest::waitUntil([&] { return shape->pathTool->activeHandle() != nullptr; }, 3000));
        click(victimAt);
        ASSERT_EQ(shape->pathToolSelection()->size(), 1);
        steps = undo()->size();
        studio->actionDelete->trigger();
        EXPECT_EQ(undo()->getUndoString(), "Delete Points");
        EXPECT_EQ(undo()->size(), steps + 1);
        ASSERT_NE(document()->findObjectName(shape->name(), 0), nullptr) << "the shape stays";
        EXPECT_EQ(shape->pathShape()->pointCount(), count - 1);
        for (PathPoint* point : allPoints(shape))
            EXPECT_FALSE(near(shape->mapToScene(point->point()), victimAt));

        const QString path = home.path() + "/points.ksprj";
        ASSERT_TRUE(document()->saveScene(path));
        EXPECT_EQ(savedNodes(studiotest::savedValue(path, shape->name(), "geometry", "1920x1080")), count - 1);
        EXPECT_FALSE(studiotest::savedValue(path, shape->name(), "parametricShape", "1920x1080").toBool());
    }
}

// A gradient fill and stroke show their handles with the gradient tool; dragging the fill's end
// handle is one "Change Gradient" step and the file keeps the new end.
TEST_F(CanvasEditing, TheGradientToolShowsAndDragsAShapesGradientHandles)
{
    openScene();
    auto* shape = dynamic_cast<ShapeEditor*>(rectangle("Glow", QRectF(-100, -50, 200, 100), QPointF(500, 400)));
    ASSERT_NE(shape, nullptr);
    FillStyle fill(FillStyle::Linear);
    fill.stops = {{0, Qt::black}, {1, Qt::white}};
    fill.linearStart = QPointF(0.5, 0);
    fill.linearEnd = QPointF(0.5, 1);
    shape->setFill(fill);
    StrokeStyle stroke(FillStyle::Radial);
    stroke.width = 8;
    stroke.stops = {{0, Qt::red}, {1, Qt::blue}};
    stroke.radialCenter = QPointF(0.5, 0.5);
    stroke.radialEdge = QPointF(1, 0.5);
    shape->setStroke(stroke);
    selection()->clearSelection();
    const QString name = shape->name();
    click(QPointF(500, 400));
    ASSERT_EQ(selected(), QList<BaseEditor*>{shape});
    const QImage plain = shot();

    tool(ToolEditGradient);
    GradientTool* gradients = shape->gradientTool;
    ASSERT_NE(gradients, nullptr) << "the shape has its gradient tool";
    ASSERT_NE(gradients->fillStrategy(), nullptr) << "the fill's handles";
    ASSERT_NE(gradients->strokeStrategy(), nullptr) << "the stroke's handles";
    EXPECT_EQ(gradients->fillStrategy()->handles(), QList<QPointF>({QPointF(0.5, 0), QPointF(0.5, 1)}))
        << "the fill's handles where its gradient runs";
    // That is from the top middle to the bottom middle of the rectangle.
    const QPointF end = shape->mapToScene(QPointF(0, 50));
    const QImage withHandles = shot();
    EXPECT_NE(at(withHandles, end), at(plain, end)) << "the canvas shows the end handle";

    hover(end);
    const int steps = undo()->size();
    press(end);
    moveTo(end + QPointF(20, -25));
    moveTo(end + QPointF(40, -50));
    release(end + QPointF(40, -50));
    EXPECT_EQ(undo()->getUndoString(), "Change Gradient");
    EXPECT_EQ(undo()->size(), steps + 1) << "one step for the whole drag";
    EXPECT_NEAR(shape->fill().linearEnd.x(), 0.7, 0.01);
    EXPECT_NEAR(shape->fill().linearEnd.y(), 0.5, 0.01);
    EXPECT_NEAR(shape->fill().linearStart.y(), 0.0, 0.01) << "the start stays";
    EXPECT_EQ(shape->stroke().radialEdge, QPointF(1, 0.5)) << "the stroke is untouched";

    const QString path = home.path() + "/gradient.ksprj";
    ASSERT_TRUE(document()->saveScene(path));
    const QJsonObject saved = studiotest::savedValue(path, name, "fill", "1920x1080").toObject();
    const QJsonArray savedEnd = saved.value("linearEnd").toArray();
    ASSERT_EQ(savedEnd.size(), 2) << QJsonDocument(saved).toJson().toStdString();
    EXPECT_NEAR(savedEnd[0].toDouble(), 0.7, 0.01);
    EXPECT_NEAR(savedEnd[1].toDouble(), 0.5, 0.01);

    undo()->undo();
    EXPECT_NEAR(shape->fill().linearEnd.y(), 1.0, 0.01);
    EXPECT_EQ(gradients->fillStrategy()->handles().value(1), QPointF(0.5, 1)) << "the handle follows the undo";
}
