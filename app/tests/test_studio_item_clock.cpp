// The clock page of the Property group worked with the mouse on a clock of a saved document:
// switching to a countdown shows its rows and patterns and records kind and pattern as one
// step, the timer's Start, Pause and Stop and the duration record none, a value the clock
// already has records nothing, and the gear button shows the format help.
#include "app/studio/itempages/ClockProperty.h"
#include "app/studio/itempages/TimeFormatDialog.h"
#include "app/tests/ItemPageFixture.h"
#include "libkinetstudio/media/ClockEditor.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/small/FontComboBox.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QPlainTextEdit>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

namespace {

// The tests turn the page's own widgets and then read three things back: the clock's values, which
// rows are visible, and the position of the undo history. Each one fetches the clock "Wall" and
// chooses it before touching the page, because the page edits the chosen object. The history
// position is read after any preparing change, so only the actions under test are counted against
// it.
class ClockPage : public ItemPageStudio<ClockProperty> {
protected:
    // The tests lean on these start values: type 0, the pattern "hh:mm:ss" and the font family are
    // compared with what the page later shows, restores or sends again.
    QString documentScript() const override
    {
        return "new\n"
               "create Clock - Wall {\"displayType\":true,\"position\":[300,300],\"clockType\":0,"
               "\"formatType\":\"hh:mm:ss\",\"fontFamily\":\"Liberation Sans\",\"fontSize\":80}\n";
    }
    // The patterns are read in list order, so comparing with a fixed list also catches a wrong
    // order or entries left over from the previous clock type.
    QStringList formats() const
    {
        QStringList items;
        for (int i = 0; i < page->formatType->count(); ++i)
            items << page->formatType->itemText(i);
        return items;
    }
};

} // namespace

TEST_F(ClockPage, ACountdownShowsItsRowsAndRecordsKindAndPatternAsOneStep)
{
    auto* clock = object<KStudio::ClockEditor>("Wall");
    choose(clock);
    EXPECT_FALSE(page->countdownContainer->isVisible());
    EXPECT_FALSE(page->playContainer->isVisible());
    EXPECT_EQ(page->formatType->currentText(), "hh:mm:ss");
    const int steps = undo()->position();
    // The countdown's list has no "hh:mm:ss", so choosing index 1 changes the type from 0 to 1 and
    // the pattern to "mm:ss" together. Two values change, yet the history may move by one only.
    page->clockType->setCurrentIndex(1);
    EXPECT_TRUE(page->countdownContainer->isVisible());
    EXPECT_TRUE(page->playContainer->isVisible());
    EXPECT_FALSE(page->finishAction->isVisible());
    EXPECT_EQ(formats(), QStringList({"mm:ss", "mm:ss.zzz"}));
    EXPECT_EQ(clock->clockType(), 1);
    EXPECT_EQ(clock->formatType(), "mm:ss");
    EXPECT_EQ(undo()->position(), steps + 1);
    EXPECT_EQ(undo()->getUndoString(), clock->name() + "'s clockType change");
    // A single undo has to bring both values back; a pattern recorded apart from the type would
    // leave one of them behind.
    undo()->undo();
    EXPECT_EQ(clock->clockType(), 0);
    EXPECT_EQ(clock->formatType(), "hh:mm:ss");

    // Index 2 differs from both 0 and 1, so the list reports a change whichever of the two it
    // shows after the undo.
    page->clockType->setCurrentIndex(2);
    EXPECT_FALSE(page->countdownContainer->isVisible());
    EXPECT_TRUE(page->playContainer->isVisible());
}

TEST_F(ClockPage, TheTimerAndTheDurationRecordNoStep)
{
    auto* clock = object<KStudio::ClockEditor>("Wall");
    choose(clock);
    page->clockType->setCurrentIndex(1);
    // Switching to the countdown is a step of its own, so the position is taken only after it.
    const int steps = undo()->position();
    page->duration->setTime(QTime(0, 2, 30));
    // The clock counts in milliseconds: 2 min 30 s is 150 s, hence 150000.
    EXPECT_EQ(clock->duration(), 150000);
    QTest::mouseClick(page->play, Qt::LeftButton);
    EXPECT_TRUE(clock->isRunning());
    QTest::mouseClick(page->play, Qt::LeftButton);
    EXPECT_FALSE(clock->isRunning()) << "unchecking Start pauses";
    // Start is a toggle: the first click ran the clock, the second paused it, and this third one
    // runs it again so that Stop meets a running clock and a checked button.
    QTest::mouseClick(page->play, Qt::LeftButton);
    QTest::mouseClick(page->stop, Qt::LeftButton);
    EXPECT_FALSE(page->play->isChecked());
    EXPECT_TRUE(clock->stop());
    EXPECT_FALSE(clock->isRunning());
    EXPECT_EQ(undo()->position(), steps);
}

TEST_F(ClockPage, AValueTheClockHasRecordsNothing)
{
    auto* clock = object<KStudio::ClockEditor>("Wall");
    choose(clock);
    // The clock takes a size behind the page's back; the box then sends that same size.
    clock->setFontSize(85);
    const int steps = undo()->position();
    page->fontSize->setValue(85.0);
    page->fontComboBox->setCurrentFont(QFont("Liberation Sans"));
    EXPECT_EQ(undo()->position(), steps);
    // A value the clock does not have, 90 against 85, shows that the same box still records.
    page->fontSize->setValue(90.0);
    EXPECT_EQ(clock->fontSize(), 90);
    EXPECT_EQ(undo()->position(), steps + 1);
    EXPECT_EQ(undo()->getUndoString(), clock->name() + "'s fontSize change");
}

TEST_F(ClockPage, TheGearShowsTheFormatHelpAndChangesNothing)
{
    auto* clock = object<KStudio::ClockEditor>("Wall");
    choose(clock);
    QString title;
    QString help;
    // The timer is set before the click because the click returns only once the modal dialog has
    // closed. The dialog's own event loop fires the timer, and the captured locals are still alive
    // then.
    QTimer::singleShot(200, [&] {
        auto* dialog = qobject_cast<TimeFormatDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        title = dialog->windowTitle();
        help = dialog->findChild<QPlainTextEdit*>("plainTextEdit")->toPlainText();
        // Closing the dialog here lets the waiting click return; without it the test would hang.
        dialog->reject();
    });
    const int steps = undo()->position();
    QTest::mouseClick(page->formatSetting, Qt::LeftButton);
    EXPECT_EQ(title, "Time Format");
    EXPECT_TRUE(help.startsWith("Expression\tOutput\n"));
    // The leading line break and the trailing tab tie each expression to the first column of a
    // row, so the same letters inside a description do not count.
    for (const char* expression : {"\ndddd\t", "\nzzz\t", "\nAP or A\t", "\nh:m:s ap\t"})
        EXPECT_TRUE(help.contains(expression)) << expression;
    EXPECT_EQ(undo()->position(), steps);
    EXPECT_EQ(clock->formatType(), "hh:mm:ss");
}
