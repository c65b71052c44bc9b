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

} // namespace

PeriodSlots::PeriodSlots(double fps) : m_period(1e6 / (fps > 0 ? fps : 25.0)) {}

void PeriodSlots::start(qint64 tickMicros)
{
    m_firstUs = tickMicros;
    m_lastUs = tickMicros;
    m_from = 0.0;
}

long long PeriodSlots::slotOf(qint64 tickMicros, long long next)
{
    if (!started())
        start(tickMicros);
    const double x = double(tickMicros - m_firstUs) / m_period - m_from;
    // A tick that comes about a period after the last one, shortly before the next free
    // period's place, is that period's: its ticks begin earlier than was known. (One that
    // comes right after the last one is a second frame in the same period.)
    const bool spaced = double(tickMicros - m_lastUs) >= m_period / 2;
    m_lastUs = tickMicros;
    const double early = double(next) - x;
    if (spaced && early > 0.0 && early <= 0.5 && m_from - early >= kFromLimit) {
        m_from -= early;
        return next;
    }
    return (long long)std::floor(x + kEarlier);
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
