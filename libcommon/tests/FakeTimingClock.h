#pragma once
// A clock for the timing tests: time moves only when a test (or a wait) moves it, so schedules
// are checked exactly and without sleeping.

#include "libcommon/timing/MonotonicClock.h"

#include <QMutex>
#include <QSemaphore>
#include <QTime>
#include <QWaitCondition>

#include <atomic>

class FakeTimingClock : public MonotonicClock {
public:
    explicit FakeTimingClock(qint64 startMs = 0) : micros(startMs * 1000) {}

    qint64 nowMicros() const override { return micros.load(); }
    void advanceMs(qint64 ms) { micros += ms * 1000; }
    void advanceMicros(qint64 us) { micros += us; }

    // A wait lets the requested time pass at once and reports a time-out. Once a wait would end
    // beyond parkAtMs, the waiting thread parks in a real wait instead (released in `parked`)
    // until a wake ends it, which is then reported as a wake.
    bool waitFor(QWaitCondition& condition, QMutex& mutex, qint64 ms) const override
    {
        const qint64 park = parkAtMs.load();
        if (park >= 0 && nowMs() + ms > park) {
            parked.release();
            condition.wait(&mutex);
            return true;
        }
        micros += ms * 1000;
        ++waits;
        return false;
    }

    QTime timeOfDay() const override { return QTime::fromMSecsSinceStartOfDay(dayMs.load()); }
    void setTimeOfDay(const QTime& t) { dayMs = t.msecsSinceStartOfDay(); }

    std::atomic<qint64> parkAtMs{-1};
    mutable QSemaphore parked;
    mutable std::atomic<int> waits{0};

private:
    mutable std::atomic<qint64> micros;
    std::atomic<int> dayMs{0};
};
