#include "librtcpeer/media/KeyFrameThrottle.h"

#include <gtest/gtest.h>

#include <vector>

// Requests at the given times (ms): granted when none was granted in the 500 ms before.
TEST(KeyFrameThrottle, PacesRepeatedRequests)
{
    struct Case {
        std::vector<long long> times;
        std::vector<bool> granted;
    };
    const Case cases[] = {
        {{0}, {true}},
        {{0, 100, 499, 500}, {true, false, false, true}},
        {{1000, 1200, 1600, 1700, 2100}, {true, false, true, false, true}},
        {{-5000, 0}, {true, true}}, // any steady clock, also one that starts below zero
    };
    for (const Case& c : cases) {
        KeyFrameThrottle throttle;
        std::vector<bool> got;
        for (long long t : c.times)
            got.push_back(throttle.allow(t));
        EXPECT_EQ(got, c.granted) << "first request at " << c.times.front();
    }
}

// A guest that joins is owed a key frame: granted at its join when the pace allows, otherwise
// at the first program frame once the interval has passed; a key frame granted meanwhile (a
// request of another guest) serves it, and a settled debt asks for nothing more.
TEST(KeyFrameThrottle, AJoinWithinTheIntervalIsServedOnceItPasses)
{
    enum class Event { Ask, Join, Frame };
    struct Step {
        long long ms;
        Event event;
        bool granted;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // A join is an owe() with an allow() at once, as the bridge does; a frame is a settle().
    const Case cases[] = {
        {"join alone", {{0, Event::Join, true}, {40, Event::Frame, false}, {600, Event::Frame, false}}},
        {"join just after a request",
         {{0, Event::Ask, true}, {100, Event::Join, false}, {140, Event::Frame, false}, {499, Event::Frame, false},
          {500, Event::Frame, true}, {540, Event::Frame, false}, {1200, Event::Frame, false}}},
        {"a request serves the owed key frame",
         {{0, Event::Ask, true}, {100, Event::Join, false}, {600, Event::Ask, true}, {640, Event::Frame, false},
          {1300, Event::Frame, false}}},
        {"two joins at once",
         {{0, Event::Join, true}, {10, Event::Join, false}, {40, Event::Frame, false}, {510, Event::Frame, true},
          {550, Event::Frame, false}}},
        {"frames without a join", {{0, Event::Frame, false}, {1000, Event::Frame, false}, {1001, Event::Ask, true}}},
    };
    for (const Case& c : cases) {
        KeyFrameThrottle throttle;
        std::vector<bool> got, wanted;
        for (const Step& s : c.steps) {
            bool granted = false;
            if (s.event == Event::Ask) {
                granted = throttle.allow(s.ms);
            } else if (s.event == Event::Join) {
                throttle.owe();
                granted = throttle.allow(s.ms);
            } else {
                granted = throttle.settle(s.ms);
            }
            got.push_back(granted);
            wanted.push_back(s.granted);
        }
        EXPECT_EQ(got, wanted) << c.what;
        EXPECT_FALSE(throttle.owed()) << c.what;
    }
}
