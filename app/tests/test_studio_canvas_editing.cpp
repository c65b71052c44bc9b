// Drawing and editing on the studio's canvas as the operator works it: shapes dragged out with
// the shape tools, clicks and rubber bands, keys, text and the pen, the align, arrange and layer
// commands and the window's Edit commands. Pointer events go to the canvas's viewport alone;
// results are read in the object model, on the undo history and, saved, by kstudio-tool.
#include "app/studio/InputDialog.h"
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
