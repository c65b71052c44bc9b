// Sliders: the wheel leaves every value widget alone and scrolls the panel, the slider's
// direct jump and hover values, silent position changes, and the base slider's value model.

#include "libwidgets/tests/WidgetTestSupport.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/small/Dial.h"
#include "libwidgets/widgets/small/FontComboBox.h"
#include "libwidgets/widgets/values/BaseSlider.h"
#include "libwidgets/widgets/values/Slider.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Each row builds one widget inside a panel taller than its scroll area and turns the wheel over
// it. A widget passes only if its value stays put and the event still reaches the area, so
// swallowing the wheel fails as surely as reacting to it.
TEST(WidgetSliders, WheelOverValueWidgetsScrollsThePanel)
{
    // The functions take a plain QWidget and cast it back unchecked, so value and target in a row
    // must match the type that make returns there.
    struct Case {
        const char* name;
        std::function<QWidget*(QWidget*)> make;
        std::function<int(QWidget*)> value;
        std::function<QWidget*(QWidget*)> target;
    };
    // For most rows the wheel goes to the widget itself. The spin box row names its inner line
    // edit instead, since that child covers the text area and gets the event first.
    const auto self = [](QWidget* w) { return w; };
    const Case cases[] = {
        {"SpinBox",
         [](QWidget* p) {
             auto* s = new SpinBox(p);
             s->setRange(0, 100);
             s->setValue(50.0);
             return s;
         },
         [](QWidget* w) { return static_cast<SpinBox*>(w)->value(); },
         [](QWidget* w) { return static_cast<QWidget*>(w->findChild<QLineEdit*>()); }},
        {"Slider",
         [](QWidget* p) {
             auto* s = new Slider(Qt::Horizontal, p);
             s->setValue(50);
             return s;
         },
         [](QWidget* w) { return static_cast<Slider*>(w)->value(); }, self},
        {"ComboBox",
         [](QWidget* p) {
             auto* c = new ComboBox(p);
             c->addItems({"a", "b", "c"});
             // The middle of three entries leaves room to move either way, so a wheel step in
             // either direction would show.
             c->setCurrentIndex(1);
             return c;
         },
         [](QWidget* w) { return static_cast<ComboBox*>(w)->currentIndex(); }, self},
        {"FontComboBox",
         [](QWidget* p) {
             auto* c = new FontComboBox(p);
             // The number of fonts depends on the machine: with a single family this picks index
             // 0, and with none -1, which means no selection.
             c->setCurrentIndex(qMin(1, c->count() - 1));
             return c;
         },
         [](QWidget* w) { return static_cast<FontComboBox*>(w)->currentIndex(); }, self},
        {"Dial",
         [](QWidget* p) {
             auto* d = new Dial(p);
             d->setValue(50);
             return d;
         },
         [](QWidget* w) { return static_cast<Dial*>(w)->value(); }, self},
    };
    for (const Case& c : cases) {
        QScrollArea area;
        area.resize(200, 200);
        auto* content = new QWidget;
        // 2000 pixels of content in a 200 pixel area give the vertical bar a range to move in.
        content->setFixedSize(180, 2000);
        QWidget* w = c.make(content);
        w->setGeometry(10, 10, 120, 26);
        area.setWidget(content);
        ASSERT_TRUE(WidgetTest::showAndWait(&area)) << c.name;
        // With focus set, a widget that ignores the wheel only while unfocused is caught too.
        w->setFocus();
        const int before = c.value(w);

        // The bar starts at 0, so only a downward notch, -120, can move it.
        WidgetTest::sendWheel(c.target(w), -120);
        EXPECT_EQ(c.value(w), before) << c.name;
        EXPECT_GT(area.verticalScrollBar()->value(), 0) << c.name;
    }
}

TEST(WidgetSliders, GrooveClickJumpsAndTheDragContinues)
{
    QWidget host;
    auto* slider = new Slider(Qt::Horizontal, &host);
    slider->setRange(0, 100);
    slider->setGeometry(0, 0, 200, 24);
    ASSERT_TRUE(WidgetTest::showAndWait(&host));
    // The string form picks the overload with the flag; QSlider has a valueChanged(int) of its
    // own.
    QSignalSpy changes(slider, SIGNAL(valueChanged(double, bool)));
    QSignalSpy pressed(slider, &Slider::mousePressed);
    // 180 of 200 pixels is about 90 on a 0..100 range. The tolerance of 4 leaves room for the
    // handle's width.
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(180, 12));
    const int jumped = slider->value();
    EXPECT_NEAR(jumped, 90, 4);
    EXPECT_TRUE(slider->isMousePressed());
    // No second press is sent: the drag must carry on from the press that made the jump.
    WidgetTest::sendMove(slider, QPoint(100, 12));
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(100, 12));
    EXPECT_NEAR(slider->value(), 50, 4);
    EXPECT_FALSE(slider->isMousePressed());
    ASSERT_GE(changes.count(), 2);
    // The flag is true on the first change of a gesture and false on those that follow.
    EXPECT_EQ(changes.at(0), (QList<QVariant>{double(jumped), true}));
    EXPECT_EQ(changes.last().at(1).toBool(), false);
    EXPECT_EQ(pressed.count(), 1);

    // Without the direct jump the groove pages, and hovering reports nothing.
    slider->setValue(0);
    slider->setEnableDirectJump(false);
    QSignalSpy hover(slider, &Slider::sliderMoveChanged);
    WidgetTest::sendMove(slider, QPoint(60, 12), Qt::NoButton);
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(180, 12));
    // Starting from 0, one page towards the click lands exactly on pageStep(), far short of the 90
    // a jump would give.
    EXPECT_EQ(slider->value(), slider->pageStep());
    EXPECT_EQ(hover.count(), 0);
}

TEST(WidgetSliders, HoverReportsTheValueUnderThePointerOnce)
{
    Slider slider(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.resize(201, 24);
    ASSERT_TRUE(WidgetTest::showAndWait(&slider));
    QSignalSpy hover(&slider, &Slider::sliderMoveChanged);
    WidgetTest::sendMove(&slider, QPoint(100, 5), Qt::NoButton);
    // Only y differs from the move before, so the value is the same and no second report may come:
    // three moves, two signals.
    WidgetTest::sendMove(&slider, QPoint(100, 9), Qt::NoButton);
    WidgetTest::sendMove(&slider, QPoint(150, 9), Qt::NoButton);
    ASSERT_EQ(hover.count(), 2);
    // The signal carries x, y and the value. Here that is (2 * 100 * 100 + 201) / (2 * 201), which
    // is 50 in whole numbers.
    EXPECT_EQ(hover.at(0), (QList<QVariant>{100, 5, QStyle::sliderValueFromPosition(0, 100, 100, 201, false)}));
    EXPECT_EQ(hover.at(1).at(0).toInt(), 150);
}

TEST(WidgetSliders, PositionChangeIsSilent)
{
    Slider slider;
    QSignalSpy plain(&slider, &QSlider::valueChanged);
    QSignalSpy flagged(&slider, SIGNAL(valueChanged(double, bool)));
    slider.positionChange(30);
    EXPECT_EQ(slider.value(), 30);
    EXPECT_EQ(plain.count(), 0);
    EXPECT_EQ(flagged.count(), 0);
    // Signals must not stay blocked after the silent change, or later changes by the user would go
    // unreported.
    EXPECT_FALSE(slider.signalsBlocked());
}

TEST(WidgetSliders, BaseSliderRangeHandleAndWheel)
{
    BaseSlider a;
    // A minimum above the current maximum pulls the maximum up with it.
    a.setMinimum(150);
    EXPECT_EQ(a.minimum(), 150);
    EXPECT_EQ(a.maximum(), 150);
    // setRange, in contrast, stores both ends as given, even when they are reversed.
    a.setRange(50, 10);
    EXPECT_EQ(a.minimum(), 50);
    EXPECT_EQ(a.maximum(), 10);

    BaseSlider b;
    // A width of 110 less the 10 pixel handle leaves 100 pixels of travel, one per unit, so value
    // 50 puts the handle at x 50 and valueFromPos maps it back.
    b.resize(110, 20);
    b.setValue(50);
    EXPECT_EQ(b.handleRect(), QRect(50, 0, 10, 20));
    EXPECT_EQ(b.valueFromPos(50), 50);

    BaseSlider c;
    c.setValue(10);
    QSignalSpy changes(&c, &BaseSlider::valueChanged);
    const int lines = QApplication::wheelScrollLines();
    // A sixth of a notch per event: steps below one unit are carried until they add up.
    const int part = 120 / (2 * lines);
    // With 3 lines per notch, part is 20 and each event is worth half a unit: the first moves
    // nothing, the second completes the step to 11.
    WidgetTest::sendWheel(&c, part);
    EXPECT_EQ(c.value(), 10);
    WidgetTest::sendWheel(&c, part);
    EXPECT_EQ(c.value(), 11);
    // Reversing drops the carried fraction.
    WidgetTest::sendWheel(&c, part);
    // The event before left +0.5 over. If it were kept, this one would only cancel it and the next
    // would reach just -0.5, leaving the value at 11 instead of 10.
    WidgetTest::sendWheel(&c, -part);
    EXPECT_EQ(c.value(), 11);
    WidgetTest::sendWheel(&c, -part);
    EXPECT_EQ(c.value(), 10);
    // With Control a notch is a page step.
    WidgetTest::sendWheel(&c, 120, Qt::ControlModifier);
    EXPECT_EQ(c.value(), 20);
    // The three are 11, 10 and 20; events that only add to the carried fraction emit nothing.
    EXPECT_EQ(changes.count(), 3);
}

} // namespace
