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
// four pixels too), each product the rounded high half of a 16-bit multiply: 64 columns a step
// where the processor has AVX-512 (BW and VL: the row's last whole blocks in one step of fewer,
// its loads and stores masked, planar chroma read from its two planes as it is, and the next
// row pair fetched into the cache while a pair is converted), else 32
// columns a step where it has AVX2, the even and the odd columns in lanes of their own so one
// lane's bounds serve a block's pixels (a step wholly inside the cube copied; the test is left
// out for a run of steps after one that needed holding), else a loop the compiler vectorises
// for any x86-64 processor (CpuConvertPlain.cpp, built without AVX2); a pixel at a time for the
// rest of a row and odd edges. Every way gives the same bytes: a block's arithmetic is the same
// whichever step holds it, and a step inside the cube held comes out as it went in. Which way is
// taken is settled at run time by the processor.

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

// The same steps 64 columns at a time with AVX-512 (32 blocks, one a lane).
// (PREFETCHW too, which every processor with AVX-512 has.)
#define TQ_HELD_AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,prfchw")))

struct HeldLanes512 {
    __m512i luma, blue, red;
};

struct StepBounds512 {
    __m512i low[Channels], high[Channels];
};

struct Weights512 {
    __m512i r, g, b;
};

TQ_HELD_AVX512_TARGET inline HeldLanes512 heldLanes512(__m512i l, const StepBounds512& s, const Weights512& w)
{
    const __m512i r = _mm512_min_epi16(_mm512_max_epi16(l, s.low[Red]), s.high[Red]);
    const __m512i g = _mm512_min_epi16(_mm512_max_epi16(l, s.low[Green]), s.high[Green]);
    const __m512i b = _mm512_min_epi16(_mm512_max_epi16(l, s.low[Blue]), s.high[Blue]);
    const __m512i luma =
        _mm512_add_epi16(_mm512_add_epi16(_mm512_mulhrs_epi16(r, w.r), _mm512_mulhrs_epi16(g, w.g)),
                         _mm512_mulhrs_epi16(b, w.b));
    return {luma, b, r};
}

TQ_HELD_AVX512_TARGET inline __m512i lumaBytes512(__m512i even, __m512i odd)
{
    const __m512i toByte = _mm512_set1_epi16(kToLumaByte);
    return _mm512_or_si512(_mm512_mulhrs_epi16(even, toByte), _mm512_slli_epi16(_mm512_mulhrs_epi16(odd, toByte), 8));
}

TQ_HELD_AVX512_TARGET inline __m512i chromaMove512(__m512i sum, __m512i scale)
{
    return _mm512_mulhrs_epi16(_mm512_mulhrs_epi16(sum, scale), _mm512_set1_epi16(kToChromaByte));
}

// A row pair's chroma: interleaved (cb, Cb Cr) or planar (cb and cr).
struct ChromaRow {
    const std::uint8_t* cb;
    const std::uint8_t* cr; // null for interleaved chroma
};

// How far ahead of a row pair the next pair's rows lie, fetched into the cache while the pair is
// converted (0: none, for the last pair). A decoder's picture has left the caches by the time
// the road takes it (and the encoder's slot with it): fetched a pair ahead, the conversion of a
// picture from memory takes about two thirds of the time it takes waiting for each line.
struct Ahead {
    std::ptrdiff_t luma, chroma, outLuma, outChroma;
};

// The constants a step takes.
struct StepConstants512 {
    __m512i rOfCr, bOfCb, gOfCb, gOfCr;
    Weights512 w;
    __m512i cbScale, crScale, black, white, signs, highBytes, evenColumn, oddColumn;
};

// A step's bytes stored, those of its columns alone where it is the row's last.
template <bool Whole>
TQ_HELD_AVX512_TARGET inline void store512(std::uint8_t* to, __mmask64 columns, __m512i bytes)
{
    if (Whole)
        _mm512_storeu_si512(to, bytes);
    else
        _mm512_mask_storeu_epi8(to, columns, bytes);
}

// A step of `blocks` blocks (32, or fewer for the row's last, its loads and stores masked) from
// column x; returns whether it needed holding.
template <bool Planar, bool Whole>
TQ_HELD_AVX512_TARGET inline bool heldStep512(const std::uint8_t* a, const std::uint8_t* b, ChromaRow chroma, int x,
                                              int blocks, bool test, const StepConstants512& c, std::uint8_t* outA,
                                              std::uint8_t* outB, std::uint8_t* outChroma)
{
    const __mmask64 columns = Whole ? ~__mmask64(0) : (__mmask64(1) << (2 * blocks)) - 1;
    const __mmask32 lanes = Whole ? ~__mmask32(0) : (__mmask32(1) << blocks) - 1;
    const __m512i ya = Whole ? _mm512_loadu_si512(a + x) : _mm512_maskz_loadu_epi8(columns, a + x);
    const __m512i yb = Whole ? _mm512_loadu_si512(b + x) : _mm512_maskz_loadu_epi8(columns, b + x);
    __m512i samples;
    if (Planar) {
        // Each lane a block's Cb and Cr, as interleaved chroma holds them.
        const __m256i cb = Whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chroma.cb + x / 2))
                                 : _mm256_maskz_loadu_epi8(lanes, chroma.cb + x / 2);
        const __m256i cr = Whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chroma.cr + x / 2))
                                 : _mm256_maskz_loadu_epi8(lanes, chroma.cr + x / 2);
        samples = _mm512_or_si512(_mm512_cvtepu8_epi16(cb), _mm512_slli_epi16(_mm512_cvtepu8_epi16(cr), 8));
    } else {
        samples = Whole ? _mm512_loadu_si512(chroma.cb + x) : _mm512_maskz_loadu_epi8(columns, chroma.cb + x);
    }
    const __m512i centred = _mm512_xor_si512(samples, c.signs);
    const __m512i cb = _mm512_slli_epi16(centred, 8), cr = _mm512_and_si512(centred, c.highBytes);
    const __m512i ro = _mm512_mulhrs_epi16(cr, c.rOfCr), bo = _mm512_mulhrs_epi16(cb, c.bOfCb);
    const __m512i go = _mm512_add_epi16(_mm512_mulhrs_epi16(cb, c.gOfCb), _mm512_mulhrs_epi16(cr, c.gOfCr));
    const StepBounds512 bounds{
        {_mm512_sub_epi16(c.black, ro), _mm512_sub_epi16(c.black, go), _mm512_sub_epi16(c.black, bo)},
        {_mm512_sub_epi16(c.white, ro), _mm512_sub_epi16(c.white, go), _mm512_sub_epi16(c.white, bo)}};
    if (test) {
        const __m512i least = _mm512_min_epu8(ya, yb), most = _mm512_max_epu8(ya, yb);
        const __m512i blockLeast =
            _mm512_maddubs_epi16(_mm512_min_epu8(least, _mm512_srli_epi16(least, 8)), c.evenColumn);
        const __m512i blockMost = _mm512_maddubs_epi16(_mm512_max_epu8(most, _mm512_srli_epi16(most, 8)), c.evenColumn);
        const __m512i low = _mm512_max_epi16(_mm512_max_epi16(bounds.low[Red], bounds.low[Green]), bounds.low[Blue]);
        const __m512i high =
            _mm512_min_epi16(_mm512_min_epi16(bounds.high[Red], bounds.high[Green]), bounds.high[Blue]);
        const __mmask32 out =
            _mm512_mask_cmpgt_epi16_mask(lanes, low, blockLeast) | _mm512_mask_cmpgt_epi16_mask(lanes, blockMost, high);
        if (out == 0) {
            store512<Whole>(outA + x, columns, ya);
            store512<Whole>(outB + x, columns, yb);
            store512<Whole>(outChroma + x, columns, samples);
            return false;
        }
    }
    const HeldLanes512 evenA = heldLanes512(_mm512_maddubs_epi16(ya, c.evenColumn), bounds, c.w);
    const HeldLanes512 oddA = heldLanes512(_mm512_maddubs_epi16(ya, c.oddColumn), bounds, c.w);
    const HeldLanes512 evenB = heldLanes512(_mm512_maddubs_epi16(yb, c.evenColumn), bounds, c.w);
    const HeldLanes512 oddB = heldLanes512(_mm512_maddubs_epi16(yb, c.oddColumn), bounds, c.w);
    store512<Whole>(outA + x, columns, lumaBytes512(evenA.luma, oddA.luma));
    store512<Whole>(outB + x, columns, lumaBytes512(evenB.luma, oddB.luma));
    const __m512i luma =
        _mm512_add_epi16(_mm512_add_epi16(evenA.luma, oddA.luma), _mm512_add_epi16(evenB.luma, oddB.luma));
    const __m512i blue =
        _mm512_add_epi16(_mm512_add_epi16(evenA.blue, oddA.blue), _mm512_add_epi16(evenB.blue, oddB.blue));
    const __m512i red = _mm512_add_epi16(_mm512_add_epi16(evenA.red, oddA.red), _mm512_add_epi16(evenB.red, oddB.red));
    const __m512i cbMove = chromaMove512(_mm512_sub_epi16(blue, luma), c.cbScale);
    const __m512i crMove = chromaMove512(_mm512_sub_epi16(red, luma), c.crScale);
    // The even bytes (Cb) move by cbMove, the odd (Cr) by crMove.
    const __m512i moves =
        _mm512_mask_blend_epi8(__mmask64(0x5555555555555555ull), _mm512_slli_epi16(crMove, 8), cbMove);
    store512<Whole>(outChroma + x, columns, _mm512_add_epi8(samples, moves));
    return true;
}

// The whole blocks of a row pair, 32 a step; returns the columns done (width rounded down to
// even).
template <bool Planar>
TQ_HELD_AVX512_TARGET int heldColumnsAvx512(const std::uint8_t* a, const std::uint8_t* b, ChromaRow chroma, int width,
                                            const Held& k, std::uint8_t* outA, std::uint8_t* outB,
                                            std::uint8_t* outChroma, const Ahead& ahead)
{
    const StepConstants512 c{_mm512_set1_epi16(std::int16_t(k.rOfCr)),
                             _mm512_set1_epi16(std::int16_t(k.bOfCb)),
                             _mm512_set1_epi16(std::int16_t(k.gOfCb)),
                             _mm512_set1_epi16(std::int16_t(k.gOfCr)),
                             {_mm512_set1_epi16(std::int16_t(k.wr)), _mm512_set1_epi16(std::int16_t(k.wg)),
                              _mm512_set1_epi16(std::int16_t(k.wb))},
                             _mm512_set1_epi16(std::int16_t(k.cbScale)),
                             _mm512_set1_epi16(std::int16_t(k.crScale)),
                             _mm512_set1_epi16(kBlack),
                             _mm512_set1_epi16(kWhite),
                             _mm512_set1_epi8(char(0x80)),
                             _mm512_set1_epi16(std::int16_t(0xff00)),
                             _mm512_set1_epi16(1 << kFraction),
                             _mm512_set1_epi16(1 << (kFraction + 8))};
    const int blocks = width / 2, steps = blocks / 32, rest = blocks % 32;
    // After a step that needed holding, the next three (as many columns as the AVX2 steps'
    // seven) are held without testing.
    constexpr int kUntestedRun = 3;
    int untested = 0;
    for (int s = 0; s < steps; ++s) {
        const int x = s * 64;
        if (ahead.luma) {
            // A line of each row a step, the outputs' to be written too; planar chroma's rows of
            // half as many a step in two.
            _mm_prefetch(reinterpret_cast<const char*>(a + ahead.luma + x), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(b + ahead.luma + x), _MM_HINT_T0);
            _m_prefetchw(outA + ahead.outLuma + x);
            _m_prefetchw(outB + ahead.outLuma + x);
            _m_prefetchw(outChroma + ahead.outChroma + x);
            if (!Planar) {
                _mm_prefetch(reinterpret_cast<const char*>(chroma.cb + ahead.chroma + x), _MM_HINT_T0);
            } else if ((s & 1) == 0) {
                _mm_prefetch(reinterpret_cast<const char*>(chroma.cb + ahead.chroma + x / 2), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(chroma.cr + ahead.chroma + x / 2), _MM_HINT_T0);
            }
        }
        const bool test = untested == 0;
        if (!test)
            --untested;
        if (heldStep512<Planar, true>(a, b, chroma, s * 64, 32, test, c, outA, outB, outChroma) && test)
            untested = kUntestedRun;
    }
    if (rest > 0)
        heldStep512<Planar, false>(a, b, chroma, steps * 64, rest, true, c, outA, outB, outChroma);
    return blocks * 2;
}

#endif

} // namespace

namespace {

void convert(const Yuv420& from, int width, int height, Matrix matrix, VectorSteps::Width steps, std::uint8_t* nv12)
{
    if (width <= 0 || height <= 0)
        return;
    const Held k(matrix);
    const int samples = (width + 1) / 2;
    const std::ptrdiff_t chromaRowBytes = std::ptrdiff_t(samples) * 2;
    const bool planar = from.chromaStep != 2;
    // Planar chroma is interleaved a row at a time first, but for the AVX-512 steps, which read
    // it from its planes: the rest of the row after them.
    std::vector<std::uint8_t> interleaved(planar ? size_t(chromaRowBytes) : 0);
    std::uint8_t* chromaOut = nv12 + std::ptrdiff_t(width) * height;
    for (int row = 0; row < height; row += 2) {
        const std::uint8_t* u = from.u + std::ptrdiff_t(row / 2) * from.chromaStride;
        const std::uint8_t* v = from.v + std::ptrdiff_t(row / 2) * from.chromaStride;
        const std::uint8_t* a = from.y + std::ptrdiff_t(row) * from.yStride;
        const std::uint8_t* b = row + 1 < height ? a + from.yStride : nullptr;
        std::uint8_t* outA = nv12 + std::ptrdiff_t(row) * width;
        std::uint8_t* outB = b ? outA + width : nullptr;
        std::uint8_t* outChroma = chromaOut + std::ptrdiff_t(row / 2) * chromaRowBytes;
        int done = 0;
#ifdef TQ_HELD_AVX2
        if (steps == VectorSteps::Width::Avx512 && b) {
            const Ahead ahead = row + 3 < height ? Ahead{2 * std::ptrdiff_t(from.yStride), from.chromaStride,
                                                         2 * std::ptrdiff_t(width), chromaRowBytes}
                                                 : Ahead{0, 0, 0, 0};
            done = planar ? heldColumnsAvx512<true>(a, b, {u, v}, width, k, outA, outB, outChroma, ahead)
                          : heldColumnsAvx512<false>(a, b, {u, nullptr}, width, k, outA, outB, outChroma, ahead);
        }
#endif
        const std::uint8_t* chroma = u;
        if (planar) {
            int i = done / 2;
#ifdef TQ_HELD_AVX2
            if (steps != VectorSteps::Width::Plain)
                i += interleavedAvx2(u + i, v + i, samples - i, interleaved.data() + 2 * i);
#endif
            for (; i < samples; ++i) {
                interleaved[size_t(2 * i)] = u[i];
                interleaved[size_t(2 * i + 1)] = v[i];
            }
            chroma = interleaved.data();
        }
#ifdef TQ_HELD_AVX2
        if (steps == VectorSteps::Width::Avx2 && b)
            done = heldColumnsAvx2(a, b, chroma, width, k, outA, outB, outChroma);
#endif
        if (steps == VectorSteps::Width::Plain && b)
            done = plainPairs(a, b, chroma, width, k, outA, outB, outChroma);
        heldColumns(a, b, chroma, done, width, k, outA, outB, outChroma);
    }
}

} // namespace

void yuv420ToNv12(const Yuv420& from, int width, int height, Matrix matrix, std::uint8_t* nv12)
{
    convert(from, width, height, matrix, VectorSteps::widest(), nv12);
}

bool yuv420ToNv12Taking(VectorSteps::Width steps, const Yuv420& from, int width, int height, Matrix matrix,
                        std::uint8_t* nv12)
{
    if (!VectorSteps::takes(steps))
        return false;
    convert(from, width, height, matrix, steps, nv12);
    return true;
}

} // namespace CpuConvert
