/*
 * Checks the path from 16-bit stereo blocks to bar heights, peak marks and colour zones. A meter
 * is resized first, since the bar length follows from its height, then fed blocks through process;
 * each block moves the two channel meters by one refresh. Bars fall in changing steps and peaks
 * more slowly, so the tests depend on the exact number and order of blocks fed.
 */
#include "libcommon/audio/AudioLevelMeter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<unsigned char> constantBlock(short left, short right, unsigned int frames = 64)
{
    // Samples are interleaved left, right. They are built as shorts and copied as raw bytes, which
    // keeps the machine's byte order; 64 frames give 256 bytes.
    std::vector<short> s;
    for (unsigned int i = 0; i < frames; ++i) {
        s.push_back(left);
        s.push_back(right);
    }
    std::vector<unsigned char> bytes(s.size() * 2);
    std::memcpy(bytes.data(), s.data(), bytes.size());
    return bytes;
}

// A meter 170 pixels high whose monitor's fade-in block has been consumed.
void prepare(AudioLevelMeter& meter)
{
    meter.resize(QSize(20, 200));
    // Without this block the fade-in would lower the first level a test feeds, and the expected
    // pixel values would not hold.
    auto silence = constantBlock(0, 0);
    meter.process(silence.data(), static_cast<unsigned int>(silence.size()));
}

void feed(AudioLevelMeter& meter, short left, short right)
{
    auto block = constantBlock(left, right);
    meter.process(block.data(), static_cast<unsigned int>(block.size()));
}

} // namespace

TEST(AudioLevelMeter, ResizeSetsBarLengthAndThresholds)
{
    AudioLevelMeter meter;
    EXPECT_EQ(meter.channels(), 2);
    EXPECT_EQ(meter.barHeight(), 0.0f);
    meter.resize(QSize(30, 200));
    EXPECT_EQ(meter.barHeight(), 170.0f);
    const int expected[6] = {0, 170, 157, 144, 127, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(meter.iec_level(i), expected[i]) << i;
    EXPECT_EQ(meter.iec_level(6), 0);
    EXPECT_EQ(meter.iec_level(-1), 0);
    EXPECT_EQ(meter.levelMeter(2), nullptr);

    // Heights are cut to whole pixels: -10 dB lies halfway between 85 and 170, and 127.5 gives
    // 127. Levels above 0 dB are not capped, so +6 dB runs past the bar length to 195. A level a
    // hair below 0 dB still counts as full scale; plain cutting would give 169.
    struct Case {
        float dB;
        int pixels;
    } cases[] = {{0.0f, 170}, {-0.0005f, 170}, {-20.0f, 85}, {-60.0f, 4}, {-70.5f, 0},
                 {-10.0f, 127}, {6.0f, 195}, {-40.0f, 25}};
    for (const Case& c : cases)
        EXPECT_EQ(meter.iec_scale(c.dB), c.pixels) << c.dB;
}

TEST(AudioLevelMeter, LevelsGiveBarsAndColourZones)
{
    // The zone follows from the thresholds 170, 157, 144 and 127 checked above: 165 misses the
    // first but reaches the second, which makes zone 1, and 85 is below all four, which makes zone
    // 4.
    struct Case {
        short sample;
        int bar, zone;
    } cases[] = {
        {32767, 170, 0}, // full scale
        {29205, 165, 1}, // -1 dB
        {20675, 153, 2}, // -4 dB
        {10362, 127, 3}, // -10 dB
        {3277, 85, 4},   // -20 dB
    };
    for (const Case& c : cases) {
        AudioLevelMeter meter;
        prepare(meter);
        feed(meter, c.sample, static_cast<short>(-c.sample));
        EXPECT_EQ(meter.levelMeter(0)->value(), c.bar) << c.sample;
        EXPECT_EQ(meter.levelMeter(0)->peak(), c.bar) << c.sample;
        EXPECT_EQ(meter.levelMeter(0)->colorZone(), c.zone) << c.sample;
        // The right channel only saw negative samples: its level stays at 0 and nothing moves.
        EXPECT_EQ(meter.levelMeter(1)->value(), 0);
        // Zone 3 is what a meter has before its peak rises for the first time.
        EXPECT_EQ(meter.levelMeter(1)->colorZone(), 3);
    }
}

TEST(AudioLevelMeter, FallingBarAndDecayingPeakMark)
{
    AudioLevelMeter meter;
    prepare(meter);
    feed(meter, 4980, 4980);
    LevelMeter* m = meter.levelMeter(0);
    ASSERT_EQ(m->value(), 100);
    ASSERT_EQ(m->peak(), 100);
    EXPECT_EQ(m->colorZone(), 4);

    // The bar's steps grow and then shrink again (1, 2, 4, 8, 13, 20, 25, 20, 7), while the peak
    // loses one pixel a refresh. The bar touches 0 and then settles at 4, the height iec_scale
    // gives for -60 dB, as long as the peak is still above 0.
    const int bars[] = {99, 97, 93, 85, 72, 52, 27, 7, 0, 4, 4};
    const int peaks[] = {99, 98, 97, 96, 95};
    for (size_t i = 0; i < sizeof bars / sizeof bars[0]; ++i) {
        feed(meter, 0, 0);
        EXPECT_EQ(m->value(), bars[i]) << "refresh " << i;
        if (i < sizeof peaks / sizeof peaks[0]) {
            EXPECT_EQ(m->peak(), peaks[i]) << "refresh " << i;
        }
        EXPECT_GE(m->peak(), m->value());
        EXPECT_EQ(m->colorZone(), 4); // zones change only when the peak rises
    }

    // A rising level takes the bar straight up and the peak with it.
    feed(meter, 32767, 32767);
    EXPECT_EQ(m->value(), 170);
    EXPECT_EQ(m->peak(), 170);
    EXPECT_EQ(m->colorZone(), 0);

    meter.reset();
    EXPECT_EQ(m->value(), 0);
    EXPECT_EQ(m->peak(), 0);
    // With the peak at 0, silence changes nothing.
    feed(meter, 0, 0);
    EXPECT_EQ(m->value(), 0);
    EXPECT_EQ(m->peak(), 0);
}

TEST(AudioLevelMeter, MeteringLeavesTheBlockUnchanged)
{
    AudioLevelMeter meter;
    prepare(meter);
    auto block = constantBlock(-32768, 12345, 5);
    const auto copy = block;
    meter.process(block.data(), static_cast<unsigned int>(block.size()));
    EXPECT_EQ(block, copy);
    // The largest positive sample, 32767, stands for 1.0, so 12345 reads as about 0.3768.
    EXPECT_NEAR(meter.audioMonitor()->value(1), 12345 / 32767.0, 1e-6);
    meter.process(nullptr, 20); // nothing to meter
    // A stereo frame takes 4 bytes. These last two calls have no result to compare; they must
    // simply return.
    meter.process(block.data(), 3); // less than one frame
}

TEST(AudioLevelMeter, ColourTables)
{
    const int rgb[7][3] = {{240, 0, 20},  {240, 160, 20}, {220, 220, 20}, {160, 220, 20},
                           {40, 160, 40}, {30, 30, 30},   {80, 80, 80}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(g_defaultColors[i], QColor(rgb[i][0], rgb[i][1], rgb[i][2])) << i;
        EXPECT_EQ(AudioLevelMeter::color(i), g_defaultColors[i]) << i;
        EXPECT_EQ(AudioLevelMeter::color(i).alpha(), 255);
    }
    // The table ends at index 6; an index on either side of it gives an invalid colour instead of
    // reading outside the table.
    EXPECT_FALSE(AudioLevelMeter::color(7).isValid());
    EXPECT_FALSE(AudioLevelMeter::color(-1).isValid());
}
