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
