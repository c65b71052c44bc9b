// The read-back packers against swscale: a picture of coloured quadrants with gradients and a
// diagonal mark, packed to NV12 and UYVY by the OpenGL read-back (GPU shaders, or the CPU path's
// BGRA read and swscale pack), must match swscale's BT.709 video-range conversion of the same
// RGBA bytes within one code value, byte for byte in the consumers' layout (rows in order, top
// line first), at sizes whose half width or half height is odd. The GPU's NV12 pack takes one
// pass per plane.

#include "libkinetengine/gpu/ConversionPath.h"
#include "libkinetengine/gpu/GpuPasses.h"
#include "libkinetengine/readback/DownloadGL.h"
#include "libkinetengine/readback/ReadbackLayout.h"
#include "libkinetengine/tests/ReadbackTestSupport.h"
#include "testsupport/GLTestContext.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

using rbtest::Bytes;

namespace {

// swscale's conversion of RGBA bytes to NV12 or UYVY: BT.709, full-range RGB to video range,
// each chroma sample the mean of its block (2x2 for NV12, 2x1 for UYVY), as the packers take it.
Bytes swscalePacked(const Bytes& rgba, int w, int h, int format)
{
    const AVPixelFormat to = format == ReadbackLayout::NV12 ? AV_PIX_FMT_NV12 : AV_PIX_FMT_UYVY422;
    SwsContext* sws = sws_alloc_context();
    if (!sws)
        return {};
    av_opt_set_int(sws, "srcw", w, 0);
    av_opt_set_int(sws, "srch", h, 0);
    av_opt_set_int(sws, "src_format", AV_PIX_FMT_RGBA, 0);
    av_opt_set_int(sws, "dstw", w, 0);
    av_opt_set_int(sws, "dsth", h, 0);
    av_opt_set_int(sws, "dst_format", to, 0);
    av_opt_set_int(sws, "sws_flags", SWS_AREA | SWS_ACCURATE_RND, 0);
    av_opt_set_int(sws, "dst_h_chr_pos", 128, 0);
    // UYVY has chroma on every row: co-sited vertically, no blending of neighbouring rows.
    av_opt_set_int(sws, "dst_v_chr_pos", to == AV_PIX_FMT_NV12 ? 128 : 0, 0);
    if (sws_init_context(sws, nullptr, nullptr) < 0) {
        sws_freeContext(sws);
        return {};
    }
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(sws, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    Bytes out(size_t(ReadbackLayout::frameSize(w, h, format)));
    const uint8_t* src[4] = {rgba.data(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {w * 4, 0, 0, 0};
    uint8_t* dst[4] = {out.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {w, 0, 0, 0};
    if (to == AV_PIX_FMT_NV12) {
        dst[1] = out.data() + size_t(w) * size_t(h);
        dstStride[1] = w;
    } else {
        dstStride[0] = 2 * w;
    }
    const int rows = sws_scale(sws, src, srcStride, 0, h, dst, dstStride);
    sws_freeContext(sws);
    return rows == h ? out : Bytes();
}

class ReadbackSwscale : public tqtest::GLTest {
protected:
    void SetUp() override
    {
        tqtest::GLTest::SetUp();
        ConversionPaths::setCurrent(ConversionPath::Gpu);
    }
    void TearDown() override
    {
        ConversionPaths::setCurrent(ConversionPath::Gpu);
        tqtest::GLTest::TearDown();
    }
};

} // namespace

TEST_F(ReadbackSwscale, GpuPacksMatchSwscaleOfTheSamePicture)
{
    struct Case {
        ConversionPath path;
        int format, w, h;
        std::uint64_t passes; // packing passes per frame
    };
    const ConversionPath gpu = ConversionPath::Gpu, cpu = ConversionPath::Cpu;
    const int nv12 = ReadbackLayout::NV12, uyvy = ReadbackLayout::UYVY;
    const Case cases[] = {
        {gpu, nv12, 320, 180, 2}, {gpu, nv12, 162, 94, 2}, {gpu, nv12, 18, 6, 2},    {gpu, nv12, 66, 38, 2},
        {gpu, uyvy, 320, 180, 1}, {gpu, uyvy, 162, 95, 1}, {cpu, nv12, 162, 94, 0}, {cpu, uyvy, 162, 95, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.path == gpu ? "GPU " : "CPU ") << (c.format == nv12 ? "NV12 " : "UYVY ")
                                        << c.w << "x" << c.h);
        ConversionPaths::setCurrent(c.path);
        const Bytes picture = rbtest::quadrantPicture(c.w, c.h);
        GLFramebufferObject fbo(c.w, c.h);
        ASSERT_TRUE(fbo.isValid());
        rbtest::loadPicture(fbo, picture);
        DownloadGL download;
        ASSERT_TRUE(download.initialize(c.w, c.h, c.format));
        // Two frames through one downloader: the second must be the second picture, not the first.
        for (bool mirrored : {false, true}) {
            Bytes shown = picture;
            if (mirrored) {
                for (int y = 0; y < c.h / 2; ++y)
                    std::swap_ranges(shown.begin() + ptrdiff_t(y) * c.w * 4, shown.begin() + ptrdiff_t(y + 1) * c.w * 4,
                                     shown.begin() + ptrdiff_t(c.h - 1 - y) * c.w * 4);
                rbtest::loadPicture(fbo, shown);
            }
            const GpuPasses::Totals before = GpuPasses::totals();
            ASSERT_TRUE(download.enqueue(&fbo, fbo.size(), c.format));
            EXPECT_EQ((GpuPasses::totals() - before).packs, c.passes);
            const unsigned char* frame = download.data();
            expectNoGLError("pack");
            ASSERT_NE(frame, nullptr);
            const Bytes want = swscalePacked(shown, c.w, c.h, c.format);
            ASSERT_EQ(int(want.size()), download.frameSize());
            EXPECT_EQ(rbtest::compareBytes(frame, want, 1), "") << (mirrored ? "upside down" : "upright");
        }
    }
}

// The top-left quadrant is red, the top-right green, the bottom-left blue, the bottom-right
// near white: the NV12 bytes say so at the places the consumers look.
TEST_F(ReadbackSwscale, Nv12QuadrantsLandWhereTheConsumersReadThem)
{
    const int w = 162, h = 94;
    GLFramebufferObject fbo(w, h);
    rbtest::loadPicture(fbo, rbtest::quadrantPicture(w, h));
    DownloadGL download;
    ASSERT_TRUE(download.initialize(w, h, ReadbackLayout::NV12));
    ASSERT_TRUE(download.enqueue(&fbo, fbo.size(), ReadbackLayout::NV12));
    const unsigned char* p = download.data();
    ASSERT_NE(p, nullptr);
    struct Spot {
        const char* where;
        int x, y;
        bool neutral;        // chroma near 128
        bool cbHigh, crHigh; // else above or below it
        int minLuma, maxLuma;
    };
    // Away from the diagonal mark.
    const Spot spots[] = {{"top left, red", 30, 4, false, false, true, 40, 110},
                          {"top right, green", w - 30, 10, false, false, false, 120, 190},
                          {"bottom left, blue", 10, h - 30, false, true, false, 60, 110},
                          {"bottom right, white", w - 30, h - 6, true, false, false, 200, 235}};
    for (const Spot& s : spots) {
        SCOPED_TRACE(s.where);
        const int luma = p[s.y * w + s.x];
        EXPECT_GE(luma, s.minLuma);
        EXPECT_LE(luma, s.maxLuma);
        const unsigned char* chroma = p + w * h + (s.y / 2) * w + (s.x / 2) * 2;
        if (s.neutral) {
            EXPECT_NEAR(chroma[0], 128, 8);
            EXPECT_NEAR(chroma[1], 128, 8);
        } else {
            EXPECT_EQ(chroma[0] > 128, s.cbHigh) << int(chroma[0]);
            EXPECT_EQ(chroma[1] > 128, s.crHigh) << int(chroma[1]);
        }
    }
}
