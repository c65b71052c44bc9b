#pragma once
// The text of a clock layer and the timer behind it: the time of day, a countdown or a
// stopwatch, formatted with a Qt time format. The time comes from a MonotonicClock (the
// system's unless a test or benchmark gives its own), which also answers the time of day.
//
// A stopwatch is a duration, not a time of day: from 24 hours on its hours keep counting
// ("25:00:00") instead of the text going blank.
//
// Threads: text() on the thread that paints the clock, the other operations on the
// user-interface thread; a recursive lock guards the timer, so the countdown's end (told to
// the callback from inside text()) may call back into the face.

#include "libcommon/timing/SimpleTimer.h"

#include <QDateTime>
#include <QRecursiveMutex>
#include <QString>

#include <memory>

class MonotonicClock;

namespace KStudio {

class ClockFace {
public:
    enum Type { TimeOfDay = 0, Countdown = 1, Stopwatch = 2 };

    explicit ClockFace(TimerCallback* callback);
    ~ClockFace();
    ClockFace(const ClockFace&) = delete;
    ClockFace& operator=(const ClockFace&) = delete;

    // Null restores the system clock. The clock must outlive the face.
    void setClock(const MonotonicClock* clock);

    // Countdown: a new stopped timer of durationMs; stopwatch: a new stopped one at 0; other
    // types keep the timer they have.
    void rebuild(int type, int durationMs);
    void setDuration(int ms);
    // A countdown back to its length, a stopwatch to 0; stopped.
    void reset();
    // True starts (or keeps running), false pauses.
    void play(bool on);
    bool isRunning() const;
    // Milliseconds on the timer (left of a countdown, run by a stopwatch), never below 0.
    qint64 timerValue();

    // The text for this moment: the time of day for type 0, the timer for types 1 and 2 (a
    // countdown that has run out is reset and tells the callback here), empty otherwise.
    QString text(int type, const QString& format);

    // A timer value as a text of the format: below 24 hours exactly as a time of day of that
    // many milliseconds; from 24 hours on the hours are the whole hours counted (and shown
    // before the rest when the format has no hours).
    static QString durationText(qint64 ms, const QString& format);

private:
    TimerCallback* m_callback;
    const MonotonicClock* m_clock = nullptr;
    mutable QRecursiveMutex m_mutex;
    std::unique_ptr<SimpleTimer> m_timer;
};

} // namespace KStudio
