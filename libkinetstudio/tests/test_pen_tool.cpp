// The pen tool object: corner and smooth points, closing on the first point, the ways a path
// ends or is discarded, whole-number drags, its undo steps, and the document's pen tool found
// by kind.

#include "PathToolDriver.h"
#include "ToolTestCanvas.h"

#include "libkinetstudio/editors/CreatePathEditor.h"
#include "libkinetstudio/shapes/PathPoint.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/tools/base/PointerEvent.h"
#include "libkinetstudio/undo/UndoManager.h"

#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

using namespace KStudio;

namespace {

// Sends made-up pointer and key events straight to the document's pen tool, with no window
// between. A finished path reaches the canvas's onAddShape callback, which copies it into a Handed
// record, while a path still being drawn is read from the tool's pathShape(), null when the tool
// is idle. The undo history is shared, so tests compare its size with the size noted earlier. The
// last test checks how the tool is looked up and makes its own studios instead of using the
// fixture.
struct Handed {
    QList<QPointF> points; // the path's own points
    QPointF position;
    QRectF outline;
    // Runs parallel to points: smooth[i] belongs to points[i].
    QList<bool> smooth;
    bool closed = false;
};

class PenTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copies plain values and keeps no pointer to the shape, so a record stays readable
        // whatever becomes of the shape afterwards.
        studio.canvas.onAddShape = [this](PathShape* shape) {
            Handed h;
            h.position = shape->position();
            h.outline = shape->outline().boundingRect();
            for (PathSubpath* subpath : shape->subpaths())
                for (PathPoint* p : *subpath) {
                    h.points.append(p->point());
                    h.smooth.append(p->properties() & PathPoint::Smooth);
                    // One point with the flag is enough to count the whole path as closed.
                    h.closed = h.closed || (p->properties() & PathPoint::SubpathClosed);
                }
            handed.append(h);
        };
        tool = CreatePathEditor::find(studio.doc);
        ASSERT_TRUE(tool);
        // With snapping off, clicked positions come back unchanged, which the 1e-6 comparisons in
        // expectNear need.
        tool->setEnableSnap(false);
    }
    // As in Qt, button is the one that caused the event and buttons are those held once it has
    // happened: a release names the left button but holds none, and a move names none.
    void send(QEvent::Type type, const QPointF& p, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        tooltest::sendPointer(*tool, type, p, button, buttons, modifiers);
    }
    void click(const QPointF& p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // The move comes first, as with a real pointer, so the point following the pointer is
        // already at p when the press arrives.
        send(QEvent::GraphicsSceneMouseMove, p, Qt::NoButton, Qt::NoButton, m);
        send(QEvent::GraphicsSceneMousePress, p, Qt::LeftButton, Qt::LeftButton, m);
        send(QEvent::GraphicsSceneMouseRelease, p, Qt::LeftButton, Qt::NoButton, m);
    }
    void doubleClick(const QPointF& p)
    {
        // Follows Qt's order of press, release, double click, release: the second press arrives as
        // the double click. The full click before it has already placed the point.
        click(p);
        send(QEvent::GraphicsSceneMouseDoubleClick, p, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::GraphicsSceneMouseRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    void drag(const QPointF& from, const QPointF& to)
    {
        send(QEvent::GraphicsSceneMouseMove, from, Qt::NoButton, Qt::NoButton);
        send(QEvent::GraphicsSceneMousePress, from, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 4; ++i)
            send(QEvent::GraphicsSceneMouseMove, from + (to - from) * i / 4, Qt::NoButton, Qt::LeftButton);
        send(QEvent::GraphicsSceneMouseRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    // A QKeyEvent starts out accepted, so this returns false only if the tool ignores the event.
    bool key(int code)
    {
        QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
        tool->keyPressEvent(&event);
        return event.isAccepted();
    }
    // The placed points of the path in progress (without the point following the pointer).
    QList<PathPoint*> placed() const
    {
        QList<PathPoint*> out;
        if (PathShape* path = tool->pathShape())
            for (PathPoint* p : *path->subpaths().first())
                out.append(p);
        // The last point is the one that follows the pointer: after clicks on A and B the path has
        // three points and two are returned.
        if (!out.isEmpty())
            out.removeLast();
        return out;
    }

    tooltest::Studio studio;
    CreatePathEditor* tool = nullptr;
    QList<Handed> handed;
};

void expectNear(const QPointF& a, const QPointF& b)
{
    EXPECT_NEAR(a.x(), b.x(), 1e-6);
    EXPECT_NEAR(a.y(), b.y(), 1e-6);
}

TEST_F(PenTool, ClicksPlaceCornerPointsAndADoubleClickHandsThePathOver)
{
    UndoManager* undo = UndoManager::instance();
    const int before = undo->size();
    EXPECT_EQ(tool->pathShape(), nullptr);
    const QPointF a(100, 100), b(300, 120), c(260, 400);
    click(a);
    ASSERT_TRUE(tool->pathShape());
    click(b);
    doubleClick(c);
    EXPECT_EQ(tool->pathShape(), nullptr) << "idle after the hand-over";
    ASSERT_EQ(handed.size(), 1);
    // A reference into the list, good only while nothing more is handed over or cleared.
    const Handed& h = handed.first();
    ASSERT_EQ(h.points.size(), 3);
    expectNear(h.points[0], a);
    expectNear(h.points[1], b);
    expectNear(h.points[2], c);
    EXPECT_FALSE(h.closed);
    expectNear(h.position, h.outline.center()); // placed at the centre of its outline
    EXPECT_EQ(h.smooth, (QList<bool>{false, false, false}));
    // The click inside the double click accounts for C's step; neither the double click itself nor
    // the hand-over adds another.
    ASSERT_EQ(undo->size() - before, 3) << "one step per click";
    for (int i = before; i < undo->size(); ++i)
        EXPECT_EQ(undo->steps().at(i)->caption, "Add Point");

    // Undo brings the path in progress back from the recorded geometry.
    undo->undo();
    ASSERT_TRUE(tool->pathShape());
    EXPECT_EQ(tool->pathShape()->pointCount(), 3) << "A, B and the pointer's point";
    // An empty geometry discards it.
    tool->setGeometry(QList<GeometryList>());
    EXPECT_EQ(tool->pathShape(), nullptr);
}

TEST_F(PenTool, ADragPullsOutSymmetricHandlesOfASmoothPoint)
{
    const QPointF a(100, 100), b(300, 200);
    click(a);
    // Pressing at (300,200) and pulling to (310,200) leaves the point where it was pressed, puts
    // the second handle under the pointer and mirrors the first to (290,200).
    drag(b, b + QPointF(10, 0));
    const QList<PathPoint*> points = placed();
    ASSERT_EQ(points.size(), 2);
    PathPoint* p = points[1];
    expectNear(p->point(), b);
    expectNear(p->controlPoint2(), b + QPointF(10, 0));
    expectNear(p->controlPoint1(), b - QPointF(10, 0));
    EXPECT_TRUE(p->properties() & PathPoint::Smooth);
    EXPECT_FALSE(points[0]->properties() & PathPoint::Smooth);
    // The path in progress and its handles are drawn.
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        tool->paint(painter);
    }
    // Counts painted pixels in a box that starts 20 to the right of A and ends 40 short of B, so
    // marks drawn at the points themselves are not taken for the segment. A line across its 140
    // columns easily passes 50.
    int line = 0;
    for (int y = 100; y < 200; ++y)
        for (int x = 120; x < 260; ++x)
            line += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_GT(line, 50) << "the segment from A towards B";
    EXPECT_GT(qAlpha(image.pixel(300, 200)), 0) << "B's handle";
    // A third point makes B an inner point, so its smooth flag can survive the hand-over.
    click(QPointF(500, 100));
    tool->finish();
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed[0].smooth, (QList<bool>{false, true, false})) << "an open path's ends are never smooth";
}

TEST_F(PenTool, AClickOnTheFirstPointClosesThePath)
{
    const QPointF a(100, 100), b(300, 100), c(300, 300);
    click(a);
    click(b);
    click(c);
    // About 1.4 units from A, so closing needs only a near hit, and the click must not add a
    // fourth point.
    click(a + QPointF(1, 1));
    EXPECT_EQ(tool->pathShape(), nullptr);
    ASSERT_EQ(handed.size(), 1);
    EXPECT_TRUE(handed[0].closed);
    ASSERT_EQ(handed[0].points.size(), 3) << "the closing point does not remain";
    expectNear(handed[0].points[0], a);
}

TEST_F(PenTool, ShiftClickOnTheFirstPointClosesAtThePress)
{
    const QPointF a(100, 100);
    click(a);
    click(QPointF(300, 100));
    click(QPointF(300, 300));
    send(QEvent::GraphicsSceneMouseMove, a, Qt::NoButton, Qt::NoButton, Qt::ShiftModifier);
    send(QEvent::GraphicsSceneMousePress, a, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    // Checked between press and release, since with Shift the press alone has to close the path.
    ASSERT_EQ(handed.size(), 1);
    EXPECT_TRUE(handed[0].closed);
    EXPECT_EQ(handed[0].points.size(), 3);
    send(QEvent::GraphicsSceneMouseRelease, a, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_EQ(tool->pathShape(), nullptr) << "the release after it finds no path";
    EXPECT_EQ(handed.size(), 1);
}

TEST_F(PenTool, EndingsAndDiscards)
{
    // Each row gives a way to end a path and the number of points then handed over. The rows run
    // one after another on the same tool, so each must leave it idle or the next would start on a
    // leftover path.
    struct Row {
        const char* what;
        std::function<void()> end;
        int handedPoints; // 0: nothing handed over
    };
    const QPointF a(100, 100), b(300, 100), c(400, 300);
    const Row rows[] = {
        {"Escape before any click", [&] { EXPECT_TRUE(key(Qt::Key_Escape)); }, 0},
        {"Escape while drawing", [&] { click(a); click(b); key(Qt::Key_Escape); }, 0},
        {"a right click after one point",
         [&] {
             // A single point makes no path, so ending here hands nothing over.
             click(a);
             send(QEvent::GraphicsSceneMousePress, b, Qt::RightButton, Qt::RightButton);
             send(QEvent::GraphicsSceneMouseRelease, b, Qt::RightButton, Qt::NoButton);
         },
         0},
        {"Shift+click away from the first point",
         [&] {
             click(a);
             click(b);
             // No release follows: the press alone ends the path. C is not added, so only A and B
             // are handed over.
             send(QEvent::GraphicsSceneMousePress, c, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
         },
         2},
        {"finish", [&] { click(a); click(b); tool->finish(); }, 2},
    };
    for (const Row& row : rows) {
        // Drops the previous row's path, so the count below is this row's alone.
        handed.clear();
        row.end();
        EXPECT_EQ(tool->pathShape(), nullptr) << row.what;
        if (row.handedPoints == 0) {
            EXPECT_TRUE(handed.isEmpty()) << row.what;
        } else {
            ASSERT_EQ(handed.size(), 1) << row.what;
            EXPECT_EQ(handed[0].points.size(), row.handedPoints) << row.what;
        }
    }
    EXPECT_FALSE(key(Qt::Key_A)) << "other keys are passed on";
}

TEST_F(PenTool, ADraggedPointLandsOnWholeNumbersWithOrWithoutSnapping)
{
    // Both rounds share the tool and the undo history, so the size is noted anew each time and the
    // Escape at the end discards the path before the next round.
    for (bool snap : {false, true}) {
        tool->setEnableSnap(snap);
        UndoManager* undo = UndoManager::instance();
        click(QPointF(100, 100));
        click(QPointF(300.25, 120.5));
        click(QPointF(500, 400));
        const int before = undo->size();
        // Pressing on a point already placed moves it instead of adding one. The target has
        // fractions on purpose: (350.4,160.6) is nearest to (350,161).
        drag(QPointF(300.25, 120.5), QPointF(350.4, 160.6));
        const QList<PathPoint*> points = placed();
        ASSERT_EQ(points.size(), 3) << "moving a point adds none";
        const QPointF moved = points[1]->point();
        EXPECT_EQ(moved.x(), std::round(moved.x())) << snap;
        EXPECT_EQ(moved.y(), std::round(moved.y())) << snap;
        // The margin of 1.01 admits a whole number one off either way, here 349 to 351, so the
        // test does not depend on how the drag is rounded.
        EXPECT_NEAR(moved.x(), 350, 1.01);
        EXPECT_NEAR(moved.y(), 161, 1.01);
        // Four moves within one drag still make a single step.
        ASSERT_EQ(undo->size() - before, 1);
        EXPECT_EQ(undo->getUndoString(), "Move Point");
        key(Qt::Key_Escape);
    }
}

TEST(PenToolLookup, TheDocumentsPenToolIsFoundByKindNotByName)
{
    {
        // This studio lives only in the inner block and is gone before the second one is made.
        tooltest::Studio studio;
        CreatePathEditor* tool = CreatePathEditor::find(studio.doc);
        ASSERT_TRUE(tool);
        EXPECT_EQ(CreatePathEditor::find(studio.doc), tool) << "found again";
        EXPECT_EQ(tool->name(), "CreatePath");
        EXPECT_EQ(tool->editorType(), 110);
    }
    // A file's group named "CreatePath" is never driven as the pen tool.
    tooltest::Studio studio;
    QMap<QString, PropertyValue> map;
    map.insert("name", PropertyValue{PT_STRING, QStringLiteral("CreatePath"), QString()});
    BaseEditor* group = studio.doc->createEditorObject(studio.scene, "Group", map, false, true, true);
    ASSERT_TRUE(group);
    // Makes sure a lookup by name does find the group; without that, the checks below would prove
    // nothing about finding the tool by kind.
    ASSERT_EQ(studio.doc->findObjectName("CreatePath", 0), group);
    CreatePathEditor* pen = CreatePathEditor::find(studio.doc);
    ASSERT_TRUE(pen);
    // The cast brings both pointers to the same base type, so the comparison is between objects.
    EXPECT_NE(static_cast<BaseEditor*>(pen), group);
    EXPECT_EQ(pen->editorType(), 110);
    EXPECT_EQ(CreatePathEditor::find(studio.doc), pen);
    EXPECT_EQ(studio.doc->findObjectName("CreatePath", 0), group) << "the group keeps its name";
    EXPECT_EQ(group->editorType(), EditorGroup);
}

} // namespace
