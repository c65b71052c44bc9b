// The software path's conversions against exact references: a 4:2:0 picture of gradients and a
// bright mark in its top-left corner to full-range BGRA (planar and NV12, BT.601 and BT.709, each
// chroma sample serving its 2x2 block) against the standards' formulas in floating point (the
// GPU pass's arithmetic), and a BGRA picture of quadrants to video-range NV12 and UYVY against
// swscale's accurate conversion, within one code value, rows in order; and the direct road's
// 4:2:0 to NV12 as the two of them one after the other, within one code value, and as the same
// road in floating point, for a table of colours inside and outside the RGB cube and for odd
// sizes, with the samples of colours the cube holds copied as they are. The monitors' picture:
// its size for a table of views' sizes, and a picture sampled bilinearly at a smaller size,
// upright, a ramp coming out as the mean of the samples it lies between. Every width of steps
// the processor takes (AVX2, AVX-512) gives the plain way's bytes, bit for bit, in each.

#include "libkinetengine/gpu/CpuConvert.h"
#include "libkinetengine/gpu/MonitorScale.h"
#include "libkinetengine/tests/ReadbackTestSupport.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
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
    // Odd sides too: the last column's and row's chroma samples serve the pixels their blocks hold.
    const Case cases[] = {{64, 36, false, false}, {64, 36, false, true}, {162, 94, true, true}, {18, 6, true, false},
                          {17, 9, false, true},   {33, 7, true, false},  {67, 5, false, true},  {96, 4, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.nv12 ? " NV12" : " planar")
                                        << (c.bt709 ? " BT.709" : " BT.601"));
        const int cw = (c.w + 1) / 2, ch = (c.h + 1) / 2;
        Bytes y(size_t(c.w * c.h)), u(size_t(cw * ch)), v(size_t(cw * ch)), uv(size_t(2 * cw * ch));
        for (int row = 0; row < c.h; ++row)
            for (int x = 0; x < c.w; ++x)
                y[size_t(row * c.w + x)] = uint8_t(row < c.h / 4 && x < c.w / 4 ? 235 : 16 + (x * 219) / c.w);
        for (int row = 0; row < ch; ++row)
            for (int x = 0; x < cw; ++x) {
                u[size_t(row * cw + x)] = uint8_t(16 + (x * 224) / cw);
                v[size_t(row * cw + x)] = uint8_t(240 - (row * 224) / ch);
                uv[size_t(row * 2 * cw + 2 * x)] = u[size_t(row * cw + x)];
                uv[size_t(row * 2 * cw + 2 * x + 1)] = v[size_t(row * cw + x)];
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
                                      c.nv12 ? uv.data() + 1 : v.data(), c.nv12 ? 2 * cw : cw, c.nv12 ? 2 : 1};
        // The pixels come R, G, B, A (the texture's own order); the reference is B, G, R, A.
        const CpuConvert::Matrix matrix = c.bt709 ? CpuConvert::Matrix::Bt709 : CpuConvert::Matrix::Bt601;
        CpuConvert::yuv420ToRgba(from, c.w, c.h, matrix, got.data(), c.w * 4);
        for (size_t i = 0; i < got.size(); i += 4)
            std::swap(got[i], got[i + 2]);
        EXPECT_EQ(rbtest::compareBytes(got.data(), want, 1), "");
        // Every width of steps the processor takes gives the plain way's bytes, bit for bit (16
        // pixel pairs a step with AVX-512, the rest of a row and an odd last pixel as before).
        Bytes plain(got.size() + 64, 0x5a);
        ASSERT_TRUE(CpuConvert::yuv420ToRgbaTaking(VectorSteps::Width::Plain, from, c.w, c.h, matrix, plain.data(), c.w * 4));
        for (const VectorSteps::Width steps : {VectorSteps::Width::Avx2, VectorSteps::Width::Avx512}) {
            SCOPED_TRACE(int(steps));
            Bytes wide(plain.size(), 0x5a);
            if (!CpuConvert::yuv420ToRgbaTaking(steps, from, c.w, c.h, matrix, wide.data(), c.w * 4))
                continue; // this processor lacks them
            EXPECT_EQ(rbtest::compareBytes(wide.data(), plain, 0), "") << "(with the bytes past the picture)";
        }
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

// The direct road's conversion is the road through RGB within a code value: a picture of every
// sample value (colours inside and outside the RGB cube, and beyond the video range), planar and
// NV12, both matrices, against yuv420ToRgba followed by bgraToNv12 (the read-back's B, G, R, A),
// both ways: the AVX2 steps (on a processor with AVX2, which takes them) and the plain way built
// without AVX2 (what a processor without it runs), to the code value alike. A picture the cube
// holds comes out as it went in, to the code value.
TEST(CpuConvert, Yuv420ToNv12IsTheRoadThroughRgb)
{
#if defined(__x86_64__) && defined(__GNUC__)
    const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
                        && __builtin_cpu_supports("avx512vl");
    const VectorSteps::Width widest = avx512                             ? VectorSteps::Width::Avx512
                                      : __builtin_cpu_supports("avx2") ? VectorSteps::Width::Avx2
                                                                       : VectorSteps::Width::Plain;
    EXPECT_EQ(int(VectorSteps::widest()), int(widest))
        << "the conversions take the widest steps the processor has, and only those";
#endif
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
                uv[size_t(row * 2 * cw + 2 * x)] = u[size_t(row * cw + x)];
                uv[size_t(row * 2 * cw + 2 * x + 1)] = v[size_t(row * cw + x)];
            }
        const CpuConvert::Yuv420 from{y.data(), c.w, c.nv12 ? uv.data() : u.data(),
                                      c.nv12 ? uv.data() + 1 : v.data(), c.nv12 ? 2 * cw : cw, c.nv12 ? 2 : 1};
        Bytes rgba(size_t(c.w * c.h * 4));
        CpuConvert::yuv420ToRgba(from, c.w, c.h, matrix, rgba.data(), c.w * 4);
        for (size_t i = 0; i < rgba.size(); i += 4)
            std::swap(rgba[i], rgba[i + 2]);
        Bytes want(size_t(c.w * c.h * 3 / 2)), got(want.size());
        CpuConvert::bgraToNv12(rgba.data(), c.w, c.h, matrix, want.data());
        CpuConvert::yuv420ToNv12(from, c.w, c.h, matrix, got.data());
        EXPECT_EQ(rbtest::compareBytes(got.data(), want, 1), "");
        // The plain way, built without AVX2: the same picture, to the code value.
        Bytes plain(want.size());
        ASSERT_TRUE(CpuConvert::yuv420ToNv12Taking(VectorSteps::Width::Plain, from, c.w, c.h, matrix, plain.data()));
        EXPECT_EQ(rbtest::compareBytes(plain.data(), got, 0), "");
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
            EXPECT_EQ(got[i], colour[0]) << "luma of " << int(colour[0]) << "/" << int(colour[1]) << "/" << int(colour[2]);
        for (size_t i = y.size(); i < got.size(); i += 2) {
            EXPECT_EQ(got[i], colour[1]) << "Cb of " << int(colour[0]) << "/" << int(colour[1]) << "/" << int(colour[2]);
            EXPECT_EQ(got[i + 1], colour[2]) << "Cr of " << int(colour[0]) << "/" << int(colour[1]) << "/" << int(colour[2]);
        }
    }
}

namespace {

struct Weights {
    double kr, kb;
};

Weights weightsOf(CpuConvert::Matrix m)
{
    return m == CpuConvert::Matrix::Bt709 ? Weights{0.2126, 0.0722} : Weights{0.299, 0.114};
}

// The road through full-range RGB in floating point: each pixel to RGB, every channel held to
// the cube, its luma back; each chroma sample the mean over the pixels its block holds (a block
// of an odd edge holds fewer). Planes y (width a row), cb and cr (ceil(width / 2) a row).
Bytes heldReference(const Bytes& y, const Bytes& cb, const Bytes& cr, int w, int h, CpuConvert::Matrix matrix)
{
    const Weights k = weightsOf(matrix);
    const double kg = 1.0 - k.kr - k.kb;
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    Bytes out(size_t(w) * size_t(h) + size_t(ch) * size_t(cw) * 2);
    auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    auto byte = [](double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 255.0))); };
    for (int by = 0; by < ch; ++by)
        for (int bx = 0; bx < cw; ++bx) {
            const double pb = (cb[size_t(by * cw + bx)] - 128) / 224.0, pr = (cr[size_t(by * cw + bx)] - 128) / 224.0;
            double blue = 0, red = 0;
            int count = 0;
            for (int row = 2 * by; row < std::min(2 * by + 2, h); ++row)
                for (int x = 2 * bx; x < std::min(2 * bx + 2, w); ++x) {
                    const double l = (y[size_t(row * w + x)] - 16) / 219.0;
                    const double r = unit(l + 2.0 * (1.0 - k.kr) * pr), b = unit(l + 2.0 * (1.0 - k.kb) * pb);
                    const double g = unit(l - 2.0 * (1.0 - k.kb) * k.kb / kg * pb - 2.0 * (1.0 - k.kr) * k.kr / kg * pr);
                    const double luma = k.kr * r + kg * g + k.kb * b;
                    out[size_t(row * w + x)] = byte(16.0 + 219.0 * luma);
                    blue += (b - luma) / (2.0 * (1.0 - k.kb));
                    red += (r - luma) / (2.0 * (1.0 - k.kr));
                    ++count;
                }
            uint8_t* c = out.data() + size_t(w) * size_t(h) + size_t(by * cw + bx) * 2;
            c[0] = byte(128.0 + 224.0 * blue / count);
            c[1] = byte(128.0 + 224.0 * red / count);
        }
    return out;
}

// The colour (R, G, B in 0..1) coded in video range with the matrix, rounded.
std::array<uint8_t, 3> coded(double r, double g, double b, CpuConvert::Matrix matrix)
{
    const Weights k = weightsOf(matrix);
    const double l = k.kr * r + (1.0 - k.kr - k.kb) * g + k.kb * b;
    return {uint8_t(std::lround(16.0 + 219.0 * l)), uint8_t(std::lround(128.0 + 224.0 * (b - l) / (2.0 * (1.0 - k.kb)))),
            uint8_t(std::lround(128.0 + 224.0 * (r - l) / (2.0 * (1.0 - k.kr))))};
}

// The picture laid planar (chroma rows chromaStride apart) or as NV12 (rows stride apart), the
// luma rows stride apart: a decoder's padded planes.
struct Laid {
    Bytes y, u, v, uv;
    int stride, chromaStride;
    CpuConvert::Yuv420 picture(bool nv12) const
    {
        return nv12 ? CpuConvert::Yuv420{y.data(), stride, uv.data(), uv.data() + 1, stride + 1, 2}
                    : CpuConvert::Yuv420{y.data(), stride, u.data(), v.data(), chromaStride, 1};
    }
};

Laid lay(const Bytes& y, const Bytes& cb, const Bytes& cr, int w, int h)
{
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    Laid laid;
    laid.stride = w + 7;
    laid.chromaStride = cw + 5;
    laid.y.assign(size_t(laid.stride) * size_t(h), 0x55);
    laid.u.assign(size_t(laid.chromaStride) * size_t(ch), 0x55);
    laid.v.assign(laid.u.size(), 0x55);
    laid.uv.assign(size_t(laid.stride + 1) * size_t(ch), 0x55);
    for (int row = 0; row < h; ++row)
        std::copy_n(y.begin() + row * w, w, laid.y.begin() + row * laid.stride);
    for (int row = 0; row < ch; ++row)
        for (int x = 0; x < cw; ++x) {
            laid.u[size_t(row * laid.chromaStride + x)] = cb[size_t(row * cw + x)];
            laid.v[size_t(row * laid.chromaStride + x)] = cr[size_t(row * cw + x)];
            laid.uv[size_t(row * (laid.stride + 1) + 2 * x)] = cb[size_t(row * cw + x)];
            laid.uv[size_t(row * (laid.stride + 1) + 2 * x + 1)] = cr[size_t(row * cw + x)];
        }
    return laid;
}

using Conversion = void (*)(const CpuConvert::Yuv420&, int, int, CpuConvert::Matrix, uint8_t*);
// The way this processor takes (the AVX2 steps where it has AVX2) and the plain way, built
// without AVX2 (what a processor without it runs).
void plainWay(const CpuConvert::Yuv420& from, int w, int h, CpuConvert::Matrix matrix, uint8_t* nv12)
{
    ASSERT_TRUE(CpuConvert::yuv420ToNv12Taking(VectorSteps::Width::Plain, from, w, h, matrix, nv12));
}
const std::pair<const char*, Conversion> kConversions[] = {{"this processor's way", &CpuConvert::yuv420ToNv12},
                                                           {"the plain way", &plainWay}};

const char* nameOf(CpuConvert::Matrix m)
{
    return m == CpuConvert::Matrix::Bt709 ? "BT.709" : "BT.601";
}

} // namespace

// Flat colours through the direct road's conversion against the road through RGB in floating
// point, both matrices, the processor's way and the plain way, each across a picture
// wide enough for a whole 32-column step and a rest:
// black, white and the matrix's own saturated primaries and secondaries (inside the cube: copied
// as they are, within the primaries' rounding), the other matrix's primaries and colours beyond
// the video range or the chroma's (held to the cube), and blocks whose four pixels differ.
TEST(CpuConvert, Yuv420ToNv12HoldsColoursAsTheRoadThroughRgbInFloatingPoint)
{
    using CpuConvert::Matrix;
    struct Colour {
        const char* name;
        std::array<uint8_t, 3> ycbcr;
        bool copied; // inside the cube: the samples come out as they went in
    };
    for (const Matrix matrix : {Matrix::Bt601, Matrix::Bt709}) {
        const Matrix other = matrix == Matrix::Bt709 ? Matrix::Bt601 : Matrix::Bt709;
        const Colour colours[] = {
            {"black", {16, 128, 128}, true},
            {"white", {235, 128, 128}, true},
            {"grey", {126, 128, 128}, true},
            {"skin", {150, 110, 150}, true},
            {"red", coded(1, 0, 0, matrix), false},
            {"green", coded(0, 1, 0, matrix), false},
            {"blue", coded(0, 0, 1, matrix), false},
            {"cyan", coded(0, 1, 1, matrix), false},
            {"magenta", coded(1, 0, 1, matrix), false},
            {"yellow", coded(1, 1, 0, matrix), false},
            {"the other matrix's red", coded(1, 0, 0, other), false},
            {"the other matrix's green", coded(0, 1, 0, other), false},
            {"the other matrix's blue", coded(0, 0, 1, other), false},
            {"below black", {0, 128, 128}, false},
            {"above white", {255, 128, 128}, false},
            {"chroma at its ends", {128, 0, 255}, false},
            {"chroma at its other ends", {128, 255, 0}, false},
            {"dark with blue chroma", {20, 240, 128}, false},
        };
        constexpr int w = 40, h = 6; // a 32-column step and a rest of 8
        for (const Colour& c : colours) {
            SCOPED_TRACE(testing::Message() << nameOf(matrix) << " " << c.name << " " << int(c.ycbcr[0]) << "/"
                                            << int(c.ycbcr[1]) << "/" << int(c.ycbcr[2]));
            Bytes y(size_t(w * h), c.ycbcr[0]), cb(size_t(w / 2 * h / 2), c.ycbcr[1]), cr(cb.size(), c.ycbcr[2]);
            const Bytes want = heldReference(y, cb, cr, w, h, matrix);
            const Laid laid = lay(y, cb, cr, w, h);
            for (const auto& [road, convert] : kConversions)
            for (const bool nv12 : {false, true}) {
                SCOPED_TRACE(testing::Message() << road << (nv12 ? " NV12" : " planar"));
                Bytes got(want.size());
                convert(laid.picture(nv12), w, h, matrix, got.data());
                EXPECT_EQ(rbtest::compareBytes(got.data(), want, 1), "");
                if (c.copied) {
                    EXPECT_EQ(int(got[0]), int(c.ycbcr[0]));
                    EXPECT_EQ(int(got[size_t(w * h)]), int(c.ycbcr[1]));
                    EXPECT_EQ(int(got[size_t(w * h) + 1]), int(c.ycbcr[2]));
                    EXPECT_EQ(rbtest::compareBytes(got.data(), want, 0), "");
                }
            }
        }
        // Blocks whose four pixels differ: each row steps through the lumas, two rows apart by
        // much, under the colours' chroma.
        for (const Colour& c : colours) {
            SCOPED_TRACE(testing::Message() << nameOf(matrix) << " mixed lumas under " << c.name);
            Bytes y(size_t(w * h)), cb(size_t(w / 2 * h / 2), c.ycbcr[1]), cr(cb.size(), c.ycbcr[2]);
            for (size_t i = 0; i < y.size(); ++i)
                y[i] = uint8_t((i % size_t(w)) * 6 + (i / size_t(w)) * 97);
            const Laid laid = lay(y, cb, cr, w, h);
            for (const auto& [road, convert] : kConversions) {
                SCOPED_TRACE(road);
                Bytes got(y.size() * 3 / 2);
                convert(laid.picture(true), w, h, matrix, got.data());
                EXPECT_EQ(rbtest::compareBytes(got.data(), heldReference(y, cb, cr, w, h, matrix), 1), "");
            }
        }
    }
}

// Odd sizes: the last column's and the last row's chroma samples serve the pixels their blocks
// hold, the chroma rows are 2 x ceil(width / 2) bytes, and nothing beyond the picture is read
// into it (the planes' padding differs from the picture). Samples of every value, both
// matrices, planar and NV12, against the road through RGB in floating point.
TEST(CpuConvert, Yuv420ToNv12OfOddSizesKeepsTheEdgesChroma)
{
    using CpuConvert::Matrix;
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{1, 1}, {3, 1}, {1, 4}, {17, 9}, {33, 7}, {34, 5}, {47, 2}, {15, 3}};
    for (const Size& size : sizes)
        for (const Matrix matrix : {Matrix::Bt601, Matrix::Bt709}) {
            const int w = size.w, h = size.h, cw = (w + 1) / 2, ch = (h + 1) / 2;
            SCOPED_TRACE(testing::Message() << w << "x" << h << " " << nameOf(matrix));
            Bytes y(size_t(w * h)), cb(size_t(cw * ch)), cr(cb.size());
            for (size_t i = 0; i < y.size(); ++i)
                y[i] = uint8_t(i * 37 + i / 7 + 60);
            for (size_t i = 0; i < cb.size(); ++i) {
                cb[i] = uint8_t(i * 53 + 11);
                cr[i] = uint8_t(i * 91 + i / 5 + 3);
            }
            const Bytes want = heldReference(y, cb, cr, w, h, matrix);
            ASSERT_EQ(want.size(), size_t(w * h) + size_t(ch * cw * 2));
            const Laid laid = lay(y, cb, cr, w, h);
            for (const auto& [road, convert] : kConversions)
            for (const bool nv12 : {false, true}) {
                SCOPED_TRACE(testing::Message() << road << (nv12 ? " NV12" : " planar"));
                Bytes got(want.size() + 16, 0xee);
                convert(laid.picture(nv12), w, h, matrix, got.data());
                EXPECT_EQ(rbtest::compareBytes(got.data(), want, 1), "");
                for (size_t i = want.size(); i < got.size(); ++i)
                    EXPECT_EQ(got[i], 0xee) << "written past the picture at " << i;
            }
        }
}

TEST(MonitorScale, TakesThePictureAtTheViewsSizeSampledBilinearlyAndUpright)
{
    struct Case {
        QSize full, bound, made;
    };
    const Case cases[] = {
        {{1920, 1080}, {660, 371}, {660, 371}}, // the main window's monitors: the tile itself, pixel for pixel
        {{1920, 1080}, {60, 33}, {60, 33}},     // a source tile alone
        {{1280, 720}, {660, 371}, {660, 371}},
        {{1920, 1080}, {661, 372}, {661, 372}}, // odd sides as the tile has them
        {{1920, 1080}, {660, 400}, {712, 400}}, // tiles of other shapes: the picture's shape, even sides
        {{1920, 1080}, {701, 371}, {702, 396}},
        {{1920, 1080}, {1600, 900}, {}},        // near the picture's own size: the whole picture
        {{1920, 1080}, {0, 0}, {}},             // nothing drawn
        {{1920, 1080}, {300, 900}, {}},         // a tall tile needing near the picture's height
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bound.width() << "x" << c.bound.height() << " of " << c.full.width());
        EXPECT_EQ(MonitorScale::sizeFor(c.full, c.bound), c.made);
    }

    // NV12, 64x36: a luma ramp across (16 + 2x) with neutral chroma, but a red top left and a
    // blue bottom right quarter (BT.709 video range).
    constexpr int w = 64, h = 36;
    std::vector<uint8_t> nv12(size_t(w * h * 3 / 2));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool red = x < w / 4 && y < h / 4, blue = x >= 3 * w / 4 && y >= 3 * h / 4;
            nv12[size_t(y * w + x)] = uint8_t(red ? 63 : blue ? 32 : 16 + 2 * x);
            uint8_t* chroma = &nv12[size_t(w * h + (y / 2) * w + (x / 2) * 2)];
            chroma[0] = red ? 102 : blue ? 240 : 128;
            chroma[1] = red ? 240 : blue ? 118 : 128;
        }
    const CpuConvert::Yuv420 from{nv12.data(), w, nv12.data() + w * h, nv12.data() + w * h + 1, w, 2};
    constexpr int ow = 32, oh = 18;
    std::vector<uint8_t> rgba(size_t(ow * oh * 4));
    MonitorScale scale;
    scale.take(from, w, h, ow, oh, CpuConvert::Matrix::Bt709, rgba.data());
    auto pixel = [&](int x, int y) { return &rgba[size_t((y * ow + x) * 4)]; };
    const uint8_t* topLeft = pixel(1, 1);
    const uint8_t* bottomRight = pixel(ow - 2, oh - 2);
    EXPECT_GE(topLeft[0], 240);
    EXPECT_LE(topLeft[2], 15);
    EXPECT_LE(bottomRight[0], 15);
    EXPECT_GE(bottomRight[2], 240);
    // Halfway down, away from the corners: each output column the mean of the two it covers.
    for (int x = 0; x < ow; ++x) {
        SCOPED_TRACE(x);
        const double grey = (2.0 * x * 2 + 1.0) * 255.0 / 219.0;
        const uint8_t* p = pixel(x, oh / 2);
        EXPECT_NEAR(p[0], grey, 1.5);
        EXPECT_NEAR(p[1], grey, 1.5);
        EXPECT_NEAR(p[2], grey, 1.5);
        EXPECT_EQ(p[3], 255);
    }

    // The same picture with planar chroma (4:2:0 in three planes) gives the same monitor picture.
    std::vector<uint8_t> planar(size_t(w * h * 3 / 2));
    std::copy(nv12.begin(), nv12.begin() + w * h, planar.begin());
    for (int i = 0; i < w * h / 4; ++i) {
        planar[size_t(w * h + i)] = nv12[size_t(w * h + 2 * i)];
        planar[size_t(w * h + w * h / 4 + i)] = nv12[size_t(w * h + 2 * i + 1)];
    }
    const CpuConvert::Yuv420 fromPlanar{planar.data(), w, planar.data() + w * h, planar.data() + w * h * 5 / 4, w / 2, 1};
    std::vector<uint8_t> planarRgba(rgba.size());
    scale.take(fromPlanar, w, h, ow, oh, CpuConvert::Matrix::Bt709, planarRgba.data());
    EXPECT_EQ(planarRgba, rgba);

    // Odd sides: every pixel written, the last column and row too, and nothing past them; the
    // corners' colours where they are, and the ramp across as at the even size.
    constexpr int odd = 33, oddRows = 19;
    std::vector<uint8_t> oddRgba(size_t(odd * oddRows * 4) + 64, 0x5a);
    scale.take(from, w, h, odd, oddRows, CpuConvert::Matrix::Bt709, oddRgba.data());
    auto at = [&](int x, int y) { return &oddRgba[size_t((y * odd + x) * 4)]; };
    for (int y = 0; y < oddRows; ++y)
        for (int x = 0; x < odd; ++x)
            EXPECT_EQ(at(x, y)[3], 255) << x << "," << y;
    for (size_t i = size_t(odd * oddRows * 4); i < oddRgba.size(); ++i)
        EXPECT_EQ(oddRgba[i], 0x5a) << "written past the picture at " << i;
    EXPECT_GE(at(0, 0)[0], 240);
    EXPECT_LE(at(0, 0)[2], 15);
    EXPECT_LE(at(odd - 1, oddRows - 1)[0], 15);
    EXPECT_GE(at(odd - 1, oddRows - 1)[2], 240);
    for (int x = 0; x < odd; ++x) {
        SCOPED_TRACE(x);
        const double centre = std::clamp((x + 0.5) * w / odd - 0.5, 0.0, double(w - 1));
        const double grey = 2.0 * centre * 255.0 / 219.0;
        const uint8_t* p = at(x, oddRows / 2);
        EXPECT_NEAR(p[0], grey, 1.5);
        EXPECT_NEAR(p[2], grey, 1.5);
    }
}

// Every way the conversion takes its steps gives the plain way's bytes, bit for bit: the AVX2
// steps and the AVX-512 steps (each where this processor has it) against the plain way, on
// pictures of every sample value, of the quadrants three quarters outside the cube, of colours
// the cube holds (copied), and of bands of both a step or less wide (steps copied and held in
// turn, some held untested after one that needed holding), planar and NV12 in padded planes,
// both matrices, at sizes of whole steps, of steps and a rest, of less than a step, odd widths
// (a last column of its own) and odd heights (a last row alone); nothing written past the
// picture.
TEST(CpuConvert, Yuv420ToNv12GivesThePlainWaysBytesEveryWay)
{
    using CpuConvert::Matrix;
    using Steps = VectorSteps::Width;
    enum class Kind { EveryValue, Quadrants, Inside, Bands };
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{128, 6}, {1920, 8}, {190, 5}, {100, 4}, {62, 2}, {18, 3}, {129, 4}, {127, 7}, {65, 2},
                          {63, 3},  {3, 2},    {1, 2}};
    const std::pair<const char*, Steps> ways[] = {{"the AVX2 steps", Steps::Avx2},
                                                      {"the AVX-512 steps", Steps::Avx512}};
    int taken = 0;
    for (const Size& size : sizes)
        for (const Kind kind : {Kind::EveryValue, Kind::Quadrants, Kind::Inside, Kind::Bands}) {
            const int w = size.w, h = size.h, cw = (w + 1) / 2, ch = (h + 1) / 2;
            Bytes y(size_t(w * h)), cb(size_t(cw * ch)), cr(cb.size());
            for (int row = 0; row < h; ++row)
                for (int x = 0; x < w; ++x) {
                    const size_t i = size_t(row * w + x);
                    const bool band = (x / 48) % 3 == 1; // outside the cube in every third band of 48
                    y[i] = kind == Kind::EveryValue ? uint8_t(i * 37 + i / 7)
                           : kind == Kind::Quadrants ? uint8_t(x < w / 2 ? 81 : 145)
                           : kind == Kind::Inside    ? uint8_t(60 + (x * 7 + row * 3) % 120)
                                                     : uint8_t(band ? 20 + x % 5 : 100 + (x + row) % 30);
                }
            for (int row = 0; row < ch; ++row)
                for (int x = 0; x < cw; ++x) {
                    const size_t i = size_t(row * cw + x);
                    const bool band = (2 * x / 48) % 3 == 1;
                    cb[i] = kind == Kind::EveryValue ? uint8_t(i * 53 + 11)
                            : kind == Kind::Quadrants ? uint8_t(row < ch / 2 ? 90 : 240)
                            : kind == Kind::Inside    ? uint8_t(118 + x % 20)
                                                      : uint8_t(band ? 240 : 120 + x % 9);
                    cr[i] = kind == Kind::EveryValue ? uint8_t(i * 91 + i / 5 + 3)
                            : kind == Kind::Quadrants ? uint8_t(x < cw / 2 ? 240 : 34)
                            : kind == Kind::Inside    ? uint8_t(118 + row % 20)
                                                      : uint8_t(band ? 128 : 130 - x % 7);
                }
            const Laid laid = lay(y, cb, cr, w, h);
            const size_t bytes = size_t(w * h) + size_t(cw * ch * 2);
            for (const Matrix matrix : {Matrix::Bt601, Matrix::Bt709})
                for (const bool nv12 : {false, true}) {
                    SCOPED_TRACE(testing::Message() << w << "x" << h << " kind " << int(kind) << " " << nameOf(matrix)
                                                    << (nv12 ? " NV12" : " planar"));
                    Bytes plain(bytes + 64, 0xee);
                    ASSERT_TRUE(CpuConvert::yuv420ToNv12Taking(Steps::Plain, laid.picture(nv12), w, h, matrix,
                                                               plain.data()));
                    for (const auto& [name, steps] : ways) {
                        SCOPED_TRACE(name);
                        Bytes got(plain.size(), 0xee);
                        if (!CpuConvert::yuv420ToNv12Taking(steps, laid.picture(nv12), w, h, matrix, got.data()))
                            continue; // this processor lacks them
                        ++taken;
                        EXPECT_EQ(rbtest::compareBytes(got.data(), plain, 0), "");
                        for (size_t i = bytes; i < got.size(); ++i)
                            ASSERT_EQ(got[i], 0xee) << "written past the picture at " << i;
                    }
                }
        }
    const bool anyWide = VectorSteps::widest() != Steps::Plain;
    EXPECT_EQ(taken > 0, anyWide) << "every way this processor has was taken";
}

// The monitors' picture sampled every way gives the plain way's bytes, bit for bit: the AVX-512
// column steps and RGBA steps (where this processor has them) against a column at a time and
// the compiler's loop, from pictures of
// every sample value, planar and NV12, at the main window's tile (a third), at other
// reductions (steps that all pick within their reach, some that do not, none that do), at odd
// sides and at widths that end in a part of a step; nothing written past the picture.
TEST(MonitorScale, EveryWayGivesThePlainWaysBytes)
{
    if (!VectorSteps::takes(VectorSteps::Width::Avx512))
        GTEST_SKIP() << "this processor has no AVX-512: the plain way is the only one";
    struct Case {
        int w, h, ow, oh;
    };
    const Case cases[] = {{1920, 1080, 660, 371}, {1920, 1080, 60, 33}, {1280, 720, 661, 372}, {64, 36, 33, 19},
                          {64, 36, 48, 27},       {64, 36, 32, 18},     {200, 100, 17, 9},     {96, 54, 95, 53},
                          // larger, as the studio's canvas takes a small clip on program
                          {960, 540, 1134, 638},  {320, 180, 889, 500}, {64, 36, 101, 57}};
    for (const Case& c : cases)
        for (const bool nv12 : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " to " << c.ow << "x" << c.oh
                                            << (nv12 ? " NV12" : " planar"));
            const int luma = c.w * c.h, quarter = luma / 4;
            Bytes picture(size_t(luma + 2 * quarter));
            for (size_t i = 0; i < picture.size(); ++i)
                picture[i] = uint8_t(i * 37 + i / 7 + i / 1031);
            const CpuConvert::Yuv420 from =
                nv12 ? CpuConvert::Yuv420{picture.data(), c.w, picture.data() + luma, picture.data() + luma + 1, c.w, 2}
                     : CpuConvert::Yuv420{picture.data(), c.w, picture.data() + luma, picture.data() + luma + quarter,
                                          c.w / 2, 1};
            const size_t bytes = size_t(c.ow * c.oh * 4);
            Bytes plain(bytes + 64, 0x5a), steps(bytes + 64, 0x5a);
            MonitorScale(VectorSteps::Width::Plain)
                .take(from, c.w, c.h, c.ow, c.oh, CpuConvert::Matrix::Bt709, plain.data());
            MonitorScale stepped(VectorSteps::Width::Avx512);
            stepped.take(from, c.w, c.h, c.ow, c.oh, CpuConvert::Matrix::Bt709, steps.data());
            EXPECT_EQ(rbtest::compareBytes(steps.data(), plain, 0), "");
            for (size_t i = bytes; i < steps.size(); ++i)
                ASSERT_EQ(steps[i], 0x5a) << "written past the picture at " << i;
            // A second take of another size by the same instance: its steps set anew.
            Bytes again(size_t(32 * 18 * 4)), againPlain(again.size());
            stepped.take(from, c.w, c.h, 32, 18, CpuConvert::Matrix::Bt601, again.data());
            MonitorScale(VectorSteps::Width::Plain)
                .take(from, c.w, c.h, 32, 18, CpuConvert::Matrix::Bt601, againPlain.data());
            EXPECT_EQ(rbtest::compareBytes(again.data(), againPlain, 0), "");
        }
}
