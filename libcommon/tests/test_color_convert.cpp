/*
 * Checks the conversions from NV12 and I420 to UYVY and from NV12 to planar 4:2:0 against results
 * worked out by formula. Frame supplies the same small picture in both chroma layouts, so one
 * expectedUyvy result serves both UYVY converters. Output buffers for UYVY start filled with 0xEE,
 * which lets the tests see bytes that should have been left alone.
 */
#include "libcommon/convert/ColorConvert.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 4x4 frame: Y(r, c) = 10 r + c; chroma row r holds U = 100 + 10 r + c, V = 200 + 10 r + c
// for chroma column c.
struct Frame {
    std::vector<unsigned char> y, uv, u, v;
    // Builds interleaved and separate chroma from the same numbers. Chroma row 1, column 0 gives U
    // = 110 and V = 210, stored side by side in uv and apart in u and v.
    Frame()
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                y.push_back(static_cast<unsigned char>(10 * r + c));
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) {
                uv.push_back(static_cast<unsigned char>(100 + 10 * r + c));
                uv.push_back(static_cast<unsigned char>(200 + 10 * r + c));
                u.push_back(static_cast<unsigned char>(100 + 10 * r + c));
                v.push_back(static_cast<unsigned char>(200 + 10 * r + c));
            }
    }
};

// Each four-byte group is U, Y, V, Y for two pixels, and two luma rows share one chroma row
// through r / 2. With a pitch of 8, row 3 and pair 1 start at byte 28 and hold 111, 32, 211, 33.
std::vector<unsigned char> expectedUyvy(unsigned int firstRow, unsigned int endRow, unsigned int dstPitch)
{
    // 0xEE is 238, above the largest sample of 211, so an untouched byte cannot be mistaken for
    // picture data.
    std::vector<unsigned char> out(4 * dstPitch, 0xEE);
    for (unsigned int r = firstRow; r < endRow; ++r)
        for (unsigned int pair = 0; pair < 2; ++pair) {
            unsigned char* p = &out[r * dstPitch + 4 * pair];
            p[0] = static_cast<unsigned char>(100 + 10 * (r / 2) + pair);
            p[1] = static_cast<unsigned char>(10 * r + 2 * pair);
            p[2] = static_cast<unsigned char>(200 + 10 * (r / 2) + pair);
            p[3] = static_cast<unsigned char>(10 * r + 2 * pair + 1);
        }
    return out;
}

} // namespace

TEST(ColorConvert, Nv12AndI420ToUyvyOverRowRanges)
{
    // The end row is exclusive. The cases are the whole frame, a range starting on an odd row that
    // shares its chroma with row 0, an empty range, and rows with 4 bytes of padding. Rows are
    // placed by their number in the frame, not from the start of the range.
    struct Case {
        unsigned int first, end, dstPitch;
    } cases[] = {{0, 4, 8}, {1, 3, 8}, {2, 2, 8}, {0, 4, 12}};
    for (const Case& c : cases) {
        Frame f;
        {
            unsigned char* planes[2] = {f.y.data(), f.uv.data()};
            unsigned int pitches[2] = {4, 4};
            std::vector<unsigned char> out(4 * c.dstPitch, 0xEE);
            ColorConvert::nv12ToUyvy(planes, pitches, c.first, c.end, out.data(), c.dstPitch);
            EXPECT_EQ(out, expectedUyvy(c.first, c.end, c.dstPitch)) << c.first << ".." << c.end;
        }
        {
            unsigned char* planes[3] = {f.y.data(), f.u.data(), f.v.data()};
            unsigned int pitches[3] = {4, 2, 2};
            std::vector<unsigned char> out(4 * c.dstPitch, 0xEE);
            ColorConvert::i420ToUyvy(planes, pitches, c.first, c.end, out.data(), c.dstPitch);
            EXPECT_EQ(out, expectedUyvy(c.first, c.end, c.dstPitch)) << c.first << ".." << c.end;
        }
    }
}

TEST(ColorConvert, NarrowDestinationRowsAreNeverOverrun)
{
    // A destination pitch below twice the luma pitch holds fewer pixel pairs; nothing is
    // written past a destination row.
    Frame f;
    unsigned char* planes[2] = {f.y.data(), f.uv.data()};
    unsigned int pitches[2] = {4, 4};
    // Four rows of 4 bytes, then 8 guard bytes that must keep their fill.
    std::vector<unsigned char> out(4 * 4 + 8, 0xEE);
    ColorConvert::nv12ToUyvy(planes, pitches, 0, 4, out.data(), 4);
    for (unsigned int r = 0; r < 4; ++r) {
        EXPECT_EQ(out[r * 4 + 0], 100 + 10 * (r / 2));
        EXPECT_EQ(out[r * 4 + 1], 10 * r);
        EXPECT_EQ(out[r * 4 + 3], 10 * r + 1);
    }
    for (size_t i = 16; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xEE) << i;
    // Four rows at a pitch of 8 would need 32 bytes and out holds 24, so the call must return
    // without writing the frame.
    ColorConvert::nv12ToUyvy(nullptr, pitches, 0, 4, out.data(), 8); // ignored
}

TEST(ColorConvert, Nv12ToPlanar420)
{
    Frame f;
    std::vector<unsigned char> nv12 = f.y;
    nv12.insert(nv12.end(), f.uv.begin(), f.uv.end());
    std::vector<unsigned char> out(nv12.size(), 0);
    ColorConvert::nv12Yuv420p(nv12.data(), out.data(), 4, 4);
    std::vector<unsigned char> expected = f.y;
    // The planar result is 16 luma bytes, then U as 100, 101, 110, 111, then the four V bytes.
    expected.insert(expected.end(), f.u.begin(), f.u.end());
    expected.insert(expected.end(), f.v.begin(), f.v.end());
    EXPECT_EQ(out, expected);
    ColorConvert::nv12Yuv420p(nv12.data(), out.data(), 0, 4); // empty: nothing written
    EXPECT_EQ(out, expected);
}
