// The meeting points where the gap widening holds a thread (libcommon/threads/GapWidening.h),
// judged by what reaches its hook, not by time: each take of the frame lock however it is made
// (a QMutexLocker, a try, the studio's CanvasLocker, the frame loop's own), of a bus's mutex, and
// each listener's call, is reached and delayed once turned on, and nothing is reached while it
// is off, as it is unless a test program is started with TQ_WIDEN_GAPS=1.

#include "libcommon/threads/GapWidening.h"
#include "libcommon/threads/ListenerList.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "libkinetstudio/shapes/CanvasLock.h"

#include <QMutex>
#include <QMutexLocker>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <thread>

namespace {

struct Probe {
    int calls = 0;
};

// The reaches the observer sees, on the test's own thread and on every other.
std::thread::id g_testThread;
std::array<std::atomic<int>, kMeetingPoints> g_here{};
std::array<std::atomic<int>, kMeetingPoints> g_elsewhere{};

void observe(MeetingPoint point)
{
    (std::this_thread::get_id() == g_testThread ? g_here : g_elsewhere)[int(point)]++;
}

class GapWideningTest : public enginetest::EngineRunTest {
protected:
    void SetUp() override
    {
        EngineRunTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        if (!GapWidening::built())
            GTEST_SKIP() << "this build has no gap widening (TQ_GAP_WIDENING=OFF)";
        if (GapWidening::requested())
            GTEST_SKIP() << "run with TQ_WIDEN_GAPS set: these tests turn it on and off themselves";
        g_testThread = std::this_thread::get_id();
        GapWidening::setObserver(&observe);
    }

    void TearDown() override
    {
        GapWidening::disable();
        GapWidening::setObserver(nullptr);
        EngineRunTest::TearDown();
    }

    static void resetReaches()
    {
        for (int i = 0; i < kMeetingPoints; ++i) {
            g_here[i] = 0;
            g_elsewhere[i] = 0;
        }
    }
};

enum class Where { Here, Elsewhere };

struct Case {
    const char* what;
    MeetingPoint point;
    Where where;
    int least; // reaches of the point each time (before the take or call, and after)
    std::function<void(KinetEngine&, const std::function<bool()>& tick)> act;
};

const Case kCases[] = {
    {"a listener's call in a pass", MeetingPoint::ListenerCall, Where::Here, 2,
     [](KinetEngine&, const std::function<bool()>&) {
         ListenerList<Probe> list;
         Probe probe;
         list.add(&probe);
         list.forEach([](Probe* p) { ++p->calls; });
         EXPECT_EQ(probe.calls, 1);
     }},
    {"a listener's call held as one turn", MeetingPoint::ListenerCall, Where::Here, 2,
     [](KinetEngine&, const std::function<bool()>&) {
         ListenerList<Probe> list;
         Probe probe;
         list.add(&probe);
         ListenerList<Probe>::Call call(list, &probe);
         EXPECT_TRUE(call);
     }},
    {"a QMutexLocker on the frame lock", MeetingPoint::FrameLock, Where::Here, 2,
     [](KinetEngine& engine, const std::function<bool()>&) { QMutexLocker lock(engine.canvasChangeMutex()); }},
    {"a try of the frame lock", MeetingPoint::FrameLock, Where::Here, 2,
     [](KinetEngine& engine, const std::function<bool()>&) {
         ASSERT_TRUE(engine.canvasChangeMutex()->tryLock(10000));
         engine.canvasChangeMutex()->unlock();
     }},
    {"the studio's CanvasLocker", MeetingPoint::FrameLock, Where::Here, 2,
     [](KinetEngine&, const std::function<bool()>&) {
         KStudio::CanvasLocker lock;
         EXPECT_TRUE(KStudio::CanvasLock::heldHere());
     }},
    {"the frame loop's take of the frame lock", MeetingPoint::FrameLock, Where::Elsewhere, 2,
     [](KinetEngine&, const std::function<bool()>& tick) { ASSERT_TRUE(tick()); }},
    {"a bus's mutex", MeetingPoint::BusLock, Where::Here, 2,
     [](KinetEngine& engine, const std::function<bool()>&) {
         ASSERT_NE(engine.transition(0), nullptr);
         engine.transition(0)->programMedia();
     }},
    {"a bus made apart from an engine", MeetingPoint::BusLock, Where::Here, 2,
     [](KinetEngine&, const std::function<bool()>&) {
         GfxTransition bus(7);
         EXPECT_EQ(bus.programMedia(), nullptr);
     }},
};

} // namespace

TEST_F(GapWideningTest, TurnedOnEachMeetingPointHoldsItsThread)
{
    GapWidening::Settings settings;
    settings.maxDelayUs = 300;
    settings.oneIn = 1; // every reach is delayed
    GapWidening::enable(settings);
    ASSERT_TRUE(GapWidening::enabled());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const uint64_t delayedBefore = GapWidening::delayed(c.point);
        resetReaches();
        c.act(*engine, [this] { return tick(); });
        const auto& reaches = c.where == Where::Here ? g_here : g_elsewhere;
        EXPECT_GE(reaches[int(c.point)].load(), c.least);
        EXPECT_GE(GapWidening::delayed(c.point) - delayedBefore, uint64_t(c.least));
        if (c.where == Where::Here) {
            for (int other = 0; other < kMeetingPoints; ++other) {
                if (other != int(c.point)) {
                    EXPECT_EQ(g_here[other].load(), 0) << GapWidening::name(MeetingPoint(other));
                }
            }
        }
    }

    // A mutex nobody watches is no meeting point.
    resetReaches();
    QMutex plain;
    {
        QMutexLocker lock(&plain);
    }
    ASSERT_TRUE(plain.tryLock());
    plain.unlock();
    for (int point = 0; point < kMeetingPoints; ++point)
        EXPECT_EQ(g_here[point].load(), 0) << GapWidening::name(MeetingPoint(point));

    // A mutex is a meeting point from its watch to its unwatch, no longer (a bus's mutex goes
    // with the bus, and its address may be another mutex's next).
    QMutex watched;
    GapWidening::watch(&watched, MeetingPoint::BusLock);
    resetReaches();
    {
        QMutexLocker lock(&watched);
    }
    EXPECT_EQ(g_here[int(MeetingPoint::BusLock)].load(), 2);
    GapWidening::unwatch(&watched);
    resetReaches();
    {
        QMutexLocker lock(&watched);
    }
    EXPECT_EQ(g_here[int(MeetingPoint::BusLock)].load(), 0);
}

TEST_F(GapWideningTest, OffByDefaultNoMeetingPointIsReached)
{
    ASSERT_FALSE(GapWidening::enabled());
    uint64_t reachedBefore[kMeetingPoints];
    for (int point = 0; point < kMeetingPoints; ++point)
        reachedBefore[point] = GapWidening::reached(MeetingPoint(point));
    resetReaches();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        c.act(*engine, [this] { return tick(); });
    }
    for (int point = 0; point < kMeetingPoints; ++point) {
        EXPECT_EQ(g_here[point].load(), 0) << GapWidening::name(MeetingPoint(point));
        EXPECT_EQ(g_elsewhere[point].load(), 0) << GapWidening::name(MeetingPoint(point));
        EXPECT_EQ(GapWidening::reached(MeetingPoint(point)), reachedBefore[point]);
    }

    // And once turned off again, nothing more.
    GapWidening::enable(GapWidening::Settings{});
    GapWidening::disable();
    resetReaches();
    for (const Case& c : kCases)
        c.act(*engine, [this] { return tick(); });
    for (int point = 0; point < kMeetingPoints; ++point)
        EXPECT_EQ(g_here[point].load() + g_elsewhere[point].load(), 0) << GapWidening::name(MeetingPoint(point));
}
