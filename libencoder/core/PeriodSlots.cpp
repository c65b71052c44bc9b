#include "libencoder/core/PeriodSlots.h"

#include <algorithm>
#include <cmath>

namespace {

// A tick this much of a period before where its period's ticks were known to begin still goes
// into that period (the processing thread's wake varies a little); one that comes earlier, a
// period after the last, moves where they begin. Small: a tick late by nearly a period still
// goes into its own period, not the next.
constexpr double kEarlier = 0.01;
// The earliest the periods are taken to begin before the first tick.
constexpr double kFromLimit = -0.8;
// How late after its period began a tick may come and still take the first free period, beyond
// the lateness the ticks have shown lately (a loaded machine's wakes vary by up to a period),
// and at most: a tick later than that follows a period the engine missed.
constexpr double kLateMargin = 0.6;
constexpr double kLatest = 1.3;
// How much of the lateness learnt stays with each tick: it fades over some seconds once the
// machine's wakes get steady again.
constexpr double kLateFade = 0.995;

} // namespace

PeriodSlots::PeriodSlots(double fps) : m_period(1e6 / (fps > 0 ? fps : 25.0)) {}

void PeriodSlots::start(qint64 tickMicros, qint64 pulse)
{
    m_firstUs = tickMicros;
    m_lastUs = tickMicros;
    m_firstPulse = std::max<qint64>(0, pulse);
    m_from = 0.0;
    m_late = 0.0;
    m_letLate = false;
}

long long PeriodSlots::slotOf(qint64 tickMicros, qint64 pulse, long long next)
{
    if (!started())
        start(tickMicros, pulse);
    if (m_firstPulse > 0 && pulse > 0) {
        // The pulse says the period; the tick says only how late in it the frame was drawn. A
        // tick less late against its pulse than the first one was shows the periods begin earlier.
        const long long slot = pulse - m_firstPulse;
        m_lastUs = tickMicros;
        m_from = std::min(m_from, double(tickMicros - m_firstUs) / m_period - double(slot));
        return slot;
    }
    const double x = double(tickMicros - m_firstUs) / m_period - m_from;
    // A tick that comes about a period after the last one, shortly before the next free
    // period's place, is that period's: its ticks begin earlier than was known. (One that
    // comes right after the last one is a second frame in the same period.)
    const bool spaced = double(tickMicros - m_lastUs) >= m_period / 2;
    m_lastUs = tickMicros;
    const bool letLate = m_letLate;
    m_letLate = false;
    const double early = double(next) - x;
    if (spaced && early > 0.0 && early <= 0.5 && m_from - early >= kFromLimit) {
        m_from -= early;
        m_late *= kLateFade;
        return next;
    }
    const long long slot = (long long)std::floor(x + kEarlier);
    const double late = x - double(next);
    // A tick that lies a period on from the first free one, but no later in it than the ticks
    // have come of late and a margin, is the free period's own tick come late (on a loaded
    // machine the processing thread's wake varies by up to a period): it takes that period,
    // so the last picture is not repeated there and the pulse's next frame, which then comes
    // within the same period, is not left out as a second one. Whether the engine missed a
    // period after all shows with the next tick: one a period on, not within this period,
    // takes its own period and the one between holds this frame's picture. Only one tick at a
    // time is let in late, so the frames never fall behind their ticks by more than a period.
    const double latest = std::min(kLatest, std::max(1.0 - kEarlier, m_late + kLateMargin));
    if (spaced && !letLate && slot == next + 1 && late < latest) {
        m_letLate = true;
        m_late = std::max(m_late * kLateFade, late);
        return next;
    }
    // the lateness of a tick in its own period (a second frame in one period shows none)
    if (spaced && slot >= next)
        m_late = std::max(m_late * kLateFade, x - double(slot));
    return slot;
}

long long PeriodSlots::periodsBefore(qint64 micros) const
{
    if (!started())
        return 0;
    return std::max(0LL, (long long)std::floor(double(micros - m_firstUs) / m_period - m_from));
}

qint64 PeriodSlots::zeroMicros() const
{
    return m_firstUs + qint64(std::llround(m_from * m_period));
}
