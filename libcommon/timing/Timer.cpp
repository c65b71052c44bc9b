/*
 * Keeps two timestamps from a replaceable clock and returns their difference, with every reading
 * going through getElapsedTimeInMicroSec(). Until stop() the end is refreshed at each reading;
 * afterwards a reading leaves it alone.
 */
#include "libcommon/timing/Timer.h"

#include "libcommon/timing/MonotonicClock.h"

Timer::Timer()
    : clock(&MonotonicClock::system())
{
}

// Stamps already taken are kept, so a change of clock between start() and stop() mixes two time
// bases.
void Timer::setClock(const MonotonicClock* c)
{
    clock = c ? c : &MonotonicClock::system();
}

timeval Timer::now() const
{
    const qint64 us = clock->nowMicros();
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(us / 1000000);
    tv.tv_usec = static_cast<suseconds_t>(us % 1000000);
    return tv;
}

void Timer::start()
{
    timerStopped = 0;
    startStamp = now();
}

void Timer::stop()
{
    timerStopped = 1;
    endStamp = now();
}

double Timer::getElapsedTimeInMicroSec()
{
    if (!timerStopped)
        endStamp = now();
    startMicros = startStamp.tv_sec * 1000000.0 + startStamp.tv_usec;
    endMicros = endStamp.tv_sec * 1000000.0 + endStamp.tv_usec;
    return endMicros - startMicros;
}

double Timer::getElapsedTimeInMilliSec()
{
    return getElapsedTimeInMicroSec() * 0.001;
}

double Timer::getElapsedTimeInSec()
{
    return getElapsedTimeInMicroSec() * 0.000001;
}

double Timer::getElapsedTime()
{
    return getElapsedTimeInSec();
}
