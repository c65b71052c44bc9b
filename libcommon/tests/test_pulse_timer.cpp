#include "libcommon/tests/FakeTimingClock.h"
#include "libcommon/timing/PulseTimer.h"
#include "testsupport/LogCapture.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QStringList>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

namespace {

constexpr qint64 kStartMs = 5000; // an arbitrary origin: schedules are relative to the start
constexpr int kBoundMs = 10000;   // upper bound of every real wait in these tests

// Records the clock at every tick and lets a test act on chosen ticks.
class TickRecorder : public IPulseTimerCallBack {
public:
    explicit TickRecorder(FakeTimingClock& c) : clock(c) {}

    void timerCallback() override
    {
        int n;
        {
            QMutexLocker lock(&m);
            ticks.push_back(clock.nowMs() - kStartMs);
            n = int(ticks.size());
        }
        if (onTick)
            onTick(n);
        ticked.release();
    }

    std::vector<qint64> times()
    {
        QMutexLocker lock(&m);
        return ticks;
    }
    int count()
    {
        QMutexLocker lock(&m);
        return int(ticks.size());
    }

    FakeTimingClock& clock;
    std::function<void(int tick)> onTick;
    QSemaphore ticked;

private:
    QMutex m;
    std::vector<qint64> ticks;
};

struct FakeTimer {
    FakeTimingClock clock{kStartMs};
    TickRecorder client{clock};
    PulseTimer timer;

    explicit FakeTimer(unsigned int period, qint64 parkAfterMs)
    {
        timer.setClock(&clock);
        timer.setRealtimeScheduling(false);
        clock.parkAtMs = parkAfterMs < 0 ? -1 : kStartMs + parkAfterMs;
        EXPECT_TRUE(timer.initialize2(&client, period));
    }

    // Runs until the loop parks in its wait, then stops the thread.
    std::vector<qint64> runUntilParked()
    {
        timer.start();
        EXPECT_TRUE(clock.parked.tryAcquire(1, kBoundMs)) << "the tick loop never reached its park time";
        timer.shutdown();
        return client.times();
    }
};

} // namespace

TEST(PulseTimer, TickTimesFollowTheSchedule)
{
    // An action on tick `tick`: the callback blocks for blockMs, and/or sets a rate delta.
    struct Action {
        int tick;
        qint64 blockMs;
        int delta;
    };
    constexpr int kNoDelta = INT_MIN;
    struct Case {
        const char* name;
        unsigned int period;
        std::vector<Action> actions;
        std::vector<qint64> expected; // ms after the start
        std::vector<qint64> counts;   // each tick's count, when it differs from its place
    };
    const Case cases[] = {
        {"60 fps", 166666, {}, {16, 33, 49, 66, 83, 99, 116}, {}},
        {"30 fps", 333333, {}, {33, 66, 99, 133, 166, 199, 233}, {}},
        {"25 fps, no fraction", 400000, {}, {40, 80, 120, 160}, {}},
        {"blocked two periods: two ticks back-to-back", 166666, {{1, 33, kNoDelta}}, {16, 49, 49, 66, 83}, {}},
        {"blocked five periods: still catches up", 166666, {{1, 100, kNoDelta}},
         {16, 116, 116, 116, 116, 116, 116, 133}, {}},
        {"blocked ten periods: the ticks due meanwhile dropped and counted, the schedule in its phase", 166666,
         {{1, 166, kNoDelta}}, {16, 183, 199, 216, 233}, {1, 11, 12, 13, 14}},
        {"rate delta, and back to the plain period", 166666, {{1, 0, 33334}, {4, 0, 0}},
         {16, 33, 53, 73, 93, 109, 126}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTimer t(c.period, 300);
        std::vector<qint64> counts;
        t.client.onTick = [&](int n) {
            counts.push_back(t.timer.pulseCount());
            for (const Action& a : c.actions) {
                if (a.tick != n)
                    continue;
                t.clock.advanceMs(a.blockMs);
                if (a.delta != kNoDelta)
                    t.timer.setRateDelta(a.delta);
            }
        };
        const std::vector<qint64> ticks = t.runUntilParked();
        ASSERT_GE(ticks.size(), c.expected.size());
        EXPECT_EQ(std::vector<qint64>(ticks.begin(), ticks.begin() + c.expected.size()), c.expected);
        std::vector<qint64> places(c.expected.size());
        for (size_t i = 0; i < places.size(); ++i)
            places[i] = qint64(i) + 1;
        const std::vector<qint64>& want = c.counts.empty() ? places : c.counts;
        ASSERT_GE(counts.size(), want.size());
        EXPECT_EQ(std::vector<qint64>(counts.begin(), counts.begin() + want.size()), want);
    }
}

TEST(PulseTimer, FractionalPeriodsNeverDrift)
{
    // Tick k falls at floor(k × P / 10000) ms: the fraction is carried, never lost or doubled.
    struct Case {
        const char* name;
        unsigned int period;
        qint64 smallStep, largeStep;
    };
    const Case cases[] = {
        {"60 fps", 166666, 16, 17},
        {"59.94 fps", unsigned(10000000 / 59.94), 16, 17},
        {"30 fps", 333333, 33, 34},
        {"29.97 fps", unsigned(10000000 / 29.97), 33, 34},
        {"10 ms audio polling", 100000, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr int kTicks = 3000;
        const qint64 span = qint64(kTicks) * c.period / 10000;
        FakeTimer t(c.period, span);
        const std::vector<qint64> ticks = t.runUntilParked();
        ASSERT_EQ(int(ticks.size()), kTicks);
        for (int k = 1; k <= kTicks; ++k) {
            ASSERT_EQ(ticks[k - 1], qint64(k) * c.period / 10000) << "tick " << k;
            const qint64 step = ticks[k - 1] - (k > 1 ? ticks[k - 2] : 0);
            ASSERT_TRUE(step == c.smallStep || step == c.largeStep) << "tick " << k << " step " << step;
        }
        const double meanMs = double(ticks.back()) / kTicks;
        EXPECT_NEAR(meanMs, c.period / 10000.0, 1.0 / kTicks);
    }
}

TEST(PulseTimer, RunsAtTimeCriticalPriority)
{
    FakeTimer t(166666, 40);
    QThread::Priority seen = QThread::InheritPriority;
    t.client.onTick = [&](int) { seen = t.timer.priority(); };
    t.runUntilParked();
    EXPECT_EQ(seen, QThread::TimeCriticalPriority);
}

TEST(PulseTimer, ShutdownDuringTheWaitEndsWithoutAnotherTick)
{
    FakeTimer t(166666, 0); // parks in the very first wait
    t.timer.start();
    ASSERT_TRUE(t.clock.parked.tryAcquire(1, kBoundMs));
    t.timer.shutdown();
    EXPECT_FALSE(t.timer.isTimerRunning());
    EXPECT_EQ(t.client.count(), 0);

    // The same on the system clock with a period far longer than the test.
    FakeTimingClock unused;
    TickRecorder client(unused);
    PulseTimer slow;
    ASSERT_TRUE(slow.initialize(&client, 60000));
    slow.start();
    slow.shutdown();
    EXPECT_FALSE(slow.isTimerRunning());
    EXPECT_EQ(client.count(), 0);
    slow.shutdown(); // a second shutdown on a stopped timer does nothing
}

TEST(PulseTimer, InitializeStopsARunningTimerUntilStartedAgain)
{
    FakeTimer t(166666, 50);
    t.timer.start();
    ASSERT_TRUE(t.clock.parked.tryAcquire(1, kBoundMs));
    EXPECT_EQ(t.client.count(), 3); // 16, 33, 49

    ASSERT_TRUE(t.timer.initialize2(&t.client, 333333));
    EXPECT_FALSE(t.timer.isTimerRunning());
    EXPECT_EQ(t.client.count(), 3);

    const qint64 restartAt = t.clock.nowMs() - kStartMs;
    t.clock.parkAtMs = t.clock.nowMs() + 100;
    t.timer.start();
    ASSERT_TRUE(t.clock.parked.tryAcquire(1, kBoundMs));
    t.timer.shutdown();
    const std::vector<qint64> ticks = t.client.times();
    ASSERT_EQ(ticks.size(), 6u);
    EXPECT_EQ(ticks[3], restartAt + 33);
    EXPECT_EQ(ticks[4], restartAt + 66);
    EXPECT_EQ(ticks[5], restartAt + 99);
}

TEST(PulseTimer, RefusesPeriodsThatAreNoRate)
{
    struct Case {
        const char* name;
        bool milliseconds;
        unsigned int value;
        bool accepted;
    };
    const Case cases[] = {
        {"period 0", false, 0, false},
        {"0 ms", true, 0, false},
        {"ms beyond the 100 ns range", true, 500000, false},
        {"1 ms", true, 1, true},
        {"largest ms", true, 429496, true},
        {"one unit", false, 1, true},
    };
    FakeTimingClock clock;
    TickRecorder client(clock);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PulseTimer timer;
        const bool ok = c.milliseconds ? timer.initialize(&client, c.value) : timer.initialize2(&client, c.value);
        EXPECT_EQ(ok, c.accepted);
    }
}

TEST(PulseTimer, PauseHoldsAfterTheNextTickAndResumes)
{
    // Both ways of resuming clear the flag and wake the loop.
    struct Case {
        const char* name;
        std::function<void(PulseTimer&)> resume;
    };
    const Case cases[] = {
        {"play()", [](PulseTimer& t) { t.play(); }},
        {"pause(false)", [](PulseTimer& t) { t.pause(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tqtest::LogCapture debug;
        FakeTimer t(166666, 1000);
        t.client.onTick = [&](int n) {
            if (n == 3)
                t.timer.pause(true);
        };
        t.timer.start();
        ASSERT_TRUE(debug.waitFor(QtDebugMsg, QStringLiteral("Thread pause..."), 1, kBoundMs));
        EXPECT_TRUE(t.timer.isPaused());
        QThread::msleep(20); // a paused loop does not tick
        EXPECT_EQ(t.client.count(), 3);

        c.resume(t.timer);
        EXPECT_FALSE(t.timer.isPaused());
        ASSERT_TRUE(t.clock.parked.tryAcquire(1, kBoundMs)) << "the timer did not resume";
        t.timer.shutdown();
        EXPECT_EQ(t.client.count(), 60); // every tick up to 1000 ms: the fake clock stood still meanwhile
        EXPECT_EQ(debug.texts(QtDebugMsg).filter(QStringLiteral("Thread ")),
                  (QStringList{QStringLiteral("Thread pause..."), QStringLiteral("Thread resume...")}));
    }
}

TEST(PulseTimer, ShutdownWhilePausedReturns)
{
    tqtest::LogCapture debug;
    FakeTimer t(166666, -1);
    t.timer.pause(true); // set before the start: holds after the first tick
    t.timer.start();
    ASSERT_TRUE(debug.waitFor(QtDebugMsg, QStringLiteral("Thread pause..."), 1, kBoundMs));
    t.timer.shutdown();
    EXPECT_FALSE(t.timer.isTimerRunning());
    EXPECT_EQ(t.client.count(), 1);
}

TEST(PulseTimer, ShutdownFromTheTickLeavesAfterThatTick)
{
    FakeTimer t(166666, -1);
    t.client.onTick = [&](int n) {
        if (n == 2)
            t.timer.shutdown();
    };
    t.timer.start();
    ASSERT_TRUE(t.timer.wait(kBoundMs));
    EXPECT_EQ(t.client.count(), 2);
}

TEST(PulseTimer, WholeMillisecondPeriodsAndTheWallClockTick)
{
    FakeTimingClock clock(kStartMs);
    TickRecorder client(clock);
    PulseTimer timer;
    timer.setClock(&clock);
    timer.setRealtimeScheduling(false);
    clock.parkAtMs = kStartMs + 100;
    ASSERT_TRUE(timer.initialize(&client, 20));
    timer.start();
    ASSERT_TRUE(clock.parked.tryAcquire(1, kBoundMs));
    timer.shutdown();
    EXPECT_EQ(client.times(), (std::vector<qint64>{20, 40, 60, 80, 100}));

    // The stamp callers put on events is wall-clock time, whatever clock paces the ticks.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const qint64 tick = timer.getAccurateTick();
    EXPECT_GE(tick, before);
    EXPECT_LE(tick, QDateTime::currentMSecsSinceEpoch());
}

TEST(PulseTimer, ControlsFromOtherThreadsWhileTicking)
{
    // Pause, resume and rate changes come from other threads while the loop ticks; the flags
    // are atomics and every pause is released again.
    FakeTimer t(166666, -1);
    t.client.onTick = [](int) { QThread::usleep(20); }; // keeps the free-running fake loop modest
    t.timer.start();
    ASSERT_TRUE(t.client.ticked.tryAcquire(1, kBoundMs));
    for (int i = 0; i < 2000; ++i) {
        if (i % 2)
            t.timer.play();
        else
            t.timer.pause(true);
        t.timer.setRateDelta(i % 3 == 0 ? 0 : (i % 3 == 1 ? 10000 : -10000));
    }
    t.timer.play();
    // Still ticking after the last play(): a tick comes after the count read here. (A permit of
    // the semaphore may stand for a tick counted before it, so the count itself is waited for.)
    const int before = t.client.count();
    QDeadlineTimer deadline(kBoundMs);
    while (t.client.count() <= before && !deadline.hasExpired())
        t.client.ticked.tryAcquire(1, 10);
    EXPECT_GT(t.client.count(), before);
    t.timer.shutdown();
    EXPECT_FALSE(t.timer.isTimerRunning());
    EXPECT_FALSE(t.timer.isPaused());
}
