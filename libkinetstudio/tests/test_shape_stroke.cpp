// The stroke model and markers, which no object kind of the studio sets yet: insets, the pen
// accessors, painting, marker widths and paths, and a path's stroke outline shortened by its
// markers.

#include "libkinetstudio/shapes/Marker.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/shapes/ShapeStroke.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace KStudio;

namespace {

// A marker with its view box and path set as a loaded marker would have them.
class TriangleMarker : public Marker {
public:
    // Fills in the marker's data directly, with no file to load. The path is drawn in view box
    // coordinates starting at (0, 0): a box of 20 x 10 gives the corners (10, 0), (20, 10) and (0,
    // 10).
    TriangleMarker(const QRect& viewBox)
    {
        d->viewBox = viewBox;
        // The tip at the top centre, the body below it.
        d->path.moveTo(viewBox.width() / 2.0, 0);
        d->path.lineTo(viewBox.width(), viewBox.height());
        d->path.lineTo(0, viewBox.height());
        d->path.closeSubpath();
        d->pathText = "triangle";
    }
};

} // namespace

TEST(ShapeStroke, InsetsAndPenRules)
{
    struct Case {
        double width;
        Qt::PenCapStyle cap;
        Qt::PenJoinStyle join;
        double miter;
        double inset;
    };
    // An inset starts at half the line width. A square cap multiplies it by the square root of 2,
    // so width 2 gives 1.414. A miter join raises it to at least the miter limit: with a limit of
    // 2, width 2 gives max(1, 2) = 2 and width 8 gives max(4, 2) = 4. Round cap and join leave it
    // at 3 / 2 = 1.5.
    for (const Case& c : {Case{2, Qt::SquareCap, Qt::BevelJoin, 2, 1.4142135623730951},
                          Case{2, Qt::FlatCap, Qt::MiterJoin, 2, 2}, Case{8, Qt::FlatCap, Qt::MiterJoin, 2, 4},
                          Case{3, Qt::RoundCap, Qt::RoundJoin, 2, 1.5}}) {
        ShapeStroke stroke(c.width, Qt::black);
        stroke.setCapStyle(c.cap);
        stroke.setJoinStyle(c.join);
        stroke.setMiterLimit(c.miter);
        Insets insets;
        stroke.strokeInsets(nullptr, insets);
        EXPECT_DOUBLE_EQ(insets.top, c.inset) << c.width << " " << c.cap << " " << c.join;
        EXPECT_DOUBLE_EQ(insets.right, c.inset);
    }
    ShapeStroke stroke;
    // A negative width is clamped to zero.
    stroke.setLineWidth(-3);
    EXPECT_EQ(stroke.lineWidth(), 0.0);
    stroke.setLineStyle(Qt::DashLine, {9, 9});
    EXPECT_EQ(stroke.lineStyle(), Qt::DashLine);
    stroke.setLineStyle(Qt::CustomDashLine, {1, 2, 3, 4});
    EXPECT_EQ(stroke.lineStyle(), Qt::CustomDashLine);
    EXPECT_EQ(stroke.lineDashes(), (QVector<double>{1, 2, 3, 4}));
    // A fully transparent colour does not count as having transparency; a partly transparent one,
    // with alpha 10, does.
    EXPECT_FALSE(ShapeStroke(1, QColor(0, 0, 0, 0)).hasTransparency());
    EXPECT_TRUE(ShapeStroke(1, QColor(0, 0, 0, 10)).hasTransparency());
    ShapeStroke copy(stroke);
    // A copy takes over the pen's settings but starts with a use count of its own, at zero.
    EXPECT_EQ(copy.useCount(), 0);
    EXPECT_EQ(copy.lineDashes(), stroke.lineDashes());

    QString text;
    // QDebug writes into the string when the temporary is destroyed at the end of the statement,
    // and may leave a trailing space, hence the trim below.
    QDebug(&text) << Insets(1, 2, 3, 4);
    EXPECT_EQ(text.trimmed(), "KoInsets [top=1, left=3, bottom=2, right=4]");
}

TEST(ShapeStroke, PaintsAPathBorderAndWidensItsBoxes)
{
    PathShape shape;
    shape.moveTo(QPointF(20, 20));
    shape.lineTo(QPointF(80, 20));
    shape.lineTo(QPointF(80, 80));
    shape.close();
    // This stroke is handed to the shape and not deleted here. The cosmetic one below is a local
    // that is never set on the shape, only painted with it.
    auto* stroke = new ShapeStroke(6, Qt::blue);
    shape.setStroke(stroke);
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    stroke->paint(&shape, painter);
    painter.end();
    EXPECT_EQ(QColor(image.pixel(50, 20)), QColor(Qt::blue)) << "on the border";
    // The point lies inside the triangle, 10 from its nearest edge, well beyond the 3 that the
    // stroke reaches inwards.
    EXPECT_EQ(qAlpha(image.pixel(70, 40)), 0) << "inside is not filled";

    // A QPen of width 0 would draw a hairline, so the stroke has to leave it out itself.
    ShapeStroke cosmetic(0, Qt::blue);
    image.fill(Qt::transparent);
    painter.begin(&image);
    cosmetic.paint(&shape, painter);
    painter.end();
    EXPECT_EQ(image, [] {
        QImage empty(100, 100, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        return empty;
    }()) << "a cosmetic pen draws nothing";

    // Box: the outline stroked with the line width, widened by the insets (miter limit 2 > 3).
    const QRectF box = shape.boundingRect();
    // The edge at 20 moves out by half the line width, 3, and again by the inset, max(3, 2) = 3,
    // which makes 14.
    EXPECT_LE(box.left(), 20 - 3 - 3 + 1e-9);
    EXPECT_TRUE(shape.hitTest(QPointF(50, 18))) << "a stroked shape is hit near its outline";
    // The top edge is at y = 20 and the stroke reaches up to 17, so 18 is a hit and 10 a miss.
    EXPECT_FALSE(shape.hitTest(QPointF(50, 10)));
}

TEST(ShapeStroke, MarkersWidthsAndShortenedOutline)
{
    MarkerData data(MarkerData::MarkerEnd);
    data.setWidth(8.50395174, 0);
    // A marker grows by 1.5 times the line width: 8.50395174 + 1.5 * 2 = 11.50395174.
    EXPECT_DOUBLE_EQ(data.width(2), 11.50395174);
    // Setting the width for a given line takes the same growth off again. Here 1 - 1.5 * 2 is
    // negative, so the base width stops at 0.
    data.setWidth(1, 2);
    EXPECT_EQ(data.width(0), 0.0);

    Marker empty;
    EXPECT_TRUE(empty.path(10).isEmpty()) << "a null view box";
    // QRect built from two corner points includes both of them, so this box is 20 x 10. Scaled to
    // a width of 10, the marker is 5 high.
    TriangleMarker wide(QRect(QPoint(0, 0), QPoint(19, 9)));
    const QRectF scaled = wide.path(10).boundingRect();
    EXPECT_DOUBLE_EQ(scaled.width(), 10);
    EXPECT_DOUBLE_EQ(scaled.height(), 5);
    EXPECT_TRUE(wide.path(0).isEmpty());
    EXPECT_TRUE(wide == TriangleMarker(QRect(QPoint(0, 0), QPoint(19, 9))));

    PathShape path;
    path.moveTo(QPointF(0, 50));
    path.lineTo(QPointF(100, 50));
    // The path keeps a pointer to this very marker. The marker is declared before the path and so
    // outlives it.
    path.setMarker(&wide, MarkerData::MarkerEnd);
    EXPECT_EQ(path.marker(MarkerData::MarkerEnd), &wide);
    EXPECT_EQ(path.marker(MarkerData::MarkerStart), nullptr);
    EXPECT_DOUBLE_EQ(path.markerData(MarkerData::MarkerEnd).width(0), 8.50395174);
    QPen pen;
    pen.setWidthF(2);
    // A flat cap adds no length to the line, so what lies near x = 100 comes from the arrow head.
    pen.setCapStyle(Qt::FlatCap);
    const QPainterPath stroked = path.pathStroke(pen);
    // The line stops short of the end, where the arrow head takes over, pointing right.
    EXPECT_TRUE(stroked.contains(QPointF(50, 50)));
    EXPECT_TRUE(stroked.contains(QPointF(99, 50))) << "the head's tip reaches the end";
    EXPECT_LT(stroked.boundingRect().right(), 101) << "the tip's hairline stroke only";
    // With a pen 2 wide the head comes to about 11.5 across, by the same growth rule as above.
    EXPECT_GT(stroked.boundingRect().height(), 8) << "the head is wider than the line";
    EXPECT_EQ(path.toString(), "M0 50L100 50") << "the nodes are put back";

    // The end marker stays in place, so the line is now shortened at both ends, and both tips must
    // still reach the original end points.
    path.setMarker(&wide, MarkerData::MarkerStart);
    const QPainterPath both = path.pathStroke(pen);
    EXPECT_TRUE(both.contains(QPointF(1, 50)));
    EXPECT_TRUE(both.contains(QPointF(99, 50)));
    EXPECT_EQ(path.toString(), "M0 50L100 50");
}
