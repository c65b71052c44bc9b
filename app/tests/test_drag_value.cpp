// The drag-value field and the labelled numeric parameter on their own: clamping and whole
// numbers, drags with Shift and Control, typing with and without direct update, a field without
// a span, and the parameter that forwards final values only.
#include "app/studio/properties/DoubleParameterWidget.h"
#include "app/studio/properties/DragValue.h"
#include "app/tests/AppTestSupport.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Reports = QList<QPair<double, bool>>;

// Turns each emission into a pair of the value and its final flag, so that a test checks both
// together, along with their number and order.
Reports reports(const QSignalSpy& spy)
{
    Reports out;
    for (const QList<QVariant>& args : spy)
        out << qMakePair(args.at(0).toDouble(), args.at(1).toBool());
    return out;
}

// Sends the event straight to the widget and returns once it is handled, so a test can check the
// result on the next line.
void mouse(QWidget* w, QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // Qt gives the buttons as they are after the event: the left one is still down for a press or
    // a move, and none is down for a release.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, at, w->mapToGlobal(at), button, held, modifiers);
    QApplication::sendEvent(w, &event);
}

// Picks the signal that carries the final flag. The spy is allocated here and belongs to the
// caller, who should put it in a smart pointer.
QSignalSpy* spyOn(DragValue* field)
{
    return new QSignalSpy(field, QOverload<double, bool>::of(&DragValue::valueChanged));
}

} // namespace

TEST(DragValue, SetValueClampsAndAnIntegerFieldReportsWholeNumbers)
{
    struct Case {
        int precision;
        double set;
        double reported;
    };
    // An integer field cuts the fraction off instead of rounding, so 2.7 becomes 2, while two
    // decimals keep 2.75. Values outside 0 to 100 end at the nearer limit: 250 gives 100 and -5
    // gives 0.
    for (const Case& c : {Case{0, 250, 100}, Case{0, 2.7, 2}, Case{0, -5, 0}, Case{2, 2.75, 2.75}, Case{2, 101, 100}}) {
        DragValue field("Size", 10, c.precision, 0, 100);
        std::unique_ptr<QSignalSpy> spy(spyOn(&field));
        // The flag passed in comes out unchanged in the report.
        field.setValue(c.set, false);
        EXPECT_EQ(reports(*spy), (Reports{{c.reported, false}})) << c.set;
        EXPECT_EQ(field.value(), c.reported);
    }
    DragValue tens("Size", 0, 0, 0, 100);
    // With a range of 0 to 100 the value and its percentage are the same number, so the bar's 37
    // can be compared directly.
    tens.setValue(37, true);
    EXPECT_EQ(tens.label()->value(), 37) << "the bar shows the value in its range";
    tens.setPrecision(3);
    EXPECT_EQ(tens.precision(), 0) << "the precision is fixed";
}

TEST(DragValue, AFieldWithoutASpanShowsNoProgress)
{
    // Minimum and maximum are equal, so there is no span to take a fraction of. The bar is
    // expected to stay at 0.
    DragValue flat("Fixed", 5, 0, 5, 5);
    std::unique_ptr<QSignalSpy> spy(spyOn(&flat));
    flat.setValue(7, true);
    // 7 is clamped to 5, the value already held, and is still reported: a final set is announced
    // even when nothing changed.
    EXPECT_EQ(reports(*spy), (Reports{{5, true}}));
    EXPECT_EQ(flat.label()->value(), 0);
    DragValue decimal("Fixed", 1.5, 2, 1.5, 1.5, -1, QString(), true);
    decimal.setValue(1.5, true);
    EXPECT_EQ(decimal.label()->value(), 0);
    // Reset is another way to set the value, and it too must leave the bar at 0.
    decimal.slotReset();
    EXPECT_EQ(decimal.label()->value(), 0);
}

TEST(DragValue, DragsMoveByTheStepHalvedWithShiftAndDoubledWithControl)
{
    struct Case {
        Qt::KeyboardModifiers modifiers;
        int moved;
    };
    // The threshold is a setting of the application, so the positions below are built from it
    // instead of using fixed pixels.
    const int start = QApplication::startDragDistance();
    for (const Case& c : {Case{Qt::NoModifier, 10}, Case{Qt::ShiftModifier, 5}, Case{Qt::ControlModifier, 20}}) {
        DragValue field("Size", 0, 0, 0, 100);
        field.resize(300, 30);
        // Starting in the middle leaves room for the longest move, 20 up to 70, without reaching a
        // limit. It is set before the spy exists, so the spy starts empty.
        field.setValue(50, true);
        std::unique_ptr<QSignalSpy> spy(spyOn(&field));
        CustomLabel* label = field.label();
        mouse(label, QEvent::MouseButtonPress, QPoint(20, 5), Qt::LeftButton, Qt::NoModifier);
        mouse(label, QEvent::MouseMove, QPoint(20 + start - 1, 5), Qt::NoButton, Qt::NoModifier);
        EXPECT_TRUE(spy->isEmpty()) << "below the drag distance nothing moves";
        // Reaching the threshold starts the drag and makes this position its origin, so the pixels
        // spent getting here do not count.
        mouse(label, QEvent::MouseMove, QPoint(20 + start, 5), Qt::NoButton, Qt::NoModifier);
        EXPECT_TRUE(spy->isEmpty()) << "the move that starts the drag changes nothing";
        // Ten pixels past the origin, one unit for each: 50 becomes 60, with Shift 55 and with
        // Control 70.
        mouse(label, QEvent::MouseMove, QPoint(30 + start, 5), Qt::NoButton, c.modifiers);
        // Released at the same place without a modifier: the value stays as the move left it.
        mouse(label, QEvent::MouseButtonRelease, QPoint(30 + start, 5), Qt::LeftButton, Qt::NoModifier);
        EXPECT_EQ(field.value(), 50 + c.moved) << int(c.modifiers);
        ASSERT_FALSE(spy->isEmpty());
        EXPECT_TRUE(spy->last().at(1).toBool()) << "the release reports the final value";
    }
}

TEST(DragValue, TypingReportsAtOnceWithDirectUpdateAndOnceMoreAtTheEndWithout)
{
    for (bool direct : {true, false}) {
        DragValue field("Size", 0, 0, 0, 100);
        field.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
        if (!direct) {
            // Direct update is on in a new field, so triggering the entry once turns it off.
            QAction* toggle = field.contextMenu()->actions().value(0);
            ASSERT_EQ(toggle->text(), "Direct update");
            toggle->trigger();
        }
        // Created after the window is shown and the mode chosen, so it records the typing alone.
        std::unique_ptr<QSignalSpy> spy(spyOn(&field));
        auto* edit = field.spinBox()->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        field.spinBox()->setFocus();
        // The typed 5 has to replace the old 0; with the cursor in front of it the text would
        // become 50.
        edit->selectAll();
        QTest::keyClicks(edit, "5");
        QTest::keyClick(edit, Qt::Key_Return);
        // With direct update the typed 5 is already final and Return adds no second report.
        // Without it the 5 is reported as not final, and Return then reports it as final.
        const Reports expected = direct ? Reports{{5, true}} : Reports{{5, false}, {5, true}};
        EXPECT_EQ(reports(*spy), expected) << (direct ? "direct" : "not direct");
    }
    DragValue untimed("Size", 0, 0, 0, 100);
    QStringList texts;
    for (QAction* a : untimed.contextMenu()->actions())
        texts << a->text();
    EXPECT_EQ(texts, (QStringList{"Direct update", "Reset value"}));
    // The last argument identifies the parameter. Given here, it adds a third menu entry, and the
    // inTimeline signal hands the same 7 back.
    DragValue timed("Size", 0, 0, 0, 100, 7);
    EXPECT_EQ(timed.contextMenu()->actions().value(2) ? timed.contextMenu()->actions().value(2)->text() : QString(),
              "Show Size in timeline");
    QSignalSpy asked(&timed, &DragValue::inTimeline);
    timed.contextMenu()->actions().value(2)->trigger();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().at(0).toInt(), 7);
}

TEST(DoubleParameterWidget, ForwardsFinalValuesOnlyAndStaysQuietWhenSet)
{
    // The start value 20 and the default 40 differ, so a reset can be told apart from a return to
    // the start.
    DoubleParameterWidget parameter("Gain", 20, 0, 100, 40, QString(), -1);
    EXPECT_TRUE(parameter.toolTip().isEmpty());
    EXPECT_EQ(parameter.getValue(), 20);
    QSignalSpy spy(&parameter, &DoubleParameterWidget::valueChanged);
    parameter.setValue(30);
    EXPECT_TRUE(spy.isEmpty()) << "set by the program: nothing reported";
    EXPECT_EQ(parameter.getValue(), 30);
    // Setting the inner field stands in for the user's input, whereas the parameter's own setValue
    // is the program's quiet way.
    parameter.field()->setValue(33, false);
    EXPECT_TRUE(spy.isEmpty()) << "a change that is not final is not forwarded";
    parameter.field()->setValue(35, true);
    parameter.slotReset();
    // Exactly two reports, the final 35 and the reset, which also shows that the 33 was not held
    // back and sent later.
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy.at(0).at(0).toDouble(), 35);
    EXPECT_EQ(spy.at(1).at(0).toDouble(), 40) << "reset reports the default";
    DoubleParameterWidget commented("Gain", 20, 0, 100, 40, "How loud", -1);
    EXPECT_EQ(commented.toolTip(), "How loud");
}
