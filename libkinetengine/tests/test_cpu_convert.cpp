// The software path's conversions against exact references: a 4:2:0 picture of gradients and a
// bright mark in its top-left corner to full-range BGRA (planar and NV12, BT.601 and BT.709, each
// chroma sample serving its 2x2 block) against the standards' formulas in floating point (the
// GPU pass's arithmetic), and a BGRA picture of quadrants to video-range NV12 and UYVY against
// swscale's accurate conversion, within one code value, rows in order; and the direct road's
// 4:2:0 to NV12 as the two of them one after the other, to the code value.

#include "libkinetengine/gpu/CpuConvert.h"
#include "libkinetengine/tests/ReadbackTestSupport.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <vector>

using rbtest::Bytes;

namespace {

Bytes swscaleConvert(const uint8_t* const src[4], const int srcStride[4], AVPixelFormat from, AVPixelFormat to, int w,
                     int h, bool toVideoRange, bool bt709, int flags, uint8_t* const dst[4], const int dstStride[4])
{
    SwsContext* sws = sws_alloc_context();
    av_opt_set_int(sws, "srcw", w, 0);
    av_opt_set_int(sws, "srch", h, 0);
    av_opt_set_int(sws, "src_format", from, 0);
    av_opt_set_int(sws, "dstw", w, 0);
    av_opt_set_int(sws, "dsth", h, 0);
    av_opt_set_int(sws, "dst_format", to, 0);
    av_opt_set_int(sws, "sws_flags", flags, 0);
    if (toVideoRange) {
        av_opt_set_int(sws, "dst_h_chr_pos", 128, 0);
        av_opt_set_int(sws, "dst_v_chr_pos", to == AV_PIX_FMT_NV12 ? 128 : 0, 0);
    }
    EXPECT_GE(sws_init_context(sws, nullptr, nullptr), 0);
    const int* table = sws_getCoefficients(bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601);
    sws_setColorspaceDetails(sws, table, toVideoRange ? 1 : 0, table, toVideoRange ? 0 : 1, 0, 1 << 16, 1 << 16);
    EXPECT_EQ(sws_scale(sws, src, srcStride, 0, h, dst, dstStride), h);
    sws_freeContext(sws);
    return {};
}

} // namespace

TEST(CpuConvert, Yuv420ToRgbaMatchesTheStandardsFormulas)
{
    struct Case {
        int w, h;
        bool nv12, bt709;
    };
    const Case cases[] = {{64, 36, false, false}, {64, 36, false, true}, {162, 94, true, true}, {18, 6, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.nv12 ? " NV12" : " planar")
                                        << (c.bt709 ? " BT.709" : " BT.601"));
        const int cw = c.w / 2, ch = c.h / 2;
        Bytes y(size_t(c.w * c.h)), u(size_t(cw * ch)), v(size_t(cw * ch)), uv(size_t(c.w * ch));
        for (int row = 0; row < c.h; ++row)
            for (int x = 0; x < c.w; ++x)
                y[size_t(row * c.w + x)] = uint8_t(row < c.h / 4 && x < c.w / 4 ? 235 : 16 + (x * 219) / c.w);
        for (int row = 0; row < ch; ++row)
            for (int x = 0; x < cw; ++x) {
                u[size_t(row * cw + x)] = uint8_t(16 + (x * 224) / cw);
                v[size_t(row * cw + x)] = uint8_t(240 - (row * 224) / ch);
                uv[size_t(row * c.w + 2 * x)] = u[size_t(row * cw + x)];
                uv[size_t(row * c.w + 2 * x + 1)] = v[size_t(row * cw + x)];
            }
        Bytes want(size_t(c.w * c.h * 4)), got(want.size());
        const double kr = c.bt709 ? 0.2126 : 0.299, kb = c.bt709 ? 0.0722 : 0.114, kg = 1.0 - kr - kb;
        auto byte = [](double value) { return uint8_t(std::lround(std::clamp(value, 0.0, 255.0))); };
        for (int row = 0; row < c.h; ++row)
            for (int x = 0; x < c.w; ++x) {
                const double l = (y[size_t(row * c.w + x)] - 16) * 255.0 / 219.0;
                const double pb = (u[size_t((row / 2) * cw + x / 2)] - 128) * 255.0 / 224.0;
                const double pr = (v[size_t((row / 2) * cw + x / 2)] - 128) * 255.0 / 224.0;
                uint8_t* px = want.data() + size_t(row * c.w + x) * 4;
                px[0] = byte(l + 2.0 * (1.0 - kb) * pb);
                px[1] = byte(l - 2.0 * (1.0 - kb) * kb / kg * pb - 2.0 * (1.0 - kr) * kr / kg * pr);
                px[2] = byte(l + 2.0 * (1.0 - kr) * pr);
                px[3] = 255;
            }
        const CpuConvert::Yuv420 from{y.data(), c.w, c.nv12 ? uv.data() : u.data(),
                                      c.nv12 ? uv.data() + 1 : v.data(), c.nv12 ? c.w : cw, c.nv12 ? 2 : 1};
        // The pixels come R, G, B, A (the texture's own order); the reference is B, G, R, A.
        CpuConvert::yuv420ToRgba(from, c.w, c.h, c.bt709 ? CpuConvert::Matrix::Bt709 : CpuConvert::Matrix::Bt601,
                                 got.data(), c.w * 4);
        for (size_t i = 0; i < got.size(); i += 4)
            std::swap(got[i], got[i + 2]);
        EXPECT_EQ(rbtest::compareBytes(got.data(), want, 1), "");
        // The bright mark stays in the top-left corner, not the bottom-left.
        const size_t bottom = size_t((c.h - 1) * c.w * 4);
        EXPECT_GT(got[0] + got[1] + got[2], got[bottom] + got[bottom + 1] + got[bottom + 2] + 300);
    }
}

TEST(CpuConvert, BgraToNv12AndUyvyMatchSwscale)
{
    struct Case {
        int w, h;
        bool nv12;
    };
    const Case cases[] = {{320, 180, true}, {162, 94, true}, {18, 6, true}, {162, 95, false}, {64, 36, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.nv12 ? " NV12" : " UYVY"));
        const Bytes rgba = rbtest::quadrantPicture(c.w, c.h);
        Bytes bgra(rgba.size());
        for (size_t i = 0; i < rgba.size(); i += 4) {
            bgra[i] = rgba[i + 2];
            bgra[i + 1] = rgba[i + 1];
            bgra[i + 2] = rgba[i];
            bgra[i + 3] = rgba[i + 3];
        }
        const size_t size = c.nv12 ? size_t(c.w * c.h * 3 / 2) : size_t(c.w * c.h * 2);
        Bytes want(size), got(size);
        const uint8_t* src[4] = {bgra.data(), nullptr, nullptr, nullptr};
        const int srcStride[4] = {c.w * 4, 0, 0, 0};
        uint8_t* dst[4] = {want.data(), c.nv12 ? want.data() + c.w * c.h : nullptr, nullptr, nullptr};
        const int dstStride[4] = {c.nv12 ? c.w : 2 * c.w, c.nv12 ? c.w : 0, 0, 0};
        swscaleConvert(src, srcStride, AV_PIX_FMT_BGRA, c.nv12 ? AV_PIX_FMT_NV12 : AV_PIX_FMT_UYVY422, c.w, c.h, true,
                       true, SWS_AREA | SWS_ACCURATE_RND, dst, dstStride);
        if (c.nv12)
            CpuConvert::bgraToNv12(bgra.data(), c.w, c.h, CpuConvert::Matrix::Bt709, got.data());
        else
            CpuConvert::bgraToUyvy(bgra.data(), c.w, c.h, CpuConvert::Matrix::Bt709, got.data());
        EXPECT_EQ(rbtest::compareBytes(got.data(), want, 1), "");
    }
}

// The direct road's conversion is the road through RGB to the code value: a picture of every
// sample value (colours inside and outside the RGB cube, and beyond the video range), planar and
// NV12, both matrices, against yuv420ToRgba followed by bgraToNv12 (the read-back's B, G, R, A).
// A picture the cube holds comes out as it went in, within rounding.
TEST(CpuConvert, Yuv420ToNv12IsTheRoadThroughRgb)
{
    struct Case {
        int w, h;
        bool nv12, bt709;
    };
    const Case cases[] = {{64, 36, false, true}, {162, 94, true, true}, {18, 6, true, false}, {64, 36, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.nv12 ? " NV12" : " planar")
                                        << (c.bt709 ? " BT.709" : " BT.601"));
        const CpuConvert::Matrix matrix = c.bt709 ? CpuConvert::Matrix::Bt709 : CpuConvert::Matrix::Bt601;
        const int cw = c.w / 2, ch = c.h / 2;
        Bytes y(size_t(c.w * c.h)), u(size_t(cw * ch)), v(size_t(cw * ch)), uv(size_t(c.w * ch));
        // Samples stepping through all 256 values at unrelated strides, the same each run.
        for (size_t i = 0; i < y.size(); ++i)
            y[i] = uint8_t(i * 37 + i / 7);
        for (size_t i = 0; i < u.size(); ++i) {
            u[i] = uint8_t(i * 53 + 11);
            v[i] = uint8_t(i * 91 + i / 5 + 3);
        }
        for (int row = 0; row < ch; ++row)
            for (int x = 0; x < cw; ++x) {
                uv[size_t(row * c.w + 2 * x)] = u[size_t(row * cw + x)];
                uv[size_t(row * c.w + 2 * x + 1)] = v[size_t(row * cw + x)];
            }
        const CpuConvert::Yuv420 from{y.data(), c.w, c.nv12 ? uv.data() : u.data(),
                                      c.nv12 ? uv.data() + 1 : v.data(), c.nv12 ? c.w : cw, c.nv12 ? 2 : 1};
        Bytes rgba(size_t(c.w * c.h * 4));
        CpuConvert::yuv420ToRgba(from, c.w, c.h, matrix, rgba.data(), c.w * 4);
        for (size_t i = 0; i < rgba.size(); i += 4)
            std::swap(rgba[i], rgba[i + 2]);
        Bytes want(size_t(c.w * c.h * 3 / 2)), got(want.size());
        CpuConvert::bgraToNv12(rgba.data(), c.w, c.h, matrix, want.data());
        CpuConvert::yuv420ToNv12(from, c.w, c.h, matrix, got.data());
        EXPECT_EQ(rbtest::compareBytes(got.data(), want, 0), "");
    }

    // Flat colours the cube holds (BT.709 red, green, blue, yellow, grey) stay as they are.
    const uint8_t inside[][3] = {{63, 102, 240}, {173, 42, 26}, {32, 240, 118}, {219, 16, 138}, {126, 128, 128}};
    for (const auto& colour : inside) {
        Bytes y(8 * 4, colour[0]), uv(8 * 2);
        for (size_t i = 0; i < uv.size(); i += 2) {
            uv[i] = colour[1];
            uv[i + 1] = colour[2];
        }
        Bytes got(y.size() * 3 / 2);
        CpuConvert::yuv420ToNv12({y.data(), 8, uv.data(), uv.data() + 1, 8, 2}, 8, 4, CpuConvert::Matrix::Bt709,
                                 got.data());
        for (size_t i = 0; i < y.size(); ++i)
            EXPECT_NEAR(got[i], colour[0], 1) << "luma of " << int(colour[0]) << "/" << int(colour[1]) << "/" << int(colour[2]);
        for (size_t i = y.size(); i < got.size(); i += 2) {
            EXPECT_NEAR(got[i], colour[1], 1) << "Cb of " << int(colour[0]) << "/" << int(colour[1]) << "/" << int(colour[2]);
            EXPECT_NEAR(got[i + 1], colour[2], 1) << "Cr of " << int(colour[0]) << "/" << int(colour[1]) << "/" << int(colour[2]);
        }
    }
}
