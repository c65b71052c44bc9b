// A parametric rectangle's rounding handle dragged on the GL canvas view with the point tool:
// the drag is one "Change Parameter" undo step that takes the object's preset from the shape and
// keys the ShapeParameter channel; undo gives the preset back. The pointer's steps are sent to
// the viewport at view points inside it, with their button state, so nothing depends on where the
// display's own pointer is.

#include "TrackerTestView.h"

#include "libkinetstudio/editors/ParametricShapeEditors.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/shapes/RectangleShape.h"
#include "libkinetstudio/tools/path/PathTool.h"
#include "libkinetstudio/tools/path/PathToolSelection.h"

#include <QMouseEvent>

using namespace KStudio;

namespace {

constexpr int ShapeParameterChannel = 316;

class ParameterDragView : public trackertest::Studio {
protected:
    void SetUp() override
    {
        Studio::SetUp();
        if (HasFatalFailure())
            return;
        QMap<QString, PropertyValue> map;
        map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        map.insert("name", PropertyValue{PT_STRING, QString("Rectangle"), QString()});
        map.insert("size", PropertyValue{PT_RECT, QRectF(-100, -50, 200, 100), QString()});
        rect = dynamic_cast<RectangleShapeEditor*>(d.doc->createEditorObject(d.scene, "RectangleShape", map, false, true, true));
        ASSERT_TRUE(rect);
        rect->setPosition({300, 200});
        QMap<QString, PropertyValue> init;
        init.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        ASSERT_TRUE(d.doc->createEditorObject(rect, "KeyframeManager", init, false, true, true));
        ASSERT_NE(rect->pathTool, nullptr) << "the rectangle brings its own point tool";
        select(rect);
        view->tool = ToolEditPoint;
        // Every change keys its channel.
        d.scene->setAutoKeyframe(true);
        UndoManager()->clear();
    }
    // One pointer step at a scene point, sent to the viewport (inside it) with the buttons held.
    void send(QEvent::Type type, const QPointF& scenePoint, Qt::MouseButtons buttons)
    {
        const QPoint at = view->toView(scenePoint);
        ASSERT_TRUE(view->viewport()->rect().contains(at)) << "the step lies inside the view";
        QMouseEvent event(type, at, view->viewport()->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }
    void dragHandle(const QPointF& from, const QPointF& to)
    {
        send(QEvent::MouseMove, from + QPointF(-1, 1), Qt::NoButton);
        send(QEvent::MouseMove, from, Qt::NoButton);
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int i = 1; i <= 5; ++i)
            send(QEvent::MouseMove, from + (to - from) * (i / 5.0), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    int parameterKeyframes() { return rect->keyframes(ShapeParameterChannel, false).size(); }

    RectangleShapeEditor* rect = nullptr;
};

} // namespace

TEST_F(ParameterDragView, ARoundingDragIsOneChangeParameterStepThenItsKeyframe)
{
    auto* shape = dynamic_cast<RectangleShape*>(rect->pathShape());
    ASSERT_TRUE(shape);
    const RectanglePreset before = rect->preset();
    // The rounding handle stands on the top-right corner; pressed a little inside it.
    const QPointF handle = rect->mapToScene(shape->handlePosition(0));
    EXPECT_LT(QLineF(handle, QPointF(400, 150)).length(), 1e-6);
    dragHandle(handle + QPointF(-1, 1), QPointF(350, 180));
    EXPECT_NEAR(shape->cornerRadiusX(), 30, 1.5);
    EXPECT_NEAR(shape->cornerRadiusY(), 60, 3);
    // The preset is the shape's rounding as a percentage of half the longer side.
    EXPECT_NEAR(rect->preset().cornerRadiusX, shape->cornerRadiusX(), 1e-9);
    EXPECT_NEAR(rect->preset().cornerRadiusY, shape->cornerRadiusY() * 0.5, 1e-9);
    ASSERT_EQ(UndoManager()->size(), 1) << "one step for the whole drag";
    EXPECT_EQ(lastCaption(), "Change Parameter");
    EXPECT_EQ(parameterKeyframes(), 1);
    UndoManager()->undo();
    EXPECT_EQ(rect->preset(), before);
    EXPECT_EQ(parameterKeyframes(), 0);
}

TEST_F(ParameterDragView, ADragThatLeavesThePresetAddsOnlyTheKeyframe)
{
    auto* shape = dynamic_cast<RectangleShape*>(rect->pathShape());
    ASSERT_TRUE(shape);
    // Above the top the rounding stays none: the preset does not change.
    const QPointF handle = rect->mapToScene(shape->handlePosition(0));
    dragHandle(handle + QPointF(-1, 1), handle + QPointF(-1, -30));
    EXPECT_EQ(rect->preset(), RectanglePreset());
    EXPECT_EQ(parameterKeyframes(), 1);
    for (const UndoBase* step : UndoManager()->steps())
        EXPECT_NE(step->caption, "Change Parameter");
}
