#include "libcommon/timing/PulseTimer.h"

#include "libcommon/timing/MonotonicClock.h"
#include "libcommon/timing/linux/RealtimePriority.h"

#include <QDateTime>
#include <QDebug>
#include <QMutexLocker>

#include <cstdlib>
#include <limits>

namespace {
constexpr qint64 kUnitsPerMs = 10000; // 100 ns units in a millisecond
}

PulseTimer::PulseTimer()
    : clock(&MonotonicClock::system())
{
    setObjectName(QStringLiteral("pulse"));
}

PulseTimer::~PulseTimer()
{
    shutdown();
}

bool PulseTimer::initialize2(IPulseTimerCallBack* client, unsigned int periodUnits)
{
    if (periodUnits == 0) {
        qWarning("PulseTimer: a period of 0 is not a rate; timer left as it was");
        return false;
    }
    shutdown();
    callback = client;
    exiting.store(false);
    period = periodUnits;
    rateDelta.store(0);
    return true;
}

bool PulseTimer::initialize(IPulseTimerCallBack* client, unsigned int milliseconds)
{
    if (milliseconds > std::numeric_limits<unsigned int>::max() / kUnitsPerMs) {
        qWarning("PulseTimer: period of %u ms is too long; timer left as it was", milliseconds);
        return false;
    }
    return initialize2(client, milliseconds * unsigned(kUnitsPerMs));
}

void PulseTimer::shutdown()
{
    if (!isRunning())
        return;
    {
        QMutexLocker lock(&mutex);
        exiting.store(true);
        tickCondition.wakeAll();
    }
    {
        QMutexLocker lock(&mutex);
        pauseCondition.wakeAll();
    }
    // From the client's own tick the thread cannot join itself; it leaves after this tick.
    if (QThread::currentThread() != this)
        wait();
}

void PulseTimer::setRateDelta(int delta)
{
    rateDelta.store(delta, std::memory_order_relaxed);
}

bool PulseTimer::isTimerRunning() const
{
    return isRunning();
}

qint64 PulseTimer::getAccurateTick()
{
    return QDateTime::currentMSecsSinceEpoch();
}

void PulseTimer::pause(bool on)
{
    QMutexLocker lock(&mutex);
    paused.store(on);
    if (!on)
        pauseCondition.wakeAll();
}

void PulseTimer::play()
{
    pause(false);
}

void PulseTimer::setClock(const MonotonicClock* newClock)
{
    clock = newClock ? newClock : &MonotonicClock::system();
}

void PulseTimer::run()
{
    const MonotonicClock& time = *clock;
    const qint64 p = period;
    qint64 whole = p / kUnitsPerMs;
    qint64 fractionStep = p % kUnitsPerMs;
    const qint64 maxWait = p / 2000; // five periods, in ms
    qint64 now = time.nowMs();
    qint64 deadline = now + whole;
    qint64 accumulator = fractionStep;
    int appliedDelta = 0;

    setPriority(QThread::TimeCriticalPriority);
    if (realtime)
        RealtimePriority::tryRaiseCurrentThread();
    if (exiting.load())
        return;

    for (;;) {
        now = time.nowMs();
        const qint64 ahead = deadline - now;
        if (ahead > 0) {
            QMutexLocker lock(&mutex);
            // The exit request is set under this mutex, so it is seen here or its wake ends the
            // wait; it is never lost between the check at the end of a tick and this wait.
            if (exiting.load())
                break;
            if (time.waitFor(tickCondition, mutex, qMin(ahead, maxWait)) || exiting.load())
                break;
        }
        // Steps the schedule by n periods, carrying the fraction as n single steps would.
        const auto step = [&](qint64 n) {
            const qint64 units = accumulator + n * fractionStep;
            deadline += n * whole + units / kUnitsPerMs;
            accumulator = units % kUnitsPerMs;
        };
        if (ahead < -maxWait) {
            // More than five periods behind: the ticks due meanwhile are dropped, not given
            // back-to-back. They are counted, and the schedule keeps its phase: the next tick is
            // the next one due.
            const qint64 perMs = whole * kUnitsPerMs + fractionStep;
            qint64 missed = perMs > 0 ? (now - deadline) * kUnitsPerMs / perMs : 0;
            step(missed);
            while (deadline <= now) {
                step(1);
                ++missed;
            }
            count.fetch_add(missed, std::memory_order_acq_rel);
            continue;
        }
        if (ahead > maxWait) {
            // More than five plain periods ahead (a rate delta that long): the schedule starts
            // again from now.
            deadline = now + whole;
            accumulator = fractionStep;
        } else {
            step(1);
        }
        count.fetch_add(1, std::memory_order_acq_rel);

        if (callback)
            callback->timerCallback();

        if (paused.load()) {
            qDebug("Thread pause...");
            {
                QMutexLocker lock(&mutex);
                while (paused.load() && !exiting.load())
                    pauseCondition.wait(&mutex);
            }
            qDebug("Thread resume...");
        }

        // A change of the delta (back to 0 included) takes effect from the next deadline; the
        // accumulated fraction carries over.
        const int delta = rateDelta.load(std::memory_order_relaxed);
        if (delta != appliedDelta) {
            const qint64 adjusted = p + delta;
            if (adjusted > 0) {
                whole = adjusted / kUnitsPerMs;
                fractionStep = adjusted % kUnitsPerMs;
                appliedDelta = delta;
            } else {
                static std::atomic<bool> logged{false};
                if (!logged.exchange(true))
                    qWarning("PulseTimer: rate delta %d leaves no period; ignored", delta);
                appliedDelta = delta;
            }
        }

        if (exiting.load())
            break;
    }
}
