#pragma once
// Counts the frame periods that passed between two ticks of the frame loop by a clock, so that
// what plays by the time moves on by the frames the engine could not render. A tick within
// half a period of its place counts as one period, and every tick counts at least one; the
// count never falls behind the clock (a tick that came early is made good by the next late
// one), however long the gap: a stall of the frame loop (a starved machine) is time the
// program's outputs went on showing, so a take or a fade skips its frames rather than stand
// still while the clock runs. After a start the periods count from the moment the first frame
// has been drawn: what that frame took (after a load, the new sources' first pictures and the
// rebuilt frame-buffers) is no time that passed on the program; a pause in drawing is ended by
// a restart, and the tick after it is one period.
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
    // The frame of the last tick has been drawn; after a start the count begins here.
    void drawn();
    // The clock's time of the last tick, in microseconds.
    qint64 tickedAt() const { return m_tickedAt; }

private:
    const MonotonicClock* m_clock = nullptr;
    bool m_started = false;
    bool m_first = false; // the last tick started the count
    double m_rate = 0.0;
    qint64 m_origin = 0; // microseconds
    qint64 m_counted = 0;
    qint64 m_tickedAt = 0;
};
