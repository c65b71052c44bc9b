#pragma once
// Elapsed time between a start and a stop (or now), in micro-, milli- or whole seconds. A new
// timer counts as running from a start of zero. No thread, no allocation, one clock read per
// reading.

#include <sys/time.h>

class MonotonicClock;

class Timer {
public:
    Timer();

    void start();
    void stop();
    // While running each reading first takes the current time as the end.
    double getElapsedTimeInMicroSec();
    double getElapsedTimeInMilliSec();
    double getElapsedTimeInSec();
    double getElapsedTime(); // seconds

    // Null restores the system clock. The clock must outlive the timer.
    void setClock(const MonotonicClock* clock);

private:
    timeval now() const;

    double startMicros = 0.0;
    double endMicros = 0.0;
    int timerStopped = 0;
    timeval startStamp{};
    timeval endStamp{};
    const MonotonicClock* clock;
};
