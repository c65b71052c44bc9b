#include "librtcpeer/media/Bitstream.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Bitstream, StartCodeSearch)
{
    struct Case {
        std::vector<unsigned char> data;
        long position;
        unsigned long length;
    } cases[] = {
        {{0, 0, 0, 1, 0x67, 1, 2, 3}, 0, 4},
        {{0, 0, 1, 0x65, 1, 2, 3, 4}, 0, 3},
        {{9, 9, 0, 0, 1, 0x41, 7, 7, 7}, 2, 3},
        {{0, 0, 1}, -1, 0}, // fewer than 4 bytes
        {{5, 5, 5, 5, 0, 0, 1, 0x65}, -1, 0}, // begins within the last 4 bytes
        {{5, 5, 5, 0, 0, 1, 0x65, 1}, 3, 3}, // 5 bytes before the end: found
        {{1, 2, 3, 4, 5, 6, 7, 8}, -1, 0},
    };
    for (const Case& c : cases) {
        unsigned long length = 0;
        EXPECT_EQ(Bitstream::nextNaluPosition(c.data.data(), c.data.size(), &length), c.position);
        if (c.position >= 0) {
            EXPECT_EQ(length, c.length);
        }
    }
}

TEST(Bitstream, H264FrameSplitsIntoItsUnits)
{
    // SPS and PPS with 4-byte codes, an IDR slice with a 3-byte code.
    const std::vector<unsigned char> frame = {0, 0, 0, 1, 0x67, 0xAA, 0, 0, 0, 1, 0x68, 0xBB,
                                              0, 0, 1, 0x65, 0xCC, 0xDD, 0xEE, 0xFF, 0x11};
    std::vector<unsigned char> nalTypes;
    unsigned long offset = 0;
    while (offset < frame.size()) {
        unsigned long length = 0;
        const long at = Bitstream::nextNaluPosition(frame.data() + offset, frame.size() - offset, &length);
        if (at < 0)
            break;
        offset += unsigned(at) + length;
        nalTypes.push_back(frame[offset]);
    }
    EXPECT_EQ(nalTypes, (std::vector<unsigned char>{0x67, 0x68, 0x65}));
}

TEST(Bitstream, Vp9KeyBit)
{
    struct Case {
        unsigned char first;
        bool key;
    } cases[] = {
        {0x80, true}, // marker 10, profile 0, show-existing 0, key frame
        {0x84, false}, // profile 0 inter frame
        {0x88, false}, // profile 0 shown existing frame
        {0xA0, true}, // profile 1 key
        {0xA4, false}, // profile 1 inter
        {0x90, true}, // profile 2 key
        {0x94, false}, // profile 2 inter
        {0xB0, true}, // profile 3 key (reserved bit, then show-existing, then frame type)
        {0xB2, false}, // profile 3 inter
        {0xB4, false}, // profile 3 shown existing frame
    };
    for (const Case& c : cases) {
        const unsigned char data[3] = {c.first, 0x49, 0x83};
        EXPECT_EQ(Bitstream::vp9IsKeyFrame(data, 3), c.key) << int(c.first);
    }
    const unsigned char two[2] = {0x80, 0};
    EXPECT_FALSE(Bitstream::vp9IsKeyFrame(two, 2));
}

TEST(Bitstream, CodecNames)
{
    using T = Bitstream::VideoCodecType;
    EXPECT_EQ(Bitstream::codecTypeFromName("h264"), T::H264);
    EXPECT_EQ(Bitstream::codecTypeFromName("Vp8"), T::VP8);
    EXPECT_EQ(Bitstream::codecTypeFromName("VP9"), T::VP9);
    EXPECT_EQ(Bitstream::codecTypeFromName("AV1"), T::Generic);
    EXPECT_EQ(Bitstream::hostCodecId(T::H264), 27);
    EXPECT_EQ(Bitstream::hostCodecId(T::VP8), 139);
    EXPECT_EQ(Bitstream::hostCodecId(T::VP9), 167);
    EXPECT_EQ(Bitstream::codecName(T::H264), "H264");
}
