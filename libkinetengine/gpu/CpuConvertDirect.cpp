// The direct road's conversion: a 4:2:0 picture to NV12, each sample held to what the mix's
// road through full-range RGB can show, worked out in luma code values with no RGB picture.
//
// With y = Y - 16 and the chroma sample's three offsets (what R, G and B lie above the luma, in
// luma code values), a pixel's channels are y + oR, y + oG and y + oB; the cube holds them from
// 0 to 219. What a channel lies beyond that is its excess (zero inside). The RGB held to the
// cube gives back the luma less the excesses weighed as the matrix weighs the channels, and the
// chroma plus its scale times the block's mean of (that weighed excess less the blue or the red
// channel's own excess). Inside the cube every excess is zero: luma and chroma come out as they
// went in, to the code value. Every value fits 16 bits with 6 fractional bits: 16 pixels a step
// where the processor has AVX2 (a step wholly inside the cube copied), else three loops the
// compiler vectorises; a plain loop for the rest of a row and odd edges.

#include "libkinetengine/gpu/CpuConvert.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#define TQ_HELD_AVX2 1
#include <immintrin.h>
#endif

namespace CpuConvert {

namespace {

constexpr int kFraction = 6;            // fractional bits of the luma-unit values
constexpr int kTop = 219 << kFraction;  // the cube's top (white) above black
constexpr int kWeightShift = 15;        // the channels' weights, and the offsets' coefficients
constexpr int kScaleShift = 12;         // the chroma scales
constexpr int kChromaUnit = 7;          // a chroma sample's distance from 128, scaled for the offsets

struct Held {
    // The offsets' coefficients: luma code values per chroma code value above 128, with
    // kWeightShift + kFraction - kChromaUnit fractional bits (see offsetOf).
    int rOfCr, gOfCb, gOfCr, bOfCb;
    // The channels' weights, summing to 1 << kWeightShift exactly so a grey beyond the video
    // range comes back grey.
    int wr, wg, wb;
    // Chroma code values per luma code value of (blue or red less luma).
    int cbScale, crScale;

    explicit Held(Matrix m)
    {
        const double kr = m == Matrix::Bt709 ? 0.2126 : 0.299, kb = m == Matrix::Bt709 ? 0.0722 : 0.114;
        const double kg = 1.0 - kr - kb, ratio = 219.0 / 224.0;
        auto fixed = [](double v, int shift) { return int(std::lround(v * double(1 << shift))); };
        // (c - 128) scaled by 1 << kChromaUnit, times a coefficient with 14 fractional bits,
        // shifted down by kWeightShift, is the offset with kFraction fractional bits:
        // 7 + 14 - 15 = 6. Every coefficient (below 2) fits 16 bits.
        constexpr int offsetShift = kWeightShift + kFraction - kChromaUnit;
        rOfCr = fixed(2.0 * (1.0 - kr) * ratio, offsetShift);
        bOfCb = fixed(2.0 * (1.0 - kb) * ratio, offsetShift);
        gOfCb = fixed(-2.0 * (1.0 - kb) * kb / kg * ratio, offsetShift);
        gOfCr = fixed(-2.0 * (1.0 - kr) * kr / kg * ratio, offsetShift);
        wr = fixed(kr, kWeightShift);
        wb = fixed(kb, kWeightShift);
        wg = (1 << kWeightShift) - wr - wb;
        cbScale = fixed(1.0 / (2.0 * (1.0 - kb) * ratio), kScaleShift);
        crScale = fixed(1.0 / (2.0 * (1.0 - kr) * ratio), kScaleShift);
    }
};

// One 16-bit multiply's rounded high half: what the AVX2 loop's multiplies give.
inline int weighed(int value, int weight) { return (value * weight + (1 << (kWeightShift - 1))) >> kWeightShift; }

inline int offsetOf(int sample, int coefficient) { return weighed((sample - 128) * (1 << kChromaUnit), coefficient); }

inline int excessOf(int v) { return v - std::min(std::max(v, 0), kTop); }

inline std::uint8_t toByte(int v) { return std::uint8_t(std::min(std::max(v, 0), 255)); }

inline int lumaOf(int l, int weighted) { return ((l - weighted + (1 << (kFraction - 1))) >> kFraction) + 16; }

// The chroma sample plus its scale times the mean of what `count` pixels left (sum).
inline std::uint8_t heldChroma(int sample, int scale, int sum, int count)
{
    // A mean of 4 (or 2) pixels is two (one) more bits of shift; a lone pixel none.
    const int shift = kScaleShift + kFraction + (count == 4 ? 2 : count == 2 ? 1 : 0);
    return toByte(sample + ((scale * sum + (1 << (shift - 1))) >> shift));
}

// Columns [from, width) of a row pair (b null for a lone last row), the plain way. The chroma
// row is interleaved, Cb Cr.
void heldColumns(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* chroma, int from, int width,
                 const Held& k, std::uint8_t* outA, std::uint8_t* outB, std::uint8_t* outChroma)
{
    for (int x = from; x < width; x += 2) {
        const int cb = chroma[x], cr = chroma[x + 1];
        const int ro = offsetOf(cr, k.rOfCr), go = offsetOf(cb, k.gOfCb) + offsetOf(cr, k.gOfCr),
                  bo = offsetOf(cb, k.bOfCb);
        int blue = 0, red = 0, count = 0;
        for (int row = 0; row < 2; ++row) {
            const std::uint8_t* in = row == 0 ? a : b;
            std::uint8_t* out = row == 0 ? outA : outB;
            if (!in)
                continue;
            for (int i = x; i < std::min(x + 2, width); ++i) {
                const int l = (int(in[i]) - 16) * (1 << kFraction);
                const int er = excessOf(l + ro), eg = excessOf(l + go), eb = excessOf(l + bo);
                const int weighted = weighed(er, k.wr) + weighed(eg, k.wg) + weighed(eb, k.wb);
                out[i] = toByte(lumaOf(l, weighted));
                blue += weighted - eb;
                red += weighted - er;
                ++count;
            }
        }
        outChroma[x] = heldChroma(cb, k.cbScale, blue, count);
        outChroma[x + 1] = heldChroma(cr, k.crScale, red, count);
    }
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TQ_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TQ_VECTOR_CLONES
#endif

// The plain way for whole pixel pairs of a row pair, in three loops the compiler vectorises (for
// processors without AVX2): each pixel's offsets, each row's luma and leavings, each block's
// chroma. The arithmetic is heldColumns'.
struct PlainRows {
    std::vector<std::int16_t> scratch;
    std::int16_t *r, *g, *b, *blueA, *redA, *blueB, *redB;
    explicit PlainRows(int width)
        : scratch(size_t(width) * 7)
    {
        std::int16_t* p = scratch.data();
        for (std::int16_t** row : {&r, &g, &b, &blueA, &redA, &blueB, &redB}) {
            *row = p;
            p += width;
        }
    }
};

TQ_VECTOR_CLONES void offsetsOfRow(const std::uint8_t* __restrict chroma, int pairs, const Held k,
                                   std::int16_t* __restrict r, std::int16_t* __restrict g,
                                   std::int16_t* __restrict b)
{
    for (int i = 0; i < pairs; ++i) {
        const int cb = chroma[2 * i], cr = chroma[2 * i + 1];
        const std::int16_t ro = std::int16_t(offsetOf(cr, k.rOfCr)),
                           go = std::int16_t(offsetOf(cb, k.gOfCb) + offsetOf(cr, k.gOfCr)),
                           bo = std::int16_t(offsetOf(cb, k.bOfCb));
        r[2 * i] = r[2 * i + 1] = ro;
        g[2 * i] = g[2 * i + 1] = go;
        b[2 * i] = b[2 * i + 1] = bo;
    }
}

TQ_VECTOR_CLONES void lumaOfRow(const std::uint8_t* __restrict y, int width, const std::int16_t* __restrict r,
                                const std::int16_t* __restrict g, const std::int16_t* __restrict b, const Held k,
                                std::uint8_t* __restrict out, std::int16_t* __restrict blueLeft,
                                std::int16_t* __restrict redLeft)
{
    for (int x = 0; x < width; ++x) {
        const int l = (int(y[x]) - 16) * (1 << kFraction);
        const int er = excessOf(l + r[x]), eg = excessOf(l + g[x]), eb = excessOf(l + b[x]);
        const int weighted = weighed(er, k.wr) + weighed(eg, k.wg) + weighed(eb, k.wb);
        out[x] = toByte(lumaOf(l, weighted));
        blueLeft[x] = std::int16_t(weighted - eb);
        redLeft[x] = std::int16_t(weighted - er);
    }
}

TQ_VECTOR_CLONES void chromaOfBlocks(const std::uint8_t* __restrict chroma, int pairs,
                                     const std::int16_t* __restrict blueA, const std::int16_t* __restrict redA,
                                     const std::int16_t* __restrict blueB, const std::int16_t* __restrict redB,
                                     const Held k, std::uint8_t* __restrict out)
{
    for (int i = 0; i < pairs; ++i) {
        const int blue = blueA[2 * i] + blueA[2 * i + 1] + blueB[2 * i] + blueB[2 * i + 1];
        const int red = redA[2 * i] + redA[2 * i + 1] + redB[2 * i] + redB[2 * i + 1];
        out[2 * i] = heldChroma(chroma[2 * i], k.cbScale, blue, 4);
        out[2 * i + 1] = heldChroma(chroma[2 * i + 1], k.crScale, red, 4);
    }
}

// The whole pixel pairs of a row pair; returns the columns done.
int plainPairs(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* chroma, int width, const Held& k,
               PlainRows& rows, std::uint8_t* outA, std::uint8_t* outB, std::uint8_t* outChroma)
{
    const int pairs = width / 2, even = pairs * 2;
    offsetsOfRow(chroma, pairs, k, rows.r, rows.g, rows.b);
    lumaOfRow(a, even, rows.r, rows.g, rows.b, k, outA, rows.blueA, rows.redA);
    lumaOfRow(b, even, rows.r, rows.g, rows.b, k, outB, rows.blueB, rows.redB);
    chromaOfBlocks(chroma, pairs, rows.blueA, rows.redA, rows.blueB, rows.redB, k, outChroma);
    return even;
}

#ifdef TQ_HELD_AVX2

// Swaps the two 16-bit halves of each 32-bit lane.
__attribute__((target("avx2"))) inline __m256i swapHalves(__m256i v)
{
    return _mm256_shuffle_epi8(v, _mm256_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13, 2, 3, 0, 1, 6, 7,
                                                   4, 5, 10, 11, 8, 9, 14, 15, 12, 13));
}

// The low (high) half of each 32-bit lane in both halves.
__attribute__((target("avx2"))) inline __m256i lowBoth(__m256i v)
{
    return _mm256_shuffle_epi8(v, _mm256_setr_epi8(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13, 0, 1, 0, 1, 4, 5,
                                                   4, 5, 8, 9, 8, 9, 12, 13, 12, 13));
}

__attribute__((target("avx2"))) inline __m256i highBoth(__m256i v)
{
    return _mm256_shuffle_epi8(v, _mm256_setr_epi8(2, 3, 2, 3, 6, 7, 6, 7, 10, 11, 10, 11, 14, 15, 14, 15, 2, 3, 2, 3, 6,
                                                   7, 6, 7, 10, 11, 10, 11, 14, 15, 14, 15));
}

__attribute__((target("avx2"))) inline __m256i excess(__m256i v)
{
    const __m256i held = _mm256_min_epi16(_mm256_max_epi16(v, _mm256_setzero_si256()), _mm256_set1_epi16(kTop));
    return _mm256_sub_epi16(v, held);
}

// 16 pixels' luma above black, with kFraction fractional bits.
__attribute__((target("avx2"))) inline __m256i lumaOfStep(const std::uint8_t* y)
{
    return _mm256_sub_epi16(
        _mm256_slli_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y))), kFraction),
        _mm256_set1_epi16(16 << kFraction));
}

// One row's 16 pixels: their held luma (16-bit), and what each left for blue and red.
struct RowStep {
    __m256i luma, blue, red;
};

__attribute__((target("avx2"))) inline RowStep heldRow(__m256i l, __m256i ro, __m256i go, __m256i bo, __m256i wr,
                                                      __m256i wg, __m256i wb)
{
    const __m256i er = excess(_mm256_add_epi16(l, ro));
    const __m256i eg = excess(_mm256_add_epi16(l, go));
    const __m256i eb = excess(_mm256_add_epi16(l, bo));
    const __m256i weighted = _mm256_add_epi16(_mm256_add_epi16(_mm256_mulhrs_epi16(er, wr), _mm256_mulhrs_epi16(eg, wg)),
                                              _mm256_mulhrs_epi16(eb, wb));
    const __m256i luma = _mm256_add_epi16(
        _mm256_srai_epi16(_mm256_add_epi16(_mm256_sub_epi16(l, weighted), _mm256_set1_epi16(1 << (kFraction - 1))),
                          kFraction),
        _mm256_set1_epi16(16));
    return {luma, _mm256_sub_epi16(weighted, eb), _mm256_sub_epi16(weighted, er)};
}

// The scale times the mean of each block's four pixels' leavings (a and b, the two rows),
// rounded: one 32-bit value a block.
__attribute__((target("avx2"))) inline __m256i blockShift(__m256i a, __m256i b, int scale)
{
    constexpr int shift = kScaleShift + kFraction + 2;
    const __m256i scaled = _mm256_madd_epi16(_mm256_add_epi16(a, b), _mm256_set1_epi16(std::int16_t(scale)));
    return _mm256_srai_epi32(_mm256_add_epi32(scaled, _mm256_set1_epi32(1 << (shift - 1))), shift);
}

// Whole steps of 16 columns of a row pair; returns the columns done. A step whose pixels all
// lie inside the cube is copied.
__attribute__((target("avx2"))) int heldColumnsAvx2(const std::uint8_t* a, const std::uint8_t* b,
                                                    const std::uint8_t* chroma, int width, const Held& k,
                                                    std::uint8_t* outA, std::uint8_t* outB, std::uint8_t* outChroma)
{
    // Per chroma lane pair (Cb, Cr): blue's and red's coefficients, and green's two.
    const __m256i blueRed = _mm256_set1_epi32(int((unsigned(k.rOfCr) << 16) | (unsigned(k.bOfCb) & 0xffffu)));
    const __m256i green = _mm256_set1_epi32(int((unsigned(k.gOfCr) << 16) | (unsigned(k.gOfCb) & 0xffffu)));
    const __m256i wr = _mm256_set1_epi16(std::int16_t(k.wr)), wg = _mm256_set1_epi16(std::int16_t(k.wg)),
                  wb = _mm256_set1_epi16(std::int16_t(k.wb));
    const __m256i top = _mm256_set1_epi16(kTop);
    const int steps = width / 16;
    for (int s = 0; s < steps; ++s) {
        const int x = s * 16;
        const __m128i chromaBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chroma + x));
        const __m256i samples = _mm256_cvtepu8_epi16(chromaBytes);
        const __m256i centred = _mm256_slli_epi16(_mm256_sub_epi16(samples, _mm256_set1_epi16(128)), kChromaUnit);
        const __m256i br = _mm256_mulhrs_epi16(centred, blueRed); // B's offset on Cb's lane, R's on Cr's
        const __m256i g2 = _mm256_mulhrs_epi16(centred, green);   // green's two parts
        const __m256i go = _mm256_add_epi16(g2, swapHalves(g2));
        const __m256i bo = lowBoth(br), ro = highBoth(br);
        const __m256i la = lumaOfStep(a + x), lb = lumaOfStep(b + x);
        // Inside the cube: every pixel's luma at least -(the least offset) and at most the top
        // less the greatest.
        const __m256i low = _mm256_sub_epi16(_mm256_setzero_si256(), _mm256_min_epi16(_mm256_min_epi16(ro, go), bo));
        const __m256i high = _mm256_sub_epi16(top, _mm256_max_epi16(_mm256_max_epi16(ro, go), bo));
        const __m256i out = _mm256_or_si256(_mm256_or_si256(_mm256_cmpgt_epi16(low, la), _mm256_cmpgt_epi16(la, high)),
                                            _mm256_or_si256(_mm256_cmpgt_epi16(low, lb), _mm256_cmpgt_epi16(lb, high)));
        if (_mm256_testz_si256(out, out)) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(outA + x), _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(outB + x), _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(outChroma + x), chromaBytes);
            continue;
        }
        const RowStep upper = heldRow(la, ro, go, bo, wr, wg, wb);
        const RowStep lower = heldRow(lb, ro, go, bo, wr, wg, wb);
        const __m256i both = _mm256_permute4x64_epi64(_mm256_packus_epi16(upper.luma, lower.luma), 0xd8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(outA + x), _mm256_castsi256_si128(both));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(outB + x), _mm256_extracti128_si256(both, 1));
        const __m256i cbShift = blockShift(upper.blue, lower.blue, k.cbScale);
        const __m256i crShift = blockShift(upper.red, lower.red, k.crScale);
        // Cb's shift on the low half of each lane, Cr's on the high, as the samples lie.
        const __m256i shifts = _mm256_or_si256(_mm256_and_si256(cbShift, _mm256_set1_epi32(0xffff)),
                                               _mm256_slli_epi32(crShift, 16));
        const __m256i held = _mm256_add_epi16(samples, shifts);
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(held, held), 0xd8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(outChroma + x), _mm256_castsi256_si128(bytes));
    }
    return steps * 16;
}

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#endif

} // namespace

namespace {

void convert(const Yuv420& from, int width, int height, Matrix matrix, bool avx2, std::uint8_t* nv12)
{
    if (width <= 0 || height <= 0)
        return;
    const Held k(matrix);
    const int samples = (width + 1) / 2;
    const std::ptrdiff_t chromaRowBytes = std::ptrdiff_t(samples) * 2;
    // Planar chroma is interleaved a row at a time first.
    std::vector<std::uint8_t> interleaved(from.chromaStep == 2 ? 0 : size_t(chromaRowBytes));
    std::uint8_t* chromaOut = nv12 + std::ptrdiff_t(width) * height;
    PlainRows plain(avx2 ? 0 : width);
    for (int row = 0; row < height; row += 2) {
        const std::uint8_t* u = from.u + std::ptrdiff_t(row / 2) * from.chromaStride;
        const std::uint8_t* chroma = u;
        if (from.chromaStep != 2) {
            const std::uint8_t* v = from.v + std::ptrdiff_t(row / 2) * from.chromaStride;
            for (int i = 0; i < samples; ++i) {
                interleaved[size_t(2 * i)] = u[i];
                interleaved[size_t(2 * i + 1)] = v[i];
            }
            chroma = interleaved.data();
        }
        const std::uint8_t* a = from.y + std::ptrdiff_t(row) * from.yStride;
        const std::uint8_t* b = row + 1 < height ? a + from.yStride : nullptr;
        std::uint8_t* outA = nv12 + std::ptrdiff_t(row) * width;
        std::uint8_t* outB = b ? outA + width : nullptr;
        std::uint8_t* outChroma = chromaOut + std::ptrdiff_t(row / 2) * chromaRowBytes;
        int done = 0;
#ifdef TQ_HELD_AVX2
        if (avx2 && b)
            done = heldColumnsAvx2(a, b, chroma, width, k, outA, outB, outChroma);
#else
        (void)avx2;
#endif
        if (!avx2 && b)
            done = plainPairs(a, b, chroma, width, k, plain, outA, outB, outChroma);
        heldColumns(a, b, chroma, done, width, k, outA, outB, outChroma);
    }
}

} // namespace

void yuv420ToNv12(const Yuv420& from, int width, int height, Matrix matrix, std::uint8_t* nv12)
{
#ifdef TQ_HELD_AVX2
    convert(from, width, height, matrix, hasAvx2(), nv12);
#else
    convert(from, width, height, matrix, false, nv12);
#endif
}

void yuv420ToNv12Plain(const Yuv420& from, int width, int height, Matrix matrix, std::uint8_t* nv12)
{
    convert(from, width, height, matrix, false, nv12);
}

} // namespace CpuConvert
