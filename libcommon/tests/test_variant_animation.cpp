#include "libcommon/animation/VariantAnimation.h"
#include "testsupport/LogCapture.h"

#include <QColor>
#include <QLine>
#include <QLineF>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QTransform>
#include <QVector2D>
#include <QVector3D>
#include <QVector4D>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

QVariant blend(const QVariant& from, const QVariant& to, double progress)
{
    VariantAnimation a;
    a.setKeyValueAt(0.0, from);
    a.setKeyValueAt(1.0, to);
    return a.currentValue2(progress);
}

} // namespace

TEST(VariantAnimation, BuiltInInterpolatorsByType)
{
    struct Case {
        const char* name;
        QVariant from, to;
        double progress;
        QVariant expected;
    };
    QTransform tFrom(1, 0, 0, 0, 1, 0, 0, 0, 1);
    QTransform tTo(3, 2, 0, 4, 5, 0, 10, 20, 1);
    const std::vector<Case> cases = {
        {"int up", 0, 10, 0.25, 2},                  // 2.5 truncated
        {"int down", 10, 0, 0.25, 7},                // 7.5 truncated
        {"int negative", 0, -10, 0.25, -2},          // -2.5 truncated toward zero
        {"double", 1.0, 3.0, 0.25, 1.5},
        {"float", QVariant(1.0f), QVariant(2.0f), 0.5, QVariant(1.5f)},
        {"QRect corners", QRect(QPoint(0, 0), QPoint(9, 9)), QRect(QPoint(10, 20), QPoint(19, 29)), 0.25,
         QRect(QPoint(2, 5), QPoint(11, 14))},
        {"QRectF", QRectF(0, 0, 10, 10), QRectF(10, 10, 20, 30), 0.5, QRectF(5, 5, 15, 20)},
        {"QSize rounds", QSize(0, 0), QSize(10, -10), 0.25, QSize(3, -2)},
        {"QSizeF", QSizeF(0, 0), QSizeF(10, 20), 0.25, QSizeF(2.5, 5)},
        {"QLine", QLine(0, 0, 0, 0), QLine(10, -10, 5, -5), 0.25, QLine(3, -2, 1, -1)},
        {"QLineF", QLineF(0, 0, 0, 0), QLineF(10, -10, 4, 8), 0.5, QLineF(5, -5, 2, 4)},
        {"QPoint halves up", QPoint(0, 0), QPoint(10, -10), 0.25, QPoint(3, -2)},
        {"QPoint exact", QPoint(4, 4), QPoint(8, 0), 0.5, QPoint(6, 2)},
        {"QPointF", QPointF(0, 0), QPointF(10, -10), 0.25, QPointF(2.5, -2.5)},
        {"QColor", QColor(0, 100, 200, 255), QColor(100, 0, 250, 55), 0.5, QColor(50, 50, 225, 155)},
        {"QColor clamped", QColor(200, 0, 0), QColor(250, 0, 0), 1.5, QColor(255, 0, 0)},
        {"QColor clamped low", QColor(10, 0, 0), QColor(110, 0, 0), -0.5, QColor(0, 0, 0)},
        {"QTransform", tFrom, tTo, 0.5, QTransform(2, 1, 0, 2, 3, 0, 5, 10, 1)},
        {"QVector2D", QVector2D(0, 0), QVector2D(1, -2), 0.5f, QVector2D(0.5f, -1)},
        {"QVector3D", QVector3D(0, 0, 0), QVector3D(1, 2, 4), 0.25, QVector3D(0.25f, 0.5f, 1)},
    };
    for (const Case& c : cases) {
        const QVariant v = blend(c.from, c.to, c.progress);
        ASSERT_TRUE(v.isValid()) << c.name;
        EXPECT_EQ(v.userType(), c.from.userType()) << c.name;
        EXPECT_EQ(v, c.expected) << c.name << ": " << v.toString().toStdString();
    }
}

TEST(VariantAnimation, TypesWithoutInterpolatorOrMixedTypesGiveInvalid)
{
    struct Case {
        const char* name;
        QVariant from, to;
    };
    const std::vector<Case> cases = {
        {"unsigned", QVariant(1u), QVariant(5u)},
        {"64-bit", QVariant(qlonglong(1)), QVariant(qlonglong(5))},
        {"bool", QVariant(false), QVariant(true)},
        {"string", QVariant("a"), QVariant("b")},
        {"QVector4D", QVector4D(0, 0, 0, 0), QVector4D(1, 1, 1, 1)},
        {"int to double", QVariant(0), QVariant(10.0)},
        {"QPoint to QPointF", QPoint(0, 0), QPointF(1, 1)},
        {"invalid end", QVariant(1), QVariant()},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(blend(c.from, c.to, 0.5).isValid()) << c.name;
}

TEST(VariantAnimation, IntervalSelectionAndDefaults)
{
    // Key values at 0 and 1 only: both ends come out exactly.
    {
        VariantAnimation a;
        a.setKeyValueAt(0.0, 3.0);
        a.setKeyValueAt(1.0, 7.0);
        EXPECT_EQ(a.currentValue2(0.0), QVariant(3.0));
        EXPECT_EQ(a.currentValue2(1.0), QVariant(7.0));
        EXPECT_EQ(a.currentInterval().start.step, 0.0);
        EXPECT_EQ(a.currentInterval().end.step, 1.0);
        // Outside 0..1 the interval stays and extrapolates.
        EXPECT_EQ(a.currentValue2(1.5), QVariant(9.0));
        EXPECT_EQ(a.currentValue2(-0.5), QVariant(1.0));
    }
    // Single key value at 0.5 with a default d at both ends.
    {
        VariantAnimation a;
        a.setKeyValueAt(0.5, 10.0);
        a.setDefaultStartEndValue(0.0);
        EXPECT_DOUBLE_EQ(a.currentValue2(0.2).toDouble(), 4.0);  // d -> key, local 0.4
        EXPECT_DOUBLE_EQ(a.currentValue2(0.7).toDouble(), 6.0);  // key -> d, local 0.4
        EXPECT_EQ(a.currentInterval().start.step, 0.5);
        EXPECT_EQ(a.currentInterval().end.step, 1.0);
    }
    // Single key value and no default: nothing to blend.
    {
        VariantAnimation a;
        a.setKeyValueAt(0.5, 10.0);
        EXPECT_FALSE(a.currentValue2(0.2).isValid());
        EXPECT_FALSE(a.recalculateCurrentInterval(0.2, true));
    }
    // Key values at 0.3 and 0.6 without a default: inside blends, outside is invalid.
    {
        VariantAnimation a;
        a.setKeyValueAt(0.3, 0.0);
        a.setKeyValueAt(0.6, 30.0);
        EXPECT_DOUBLE_EQ(a.currentValue2(0.45).toDouble(), 15.0);
        EXPECT_DOUBLE_EQ(a.currentValue2(0.6).toDouble(), 30.0); // a step equal to progress ends it
        EXPECT_FALSE(a.currentValue2(0.1).isValid());
        EXPECT_FALSE(a.currentValue2(0.8).isValid());
        // The cached interval (0.6, default at 1) still holds progress 0.6.
        EXPECT_FALSE(a.currentValue2(0.6).isValid());
        EXPECT_DOUBLE_EQ(a.currentValue2(0.45).toDouble(), 15.0);
    }
    // Three key values: the interval moves with the progress.
    {
        VariantAnimation a;
        a.setKeyValueAt(0.0, 0);
        a.setKeyValueAt(0.5, 100);
        a.setKeyValueAt(1.0, 0);
        EXPECT_EQ(a.currentValue2(0.25), QVariant(50));
        EXPECT_EQ(a.currentValue2(0.75), QVariant(50));
        EXPECT_EQ(a.currentInterval().start.step, 0.5);
        EXPECT_EQ(a.currentValue2(0.5), QVariant(100));
    }
}

TEST(VariantAnimation, ZeroWidthIntervalYieldsItsKeyValue)
{
    // A key value at 0 with a default: the forced search for progress 0 pairs the default at 0
    // with the key at 0. The key value is the answer there, never a division by zero.
    VariantAnimation a;
    a.setDefaultStartEndValue(100);
    a.setKeyValueAt(0.0, 40);
    EXPECT_EQ(a.currentValue2(0.0), QVariant(40));
    EXPECT_EQ(a.currentValue2(0.5), QVariant(70));

    VariantAnimation b;
    b.setDefaultStartEndValue(100.0);
    b.setKeyValueAt(1.0, 40.0);
    EXPECT_EQ(b.currentValue2(1.0), QVariant(40.0));
    EXPECT_EQ(b.currentValue2(0.5), QVariant(70.0));
    EXPECT_EQ(b.currentValue2(1.5), QVariant(10.0)); // an interval ending at 1 extrapolates
}

TEST(VariantAnimation, SetKeyValueInsertsReplacesAndRemoves)
{
    VariantAnimation a;
    a.setKeyValueAt(0.5, 5);
    a.setKeyValueAt(0.25, 2);
    a.setKeyValueAt(0.75, 7);
    ASSERT_EQ(a.keyValues().size(), 3);
    EXPECT_EQ(a.keyValues()[0].step, 0.25);
    EXPECT_EQ(a.keyValues()[1].step, 0.5);
    EXPECT_EQ(a.keyValues()[2].step, 0.75);

    a.setKeyValueAt(0.5, 50); // replace
    EXPECT_EQ(a.keyValueAt(0.5), QVariant(50));
    EXPECT_EQ(a.keyValues().size(), 3);
    EXPECT_FALSE(a.keyValueAt(0.3).isValid());

    a.setKeyValueAt(0.5, QVariant()); // remove
    EXPECT_EQ(a.keyValues().size(), 2);
    EXPECT_FALSE(a.keyValueAt(0.5).isValid());

    a.setKeyValueAt(0.5, QVariant()); // none there: an invalid value is inserted
    ASSERT_EQ(a.keyValues().size(), 3);
    EXPECT_FALSE(a.keyValues()[1].value.isValid());
    EXPECT_EQ(a.keyValues()[1].step, 0.5);
}

TEST(VariantAnimation, StepsOutsideTheRangeAreRefused)
{
    const std::vector<double> steps = {1.2, -0.1, std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::infinity()};
    for (double step : steps) {
        VariantAnimation a;
        a.setKeyValueAt(0.0, 1);
        a.setKeyValueAt(1.0, 2);
        tqtest::LogCapture log;
        a.setKeyValueAt(step, 5);
        EXPECT_EQ(a.keyValues().size(), 2) << step;
        ASSERT_EQ(log.warnings().size(), 1) << step;
        EXPECT_TRUE(log.warnings()[0].startsWith("VariantAnimation::setValueAt: invalid step = "));
    }
    tqtest::LogCapture log;
    VariantAnimation a;
    a.setKeyValueAt(1.2, 5);
    ASSERT_EQ(log.warnings().size(), 1);
    EXPECT_EQ(log.warnings()[0], "VariantAnimation::setValueAt: invalid step = 1.200000");
}

TEST(VariantAnimation, ClearKeepsTheLastIntervalUntilTheNextSearch)
{
    VariantAnimation a;
    a.setKeyValueAt(0.0, 0.0);
    a.setKeyValueAt(1.0, 10.0);
    EXPECT_EQ(a.currentValue2(0.5), QVariant(5.0));
    a.clear();
    EXPECT_TRUE(a.keyValues().isEmpty());
    EXPECT_EQ(a.currentValue(), QVariant(5.0));
    EXPECT_FALSE(a.currentValue2(0.5).isValid()); // fewer than two values now

    // The keyframe pattern of the studio: clear, two keys, ask within the section.
    a.setKeyValueAt(0.0, QPointF(0, 0));
    a.setKeyValueAt(1.0, QPointF(8, 4));
    EXPECT_EQ(a.currentValue2(0.25), QVariant(QPointF(2, 1)));
}

TEST(VariantAnimation, InterpolatedChecksTheInterpolatorsType)
{
    VariantAnimation a;
    EXPECT_FALSE(a.interpolated(1, 3, 0.5).isValid()); // default interpolator
    a.setKeyValueAt(0.0, 0);
    a.setKeyValueAt(1.0, 10);
    EXPECT_EQ(a.interpolated(2, 4, 0.5), QVariant(3));
    // Values of another type than the interpolator's are not read as its type.
    EXPECT_FALSE(a.interpolated(QTransform(), QTransform(), 0.5).isValid());
    EXPECT_FALSE(a.interpolated(1.0, 2.0, 0.5).isValid());
}

TEST(VariantAnimation, GetInterpolatorTable)
{
    const std::vector<int> with = {QMetaType::Int,    QMetaType::Double,    QMetaType::Float,
                                   QMetaType::QRect,  QMetaType::QRectF,    QMetaType::QSize,
                                   QMetaType::QSizeF, QMetaType::QLine,     QMetaType::QLineF,
                                   QMetaType::QPoint, QMetaType::QPointF,   QMetaType::QColor,
                                   QMetaType::QTransform, QMetaType::QVector2D, QMetaType::QVector3D};
    const std::vector<int> ids = {2, 6, 38, 19, 20, 21, 22, 23, 24, 25, 26, 67, 80, 82, 83};
    EXPECT_EQ(with, ids);
    for (int type : with)
        EXPECT_NE(VariantAnimation::getInterpolator(type), nullptr) << type;
    for (int type : {int(QMetaType::UnknownType), int(QMetaType::UInt), int(QMetaType::LongLong),
                     int(QMetaType::Bool), int(QMetaType::QString), int(QMetaType::QVector4D)})
        EXPECT_EQ(VariantAnimation::getInterpolator(type), nullptr) << type;
}

TEST(VariantAnimation, FarExtrapolationStaysDefined)
{
    // Integer results beyond the int range are clamped instead of overflowing.
    const QVariant up = blend(0, 1000, 1e12);
    EXPECT_EQ(up.toInt(), std::numeric_limits<int>::max());
    const QVariant down = blend(0, 1000, -1e12);
    EXPECT_EQ(down.toInt(), std::numeric_limits<int>::min());
    const QVariant wide = blend(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 1.0);
    EXPECT_TRUE(wide.isValid());
    EXPECT_EQ(blend(QPoint(0, 0), QPoint(10, 10), std::numeric_limits<double>::quiet_NaN()).isValid(), true);
}

TEST(VariantAnimation, TimeIsOnlyStored)
{
    VariantAnimation a;
    EXPECT_EQ(a.currentTime(), 0.0);
    a.setCurrentTime(2.5);
    EXPECT_EQ(a.currentTime(), 2.5);
    a.setKeyValueAt(0.0, 0.0);
    a.setKeyValueAt(1.0, 1.0);
    EXPECT_EQ(a.currentValue2(0.25), QVariant(0.25));
}
