// The live event dialog as the operator works it: the time lists, a new event's start at the
// next full hour (past midnight too), the end two hours on, the rows a provider asks for, and
// what accepting writes, in a time zone of its own.

#include "app/outputs/streaming/EventDialog.h"
#include "app/tests/ProviderTestSupport.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using apptest::RecordingView;

namespace {

// Sets the rows, categories and privacies of the base class directly, so a test picks the rows
// through the flags alone. Each pair is the text shown and the value stored: choosing "Music"
// stores "10". The first pair is what a new event gets when nothing is chosen.
class EventProvider : public Provider {
public:
    EventProvider(ViewInterface* view, unsigned flags)
        : Provider(view, QStringLiteral("Events"))
    {
        m_flags = ViewFlags(flags);
        m_categories = {{"Gaming", "20"}, {"Music", "10"}};
        m_privacies = {{"public", "public"}, {"private", "private"}, {"unlisted", "unlisted"}};
    }
};

// Every test runs in New York time (UTC-5 in December).
struct NewYork {
    // Switches the whole process to New York time for as long as the object lives. Tests declare
    // it first, so it is destroyed last and the dialogs never outlive the zone they were filled
    // in.
    NewYork()
    {
        const char* old = getenv("TZ");
        // Copied into a string at once, because the pointer from getenv may no longer be valid
        // after setenv.
        previous = old ? old : "";
        // Tells a variable that was unset from one set to an empty string; both leave previous
        // empty, yet they are restored differently.
        hadOne = old != nullptr;
        setenv("TZ", "America/New_York", 1);
        // Makes the C library read the changed variable; the destructor needs the same call after
        // putting the old value back.
        tzset();
    }
    ~NewYork()
    {
        if (hadOne)
            setenv("TZ", previous.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    std::string previous;
    bool hadOne = false;
};

// Returns a clock that stands still: the text is parsed once and the closure repeats that moment.
// The time is local, so the zone has to be set before this is called.
std::function<QDateTime()> at(const char* local)
{
    const QDateTime time = QDateTime::fromString(QString::fromLatin1(local), "yyyy-MM-dd hh:mm");
    return [time] { return time; };
}

// Tests that need fewer rows take bits away from this value, as the one without EventTime does.
const unsigned allRows = 0x7f000000;

} // namespace

TEST(EventDialog, NewEventStartsAtTheNextHour)
{
    NewYork zone;
    RecordingView view;
    EventProvider provider(&view, allRows);
    EventDialog dialog(nullptr);
    // 24 hours in half-hour steps make 48 entries, so index 1 is 00:30 and index 47 is 23:30.
    ASSERT_EQ(dialog.startTime->count(), 48);
    ASSERT_EQ(dialog.endTime->count(), 48);
    EXPECT_EQ(dialog.startTime->itemText(0), QStringLiteral("00:00"));
    EXPECT_EQ(dialog.startTime->itemText(1), QStringLiteral("00:30"));
    EXPECT_EQ(dialog.endTime->itemText(47), QStringLiteral("23:30"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Channel"));

    // The clock is set before prepare(), which proposes the start from it: 14:20 gives 15:00 on
    // the same day.
    dialog.setClock(at("2026-12-19 14:20"));
    dialog.prepare(&provider, nullptr, false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.startTime->currentText(), QStringLiteral("15:00"));
    EXPECT_EQ(dialog.startDateTime->date(), QDate(2026, 12, 19));
    EXPECT_FALSE(dialog.enableEndTime->isChecked());
    EXPECT_FALSE(dialog.endTime->isVisible());
    EXPECT_FALSE(dialog.labelEndTime->isVisible());
    EXPECT_EQ(dialog.title->text(), QStringLiteral("Untitled"));

    QPushButton* ok = dialog.buttonBox->button(QDialogButtonBox::Ok);
    EXPECT_TRUE(ok->isEnabled());
    // An empty title must disable OK, and a single character must enable it again. This also
    // leaves the title as "S" for the check after accepting.
    dialog.title->selectAll();
    QTest::keyClick(dialog.title, Qt::Key_Backspace);
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClicks(dialog.title, "S");
    EXPECT_TRUE(ok->isEnabled());

    dialog.streamtype->setCurrentIndex(1);
    EXPECT_EQ(dialog.streamtype->currentText(), QStringLiteral("CONTINOUS LIVE"));
    EXPECT_TRUE(dialog.fbinfo->isVisible());
    EXPECT_EQ(dialog.fbinfo->text(), QStringLiteral("unlimited live stream on Facebook"));
    // Going back to the first type has to clear the text as well as hide the label, so both are
    // checked.
    dialog.streamtype->setCurrentIndex(0);
    EXPECT_FALSE(dialog.fbinfo->isVisible());
    EXPECT_TRUE(dialog.fbinfo->text().isEmpty());

    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    // 15:00 in New York in December is 20:00 UTC. The stored form is UTC with milliseconds and a
    // trailing Z.
    EXPECT_EQ(dialog.channelDesc.startTime, QStringLiteral("2026-12-19T20:00:00.000Z"));
    // The end time box was never ticked, so no end is stored although the hidden list has entries.
    EXPECT_TRUE(dialog.channelDesc.endTime.isEmpty());
    EXPECT_EQ(dialog.channelDesc.title, QStringLiteral("S"));
    EXPECT_EQ(dialog.channelDesc.privacy, QStringLiteral("public"));
    EXPECT_EQ(dialog.channelDesc.category, QStringLiteral("20"));
    EXPECT_EQ(dialog.channelDesc.streamType, QStringLiteral("REGULAR"));
}

TEST(EventDialog, EndTwoHoursOnAndPastMidnight)
{
    NewYork zone;
    RecordingView view;
    EventProvider provider(&view, allRows);
    // now, start and end are local times as the operator sees them; the last two fields are the
    // same moments as stored in UTC.
    struct Case {
        const char* now;
        const char* start;
        QDate startDate;
        const char* end;
        QDate endDate;
        const char* utcStart;
        const char* utcEnd;
    };
    // The rows differ in where midnight falls. At 17:05 neither time crosses it. At 23:40 and
    // 23:10 the start already moves to the next day. At 21:30 the start stays at 22:00 and the end
    // alone moves on. The summer row also shows the offset following the date: 00:00 on 1 July is
    // 04:00 UTC, four hours on instead of five.
    const Case cases[] = {
        {"2026-12-19 17:05", "18:00", {2026, 12, 19}, "20:00", {2026, 12, 19}, "2026-12-19T23:00:00.000Z", "2026-12-20T01:00:00.000Z"},
        {"2026-12-19 23:40", "00:00", {2026, 12, 20}, "02:00", {2026, 12, 20}, "2026-12-20T05:00:00.000Z", "2026-12-20T07:00:00.000Z"},
        // Clocks far from the machine's own date: the dates follow the dialog's clock alone.
        {"2031-06-30 23:10", "00:00", {2031, 7, 1}, "02:00", {2031, 7, 1}, "2031-07-01T04:00:00.000Z", "2031-07-01T06:00:00.000Z"},
        {"2019-03-01 21:30", "22:00", {2019, 3, 1}, "00:00", {2019, 3, 2}, "2019-03-02T03:00:00.000Z", "2019-03-02T05:00:00.000Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        // A new dialog for each row, so no date or tick carries over from the one before.
        EventDialog dialog(nullptr);
        dialog.setClock(at(c.now));
        dialog.prepare(&provider, nullptr, false);
        dialog.show();
        EXPECT_EQ(dialog.startTime->currentText(), QString::fromLatin1(c.start));
        EXPECT_EQ(dialog.startDateTime->date(), c.startDate);
        // Clicks near the left edge, where the tick box is drawn. The middle of a wide check box
        // can lie beyond its label and take no click.
        QTest::mouseClick(dialog.enableEndTime, Qt::LeftButton, Qt::NoModifier, QPoint(6, dialog.enableEndTime->height() / 2));
        ASSERT_TRUE(dialog.enableEndTime->isChecked());
        EXPECT_TRUE(dialog.endTime->isVisible());
        EXPECT_EQ(dialog.endTime->currentText(), QString::fromLatin1(c.end));
        EXPECT_EQ(dialog.endDateTime->date(), c.endDate);
        dialog.accept();
        EXPECT_EQ(dialog.channelDesc.startTime, QString::fromLatin1(c.utcStart));
        EXPECT_EQ(dialog.channelDesc.endTime, QString::fromLatin1(c.utcEnd));
    }

    // 18:30 chosen, then "End Time": 20:30; 23:30 gives 01:30 of the next day.
    EventDialog dialog(nullptr);
    dialog.setClock(at("2026-12-19 10:00"));
    dialog.prepare(&provider, nullptr, false);
    dialog.startTime->setCurrentText("23:30");
    // The end is worked out when the box is ticked, from the start shown at that moment.
    // Unticking, changing the start to 18:30 and ticking again therefore gives 20:30, not the
    // 01:30 from the first time.
    dialog.enableEndTime->setChecked(true);
    EXPECT_EQ(dialog.endTime->currentText(), QStringLiteral("01:30"));
    EXPECT_EQ(dialog.endDateTime->date(), QDate(2026, 12, 20));
    dialog.enableEndTime->setChecked(false);
    dialog.startTime->setCurrentText("18:30");
    dialog.enableEndTime->setChecked(true);
    EXPECT_EQ(dialog.endTime->currentText(), QStringLiteral("20:30"));
    // Not an entry of the list, so this also shows that the field takes free text.
    dialog.startTime->setCurrentText("25:99");
    dialog.accept();
    EXPECT_TRUE(dialog.channelDesc.startTime.isEmpty()) << "a time that is no time is stored empty";
}

TEST(EventDialog, EditingKeepsWhatItDoesNotShow)
{
    NewYork zone;
    RecordingView view;
    ChannelDesc stored;
    stored.id = "b1";
    stored.title = "Show";
    stored.description = "About";
    stored.privacy = "unlisted";
    stored.category = "10";
    // The repeated tag is deliberate input for the equality check below: tidying the list to "a,b"
    // would count as a change.
    stored.tags = "a,b,a";
    // 01:30 UTC on the 24th is 20:30 on the 23rd in New York, so both date and hour differ between
    // what is stored and what is shown. The end is 90 minutes later, which tells a stored end from
    // the two-hour proposal.
    stored.startTime = "2026-12-24T01:30:00.000Z";
    stored.endTime = "2026-12-24T03:00:00.000Z";
    stored.liveChatId = "chat";

    EventProvider provider(&view, allRows);
    {
        EventDialog dialog(nullptr);
        dialog.prepare(&provider, &stored, true);
        dialog.show();
        EXPECT_EQ(dialog.startDateTime->date(), QDate(2026, 12, 23)) << "shown in local time";
        EXPECT_EQ(dialog.startTime->currentText(), QStringLiteral("20:30"));
        EXPECT_TRUE(dialog.enableEndTime->isChecked());
        EXPECT_TRUE(dialog.endTime->isVisible());
        EXPECT_EQ(dialog.endTime->currentText(), QStringLiteral("22:00"));
        EXPECT_EQ(dialog.privacy->currentText(), QStringLiteral("unlisted"));
        EXPECT_EQ(dialog.category->currentText(), QStringLiteral("Music"));
        EXPECT_EQ(dialog.decription->toPlainText(), QStringLiteral("About"));
        dialog.accept();
        // Covers the way from UTC to local time and back, and also fields without a row in the
        // dialog, such as id and liveChatId, which have to be carried over from the stored event.
        EXPECT_TRUE(dialog.channelDesc == stored) << "nothing changed, equal to what was stored";
        dialog.enableEndTime->setChecked(false);
        // The same dialog is accepted a second time: accept() writes the record anew from the
        // controls, so the cleared tick removes the end stored by the first call.
        dialog.accept();
        EXPECT_TRUE(dialog.channelDesc.endTime.isEmpty());
        EXPECT_EQ(dialog.channelDesc.liveChatId, QStringLiteral("chat"));
    }
    // The default event, and a provider without the time row: the times stay as stored.
    ChannelDesc permanent = stored;
    permanent.isDefault = true;
    // Takes the EventTime bit away and leaves the other rows as they were.
    EventProvider noTime(&view, allRows & ~unsigned(EventTime));
    struct Case {
        Provider* provider;
        const ChannelDesc* desc;
    };
    // Two separate reasons for hiding the times: a default event with a provider that has the time
    // row, and an ordinary event with a provider that lacks it.
    for (const Case& c : {Case{&provider, &permanent}, Case{&noTime, &stored}}) {
        EventDialog dialog(nullptr);
        dialog.prepare(c.provider, c.desc, true);
        dialog.show();
        EXPECT_FALSE(dialog.timeContainer->isVisible());
        // Changes the hidden list on purpose. If accept() read the controls regardless of the row
        // being shown, 01:00 would replace the stored start.
        dialog.startTime->setCurrentText("01:00");
        dialog.accept();
        EXPECT_EQ(dialog.channelDesc.startTime, stored.startTime);
        EXPECT_EQ(dialog.channelDesc.endTime, stored.endTime);
    }
    // The YouTube rows: no stream type.
    EventProvider youtube(&view, 0x3f3f07a5);
    EventDialog dialog(nullptr);
    dialog.prepare(&youtube, nullptr, false);
    dialog.show();
    EXPECT_FALSE(dialog.streamTypeContainer->isVisible());
    EXPECT_TRUE(dialog.cartegoryContainer->isVisible());
    EXPECT_TRUE(dialog.tagContainer->isVisible());
}
