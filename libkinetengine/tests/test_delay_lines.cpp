// Picture and sound delay lines: slot counts, lag, silence while filling, re-sizing.

#include "libkinetengine/delay/AudioDelay.h"
#include "libkinetengine/delay/VideoDelay.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A buffer with the same number in every byte, so any byte read back tells which frame or block it
// came from.
std::vector<unsigned char> numbered(int n, int size)
{
    return std::vector<unsigned char>(static_cast<size_t>(size), static_cast<unsigned char>(n));
}

} // namespace

TEST(DelayLines, VideoSlotCounts)
{
    // The count is the delay in frames rounded to the nearest whole, halves upwards: 220 ms at 25
    // fps is 5.5 and gives 6, 210 ms is 5.25 and gives 5. A zero or negative delay or a zero rate
    // gives 0.
    struct Case {
        double ms, fps;
        int slots;
    } cases[] = {
        {200, 25, 5}, {1000, 30, 30}, {220, 25, 6}, {210, 25, 5}, {20, 25, 1}, {19, 25, 0}, // 0.475
        {0, 25, 0},   {-40, 25, 0},   {200, 0, 0},  {100, 29.97, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VideoDelay::slotCount(c.ms, c.fps), c.slots) << c.ms << " ms at " << c.fps;
}

TEST(DelayLines, AudioSlotCounts)
{
    // The block is in bytes, and the counts fit four bytes per sample step: 100 ms at 48000 is
    // 19200 bytes, or 4.69 blocks of 4096, rounded to 5. A block size of 0 must give 0 and not
    // divide.
    struct Case {
        double ms, rate;
        int block, slots;
    } cases[] = {
        {100, 48000, 4096, 5}, {10, 48000, 4096, 0}, {1000, 48000, 4096, 47},
        {100, 48000, 0, 0},    {0, 48000, 4096, 0},  {100, 48000, 8192, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AudioDelay::slotCount(c.ms, c.rate, c.block), c.slots) << c.ms << " ms, block " << c.block;
}

TEST(DelayLines, VideoLagsBySlotsMinusOne)
{
    struct Case {
        double ms, fps;
        int slots;
    } cases[] = {{200, 25, 5}, {1000, 30, 30}, {40, 25, 1}};
    for (const Case& c : cases) {
        VideoDelay line;
        line.setDelay(c.ms);
        EXPECT_TRUE(line.isEnable());
        // The frame just queued takes a slot itself, so the lag is one less than the count. With 5
        // slots, frames 0 to 3 give nothing and frame 4 brings out frame 0. With 1 slot a frame
        // comes straight back.
        for (int k = 0; k < c.slots + 5; ++k) {
            auto frame = numbered(k, 64);
            line.enqueue(c.fps, frame.data(), 64);
            unsigned char* out = line.dequeue();
            if (k < c.slots - 1) {
                EXPECT_EQ(out, nullptr) << "frame " << k;
            } else {
                ASSERT_NE(out, nullptr) << "frame " << k;
                EXPECT_EQ(out[0], k - (c.slots - 1));
                EXPECT_EQ(out[63], k - (c.slots - 1));
            }
        }
        EXPECT_EQ(line.ringSlots(), c.slots);
    }
}

TEST(DelayLines, VideoDelayChangeEmptiesOnlyOnNewSlotCount)
{
    struct Case {
        double newMs;
        bool kept;
    } cases[] = {{220, false}, {210, true}, {200, true}};
    for (const Case& c : cases) {
        VideoDelay line;
        line.setDelay(200);
        for (int k = 0; k < 5; ++k) {
            auto frame = numbered(k, 16);
            line.enqueue(25, frame.data(), 16);
        }
        ASSERT_NE(line.dequeue(), nullptr);
        line.setDelay(c.newMs);
        // setDelay leaves the stored frames alone; the slot count is worked out again by enqueue,
        // which is also told the frame rate.
        EXPECT_NE(line.dequeue(), nullptr) << "the change waits for the next frame";
        auto frame = numbered(5, 16);
        line.enqueue(25, frame.data(), 16);
        unsigned char* out = line.dequeue();
        if (c.kept) {
            ASSERT_NE(out, nullptr);
            // Frame 1 is right although dequeue has run twice before: reading does not advance the
            // line, queuing does.
            EXPECT_EQ(out[0], 1);
        } else {
            EXPECT_EQ(out, nullptr) << c.newMs;
        }
    }
}

TEST(DelayLines, VideoFrameOfAnotherSizeStartsAgainAndNeverOverruns)
{
    VideoDelay line;
    line.setDelay(80); // 2 slots at 25 fps
    auto small = numbered(1, 8);
    line.enqueue(25, small.data(), 8);
    line.enqueue(25, small.data(), 8);
    ASSERT_NE(line.dequeue(), nullptr);
    // A new frame size drops the small frames, so the line needs two large ones before it yields
    // again. Checking byte 4095 shows that the slots grew too.
    auto large = numbered(7, 4096);
    line.enqueue(25, large.data(), 4096);
    EXPECT_EQ(line.dequeue(), nullptr);
    line.enqueue(25, large.data(), 4096);
    unsigned char* out = line.dequeue();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out[4095], 7);
}

TEST(DelayLines, VideoZeroSlotsAndNullFramesGiveNothing)
{
    VideoDelay line;
    line.setDelay(10); // 0.25 frames
    auto frame = numbered(3, 16);
    // With 0 slots the picture line returns null and does not pass the frame through, so a caller
    // has to handle that itself.
    for (int k = 0; k < 10; ++k) {
        line.enqueue(25, frame.data(), 16);
        EXPECT_EQ(line.dequeue(), nullptr);
    }
    line.setDelay(200);
    // Ten null frames are twice the 5 slots, so a null result shows that they do not fill the
    // line.
    for (int k = 0; k < 10; ++k)
        line.enqueue(25, nullptr, 16);
    EXPECT_EQ(line.dequeue(), nullptr);
    line.setDelay(0);
    EXPECT_FALSE(line.isEnable());
}

TEST(DelayLines, AudioSilenceWhileFillingThenLag)
{
    struct Case {
        double ms;
        int block, slots;
    } cases[] = {{100, 4096, 5}, {10, 4096, 0}, {100, 8192, 2}};
    for (const Case& c : cases) {
        AudioDelay line;
        line.setDelay(c.ms);
        // The silent block takes its size from the first block queued, so before that there is
        // nothing to return.
        EXPECT_EQ(line.dequeue(), nullptr) << "nothing before the first block";
        for (int k = 0; k < 12; ++k) {
            // Numbering starts at 1 because 0 is silence.
            auto block = numbered(k + 1, c.block);
            line.enqueue(48000, block.data(), c.block);
            unsigned char* out = line.dequeue();
            ASSERT_NE(out, nullptr);
            // A delay too short for one slot gives silence for good, not undelayed sound. With 5
            // slots, k 0 to 3 are silent and k 4 returns block 1.
            const bool silent = c.slots == 0 || k < c.slots - 1;
            const int expected = silent ? 0 : k + 1 - (c.slots - 1);
            EXPECT_EQ(out[0], expected) << c.ms << " ms block " << k;
            EXPECT_EQ(out[c.block - 1], expected) << c.ms << " ms block " << k;
        }
        EXPECT_EQ(line.silentSize(), c.block);
    }
}

TEST(DelayLines, AudioBlockSizeChangeRemakesSilenceAndRing)
{
    AudioDelay line;
    line.setDelay(100);
    auto block = numbered(9, 4096);
    for (int k = 0; k < 5; ++k)
        line.enqueue(48000, block.data(), 4096);
    ASSERT_EQ(line.dequeue()[0], 9);
    auto big = numbered(5, 8192); // 100 ms now spans 2 blocks
    line.enqueue(48000, big.data(), 8192);
    EXPECT_EQ(line.silentSize(), 8192);
    unsigned char* out = line.dequeue();
    ASSERT_NE(out, nullptr);
    // The last byte is read to show that the silence has the new length; a leftover 9 would mean
    // the old ring was still in use.
    EXPECT_EQ(out[8191], 0);
    line.enqueue(48000, big.data(), 8192);
    EXPECT_EQ(line.dequeue()[8191], 5);
    EXPECT_EQ(line.ringSlots(), 2);
}
