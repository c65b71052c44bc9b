// The direct road's conversion: a 4:2:0 picture to NV12, each sample held to what the mix's
// road through full-range RGB can show, worked out in luma code values with no RGB picture.
//
// A chroma sample gives three offsets (what R, G and B lie above the luma, in luma code
// values), and a pixel's channel is its luma plus the offset, which the cube holds from 16 to
// 235. So each channel holds the luma itself between two bounds of the block's own (16 and 235
// less the offset), and as the offsets weighed as the matrix weighs the channels sum to zero,
// the held luma is the weighted sum of the three held lumas. A chroma sample is its scale times
// (blue or red less luma): held, it moves by its scale times the block's mean of (the held blue
// or red luma less the held luma). Inside the cube no bound is met: every held luma is the
// luma, the means are the weighted sum's rounding alone, and luma and chroma come out as they
// went in, to the code value. Every value fits 16 bits with 4 fractional bits (a block's sum of
// four pixels too), each product the rounded high half of a 16-bit multiply: 32 columns a step
// where the processor has AVX2, the even and the odd columns in lanes of their own so one
// lane's bounds serve a block's pixels (a step wholly inside the cube copied; the test is left
// out for a run of steps after one that needed holding), else a loop the compiler vectorises
// for any x86-64 processor (CpuConvertPlain.cpp, built without AVX2); a pixel at a time for the
// rest of a row and odd edges. Which way is taken is settled at run time by the processor.

#include "libkinetengine/gpu/CpuConvert.h"
#include "libkinetengine/gpu/CpuConvertHeld.h"

#include <cstddef>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#define TQ_HELD_AVX2 1
#include <immintrin.h>
#endif

namespace CpuConvert {

using namespace held;

namespace {

#ifdef TQ_HELD_AVX2

// Sixteen pixels' (one row's even or odd columns') held luma and held blue and red lumas.
struct HeldLanes {
    __m256i luma, blue, red;
};

// A step's bounds (one lane a block) and the constants the pixels take.
struct StepBounds {
    __m256i low[Channels], high[Channels];
};

struct Weights {
    __m256i r, g, b;
};

__attribute__((target("avx2"))) inline HeldLanes heldLanes(__m256i l, const StepBounds& s, const Weights& w)
{
    const __m256i r = _mm256_min_epi16(_mm256_max_epi16(l, s.low[Red]), s.high[Red]);
    const __m256i g = _mm256_min_epi16(_mm256_max_epi16(l, s.low[Green]), s.high[Green]);
    const __m256i b = _mm256_min_epi16(_mm256_max_epi16(l, s.low[Blue]), s.high[Blue]);
    const __m256i luma =
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mulhrs_epi16(r, w.r), _mm256_mulhrs_epi16(g, w.g)),
                         _mm256_mulhrs_epi16(b, w.b));
    return {luma, b, r};
}

// A row's 32 held lumas as bytes, the even columns' in the low byte of each lane.
__attribute__((target("avx2"))) inline __m256i lumaBytes(__m256i even, __m256i odd)
{
    const __m256i toByte = _mm256_set1_epi16(kToLumaByte);
    return _mm256_or_si256(_mm256_mulhrs_epi16(even, toByte), _mm256_slli_epi16(_mm256_mulhrs_epi16(odd, toByte), 8));
}

// A block's chroma sample's move (code values) from the sum of its four pixels' (held channel
// less held luma).
__attribute__((target("avx2"))) inline __m256i chromaMove(__m256i sum, __m256i scale)
{
    return _mm256_mulhrs_epi16(_mm256_mulhrs_epi16(sum, scale), _mm256_set1_epi16(kToChromaByte));
}

// Whole steps of 32 columns of a row pair; returns the columns done. A step whose pixels all
// lie inside the cube is copied.
__attribute__((target("avx2"))) int heldColumnsAvx2(const std::uint8_t* a, const std::uint8_t* b,
                                                    const std::uint8_t* chroma, int width, const Held& k,
                                                    std::uint8_t* outA, std::uint8_t* outB, std::uint8_t* outChroma)
{
    const __m256i rOfCr = _mm256_set1_epi16(std::int16_t(k.rOfCr)), bOfCb = _mm256_set1_epi16(std::int16_t(k.bOfCb)),
                  gOfCb = _mm256_set1_epi16(std::int16_t(k.gOfCb)), gOfCr = _mm256_set1_epi16(std::int16_t(k.gOfCr));
    const Weights w{_mm256_set1_epi16(std::int16_t(k.wr)), _mm256_set1_epi16(std::int16_t(k.wg)),
                    _mm256_set1_epi16(std::int16_t(k.wb))};
    const __m256i cbScale = _mm256_set1_epi16(std::int16_t(k.cbScale)), crScale = _mm256_set1_epi16(std::int16_t(k.crScale));
    const __m256i black = _mm256_set1_epi16(kBlack), white = _mm256_set1_epi16(kWhite);
    const __m256i signs = _mm256_set1_epi8(char(0x80)), highBytes = _mm256_set1_epi16(std::int16_t(0xff00));
    const __m256i lowBytes = _mm256_set1_epi16(0x00ff);
    // Byte pairs that pick a lane's even (odd) column and scale it to luma units.
    const __m256i evenColumn = _mm256_set1_epi16(1 << kFraction), oddColumn = _mm256_set1_epi16(1 << (kFraction + 8));
    const int steps = width / 32;
    // After a step that needed holding, the next seven are held without testing: the test
    // costs a sixth of the holding, and a step inside the cube held comes out as it went in.
    constexpr int kUntestedRun = 7;
    int untested = 0;
    for (int s = 0; s < steps; ++s) {
        const int x = s * 32;
        const __m256i samples = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chroma + x));
        const __m256i ya = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + x));
        const __m256i yb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + x));
        // Each lane a block: Cb and Cr less 128, times 256.
        const __m256i centred = _mm256_xor_si256(samples, signs);
        const __m256i cb = _mm256_slli_epi16(centred, 8), cr = _mm256_and_si256(centred, highBytes);
        const __m256i ro = _mm256_mulhrs_epi16(cr, rOfCr), bo = _mm256_mulhrs_epi16(cb, bOfCb);
        const __m256i go = _mm256_add_epi16(_mm256_mulhrs_epi16(cb, gOfCb), _mm256_mulhrs_epi16(cr, gOfCr));
        const StepBounds bounds{{_mm256_sub_epi16(black, ro), _mm256_sub_epi16(black, go), _mm256_sub_epi16(black, bo)},
                                {_mm256_sub_epi16(white, ro), _mm256_sub_epi16(white, go), _mm256_sub_epi16(white, bo)}};
        if (untested > 0) {
            --untested;
        } else {
            // Inside the cube: each block's least luma at least every low bound, its greatest
            // at most every high bound.
            const __m256i least = _mm256_min_epu8(ya, yb), most = _mm256_max_epu8(ya, yb);
            const __m256i blockLeast =
                _mm256_maddubs_epi16(_mm256_min_epu8(least, _mm256_srli_epi16(least, 8)), evenColumn);
            const __m256i blockMost =
                _mm256_maddubs_epi16(_mm256_max_epu8(most, _mm256_srli_epi16(most, 8)), evenColumn);
            const __m256i low =
                _mm256_max_epi16(_mm256_max_epi16(bounds.low[Red], bounds.low[Green]), bounds.low[Blue]);
            const __m256i high =
                _mm256_min_epi16(_mm256_min_epi16(bounds.high[Red], bounds.high[Green]), bounds.high[Blue]);
            const __m256i out =
                _mm256_or_si256(_mm256_cmpgt_epi16(low, blockLeast), _mm256_cmpgt_epi16(blockMost, high));
            if (_mm256_testz_si256(out, out)) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(outA + x), ya);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(outB + x), yb);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(outChroma + x), samples);
                continue;
            }
            untested = kUntestedRun;
        }
        const HeldLanes evenA = heldLanes(_mm256_maddubs_epi16(ya, evenColumn), bounds, w);
        const HeldLanes oddA = heldLanes(_mm256_maddubs_epi16(ya, oddColumn), bounds, w);
        const HeldLanes evenB = heldLanes(_mm256_maddubs_epi16(yb, evenColumn), bounds, w);
        const HeldLanes oddB = heldLanes(_mm256_maddubs_epi16(yb, oddColumn), bounds, w);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(outA + x), lumaBytes(evenA.luma, oddA.luma));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(outB + x), lumaBytes(evenB.luma, oddB.luma));
        // The sums wrap in 16 bits; what they add up to does not.
        const __m256i luma =
            _mm256_add_epi16(_mm256_add_epi16(evenA.luma, oddA.luma), _mm256_add_epi16(evenB.luma, oddB.luma));
        const __m256i blue =
            _mm256_add_epi16(_mm256_add_epi16(evenA.blue, oddA.blue), _mm256_add_epi16(evenB.blue, oddB.blue));
        const __m256i red =
            _mm256_add_epi16(_mm256_add_epi16(evenA.red, oddA.red), _mm256_add_epi16(evenB.red, oddB.red));
        const __m256i cbMove = chromaMove(_mm256_sub_epi16(blue, luma), cbScale);
        const __m256i crMove = chromaMove(_mm256_sub_epi16(red, luma), crScale);
        // Each byte moves by its own: a held sample lies within 16..240.
        const __m256i moves = _mm256_blendv_epi8(_mm256_slli_epi16(crMove, 8), cbMove, lowBytes);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(outChroma + x), _mm256_add_epi8(samples, moves));
    }
    return steps * 32;
}

// A row of planar chroma interleaved, Cb Cr, 32 samples of each a step; returns the samples done.
__attribute__((target("avx2"))) int interleavedAvx2(const std::uint8_t* u, const std::uint8_t* v, int samples,
                                                    std::uint8_t* out)
{
    const int steps = samples / 32;
    for (int s = 0; s < steps; ++s) {
        const __m256i cb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(u + 32 * s));
        const __m256i cr = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + 32 * s));
        // Within each 128-bit half: samples 0..7 (16..23) and 8..15 (24..31) of the step.
        const __m256i low = _mm256_unpacklo_epi8(cb, cr), high = _mm256_unpackhi_epi8(cb, cr);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 64 * s), _mm256_permute2x128_si256(low, high, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 64 * s + 32), _mm256_permute2x128_si256(low, high, 0x31));
    }
    return steps * 32;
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
    for (int row = 0; row < height; row += 2) {
        const std::uint8_t* u = from.u + std::ptrdiff_t(row / 2) * from.chromaStride;
        const std::uint8_t* chroma = u;
        if (from.chromaStep != 2) {
            const std::uint8_t* v = from.v + std::ptrdiff_t(row / 2) * from.chromaStride;
            int i = 0;
#ifdef TQ_HELD_AVX2
            if (avx2)
                i = interleavedAvx2(u, v, samples, interleaved.data());
#endif
            for (; i < samples; ++i) {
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
            done = plainPairs(a, b, chroma, width, k, outA, outB, outChroma);
        heldColumns(a, b, chroma, done, width, k, outA, outB, outChroma);
    }
}

} // namespace

bool yuv420ToNv12TakesAvx2Steps()
{
#ifdef TQ_HELD_AVX2
    return hasAvx2();
#else
    return false;
#endif
}

void yuv420ToNv12(const Yuv420& from, int width, int height, Matrix matrix, std::uint8_t* nv12)
{
    convert(from, width, height, matrix, yuv420ToNv12TakesAvx2Steps(), nv12);
}

void yuv420ToNv12Plain(const Yuv420& from, int width, int height, Matrix matrix, std::uint8_t* nv12)
{
    convert(from, width, height, matrix, false, nv12);
}

} // namespace CpuConvert
