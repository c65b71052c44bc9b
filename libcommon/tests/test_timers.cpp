/*
 * Checks the time-keeping classes against a clock that the tests advance by hand, so readings can
 * be compared exactly and long spans cost no waiting. Each object gets the clock through setClock
 * before it is started or read, because its start and its readings must come from the same source.
 * SimpleTimer notices the end of a count-down when getTime() is called, and tells its client
 * within that call. The callback counts therefore depend on when, and how often, a test reads the
 * timer.
 */
#include "libcommon/tests/FakeTimingClock.h"
#include "libcommon/timing/FrameRate.h"
#include "libcommon/timing/RenderAnalysis.h"
#include "libcommon/timing/SimpleTimer.h"
#include "libcommon/timing/Timer.h"
#include "testsupport/LogCapture.h"

#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct CountingCallback : TimerCallback {
    int calls = 0;
    void stopped() override { ++calls; }
};

} // namespace

TEST(Timer, ReadingsWhileRunningAndAfterStop)
{
    // A start away from zero makes the reading of the unstarted timer visible: 1000 ms minus a
    // start of 0.
    FakeTimingClock clock(1000);
    Timer t;
    t.setClock(&clock);
    // A timer never started runs from a start of zero.
    EXPECT_DOUBLE_EQ(t.getElapsedTimeInMilliSec(), 1000.0);

    t.start();
    clock.advanceMicros(2500);
    EXPECT_DOUBLE_EQ(t.getElapsedTimeInMicroSec(), 2500.0);
    clock.advanceMicros(1500);
    EXPECT_DOUBLE_EQ(t.getElapsedTimeInMilliSec(), 4.0); // grows while running
    t.stop();
    clock.advanceMs(1000);
    // stop() keeps its own end time, so the extra second must not show: 2500 + 1500 = 4000
    // microseconds.
    EXPECT_DOUBLE_EQ(t.getElapsedTimeInMicroSec(), 4000.0); // fixed after stop
    EXPECT_DOUBLE_EQ(t.getElapsedTimeInMilliSec(), 4.0);
    EXPECT_DOUBLE_EQ(t.getElapsedTimeInSec(), 0.004);
    EXPECT_DOUBLE_EQ(t.getElapsedTime(), 0.004);

    t.start(); // a new start runs again
    clock.advanceMs(3);
    EXPECT_DOUBLE_EQ(t.getElapsedTimeInMilliSec(), 3.0);

    // No fake clock is set here, so two readings need a real pause between them to differ.
    Timer real; // the system clock moves forward
    real.start();
    const double first = real.getElapsedTimeInMicroSec();
    QThread::usleep(200);
    EXPECT_GT(real.getElapsedTimeInMicroSec(), first);
}

TEST(FrameRate, CurrentRateOverTheLastTenIntervals)
{
    struct Case {
        const char* name;
        std::vector<qint64> intervalsMs;
        double current;
    };
    // The rate is 1000 divided by the mean interval: 10 and 30 ms average 20, so 50. In the long
    // case the two intervals of 1000 ms have left the window and ten of 10 ms give 100. A sum of
    // zero must give 0, not a division by zero.
    const Case cases[] = {
        {"first frame measured from start", {25}, 40.0},
        {"three frames 20 ms apart", {20, 20, 20}, 50.0},
        {"mean of the intervals so far", {10, 30}, 50.0},
        {"only the last ten count", {1000, 1000, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, 100.0},
        {"frames in the same millisecond: no rate yet", {0}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An arbitrary start time: the first interval has to be measured from start(), not from
        // zero.
        FakeTimingClock clock(777);
        FrameRate meter;
        meter.setClock(&clock);
        meter.start();
        for (qint64 ms : c.intervalsMs) {
            clock.advanceMs(ms);
            meter.newFrame();
        }
        EXPECT_DOUBLE_EQ(meter.curFps(), c.current);
        // The total counts every frame, including those that have left the window of ten.
        EXPECT_EQ(meter.totalFrames(), c.intervalsMs.size());
    }
}

TEST(FrameRate, WarmUpThenMinimumMaximumAndAverage)
{
    FakeTimingClock clock;
    FrameRate meter;
    meter.setClock(&clock);
    meter.start();
    // For the first 119 frames minimum and maximum just repeat the current rate and the average
    // stays 0, so the uneven start does not leave lasting extremes. The last ten intervals are
    // five of 10 and five of 40 ms, 250 ms together, which gives 40.
    for (int i = 1; i <= 119; ++i) {
        clock.advanceMs(i % 2 ? 10 : 40); // the rate moves, min and max follow it
        meter.newFrame();
        ASSERT_EQ(meter.minFps(), meter.curFps()) << i;
        ASSERT_EQ(meter.maxFps(), meter.curFps()) << i;
        ASSERT_EQ(meter.avgFps(), 0.0) << i;
    }
    // From here: ten intervals of 20 ms, then ten of 10 ms.
    const double warm = meter.curFps(); // 1000 / 25
    EXPECT_DOUBLE_EQ(warm, 40.0);
    std::vector<double> rates;
    for (int i = 0; i < 20; ++i) {
        clock.advanceMs(i < 10 ? 20 : 10);
        meter.newFrame();
        rates.push_back(meter.curFps());
    }
    double sum = 0;
    for (double r : rates)
        sum += r;
    // The average is the mean of the rates seen after the warm-up, not frames divided by time.
    EXPECT_DOUBLE_EQ(meter.avgFps(), sum / rates.size()); // the 120th frame is the first counted
    EXPECT_DOUBLE_EQ(meter.maxFps(), 100.0);
    // Frame 120 replaces a 40 ms interval by 20, so the window holds 230 ms and the rate is 43.5;
    // frame 121 replaces a 10 ms one, giving 240 ms and 41.7. That is the lowest, so the 40 left
    // by the warm-up stands.
    EXPECT_DOUBLE_EQ(meter.minFps(), 40.0); // the rate never fell below the warm-up value
    EXPECT_EQ(meter.totalFrames(), 139u);

    // The window must be emptied too: one 20 ms interval then gives 50, with none of the earlier
    // 10 ms intervals mixed in.
    meter.start(); // clears everything
    EXPECT_EQ(meter.totalFrames(), 0u);
    EXPECT_EQ(meter.avgFps(), 0.0);
    EXPECT_EQ(meter.maxFps(), 0.0);
    clock.advanceMs(20);
    meter.newFrame();
    EXPECT_DOUBLE_EQ(meter.curFps(), 50.0);
}

TEST(RenderAnalysis, RecordsAndSlots)
{
    RenderAnalysis a;
    // The two records start differently: -1 in the output record's deck fields, 0 in the encoding
    // record's.
    EXPECT_EQ(a.outputSync().deckOutputVideo(), -1);
    EXPECT_EQ(a.outputSync().deckOutputAudio(), -1);
    EXPECT_EQ(a.outputSync().inputDrops, 0);
    EXPECT_EQ(a.encodingSync().deckOutputVideo(), 0);
    EXPECT_EQ(a.encodingSync().avSamples, 0u);

    AVSync enc;
    enc.frameRate = 59.94;
    enc.videoFramesOut = 1234;
    enc.avDifference = -7;
    a.setEncodingSync(enc);
    EXPECT_EQ(a.encodingSync().frameRate, 59.94);
    EXPECT_EQ(a.encodingSync().videoFramesOut, 1234u);
    EXPECT_EQ(a.encodingSync().avDifference, -7);
    AVSync out;
    // These accessors return references, so the same call serves for writing and reading.
    out.deckOutputVideo() = 10;
    out.deckOutputAudio() = 11;
    a.setOutputSync(out);
    EXPECT_EQ(a.outputSync().deckOutputVideo(), 10);
    EXPECT_EQ(a.outputSync().deckOutputAudio(), 11);

    FakeTimingClock clock(50);
    // One call reaches both the frame rate meter and the slot timers used below.
    a.setClock(&clock);
    EXPECT_EQ(&a.fps(), &a.fps()); // the meter itself
    a.fps().start();
    clock.advanceMs(20);
    a.fps().newFrame();
    EXPECT_DOUBLE_EQ(a.fps().curFps(), 50.0);

    const double lengthsMs[RenderAnalysis::kSlots] = {1.25, 7.5, 16.0, 0.5};
    for (int slot = 0; slot < RenderAnalysis::kSlots; ++slot) {
        a.startTimer(slot);
        clock.advanceMicros(qint64(lengthsMs[slot] * 1000));
        a.stopTimer(slot);
        // elapsedTime() only returns what the last elapsedTimer() call stored, so it is still 0
        // after a stop.
        EXPECT_EQ(a.elapsedTime(slot), 0.0) << slot; // nothing read yet
    }
    clock.advanceMs(100);
    for (int slot = 0; slot < RenderAnalysis::kSlots; ++slot) {
        // Must come before elapsedTime(), since this call computes and stores the value. The 100
        // ms added after the last stop must not appear in it.
        EXPECT_DOUBLE_EQ(a.elapsedTimer(slot), lengthsMs[slot]) << slot;
        EXPECT_DOUBLE_EQ(a.elapsedTime(slot), lengthsMs[slot]) << slot;
    }

    tqtest::LogCapture w;
    // kSlots is the first index past the end. Three bad slots times four calls make the 12
    // warnings expected below, one for each call.
    for (int bad : {-1, RenderAnalysis::kSlots, 1000}) {
        a.startTimer(bad);
        a.stopTimer(bad);
        EXPECT_EQ(a.elapsedTimer(bad), 0.0);
        EXPECT_EQ(a.elapsedTime(bad), 0.0);
    }
    EXPECT_EQ(w.warnings().size(), 12);
    EXPECT_EQ(w.warnings().first(), QStringLiteral("RenderAnalysis: no timer slot -1"));
}

TEST(SimpleTimer, CountDownPausedAndStartedAgainEndsOnce)
{
    FakeTimingClock clock;
    CountingCallback cb;
    SimpleTimer t(&cb, SimpleTimer::CountDown, 5000);
    t.setClock(&clock);
    EXPECT_FALSE(t.isRunning());
    EXPECT_EQ(t.getTime(), 5000);

    t.start();
    clock.advanceMs(2000);
    EXPECT_EQ(t.getTime(), 3000);
    t.pause();
    EXPECT_FALSE(t.isRunning());
    clock.advanceMs(10000); // a paused count-down does not move
    EXPECT_EQ(t.getTime(), 3000);
    t.start();
    EXPECT_EQ(t.getTime(), 3000);
    clock.advanceMs(2999);
    EXPECT_EQ(t.getTime(), 1);
    EXPECT_EQ(cb.calls, 0);
    clock.advanceMs(1);
    // This reading finds 2000 + 2999 + 1 = 5000 ms used up. It returns 0, calls the client and
    // stops the timer, which is why the next reading shows the full duration and calls nobody.
    EXPECT_EQ(t.getTime(), 0);
    EXPECT_EQ(cb.calls, 1);
    EXPECT_FALSE(t.isRunning());
    EXPECT_EQ(t.getTime(), 5000); // the full duration again
    EXPECT_EQ(cb.calls, 1);
}

TEST(SimpleTimer, PauseFoldsTheTimeRunSinceTheStart)
{
    // The folded time is measured at the pause, whether or not the clock was read since the
    // start, and a reading from before the latest start is never folded in again.
    struct Step {
        enum Kind { Start, Advance, Read, Pause } kind;
        // Used by Advance only; the other kinds carry 0.
        qint64 ms;
    };
    struct Case {
        const char* name;
        SimpleTimer::TimerType type;
        std::vector<Step> steps;
        long long expected; // getTime() at the end, paused
    };
    using S = Step;
    // Count-down results are 5000 minus the time run: reading at 1000 and running 1500 more leaves
    // 2500, not 4000 or 1500. Count-up results are the sum of the runs: 700 + 300 = 1000.
    const Case cases[] = {
        {"count-down, paused without a reading", SimpleTimer::CountDown,
         {{S::Start, 0}, {S::Advance, 1500}, {S::Pause, 0}}, 3500},
        {"count-down, read, then run on before the pause", SimpleTimer::CountDown,
         {{S::Start, 0}, {S::Advance, 1000}, {S::Read, 0}, {S::Advance, 1500}, {S::Pause, 0}}, 2500},
        {"count-down, started again and paused at once", SimpleTimer::CountDown,
         {{S::Start, 0}, {S::Advance, 1000}, {S::Read, 0}, {S::Pause, 0}, {S::Start, 0}, {S::Pause, 0}}, 4000},
        {"count-up, paused without a reading", SimpleTimer::CountUp,
         {{S::Start, 0}, {S::Advance, 1500}, {S::Pause, 0}}, 1500},
        {"count-up, two runs", SimpleTimer::CountUp,
         {{S::Start, 0}, {S::Advance, 700}, {S::Read, 0}, {S::Pause, 0}, {S::Start, 0}, {S::Advance, 300},
          {S::Pause, 0}}, 1000},
        {"count-up, a second pause folds nothing", SimpleTimer::CountUp,
         {{S::Start, 0}, {S::Advance, 700}, {S::Pause, 0}, {S::Advance, 500}, {S::Pause, 0}}, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTimingClock clock;
        CountingCallback cb;
        SimpleTimer t(&cb, c.type, 5000);
        t.setClock(&clock);
        // The third constructor argument offsets a count-up as well, so it is cleared to make the
        // expected values pure running time.
        if (c.type == SimpleTimer::CountUp)
            t.reset();
        for (const Step& s : c.steps) {
            switch (s.kind) {
            case Step::Start: t.start(); break;
            case Step::Advance: clock.advanceMs(s.ms); break;
            // The value is ignored; the call is made because a reading might leave something
            // behind that the next pause would fold in.
            case Step::Read: t.getTime(); break;
            case Step::Pause: t.pause(); break;
            }
        }
        EXPECT_FALSE(t.isRunning());
        EXPECT_EQ(t.getTime(), c.expected);
        EXPECT_EQ(cb.calls, 0);
    }
}

TEST(SimpleTimer, CountDownAtZeroEndsAtEveryReading)
{
    FakeTimingClock clock;
    CountingCallback cb;
    SimpleTimer t(&cb, SimpleTimer::CountDown, 0);
    t.setClock(&clock);
    // With nothing left, each reading counts as an end even though the timer was never started, so
    // two readings make two calls.
    EXPECT_EQ(t.getTime(), 0);
    EXPECT_EQ(t.getTime(), 0);
    EXPECT_EQ(cb.calls, 2);
    t.setDuration(-10);
    EXPECT_EQ(t.getTime(), 0);
    EXPECT_EQ(cb.calls, 3);

    SimpleTimer noClient(nullptr, SimpleTimer::CountDown, 0); // nobody to tell: no crash
    EXPECT_EQ(noClient.getTime(), 0);

    t.setDuration(1000);
    t.start();
    clock.advanceMs(5000); // overshoot: still one end, reading 0
    EXPECT_EQ(t.getTime(), 0);
    EXPECT_EQ(cb.calls, 4);
    EXPECT_FALSE(t.isRunning());
}

TEST(SimpleTimer, CountUpResetResumeAndOtherTypes)
{
    FakeTimingClock clock;
    CountingCallback cb;
    // The count starts below zero: after 200 ms it stands at -100 and reads 0, after 400 ms it
    // reads 100.
    SimpleTimer up(&cb, SimpleTimer::CountUp, -300);
    up.setClock(&clock);
    EXPECT_EQ(up.getTime(), 0); // never negative
    up.start();
    clock.advanceMs(200);
    EXPECT_EQ(up.getTime(), 0);
    clock.advanceMs(200);
    EXPECT_EQ(up.getTime(), 100);
    // reset() also forgets the -300, as the later run shows: 400 ms read 400, not 100.
    up.reset();
    EXPECT_FALSE(up.isRunning());
    EXPECT_EQ(up.getTime(), 0);

    // resume() keeps a running timer running and continues a paused one without counting the
    // paused time or the time before the pause twice.
    up.start();
    clock.advanceMs(400);
    up.resume();
    EXPECT_TRUE(up.isRunning());
    EXPECT_EQ(up.getTime(), 400);
    up.pause();
    clock.advanceMs(1000);
    up.resume();
    EXPECT_TRUE(up.isRunning());
    clock.advanceMs(100);
    // 400 ms before the pause plus 100 after it; the 1000 ms spent paused do not count.
    EXPECT_EQ(up.getTime(), 500);

    SimpleTimer down(&cb, SimpleTimer::CountDown, 5000);
    down.setClock(&clock);
    down.start();
    clock.advanceMs(1000);
    down.reset();
    EXPECT_EQ(down.getTime(), 5000);
    // On a stopped timer a new duration shows at once.
    down.setDuration(2000);
    EXPECT_EQ(down.getTime(), 2000);

    // A type value that counts neither way reads its duration until started and 0 afterwards, and
    // the client is not called.
    SimpleTimer other(&cb, static_cast<SimpleTimer::TimerType>(2), 700);
    other.setClock(&clock);
    EXPECT_EQ(other.getTime(), 700);
    other.start();
    EXPECT_EQ(other.getTime(), 0);
    EXPECT_EQ(cb.calls, 0);
}
