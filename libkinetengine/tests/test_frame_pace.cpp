// The frames a tick of the frame loop stands for, by the clock: one per period on time, the
// periods that passed when late (the engine skipped frames), at least one when early, all of
// them after a stall of any length, a fresh count when the rate changes.
#include "libcommon/tests/FakeTimingClock.h"
#include "libkinetengine/engine/FramePace.h"

#include <gtest/gtest.h>

#include <vector>

TEST(FramePace, CountsThePeriodsThatPassedBetweenTicks)
{
    struct Case {
        const char* name;
        std::vector<qint64> gapsUs; // from one tick to the next, the first tick at 0
        std::vector<int> counts;
    } cases[] = {
        {"on time, with jitter", {0, 40000, 38000, 43000, 39000}, {1, 1, 1, 1, 1}},
        {"every other period drawn", {0, 80000, 80000, 80000}, {1, 2, 2, 2}},
        {"a late frame, then the pulse it missed at once", {0, 70000, 2000, 48000}, {1, 2, 1, 1}},
        {"the frames of a late one never lost", {0, 60000, 60000, 60000, 60000}, {1, 2, 1, 2, 1}},
        {"a stall counts all its periods", {0, 40000, 5000000, 40000}, {1, 1, 125, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTimingClock clock;
        FramePace pace;
        pace.setClock(&clock);
        std::vector<int> counts;
        for (qint64 gap : c.gapsUs) {
            clock.advanceMicros(gap);
            counts.push_back(pace.tick(25.0));
        }
        EXPECT_EQ(counts, c.counts);
    }
}

TEST(FramePace, StartsAfreshOnANewRateOrARestart)
{
    FakeTimingClock clock;
    FramePace pace;
    pace.setClock(&clock);
    EXPECT_EQ(pace.tick(25.0), 1);
    clock.advanceMs(200);
    EXPECT_EQ(pace.tick(50.0), 1) << "a new rate";
    clock.advanceMs(40);
    EXPECT_EQ(pace.tick(50.0), 2);
    pace.restart();
    clock.advanceMs(400);
    EXPECT_EQ(pace.tick(50.0), 1) << "after a restart";
    EXPECT_EQ(pace.tick(0.0), 1) << "no rate";
}

TEST(FramePace, CountsFromTheMomentTheFirstFrameAfterAStartWasDrawn)
{
    FakeTimingClock clock;
    FramePace pace;
    pace.setClock(&clock);
    for (const char* start : {"the first start", "a restart"}) {
        SCOPED_TRACE(start);
        pace.restart();
        EXPECT_EQ(pace.tick(25.0), 1);
        clock.advanceMs(300); // the first frame drawn slowly: a load's first pictures
        pace.drawn();
        clock.advanceMs(40);
        EXPECT_EQ(pace.tick(25.0), 1) << "one period after the first frame was drawn";
        clock.advanceMs(300); // any later frame drawn as slowly counts its time
        pace.drawn();
        clock.advanceMs(20);
        EXPECT_EQ(pace.tick(25.0), 8);
        clock.advanceMs(40);
        EXPECT_EQ(pace.tick(25.0), 1);
    }
}
