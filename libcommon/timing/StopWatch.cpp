/*
 * Formats elapsed time or the time of day and emits the text when it changes. start fixes the
 * start moment and, if asked, runs the underlying QTimer, which calls one of the two update
 * methods every 100 ms. Both updates go through publish, which drops a repeated text. The
 * timeToDescriptiveString overloads use none of this state: they split a given duration into
 * units.
 */
#include "libcommon/timing/StopWatch.h"

#include "libcommon/timing/MonotonicClock.h"

#include <QDebug>
#include <QTime>

#include <algorithm>

namespace {

using UnitList = QList<QPair<QString, unsigned int>>;

UnitList& defaultUnits()
{
    // Lengths are in seconds and must run from largest to smallest, because the splitting loop
    // takes each unit out of what the larger ones left. A year counts as 365 days and a month as
    // 30.
    static UnitList units{
        {QStringLiteral("%1 years"), 31536000u}, {QStringLiteral("%1 months"), 2592000u},
        {QStringLiteral("%1 days"), 86400u},     {QStringLiteral("%1"), 3600u},
        {QStringLiteral("%1"), 60u},             {QStringLiteral("%1"), 1u},
    };
    return units;
}

QString two(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

StopWatch::StopWatch(StopWatch::TimeFormat format, QObject* parent)
    : QTimer(parent)
    , timeFormat(format)
    , clock(&MonotonicClock::system())
{
}

void StopWatch::setClock(const MonotonicClock* c)
{
    clock = c ? c : &MonotonicClock::system();
}

void StopWatch::start(bool useTimer, bool stopWatchMode, qint64 sinceMs)
{
    if (useTimer) {
        // One connection at a time, also when started again in the other mode.
        disconnect(this, &QTimer::timeout, this, &StopWatch::updateStopWatch);
        disconnect(this, &QTimer::timeout, this, &StopWatch::updatCurrentTime);
        setInterval(100);
        if (stopWatchMode)
            connect(this, &QTimer::timeout, this, &StopWatch::updateStopWatch);
        else
            connect(this, &QTimer::timeout, this, &StopWatch::updatCurrentTime);
        QTimer::start();
    }
    const qint64 now = clock->nowMs();
    // A start moment later than now is pulled back to now, so the elapsed time does not begin
    // negative; a negative sinceMs means starting now.
    startMomentMs = sinceMs >= 0 ? std::min(sinceMs, now) : now;
    started = true;
    running = true;
}

void StopWatch::stop()
{
    // Clearing the flag also silences updates that do not come from the QTimer.
    running = false;
    QTimer::stop();
}

QString StopWatch::toTimeString()
{
    elapsedMs = started ? clock->nowMs() - startMomentMs : 0;
    // Whole days are cut off here, so hours wrap at 24. For 90061000 ms the formats give
    // 01:01:01:01 with days, 01:01:01 without, and 25:01:01 for ElapsedHourMinSec, which takes its
    // hours from the full time.
    const qint64 s = (elapsedMs / 1000) % 86400;
    const qint64 hours = s / 3600;
    const qint64 minutes = (s % 3600) / 60;
    const qint64 seconds = s % 60;
    const qint64 days = elapsedMs / 86400000;
    switch (timeFormat) {
    case DayHourMinSec:
        return QStringLiteral("%1:%2:%3:%4").arg(two(days), two(hours), two(minutes), two(seconds));
    case HourMinSec:
        return QStringLiteral("%1:%2:%3").arg(two(hours), two(minutes), two(seconds));
    case ElapsedHourMinSec:
        return QStringLiteral("%1:%2:%3").arg(two(elapsedMs / 3600000), two(minutes), two(seconds));
    }
    return QString();
}

QString StopWatch::currentTime()
{
    return MonotonicClock::system().timeOfDay().toString(QStringLiteral("hh:mm:ss"));
}

void StopWatch::publish(const QString& text)
{
    if (text == lastText)
        return;
    lastText = text;
    emit timeString(text);
}

void StopWatch::updateStopWatch()
{
    if (!running)
        return;
    // The text turns once a second: between the turns nothing is built (the display tick calls
    // this 30 times a second).
    const qint64 now = started ? clock->nowMs() - startMomentMs : 0;
    // elapsedMs still holds the previous reading: 1200 followed by 1900 is the same second and
    // builds nothing, while 2000 publishes. An empty lastText lets the first text through at
    // second 0.
    if (!lastText.isEmpty() && now / 1000 == elapsedMs / 1000) {
        elapsedMs = now;
        return;
    }
    publish(toTimeString());
}

void StopWatch::updatCurrentTime()
{
    if (running)
        publish(clock->timeOfDay().toString(QStringLiteral("hh:mm:ss")));
}

QString StopWatch::timeToDescriptiveString(unsigned long long ms, unsigned char maxParts,
                                           QString separator, bool allUnitWords)
{
    return timeToDescriptiveString(defaultUnits(), ms, maxParts, separator, allUnitWords);
}

QString StopWatch::timeToDescriptiveString(QList<QPair<QString, unsigned int>>& units,
                                           unsigned long long ms, unsigned char maxParts,
                                           QString separator, bool allUnitWords)
{
    if (units.isEmpty())
        return QString();
    // The result when no unit fits, as for a duration under one second, or when maxParts is 0: the
    // last unit's text with a count of 0. The first unit that fits clears it.
    QString result = units.last().first.arg(0, 0, 10, QLatin1Char(' '));
    unsigned long long a = ms / 1000;

    struct Part {
        QString text;
        unsigned long long count;
    };
    QList<Part> parts;
    bool fits = false;
    for (const auto& unit : units) {
        if (maxParts == 0)
            break;
        if (unit.second == 0) {
            qWarning("StopWatch: a duration unit of 0 seconds is skipped");
            continue;
        }
        // Units too large for the duration are skipped only until one fits. After that a count of
        // 0 is kept, so 3600 s with a colon separator reads 1:00:00 and not 1.
        if (!fits && unit.second > a)
            continue;
        if (!fits) {
            fits = true;
            result.clear();
        }
        const unsigned long long count = a / unit.second;
        a -= count * unit.second;
        parts.append({unit.first, count});
        // Once the parts are used up the rest is dropped, not rounded: 90061 s in two parts is 1
        // day and 1 hour, without the last 61 s.
        --maxParts;
    }
    for (int i = 0; i < parts.size(); ++i) {
        const bool last = i == parts.size() - 1;
        // Without allUnitWords the inner parts are bare numbers and the last alone keeps its
        // unit's text. The first number is not padded and later ones get two digits: 90061 s with
        // all words and a space separator gives "1 days 01 01 01".
        const QString piece = (allUnitWords || last) ? parts[i].text : QStringLiteral("%1");
        result += piece.arg(parts[i].count, i == 0 ? 1 : 2, 10, QLatin1Char('0'));
        if (!last)
            result += separator;
    }
    return result;
}
