// The drag-to-change spin box: the drag table with modifiers and bounds, first-change flags,
// rounding, the relative "--" state, and the override cursor it pushes and pops.

#include "libwidgets/tests/WidgetTestSupport.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QLineEdit* edit(SpinBox& spin)
{
    return spin.findChild<QLineEdit*>();
}

struct DragFixture {
    SpinBox spin;
    QPoint start;

    DragFixture(int min, int max, int value)
    {
        spin.setRange(min, max);
        spin.setValue(double(value));
        spin.resize(80, 24);
    }
    bool show()
    {
        // Away from the real pointer, wherever an earlier test on this display left it: its
        // crossing events would reach the spin box between the test's own.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QPoint pointer = QCursor::pos();
        spin.move(pointer.x() < screen.center().x() ? screen.right() - 200 : screen.left() + 100,
                  pointer.y() < screen.center().y() ? screen.bottom() - 200 : screen.top() + 100);
        return WidgetTest::showAndWait(&spin);
    }
    void press()
    {
        const QPoint inEdit = edit(spin)->rect().center();
        start = edit(spin)->mapTo(&spin, inEdit);
        QTest::mousePress(edit(spin), Qt::LeftButton, Qt::NoModifier, inEdit);
    }
    void dragBy(const QPoint& d, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        start += d;
        WidgetTest::sendMove(&spin, start, Qt::LeftButton, mods);
    }
    void release() { QTest::mouseRelease(&spin, Qt::LeftButton, Qt::NoModifier, start); }
};

TEST(WidgetSpinBox, DragStepsFollowThePointerAndModifiers)
{
    struct Case {
        Qt::KeyboardModifiers mods;
        int change;
    } cases[] = {
        {Qt::NoModifier, 14},
        {Qt::ShiftModifier, 7},
        {Qt::ControlModifier, 28},
        {Qt::ShiftModifier | Qt::ControlModifier, 14},
    };
    for (const Case& c : cases) {
        DragFixture f(0, 1000, 100);
        ASSERT_TRUE(f.show());
        f.press();
        ASSERT_TRUE(f.spin.isDragging());
        f.dragBy(QPoint(10, -4), c.mods);
        EXPECT_EQ(f.spin.value(), 100 + c.change) << int(c.mods);
        f.release();
        EXPECT_FALSE(f.spin.isDragging());
    }
}

TEST(WidgetSpinBox, DragFlagsTheFirstChangeAndStopsAtTheBounds)
{
    DragFixture f(0, 110, 100);
    ASSERT_TRUE(f.show());
    QSignalSpy changes(&f.spin, SIGNAL(valueChanged(double, bool)));
    f.press();
    f.dragBy(QPoint(3, 0));
    f.dragBy(QPoint(3, 0));
    f.dragBy(QPoint(10, 0));
    EXPECT_EQ(f.spin.value(), 110);
    f.dragBy(QPoint(10, 0)); // at the bound: nothing more
    f.dragBy(QPoint(1, 0), Qt::ShiftModifier); // a one-pixel Shift step changes nothing
    f.release();
    ASSERT_EQ(changes.count(), 3);
    EXPECT_EQ(changes.at(0), (QList<QVariant>{103.0, true}));
    EXPECT_EQ(changes.at(1), (QList<QVariant>{106.0, false}));
    EXPECT_EQ(changes.at(2), (QList<QVariant>{110.0, false}));

    DragFixture low(-5, 5, -4);
    ASSERT_TRUE(low.show());
    low.press();
    low.dragBy(QPoint(-20, 30));
    EXPECT_EQ(low.spin.value(), -5);
    low.release();
}

TEST(WidgetSpinBox, ClickWithoutDragSwitchesToTypingAndShowsTheNumber)
{
    DragFixture f(0, 100, 0);
    f.spin.setValue(7, true);
    ASSERT_TRUE(f.show());
    EXPECT_EQ(edit(f.spin)->text(), QStringLiteral("--"));
    EXPECT_TRUE(edit(f.spin)->isReadOnly());
    f.press();
    f.release();
    EXPECT_FALSE(f.spin.relative());
    EXPECT_EQ(edit(f.spin)->text(), QStringLiteral("7"));
    EXPECT_EQ(edit(f.spin)->selectedText(), QStringLiteral("7"));
    EXPECT_FALSE(edit(f.spin)->isReadOnly());

    // A typed change is its own undo step.
    QSignalSpy changes(&f.spin, SIGNAL(valueChanged(double, bool)));
    edit(f.spin)->setFocus();
    QTest::keyClicks(edit(f.spin), QStringLiteral("42"));
    QTest::keyClick(edit(f.spin), Qt::Key_Return);
    EXPECT_EQ(f.spin.value(), 42);
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_EQ(changes.last(), (QList<QVariant>{42.0, true}));
}

TEST(WidgetSpinBox, SetValueRoundsHalvesUpward)
{
    struct Case {
        double in;
        int out;
    } cases[] = {{3.5, 4}, {-2.5, -2}, {-2.6, -3}, {4.4, 4}};
    for (const Case& c : cases) {
        SpinBox spin;
        spin.setRange(-100, 100);
        spin.setValue(c.out == 4 && c.in == 4.4 ? 4.0 : 0.0);
        QSignalSpy changes(static_cast<QSpinBox*>(&spin), QOverload<int>::of(&QSpinBox::valueChanged));
        spin.setValue(c.in);
        EXPECT_EQ(spin.value(), c.out) << c.in;
        EXPECT_EQ(changes.count(), c.in == 4.4 ? 0 : 1) << c.in;
    }
}

TEST(WidgetSpinBox, LeaveRemovesOnlyTheCursorItPushed)
{
    DragFixture f(0, 100, 50);
    ASSERT_TRUE(f.show());
    // Another part of the program shows a busy cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);

    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    // Drag mode: the spin box shows its own cursor while the pointer is over it.
    QApplication::sendEvent(&f.spin, &enter);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::SizeHorCursor);
    QApplication::sendEvent(&f.spin, &leave);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

    // Typing mode pushes nothing on enter, so leaving must not take the other cursor away.
    edit(f.spin)->setReadOnly(false);
    QApplication::sendEvent(&f.spin, &enter);
    QApplication::sendEvent(&f.spin, &leave);
    QApplication::sendEvent(&f.spin, &leave);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
