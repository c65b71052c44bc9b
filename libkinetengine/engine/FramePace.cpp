/*
 * Each tick returns the rounded total of periods since an origin less those already handed out, so
 * rounding errors don't add up.
 */
#include "libkinetengine/engine/FramePace.h"

#include "libcommon/timing/MonotonicClock.h"

#include <cmath>
#include <limits>

int FramePace::tick(double rate)
{
    const MonotonicClock& clock = m_clock ? *m_clock : MonotonicClock::system();
    const qint64 now = clock.nowMicros();
    m_tickedAt = now;
    // Written negated so that NaN is caught too; the running count stays untouched.
    if (!(rate > 0.0))
        return 1;
    if (!m_started || rate != m_rate) {
        m_started = true;
        m_rate = rate;
        m_origin = now;
        m_counted = 0;
        m_first = true;
        return 1;
    }
    m_first = false;
    // At rate 50, 29 ms after the origin gives 1 and 30 ms gives 2.
    const qint64 due = qint64(std::floor(double(now - m_origin) * rate / 1e6 + 0.5));
    const qint64 passed = qMax<qint64>(1, due - m_counted);
    m_counted += passed;
    return int(qMin<qint64>(passed, std::numeric_limits<int>::max()));
}

void FramePace::drawn()
{
    if (!m_first)
        return;
    m_first = false;
    const MonotonicClock& clock = m_clock ? *m_clock : MonotonicClock::system();
    // m_counted is still 0 here, so moving the origin loses no periods.
    m_origin = clock.nowMicros();
}
