#pragma once
// The time source of the timing classes (pulse timer, timers, rate meters, count-downs, stop
// watch). Schedules run on a monotonic clock so that a step of the wall clock (NTP, a user
// changing the time) neither stretches nor resynchronises them. Tests and benchmarks substitute
// their own clock to check schedules exactly; the system clock is the default everywhere.

#include <QtGlobal>

class QMutex;
class QTime;
class QWaitCondition;

class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;

    // Microseconds on a clock that never goes back; its origin is arbitrary.
    virtual qint64 nowMicros() const = 0;
    qint64 nowMs() const { return nowMicros() / 1000; }

    // Waits on `condition` for at most `ms` milliseconds; `mutex` is locked by the caller and
    // is locked again on return. True when a wake ended the wait, false at the time-out.
    virtual bool waitFor(QWaitCondition& condition, QMutex& mutex, qint64 ms) const;

    // The local time of day, for texts that show the clock on the wall.
    virtual QTime timeOfDay() const;

    // CLOCK_MONOTONIC and real waits; lives as long as the library.
    static const MonotonicClock& system();
};
