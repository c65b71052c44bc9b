#include "libcommon/tests/FakeTimingClock.h"
#include "libcommon/timing/StopWatch.h"

#include <QEventLoop>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Watched {
    FakeTimingClock clock{123456};
    StopWatch watch;
    QStringList emitted;

    explicit Watched(StopWatch::TimeFormat format) : watch(format, nullptr)
    {
        watch.setClock(&clock);
        QObject::connect(&watch, &StopWatch::timeString, [this](const QString& t) { emitted << t; });
    }
};

// Runs the event loop until `done` or a generous bound.
template <typename Pred>
bool spinUntil(Pred done, int boundMs = 10000)
{
    QEventLoop loop;
    QTimer poll, bound;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(5);
    bound.setSingleShot(true);
    bound.start(boundMs);
    if (!done())
        loop.exec();
    return done();
}

} // namespace

TEST(StopWatch, TextsOfTheRunningTime)
{
    struct Case {
        StopWatch::TimeFormat format;
        qint64 elapsedMs;
        const char* text;
    };
    const Case cases[] = {
        {StopWatch::DayHourMinSec, 0, "00:00:00:00"},
        {StopWatch::DayHourMinSec, 999, "00:00:00:00"},
        {StopWatch::DayHourMinSec, 90061000, "01:01:01:01"},
        {StopWatch::HourMinSec, 90061000, "01:01:01"},
        {StopWatch::HourMinSec, 25 * 3600000LL, "01:00:00"}, // starts again after a day
        {StopWatch::ElapsedHourMinSec, 41000, "00:00:41"},
        {StopWatch::ElapsedHourMinSec, 90061000, "25:01:01"}, // the hours count on
        {StopWatch::ElapsedHourMinSec, 100 * 3600000LL + 59000, "100:00:59"},
        {StopWatch::DayHourMinSec, 25 * 3600000LL, "01:01:00:00"},
        {StopWatch::DayHourMinSec, 123 * 86400000LL + 59000, "123:00:00:59"},
        {static_cast<StopWatch::TimeFormat>(7), 5000, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Watched w(c.format);
        w.watch.start(false, true);
        w.clock.advanceMs(c.elapsedMs);
        EXPECT_EQ(w.watch.toTimeString(), QString::fromLatin1(c.text));
        w.watch.updateStopWatch();
        // The last text starts empty: an empty text is never emitted.
        EXPECT_EQ(w.emitted, *c.text ? QStringList{QString::fromLatin1(c.text)} : QStringList{});
    }
}

TEST(StopWatch, OwnerDrivenTicksEmitOncePerSecond)
{
    Watched w(StopWatch::DayHourMinSec);
    w.watch.start(false, true);
    EXPECT_FALSE(w.watch.isActive()); // the owner drives it
    w.watch.updateStopWatch();
    w.watch.updateStopWatch(); // same second: nothing
    EXPECT_EQ(w.emitted, QStringList{QStringLiteral("00:00:00:00")});
    for (int tick = 0; tick < 106; ++tick) { // 33 ms ticks for 3.5 s
        w.clock.advanceMs(33);
        w.watch.updateStopWatch();
    }
    EXPECT_EQ(w.emitted, (QStringList{QStringLiteral("00:00:00:00"), QStringLiteral("00:00:00:01"),
                                      QStringLiteral("00:00:00:02"), QStringLiteral("00:00:00:03")}));

    // Stopped: updates change nothing; started again: counts from the new start.
    w.watch.stop();
    w.clock.advanceMs(5000);
    w.watch.updateStopWatch();
    EXPECT_EQ(w.emitted.size(), 4);
    w.watch.start(false, true);
    w.clock.advanceMs(1200);
    w.watch.updateStopWatch();
    EXPECT_EQ(w.emitted.last(), QStringLiteral("00:00:00:01"));

    // Started for a run that began 2.5 s before: counts from that moment; one after now is now.
    const qint64 began = w.clock.nowMs() - 2500;
    w.watch.start(false, true, began);
    EXPECT_EQ(w.watch.toTimeString(), QStringLiteral("00:00:00:02"));
    w.clock.advanceMs(600);
    EXPECT_EQ(w.watch.toTimeString(), QStringLiteral("00:00:00:03"));
    w.watch.start(false, true, w.clock.nowMs() + 5000);
    EXPECT_EQ(w.watch.toTimeString(), QStringLiteral("00:00:00:00"));
}

TEST(StopWatch, TimeOfDayMode)
{
    Watched w(StopWatch::HourMinSec);
    w.clock.setTimeOfDay(QTime(12, 34, 56, 100));
    w.watch.updatCurrentTime(); // not running: nothing
    EXPECT_TRUE(w.emitted.isEmpty());
    w.watch.start(false, false);
    w.watch.updatCurrentTime();
    w.clock.setTimeOfDay(QTime(12, 34, 56, 900));
    w.watch.updatCurrentTime();
    w.clock.setTimeOfDay(QTime(12, 34, 57, 0));
    w.watch.updatCurrentTime();
    EXPECT_EQ(w.emitted, (QStringList{QStringLiteral("12:34:56"), QStringLiteral("12:34:57")}));

    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"))
                    .match(StopWatch::currentTime())
                    .hasMatch());
}

TEST(StopWatch, SelfTickingModes)
{
    struct Case {
        const char* name;
        bool stopWatchMode;
        const char* first;
    };
    const Case cases[] = {{"running time", true, "00:00:00"}, {"time of day", false, "08:15:00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Watched w(StopWatch::HourMinSec);
        w.clock.setTimeOfDay(QTime(8, 15, 0));
        // Started in the other mode first: only one mode stays connected.
        w.watch.start(true, !c.stopWatchMode);
        w.watch.start(true, c.stopWatchMode);
        EXPECT_TRUE(w.watch.isActive());
        EXPECT_EQ(w.watch.interval(), 100);
        ASSERT_TRUE(spinUntil([&] { return !w.emitted.isEmpty(); }));
        EXPECT_EQ(w.emitted, QStringList{QString::fromLatin1(c.first)});
        w.watch.stop();
        EXPECT_FALSE(w.watch.isActive());
    }
}

TEST(StopWatch, DescriptiveDurations)
{
    struct Case {
        unsigned long long ms;
        unsigned char parts;
        const char* separator;
        bool allUnitWords;
        const char* text;
    };
    const Case cases[] = {
        {3723000, 3, ":", false, "1:02:03"},
        {3723000, 2, ":", false, "1:02"},
        {90061000, 4, " ", true, "1 days 01 01 01"},
        {90061000, 1, " ", true, "1 days"},
        {40000000000ULL, 2, " ", true, "1 years 03 months"},
        {40000000000ULL, 2, " ", false, "1 03 months"},
        {500, 3, ":", false, "0"},
        {3723000, 0, ":", false, "0"},
        {86400000, 3, ":", false, "1:00:00"}, // counts of 0 are taken once a unit fits
        {86400000, 3, " ", true, "1 days 00 00"},
        {59999, 6, ":", true, "59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StopWatch::timeToDescriptiveString(c.ms, c.parts, QString::fromLatin1(c.separator),
                                                     c.allUnitWords),
                  QString::fromLatin1(c.text));
    }
}

TEST(StopWatch, DescriptiveDurationsWithOwnUnits)
{
    QList<QPair<QString, unsigned int>> units{{QStringLiteral("%1 h"), 3600}, {QStringLiteral("%1 m"), 60},
                                              {QStringLiteral("%1 s"), 1}};
    EXPECT_EQ(StopWatch::timeToDescriptiveString(units, 3723000, 3, QStringLiteral(", "), true),
              QStringLiteral("1 h, 02 m, 03 s"));
    EXPECT_EQ(StopWatch::timeToDescriptiveString(units, 999, 3, QStringLiteral(", "), true),
              QStringLiteral("0 s"));

    QList<QPair<QString, unsigned int>> withZero{{QStringLiteral("%1 never"), 0}, {QStringLiteral("%1 s"), 1}};
    EXPECT_EQ(StopWatch::timeToDescriptiveString(withZero, 5000, 2, QStringLiteral(" "), true),
              QStringLiteral("5 s"));
    QList<QPair<QString, unsigned int>> none;
    EXPECT_EQ(StopWatch::timeToDescriptiveString(none, 5000, 2, QStringLiteral(" "), true), QString());
}
