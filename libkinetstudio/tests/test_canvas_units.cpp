// The canvas's view conversion, length units, guide lines and point records.

#include "ToolTestCanvas.h"

#include "libkinetstudio/canvas/view/GuidesData.h"
#include "libkinetstudio/canvas/view/Unit.h"
#include "libkinetstudio/canvas/view/ViewConverter.h"
#include "testsupport/LogCapture.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace KStudio;

TEST(ViewConversion, ZoomRulesAndConversions)
{
    ViewConverter c;
    c.setZoom(0);
    EXPECT_EQ(c.zoom(), 1.0);
    c.setZoom(1.0000000000001);
    EXPECT_EQ(c.zoom(), 1.0);
    const QRectF r(1, 2, 3, 4);
    EXPECT_EQ(c.documentToView(r), r);
    EXPECT_EQ(c.viewToDocument(QPointF(7.5, -3)), QPointF(7.5, -3));
    c.setZoom(-2);
    EXPECT_EQ(c.zoom(), -2.0);
    c.setZoom(2);
    EXPECT_EQ(c.documentToView(r), QRectF(2, 4, 6, 8));
    EXPECT_EQ(c.viewToDocument(QSizeF(10, 10)), QSizeF(5, 5));
    qreal zx = 0, zy = 0;
    c.zoom(&zx, &zy);
    EXPECT_EQ(zx, 2.0);
    EXPECT_EQ(zy, 2.0);

    tooltest::Canvas canvas;
    EXPECT_EQ(canvas.viewToDocument(QPointF(3.25, 9)), QPointF(3.25, 9));
    canvas.converter.setZoom(2);
    EXPECT_EQ(canvas.viewToDocument(QPointF(10, 20)), QPointF(5, 10));
}

TEST(ViewConversion, PointRecordsKeepTheLastInsertionOnly)
{
    tooltest::Canvas canvas;
    canvas.insertedPoint(PathPointIndex(0, 1), 0.25);
    canvas.insertedPoint(PathPointIndex(1, 2), 0.75);
    ASSERT_EQ(canvas.insertedPoint().size(), 1);
    EXPECT_EQ(canvas.insertedPoint().first().first, PathPointIndex(1, 2));
    EXPECT_EQ(canvas.insertedPoint().first().second, 0.75);
    canvas.removedPoints({PathPointIndex(0, 1), PathPointIndex(0, 3)});
    canvas.removedPoints({PathPointIndex(0, 2)});
    EXPECT_EQ(canvas.removedPoints(), QList<PathPointIndex>({PathPointIndex(0, 2)}));
    EXPECT_NE(canvas.snapGuide(), nullptr);
    EXPECT_NE(canvas.guidesData(), nullptr);
}

TEST(Units, ParseValueTable)
{
    const struct {
        const char* text;
        double expected;
        bool warns;
    } cases[] = {
        {"", 7, false},         {"12", 12, false},  {"3 m", 8503.95174, false}, {"1e3mm", 2834.65058, false},
        {"5xyz", 7, true},      {"2px", 2, false},  {"1 in", 72, false},        {"2inch", 144, false},
        {"1E3mm", 7, true},     {"1km", 2834650.58, false}, {"mm", 0, false},   {"4pt", 4, false},
    };
    for (const auto& c : cases) {
        tqtest::LogCapture log;
        EXPECT_NEAR(Unit::parseValue(QString::fromUtf8(c.text), 7), c.expected, 1e-6) << c.text;
        const bool warned = log.contains("KoUnit::parseValue: Unit ") && log.contains(" is not supported, please report.");
        EXPECT_EQ(warned, c.warns) << c.text;
    }
    tqtest::LogCapture log;
    Unit::parseValue("5xyz", 0);
    EXPECT_TRUE(log.contains("KoUnit::parseValue: Unit \"xyz\" is not supported, please report."));
}

TEST(Units, AnglesSymbolsAndDisplayValues)
{
    EXPECT_EQ(Unit::parseAngle("90"), 90);
    EXPECT_NEAR(Unit::parseAngle("100grad"), 90, 1e-12);
    EXPECT_NEAR(Unit::parseAngle("1rad"), 57.29578, 1e-5);
    EXPECT_EQ(Unit::parseAngle("5turn", 3), 3);

    EXPECT_EQ(Unit(Unit::Millimeter).toUserValue(100), 35.2777);
    EXPECT_EQ(Unit(Unit::Point).toUserValue(100), 100);
    EXPECT_EQ(Unit(Unit::Inch).toUserValue(72), 1);
    EXPECT_EQ(Unit(Unit::Pixel, 2).toUserValue(100.2), 200);
    EXPECT_EQ(Unit(Unit::Pixel, 2).toUserValue(100.25), 201);
    EXPECT_EQ(Unit(Unit::Millimeter).toUserStringValue(100), "35.2777");

    bool ok = false;
    EXPECT_EQ(Unit::fromSymbol("inch", &ok).type(), Unit::Inch);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Unit::fromSymbol("in", &ok).type(), Unit::Inch);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Unit::fromSymbol("MM", &ok).type(), Unit::Point);
    EXPECT_FALSE(ok);

    const QStringList hidden = Unit::listOfUnitNameForUi(Unit::HidePixel);
    ASSERT_EQ(hidden.size(), 7);
    EXPECT_EQ(hidden.last(), "Points (pt)");
    EXPECT_EQ(Unit::listOfUnitNameForUi(Unit::ListAll),
              QStringList({"Millimeters (mm)", "Centimeters (cm)", "Decimeters (dm)", "Inches (in)", "Pica (pi)",
                           "Cicero (cc)", "Points (pt)", "Pixels (px)"}));
    EXPECT_EQ(Unit::fromListForUi(7, Unit::HidePixel).type(), Unit::Point);
    EXPECT_EQ(Unit::fromListForUi(7, Unit::ListAll).type(), Unit::Pixel);
    EXPECT_EQ(Unit::fromListForUi(-1, Unit::ListAll).type(), Unit::Point);
    EXPECT_EQ(Unit::fromListForUi(3, Unit::ListAll).type(), Unit::Inch);
    EXPECT_EQ(Unit(Unit::Pixel).indexInListForUi(Unit::HidePixel), -1);
    EXPECT_EQ(Unit(Unit::Point).indexInListForUi(Unit::ListAll), 6);
    EXPECT_EQ(Unit::unitDescription(Unit::Type(8)), "Unsupported unit");

    EXPECT_NEAR(Unit::convertFromUnitToUnit(1, Unit(Unit::Inch), Unit(Unit::Millimeter)), 25.3999560, 1e-6);
    EXPECT_NEAR(Unit::convertFromUnitToUnit(10, Unit(Unit::Pixel, 5), Unit(Unit::Point), 2), 5, 1e-12);
    EXPECT_EQ(Unit(Unit::Pixel, 4).fromUserValue(8), 2);
    EXPECT_EQ(Unit(Unit::Centimeter).fromUserValue(1), 28.3465058);
}

TEST(Guides, LinesAndTheirPainting)
{
    GuidesData guides;
    guides.addGuideLine(Qt::Vertical, 40);
    guides.addGuideLine(Qt::Orientation(7), 50);
    guides.addGuideLine(Qt::Horizontal, 99);
    guides.addGuideLine(Qt::Horizontal, 150);
    EXPECT_EQ(guides.verticalGuideLines(), QList<qreal>({40, 50}));
    EXPECT_EQ(guides.horizontalGuideLines(), QList<qreal>({99, 150}));
    EXPECT_TRUE(guides.showGuideLines());
    EXPECT_EQ(guides.guidesColor(), QColor(Qt::lightGray));

    // A line on the bottom edge of the area (y 99 with area 0..99) is drawn; 150 is outside.
    QImage image(120, 120, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    ViewConverter converter;
    {
        QPainter painter(&image);
        guides.paintGuides(painter, converter, QRectF(0, 0, 100, 99));
    }
    EXPECT_EQ(image.pixelColor(20, 99), QColor(Qt::lightGray));
    EXPECT_EQ(image.pixelColor(40, 60), QColor(Qt::lightGray));
    EXPECT_EQ(image.pixelColor(20, 60).alpha(), 0);

    image.fill(Qt::transparent);
    guides.setShowGuideLines(false);
    {
        QPainter painter(&image);
        guides.paintGuides(painter, converter, QRectF(0, 0, 100, 99));
    }
    EXPECT_EQ(image.pixelColor(40, 60).alpha(), 0);

    guides.addGuide(Guide());
    guides.clear();
    EXPECT_TRUE(guides.verticalGuideLines().isEmpty());
    EXPECT_TRUE(guides.guides().isEmpty());
}
