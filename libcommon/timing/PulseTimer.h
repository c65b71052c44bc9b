#pragma once
// A thread that calls its client at a fixed rate given in units of 100 ns, carrying the
// fractional millisecond from tick to tick so that rates such as 29.97 or 59.94 frames per
// second hold on average. It paces the engine's frame loop, the views, the timeline, capture
// polling and the usage sampler.
//
// A client that overruns a tick gets the following ticks back-to-back until the schedule has
// caught up, as long as it is at most five periods behind; beyond that the ticks missed are
// dropped and the schedule goes on at its next deadline, in its own phase. Every tick carries its
// count (pulseCount), the dropped ones included: tick n is the one due n periods after the start,
// so a client that missed time (a stall, a starved machine) knows which period it is in.

#include "libcommon/timing/IPulseTimerCallBack.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

class MonotonicClock;

class PulseTimer : public QThread {
public:
    PulseTimer();
    ~PulseTimer() override;

    // Stops the thread, then stores the client and the period (100 ns units, 10000 per ms) and
    // clears the rate delta. Does not start the thread and leaves the pause flag alone. A period
    // of 0 is refused (false, nothing changed).
    bool initialize2(IPulseTimerCallBack* client, unsigned int period);
    // The same with the period in whole milliseconds (at most 429496).
    bool initialize(IPulseTimerCallBack* client, unsigned int milliseconds);

    // Stops the thread and joins it; a tick in progress completes first. Safe when not running.
    void shutdown();

    // Added to the period (100 ns units) from the next tick on; 0 returns to the plain period.
    void setRateDelta(int delta);
    bool isTimerRunning() const;
    // The count of the tick last given (read it from the tick or after it): the periods of the
    // schedule since the timer was made, the dropped ones and those of earlier runs included. 0
    // before the first tick.
    qint64 pulseCount() const { return count.load(std::memory_order_acquire); }
    // Milliseconds since the epoch, for callers that stamp wall-clock times.
    qint64 getAccurateTick();

    // While paused the loop holds after its next tick. pause(false) and play() resume it.
    void pause(bool on);
    void play();
    bool isPaused() const { return paused.load(std::memory_order_relaxed); }

    // The clock and the wait of the tick loop; null restores the system clock. Set it before
    // start(); the clock must outlive the running thread.
    void setClock(const MonotonicClock* clock);
    // Whether run() also asks for SCHED_FIFO (where permitted) on top of the time-critical Qt
    // priority. On by default.
    void setRealtimeScheduling(bool on) { realtime = on; }

protected:
    void run() override;

private:
    IPulseTimerCallBack* callback = nullptr;
    unsigned int period = 0;
    std::atomic<int> rateDelta{0};
    QMutex mutex;
    QWaitCondition tickCondition;
    QWaitCondition pauseCondition;
    std::atomic<bool> paused{false};
    std::atomic<bool> exiting{false};
    std::atomic<qint64> count{0};

    const MonotonicClock* clock;
    bool realtime = true;
};
