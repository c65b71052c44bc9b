/*
 * Checks that a picture is scaled into a box with its shape nearly kept and that the thumbnail
 * owns the resulting bytes. The size calculation is tested by itself first, then pictures are
 * scaled from raw planes and from an AVFrame, and arguments that cannot work must be refused
 * without leaving data. The last test compares the scaled bytes with what the ffmpeg tool makes of
 * the same generated frame.
 */
#include "libkinetengine/playback/decode/Thumbnail.h"

#include "testsupport/MediaFixtures.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

TEST(Thumbnail, FitsIntoTheBoxWithSidesRoundedUpToFour)
{
    // The side that limits the scale takes the size of the box, the other is truncated, and both
    // are then raised to a multiple of four. 1920x1080 gives 160 * 1080 / 1920 = 90 and so 92. The
    // result can exceed the box: 158x118 becomes 160x120. For 4000x10 the height would be 0.4, and
    // it still comes out as 4 instead of zero.
    struct Case {
        QSize box;
        int w, h;
        int expectedW, expectedH;
    };
    const Case cases[] = {
        {{160, 120}, 1920, 1080, 160, 92}, // 90 raised to 92
        {{160, 120}, 1080, 1920, 68, 120}, // 67 truncated, raised to 68
        {{160, 120}, 640, 480, 160, 120},  // the box's shape
        {{158, 118}, 316, 236, 160, 120},  // the box's shape, rounded up
        {{160, 120}, 80, 60, 160, 120},    // small sources are scaled up
        {{160, 120}, 4000, 10, 160, 4},    // a thin strip keeps a picture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " into " << c.box.width() << "x" << c.box.height());
        // The preset of -1 shows that both results are really written.
        int w = -1, h = -1;
        EXPECT_TRUE(Thumbnail::calculateDimensions(c.box, c.w, c.h, w, h));
        EXPECT_EQ(w, c.expectedW);
        EXPECT_EQ(h, c.expectedH);
    }
    int w = -1, h = -1;
    EXPECT_FALSE(Thumbnail::calculateDimensions(QSize(0, 120), 100, 100, w, h));
    EXPECT_FALSE(Thumbnail::calculateDimensions(QSize(160, 120), 0, 100, w, h));
    // A refusal sets both results to zero instead of leaving them as they were.
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

// A 320x180 RGB24 picture: left half red, right half blue, a white bottom quarter.
std::vector<uint8_t> testPicture(int w, int h)
{
    // The sides are widened to size_t before they are multiplied, so the product is not formed in
    // int.
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
            // The white strip is tested first because it runs across both halves; for a height of
            // 180 it starts at row 135.
            if (y >= h * 3 / 4) {
                p[0] = p[1] = p[2] = 255;
            } else if (x < w / 2) {
                p[0] = 255, p[1] = 0, p[2] = 0;
            } else {
                p[0] = 0, p[1] = 0, p[2] = 255;
            }
        }
    return rgb;
}

void expectRgbNear(const uint8_t* p, int r, int g, int b, int tolerance)
{
    EXPECT_NEAR(p[0], r, tolerance);
    EXPECT_NEAR(p[1], g, tolerance);
    EXPECT_NEAR(p[2], b, tolerance);
}

TEST(Thumbnail, ScalesAGeneratedPictureIntoTheTargetFormat)
{
    const int w = 320, h = 180;
    std::vector<uint8_t> rgb = testPicture(w, h);

    // the same picture as the RGB source itself and as YUV 4:2:0, as a decoder hands it out
    AVFrame* yuv = av_frame_alloc();
    yuv->width = w;
    yuv->height = h;
    yuv->format = AV_PIX_FMT_YUV420P;
    // Width, height and format have to be set before this call, which derives the plane sizes from
    // them. Rows may be padded, so the frame's own line sizes are used afterwards and not the
    // width.
    ASSERT_EQ(av_frame_get_buffer(yuv, 32), 0);
    // Input and output have the same size, so this step changes the pixel format and scales
    // nothing.
    SwsContext* toYuv = sws_getContext(w, h, AV_PIX_FMT_RGB24, w, h, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
    const uint8_t* rgbPlanes[4] = {rgb.data(), nullptr, nullptr, nullptr};
    const int rgbLines[4] = {w * 3, 0, 0, 0};
    sws_scale(toYuv, rgbPlanes, rgbLines, 0, h, yuv->data, yuv->linesize);
    sws_freeContext(toYuv);

    struct Case {
        const char* name;
        bool fromFrame;
        int tolerance;
    };
    // The YUV case gets a wider tolerance, since the conversion there and back rounds and the
    // colour planes have half the resolution.
    const Case cases[] = {{"RGB24 planes", false, 2}, {"YUV 4:2:0 frame", true, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Thumbnail t;
        EXPECT_EQ(t.originSize(), QSize(-1, -1));
        const bool ok = c.fromFrame
            ? t.createThumbnail(yuv, QSize(160, 120), AV_PIX_FMT_RGB24, SWS_BILINEAR)
            : t.createThumbnail(rgbPlanes, rgbLines, w, h, AV_PIX_FMT_RGB24, QSize(160, 120), AV_PIX_FMT_RGB24, SWS_BILINEAR);
        ASSERT_TRUE(ok);
        EXPECT_EQ(t.getWidth(), 160);
        EXPECT_EQ(t.getHeight(), 92);
        EXPECT_EQ(t.originSize(), QSize(w, h));
        ASSERT_NE(t.getData(), nullptr);
        EXPECT_EQ(t.getSize(), 160 * 92 * 3);
        // Rows follow each other without padding, which matches the size of 160 * 92 * 3 checked
        // above.
        auto at = [&t](int x, int y) { return t.getData() + (size_t(y) * 160 + size_t(x)) * 3; };
        // In the thumbnail the colours meet at column 80 and the white starts near row 69, so the
        // four points lie clear of the blended edges.
        expectRgbNear(at(20, 20), 255, 0, 0, c.tolerance);
        expectRgbNear(at(140, 20), 0, 0, 255, c.tolerance);
        expectRgbNear(at(40, 85), 255, 255, 255, c.tolerance);
        expectRgbNear(at(120, 85), 255, 255, 255, c.tolerance);
    }
    // The frame was allocated by hand, so it is released here together with its buffers.
    av_frame_free(&yuv);
}

TEST(Thumbnail, BadInputIsRefusedWithoutAPicture)
{
    std::vector<uint8_t> rgb = testPicture(64, 36);
    const uint8_t* planes[4] = {rgb.data(), nullptr, nullptr, nullptr};
    const int lines[4] = {64 * 3, 0, 0, 0};
    // Each row spoils one argument and keeps the others usable, so a refusal can be put down to
    // that argument.
    struct Case {
        const char* name;
        const uint8_t* const* planes;
        int w, h, sourceFormat;
        QSize box;
        int targetFormat;
    };
    const Case cases[] = {
        {"no planes", nullptr, 64, 36, AV_PIX_FMT_RGB24, QSize(32, 32), AV_PIX_FMT_RGB24},
        {"unknown source format", planes, 64, 36, 100000, QSize(32, 32), AV_PIX_FMT_RGB24},
        {"unknown target format", planes, 64, 36, AV_PIX_FMT_RGB24, QSize(32, 32), -5},
        {"empty box", planes, 64, 36, AV_PIX_FMT_RGB24, QSize(0, 32), AV_PIX_FMT_RGB24},
        {"empty source", planes, 0, 36, AV_PIX_FMT_RGB24, QSize(32, 32), AV_PIX_FMT_RGB24},
        {"format the scaler cannot write", planes, 64, 36, AV_PIX_FMT_RGB24, QSize(32, 32), AV_PIX_FMT_VDPAU},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object per case makes sure that the null data and the zero size are not left
        // over from an earlier one.
        Thumbnail t;
        EXPECT_FALSE(t.createThumbnail(c.planes, lines, c.w, c.h, c.sourceFormat, c.box, c.targetFormat, SWS_BILINEAR));
        EXPECT_EQ(t.getData(), nullptr);
        EXPECT_EQ(t.getSize(), 0);
    }
    EXPECT_FALSE(Thumbnail().createThumbnail(nullptr, QSize(32, 32), AV_PIX_FMT_RGB24, SWS_BILINEAR));
}

TEST(Thumbnail, KeepsItsOwnCopyAndIsRemade)
{
    // Eight bytes for a picture of 2 by 1, four to a pixel.
    std::vector<uint8_t> bytes{1, 2, 3, 4, 5, 6, 7, 8};
    Thumbnail copy(2, 1, bytes.data(), int(bytes.size()));
    // The source is changed after construction; that the thumbnail still holds 1 proves it does
    // not point into the vector.
    bytes[0] = 99;
    ASSERT_NE(copy.getData(), nullptr);
    EXPECT_EQ(copy.getData()[0], 1);
    EXPECT_EQ(copy.getWidth(), 2);
    EXPECT_EQ(copy.getHeight(), 1);
    // Ready-made bytes say nothing about the source they came from, so the origin stays unset
    // until it is given.
    EXPECT_EQ(copy.originSize(), QSize(-1, -1));
    copy.setOriginSize(QSize(640, 360));
    EXPECT_EQ(copy.originSize(), QSize(640, 360));

    // a second thumbnail replaces the first without leaking it
    std::vector<uint8_t> rgb = testPicture(64, 36);
    const uint8_t* planes[4] = {rgb.data(), nullptr, nullptr, nullptr};
    const int lines[4] = {64 * 3, 0, 0, 0};
    // 64x36 goes into 32x32 as 32x18, and the height is raised to 20. RGBA takes four bytes a
    // pixel, so the old buffer of 8 bytes cannot serve, and the origin set by hand is replaced by
    // the size of the new source.
    ASSERT_TRUE(copy.createThumbnail(planes, lines, 64, 36, AV_PIX_FMT_RGB24, QSize(32, 32), AV_PIX_FMT_RGBA, SWS_POINT));
    EXPECT_EQ(copy.getWidth(), 32);
    EXPECT_EQ(copy.getHeight(), 20); // 18 raised to 20
    EXPECT_EQ(copy.getSize(), 32 * 20 * 4);
    EXPECT_EQ(copy.originSize(), QSize(64, 36));

    Thumbnail empty(0, 0, nullptr, 0);
    EXPECT_EQ(empty.getData(), nullptr);
}

} // namespace

namespace {

// A frame of the ffmpeg tool's test pattern against the tool's own scaling of it.
TEST(Thumbnail, MatchesTheToolsScalingOfAGeneratedFrame)
{
    // The pattern is rendered twice, once as an unscaled 4:2:0 frame to feed the thumbnail and
    // once scaled by the tool as the reference. The reference is asked for at 160x92 because
    // 320x180 in a box of 160x120 gives a height of 90, raised to 92.
    auto dir = tqtest::scratchDir();
    const QString source = dir->filePath("frame.yuv");
    const QString expected = dir->filePath("thumb.rgb");
    const QString pattern = "testsrc2=size=320x180:rate=25";
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", pattern, "-frames:v", "1", "-pix_fmt", "yuv420p", "-f", "rawvideo", source}));
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", pattern, "-frames:v", "1", "-vf", "scale=160:92:flags=bilinear",
                                "-pix_fmt", "rgb24", "-f", "rawvideo", expected}));
    QFile in(source), ref(expected);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    ASSERT_TRUE(ref.open(QIODevice::ReadOnly));
    QByteArray yuv = in.readAll();
    const QByteArray want = ref.readAll();
    // Raw video has no header, so the length alone tells whether the frame is complete: 4:2:0
    // takes one and a half bytes a pixel, 86400 here.
    ASSERT_EQ(yuv.size(), 320 * 180 * 3 / 2);
    ASSERT_EQ(want.size(), 160 * 92 * 3);

    auto* base = reinterpret_cast<const uint8_t*>(yuv.constData());
    // The brightness plane fills 57600 bytes. Each colour plane is a quarter of that, 14400, so
    // the second one starts at 57600 * 5 / 4 = 72000.
    const uint8_t* planes[4] = {base, base + 320 * 180, base + 320 * 180 * 5 / 4, nullptr};
    const int lines[4] = {320, 160, 160, 0};
    Thumbnail t;
    ASSERT_TRUE(t.createThumbnail(planes, lines, 320, 180, AV_PIX_FMT_YUV420P, QSize(160, 120), AV_PIX_FMT_RGB24, SWS_BILINEAR));
    ASSERT_EQ(t.getWidth(), 160);
    ASSERT_EQ(t.getHeight(), 92);
    ASSERT_EQ(t.getSize(), want.size());
    // The mean difference per byte is limited rather than each byte, which leaves room for
    // rounding between the two scalings. The cast to uchar matters because char may be signed, and
    // 200 would then count as -56.
    double sum = 0.0;
    for (int k = 0; k < want.size(); ++k)
        sum += std::abs(int(t.getData()[k]) - int(uchar(want[k])));
    EXPECT_LT(sum / want.size(), 4.0);
}

} // namespace
