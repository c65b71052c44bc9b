// The style's shared functions: cache keys, tinted arrows, dial geometry, nine-patch drawing.
#include "StyleTestSupport.h"

#include "libcommon/image/ImageOps.h"
#include "libwidgets/style/StyleColors.h"
#include "libwidgets/style/StyleHelper.h"

#include <QDial>
#include <QPixmapCache>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOption>
#include <gtest/gtest.h>
#include <cmath>

using namespace styletest;

namespace {

// Tests the functions beneath the style's painting directly, without going through a
// DarkFusionStyle object. Cache keys are compared as text, cache use is watched through hit and
// miss counters, dial geometry is checked against points worked out by hand, and drawing is
// checked by reading pixels. The pixmap cache and the counters are shared by the whole process, so
// tests that count clear the cache and reset the counters first; an entry left by an earlier test
// would turn the expected miss into a hit.
TEST(StyleHelperKeys, UniqueNameWritesBytesLowNibbleFirst)
{
    // 40 is 0x28, written from the lowest nibble up as 8, 2 and then zeros. The length is fixed at
    // two digits per byte: 8 for 32-bit values and 16 for 64-bit ones.
    EXPECT_EQ(StyleHelper::hexText(quint32(40)), QString("82000000"));
    EXPECT_EQ(StyleHelper::hexText(quint32(30)), QString("e1000000"));
    EXPECT_EQ(StyleHelper::hexText(quint32(0x12345678)), QString("87654321"));
    EXPECT_EQ(StyleHelper::hexText(quint64(0xab)), QString("ba00000000000000"));

    QStyleOption option;
    option.state = QStyle::State_Enabled;
    option.direction = Qt::LeftToRight;
    option.palette = QPalette();
    const QString key = StyleHelper::uniqueName("qdial", &option, QSize(40, 30));
    // State_Enabled is 1 and left to right is 0, which gives the first two groups of eight digits;
    // the third is 0 for this plain option.
    EXPECT_TRUE(key.startsWith("qdial10000000" "00000000" "00000000")) << key.toStdString();
    EXPECT_TRUE(key.endsWith("82000000e1000000")) << key.toStdString();
    // Five letters of the name, three groups of 8, then 16 digits checked by length alone, then 16
    // for width and height: 61 in all.
    EXPECT_EQ(key.size(), 5 + 8 * 3 + 16 + 16);

    // Spin boxes add their symbols, step flags and frame.
    QStyleOptionSpinBox spin;
    spin.state = QStyle::State_Enabled;
    spin.buttonSymbols = QAbstractSpinBox::PlusMinus;
    spin.stepEnabled = QAbstractSpinBox::StepUpEnabled;
    spin.frame = false;
    const QString spinKey = StyleHelper::uniqueName("spinbox", &spin, QSize(1, 1));
    // PlusMinus and StepUpEnabled both have the value 1, and the switched-off frame adds a single
    // 0.
    EXPECT_TRUE(spinKey.endsWith("10000000" "10000000" "0")) << spinKey.toStdString();

    // Tinted arrows: file name, colour ARGB low nibble first, rotation.
    EXPECT_EQ(StyleColors::tintedPixmapKey("a.png", QColor(0x11, 0x22, 0x33, 0xff), 180),
              QString("$qt_ia-a.png332211ff180"));
}

TEST(StyleHelperKeys, TintedArrowIsLoadedOnceAndTakesTheColour)
{
    QPixmapCache::clear();
    StyleHelper::resetCacheCounters();
    const QString file = QString::fromLatin1(StyleColors::ArrowImage);
    const QColor tint(65, 155, 249);
    const QPixmap up = StyleColors::tintedPixmap(file, tint, 0);
    ASSERT_FALSE(up.isNull());
    const QPixmap again = StyleColors::tintedPixmap(file, tint, 0);
    // Equal cache keys mean that both calls returned the same pixmap data, not two pictures that
    // look alike.
    EXPECT_EQ(up.cacheKey(), again.cacheKey());
    EXPECT_EQ(StyleHelper::cacheCounters().misses, 1u);
    EXPECT_EQ(StyleHelper::cacheCounters().hits, 1u);

    // The arrow points up: its tip row is narrower than its base row, and opaque pixels carry the
    // tint exactly.
    const QImage image = ImageOps::converted(up.toImage(), QImage::Format_ARGB32);
    // Counts the pixels of one row that are more than half opaque, which ignores faint edge
    // pixels.
    auto opaqueIn = [&](const QImage& img, int y) {
        int n = 0;
        for (int x = 0; x < img.width(); ++x)
            n += qAlpha(img.pixel(x, y)) > 128;
        return n;
    };
    EXPECT_LT(opaqueIn(image, 1), opaqueIn(image, image.height() - 2));
    const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
    EXPECT_EQ(middle, tint);

    const QImage down = ImageOps::converted(StyleColors::tintedPixmap(file, tint, 180).toImage(), QImage::Format_ARGB32);
    EXPECT_GT(opaqueIn(down, 1), opaqueIn(down, down.height() - 2));
    const QPixmap right = StyleColors::tintedPixmap(file, tint, 90);
    // A quarter turn swaps width and height.
    EXPECT_EQ(right.size(), up.size().transposed());
    // Qt's own group-box frame image is there to draw from.
    EXPECT_FALSE(QPixmap(QString::fromLatin1(StyleColors::GroupBoxImage)).isNull());
}

TEST(StyleHelperDial, LineSizesAnglesAndTickLines)
{
    // The values fit a sixth of the radius, at least 4 but at most half the radius: 60 gives 10,
    // 10 is raised to 4, and 2 is held to 1.
    struct Big {
        int radius;
        int size;
    } const bigs[] = {{10, 4}, {2, 1}, {60, 10}, {30, 5}};
    for (const Big& b : bigs)
        EXPECT_EQ(StyleHelper::calcBigLineSize(b.radius), b.size) << b.radius;

    // The angle is that of the vector from b to a with y growing downwards, so from (0, 0) to (0,
    // 10) it is 90 and the other way round 270.
    struct Angle {
        QPointF a, b;
        double degrees;
    } const angles[] = {
        {{0, 0}, {0, 10}, 270}, {{0, 10}, {0, 0}, 90}, {{0, 0}, {10, 0}, 180},
        {{10, 0}, {0, 0}, 0},   {{0, 0}, {10, -10}, 135},
    };
    for (const Angle& a : angles)
        EXPECT_NEAR(StyleHelper::angle(a.a, a.b), a.degrees, 1e-9);

    QStyleOptionSlider dial;
    dial.rect = QRect(0, 0, 100, 100);
    dial.minimum = 0;
    dial.maximum = 100;
    dial.pageStep = 10;
    dial.tickInterval = 0;
    // An interval of 0 means no ticks and yields an empty polygon, so there is no division by it.
    EXPECT_TRUE(StyleHelper::calcLines(&dial).isEmpty());
    dial.tickInterval = 10;
    const QPolygonF lines = StyleHelper::calcLines(&dial);
    // A range of 100 in steps of 10 has 11 ticks, counting both ends, and each adds two points.
    ASSERT_EQ(lines.size(), 22);
    // Big ticks reach from r - big to r, from the centre (50.5, 50.5).
    const QPointF centre(50.5, 50.5);
    EXPECT_NEAR(QLineF(centre, lines[1]).length(), 50.0, 1e-6);
    // The radius is 50 and the big tick length 50 / 6 = 8, so the inner end lies at 42. The inner
    // point comes first in each pair.
    EXPECT_NEAR(QLineF(centre, lines[0]).length(), 42.0, 1e-6);

    // A dial whose maximum equals its minimum points straight up.
    dial.maximum = dial.minimum = 5;
    dial.sliderPosition = 5;
    const QPointF top = StyleHelper::dialPointAt(&dial, 1.0);
    EXPECT_NEAR(top.x(), 50.0, 1e-9);
    EXPECT_LT(top.y(), 50.0);
}

TEST(StyleHelperDial, BackgroundComesFromCacheAndKnobStaysTheSame)
{
    QPixmapCache::clear();
    QStyleOptionSlider dial;
    initOption(dial, QRect(0, 0, 80, 80));
    dial.minimum = 0;
    dial.maximum = 100;
    dial.sliderPosition = 30;
    dial.upsideDown = true; // as QDial sets it: the minimum at the lower left
    dial.subControls = QStyle::SC_DialGroove | QStyle::SC_DialHandle;
    StyleHelper::resetCacheCounters();
    auto draw = [&] { return paint(dial.rect.size(), Qt::black, [&](QPainter* p) { StyleHelper::drawDial(&dial, p); }); };
    const QImage first = draw();
    const QImage second = draw();
    // Two draws give one miss and one hit: the first fills the cache and the second takes the
    // background from it.
    EXPECT_EQ(StyleHelper::cacheCounters().misses, 1u);
    EXPECT_EQ(StyleHelper::cacheCounters().hits, 1u);
    EXPECT_EQ(first, second);
    // The knob sits at 30 of 100: left of the centre, 0.7 of the way out.
    const QPointF knob = StyleHelper::dialPointAt(&dial, 0.70);
    EXPECT_LT(knob.x(), 40.0);
    EXPECT_NE(first.pixelColor(knob.toPoint()), first.pixelColor(40, 10));

    // Pen size above 3 (smaller side 124 or more) draws the short dark line near the knob.
    auto lineDrawn = [&](int side) {
        // Works on a copy, so the dial used above keeps its size and state.
        QStyleOptionSlider big = dial;
        big.rect = QRect(0, 0, side, side);
        big.state = QStyle::State_None; // no background gradient: the line stands alone
        // Halfway through the range the dial points straight up.
        big.sliderPosition = 50;
        const QImage image = paint(big.rect.size(), Qt::white, [&](QPainter* p) { StyleHelper::drawDial(&big, p); });
        const QPointF at = (StyleHelper::dialPointAt(&big, 0.93));
        // The picture starts out white, so another colour at this point, 0.93 of the way out,
        // means that the line was drawn.
        return image.pixelColor(at.toPoint()) != QColor(Qt::white);
    };
    EXPECT_TRUE(lineDrawn(124));
    EXPECT_FALSE(lineDrawn(122));
}

TEST(StyleHelperDrawing, BorderPixmapPiecesAndBackgrounds)
{
    // A 3 x 3 source with distinct colours per piece, stretched into 30 x 20.
    QImage source(3, 3, QImage::Format_ARGB32);
    const QColor colours[3][3] = {{Qt::red, Qt::green, Qt::blue}, {Qt::cyan, Qt::magenta, Qt::yellow},
                                  {Qt::white, Qt::gray, Qt::darkRed}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            source.setPixelColor(x, y, colours[y][x]);
    const QPixmap pixmap = QPixmap::fromImage(source);
    // Margins of 1 keep the four corners at one pixel; the edges stretch along one direction, and
    // the magenta centre fills the remaining 28 by 18.
    const QImage nine = paint(QSize(30, 20), Qt::black, [&](QPainter* p) {
        StyleHelper::drawBorderPixmap(pixmap, p, QRect(0, 0, 30, 20), 1, 1, 1, 1);
    });
    EXPECT_EQ(nine.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(nine.pixelColor(15, 0), QColor(Qt::green));
    EXPECT_EQ(nine.pixelColor(29, 0), QColor(Qt::blue));
    EXPECT_EQ(nine.pixelColor(0, 10), QColor(Qt::cyan));
    EXPECT_EQ(nine.pixelColor(15, 10), QColor(Qt::magenta));
    EXPECT_EQ(nine.pixelColor(29, 19), QColor(Qt::darkRed));
    // Margins 0: only the centre, over the whole rectangle.
    const QImage centre = paint(QSize(30, 20), Qt::black, [&](QPainter* p) {
        StyleHelper::drawBorderPixmap(pixmap, p, QRect(0, 0, 30, 20));
    });
    // Without margins the whole source counts as the centre, so its own corner colours land in the
    // corners of the target.
    EXPECT_EQ(centre.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(centre.pixelColor(29, 19), QColor(Qt::darkRed));

    QScrollArea area;
    QPalette areaPalette = area.palette();
    areaPalette.setColor(QPalette::Base, QColor(1, 2, 3));
    area.setPalette(areaPalette);
    QPalette own;
    own.setColor(QPalette::Base, QColor(9, 9, 9));
    // A scroll bar inside a scroll area takes the Base colour from the area's palette; the palette
    // passed in serves where there is no such area, as for the loose bar below.
    EXPECT_EQ(StyleHelper::backgroundColor(own, area.verticalScrollBar()), QColor(1, 2, 3));
    QScrollBar loose;
    EXPECT_EQ(StyleHelper::backgroundColor(own, &loose), QColor(9, 9, 9));

    EXPECT_FALSE(StyleHelper::hasAncestor(nullptr, QAccessible::Window));
    QWidget window;
    // The search starts at the parent, so a widget does not count as its own ancestor, although
    // isInstanceOf() accepts its role.
    EXPECT_FALSE(StyleHelper::hasAncestor(&window, QAccessible::Client));
    QWidget child(&window);
    EXPECT_TRUE(StyleHelper::isInstanceOf(&window, QAccessible::Client));
    EXPECT_TRUE(StyleHelper::hasAncestor(&child, QAccessible::Client));
    EXPECT_EQ(StyleHelper::styleObjectWindow(nullptr), nullptr);
    // The child has never been shown, and the result is null just as for a null object, so callers
    // must be ready for it.
    EXPECT_EQ(StyleHelper::styleObjectWindow(&child), nullptr);
}

} // namespace
