/*
 * Keeps a stored value and the moment of the latest start; a running timer reads as the value plus
 * (count-up) or minus (count-down) the time since that moment. pause folds this time into the
 * value, so a later start continues from there. The end of a count-down is noticed inside getTime
 * alone, so the client hears of it at the next poll.
 */
#include "libcommon/timing/SimpleTimer.h"

#include "libcommon/timing/MonotonicClock.h"

#include <algorithm>

SimpleTimer::SimpleTimer(TimerCallback* client, SimpleTimer::TimerType type, long long duration)
    : durationMs(duration)
    , valueMs(duration)
    , timerType(type)
    , callback(client)
    , clock(&MonotonicClock::system())
{
}

void SimpleTimer::setClock(const MonotonicClock* c)
{
    clock = c ? c : &MonotonicClock::system();
}

qint64 SimpleTimer::sinceStart() const
{
    return started ? clock->nowMs() - startedAtMs : 0;
}

void SimpleTimer::start()
{
    startedAtMs = clock->nowMs();
    started = true;
    lastElapsedMs = 0;
    running = true;
}

void SimpleTimer::pause()
{
    if (running) {
        // Measured here, not taken from the last reading, which may be old or from before the
        // latest start.
        lastElapsedMs = sinceStart();
        // A count-down of 10000 ms paused after 3000 holds 7000; started again, it reads 5000
        // after 2000 ms more.
        if (timerType == CountUp)
            valueMs += lastElapsedMs;
        else if (timerType == CountDown)
            valueMs -= lastElapsedMs;
        lastElapsedMs = 0;
    }
    running = false;
}

void SimpleTimer::resume()
{
    // Calling start on a running timer would move the start moment and drop the time not yet
    // folded into the value.
    if (!running)
        start();
}

void SimpleTimer::reset()
{
    valueMs = timerType == CountUp ? 0 : durationMs;
    lastElapsedMs = 0;
    running = false;
}

void SimpleTimer::setDuration(int duration)
{
    // The start moment is left alone, so on a running count-down the time already run counts
    // against the new duration.
    durationMs = duration;
    valueMs = duration;
}

long long SimpleTimer::getTime()
{
    qint64 remaining;
    if (running) {
        lastElapsedMs = sinceStart();
        if (timerType == CountUp)
            return std::max<qint64>(0, valueMs + lastElapsedMs);
        if (timerType != CountDown)
            return 0;
        remaining = valueMs - lastElapsedMs;
    } else {
        if (timerType != CountDown)
            return std::max<qint64>(0, valueMs);
        remaining = valueMs;
    }
    // A count-down paused past its end also arrives here, with a negative value. The state is
    // reset before the callback, so stopped() finds a stopped timer at full duration and can start
    // it again.
    if (remaining <= 0) {
        valueMs = durationMs;
        lastElapsedMs = 0;
        running = false;
        if (callback)
            callback->stopped();
        return 0;
    }
    return remaining;
}
