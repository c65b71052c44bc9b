/*
 * Checks how two successive frames are woven into one, by comparing output bytes with a formula
 * over frame, line and column. The tests build synthetic frames and pass them to filterFrame,
 * which returns false while the first of a pair is held and true once the second has been woven
 * into buffer. The field mode picks the weave: 0 merges two fields into a frame of double height,
 * 1 takes the even lines from the first frame, 2 takes them from the second. A filter sets itself
 * up from the first usable frame unless initialize was called before. Frames passed in are not
 * deleted by the tests, refused ones included.
 */
#include "libcommon/convert/Interlace.h"
#include "libcommon/media/VideoQueue.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <cstring>
#include <vector>

namespace {

// A byte pattern that tells frames, lines and columns apart.
unsigned char pattern(int frameId, int line, int column)
{
    return static_cast<unsigned char>(frameId * 67 + line * 13 + column * 7);
}

// An owning packed frame whose line l holds pattern(frameId, l, column), over rowBytes bytes a
// line and lines lines; extra bytes (alpha planes) follow the same rule with lines counted on.
VideoQueue* packedFrame(int frameId, int width, int height, int format, int rowBytes, int lines)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(rowBytes) * lines);
    for (int l = 0; l < lines; ++l)
        for (int c = 0; c < rowBytes; ++c)
            bytes[static_cast<size_t>(l) * rowBytes + c] = pattern(frameId, l, c);
    // The vector dies on return, so the frame must hold bytes of its own by then.
    return new VideoQueue(bytes.data(), width, height, format, true, nullptr);
}

VideoQueue* uyvyFrame(int frameId, int width, int height)
{
    return packedFrame(frameId, width, height, EnumType::UYVY, width * 2, height);
}

} // namespace

TEST(InterlaceFormats, PixelFormatsAndFrameSizes)
{
    // An av of -1 with size 0 marks a format the filter does not support. UYVA maps to the same
    // FFmpeg format as UYVY but needs 3 bytes a pixel instead of 2, because its alpha plane
    // follows the picture: 1920 * 1080 * 3 = 6220800.
    struct Case {
        int format, av, size1920x1080;
    } cases[] = {
        {EnumType::YUV420P, AV_PIX_FMT_YUV420P, 3110400},   {EnumType::YUVJ420P, AV_PIX_FMT_YUVJ420P, 3110400},
        {EnumType::YUV422P, AV_PIX_FMT_YUV422P, 4147200},   {EnumType::YUV422P10, AV_PIX_FMT_YUV422P10LE, 8294400},
        {EnumType::YV12, AV_PIX_FMT_YUV420P, 3110400},      {EnumType::NV12, AV_PIX_FMT_NV12, 3110400},
        {EnumType::UYVY, AV_PIX_FMT_UYVY422, 4147200},      {EnumType::YUYV, AV_PIX_FMT_YUYV422, 4147200},
        {EnumType::UYVA, AV_PIX_FMT_UYVY422, 6220800},      {EnumType::BGR24, AV_PIX_FMT_BGR24, 6220800},
        {EnumType::BGR32, AV_PIX_FMT_RGBA, 8294400},        {EnumType::RGB24, AV_PIX_FMT_BGR24, 6220800},
        {EnumType::RGB32, AV_PIX_FMT_BGRA, 8294400},        {EnumType::ARGB, AV_PIX_FMT_ARGB, 8294400},
        {EnumType::BGRA, AV_PIX_FMT_BGRA, 8294400},         {EnumType::RGBA, AV_PIX_FMT_RGBA, 8294400},
        {EnumType::YUVA444P, -1, 0}, {EnumType::NV21, -1, 0}, {EnumType::NV16, -1, 0}, {EnumType::NV61, -1, 0},
        {EnumType::V210, -1, 0},     {EnumType::BGRX, -1, 0}, {EnumType::RGBX, -1, 0}, {EnumType::TEXTURE, -1, 0},
        {0, -1, 0},                  {-3, -1, 0},             {99, -1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Interlace::avFormat(c.format), c.av) << c.format;
        EXPECT_EQ(Interlace::dataSize(1920, 1080, c.format), c.size1920x1080) << c.format;
    }
    // An odd width rounds down: 641 * 3 / 2 is 961.5 and gives 961.
    EXPECT_EQ(Interlace::dataSize(641, 1, EnumType::YUV420P), 961);
    EXPECT_EQ(Interlace::dataSize(0, 1080, EnumType::UYVY), 0);
    EXPECT_EQ(Interlace::dataSize(1920, -2, EnumType::UYVY), 0);
    // 2^40 pixels of 4 bytes make 2^42 bytes, beyond a 32-bit int; the answer is 0, as for an
    // unusable size, and not a wrapped number.
    EXPECT_EQ(Interlace::dataSize(1 << 20, 1 << 20, EnumType::RGBA), 0); // too large for the size type
}

TEST(InterlaceModes, FieldModeFollowsWidthAndFramesPairUp)
{
    // Width alone picks the mode: 1280 gives mode 1 and 1278 gives mode 2 at the same height of 4
    // lines.
    struct Case {
        int width, height, mode;
    } cases[] = {{1920, 1080, 1}, {720, 576, 2}, {1280, 4, 1}, {1278, 4, 2}};
    for (const Case& c : cases) {
        Interlace filter;
        EXPECT_FALSE(filter.initialized);
        // Frames 0 and 1 make the first output, 2 and 3 the second. Pairs do not overlap, so frame
        // 2 is held again instead of being woven with frame 1.
        const int expected[] = {false, true, false, true, false};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(filter.filterFrame(uyvyFrame(i, c.width, c.height), false), expected[i]) << c.width << " #" << i;
        EXPECT_TRUE(filter.initialized);
        EXPECT_EQ(filter.fieldMode, c.mode) << c.width;
        // Woven outputs are counted here, not frames fed: five went in and two came out.
        EXPECT_EQ(filter.frameCount, 2);
        EXPECT_EQ(filter.width, c.width);
        EXPECT_EQ(filter.height, c.height);
        EXPECT_EQ(filter.size, c.width * c.height * 2);
        EXPECT_EQ(filter.pixelFormat, AV_PIX_FMT_UYVY422);
        EXPECT_NE(filter.current, nullptr); // the fifth frame waits for its partner
    }
}

TEST(InterlaceWeave, LinesComeFromTheFieldsOfEachMode)
{
    struct Case {
        int width, mode;
        bool evenFromFirst; // even output lines come from the first frame of the pair
    } cases[] = {{1280, 1, true}, {16, 2, false}};
    for (const Case& c : cases) {
        // Seven lines leave the fields unequal, four even lines against three odd ones, so the
        // last line is covered as well.
        const int h = 7, row = c.width * 2;
        Interlace filter;
        ASSERT_FALSE(filter.filterFrame(uyvyFrame(1, c.width, h), false));
        ASSERT_TRUE(filter.filterFrame(uyvyFrame(2, c.width, h), false));
        ASSERT_EQ(filter.fieldMode, c.mode);
        for (int l = 0; l < h; ++l) {
            const bool even = l % 2 == 0;
            const int source = (even == c.evenFromFirst) ? 1 : 2;
            for (int col = 0; col < row; ++col)
                ASSERT_EQ(filter.buffer[l * row + col], pattern(source, l, col)) << "mode " << c.mode << " line " << l;
        }
    }
}

TEST(InterlaceWeave, MergeModeStacksTwoFieldsIntoOneFrame)
{
    // Packed UYVY fields of 16x3 make a 16x6 frame.
    {
        Interlace filter;
        // Mode 0 has to be asked for through initialize, since a filter that sets itself up from a
        // frame's width takes 1 or 2. The height given is that of one field; the filter then
        // reports the doubled height.
        filter.initialize(0, EnumType::UYVY, 16, 3, false);
        EXPECT_EQ(filter.fieldMode, 0);
        EXPECT_EQ(filter.height, 6);
        EXPECT_EQ(filter.size, 16 * 6 * 2);
        ASSERT_FALSE(filter.filterFrame(uyvyFrame(1, 16, 3), false));
        ASSERT_TRUE(filter.filterFrame(uyvyFrame(2, 16, 3), false));
        for (int l = 0; l < 6; ++l)
            for (int col = 0; col < 32; ++col)
                ASSERT_EQ(filter.buffer[l * 32 + col], pattern(l % 2 ? 2 : 1, l / 2, col)) << l;
    }
    // YUV 4:2:0 fields of 8x4: luma and both chroma planes interleave line by line.
    {
        Interlace filter;
        filter.initialize(0, EnumType::YUV420P, 8, 4, false);
        // Each field: 4 luma lines of 8 bytes, then 2 + 2 chroma lines of 4 bytes, as 12 lines of 4.
        auto field = [](int id) { return packedFrame(id, 8, 4, EnumType::YUV420P, 4, 12); };
        ASSERT_FALSE(filter.filterFrame(field(1), false));
        ASSERT_TRUE(filter.filterFrame(field(2), false));
        for (int l = 0; l < 8; ++l) // luma: line l of the output = field line l / 2
            for (int col = 0; col < 8; ++col) {
                const int srcByte = (l / 2) * 8 + col;
                ASSERT_EQ(filter.picture[0][l * 8 + col], pattern(l % 2 ? 2 : 1, srcByte / 4, srcByte % 4));
            }
        for (int plane = 1; plane <= 2; ++plane)
            for (int l = 0; l < 4; ++l)
                for (int col = 0; col < 4; ++col) {
                    const int srcLine = 8 + (plane - 1) * 2 + l / 2;
                    ASSERT_EQ(filter.picture[plane][l * 4 + col], pattern(l % 2 ? 2 : 1, srcLine, col))
                        << "plane " << plane << " line " << l;
                }
    }
}

TEST(InterlaceWeave, AlphaPlaneOfUyvaFramesIsWovenToo)
{
    const int w = 8, h = 4;
    // UYVA: w*h*2 picture bytes, then w*h alpha bytes; as lines of w bytes: 2h + h lines.
    auto frame = [&](int id) { return packedFrame(id, w, h, EnumType::UYVA, w, 3 * h); };
    Interlace filter;
    ASSERT_FALSE(filter.filterFrame(frame(1), true));
    ASSERT_TRUE(filter.filterFrame(frame(2), true));
    ASSERT_EQ(filter.fieldMode, 2);
    ASSERT_EQ(filter.size, w * h * 3);
    // The alpha plane starts right behind the picture bytes, here at 8 * 4 * 2 = 64 of 96.
    ASSERT_EQ(filter.alphaPicture, filter.buffer + w * h * 2);
    for (int l = 0; l < h; ++l)
        for (int col = 0; col < w; ++col)
            EXPECT_EQ(filter.alphaPicture[l * w + col], pattern(l % 2 ? 1 : 2, 2 * h + l, col)) << l;

    // Without alpha the plane is left alone.
    Interlace plain;
    ASSERT_FALSE(plain.filterFrame(frame(1), false));
    ASSERT_TRUE(plain.filterFrame(frame(2), false));
    EXPECT_EQ(plain.alphaPicture, nullptr);
    // Both frames hold a nonzero byte at this place (171 and 238), so the 0 shows that neither
    // alpha plane was copied.
    EXPECT_EQ(plain.buffer[w * h * 2], 0);
}

TEST(InterlaceFrameSize, NewSizeSetsTheFilterUpAgain)
{
    // Set up for standard definition, then fed high definition: the output follows the frames
    // instead of writing past the old buffer, and no pair mixes the two sizes.
    Interlace filter;
    // Mode 1 is forced on a width that would choose 2 by itself. It lasts until the size changes;
    // the 720x480 frames further down then get mode 2 from their width.
    filter.initialize(1, EnumType::UYVY, 720, 576, false);
    ASSERT_FALSE(filter.filterFrame(uyvyFrame(1, 720, 576), false));
    ASSERT_FALSE(filter.filterFrame(uyvyFrame(2, 1920, 1080), false)); // held SD frame dropped
    EXPECT_EQ(filter.width, 1920);
    EXPECT_EQ(filter.height, 1080);
    EXPECT_EQ(filter.fieldMode, 1);
    EXPECT_EQ(filter.size, 1920 * 1080 * 2);
    ASSERT_TRUE(filter.filterFrame(uyvyFrame(3, 1920, 1080), false));
    EXPECT_EQ(filter.buffer[1079 * 3840 + 3839], pattern(3, 1079, 3839));

    // Smaller frames too, and a height change alone.
    ASSERT_FALSE(filter.filterFrame(uyvyFrame(4, 720, 480), false));
    ASSERT_TRUE(filter.filterFrame(uyvyFrame(5, 720, 480), false));
    EXPECT_EQ(filter.size, 720 * 480 * 2);
    EXPECT_EQ(filter.fieldMode, 2);
    ASSERT_FALSE(filter.filterFrame(uyvyFrame(6, 720, 576), false));
    ASSERT_TRUE(filter.filterFrame(uyvyFrame(7, 720, 576), false));
    EXPECT_EQ(filter.height, 576);

    // Merging fields stays merging when the field size changes.
    Interlace merge;
    merge.initialize(0, EnumType::UYVY, 16, 3, false);
    ASSERT_FALSE(merge.filterFrame(uyvyFrame(1, 16, 5), false));
    ASSERT_TRUE(merge.filterFrame(uyvyFrame(2, 16, 5), false));
    EXPECT_EQ(merge.fieldMode, 0);
    EXPECT_EQ(merge.height, 10);
    EXPECT_EQ(merge.buffer[9 * 32 + 31], pattern(2, 4, 31));
}

TEST(InterlaceFrameSize, FramesTooSmallForTheirSizeAreRefused)
{
    // A 16x6 frame needs 192 bytes as UYVY and 288 as UYVA, so the first two cases fall short. The
    // others have no data, a format without a known size, or a width of 0.
    struct Case {
        const char* name;
        int bytes, width, height, format;
        bool withData;
    } cases[] = {
        {"short UYVY", 100, 16, 6, EnumType::UYVY, true},
        {"UYVA without room for alpha", 16 * 6 * 2, 16, 6, EnumType::UYVA, true},
        {"no data", 0, 16, 6, EnumType::UYVY, false},
        {"unsupported format", 16 * 6 * 4, 16, 6, EnumType::BGRX, true},
        {"no width", 192, 0, 6, EnumType::UYVY, true},
    };
    for (const Case& c : cases) {
        Interlace filter;
        // A good frame is held first, because false alone would not tell a refused frame from one
        // kept as the first of a pair. The good frame after the bad one must complete the pair.
        ASSERT_FALSE(filter.filterFrame(uyvyFrame(1, 16, 6), false));
        VideoQueue* bad = c.withData ? new VideoQueue(nullptr, c.bytes) : new VideoQueue();
        bad->setWidth(c.width);
        bad->setHeight(c.height);
        bad->setFormat(c.format);
        EXPECT_FALSE(filter.filterFrame(bad, true)) << c.name;
        // The filter is unchanged: the held frame pairs with the next good one.
        EXPECT_EQ(filter.width, 16) << c.name;
        EXPECT_TRUE(filter.filterFrame(uyvyFrame(2, 16, 6), false)) << c.name;
    }
    Interlace filter;
    EXPECT_FALSE(filter.filterFrame(nullptr, false));
    EXPECT_FALSE(filter.initialized);

    // Odd field heights cannot be merged with vertically subsampled chroma.
    Interlace merge;
    merge.initialize(0, EnumType::YUV420P, 8, 3, false);
    // Two tries are needed: a first frame returns false even when accepted, but a second accepted
    // one would return true and raise frameCount. The 8x3 layout takes 24 luma bytes and two
    // chroma planes of 4 * 2, 40 in all, so the 64 bytes rule out lack of room as the cause.
    for (int i = 0; i < 2; ++i) {
        VideoQueue* odd = new VideoQueue(nullptr, 64); // room enough for FFmpeg's 8x3 layout
        odd->setWidth(8);
        odd->setHeight(3);
        odd->setFormat(EnumType::YUV420P);
        EXPECT_FALSE(merge.filterFrame(odd, false));
    }
    EXPECT_EQ(merge.frameCount, 0);
}

TEST(InterlaceCopy, FieldsOfAPlaneAndUnknownFormats)
{
    // Five source lines of 4 bytes; fields into an interleaved destination.
    struct Case {
        int srcField, dstField;
        bool interleave;
        std::vector<int> dstLineFromSrc; // -1: untouched
    } cases[] = {
        {Interlace::UpperField, Interlace::UpperField, true, {0, -1, 2, -1, 4, -1}},
        {Interlace::LowerField, Interlace::LowerField, true, {-1, 1, -1, 3, -1, -1}},
        {Interlace::AllLines, Interlace::LowerField, true, {-1, 0, -1, 1, -1, 2, -1, 3, -1, 4}},
        {Interlace::UpperField, Interlace::UpperField, false, {0, 2, 4, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> src(5 * 4), dst(c.dstLineFromSrc.size() * 4, 0xEE);
        for (size_t i = 0; i < src.size(); ++i)
            src[i] = static_cast<uint8_t>(i / 4 * 10 + i % 4);
        uint8_t* const s[4] = {src.data(), nullptr, nullptr, nullptr};
        uint8_t* const d[4] = {dst.data(), nullptr, nullptr, nullptr};
        const int ls[4] = {4, 0, 0, 0};
        Interlace::copyPictureField(d, ls, s, ls, AV_PIX_FMT_GRAY8, 5, c.srcField, c.interleave, c.dstField);
        for (size_t l = 0; l < c.dstLineFromSrc.size(); ++l)
            for (int col = 0; col < 4; ++col) {
                const int from = c.dstLineFromSrc[l];
                EXPECT_EQ(dst[l * 4 + col], from < 0 ? 0xEE : from * 10 + col) << "field " << c.srcField << " line " << l;
            }
    }
    std::vector<uint8_t> src(16, 1), dst(16, 0xEE);
    uint8_t* const s[4] = {src.data(), nullptr, nullptr, nullptr};
    uint8_t* const d[4] = {dst.data(), nullptr, nullptr, nullptr};
    const int ls[4] = {4, 0, 0, 0};
    // Neither -1, which avFormat returns for unsupported formats, nor a number outside FFmpeg's
    // list describes a plane layout, so nothing may be written.
    Interlace::copyPictureField(d, ls, s, ls, -1, 4, Interlace::AllLines, false, 0);
    Interlace::copyPictureField(d, ls, s, ls, 100000, 4, Interlace::AllLines, false, 0);
    EXPECT_EQ(dst, std::vector<uint8_t>(16, 0xEE));
}
