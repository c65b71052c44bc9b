// The path tool on a canvas view worked with real mouse and key events: hover texts and the
// move cursor, a snapped node drag, a segment bend, a double click that adds a node and Delete,
// each read back from the path and undone and redone through the undo history.

// Mouse events go through the window system layer with their button state, as the display's do.
#define QTEST_QPA_MOUSE_HANDLING

#include "ToolCanvasView.h"

#include "libkinetstudio/shapes/PathSegment.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace KStudio;

namespace {

// Puts a three-point path, (100,100) to (300,100) to (300,300), into a shown view and works the
// path tool on it through the view's viewport. The helpers take document positions and map them
// with view->at, and geometry() reads the path back with its absolute transformation applied, so
// pointer positions and expected strings share one coordinate system. Undo steps go to the one
// UndoManager instance, whose history must be empty when a test starts, as a test here counts
// steps from zero.
class PathToolView : public ::testing::Test {
protected:
    void SetUp() override
    {
        shape.moveTo(QPointF(100, 100));
        shape.lineTo(QPointF(300, 100));
        shape.lineTo(QPointF(300, 300));
        view = std::make_unique<tooltest::CanvasView>(&shape);
        view->view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view->view));
        // Parks the pointer away from the path, so the first move of a test brings it onto a node
        // or segment from outside.
        QTest::mouseMove(view->view.viewport(), view->at(QPointF(550, 380)));
    }
    // The view was built on the address of shape, so it goes first, while shape and studio still
    // exist.
    void TearDown() override { view.reset(); }

    QString geometry() const { return shape.toString(shape.absoluteTransformation()); }
    QWidget* viewport() { return view->view.viewport(); }
    void moveTo(const QPointF& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseMove(viewport(), view->at(p));
        Q_UNUSED(modifiers);
    }
    void drag(const QPointF& from, const QPointF& to)
    {
        // Arriving from one unit to the left gives the tool a move event at the start position
        // before the press, even if the pointer already rested there.
        moveTo(from - QPointF(1, 0));
        moveTo(from);
        QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, view->at(from));
        // Four equal steps, the last at the target itself: (300,100) to (323,158) passes
        // (305.75,114.5), (311.5,129) and (317.25,143.5).
        for (int i = 1; i <= 4; ++i)
            moveTo(from + (to - from) * i / 4);
        QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, view->at(to));
    }
    UndoManager* undo() { return UndoManager::instance(); }

    tooltest::Studio studio;
    PathShape shape;
    std::unique_ptr<tooltest::CanvasView> view;
};

} // namespace

TEST_F(PathToolView, HoverTextsAndTheMoveCursor)
{
    QSignalSpy status(&view->tool, &ToolBase::statusTextChanged);
    moveTo(QPointF(301, 99));
    ASSERT_FALSE(status.isEmpty());
    EXPECT_EQ(status.last().first().toString(), "Drag to move point. Shift click to change point type.");
    EXPECT_EQ(viewport()->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(viewport()->cursor().hotSpot(), QPoint(2, 0));
    // One unit off the first segment and 100 from either of its nodes, so only the segment can be
    // hit.
    moveTo(QPointF(200, 101));
    EXPECT_EQ(viewport()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_NE(view->tool.activeSegment(), nullptr);
}

TEST_F(PathToolView, SnappedNodeDragUndoesAndRedoes)
{
    view->canvas.grid = true;
    view->canvas.snapGuide()->setSnapDistance(10);
    const QString before = geometry();
    // The drop at (323,158) is 3 and 2 units from (320,160), within the snap distance of 10.
    drag(QPointF(300, 100), QPointF(323, 158));
    EXPECT_EQ(geometry(), "M100 100L320 160L300 300");
    ASSERT_EQ(undo()->size(), 1);
    EXPECT_EQ(undo()->getUndoString(), "Move Points");
    undo()->undo();
    EXPECT_EQ(geometry(), before);
    undo()->redo();
    EXPECT_EQ(geometry(), "M100 100L320 160L300 300");

    // Off the grid the node follows the pointer.
    view->canvas.grid = false;
    view->tool.deactivate();
    view->tool.activate(ToolBase::NormalActivation, {&shape});
    drag(QPointF(300, 300), QPointF(253, 347));
    EXPECT_EQ(geometry(), "M100 100L320 160L253 347");
    // One step for each drag; switching the tool off and on adds none.
    EXPECT_EQ(undo()->size(), 2);
}

TEST_F(PathToolView, SegmentBendAndDoubleClickInsert)
{
    drag(QPointF(200, 100), QPointF(200, 130));
    {
        const PathSegment bent = shape.segmentByIndex(PathPointIndex(0, 0));
        EXPECT_EQ(bent.degree(), 3);
        // The middle of a cubic moves by three quarters of a shift shared by both handles, so 30
        // units here would take handles moved by 40.
        EXPECT_NEAR(shape.shapeToDocument(bent.pointAt(0.5)).y(), 130, 0.5); // the grabbed point follows the pointer
    }
    undo()->undo();
    EXPECT_EQ(geometry(), "M100 100L300 100L300 300");

    moveTo(QPointF(300, 200));
    QTest::mouseDClick(viewport(), Qt::LeftButton, Qt::NoModifier, view->at(QPointF(300, 200)));
    EXPECT_EQ(geometry(), "M100 100L300 100L300 200L300 300");
    ASSERT_EQ(view->canvas.insertedPoint().size(), 1);
    // The index names the point that starts the split segment, not the new one; (300,200) lies
    // halfway along it, hence 0.5 below.
    EXPECT_EQ(view->canvas.insertedPoint().first().first, PathPointIndex(0, 1));
    EXPECT_NEAR(view->canvas.insertedPoint().first().second, 0.5, 1e-3);
    undo()->undo();
    EXPECT_EQ(geometry(), "M100 100L300 100L300 300");
}

TEST_F(PathToolView, ClickAndDeleteAPoint)
{
    moveTo(QPointF(299, 101));
    moveTo(QPointF(300, 100));
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, view->at(QPointF(300, 100)));
    auto* selection = static_cast<PathToolSelection*>(view->tool.selection());
    ASSERT_EQ(selection->size(), 1);
    QTest::keyClick(viewport(), Qt::Key_Delete);
    EXPECT_EQ(geometry(), "M100 100L300 300");
    // Indices are those from before the removal: the corner was point 1 of subpath 0.
    EXPECT_EQ(view->canvas.removedPoints(), QList<PathPointIndex>({PathPointIndex(0, 1)}));
    EXPECT_EQ(undo()->getUndoString(), "Delete Points");
    undo()->undo();
    EXPECT_EQ(geometry(), "M100 100L300 100L300 300");
    undo()->redo();
    EXPECT_EQ(geometry(), "M100 100L300 300");
}
