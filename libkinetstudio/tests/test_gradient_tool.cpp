// Gradient strategies and the gradient tool: the stop line and grab boxes, stops added, slid and
// dragged away, handle and line drags (handles snapped), status texts and cursors.

#include "ToolTestCanvas.h"

#include "libcommon/image/ImageOps.h"
#include "libkinetstudio/tools/base/PointerEvent.h"
#include "libkinetstudio/tools/gradient/ColorStyle.h"
#include "libkinetstudio/tools/gradient/GradientStrategy.h"
#include "libkinetstudio/tools/gradient/GradientTool.h"
#include "libkinetstudio/tools/snapping/SnapGuide.h"

#include <QBitmap>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace KStudio;

namespace {

// A 100 x 100 shape at the origin, so relative points are hundredths.
class SquareShape : public BaseShape {
public:
    SquareShape() { setSize(QSizeF(100, 100)); }
    void paint(QPainter&) override {}
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), size()); }
};

// Start and end are fractions of the shape's size, so on the square 0.32 means 32 units. The
// default stops run from black to white.
ColorStyle linear(QPointF start, QPointF end, GradientStops stops = {{0, Qt::black}, {1, Qt::white}})
{
    ColorStyle style;
    style.type = FillStyle::Linear;
    style.linearStart = start;
    style.linearEnd = end;
    style.stops = stops;
    return style;
}

// Plays mouse input to a gradient tool that is already active on one shape. The canvas is declared
// before the tool because the tool is built on it: members are constructed in this order and
// destroyed in reverse.
class GradientDriver {
public:
    explicit GradientDriver(BaseShape* shape) : tool(&canvas) { tool.activate(ToolBase::NormalActivation, {shape}); }
    void send(QEvent::Type type, const QPointF& p, Qt::MouseButtons buttons = Qt::NoButton)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setPos(p);
        // Qt reports no causing button for a move; a held button shows in buttons() alone. For a
        // release the default NoButton is right, as the button is already up by then.
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
        event.setButtons(buttons);
        PointerEvent pointer(&event, p);
        if (type == QEvent::GraphicsSceneMousePress)
            tool.mousePressEvent(&pointer);
        else if (type == QEvent::GraphicsSceneMouseRelease)
            tool.mouseReleaseEvent(&pointer);
        else if (type == QEvent::GraphicsSceneMouseDoubleClick)
            tool.mouseDoubleClickEvent(&pointer);
        else
            tool.mouseMoveEvent(&pointer, true);
    }
    // Hovers over the start before pressing, as a real pointer would, then passes the halfway
    // point, so the tool sees more than one move while the button is down.
    void drag(const QPointF& from, const QPointF& to)
    {
        send(QEvent::GraphicsSceneMouseMove, from);
        send(QEvent::GraphicsSceneMousePress, from, Qt::LeftButton);
        send(QEvent::GraphicsSceneMouseMove, (from + to) / 2, Qt::LeftButton);
        send(QEvent::GraphicsSceneMouseMove, to, Qt::LeftButton);
        send(QEvent::GraphicsSceneMouseRelease, to);
    }
    tooltest::Canvas canvas;
    GradientTool tool;
};

} // namespace

TEST(GradientStrategies, StopLineGrabBoxesAndProjection)
{
    SquareShape shape;
    const ColorStyle style = linear(QPointF(0, 0), QPointF(1, 0), {{0, Qt::black}, {0.5, Qt::red}, {1, Qt::white}});
    LinearGradientStrategy s(&shape, &style, GradientStrategy::Fill);
    ViewConverter zoom1;
    // The stop line is inset 16 units from each handle, so between 0 and 100 it runs from 16 to
    // 84, a length of 68. The stop at 0.5 lands at 16 + 34 = 50.
    const QList<QLineF> places = s.stopHandles(zoom1);
    ASSERT_EQ(places.size(), 3);
    EXPECT_EQ(places[0].p2(), QPointF(16, 0));
    EXPECT_EQ(places[1].p2(), QPointF(50, 0));
    EXPECT_EQ(places[2].p2(), QPointF(84, 0));
    // Handles come back as fractions of the shape, unlike the stop places above, which are in
    // shape units.
    EXPECT_EQ(s.handles(), QList<QPointF>({QPointF(0, 0), QPointF(1, 0)}));

    // The grab box reaches 4 units to each side, edges included: 4 hits and 4.01 misses.
    EXPECT_TRUE(s.hitHandle(QPointF(-4, -4), zoom1, false));
    EXPECT_TRUE(s.hitHandle(QPointF(4, 4), zoom1, false));
    // The last argument asks for a hit to become the selection. This is a miss, so the selection
    // stays empty even with true.
    EXPECT_FALSE(s.hitHandle(QPointF(4.01, 0), zoom1, true));
    EXPECT_EQ(s.selection(), GradientStrategy::NoSelection);
    EXPECT_NEAR(s.projectToGradientLine(QPointF(16, 30)), 0, 1e-12);
    // Projection ignores the distance from the line, so this point projects to 0, yet 30 units
    // away is too far to count as a hit.
    EXPECT_FALSE(s.hitLine(QPointF(16, 30), zoom1, false));
    EXPECT_TRUE(s.hitLine(QPointF(60, 3), zoom1, true));
    EXPECT_EQ(s.selection(), GradientStrategy::LineSelection);
    // The point lies within reach of the stop at 50, and the new hit replaces the line selection
    // made just before.
    EXPECT_TRUE(s.hitStop(QPointF(52, 2), zoom1, true));
    EXPECT_EQ(s.selection(), GradientStrategy::StopSelection);
    EXPECT_EQ(s.selectedColorStop(), 1);
    EXPECT_EQ(s.stopIndex(), 1);

    // Shape scale (2, 1): a 4 x 4 box.
    shape.setScale(QVector2D(2, 1));
    // At scale 2 the box reaches 2 units to each side instead of 4, so 2 still hits and 3 no
    // longer does.
    EXPECT_TRUE(s.hitHandle(QPointF(2, -2), zoom1, false));
    EXPECT_FALSE(s.hitHandle(QPointF(3, 0), zoom1, false));

    // Handles 24 apart run the line backwards; 32 apart it has no length.
    const ColorStyle near = linear(QPointF(0, 0), QPointF(0.24, 0));
    LinearGradientStrategy backwards(&shape, &near, GradientStrategy::Fill);
    // With handles 24 apart the insets cross: the line starts at 16 and ends at 24 - 16 = 8, so
    // the last stop lies before the first.
    const QList<QLineF> reversed = backwards.stopHandles(zoom1);
    EXPECT_NEAR(reversed[0].p2().x(), 16, 1e-9);
    EXPECT_NEAR(reversed[1].p2().x(), 8, 1e-9);
    const ColorStyle apart = linear(QPointF(0, 0), QPointF(0.32, 0));
    LinearGradientStrategy flat(&shape, &apart, GradientStrategy::Fill);
    // At 32 apart both ends fall on 16. Projection divides by the line's length, so a zero length
    // needs its own answer, which is 0 for every point.
    EXPECT_EQ(flat.projectToGradientLine(QPointF(90, 7)), 0);
}

TEST(GradientStrategies, StopsAddedSlidAndDraggedAway)
{
    SquareShape shape;
    ViewConverter zoom1;
    const ColorStyle style = linear(QPointF(0, 0), QPointF(1, 0));
    LinearGradientStrategy s(&shape, &style, GradientStrategy::Fill);
    // (33 - 16) / 68 = 0.25; the 20 units off the line do not matter.
    s.addStop(QPointF(33, 20)); // projects to 0.25
    ASSERT_EQ(s.stops().size(), 3);
    // A new stop goes to the end of the list, not to its sorted place, so the stop at 0.25 has
    // index 2, after the one at 1. Its colour is the mix of black and white at that position.
    EXPECT_DOUBLE_EQ(s.stops()[2].first, 0.25);
    EXPECT_EQ(s.stops()[2].second, QColor::fromRgbF(0.25, 0.25, 0.25, 1));
    EXPECT_EQ(s.stopIndex(), 2);
    EXPECT_EQ(GradientHelper::colorAt(0, {{0, Qt::red}, {1, Qt::blue}}), QColor(Qt::blue));
    // Without stops there is no colour to give, and the result is an invalid QColor.
    EXPECT_FALSE(GradientHelper::colorAt(0.5, {}).isValid());

    // Slide stop 2 to 0.75, then 101 units off the line: hidden, and removed on release.
    ASSERT_TRUE(s.hitStop(QPointF(33, 0), zoom1, true));
    // (67 - 16) / 68 = 51 / 68 = 0.75.
    s.handleMouseMove(QPointF(67, 0), Qt::NoModifier, zoom1);
    EXPECT_DOUBLE_EQ(s.stops()[2].first, 0.75);
    s.handleMouseMove(QPointF(67, 101), Qt::NoModifier, zoom1);
    EXPECT_EQ(s.pendingRemoval(), 2);
    // The limit lies between 99 and 101 units. Coming back inside it during the same drag cancels
    // the removal, so nothing is lost before the release.
    s.handleMouseMove(QPointF(67, 99), Qt::NoModifier, zoom1);
    EXPECT_EQ(s.pendingRemoval(), -1);
    s.handleRelease(QPointF(67, 99), Qt::NoModifier, zoom1);
    EXPECT_EQ(s.stops().size(), 3);
    EXPECT_EQ(s.selection(), GradientStrategy::StopSelection); // unchanged without a removal
    // The selection survived the last release, so this move still drags stop 2. Now the release
    // comes while the stop is hidden: it is removed, and the selection is cleared because its
    // index no longer names that stop.
    s.handleMouseMove(QPointF(67, 120), Qt::NoModifier, zoom1);
    s.handleRelease(QPointF(67, 120), Qt::NoModifier, zoom1);
    EXPECT_EQ(s.stops().size(), 2);
    EXPECT_EQ(s.selection(), GradientStrategy::NoSelection);

    // Two stops never hide.
    ASSERT_TRUE(s.hitStop(QPointF(84, 0), zoom1, true));
    // 150 units is past the limit, but a gradient must keep two stops, so the distance alone does
    // not mark one for removal.
    s.handleMouseMove(QPointF(84, 150), Qt::NoModifier, zoom1);
    EXPECT_EQ(s.pendingRemoval(), -1);
    s.handleRelease(QPointF(84, 150), Qt::NoModifier, zoom1);
    EXPECT_EQ(s.stops().size(), 2);

    // The helpers return a new gradient that the caller owns, hence the unique_ptr; for NoGradient
    // there is nothing to build and the result is null.
    std::unique_ptr<QGradient> conical(
        GradientHelper::defaultGradient(QGradient::ConicalGradient, QGradient::PadSpread, s.stops()));
    ASSERT_NE(conical, nullptr);
    EXPECT_EQ(static_cast<QConicalGradient*>(conical.get())->center(), QPointF(0.5, 0.5));
    EXPECT_EQ(GradientHelper::defaultGradient(QGradient::NoGradient, QGradient::PadSpread, s.stops()), nullptr);
    std::unique_ptr<QGradient> radial(GradientHelper::convertGradient(conical.get(), QGradient::RadialGradient));
    ASSERT_NE(radial, nullptr);
    // In relative units the radius is half the shape's side, 0.5.
    EXPECT_NEAR(static_cast<QRadialGradient*>(radial.get())->radius(), std::hypot(0.0, 0.5), 1e-12);
}

TEST(GradientToolStrategies, FillAndStrokeStrategiesAndTheCurrentOne)
{
    SquareShape shape;
    tooltest::Canvas canvas;
    GradientTool tool(&canvas);
    QSignalSpy done(&tool, &ToolBase::done);
    // With no shape to work on the tool reports done at once and leaves the snapping strategies as
    // they were.
    tool.activate(ToolBase::NormalActivation, {});
    EXPECT_EQ(done.size(), 1);
    EXPECT_EQ(canvas.snapGuide()->enabledSnapStrategies(), SnapGuide::Strategies(SnapGuide::SnapGuideLine));
    tool.activate(ToolBase::NormalActivation, {&shape});
    EXPECT_EQ(int(canvas.snapGuide()->enabledSnapStrategies()), 32);

    const ColorStyle fill = linear(QPointF(0, 0), QPointF(1, 0));
    ColorStyle stroke = fill;
    stroke.type = FillStyle::Radial;
    tool.setFillGradient(&fill);
    ASSERT_NE(tool.fillStrategy(), nullptr);
    EXPECT_EQ(tool.currentStrategy(), tool.fillStrategy());
    // A stroke strategy joins without taking over: the fill strategy was there first and stays
    // current.
    tool.setStrokeGradient(&stroke);
    ASSERT_NE(tool.strokeStrategy(), nullptr);
    EXPECT_EQ(tool.strokeStrategy()->type(), QGradient::RadialGradient);
    EXPECT_EQ(tool.currentStrategy(), tool.fillStrategy());
    // Dropping the current strategy leaves none current, although the stroke strategy still
    // exists. Setting the stroke gradient again then makes it current, since the place is free.
    tool.setFillGradient(nullptr);
    EXPECT_EQ(tool.fillStrategy(), nullptr);
    EXPECT_EQ(tool.currentStrategy(), nullptr);
    tool.setStrokeGradient(&stroke);
    EXPECT_EQ(tool.currentStrategy(), tool.strokeStrategy());
    // A style left at its default type is no gradient, so it gets no strategy, just as a null
    // pointer does.
    ColorStyle solid;
    tool.setFillGradient(&solid);
    EXPECT_EQ(tool.fillStrategy(), nullptr);
    // Deactivating drops the strategies and restores the snapping set seen before the shape was
    // activated, so other tools do not inherit this one's.
    tool.deactivate();
    EXPECT_EQ(tool.strokeStrategy(), nullptr);
    EXPECT_EQ(canvas.snapGuide()->enabledSnapStrategies(), SnapGuide::Strategies(SnapGuide::SnapGuideLine));
}

TEST(GradientToolDrags, StatusTextsDragsAndDoubleClick)
{
    SquareShape shape;
    GradientDriver d(&shape);
    const ColorStyle fill = linear(QPointF(0, 0), QPointF(1, 0), {{0, Qt::black}, {0.5, Qt::red}, {1, Qt::white}});
    d.tool.setFillGradient(&fill);
    // Created after the gradient is set, so it counts the three hovers alone.
    QSignalSpy status(&d.tool, &ToolBase::statusTextChanged);
    // One hover for each kind of target: (1, 1) is in the box of the handle at the origin, (50, 2)
    // is on the middle stop, and (70, 2) is on the line between the stops at 50 and 84.
    d.send(QEvent::GraphicsSceneMouseMove, QPointF(1, 1));
    d.send(QEvent::GraphicsSceneMouseMove, QPointF(50, 2));
    d.send(QEvent::GraphicsSceneMouseMove, QPointF(70, 2));
    ASSERT_EQ(status.size(), 3);
    EXPECT_EQ(status[0].first().toString(), "Drag to move gradient position.");
    EXPECT_EQ(status[1].first().toString(), "Drag to move color stop.");
    EXPECT_EQ(status[2].first().toString(), "Drag to move gradient position. Double click to insert color stop.");
    EXPECT_EQ(d.canvas.cursorShape, Qt::SizeAllCursor);

    // A handle drag is snapped to the grid; a line drag is not.
    d.canvas.grid = true;
    // The end handle is dropped at (158, 3) and the grid pulls it to (160, 0).
    d.drag(QPointF(100, 0), QPointF(158, 3));
    GradientStrategy* s = d.tool.fillStrategy();
    EXPECT_EQ(s->absoluteHandles(), QList<QPointF>({QPointF(0, 0), QPointF(160, 0)}));
    EXPECT_FALSE(s->isEditing());
    // The stop line now runs from 16 to 144 with stops at 16, 80 and 144, so 120 grabs the line
    // itself. Both handles move by the raw offset (3, 5); snapping would have kept them on the
    // grid.
    d.drag(QPointF(120, 1), QPointF(123, 6));
    EXPECT_EQ(s->absoluteHandles(), QList<QPointF>({QPointF(3, 5), QPointF(163, 5)}));
    d.canvas.grid = false;

    // A double click on the line adds a stop; on empty space it does not.
    d.send(QEvent::GraphicsSceneMouseDoubleClick, QPointF(83, 5));
    EXPECT_EQ(s->stops().size(), 4);
    EXPECT_EQ(s->stopIndex(), 3);
    // 45 units below the line hits neither handle, stop nor line.
    d.send(QEvent::GraphicsSceneMouseDoubleClick, QPointF(83, 50));
    EXPECT_EQ(s->stops().size(), 4);

    // One of the stops dragged 101 units off the line and released: one fewer.
    const QPointF middle = s->stopHandles(*d.canvas.viewConverter())[1].p2();
    // The halfway move is 50.5 units off, within the limit; the last one, at 101, passes it, and
    // the release then removes the stop.
    d.drag(middle, middle + QPointF(0, 101));
    EXPECT_EQ(s->stops().size(), 3);

    // A press outside everything selects nothing and starts no drag.
    d.send(QEvent::GraphicsSceneMouseMove, QPointF(300, 300));
    d.send(QEvent::GraphicsSceneMousePress, QPointF(300, 300), Qt::LeftButton);
    EXPECT_EQ(s->selection(), GradientStrategy::NoSelection);
    EXPECT_FALSE(s->isEditing());
}

TEST(GradientToolCursors, NeedlesByteForByte)
{
    const uchar arrow[32] = {0x00, 0x00, 0x10, 0x00, 0x20, 0x00, 0x60, 0x00, 0xc0, 0x00, 0xc0, 0x01, 0x80, 0x03, 0x80, 0x07,
                             0x00, 0x0f, 0x00, 0x1f, 0x00, 0x3e, 0x00, 0x7e, 0x00, 0x7c, 0x00, 0x1c, 0x00, 0x18, 0x00, 0x00};
    const uchar move[32] = {0x00, 0x00, 0x10, 0x00, 0x20, 0x00, 0x60, 0x00, 0xc0, 0x00, 0xc0, 0x01, 0x80, 0x03, 0x80, 0x07,
                            0x10, 0x0f, 0x38, 0x1f, 0x54, 0x3e, 0xfe, 0x7e, 0x54, 0x7c, 0x38, 0x1c, 0x10, 0x18, 0x00, 0x00};
    const struct {
        QCursor cursor;
        const uchar* bytes;
    } cases[] = {{GradientTool::needleArrow(), arrow}, {GradientTool::needleMoveArrow(), move}};
    for (const auto& c : cases) {
        // The hot spot is the pixel that does the pointing, so it has to match as well as the
        // picture.
        EXPECT_EQ(c.cursor.hotSpot(), QPoint(2, 0));
        // Both cursors are compared as one-bit images; converting to a known format first makes
        // the pixel test independent of how the platform stores the bitmap.
        const QImage bits = ImageOps::converted(c.cursor.bitmap(Qt::ReturnByValue).toImage(), QImage::Format_MonoLSB);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Each row takes two bytes, with the lowest bit leftmost. Pixel (10, 3) is
                // therefore in byte 2 * 3 + 1 = 7, at bit 10 % 8 = 2.
                const int byte = c.bytes[2 * y + x / 8];
                // In a QBitmap a set bit is drawn black, so black must appear exactly where the
                // table has a 1. The coordinates are printed to locate a wrong pixel.
                EXPECT_EQ(bits.pixelColor(x, y) == QColor(Qt::black), bool(byte & (1 << (x % 8)))) << x << "," << y;
            }
    }
}
