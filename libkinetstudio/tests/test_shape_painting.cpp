// Shapes as the canvas paints them on a raster painter: within their frame range only, at their
// opacity, clipped by their crop, stroke and fill in the stroke's order, the exported name; the
// Particle draws nothing and the Transition its placeholder in the editor.

#include "libkinetstudio/editors/ParticleEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/editors/TransitionEditor.h"
#include "libkinetstudio/tests/AnimationTestDoc.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

using namespace KStudio;
using StudioTest::AnimationDoc;

namespace {

// The item's coordinates put at (50, 50) of a 200 x 200 picture.
QImage painted(QGraphicsItem* item)
{
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    // Every pixel starts with alpha 0, which is what lets blank() tell that nothing was drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The margin of 50 keeps strokes that reach to negative coordinates inside the picture.
    painter.translate(50, 50);
    // The item gets neither a style option nor a widget, so its painting must work without both.
    item->paint(&painter, nullptr, nullptr);
    painter.end();
    return image;
}

bool blank(const QImage& image)
{
    // Only alpha is looked at, so an opaque black pixel counts as drawn. The scan stops at the
    // first such pixel.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// The shared subject is a red 100 x 100 square with a blue stroke 4 wide. The stroke is centred on
// the outline, so at the left edge it covers x from -2 to 2. The painting tests read single pixels
// on either side of that edge.
class ShapePainting : public ::testing::Test {
protected:
    void SetUp() override
    {
        QPainterPath square;
        square.addRect(0, 0, 100, 100);
        QMap<QString, PropertyValue> map;
        map.insert("painterPath", PropertyValue{PT_PAINTER_PATH, QVariant::fromValue(square), QString()});
        shape = a.layer<ShapeEditor>("Shape", map);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use the pointer
        // without checking it.
        ASSERT_TRUE(shape);
        shape->setFill(FillStyle(FillStyle::Solid, Qt::red));
        StrokeStyle stroke(FillStyle::Solid);
        stroke.color = Qt::blue;
        stroke.width = 4;
        shape->setStroke(stroke);
        // What is painted depends on the scene's current frame, so it is fixed before each test.
        a.d.scene->setCurrentSceneFrame(0);
    }
    // Takes shape coordinates and adds the margin used by painted(): (-1, 50) reads pixel (49,
    // 100).
    QColor at(const QImage& image, int x, int y) const { return image.pixelColor(50 + x, 50 + y); }

    AnimationDoc a;
    ShapeEditor* shape = nullptr;
};

} // namespace

TEST_F(ShapePainting, DrawsOnlyWithinItsFrameRange)
{
    shape->setStartFrame(10);
    shape->setEndFrame(20);
    // Both ends of the range are included: frames 10 and 20 are drawn, 9 and 21 are not.
    const struct {
        int frame;
        bool drawn;
    } rows[] = {{9, false}, {10, true}, {15, true}, {20, true}, {21, false}};
    for (const auto& r : rows) {
        a.d.scene->setCurrentSceneFrame(r.frame);
        EXPECT_EQ(!blank(painted(shape)), r.drawn) << r.frame;
    }
}

TEST_F(ShapePainting, OpacityCropAndTheStrokesDrawingOrder)
{
    // The fill covers the inner half of a stroke drawn under it.
    QImage image = painted(shape);
    EXPECT_EQ(at(image, 50, 50), QColor(Qt::red));
    EXPECT_EQ(at(image, 1, 50), QColor(Qt::red)) << "inner half of the stroke under the fill";
    EXPECT_EQ(at(image, -1, 50), QColor(Qt::blue)) << "outer half of the stroke";
    // Working on a copy of the current stroke changes its position alone and keeps the colour and
    // width.
    StrokeStyle over = shape->stroke();
    over.position = 1;
    shape->setStroke(over);
    image = painted(shape);
    EXPECT_EQ(at(image, 1, 50), QColor(Qt::blue)) << "a stroke over the fill";

    // Half opacity.
    shape->setOpacity(50);
    image = painted(shape);
    // Pixel (100, 100) is the shape's centre. Half of 255 is 127.5, and the tolerance absorbs
    // rounding.
    EXPECT_NEAR(qAlpha(image.pixel(100, 100)), 128, 2);
    // Full opacity is restored because the crop checks below compare opaque colours.
    shape->setOpacity(100);

    // A crop of 10 on the left with a 4-pixel pen: the clip runs from x + 8 to x + 102.
    shape->setCrop(QRectF(10, 0, 0, 0));
    // The clip is the cropped outline widened by half the pen, 2, on each side: left 10 - 2 = 8,
    // top 0 - 2 = -2, width 90 + 4 = 94, height 100 + 4 = 104.
    EXPECT_EQ(shape->paintClipRect(shape->path()), QRectF(8, -2, 94, 104));
    image = painted(shape);
    EXPECT_EQ(qAlpha(at(image, 5, 50).rgba()), 0);
    // At x = 9 the pixel is just inside the clip but beyond the left stroke, which ends at 2, so
    // the fill shows. The right stroke, from 98 to 102, is kept whole.
    EXPECT_EQ(at(image, 9, 50), QColor(Qt::red));
    EXPECT_EQ(at(image, 101, 50), QColor(Qt::blue));
}

TEST_F(ShapePainting, AnExportedShapeShowsItsNameAcrossIt)
{
    const QFont font = ShapeEditor::labelFont(QRectF(0, 0, 200, 100), "ABCD");
    EXPECT_EQ(font.family(), "Arial");
    // For this rectangle the width over the four letters, 200 / 4, and half the height, 100 / 2,
    // both come to 50, so the case does not tell the two apart.
    EXPECT_EQ(font.pointSize(), 50);
    EXPECT_EQ(font.weight(), 75);
    // The label is white, so the fill has to be dark for its pixels to be counted.
    shape->setFill(FillStyle(FillStyle::Solid, Qt::black));
    shape->setAliasName("MMMM");
    // Requiring both red and green to be high leaves out the blue stroke and the transparent
    // margin, which reads as zero.
    auto whites = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) > 200;
        return n;
    };
    EXPECT_EQ(whites(painted(shape)), 0);
    shape->setExported(true);
    // The exact count depends on the font and its smoothing, so only a low minimum is asked for.
    EXPECT_GT(whites(painted(shape)), 20);
}

TEST_F(ShapePainting, ParticleDrawsNothingAndTheTransitionItsPlaceholder)
{
    auto* particle = a.layer<ParticleEditor>("Particle");
    ASSERT_TRUE(particle);
    EXPECT_TRUE(blank(painted(particle)));

    QMap<QString, PropertyValue> map;
    map.insert("name", PropertyValue{PT_STRING, QString("W"), QString()});
    map.insert("size", PropertyValue{PT_RECT, QRectF(0, 0, 100, 100), QString()});
    auto* wipe = a.layer<TransitionEditor>("Transition", map);
    ASSERT_TRUE(wipe);
    wipe->load(true);
    wipe->setFill(FillStyle(FillStyle::Solid, Qt::green));
    wipe->setStroke(StrokeStyle(FillStyle::None));
    wipe->setOpacity(50);
    const QImage named = painted(wipe);
    int lettered = 0;
    // The rectangle alone has an alpha of about 128 at half opacity. A value above 140 therefore
    // needs something drawn over it, which is the lettering.
    for (int y = 50; y < 150; ++y)
        for (int x = 50; x < 150; ++x)
            lettered += qAlpha(named.pixel(x, y)) > 140;
    EXPECT_GT(lettered, 100) << "the name in white over the rectangle";
    // A name of one space leaves the rectangle without visible letters, so a pixel near the corner
    // shows the fill alone.
    wipe->setAliasName(" ");
    const QImage image = painted(wipe);
    const QColor corner = at(image, 3, 3);
    EXPECT_NEAR(corner.alpha(), 128, 2) << "drawn at half opacity";
    // pixelColor undoes the premultiplication, so the green reads near full strength although the
    // pixel is half transparent.
    EXPECT_GT(corner.green(), 200);
    // The current frame is 0, so an end at -1 puts it past the range.
    wipe->setEndFrame(-1);
    EXPECT_TRUE(blank(painted(wipe))) << "outside its frame range";
}

// Presets that name no input: (-1, -1) draws the own fill; (-2, -1) hides the shape inside the
// production system only; (100, 100) under a shape parent takes the parent's pen and brush.
TEST_F(ShapePainting, PresetsWithoutAnInputDrawPlainlyHideOrFollowTheParent)
{
    VirtualPreset hidden;
    hidden.layoutType = -2;
    shape->setVirtualPreset(hidden);
    EXPECT_EQ(at(painted(shape), 50, 50), QColor(Qt::red)) << "outside the production system";
    // The mode belongs to the library, not to the shape, so the same preset that drew the fill a
    // moment ago now hides it. The default preset set next draws normally even in this mode.
    a.library.setInternalMode(true);
    EXPECT_TRUE(blank(painted(shape)));
    shape->setVirtualPreset(VirtualPreset());
    EXPECT_EQ(at(painted(shape), 50, 50), QColor(Qt::red));
    // Switched off again so that the checks on the child run in the ordinary mode.
    a.library.setInternalMode(false);

    QPainterPath small;
    small.addRect(0, 0, 40, 40);
    QMap<QString, PropertyValue> map;
    map.insert("painterPath", PropertyValue{PT_PAINTER_PATH, QVariant::fromValue(small), QString()});
    auto* child = a.layer<ShapeEditor>("Shape", map, shape);
    ASSERT_TRUE(child);
    child->setFill(FillStyle(FillStyle::Solid, Qt::yellow));
    child->setStroke(StrokeStyle(FillStyle::None));
    EXPECT_EQ(at(painted(child), 20, 20), QColor(Qt::yellow));
    VirtualPreset parent;
    // Type and index must both be 100 for the parent to be followed, so they are set together.
    parent.layoutType = parent.layoutIndex = 100;
    child->setVirtualPreset(parent);
    const QImage image = painted(child);
    // The child's yellow fill and missing stroke are both passed over. At x = -1 the parent's pen,
    // 4 wide, reaches 2 outside the child's own outline.
    EXPECT_EQ(at(image, 20, 20), QColor(Qt::red)) << "the parent's brush";
    EXPECT_EQ(at(image, -1, 20), QColor(Qt::blue)) << "the parent's pen";
}
