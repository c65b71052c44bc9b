#pragma once
// Counts the frame periods that passed between two ticks of the frame loop by a clock, so that
// what plays by the time moves on by the frames the engine could not render. A tick within
// half a period of its place counts as one period, and every tick counts at least one; the
// count never falls behind the clock (a tick that came early is made good by the next late
// one); a gap of more than a second counts as a second.
//
// Threads: the processing thread only.

#include <QtGlobal>

class MonotonicClock;

class FramePace {
public:
    // The clock to read; null reads the system's.
    void setClock(const MonotonicClock* clock) { m_clock = clock; }
    // Forgets the ticks counted so far: the next tick is one period.
    void restart() { m_started = false; }
    // The periods at rate since the tick before, at least 1; a new rate starts afresh.
    int tick(double rate);

private:
    const MonotonicClock* m_clock = nullptr;
    bool m_started = false;
    double m_rate = 0.0;
    qint64 m_origin = 0; // microseconds
    qint64 m_counted = 0;
};
