#pragma once
// The direct road's conversion's arithmetic (CpuConvert::yuv420ToNv12), shared by its AVX2 steps
// (CpuConvertDirect.cpp) and its plain way (CpuConvertPlain.cpp): the fixed-point constants, a
// matrix's coefficients, a block's bounds and a pixel's held lumas. The plain way's object is
// built with the compiler's ordinary flags and no AVX2 attribute: it is what a processor without
// AVX2 runs.

#include "libkinetengine/gpu/CpuConvert.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace CpuConvert::held {

constexpr int kFraction = 4;                // fractional bits of the luma-unit values
constexpr int kBlack = 16 << kFraction;     // the cube's bottom and top, in luma units
constexpr int kWhite = 235 << kFraction;
constexpr int kProductShift = 15;           // a product is the rounded high half: (a * b) >> 15
constexpr int kSampleScale = 256;           // a chroma sample's distance from 128, scaled to fill 16 bits
constexpr int kChromaFraction = 6;          // fractional bits of a chroma sample's move
constexpr int kToLumaByte = 1 << (kProductShift - kFraction);        // rounds luma units to a code value
constexpr int kToChromaByte = 1 << (kProductShift - kChromaFraction); // rounds a move to a code value

// The rounded high half of a 16-bit multiply: what vpmulhrsw gives.
inline int product(int value, int factor) { return (value * factor + (1 << (kProductShift - 1))) >> kProductShift; }

struct Held {
    // The offsets' coefficients: luma units per (chroma code value above 128) x kSampleScale,
    // with kFraction + kProductShift - 8 fractional bits.
    int rOfCr, gOfCb, gOfCr, bOfCb;
    // The channels' weights, summing to 1 << kProductShift exactly so a grey comes back grey.
    int wr, wg, wb;
    // Chroma code values per luma code value of (blue or red less luma), 15 fractional bits.
    int cbScale, crScale;

    explicit Held(Matrix m)
    {
        const double kr = m == Matrix::Bt709 ? 0.2126 : 0.299, kb = m == Matrix::Bt709 ? 0.0722 : 0.114;
        const double kg = 1.0 - kr - kb, ratio = 219.0 / 224.0;
        auto fixed = [](double v, int shift) { return int(std::lround(v * double(1 << shift))); };
        // (c - 128) x 256 times a coefficient with 11 fractional bits, shifted down by 15, is
        // the offset with kFraction fractional bits: 8 + 11 - 15 = 4. Every coefficient (below
        // 2) fits 16 bits, and so does every offset (below 233 code values).
        constexpr int offsetShift = kFraction + kProductShift - 8;
        rOfCr = fixed(2.0 * (1.0 - kr) * ratio, offsetShift);
        bOfCb = fixed(2.0 * (1.0 - kb) * ratio, offsetShift);
        gOfCb = fixed(-2.0 * (1.0 - kb) * kb / kg * ratio, offsetShift);
        gOfCr = fixed(-2.0 * (1.0 - kr) * kr / kg * ratio, offsetShift);
        wr = fixed(kr, kProductShift);
        wb = fixed(kb, kProductShift);
        wg = (1 << kProductShift) - wr - wb;
        cbScale = fixed(1.0 / (2.0 * (1.0 - kb) * ratio), kProductShift);
        crScale = fixed(1.0 / (2.0 * (1.0 - kr) * ratio), kProductShift);
    }
};

enum Channel { Red, Green, Blue, Channels };

// The bounds each channel of a block holds the luma between.
struct Bounds {
    int low[Channels], high[Channels];
};

inline Bounds boundsOf(int cb, int cr, const Held& k)
{
    const int b = (cb - 128) * kSampleScale, r = (cr - 128) * kSampleScale;
    const int offset[Channels] = {product(r, k.rOfCr), product(b, k.gOfCb) + product(r, k.gOfCr), product(b, k.bOfCb)};
    Bounds bounds;
    for (int c = 0; c < Channels; ++c) {
        bounds.low[c] = kBlack - offset[c];
        bounds.high[c] = kWhite - offset[c];
    }
    return bounds;
}

// A pixel's held luma and its held blue and red lumas, in luma units.
struct HeldPixel {
    int luma, blue, red;
};

inline HeldPixel heldPixel(int y, const Bounds& bounds, const Held& k)
{
    const int l = y * (1 << kFraction);
    int held[Channels];
    for (int c = 0; c < Channels; ++c)
        held[c] = std::min(std::max(l, bounds.low[c]), bounds.high[c]);
    return {product(held[Red], k.wr) + product(held[Green], k.wg) + product(held[Blue], k.wb), held[Blue], held[Red]};
}

inline std::uint8_t lumaByte(int luma) { return std::uint8_t(product(luma, kToLumaByte)); }

// The chroma sample plus its scale times the mean over `count` pixels of (the held channel
// less the held luma), of which `sum` is the sum. Taken as a block of four: the sum of four
// fits 16 bits (each pixel's part lies within 437 code values), and so does the scaled mean
// with 6 fractional bits (within 241 code values). Inside the cube the sum is the weighted
// sum's rounding alone, far below a code value's move.
inline std::uint8_t heldChroma(int sample, int sum, int count, int scale)
{
    return std::uint8_t(sample + product(product(sum * (4 / count), scale), kToChromaByte));
}

// Columns [from, width) of a row pair (b null for a lone last row), a pixel at a time. The
// chroma row is interleaved, Cb Cr.
void heldColumns(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* chroma, int from, int width,
                 const Held& k, std::uint8_t* outA, std::uint8_t* outB, std::uint8_t* outChroma);

// The whole pixel pairs of a row pair in a loop the compiler vectorises for any x86-64
// processor; returns the columns done.
int plainPairs(const std::uint8_t* __restrict a, const std::uint8_t* __restrict b, const std::uint8_t* __restrict chroma,
               int width, const Held k, std::uint8_t* __restrict outA, std::uint8_t* __restrict outB,
               std::uint8_t* __restrict outChroma);

} // namespace CpuConvert::held
