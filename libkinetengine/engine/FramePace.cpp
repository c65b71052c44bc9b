#include "libkinetengine/engine/FramePace.h"

#include "libcommon/timing/MonotonicClock.h"

#include <cmath>

int FramePace::tick(double rate)
{
    const MonotonicClock& clock = m_clock ? *m_clock : MonotonicClock::system();
    const qint64 now = clock.nowMicros();
    m_tickedAt = now;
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
    const qint64 due = qint64(std::floor(double(now - m_origin) * rate / 1e6 + 0.5));
    qint64 passed = due - m_counted;
    if (passed < 1)
        passed = 1;
    const qint64 most = qMax<qint64>(1, qint64(std::ceil(rate)));
    if (passed > most) {
        // A stall: the count goes on from here, one second on.
        passed = most;
        m_counted = due;
    } else {
        m_counted += passed;
    }
    return int(passed);
}

void FramePace::drawn()
{
    if (!m_first)
        return;
    m_first = false;
    const MonotonicClock& clock = m_clock ? *m_clock : MonotonicClock::system();
    m_origin = clock.nowMicros();
}
