#include "librtcpeer/media/PacketPacer.h"

#include <gtest/gtest.h>

#include <algorithm>

// The packets of a picture leave at the pace (2.5 times the call's rate) after a first burst,
// each one once its wait is over; a gap in the sending fills the burst again, never more; an
// unpaced call (no rate) waits for nothing.
TEST(PacketPacer, SpreadsAPictureOverTheCallsPace)
{
    struct Case {
        const char* what;
        int kbps;
        int packets;   // of 1200 bytes, each offered when the one before has left
        long long gapUs; // a pause before the second half of them
        long long spanUs; // from the first packet's offer to the last one's leaving, about
    };
    const Case cases[] = {
        // 4000 kbit/s: 1.25 bytes a microsecond; 42 packets, 8 of them at once
        {"a key frame", 4000, 42, 0, (42 - 8) * 1200 * 4 / 5},
        {"a delta frame within the burst", 4000, 8, 0, 0},
        {"two pictures apart", 4000, 16, 1000000, 1000000},
        {"no rate", 0, 42, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PacketPacer pacer(c.kbps);
        long long now = 5000000;
        const long long start = now;
        for (int i = 0; i < c.packets; ++i) {
            if (i == c.packets / 2)
                now += c.gapUs;
            const long long wait = pacer.wait(1200, now);
            EXPECT_GE(wait, 0);
            now += wait;
        }
        EXPECT_NEAR(double(now - start), double(c.spanUs), 100.0 + c.packets);
    }
}

// A sleep that overran (a busy machine) is not made up by a burst beyond the bucket, and a
// packet offered before the previous wait ended waits for it too.
TEST(PacketPacer, KeepsThePaceAcrossLateAndEarlyOffers)
{
    PacketPacer pacer(4000);
    long long now = 0;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(pacer.wait(1200, now), 0);
    const long long first = pacer.wait(1200, now);
    EXPECT_NEAR(double(first), 960.0, 2.0);
    // offered again at once, before the first wait is over: it waits that one out and its own
    EXPECT_NEAR(double(pacer.wait(1200, now)), 2.0 * 960.0, 4.0);
    // a second later the bucket is full again: 8 packets at once, not a second's worth
    now += 1000000;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(pacer.wait(1200, now), 0);
    EXPECT_GT(pacer.wait(1200, now), 0);
}

// A pace set below what is sent holds no packet longer than the bound: the delay stays within
// it however many come.
TEST(PacketPacer, HoldsNoPacketLongerThanTheBound)
{
    PacketPacer pacer(100); // 31 bytes a millisecond
    long long now = 0, longest = 0;
    for (int i = 0; i < 2000; ++i) {
        const long long wait = pacer.wait(1200, now);
        longest = std::max(longest, wait);
        EXPECT_LE(wait, PacketPacer::kMaxWaitUs);
        now += 100; // offered ten times as fast as the pace
    }
    EXPECT_GT(longest, PacketPacer::kMaxWaitUs / 2);
}
