// Structural edits of path shapes: each keeps start, end and closed flags on the right nodes and
// node pointers alive; invalid indexes change nothing.

#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/shapes/ShapeStroke.h"
#include "libkinetstudio/tests/PathTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace KStudio;
using pathtest::addPolyline;
using pathtest::dump;

namespace {

// A, B, C, D, E at x = 0..4 on y = 0.
void fivePoints(PathShape& shape, bool closed)
{
    // The x value doubles as the node's original index, so the dumps below show at a glance how an
    // edit has reordered the nodes.
    addPolyline(shape, {QPointF(0, 0), QPointF(1, 0), QPointF(2, 0), QPointF(3, 0), QPointF(4, 0)}, closed);
}

// Every case starts from a fresh five-node shape. A result is text so that indexes, flags and
// counts fit one table, and subpath1 is "none" when the edit leaves a single subpath.
struct EditCase {
    const char* name;
    bool closed;
    std::function<QString(PathShape&)> edit; // returns the operation's result as text
    QString result;
    QString subpath0;
    QString subpath1;
};

// A refused edit shows up as (-1,-1).
QString index(const PathPointIndex& i)
{
    return QString("(%1,%2)").arg(i.first).arg(i.second);
}

} // namespace

TEST(PathShapeEditing, OperationsKeepSubpathFlags)
{
    // Opening and closing rotate the list so that the given node comes first, and the returned
    // index tells where the former first node went. Opening at C gives 2, 3, 4, 0, 1 with A at
    // index 3, and closing at D gives 3, 4, 0, 1, 2 with A at index 2. A removed node belongs to
    // the caller, who deletes it, and its start or end flag passes to the neighbour.
    const std::vector<EditCase> cases = {
        {"open at C", true, [](PathShape& s) { return index(s.openSubpath({0, 2})); }, "(0,3)",
         "2,0:s 3,0: 4,0: 0,0: 1,0:e", "none"},
        {"open an open subpath", false, [](PathShape& s) { return index(s.openSubpath({0, 2})); }, "(-1,-1)",
         "0,0:s 1,0: 2,0: 3,0: 4,0:e", "none"},
        {"close without rotating", false, [](PathShape& s) { return index(s.closeSubpath({0, 0})); }, "(0,0)",
         "0,0:sc 1,0: 2,0: 3,0: 4,0:ec", "none"},
        {"close at D", false, [](PathShape& s) { return index(s.closeSubpath({0, 3})); }, "(0,2)",
         "3,0:sc 4,0: 0,0: 1,0: 2,0:ec", "none"},
        {"close a closed subpath", true, [](PathShape& s) { return index(s.closeSubpath({0, 0})); }, "(-1,-1)",
         "0,0:sc 1,0: 2,0: 3,0: 4,0:ec", "none"},
        {"break after B", false, [](PathShape& s) { return QString::number(s.breakAfter({0, 1})); }, "1",
         "0,0:s 1,0:e", "2,0:s 3,0: 4,0:e"},
        {"break after the last node", false, [](PathShape& s) { return QString::number(s.breakAfter({0, 4})); }, "0",
         "0,0:s 1,0: 2,0: 3,0: 4,0:e", "none"},
        {"break a closed subpath", true, [](PathShape& s) { return QString::number(s.breakAfter({0, 1})); }, "0",
         "0,0:sc 1,0: 2,0: 3,0: 4,0:ec", "none"},
        {"remove the first of a closed subpath", true,
         [](PathShape& s) { delete s.removePoint({0, 0}); return QString(); }, "", "1,0:sc 2,0: 3,0: 4,0:ec",
         "none"},
        {"remove the last of a closed subpath", true,
         [](PathShape& s) { delete s.removePoint({0, 4}); return QString(); }, "", "0,0:sc 1,0: 2,0: 3,0:ec",
         "none"},
        {"remove beyond the end", false,
         [](PathShape& s) { return QString::number(s.removePoint({0, 5}) == nullptr); }, "1",
         "0,0:s 1,0: 2,0: 3,0: 4,0:e", "none"},
        {"insert first into a closed subpath", true,
         [](PathShape& s) {
             // The end flag given here is wrong for the first place on purpose: inserting sets the
             // flags by position, and the old first node loses its start flag.
             return QString::number(s.insertPoint(new PathPoint(nullptr, QPointF(-1, 0), PathPoint::SubpathEnd), {0, 0}));
         },
         "1", "-1,0:sc 0,0: 1,0: 2,0: 3,0: 4,0:ec", "none"},
        {"append to an open subpath", false,
         [](PathShape& s) { return QString::number(s.insertPoint(new PathPoint(nullptr, QPointF(5, 0)), {0, 5})); },
         "1", "0,0:s 1,0: 2,0: 3,0: 4,0: 5,0:e", "none"},
        {"insert inside", false,
         [](PathShape& s) {
             // A start flag in the middle would split the subpath in two, so it has to be dropped
             // on insertion.
             return QString::number(
                 s.insertPoint(new PathPoint(nullptr, QPointF(9, 9), PathPoint::SubpathStart), {0, 2}));
         },
         "1", "0,0:s 1,0: 9,9: 2,0: 3,0: 4,0:e", "none"},
        {"insert out of range", false,
         [](PathShape& s) {
             // A refused insertion leaves the point with the caller, so one point can serve both
             // attempts and is freed here. Index 6 is one past the append position 5, and subpath
             // 1 does not exist.
             auto point = std::make_unique<PathPoint>();
             return QString::number(s.insertPoint(point.get(), {0, 6}) || s.insertPoint(point.get(), {1, 0}));
         },
         "0", "0,0:s 1,0: 2,0: 3,0: 4,0:e", "none"},
        {"reverse an open subpath", false, [](PathShape& s) { return QString::number(s.reverseSubpath(0)); }, "1",
         "4,0:s 3,0: 2,0: 1,0: 0,0:e", "none"},
        {"reverse a closed subpath", true, [](PathShape& s) { return QString::number(s.reverseSubpath(0)); }, "1",
         "4,0:sc 3,0: 2,0: 1,0: 0,0:ec", "none"},
    };
    for (const EditCase& c : cases) {
        PathShape shape;
        fivePoints(shape, c.closed);
        const QString result = c.edit(shape);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(dump(shape, 0), c.subpath0) << c.name;
        EXPECT_EQ(dump(shape, 1), c.subpath1) << c.name;
        // Inserted points are created without a parent, so this also proves that the shape has
        // adopted them.
        for (PathSubpath* s : shape.subpaths())
            for (PathPoint* node : *s)
                EXPECT_EQ(node->parent(), &shape) << c.name;
    }
}

TEST(PathShapeEditing, ReverseSwapsControlPointsAndKeepsIdentity)
{
    PathShape shape;
    PathPoint* a = shape.moveTo(QPointF(0, 0));
    PathPoint* b = shape.curveTo(QPointF(1, 5), QPointF(4, 5), QPointF(5, 0));
    // Walking the curve backwards turns the outgoing control point of a into its incoming one, and
    // the incoming one of b into its outgoing one. The nodes change places but stay the same
    // objects, so pointers held elsewhere keep their meaning.
    ASSERT_TRUE(shape.reverseSubpath(0));
    EXPECT_EQ(shape.pointByIndex({0, 0}), b);
    EXPECT_EQ(shape.pointByIndex({0, 1}), a);
    EXPECT_TRUE(b->activeControlPoint2());
    EXPECT_EQ(b->controlPoint2(), QPointF(4, 5));
    EXPECT_TRUE(a->activeControlPoint1());
    EXPECT_EQ(shape.toString(), "M5 0C4 5 1 5 0 0");

    PathShape single;
    single.moveTo(QPointF(1, 1));
    single.close();
    ASSERT_TRUE(single.reverseSubpath(0));
    EXPECT_EQ(dump(single, 0), "1,1:ec") << "the last assignment wins on a one-node subpath";
    EXPECT_FALSE(single.reverseSubpath(1));
}

TEST(PathShapeEditing, JoinMoveAndSubpathTransfer)
{
    PathShape shape;
    addPolyline(shape, {QPointF(0, 0), QPointF(1, 0)}, false);
    addPolyline(shape, {QPointF(2, 0), QPointF(3, 0)}, false);
    addPolyline(shape, {QPointF(4, 0), QPointF(5, 0)}, true);
    // join(i) links subpath i with the one after it. Both have to exist and be open, and a refusal
    // leaves the count alone.
    EXPECT_FALSE(shape.join(-1));
    EXPECT_FALSE(shape.join(1)) << "subpath 2 is closed";
    EXPECT_EQ(shape.subpathCount(), 3);
    ASSERT_TRUE(shape.join(0));
    EXPECT_EQ(dump(shape, 0), "0,0:s 1,0: 2,0: 3,0:e");
    EXPECT_EQ(shape.subpathCount(), 2);

    // Two subpaths are left, so 1 is the last index that can be moved to.
    EXPECT_FALSE(shape.moveSubpath(0, 2));
    ASSERT_TRUE(shape.moveSubpath(1, 0));
    EXPECT_EQ(dump(shape, 0), "4,0:sc 5,0:ec");

    // The removed subpath belongs to the caller until addSubpath accepts it. The refused call with
    // index 2 does not take it over, so the same pointer may be offered again, and index 1 then
    // appends it.
    PathSubpath* taken = shape.removeSubpath(0);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(shape.subpathCount(), 1);
    EXPECT_EQ(shape.removeSubpath(3), nullptr);
    EXPECT_FALSE(shape.addSubpath(taken, 2));
    ASSERT_TRUE(shape.addSubpath(taken, 1));
    EXPECT_EQ(dump(shape, 1), "4,0:sc 5,0:ec");

    PathShape lonely;
    lonely.moveTo(QPointF(7, 7));
    std::unique_ptr<PathPoint> only(lonely.removePoint({0, 0}));
    ASSERT_TRUE(only);
    EXPECT_EQ(lonely.subpathCount(), 1);
    EXPECT_EQ(lonely.subpathPointCount(0), 0) << "an empty subpath stays";
    EXPECT_TRUE(lonely.outline().isEmpty());
    // There is no node left to draw from, so the line's end point becomes the start of the subpath
    // as well as its end.
    lonely.lineTo(QPointF(1, 1));
    EXPECT_EQ(dump(lonely, 0), "1,1:se") << "an emptied subpath starts again";
}

TEST(PathShapeEditing, CombineAndSeparateKeepDocumentPlaces)
{
    PathShape target;
    addPolyline(target, {QPointF(0, 0), QPointF(5, 5)}, false);
    PathShape moved;
    addPolyline(moved, {QPointF(1, 2), QPointF(3, 4), QPointF(5, 0)}, true);
    moved.setTransformation(QTransform::fromTranslate(10, 0));
    EXPECT_FALSE(target.combine(nullptr));
    // The nodes are copied and mapped from the other shape's coordinates into the target's: the
    // shift by 10 takes (1, 2) to (11, 2).
    ASSERT_TRUE(target.combine(&moved));
    ASSERT_EQ(target.subpathCount(), 2);
    EXPECT_EQ(dump(target, 1), "11,2:sc 13,4: 15,0:ec");
    EXPECT_EQ(target.pointByIndex({1, 0})->parent(), &target);
    EXPECT_EQ(dump(moved, 0), "1,2:sc 3,4: 5,0:ec") << "the other shape is not changed";

    // Separate parts get the scale worked into their nodes, so (5, 5) comes out as (10, 10) and
    // (11, 2) as (22, 4).
    target.setTransformation(QTransform::fromScale(2, 2));
    target.setShapeId("KoPathShape");
    target.setStroke(new ShapeStroke(2, Qt::red));
    QList<PathShape*> parts;
    PathShape none;
    EXPECT_FALSE(none.separate(parts));
    ASSERT_TRUE(target.separate(parts));
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(dump(*parts[0], 0), "0,0:s 10,10:e");
    EXPECT_EQ(dump(*parts[1], 0), "22,4:sc 26,8: 30,0:ec");
    EXPECT_EQ(parts[1]->stroke(), target.stroke());
    // The parts share the target's stroke and do not copy it: one use by the target and one by
    // each of the two parts.
    EXPECT_EQ(target.stroke()->useCount(), 3);
    EXPECT_EQ(parts[0]->shapeId(), "KoPathShape");
    EXPECT_EQ(parts[1]->pointByIndex({0, 0})->parent(), parts[1]);
    // The parts belong to the caller, and deleting them gives back their two uses of the stroke.
    qDeleteAll(parts);
    EXPECT_EQ(target.stroke()->useCount(), 1);
}
