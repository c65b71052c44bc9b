// The path tool driven by scripted pointer events: hovering nodes, control points, segments and
// parametric handles; replayed drags and their geometry; the point operations and the node
// selection.

#include "PathTestSupport.h"
#include "PathToolDriver.h"

#include "libcommon/image/ImageOps.h"
#include "libkinetstudio/shapes/PathSegment.h"
#include "libkinetstudio/shapes/RectangleShape.h"
#include "libkinetstudio/tools/path/PathStrategies.h"
#include "libkinetstudio/tools/path/PathToolHandle.h"
#include "libkinetstudio/tools/snapping/SnapGuide.h"

#include <QBitmap>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace KStudio;
using tooltest::PathToolDriver;

namespace {

// The pointer stays with one node while indices shift as nodes are added or removed. Tests that
// edit a shape therefore look a node up again when they want whatever now stands at an index.
PathPoint* node(PathShape& shape, int s, int i)
{
    return shape.pointByIndex(PathPointIndex(s, i));
}

void expectNear(const QPointF& actual, const QPointF& expected, const char* what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-6) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-6) << what;
}

// Each spy entry is the argument list of one emission, in order, and the text is its first
// argument. Clearing the status shows up as an empty string, not as a missing entry.
QStringList statusTexts(const QSignalSpy& spy)
{
    QStringList texts;
    for (const QList<QVariant>& args : spy)
        texts << args.first().toString();
    return texts;
}

} // namespace

TEST(PathToolHover, NearerOfNodeAndOtherNodesControlPointTieToTheControlPoint)
{
    // A at (0, 0) with its outgoing control point at (20, 0); B at (24, 0).
    PathShape shape;
    shape.moveTo(QPointF(0, 0));
    shape.curveTo(QPointF(20, 0), QPointF(24, -40), QPointF(24, 0));
    PathToolDriver d(&shape);
    // Control points can be picked only on selected nodes, so A must be selected before the hovers
    // below. The second argument true clears the selection before adding.
    d.selection()->add(node(shape, 0, 0), true);
    QSignalSpy status(&d.tool, &ToolBase::statusTextChanged);

    const struct {
        qreal x;
        PathPoint* point;
        PathPoint::PointType part;
    } cases[] = {
        {21, node(shape, 0, 0), PathPoint::ControlPoint2},
        {23, node(shape, 0, 1), PathPoint::Node},
        {22, node(shape, 0, 0), PathPoint::ControlPoint2},
    };
    for (const auto& c : cases) {
        d.hover(QPointF(c.x, 0));
        auto* handle = dynamic_cast<PointHandle*>(d.tool.activeHandle());
        ASSERT_NE(handle, nullptr) << c.x;
        EXPECT_EQ(handle->activePoint(), c.point) << c.x;
        EXPECT_EQ(handle->activePointType(), c.part) << c.x;
    }
    EXPECT_EQ(statusTexts(status), QStringList({"Drag to move control point.",
                                                "Drag to move point. Shift click to change point type.",
                                                "Drag to move control point."}));

    // The same part twice keeps the handle object and repaints nothing.
    PathToolHandle* same = d.tool.activeHandle();
    d.canvas.updates.clear();
    // This spot is about 1.6 from the control point and 2.5 from B, so the same part is hit again.
    // Keeping the handle object avoids a repaint on each small pointer move.
    d.hover(QPointF(21.5, 0.5));
    EXPECT_EQ(d.tool.activeHandle(), same);
    EXPECT_TRUE(d.canvas.updates.isEmpty());
    EXPECT_EQ(d.canvas.cursorShape, Qt::BitmapCursor);

    // Near only the control point of an unselected node: the active handle stays, no segment.
    d.selection()->clear();
    d.hover(QPointF(18, 1));
    EXPECT_EQ(d.tool.activeHandle(), same);
    EXPECT_EQ(d.tool.activeSegment(), nullptr);
}

TEST(PathToolHover, SegmentsOnlyWhenEnabledAndTheNearerOfTwo)
{
    PathShape shape;
    pathtest::addPolyline(shape, {QPointF(0, 0), QPointF(100, 0)}, false);
    pathtest::addPolyline(shape, {QPointF(0, 2), QPointF(100, 2)}, false);
    PathToolDriver d(&shape);
    // The two lines lie at y = 0 and y = 2. The pointer at 0.6 is 0.6 from the first and 1.4 from
    // the second, while 1.5 reverses the choice with 1.5 against 0.5. At y = 10 both are out of
    // reach.
    d.hover(QPointF(50, 0.6));
    ASSERT_NE(d.tool.activeSegment(), nullptr);
    EXPECT_EQ(d.tool.activeSegment()->startPoint, node(shape, 0, 0));
    EXPECT_NEAR(d.tool.activeSegment()->parameter, 0.5, 1e-6);
    EXPECT_EQ(d.canvas.cursorShape, Qt::PointingHandCursor);
    d.hover(QPointF(50, 1.5)); // within three pixels of both segments, nearer the second
    ASSERT_NE(d.tool.activeSegment(), nullptr);
    EXPECT_EQ(d.tool.activeSegment()->startPoint, node(shape, 1, 0));
    d.hover(QPointF(50, 1)); // a tie: the earlier segment
    ASSERT_NE(d.tool.activeSegment(), nullptr);
    EXPECT_EQ(d.tool.activeSegment()->startPoint, node(shape, 0, 0));
    d.hover(QPointF(50, 10));
    EXPECT_EQ(d.tool.activeSegment(), nullptr);

    // The movement path: no segment hover, but a double click still inserts a node.
    d.tool.setEnableSegment(false);
    // The count is taken after segment hover is switched off, so the check shows that hovering
    // then leaves the cursor alone as well as finding no segment.
    const int changes = d.canvas.cursorChanges;
    d.hover(QPointF(50, 1));
    EXPECT_EQ(d.tool.activeSegment(), nullptr);
    EXPECT_EQ(d.canvas.cursorChanges, changes);
    EXPECT_TRUE(d.doubleClick(QPointF(50, 0.5)));
    EXPECT_EQ(shape.pointCount(), 5);
    ASSERT_EQ(d.canvas.insertedPoint().size(), 1);
    // The record names the segment by its start node (0, 0) and the parameter 0.5, while the new
    // node itself stands at (0, 1). It lands on the segment at (50, 0) and not at the clicked
    // height of 0.5, and a straight segment gives it no controls.
    EXPECT_EQ(d.canvas.insertedPoint().first().first, PathPointIndex(0, 0));
    EXPECT_NEAR(d.canvas.insertedPoint().first().second, 0.5, 1e-6);
    EXPECT_EQ(node(shape, 0, 1)->point(), QPointF(50, 0));
    EXPECT_FALSE(node(shape, 0, 1)->activeControlPoint1());
}

TEST(PathToolDrag, NodeDragsMoveTheSelectionAndControlKeepsOneAxis)
{
    PathShape shape;
    pathtest::addPolyline(shape, {QPointF(0, 0), QPointF(100, 0), QPointF(100, 100)}, false);
    PathToolDriver d(&shape);
    QList<PathShape*> changed;
    QObject::connect(&d.tool, &PathTool::pathChanged, [&changed](PathShape* path) { changed.append(path); });

    // The node is not selected beforehand: a plain press selects it and the drag then moves the
    // selection by (10, 5). A whole drag reports one pathChanged, however the pointer travelled.
    d.drag(QPointF(100, 0), QPointF(110, 5));
    EXPECT_EQ(shape.toString(), "M0 0L110 5L100 100");
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first(), &shape);
    EXPECT_EQ(d.selection()->size(), 1);
    EXPECT_TRUE(d.selection()->contains(node(shape, 0, 1)));

    // Control-click adds a node; a plain press on a selected node keeps both; Control on the
    // drag keeps the dominant axis (a tie moves vertically).
    d.hover(QPointF(0, 0));
    d.press(QPointF(0, 0), Qt::ControlModifier);
    d.release(QPointF(0, 0));
    EXPECT_EQ(d.selection()->size(), 2);
    // Control has two effects here. On the press it toggles the grabbed node (0, 0) out of the
    // selection, and during the move it keeps one axis. The offset (10, 10) is a tie, so the node
    // left in the selection goes from (110, 5) to (110, 15).
    d.drag(QPointF(0, 0), QPointF(10, 10), Qt::ControlModifier);
    // The Control press deselected the grabbed node; the other selected node moved alone.
    EXPECT_EQ(shape.toString(), "M0 0L110 15L100 100");
    d.drag(QPointF(110, 15), QPointF(113, 25));
    EXPECT_EQ(shape.toString(), "M0 0L113 25L100 100");

    // Shift-click starts nothing and changes nothing.
    d.hover(QPointF(100, 100));
    d.press(QPointF(100, 100), Qt::ShiftModifier);
    EXPECT_EQ(d.tool.currentStrategy(), nullptr);
    EXPECT_FALSE(d.selection()->contains(node(shape, 0, 2)));
    d.release(QPointF(100, 100));

    // Escape ends the drag where the last move put it; Shift re-runs the last move at once.
    d.hover(QPointF(100, 100));
    d.press(QPointF(100, 100));
    d.move(QPointF(130, 104));
    ASSERT_NE(dynamic_cast<PathPointMoveStrategy*>(d.tool.currentStrategy()), nullptr);
    EXPECT_EQ(d.selection()->size(), 1);
    EXPECT_EQ(shape.toString(), "M0 0L113 25L130 104");
    // Qt reports a modifier key's own modifier as the press gives it.
    EXPECT_TRUE(d.key(Qt::Key_Control, Qt::NoModifier));
    EXPECT_EQ(shape.toString(), "M0 0L113 25L130 100");
    // The release still carries the Control modifier, so the tool has to go by which key was let
    // go and not by the modifiers of the event.
    d.key(Qt::Key_Control, Qt::ControlModifier, false);
    EXPECT_EQ(shape.toString(), "M0 0L113 25L130 104");
    EXPECT_TRUE(d.key(Qt::Key_Escape));
    EXPECT_EQ(d.tool.currentStrategy(), nullptr);
    // Cleared after Escape, so that the empty list below speaks for the release alone.
    changed.clear();
    d.release(QPointF(130, 104));
    EXPECT_TRUE(changed.isEmpty()); // a release without a strategy emits nothing
}

TEST(PathToolDrag, ControlPointsOfSymmetricAndSmoothNodes)
{
    for (PathPoint::PointProperty kind : {PathPoint::Symmetric, PathPoint::Smooth}) {
        PathShape shape;
        shape.moveTo(QPointF(0, 0));
        // Seen from the node (50, 0), the incoming control is at (-3, -4), length 5, and the
        // outgoing one at (6, 8), length 10. They point in opposite directions, so the node is
        // already smooth before the drag.
        shape.curveTo(QPointF(10, 0), QPointF(47, -4), QPointF(50, 0));
        shape.curveTo(QPointF(56, 8), QPointF(90, 0), QPointF(100, 0));
        PathPoint* p = node(shape, 0, 1);
        p->setProperty(kind);
        PathToolDriver d(&shape);
        d.selection()->add(p, true);
        QSignalSpy status(&d.tool, &ToolBase::statusTextChanged);
        // The new outgoing arm is (5, 0). Symmetric mirrors it to (45, 0). Smooth turns the
        // incoming arm to the opposite direction but keeps its length of 5, which also ends at
        // (45, 0).
        d.drag(QPointF(56, 8), QPointF(55, 0));
        EXPECT_EQ(p->controlPoint2(), QPointF(55, 0));
        if (kind == PathPoint::Symmetric)
            expectNear(p->controlPoint1(), QPointF(45, 0), "symmetric");
        else
            expectNear(p->controlPoint1(), QPointF(45, 0), "smooth keeps length 5");
        EXPECT_EQ(statusTexts(status).first(), "Drag to move control point.");
        EXPECT_EQ(statusTexts(status).last(), QString()); // the finished strategy clears it
    }
}

TEST(PathToolDrag, SegmentBendWeights)
{
    const struct {
        double t;
        QPointF first, second;
    } cases[] = {
        {0.5, QPointF(30, 12), QPointF(60, 12)},
        {0.1, QPointF(30, 9 / 0.243), QPointF(60, 0)},
        {0.0, QPointF(30, 9 * (1 - 0.0) / (3 * 0.01 * 0.99 * 0.99)), QPointF(60, 0)},
    };
    for (const auto& c : cases) {
        PathShape shape;
        pathtest::addPolyline(shape, {QPointF(0, 0), QPointF(90, 0)}, false);
        PathToolDriver d(&shape);
        // Built directly rather than through a press, so that t can be set apart from the pointer
        // position. The straight segment first gets controls at its thirds, (30, 0) and (60, 0),
        // and these are what the move by (0, 9) shifts.
        PathSegmentChangeStrategy bend(&d.tool, QPointF(45, 0), PathPointData(&shape, PathPointIndex(0, 0)), c.t);
        bend.handleMouseMove(QPointF(45, 9), Qt::NoModifier);
        expectNear(node(shape, 0, 0)->controlPoint2(), c.first, "first");
        if (c.t >= 0.5)
            expectNear(node(shape, 0, 1)->controlPoint1(), c.second, "second");
        else
            EXPECT_EQ(node(shape, 0, 1)->controlPoint1(), QPointF(60, 0)) << c.t;
    }

    // Through the tool: a press on the middle of a straight segment bends it.
    PathShape shape;
    pathtest::addPolyline(shape, {QPointF(0, 0), QPointF(90, 0)}, false);
    PathToolDriver d(&shape);
    // The hover makes the segment active, and the press then picks it up.
    d.hover(QPointF(45, 1));
    d.press(QPointF(45, 1));
    EXPECT_TRUE(d.tool.clickedSegment());
    d.move(QPointF(45, 10));
    d.release(QPointF(45, 10));
    EXPECT_FALSE(d.tool.clickedSegment());
    const PathSegment bent = shape.segmentByIndex(PathPointIndex(0, 0));
    EXPECT_EQ(bent.degree(), 3);
    // The bend follows the offset from the press, 10 - 1 = 9, and not the pointer position, so the
    // middle of the curve ends at 9 and not at 10.
    EXPECT_NEAR(bent.pointAt(0.5).y(), 9, 0.05);
}

TEST(PathToolDrag, ParametricHandleAndPressesThatStartNothing)
{
    RectangleShape rect;
    rect.setSize(QSizeF(100, 60));
    PathToolDriver d(&rect);
    QSignalSpy status(&d.tool, &ToolBase::statusTextChanged);
    // Handle positions are in shape coordinates while the scripted events are in document
    // coordinates, so the position has to be mapped before it is used as a pointer place.
    const QPointF handle = rect.shapeToDocument(rect.handlePosition(0));
    const QString before = rect.toString();
    d.hover(handle);
    ASSERT_NE(dynamic_cast<ParameterHandle*>(d.tool.activeHandle()), nullptr);
    EXPECT_EQ(statusTexts(status).first(), "Drag to move handle.");
    d.press(handle);
    auto* strategy = dynamic_cast<ParameterChangeStrategy*>(d.tool.currentStrategy());
    ASSERT_NE(strategy, nullptr);
    // Until the first move the release point equals the start point, so a press without a drag
    // leaves the parameters, and with them the outline, unchanged.
    EXPECT_EQ(strategy->releasePoint(), strategy->startPoint());
    EXPECT_EQ(rect.toString(), before);
    d.move(handle + QPointF(0, 20));
    EXPECT_EQ(strategy->releasePoint(), handle + QPointF(0, 20));
    d.release(handle + QPointF(0, 20));
    EXPECT_NE(rect.toString(), before);

    // Right press without a handle is not accepted; a left press on empty space is, and starts
    // nothing.
    d.hover(QPointF(500, 500));
    EXPECT_FALSE(d.press(QPointF(500, 500), Qt::NoModifier, Qt::RightButton));
    EXPECT_TRUE(d.press(QPointF(500, 500)));
    EXPECT_EQ(d.tool.currentStrategy(), nullptr);
}

TEST(PathToolKeys, BreakAndHandleRadius)
{
    PathShape shape;
    pathtest::addPolyline(shape, {QPointF(0, 0), QPointF(100, 0), QPointF(100, 100), QPointF(0, 100)}, true);
    PathToolDriver d(&shape);
    EXPECT_TRUE(d.key(Qt::Key_B)); // nothing selected: accepted, nothing done
    EXPECT_EQ(shape.subpathCount(), 1);
    EXPECT_TRUE(shape.isClosedSubpath(0));
    d.selection()->add(node(shape, 0, 2), true);
    EXPECT_TRUE(d.key(Qt::Key_B));
    EXPECT_FALSE(shape.isClosedSubpath(0));
    // Breaking at a node of a closed subpath makes that node both its start and its end. The path
    // now begins at (100, 100), runs on through the former closing segment and ends with a second
    // node at the same place, so four nodes become five.
    EXPECT_EQ(shape.toString(), "M100 100L0 100L0 0L100 0L100 100");

    EXPECT_TRUE(d.key(Qt::Key_I, Qt::ControlModifier));
    EXPECT_EQ(d.canvas.handleRadius(), 3);
    EXPECT_TRUE(d.key(Qt::Key_I));
    EXPECT_EQ(d.canvas.handleRadius(), 4);
    // The return value says whether the tool took the key. B with an empty selection was still
    // taken, while a key without a function is passed back.
    EXPECT_FALSE(d.key(Qt::Key_Q));
}

TEST(PathPointOperations, RemoveJoinAndSegments)
{
    PathShape five;
    pathtest::addPolyline(five, {QPointF(0, 0), QPointF(1, 0), QPointF(2, 0), QPointF(3, 0), QPointF(4, 0)}, false);
    PathPoint* second = node(five, 0, 1);
    // The indices refer to the path as it was before the call. Removing node 1 first and then
    // counting afresh would take (4, 0) instead of (3, 0). The index in subpath 3, which does not
    // exist, is skipped, but a list holding nothing valid returns false.
    EXPECT_TRUE(PathTool::removePoints(&five, {PathPointIndex(0, 1), PathPointIndex(0, 3), PathPointIndex(3, 0)}));
    EXPECT_EQ(five.toString(), "M0 0L2 0L4 0");
    EXPECT_EQ(five.pathPointIndex(second), PathPointIndex(-1, -1));
    EXPECT_FALSE(PathTool::removePoints(&five, {PathPointIndex(0, 7)}));

    PathShape three;
    pathtest::addPolyline(three, {QPointF(0, 0), QPointF(10, 0)}, false);
    pathtest::addPolyline(three, {QPointF(0, 50), QPointF(10, 50)}, false);
    pathtest::addPolyline(three, {QPointF(20, 0), QPointF(30, 0)}, false);
    PathToolDriver d(&three);
    d.selection()->add(node(three, 0, 1), true);
    d.selection()->add(node(three, 2, 1), false);
    // Both selected nodes are ends, so the second subpath has to be reversed before it can follow
    // the first: (10, 0) connects to (30, 0) and then runs back to (20, 0). The untouched subpath
    // at y = 50 moves up one place, since subpath 2 is absorbed.
    d.tool.joinPoints();
    EXPECT_EQ(three.toString(), "M0 0L10 0L30 0L20 0M0 50L10 50");

    PathShape square;
    pathtest::addPolyline(square, {QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10)}, true);
    PathToolDriver s(&square);
    for (int i = 0; i < 4; ++i)
        s.selection()->add(node(square, 0, i), false);
    QList<int> starts;
    for (const PathPointData& data : s.selection()->selectedSegmentsData())
        starts << data.index.second;
    // A segment counts as selected when both its ends are. In a closed subpath that includes the
    // one from node 3 back to node 0, hence four starts for four nodes.
    EXPECT_EQ(starts, QList<int>({0, 1, 2, 3}));
}

TEST(PathPointOperations, DeleteReportsWhatItRemoved)
{
    // Every node of the shape: nothing removed, no success, no records; the selection empties.
    PathShape one;
    pathtest::addPolyline(one, {QPointF(0, 0), QPointF(10, 0), QPointF(10, 10)}, false);
    PathToolDriver all(&one);
    for (int i = 0; i < 3; ++i)
        all.selection()->add(node(one, 0, i), false);
    EXPECT_FALSE(all.tool.removePoints());
    EXPECT_EQ(one.pointCount(), 3);
    EXPECT_FALSE(all.selection()->hasSelection());
    EXPECT_TRUE(all.canvas.removedPoints().isEmpty());
    EXPECT_TRUE(all.canvas.removedSubpaths().isEmpty());
    EXPECT_FALSE(all.tool.removePoints()); // nothing selected

    // Whole subpaths 1 and 2 of four and one single node of subpath 3.
    PathShape four;
    for (int s = 0; s < 4; ++s)
        pathtest::addPolyline(four, {QPointF(0, s * 10), QPointF(5, s * 10), QPointF(9, s * 10)}, false);
    PathToolDriver d(&four);
    for (int s = 1; s <= 2; ++s)
        for (int i = 0; i < 3; ++i)
            d.selection()->add(node(four, s, i), false);
    d.selection()->add(node(four, 3, 1), false);
    d.hover(QPointF(5, 30)); // an active handle on a selected node goes with it
    ASSERT_NE(d.tool.activeHandle(), nullptr);
    // The hover left the active handle on node (3, 1), which is about to be removed. The tool has
    // to drop the handle in the same step, or it would go on referring to a node that is no longer
    // in the path.
    d.tool.deleteSelection();
    EXPECT_EQ(d.tool.activeHandle(), nullptr);
    EXPECT_EQ(four.toString(), "M0 0L5 0L9 0M0 30L9 30");
    // Removed nodes are reported with the indices they had before the deletion: subpath 3 has
    // become subpath 1 by now.
    EXPECT_EQ(d.canvas.removedPoints(), QList<PathPointIndex>({PathPointIndex(3, 1)}));
    // Higher subpaths come first, so taking one out does not shift the index of the next in the
    // list.
    EXPECT_EQ(d.canvas.removedSubpaths(), QList<int>({2, 1}));
    EXPECT_FALSE(d.selection()->hasSelection());
}

TEST(PathPointOperations, PointTypes)
{
    // Smooth stops at a node whose control point lies on it, leaving later nodes alone.
    PathShape shape;
    shape.moveTo(QPointF(0, 0));
    // The second control equals the end point (50, 0), so the incoming arm of that node has no
    // length and gives no direction to line the other arm up with.
    shape.curveTo(QPointF(10, 10), QPointF(50, 0), QPointF(50, 0));
    shape.curveTo(QPointF(60, 10), QPointF(90, 10), QPointF(100, 0));
    shape.curveTo(QPointF(110, -10), QPointF(140, 0), QPointF(150, 0));
    const QPointF later = node(shape, 0, 2)->controlPoint1();
    PathTool::pointTypeChange({PathPointData(&shape, PathPointIndex(0, 1)), PathPointData(&shape, PathPointIndex(0, 2))},
                              PathTool::Smooth);
    EXPECT_FALSE(node(shape, 0, 1)->properties() & PathPoint::Smooth);
    EXPECT_EQ(node(shape, 0, 2)->controlPoint1(), later);

    PathTool::pointTypeChange({PathPointData(&shape, PathPointIndex(0, 2))}, PathTool::Symmetric);
    PathPoint* p = node(shape, 0, 2);
    EXPECT_TRUE(p->properties() & PathPoint::Symmetric);
    // Two points mirrored about the node have it as their midpoint, so their sum is twice the
    // node: (90, 10) + (110, -10) = (200, 0).
    expectNear(p->controlPoint1() + p->controlPoint2(), 2 * p->point(), "symmetric about the node");

    PathTool::pointTypeChange({PathPointData(&shape, PathPointIndex(0, 2))}, PathTool::Line);
    EXPECT_FALSE(p->activeControlPoint1());
    EXPECT_FALSE(p->activeControlPoint2());

    // Corner asked for two nodes, one without a control point: both get the curve treatment.
    PathShape polyline;
    pathtest::addPolyline(polyline, {QPointF(0, 0), QPointF(30, 0), QPointF(60, 30)}, false);
    PathToolDriver d(&polyline);
    // The middle node is the one selected here. It has a segment on either side, so both of its
    // missing controls can be filled in.
    d.selection()->add(node(polyline, 0, 1), false);
    d.tool.pointTypeChange(PathTool::Corner);
    EXPECT_TRUE(node(polyline, 0, 1)->activeControlPoint1());
    EXPECT_TRUE(node(polyline, 0, 1)->activeControlPoint2());

    // A copy as a corner, the shape untouched.
    PathShape line;
    pathtest::addPolyline(line, {QPointF(0, 0), QPointF(30, 0), QPointF(60, 0)}, false);
    const PathPoint corner = PathTool::pointToCornerType(node(line, 0, 1), &line);
    EXPECT_TRUE(corner.activeControlPoint1());
    EXPECT_FALSE(node(line, 0, 1)->activeControlPoint1());
}

TEST(PathToolSelectionRules, AddRemoveAndUpdate)
{
    PathShape shape;
    pathtest::addPolyline(shape, {QPointF(12, 12), QPointF(7, 7), QPointF(40, 40)}, false);
    PathToolDriver d(&shape);
    PathToolSelection* s = d.selection();
    QSignalSpy changed(s, &PathToolSelection::selectionChanged);
    s->add(node(shape, 0, 0), true);
    EXPECT_EQ(changed.size(), 2); // clear, then add
    changed.clear();
    // Adding a node that is already selected does nothing, even with clearing asked for: the check
    // comes before the clear. Listeners therefore get no signals for a repeated click on the same
    // node.
    s->add(node(shape, 0, 0), true);
    s->add(node(shape, 0, 0), false);
    EXPECT_TRUE(changed.isEmpty());
    d.canvas.updates.clear();
    // Removing a node that is not selected changes nothing and sends no signal, yet its place is
    // still repainted.
    s->remove(node(shape, 0, 1));
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_FALSE(d.canvas.updates.isEmpty());
    s->remove(node(shape, 0, 0));
    EXPECT_EQ(s->objectCount(), 0);
    changed.clear();
    // The rectangle hits no node and the selection is already empty, but two signals still come,
    // one for the clear and one for the selecting. Here the signal does not prove that anything
    // changed.
    s->selectPoints(QRectF(100, 100, 5, 5), true);
    EXPECT_EQ(changed.size(), 2);
    s->selectPoints(QRectF(0, 0, 20, 20), false);
    EXPECT_EQ(s->size(), 2);

    EXPECT_TRUE(s->contains(QPointF(10, 10)));
    PathShape far;
    pathtest::addPolyline(far, {QPointF(12.5, 10)}, false);
    PathToolDriver f(&far);
    EXPECT_FALSE(f.selection()->contains(QPointF(10, 10)));

    changed.clear();
    s->setSelectedShapes({});
    // The nodes were dropped along with the shapes, so this repaint has nothing to go through. It
    // must neither fail nor signal, which leaves the single emission from setSelectedShapes.
    s->repaint();
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(s->size(), 0);

    RectangleShape rect;
    rect.setSize(QSizeF(50, 50));
    PathToolDriver r(&rect);
    // The rectangle covers the whole shape, yet no node is taken: a parametric shape is edited
    // through its handles, not by selecting its nodes.
    r.selection()->selectPoints(QRectF(-100, -100, 300, 300), true);
    EXPECT_EQ(r.selection()->size(), 0);
}

TEST(PathToolCursor, MoveCursorBitmapByteForByte)
{
    static const quint16 rows[16] = {0x0000, 0x0010, 0x0020, 0x0060, 0x00C0, 0x01C0, 0x0380, 0x0780,
                                     0x0F10, 0x1F38, 0x3E54, 0x7EFE, 0x7C54, 0x1C38, 0x1810, 0x0000};
    const QCursor cursor = PathTool::moveCursor();
    EXPECT_EQ(cursor.hotSpot(), QPoint(2, 0));
    // Themes and platforms may hand the bitmap back in another depth or bit order. Converting it
    // to one format first keeps the comparison below independent of that.
    const QImage bits = ImageOps::converted(cursor.bitmap(Qt::ReturnByValue).toImage(), QImage::Format_MonoLSB);
    ASSERT_EQ(bits.size(), QSize(16, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(bits.pixelColor(x, y) == QColor(Qt::black), bool(rows[y] & (1 << x))) << x << "," << y;
    EXPECT_FALSE(cursor.mask(Qt::ReturnByValue).isNull());
}
