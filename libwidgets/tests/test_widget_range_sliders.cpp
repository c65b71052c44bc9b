// The three-handle range slider and the two-handle span slider: value rules, which handle a
// click grabs, jumps, hover values, drags, keyboard and crossing handles.

#include "libwidgets/tests/WidgetTestSupport.h"
#include "libwidgets/widgets/values/RangeSlider.h"
#include "libwidgets/widgets/values/SpanSlider.h"

#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <gtest/gtest.h>

namespace {

// Where the style puts a handle at a value.
template <typename S>
QRect handleAt(S& slider, int value)
{
    // The option is filled by hand instead of being read from the slider, so the handle can be
    // located for a value the slider does not have at the moment.
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    // Position and value are both set to the requested value, so it makes no difference which of
    // them the style uses to place the handle.
    option.sliderPosition = value;
    option.sliderValue = value;
    option.subControls = QStyle::SC_All;
    // Styles read the direction from this state flag as well as from the orientation field, so
    // both have to agree.
    if (slider.orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
}

struct RangeFixture {
    QWidget host;
    // The host is declared first because the slider is created as its child; the host also deletes
    // it.
    RangeSlider* slider = new RangeSlider(Qt::Horizontal, &host);
    RangeFixture(bool rangeEnabled = true)
    {
        slider->setRange(0, 100);
        // The order of the arguments is minimum, maximum, main, so the outer handles start at the
        // ends and the main one in the middle.
        slider->setValues(0, 100, 50);
        slider->rangeEnabled = rangeEnabled;
        // At 300 pixels for a range of 100, one value is about 3 pixels wide; the hover and drag
        // checks rely on this scale.
        slider->setGeometry(0, 0, 300, 24);
    }
    bool show() { return WidgetTest::showAndWait(&host); }
};

TEST(WidgetRangeSlider, ValuesAreOrderedAndBoundedButMainIsKept)
{
    RangeSlider s;
    s.setRange(0, 100);
    // The first two values are swapped into 5 and 10. The main value is not bounded, so 200
    // survives in a range that ends at 100.
    s.setValues(10, 5, 200);
    EXPECT_EQ(s.minimumValue(), 5);
    EXPECT_EQ(s.maximumValue(), 10);
    EXPECT_EQ(s.mainValue(), 200);
    EXPECT_EQ(s.minimumPosition(), 5);
    EXPECT_EQ(s.mainPosition(), 200);

    struct Case {
        int min, max, main, setMinimum, expectMin, expectMax, expectMain;
    } cases[] = {
        {10, 90, 50, 30, 30, 90, 30}, // main above the new minimum follows it
        {10, 90, 20, 30, 30, 90, 20}, // main below stays
        {10, 40, 20, 60, 60, 60, 20}, // the maximum is pushed up
    };
    for (const Case& c : cases) {
        RangeSlider r;
        r.setRange(0, 100);
        r.setValues(c.min, c.max, c.main);
        QSignalSpy minChanged(&r, &RangeSlider::minimumValueChanged);
        // Raising the minimum takes along whatever stands in its way: with the maximum at 40, a
        // new minimum of 60 lifts it to 60. The main value follows only if it was above the new
        // minimum, so 50 becomes 30 while 20 stays.
        r.setMinimumValue(c.setMinimum);
        EXPECT_EQ(r.minimumValue(), c.expectMin);
        EXPECT_EQ(r.maximumValue(), c.expectMax);
        EXPECT_EQ(r.mainValue(), c.expectMain);
        EXPECT_EQ(minChanged.count(), 1);
    }

    QSignalSpy any(&s, &RangeSlider::mainValueChanged);
    // Moves the main value without sending its change signal, so listeners do not learn of it
    // through that signal.
    s.positionChange(40);
    EXPECT_EQ(s.mainValue(), 40);
    EXPECT_EQ(any.count(), 0);
}

TEST(WidgetRangeSlider, EmptyRangeIgnoresPressesButReportsThem)
{
    RangeFixture f;
    f.slider->setRange(20, 20);
    ASSERT_TRUE(f.show());
    QSignalSpy pressed(f.slider, &RangeSlider::mousePressed);
    QTest::mousePress(f.slider, Qt::LeftButton, Qt::NoModifier, QPoint(150, 12));
    EXPECT_EQ(pressed.count(), 1);
    // The slider remembers that the button is down although no handle was taken, so the two states
    // have to be read separately.
    EXPECT_TRUE(f.slider->mouseDown);
    EXPECT_FALSE(f.slider->isSliderDown());
    QTest::mouseRelease(f.slider, Qt::LeftButton, Qt::NoModifier, QPoint(150, 12));
    EXPECT_FALSE(f.slider->mouseDown);
}

TEST(WidgetRangeSlider, ClickGrabsTheHandleUsersExpect)
{
    // All three stacked: left of the middle takes the minimum, the middle and right the maximum.
    {
        RangeFixture f;
        f.slider->setValues(50, 50, 50);
        ASSERT_TRUE(f.show());
        const QRect h = handleAt(*f.slider, 50);
        // With all three handles on one spot, the side of the click decides. One pixel past the
        // centre already counts as the right side and takes the maximum.
        struct Case {
            int x;
            bool minimum;
        } cases[] = {{h.left() + 1, true}, {h.center().x() + 1, false}, {h.right() - 1, false}};
        for (const Case& c : cases) {
            QTest::mousePress(f.slider, Qt::LeftButton, Qt::NoModifier, QPoint(c.x, h.center().y()));
            EXPECT_EQ(f.slider->isMinimumSliderDown(), c.minimum) << c.x;
            EXPECT_EQ(f.slider->isMaximumSliderDown(), !c.minimum) << c.x;
            // Released after each press, so that the next case starts without a held handle.
            QTest::mouseRelease(f.slider, Qt::LeftButton, Qt::NoModifier, QPoint(c.x, h.center().y()));
            EXPECT_FALSE(f.slider->isMinimumSliderDown() || f.slider->isMaximumSliderDown());
        }
    }
    // Range handles stacked, main elsewhere: the stack always gives the minimum.
    {
        RangeFixture f;
        f.slider->setValues(20, 20, 80);
        ASSERT_TRUE(f.show());
        const QRect h = handleAt(*f.slider, 20);
        // Left, centre and right of the stack are all tried, because here, with the main handle
        // away at 80, the side must not matter.
        for (int x : {h.left() + 1, h.center().x(), h.right() - 1}) {
            QTest::mousePress(f.slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, h.center().y()));
            EXPECT_TRUE(f.slider->isMinimumSliderDown()) << x;
            QTest::mouseRelease(f.slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, h.center().y()));
        }
    }
}

TEST(WidgetRangeSlider, DraggingTheMaximumCommitsWithTracking)
{
    RangeFixture f;
    f.slider->setValues(10, 60, 30);
    ASSERT_TRUE(f.show());
    QSignalSpy positions(f.slider, &RangeSlider::positionsChanged);
    QSignalSpy maxValues(f.slider, &RangeSlider::maximumValueChanged);
    // The handle is located before the press and grabbed at its centre, so moving the pointer to
    // the centre of the target position moves the handle by the same distance.
    const QRect h = handleAt(*f.slider, 60);
    const QPoint grab = h.center();
    QTest::mousePress(f.slider, Qt::LeftButton, Qt::NoModifier, grab);
    ASSERT_TRUE(f.slider->isMaximumSliderDown());
    const QRect target = handleAt(*f.slider, 80);
    WidgetTest::sendMove(f.slider, QPoint(target.center().x(), grab.y()));
    QTest::mouseRelease(f.slider, Qt::LeftButton, Qt::NoModifier, QPoint(target.center().x(), grab.y()));
    // One step of tolerance allows for rounding between pixels and values. The other two values
    // were not dragged and must match exactly.
    EXPECT_NEAR(f.slider->maximumValue(), 80, 1);
    EXPECT_EQ(f.slider->minimumValue(), 10);
    EXPECT_EQ(f.slider->mainValue(), 30);
    EXPECT_GE(positions.count(), 1);
    EXPECT_GE(maxValues.count(), 1);

    // The maximum never passes below the minimum.
    QTest::mousePress(f.slider, Qt::LeftButton, Qt::NoModifier, handleAt(*f.slider, f.slider->maximumValue()).center());
    WidgetTest::sendMove(f.slider, QPoint(2, grab.y()));
    QTest::mouseRelease(f.slider, Qt::LeftButton, Qt::NoModifier, QPoint(2, grab.y()));
    // The pointer went almost to the left edge, close to value 0, but the maximum stops at the
    // minimum of 10.
    EXPECT_EQ(f.slider->maximumValue(), 10);
}

TEST(WidgetRangeSlider, HiddenRangeHandlesLetTheMainHandleJump)
{
    RangeFixture f(false);
    f.slider->setValues(20, 90, 50);
    ASSERT_TRUE(f.show());
    const QRect h = handleAt(*f.slider, 20);
    QTest::mousePress(f.slider, Qt::LeftButton, Qt::NoModifier, h.center());
    EXPECT_TRUE(f.slider->isMainSliderDown());
    // The click is where the minimum handle would be, yet the main handle jumps there from 50, and
    // the hidden minimum keeps its value of 20.
    EXPECT_NEAR(f.slider->mainValue(), 20, 2);
    EXPECT_EQ(f.slider->minimumValue(), 20);
    QTest::mouseRelease(f.slider, Qt::LeftButton, Qt::NoModifier, h.center());
}

TEST(WidgetRangeSlider, HoverReportsValueChangesOnly)
{
    RangeFixture f;
    ASSERT_TRUE(f.show());
    QSignalSpy hover(f.slider, &RangeSlider::sliderMoveChanged);
    // Moves without a button count as hovering. The second one changes only the height, so the
    // value stays at 50 and nothing is reported.
    WidgetTest::sendMove(f.slider, QPoint(150, 3), Qt::NoButton);
    WidgetTest::sendMove(f.slider, QPoint(150, 20), Qt::NoButton);
    WidgetTest::sendMove(f.slider, QPoint(30, 20), Qt::NoButton);
    ASSERT_EQ(hover.count(), 2);
    // The arguments are x, y and the value under the pointer. Across 300 pixels, x 150 gives 150 x
    // 100 / 300 = 50, and x 30 gives 10.
    EXPECT_EQ(hover.at(0), (QList<QVariant>{150, 3, 50}));
    EXPECT_EQ(hover.at(1), (QList<QVariant>{30, 20, 10}));
}

TEST(WidgetSpanSlider, SetSpanOrdersAndReportsOnce)
{
    SpanSlider s(Qt::Horizontal);
    s.setRange(0, 10);
    QSignalSpy span(&s, &SpanSlider::spanChanged);
    s.setSpan(7, 3);
    EXPECT_EQ(s.lowerValue(), 3);
    EXPECT_EQ(s.upperValue(), 7);
    // The same span again, still in reversed order, sends no second signal, so the comparison is
    // made after ordering.
    s.setSpan(7, 3);
    ASSERT_EQ(span.count(), 1);
    EXPECT_EQ(span.at(0), (QList<QVariant>{3, 7}));
    // Both ends are limited to the range: -5 becomes 0 and 50 becomes 10.
    s.setSpan(-5, 50);
    EXPECT_EQ(s.lowerValue(), 0);
    EXPECT_EQ(s.upperValue(), 10);
}

TEST(WidgetSpanSlider, HomeAndEndMoveTheirOwnHandle)
{
    QWidget host;
    auto* s = new SpanSlider(Qt::Horizontal, &host);
    s->setRange(0, 100);
    s->setSpan(30, 60);
    s->setGeometry(0, 0, 300, 24);
    ASSERT_TRUE(WidgetTest::showAndWait(&host));
    s->setFocus();
    // End acts on the upper handle and Home on the lower one, whichever was used last, and each
    // leaves the other alone.
    QTest::keyClick(s, Qt::Key_End);
    EXPECT_EQ(s->lowerValue(), 30);
    EXPECT_EQ(s->upperValue(), 100);
    QTest::keyClick(s, Qt::Key_Home);
    EXPECT_EQ(s->lowerValue(), 0);
    EXPECT_EQ(s->upperValue(), 100);
    // The arrow key moves the handle used last. Home has just moved the lower one, so it goes from
    // 0 to 1.
    QTest::keyClick(s, Qt::Key_Right);
    EXPECT_EQ(s->lowerValue(), 1);
}

TEST(WidgetSpanSlider, LowerHandleDraggedPastTheUpperBecomesTheUpper)
{
    QWidget host;
    auto* s = new SpanSlider(Qt::Horizontal, &host);
    s->setRange(0, 100);
    s->setSpan(20, 60);
    s->setGeometry(0, 0, 300, 24);
    ASSERT_TRUE(WidgetTest::showAndWait(&host));
    const QPoint grab = handleAt(*s, 20).center();
    QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, grab);
    // The steps pass the upper handle at 60 closely, from 59 to 61, before going on, so the change
    // of roles happens in the middle of the drag.
    for (int v : {40, 59, 61, 70, 80}) {
        const QRect r = handleAt(*s, v);
        WidgetTest::sendMove(s, QPoint(r.center().x(), grab.y()));
    }
    const QPoint end(handleAt(*s, 80).center().x(), grab.y());
    QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, end);
    // After crossing, the lower value stays where the upper handle was, at 60, and the handle
    // under the pointer carries the upper value on to 80.
    EXPECT_NEAR(s->lowerValue(), 60, 1);
    EXPECT_NEAR(s->upperValue(), 80, 1);

    // No crossing: the handle stops at the other one.
    s->setSpan(20, 60);
    s->setHandleMovementMode(SpanSlider::MoveNoCross);
    QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, handleAt(*s, 20).center());
    // A single move leaps from 20 to 80. The handle still has to stop at 60, so the limit cannot
    // depend on passing through the values in between.
    WidgetTest::sendMove(s, QPoint(handleAt(*s, 80).center().x(), grab.y()));
    QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, QPoint(handleAt(*s, 80).center().x(), grab.y()));
    EXPECT_EQ(s->lowerValue(), 60);
    EXPECT_EQ(s->upperValue(), 60);
}

} // namespace
