/*
 * Converts pictures row by row with integer matrices, worked out in floating point once per call.
 * Decoding to RGBA goes through toRgba: where allowed, the AVX-512 routine takes the whole 16-pair
 * steps that fit, and rowToRgba goes on from where that stopped, so both must compute the same
 * sums. Encoding to NV12 or UYVY reads BGRA words and applies ToYuv to single pixels for luma and
 * to sums of pixels for chroma. The caller's buffers must already have their full size.
 */
#include "libkinetengine/gpu/CpuConvert.h"

#include "libkinetengine/gpu/VectorClones.h"

#include <algorithm>
#include <cstddef>
#include <cmath>

#if defined(__x86_64__) && defined(__GNUC__)
#define TQ_RGBA_AVX512 1
#include <immintrin.h>
#endif

namespace CpuConvert {

namespace {

constexpr int kShift = 16;
// Half a unit at 16 fractional bits, 32768: added before the shift down, it turns rounding down
// into rounding to nearest.
constexpr int kHalf = 1 << (kShift - 1);

// Rounds to the nearest 1/65536: 255 / 219, the luma gain in ToRgb, becomes 76309.
int fixed(double v) { return int(std::lround(v * double(1 << kShift))); }

struct Weights {
    double kr, kb;
    double kg() const { return 1.0 - kr - kb; }
};

Weights weightsOf(Matrix m) { return m == Matrix::Bt709 ? Weights{0.2126, 0.0722} : Weights{0.299, 0.114}; }

inline std::uint8_t clampByte(int v) { return std::uint8_t(std::min(std::max(v, 0), 255)); }

// Full-range RGB to video range: Y from 16 to 235, chroma from 16 to 240 about 128.
struct ToYuv {
    int yr, yg, yb;
    int ur, ug, ub;
    int vr, vg, vb;
    explicit ToYuv(Matrix m)
    {
        const Weights w = weightsOf(m);
        const double ys = 219.0 / 255.0, cs = 224.0 / 255.0;
        yr = fixed(w.kr * ys);
        yg = fixed(w.kg() * ys);
        yb = fixed(w.kb * ys);
        // B - Y spans plus or minus (1 - kb) and R - Y plus or minus (1 - kr); these factors bring
        // both to plus or minus 0.5, which cs makes 112 codes each side. A chroma channel's three
        // coefficients sum to about zero, so grey lands on 128.
        const double bu = 0.5 / (1.0 - w.kb), rv = 0.5 / (1.0 - w.kr);
        ur = fixed(-w.kr * bu * cs);
        ug = fixed(-w.kg() * bu * cs);
        ub = fixed((1.0 - w.kb) * bu * cs);
        vr = fixed((1.0 - w.kr) * rv * cs);
        vg = fixed(-w.kg() * rv * cs);
        vb = fixed(-w.kb * rv * cs);
    }
    std::uint8_t luma(int r, int g, int b) const
    {
        // White under Bt709 sums to 255 * 56284, which with the offset and the rounding half
        // shifts down to 235; black leaves just the offset, 16.
        return clampByte((yr * r + yg * g + yb * b + (16 << kShift) + kHalf) >> kShift);
    }
    // r, g, b are sums of `1 << extra` pixels.
    std::uint8_t cb(int r, int g, int b, int extra) const
    {
        // The larger shift also takes the mean, so rounding happens once. Four pure blue pixels
        // give b = 1020 with extra = 2: 28784 * 1020 + (128 << 18) + (1 << 17) is 63045184, and >>
        // 18 makes that 240, well inside an int's range.
        const int s = kShift + extra;
        return clampByte((ur * r + ug * g + ub * b + (128 << s) + (1 << (s - 1))) >> s);
    }
    std::uint8_t cr(int r, int g, int b, int extra) const
    {
        const int s = kShift + extra;
        return clampByte((vr * r + vg * g + vb * b + (128 << s) + (1 << (s - 1))) >> s);
    }
};

} // namespace

namespace {

struct ToRgb {
    int cy, crR, cbB, cbG, crG;
    explicit ToRgb(Matrix m)
    {
        const Weights w = weightsOf(m);
        const double ys = 255.0 / 219.0, cs = 255.0 / 224.0;
        cy = fixed(ys);
        crR = fixed(2.0 * (1.0 - w.kr) * cs);
        cbB = fixed(2.0 * (1.0 - w.kb) * cs);
        // Green has no colour difference of its own: its terms come from solving the weighted luma
        // sum for G, hence the division by kg and the minus signs.
        cbG = fixed(-2.0 * (1.0 - w.kb) * w.kb / w.kg() * cs);
        crG = fixed(-2.0 * (1.0 - w.kr) * w.kr / w.kg() * cs);
    }
};

// The shift must keep the sign, so that a negative sum ends at 0. Luma 235 with neutral chroma is
// 219 * 76309 + 32768, which shifts to 255; luma 255 shifts to 278 and is held to 255.
inline std::uint32_t clampTo8(int v) { return std::uint32_t(std::min(std::max(v >> kShift, 0), 255)); }

// The pixel's bytes in memory: R, G, B, A.
inline std::uint32_t rgbaWord(int r, int g, int b)
{
    return clampTo8(r) | (clampTo8(g) << 8) | (clampTo8(b) << 16) | 0xff000000u;
}

// One row; the chroma of each pixel pair taken once. Step is 1 for planar chroma, 2 for NV12's.
template <int Step>
TQ_VECTOR_CLONES void rowToRgba(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, int pairs,
                                const ToRgb k, std::uint32_t* out)
{
    for (int i = 0; i < pairs; ++i) {
        const int cb = int(u[i * Step]) - 128, cr = int(v[i * Step]) - 128;
        // The rounding half goes into the chroma terms, which both pixels share, so the luma terms
        // below must not add it again.
        const int b = k.cbB * cb + kHalf, g = k.cbG * cb + k.crG * cr + kHalf, r = k.crR * cr + kHalf;
        const int l0 = (int(y[2 * i]) - 16) * k.cy, l1 = (int(y[2 * i + 1]) - 16) * k.cy;
        out[2 * i] = rgbaWord(l0 + r, l0 + g, l0 + b);
        out[2 * i + 1] = rgbaWord(l1 + r, l1 + g, l1 + b);
    }
}

#ifdef TQ_RGBA_AVX512
#define TQ_RGBA_AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx512vl")))
// GCC 12 takes the undefined vector many AVX-512 intrinsics start from for an uninitialised one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// A channel's sums held to a byte.
TQ_RGBA_AVX512_TARGET inline __m512i channelByte(__m512i sum)
{
    return _mm512_min_epi32(_mm512_max_epi32(_mm512_srai_epi32(sum, kShift), _mm512_setzero_si512()),
                            _mm512_set1_epi32(255));
}

// Pixels' words, R, G, B, A in memory, of their luma terms and their pairs' chroma terms.
TQ_RGBA_AVX512_TARGET inline __m512i rgbaWords(__m512i l, __m512i r, __m512i g, __m512i b)
{
    const __m512i red = channelByte(_mm512_add_epi32(l, r)), green = channelByte(_mm512_add_epi32(l, g));
    const __m512i blue = channelByte(_mm512_add_epi32(l, b));
    return _mm512_or_si512(_mm512_or_si512(red, _mm512_slli_epi32(green, 8)),
                           _mm512_or_si512(_mm512_slli_epi32(blue, 16), _mm512_set1_epi32(std::int32_t(0xff000000u))));
}

// The same row 16 pixel pairs a step with AVX-512 (F, BW and VL), in the same 32-bit arithmetic;
// returns the pairs done. Each lane a pair: its chroma's three terms, then each of its two
// pixels' channels, held to a byte and laid R, G, B, A, the two pixels' words then interleaved.
template <int Step>
TQ_RGBA_AVX512_TARGET int rowToRgbaAvx512(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, int pairs,
                                          const ToRgb& k, std::uint32_t* out)
{
    const __m512i cy = _mm512_set1_epi32(k.cy), crR = _mm512_set1_epi32(k.crR), cbB = _mm512_set1_epi32(k.cbB);
    const __m512i cbG = _mm512_set1_epi32(k.cbG), crG = _mm512_set1_epi32(k.crG);
    const __m512i half = _mm512_set1_epi32(kHalf), centre = _mm512_set1_epi32(128), black = _mm512_set1_epi32(16);
    const __m512i bytes = _mm512_set1_epi32(0xff);
    // Indices 0 to 15 pick from even, 16 to 31 from odd. firsts takes lane 0 of both, then lane 1
    // of both, giving pixels 0 to 15 in order; seconds does so with lanes 8 to 15 for pixels 16 to
    // 31.
    const __m512i firsts = _mm512_setr_epi32(0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const __m512i seconds = _mm512_setr_epi32(8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    // Whole steps keep loads and stores within the pairs given: a width of 1366 has 683 pairs, so
    // 42 steps convert 672 and the caller finishes the other 11.
    const int steps = pairs / 16;
    for (int s = 0; s < steps; ++s) {
        const int i = s * 16;
        __m512i cb, cr;
        if (Step == 2) {
            // Each 16-bit sample has Cb in its low byte and Cr in its high one. v is not read
            // here, so the result matches rowToRgba's because v is u + 1.
            const __m512i samples =
                _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(u + 2 * i)));
            cb = _mm512_sub_epi32(_mm512_and_si512(samples, bytes), centre);
            cr = _mm512_sub_epi32(_mm512_srli_epi32(samples, 8), centre);
        } else {
            cb = _mm512_sub_epi32(_mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i))), centre);
            cr = _mm512_sub_epi32(_mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i))), centre);
        }
        const __m512i b = _mm512_add_epi32(_mm512_mullo_epi32(cbB, cb), half);
        const __m512i g = _mm512_add_epi32(
            _mm512_add_epi32(_mm512_mullo_epi32(cbG, cb), _mm512_mullo_epi32(crG, cr)), half);
        const __m512i r = _mm512_add_epi32(_mm512_mullo_epi32(crR, cr), half);
        const __m512i lumas = _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(y + 2 * i)));
        const __m512i l0 = _mm512_mullo_epi32(_mm512_sub_epi32(_mm512_and_si512(lumas, bytes), black), cy);
        const __m512i l1 = _mm512_mullo_epi32(_mm512_sub_epi32(_mm512_srli_epi32(lumas, 8), black), cy);
        const __m512i even = rgbaWords(l0, r, g, b), odd = rgbaWords(l1, r, g, b);
        _mm512_storeu_si512(out + 2 * i, _mm512_permutex2var_epi32(even, firsts, odd));
        _mm512_storeu_si512(out + 2 * i + 16, _mm512_permutex2var_epi32(even, seconds, odd));
    }
    return steps * 16;
}
#pragma GCC diagnostic pop
#endif

// These expect blue in the low byte, where rgbaWord puts red: feeding yuv420ToRgba's output to the
// encoders below would swap red and blue.
inline int blueOf(std::uint32_t p) { return int(p & 0xffu); }
inline int greenOf(std::uint32_t p) { return int((p >> 8) & 0xffu); }
inline int redOf(std::uint32_t p) { return int((p >> 16) & 0xffu); }

TQ_VECTOR_CLONES void rowToLuma(const std::uint32_t* in, int width, const ToYuv k, std::uint8_t* out)
{
    for (int x = 0; x < width; ++x)
        out[x] = k.luma(redOf(in[x]), greenOf(in[x]), blueOf(in[x]));
}

// The chroma of two rows, each sample the mean of a 2x2 block, Cb Cr interleaved.
TQ_VECTOR_CLONES void rowsToNv12Chroma(const std::uint32_t* a, const std::uint32_t* b, int pairs, const ToYuv k,
                                       std::uint8_t* out)
{
    for (int i = 0; i < pairs; ++i) {
        const std::uint32_t p = a[2 * i], q = a[2 * i + 1], s = b[2 * i], t = b[2 * i + 1];
        // Sums up to 1020, not means: the extra of 2 passed below divides them by 4.
        const int sb = blueOf(p) + blueOf(q) + blueOf(s) + blueOf(t);
        const int sg = greenOf(p) + greenOf(q) + greenOf(s) + greenOf(t);
        const int sr = redOf(p) + redOf(q) + redOf(s) + redOf(t);
        out[2 * i] = k.cb(sr, sg, sb, 2);
        out[2 * i + 1] = k.cr(sr, sg, sb, 2);
    }
}

TQ_VECTOR_CLONES void rowToUyvy(const std::uint32_t* in, int pairs, const ToYuv k, std::uint8_t* out)
{
    for (int i = 0; i < pairs; ++i) {
        const std::uint32_t p = in[2 * i], q = in[2 * i + 1];
        const int sb = blueOf(p) + blueOf(q), sg = greenOf(p) + greenOf(q), sr = redOf(p) + redOf(q);
        out[4 * i + 0] = k.cb(sr, sg, sb, 1);
        out[4 * i + 1] = k.luma(redOf(p), greenOf(p), blueOf(p));
        out[4 * i + 2] = k.cr(sr, sg, sb, 1);
        out[4 * i + 3] = k.luma(redOf(q), greenOf(q), blueOf(q));
    }
}

const std::uint32_t* words(const std::uint8_t* bgra, std::ptrdiff_t offset)
{
    return reinterpret_cast<const std::uint32_t*>(bgra + offset);
}

} // namespace

namespace {

void toRgba(const Yuv420& from, int width, int height, Matrix matrix, bool avx512, std::uint8_t* rgba, int rgbaStride)
{
    const ToRgb k(matrix);
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* y = from.y + std::ptrdiff_t(row) * from.yStride;
        // Rows 0 and 1 share chroma row 0. An odd height needs the rounded-up chroma row: of 5
        // rows, row 4 reads chroma row 2.
        const std::uint8_t* u = from.u + std::ptrdiff_t(row / 2) * from.chromaStride;
        const std::uint8_t* v = from.v + std::ptrdiff_t(row / 2) * from.chromaStride;
        auto* out = reinterpret_cast<std::uint32_t*>(rgba + std::ptrdiff_t(row) * rgbaStride);
        const int pairs = width / 2;
        int done = 0;
#ifdef TQ_RGBA_AVX512
        if (avx512)
            done = from.chromaStep == 2 ? rowToRgbaAvx512<2>(y, u, v, pairs, k, out)
                                        : rowToRgbaAvx512<1>(y, u, v, pairs, k, out);
#else
        (void)avx512;
#endif
        // After 672 pairs the plain loop resumes at luma sample and output pixel 1344, and at
        // chroma byte 672 when planar or 1344 when interleaved. If no pairs are left, it does
        // nothing.
        const std::ptrdiff_t at = std::ptrdiff_t(done) * from.chromaStep;
        if (from.chromaStep == 2)
            rowToRgba<2>(y + 2 * done, u + at, v + at, pairs - done, k, out + 2 * done);
        else
            rowToRgba<1>(y + 2 * done, u + at, v + at, pairs - done, k, out + 2 * done);
        if (width % 2 != 0) {
            // an odd width's last pixel, its chroma sample alone
            const std::ptrdiff_t last = std::ptrdiff_t(width / 2) * from.chromaStep;
            // At width 5 this is pixel 4, with chroma at byte 2 when planar or 4 when interleaved.
            const int cb = int(u[last]) - 128, cr = int(v[last]) - 128;
            const int l = (int(y[width - 1]) - 16) * k.cy;
            out[width - 1] =
                rgbaWord(l + k.crR * cr + kHalf, l + k.cbG * cb + k.crG * cr + kHalf, l + k.cbB * cb + kHalf);
        }
    }
}

} // namespace

void yuv420ToRgba(const Yuv420& from, int width, int height, Matrix matrix, std::uint8_t* rgba, int rgbaStride)
{
    toRgba(from, width, height, matrix, VectorSteps::widest() == VectorSteps::Width::Avx512, rgba, rgbaStride);
}

bool yuv420ToRgbaTaking(VectorSteps::Width steps, const Yuv420& from, int width, int height, Matrix matrix,
                        std::uint8_t* rgba, int rgbaStride)
{
    // toRgba does not test the processor itself, so this check must come first. Accepted widths
    // other than Avx512 go through rowToRgba for the whole row.
    if (!VectorSteps::takes(steps))
        return false;
    toRgba(from, width, height, matrix, steps == VectorSteps::Width::Avx512, rgba, rgbaStride);
    return true;
}

void bgraToNv12(const std::uint8_t* bgra, int width, int height, Matrix matrix, std::uint8_t* nv12)
{
    const ToYuv k(matrix);
    const std::ptrdiff_t stride = std::ptrdiff_t(width) * 4;
    // Luma rows have no padding, so at 1920 x 1080 chroma starts at byte 2073600.
    std::uint8_t* chroma = nv12 + std::ptrdiff_t(width) * height;
    // One chroma row needs two picture rows, so they are taken together; row + 1 is used without a
    // test, which is why the height must be even.
    for (int row = 0; row < height; row += 2) {
        const std::uint32_t* a = words(bgra, std::ptrdiff_t(row) * stride);
        const std::uint32_t* b = words(bgra, std::ptrdiff_t(row + 1) * stride);
        rowToLuma(a, width, k, nv12 + std::ptrdiff_t(row) * width);
        rowToLuma(b, width, k, nv12 + std::ptrdiff_t(row + 1) * width);
        rowsToNv12Chroma(a, b, width / 2, k, chroma + std::ptrdiff_t(row / 2) * width);
    }
}

// Rows are tight on both sides: 1920 pixels are 7680 bytes in and 3840 out. No chroma is shared
// between rows, so the height may be odd.
void bgraToUyvy(const std::uint8_t* bgra, int width, int height, Matrix matrix, std::uint8_t* uyvy)
{
    const ToYuv k(matrix);
    for (int row = 0; row < height; ++row)
        rowToUyvy(words(bgra, std::ptrdiff_t(row) * width * 4), width / 2, k, uyvy + std::ptrdiff_t(row) * width * 2);
}

} // namespace CpuConvert
