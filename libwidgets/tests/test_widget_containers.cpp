// The program's containers and buttons: tab sizes, painted looks users see, button groups and
// splitter handles driven by the mouse.

#include "libwidgets/tests/WidgetTestSupport.h"
#include "libwidgets/widgets/WidgetPalette.h"
#include "libwidgets/widgets/containers/ButtonGroup.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/containers/Splitter.h"
#include "libwidgets/widgets/containers/TabBar.h"
#include "libwidgets/widgets/containers/TabWidget.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// tabSizeHint is protected in QTabBar; the using declaration opens it to the test without changing
// what it does.
class TestTabBar : public TabBar {
public:
    using TabBar::tabSizeHint;
};

TEST(WidgetContainers, TabSizesGiveTheTextlessTabTheRest)
{
    // Tabs with text are 90 wide, and one without takes what is left: 400 - 2 * 90 is 220, less 8
    // gives 212. With a bar of 150 the remainder is negative, and the width stops at 0.
    struct Case {
        QStringList texts;
        int barWidth;
        QList<int> widths;
    } cases[] = {
        {{"A", "B", "C"}, 400, {90, 90, 90}},
        {{"A", "", "C"}, 400, {90, 212, 90}},
        {{"A", "", "C"}, 150, {90, 0, 90}},
    };
    for (const Case& c : cases) {
        TestTabBar bar;
        for (const QString& t : c.texts)
            bar.addTab(t);
        // Must come before the sizes are asked for, since the tab without text depends on the
        // width of the bar.
        bar.resize(c.barWidth, 30);
        for (int i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(bar.tabSizeHint(i), QSize(c.widths[i], 30)) << c.barWidth << " tab " << i;
        }
    }
}

TEST(WidgetContainers, SingleTextlessTabDrawsTheLeftEdgeLines)
{
    // Neither run gives its tabs a text, so the number of tabs is the only difference that can
    // switch the lines on.
    for (int tabs : {1, 2}) {
        TabWidget w;
        w.resize(200, 120);
        for (int i = 0; i < tabs; ++i)
            w.addTab(new QWidget, QString());
        ASSERT_TRUE(WidgetTest::showAndWait(&w));
        // 20 pixels below the tab bar, so the samples come from the pane and not from a tab.
        const int y = w.tabBar()->height() + 20;
        const QColor left = WidgetTest::pixel(&w, 0, y);
        if (tabs == 1)
            EXPECT_EQ(left, QColor(Qt::black));
        else
            EXPECT_NE(left, QColor(Qt::black));
        // The pane is the window colour everywhere else.
        EXPECT_EQ(WidgetTest::pixel(&w, 100, y), WidgetPalette::window());
    }
}

TEST(WidgetContainers, CheckedCheckBoxAndRadioButtonShowTheBlueDot)
{
    CheckBox check(QStringLiteral("Enable"));
    RadioButton radio(QStringLiteral("Enable"));
    // The two share no closer base that has the checked state, so going through QAbstractButton
    // holds both to the same pixels.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(&check), static_cast<QAbstractButton*>(&radio)}) {
        b->resize(100, 20);
        ASSERT_TRUE(WidgetTest::showAndWait(b));
        // The place of the dot is dark before the click, which shows that the blue found later
        // comes from checking.
        EXPECT_EQ(WidgetTest::pixel(b, 9, 10), QColor(31, 31, 31));
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(9, 10));
        ASSERT_TRUE(b->isChecked());
        EXPECT_EQ(WidgetTest::pixel(b, 9, 10), QColor(65, 155, 249));
        // The dark square around the dot.
        EXPECT_EQ(WidgetTest::pixel(b, 4, 5), QColor(31, 31, 31));
    }
}

TEST(WidgetContainers, DefaultFrameShowsThePlainPanel)
{
    Frame frame;
    frame.resize(60, 40);
    ASSERT_TRUE(WidgetTest::showAndWait(&frame));
    // Compared with WidgetPalette and not with fixed numbers, so the test follows a change of the
    // window colour.
    EXPECT_EQ(WidgetTest::pixel(&frame, 30, 20), WidgetPalette::window(-7));
    // The antialiased black outline darkens the left edge.
    EXPECT_LT(WidgetTest::pixel(&frame, 0, 20).lightness(), WidgetPalette::window(-7).lightness());
    // Row 39 is the last of 40. The bottom edge has a shade of its own instead of the dark outline
    // found on the left.
    EXPECT_EQ(WidgetTest::pixel(&frame, 30, 39), WidgetPalette::window(18));
}

TEST(WidgetContainers, ButtonGroupChecksKnownIdsOnly)
{
    QWidget host;
    ButtonGroup group(&host);
    auto* a = new RadioButton(QStringLiteral("a"), &host);
    auto* b = new RadioButton(QStringLiteral("b"), &host);
    // The ids differ from the positions 0 and 1, so treating an id as an index would not pass.
    group.addButton(a, 3);
    group.addButton(b, 7);
    group.setValue(7);
    EXPECT_TRUE(b->isChecked());
    // An unknown id is ignored: it neither checks a button nor clears the current one.
    group.setValue(42);
    EXPECT_TRUE(b->isChecked());
    EXPECT_FALSE(a->isChecked());
}

TEST(WidgetContainers, SplitterHandleMovesOnlyWhileHeld)
{
    Splitter splitter;
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    splitter.resize(300, 100);
    splitter.setSizes({150, 150});
    ASSERT_TRUE(WidgetTest::showAndWait(&splitter));
    // The cast succeeds only if the splitter creates its own kind of handle, the one that has the
    // pressed and released signals.
    auto* handle = qobject_cast<SplitterHandle*>(splitter.handle(1));
    ASSERT_NE(handle, nullptr);
    QSignalSpy pressed(handle, &SplitterHandle::handlePressed);
    QSignalSpy released(handle, &SplitterHandle::handleReleased);
    // Read back after showing, because the handle takes its share of the 300 pixels and the sizes
    // need not stay at 150 each.
    const QList<int> before = splitter.sizes();
    const QPoint mid(handle->width() / 2, handle->height() / 2);
    // A tracked move without a button leaves the split alone.
    WidgetTest::sendMove(handle, mid + QPoint(40, 0), Qt::NoButton);
    EXPECT_EQ(splitter.sizes(), before);
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, mid);
    WidgetTest::sendMove(handle, mid + QPoint(40, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, mid + QPoint(40, 0));
    // Only the direction is checked; the exact size depends on the handle and on the layout.
    EXPECT_GT(splitter.sizes().at(0), before.at(0));
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(released.count(), 1);
}

TEST(WidgetContainers, SplitterHandleCursorFollowsItsContents)
{
    for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
        Splitter splitter;
        splitter.setOrientation(o);
        splitter.addWidget(new QWidget);
        splitter.addWidget(new QWidget);
        splitter.resize(200, 200);
        ASSERT_TRUE(WidgetTest::showAndWait(&splitter));
        QSplitterHandle* handle = splitter.handle(1);
        QEvent enter(QEvent::Enter);
        // The cursor is chosen when the pointer enters, so the event is sent by hand and the test
        // does not depend on where the real pointer is.
        QApplication::sendEvent(handle, &enter);
        EXPECT_EQ(handle->cursor().shape(), o == Qt::Vertical ? Qt::SplitVCursor : Qt::SplitHCursor);
        // Owners that put buttons on the handle get the arrow.
        new QWidget(handle);
        // Adding the child does not change the cursor by itself; it takes another entry for the
        // handle to look at its contents again.
        QApplication::sendEvent(handle, &enter);
        EXPECT_EQ(handle->cursor().shape(), Qt::ArrowCursor);
    }
}

TEST(WidgetContainers, SelectedTabIsALighterBlock)
{
    TabWidget w;
    w.addTab(new QWidget, QStringLiteral("ONE"));
    w.addTab(new QWidget, QStringLiteral("TWO"));
    w.resize(300, 100);
    ASSERT_TRUE(WidgetTest::showAndWait(&w));
    QTabBar* bar = w.tabBar();
    // Grabs the bar anew on each call, so it sees the selection as it is at that moment.
    auto lightnessAt = [&](int tab) {
        const QRect r = bar->tabRect(tab);
        // Left of the centred text, inside the rounded block.
        return bar->grab().toImage().pixelColor(r.x() + 10, r.height() - 6).lightness();
    };
    // The tab added first is selected from the start.
    const int selected = lightnessAt(0);
    EXPECT_GT(selected, lightnessAt(1));
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
    EXPECT_EQ(w.currentIndex(), 1);
    // The comparison turns round after the click, so the lighter block follows the selection and
    // not the position of the tab.
    EXPECT_GT(lightnessAt(1), lightnessAt(0));
}

} // namespace
