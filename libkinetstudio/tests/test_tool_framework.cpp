// Pointer events of every kind, the tool base's defaults and handle rectangles, and the rubber
// band.

#include "ToolTestCanvas.h"

#include "libkinetstudio/tools/base/InteractionStrategy.h"
#include "libkinetstudio/tools/base/PointerEvent.h"
#include "libkinetstudio/tools/base/ToolBase.h"

#include <QGraphicsSceneMouseEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTabletEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace KStudio;

namespace {

// A tool that replaces only the pure operations and records key presses.
class BareTool : public ToolBase {
public:
    explicit BareTool(CanvasBase* canvas) : ToolBase(canvas) {}
    void paint(QPainter&) override {}
    void mousePressEvent(PointerEvent*) override {}
    void mouseMoveEvent(PointerEvent*, bool) override {}
    void mouseReleaseEvent(PointerEvent*) override {}
    // Keeps code and text together, because text committed by an input method also arrives here as
    // a key press.
    void keyPressEvent(QKeyEvent* event) override
    {
        keys.append({event->key(), event->text()});
        event->accept();
    }
    void activate(ToolActivation, const QSet<BaseShape*>&) override {}
    QList<QPair<int, QString>> keys;
};

// Adds nothing to the base strategy, so whatever a test sees from it comes from the base's own
// construction and destruction.
class NoStrategy : public InteractionStrategy {
public:
    explicit NoStrategy(ToolBase* tool) : InteractionStrategy(tool) {}
    void handleMouseMove(const QPointF&, Qt::KeyboardModifiers) override {}
    void finishInteraction(Qt::KeyboardModifiers) override {}
};

} // namespace

// The same accessors are asked of scene, tablet, touch, wheel and mouse events; what a source does
// not carry has a fixed answer, such as full pressure and a delta of 0 for the scene event.
TEST(PointerEvents, SourcesDecideEveryAccessor)
{
    QGraphicsSceneMouseEvent scene(QEvent::GraphicsSceneMousePress);
    scene.setButton(Qt::LeftButton);
    scene.setButtons(Qt::LeftButton | Qt::MiddleButton);
    scene.setModifiers(Qt::ShiftModifier);
    scene.setPos(QPointF(2.6, 7.4));
    scene.setScreenPos(QPoint(100, 200));
    PointerEvent fromScene(&scene, QPointF(2.6, 7.4));
    EXPECT_EQ(fromScene.button(), Qt::LeftButton);
    EXPECT_EQ(fromScene.buttons(), Qt::LeftButton | Qt::MiddleButton);
    EXPECT_EQ(fromScene.modifiers(), Qt::ShiftModifier);
    // Rounded to the nearest whole number: 2.6 gives 3 and 7.4 gives 7.
    EXPECT_EQ(fromScene.pos(), QPoint(3, 7));
    EXPECT_EQ(fromScene.globalPos(), QPoint(100, 200));
    EXPECT_EQ(fromScene.pressure(), 1.0);
    EXPECT_EQ(fromScene.delta(), 0);
    EXPECT_EQ(fromScene.orientation(), Qt::Horizontal);
    EXPECT_FALSE(fromScene.isTabletEvent());

    QTabletEvent tablet(QEvent::TabletPress, QPointF(3.7, 1.2), QPointF(3.7, 1.2), QTabletEvent::Stylus,
                        QTabletEvent::Pen, 0.4, 10, -5, 0.1, 30, 2, Qt::ControlModifier, 1, Qt::LeftButton,
                        Qt::LeftButton);
    PointerEvent fromTablet(&tablet, QPointF(3.7, 1.2));
    // The button set here wins over the event's own left button, in both button() and buttons().
    fromTablet.setTabletButton(Qt::RightButton);
    EXPECT_TRUE(fromTablet.isTabletEvent());
    EXPECT_EQ(fromTablet.button(), Qt::RightButton);
    EXPECT_EQ(fromTablet.buttons(), Qt::RightButton);
    EXPECT_EQ(fromTablet.x(), 4);
    EXPECT_NEAR(fromTablet.pressure(), 0.4, 1e-6);
    EXPECT_EQ(fromTablet.xTilt(), 10);
    EXPECT_EQ(fromTablet.yTilt(), -5);
    EXPECT_EQ(fromTablet.z(), 2);
    EXPECT_EQ(fromTablet.modifiers(), Qt::ControlModifier);

    QTouchEvent touch(QEvent::TouchBegin);
    // The touch points are handed over separately, and a touch event has no mouse button, so the
    // one reported is the one set on the next line.
    PointerEvent fromTouch(&touch, QPointF(1, 1), {TouchPoint(), TouchPoint()});
    fromTouch.setTabletButton(Qt::MiddleButton);
    EXPECT_EQ(fromTouch.button(), Qt::MiddleButton);
    EXPECT_EQ(fromTouch.touchPoints.size(), 2);
    // Made from another pointer event, it keeps that event's touch points and button and changes
    // the point, which suits passing an event on in other coordinates.
    PointerEvent moved(&fromTouch, QPointF(9, 9));
    EXPECT_EQ(moved.touchPoints.size(), 2);
    EXPECT_EQ(moved.button(), Qt::MiddleButton);
    EXPECT_EQ(moved.point, QPointF(9, 9));

    QWheelEvent wheel(QPointF(3.7, 5.9), QPointF(3.7, 5.9), QPoint(), QPoint(0, 120), Qt::MiddleButton,
                      Qt::AltModifier, Qt::NoScrollPhase, false);
    PointerEvent fromWheel(&wheel, QPointF(3.7, 5.9));
    // A wheel position is cut, not rounded: 3.7 gives 3 here, but 4 for the tablet and the mouse.
    EXPECT_EQ(fromWheel.x(), 3);
    // A wheel event knows the buttons held down but none that was just pressed, so button() and
    // buttons() differ.
    EXPECT_EQ(fromWheel.button(), Qt::NoButton);
    EXPECT_EQ(fromWheel.buttons(), Qt::MiddleButton);
    EXPECT_EQ(fromWheel.delta(), 120);
    EXPECT_EQ(fromWheel.orientation(), Qt::Vertical);

    QMouseEvent mouse(QEvent::MouseMove, QPointF(3.7, 2.2), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // The point passed in is the origin, so the 4 below shows that x() reads the mouse event and
    // not the point.
    PointerEvent fromMouse(&mouse, QPointF());
    EXPECT_EQ(fromMouse.x(), 4);
    EXPECT_EQ(fromMouse.rotationX(), 0);
}

TEST(ToolFramework, DefaultsHandleRectsAndInputMethod)
{
    tooltest::Canvas canvas;
    BareTool tool(&canvas);
    QGraphicsSceneMouseEvent scene(QEvent::GraphicsSceneMouseDoubleClick);
    // Accepted beforehand, so that finding it ignored proves the tool base's default did that.
    scene.accept();
    PointerEvent event(&scene, QPointF());
    tool.mouseDoubleClickEvent(&event);
    EXPECT_FALSE(scene.isAccepted());
    EXPECT_FALSE(tool.hasSelection());
    EXPECT_TRUE(tool.optionWidgets().isEmpty());
    EXPECT_TRUE(tool.optionWidgets().isEmpty());

    const QRectF grab = tool.handleGrabRect(QPointF(10, 20), QVector2D(2, 2));
    // The square is centred on the handle: 10 - 2.5 = 7.5 and 20 - 2.5 = 17.5, with sides of 5.
    EXPECT_EQ(grab, QRectF(7.5, 17.5, 5, 5));
    // Set between the two calls: the grab rectangle above is taken at the canvas's starting zoom,
    // the paint rectangle below at 2.
    canvas.converter.setZoom(2);
    const QRectF paintRect = tool.handlePaintRect(QPointF(10, 20));
    EXPECT_EQ(paintRect, QRectF(8, 18, 4, 4));

    // A tool without a canvas must answer with a radius of 0 instead of reaching through the null
    // pointer.
    BareTool loose(nullptr);
    EXPECT_EQ(loose.handleRadius(), 0);

    QInputMethodEvent commit(QString(), {});
    commit.setCommitString(QStringLiteral("äb"));
    // Ignored beforehand, so that the acceptance checked below has to come from the tool.
    commit.ignore();
    tool.inputMethodEvent(&commit);
    EXPECT_TRUE(commit.isAccepted());
    // The two committed characters arrive as one key press with code -1 and the whole string as
    // its text, so a tool must read the text and not the code.
    ASSERT_EQ(tool.keys.size(), 1);
    EXPECT_EQ(tool.keys.first().first, -1);
    EXPECT_EQ(tool.keys.first().second, QStringLiteral("äb"));
    QInputMethodEvent preedit(QStringLiteral("x"), {});
    preedit.ignore();
    tool.inputMethodEvent(&preedit);
    EXPECT_TRUE(preedit.isAccepted());
    // A preedit is accepted but makes no key press, so the count stays at 1.
    EXPECT_EQ(tool.keys.size(), 1);

    QSignalSpy status(&tool, &ToolBase::statusTextChanged);
    // Created and destroyed at once: in its whole life the strategy emits one status text, and
    // that is empty.
    delete new NoStrategy(&tool);
    ASSERT_EQ(status.size(), 1);
    EXPECT_EQ(status.first().first().toString(), QString());
}

TEST(ToolFramework, RubberBandRepaintsItsStripsAndMovesWithAlt)
{
    tooltest::Canvas canvas;
    BareTool tool(&canvas);
    ShapeRubberSelectStrategy band(&tool, QPointF(10, 10));
    band.handleMouseMove(QPointF(4, 30), Qt::NoModifier);
    ASSERT_EQ(canvas.updates.size(), 2);
    // The band starts as a single point, so the strip for its changed width and the one for its
    // changed height both cover the whole new rectangle, and the same area is updated twice.
    EXPECT_EQ(canvas.updates[0], QRectF(QPointF(4, 10), QPointF(10, 30)));
    EXPECT_EQ(canvas.updates[1], QRectF(QPointF(4, 10), QPointF(10, 30)));
    EXPECT_EQ(band.selectedRect(), QRectF(QPointF(4, 10), QPointF(10, 30)));
    canvas.updates.clear();
    // With Alt the band keeps its size of 6 by 20 and moves with the mouse. From (4, 30) to (14,
    // 40) is 10 each way, so the corner (4, 10) goes to (14, 20) and (10, 30) to (20, 40).
    band.handleMouseMove(QPointF(14, 40), Qt::AltModifier);
    EXPECT_EQ(band.selectedRect(), QRectF(QPointF(14, 20), QPointF(20, 40)));
    EXPECT_EQ(canvas.updates.size(), 2);
}
