#pragma once
// A count-down or count-up clock in milliseconds, read by polling, that tells its client when a
// count-down has run out. Used on the thread that paints the clock; stopped() is called there,
// from inside getTime().

#include <QtGlobal>

class MonotonicClock;

class TimerCallback {
public:
    virtual void stopped() = 0;

protected:
    ~TimerCallback() = default;
};

class SimpleTimer {
public:
    enum TimerType : int { CountDown = 0, CountUp = 1 };

    SimpleTimer(TimerCallback* callback, SimpleTimer::TimerType type, long long durationMs);

    // Runs from now on; the value stays, so a start after a pause continues where it left off.
    void start();
    // Folds the time run since the start into the value and stops.
    void pause();
    // Keeps a running timer running; a stopped one starts as with start().
    void resume();
    // Count-up to 0, count-down to its duration; stopped.
    void reset();
    bool isRunning() const { return running; }
    void setDuration(int duration);
    // Milliseconds left (count-down) or run (count-up), never negative. A count-down that has
    // run out is reset to its duration, stops and calls stopped(); the reading is then 0.
    long long getTime();

    // Null restores the system clock. The clock must outlive the timer.
    void setClock(const MonotonicClock* clock);

private:
    qint64 sinceStart() const;

    bool running = false;
    qint64 durationMs;
    qint64 valueMs;
    qint64 lastElapsedMs = 0;
    qint64 startedAtMs = 0;
    bool started = false; // startedAtMs holds a start moment
    TimerType timerType;
    TimerCallback* callback;
    const MonotonicClock* clock;
};
