// The gradient tool on a canvas view worked with real mouse events: a handle dragged onto the
// grid, a stop added by a double click on the line and a stop dragged off the line and removed.

// Mouse events go through the window system layer with their button state, as the display's do.
#define QTEST_QPA_MOUSE_HANDLING

#include "ToolTestCanvas.h"

#include "libkinetstudio/tools/base/PointerEvent.h"
#include "libkinetstudio/tools/gradient/ColorStyle.h"
#include "libkinetstudio/tools/gradient/GradientTool.h"
#include "libkinetstudio/tools/snapping/SnapGuide.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace KStudio;

namespace {

// The shape the tool edits. It paints nothing because the test reads handles and stops, not
// pixels; its 400 by 300 rectangle is what the gradient's fractional coordinates are measured
// against.
class BoxShape : public BaseShape {
public:
    BoxShape() { setSize(QSizeF(400, 300)); }
    void paint(QPainter&) override {}
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), size()); }
};

// The object's tracker in gradient mode: mouse events in item coordinates to the tool.
class GradientItem : public QGraphicsItem {
public:
    // Hover events bring the moves made with no button held. QGraphicsItem gets mouseMoveEvent
    // only after a press it accepted, so without this the tool would not see the pointer before a
    // press.
    explicit GradientItem(GradientTool* tool) : m_tool(tool) { setAcceptHoverEvents(true); }
    QRectF boundingRect() const override { return QRectF(0, 0, 600, 400); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override { m_tool->paint(*painter); }

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override { hoverMoveEvent(event); }
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override
    {
        // The tool takes its moves as mouse events, so the hover is turned into one. A fresh event
        // carries no buttons, which marks it as a plain move and not a drag.
        QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
        move.setPos(event->pos());
        PointerEvent pointer(&move, event->pos());
        m_tool->mouseMoveEvent(&pointer, true);
    }
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override
    {
        PointerEvent pointer(event, event->pos());
        m_tool->mousePressEvent(&pointer);
        // Accepting the press makes this item the mouse grabber. Without that the moves and the
        // release of a drag would not come here.
        event->accept();
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override
    {
        PointerEvent pointer(event, event->pos());
        m_tool->mouseMoveEvent(&pointer, true);
        update();
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override
    {
        PointerEvent pointer(event, event->pos());
        m_tool->mouseReleaseEvent(&pointer);
        update();
    }
    // Qt sends the second press of a double click as this event, so the tool sees one press, one
    // release, then this call and a last release.
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override
    {
        PointerEvent pointer(event, event->pos());
        m_tool->mouseDoubleClickEvent(&pointer);
        update();
    }

private:
    GradientTool* m_tool;
};

class GradientToolView : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene.setSceneRect(0, 0, 600, 400);
        scene.addItem(&item);
        view.setScene(&scene);
        // The view is larger than the 600 by 400 scene, has no scroll bars and is aligned to the
        // top left, so scene units map to viewport pixels one to one and whole coordinates lose
        // nothing in mapFromScene.
        view.setFixedSize(640, 440);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        canvas.onUpdate = [this](const QRectF&) { scene.update(); };
        tool.activate(ToolBase::NormalActivation, {&shape});
        ColorStyle style;
        style.type = FillStyle::Linear;
        style.linearStart = QPointF(0.25, 0.5); // (100, 150)
        style.linearEnd = QPointF(0.75, 0.5); // (300, 150)
        style.stops = {{0, Qt::black}, {1, Qt::white}};
        tool.setFillGradient(&style);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // Parks the pointer in the far corner, away from the line and its handles, so that the
        // first move of a test is a real one.
        QTest::mouseMove(view.viewport(), view.mapFromScene(QPointF(580, 380)));
    }
    // A scene deletes the items it still holds, and it is destroyed before the item member, so the
    // item has to be taken out first.
    void TearDown() override { scene.removeItem(&item); }
    QPoint at(const QPointF& p) const { return view.mapFromScene(p); }
    // Comes in from one unit to the left, so the tool sees a hover on the starting point before
    // the press, then moves in quarters. From (300, 150) to (318, 163) the first step is (304.5,
    // 153.25) and the last is the target itself.
    void drag(const QPointF& from, const QPointF& to)
    {
        QTest::mouseMove(view.viewport(), at(from - QPointF(1, 0)));
        QTest::mouseMove(view.viewport(), at(from));
        QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(from));
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(view.viewport(), at(from + (to - from) * i / 4));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(to));
    }

    BoxShape shape;
    tooltest::Canvas canvas;
    GradientTool tool{&canvas};
    GradientItem item{&tool};
    QGraphicsScene scene;
    QGraphicsView view;
};

} // namespace

TEST_F(GradientToolView, HandleDragSnapsStopsAreAddedAndDraggedAway)
{
    QSignalSpy status(&tool, &ToolBase::statusTextChanged);
    // One unit right of and below the start handle at (100, 150): the handle must be found near
    // its centre, not just on it.
    QTest::mouseMove(view.viewport(), at(QPointF(101, 151)));
    ASSERT_FALSE(status.isEmpty());
    EXPECT_EQ(status.last().first().toString(), "Drag to move gradient position.");

    canvas.grid = true;
    drag(QPointF(300, 150), QPointF(318, 163));
    GradientStrategy* fill = tool.fillStrategy();
    ASSERT_NE(fill, nullptr);
    // The pointer stops at (318, 163) and the dragged handle lands on the grid at (320, 160); the
    // start handle stays where it was.
    EXPECT_EQ(fill->absoluteHandles(), QList<QPointF>({QPointF(100, 150), QPointF(320, 160)}));
    // Handles are kept as fractions of the shape: 320 / 400 = 0.8, compared with a tolerance
    // because of the division.
    EXPECT_NEAR(fill->handles()[1].x(), 0.8, 1e-12); // what the tracker writes back
    canvas.grid = false;

    // A double click on the line between the stops adds a grey one there.
    const QPointF onLine(210, 155);
    // After the snap the line runs from (100, 150) to (320, 160), so (210, 155) is its exact
    // midpoint.
    QTest::mouseMove(view.viewport(), at(onLine));
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(onLine));
    ASSERT_EQ(fill->stops().size(), 3);
    // The new stop is appended at index 2 and becomes the current one, although it lies between
    // the two others on the line.
    EXPECT_EQ(fill->stopIndex(), 2);
    const QColor added = fill->stops()[2].second;
    EXPECT_EQ(added.red(), added.green());
    // Halfway between black and white the grey is near 127; the wide bounds leave room for pixel
    // rounding and the way colours are mixed.
    EXPECT_GT(added.red(), 40);
    EXPECT_LT(added.red(), 215);

    // The new stop dragged 120 units off the line is gone after the release.
    const QPointF place = fill->stopHandles(*canvas.viewConverter())[2].p2();
    drag(place, place + QPointF(0, 120));
    EXPECT_EQ(fill->stops().size(), 2);
}
