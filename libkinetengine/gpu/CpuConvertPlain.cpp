// The direct road's conversion the plain way: what a processor without AVX2 runs, and the rest
// of a row after the AVX2 steps. Built with the compiler's ordinary flags (SSE2 on x86-64) and
// no target attribute or clone, so nothing here reaches for AVX2.

#include "libkinetengine/gpu/CpuConvertHeld.h"

namespace CpuConvert::held {

void heldColumns(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* chroma, int from, int width,
                 const Held& k, std::uint8_t* outA, std::uint8_t* outB, std::uint8_t* outChroma)
{
    for (int x = from; x < width; x += 2) {
        const Bounds bounds = boundsOf(chroma[x], chroma[x + 1], k);
        int blue = 0, red = 0, count = 0;
        for (int row = 0; row < 2; ++row) {
            const std::uint8_t* in = row == 0 ? a : b;
            std::uint8_t* out = row == 0 ? outA : outB;
            if (!in)
                continue;
            for (int i = x; i < std::min(x + 2, width); ++i) {
                const HeldPixel p = heldPixel(in[i], bounds, k);
                out[i] = lumaByte(p.luma);
                blue += p.blue - p.luma;
                red += p.red - p.luma;
                ++count;
            }
        }
        outChroma[x] = heldChroma(chroma[x], blue, count, k.cbScale);
        outChroma[x + 1] = heldChroma(chroma[x + 1], red, count, k.crScale);
    }
}

int plainPairs(const std::uint8_t* __restrict a, const std::uint8_t* __restrict b, const std::uint8_t* __restrict chroma,
               int width, const Held k, std::uint8_t* __restrict outA, std::uint8_t* __restrict outB,
               std::uint8_t* __restrict outChroma)
{
    const int pairs = width / 2;
    for (int i = 0; i < pairs; ++i) {
        const Bounds bounds = boundsOf(chroma[2 * i], chroma[2 * i + 1], k);
        const HeldPixel p[4] = {heldPixel(a[2 * i], bounds, k), heldPixel(a[2 * i + 1], bounds, k),
                                heldPixel(b[2 * i], bounds, k), heldPixel(b[2 * i + 1], bounds, k)};
        outA[2 * i] = lumaByte(p[0].luma);
        outA[2 * i + 1] = lumaByte(p[1].luma);
        outB[2 * i] = lumaByte(p[2].luma);
        outB[2 * i + 1] = lumaByte(p[3].luma);
        const int luma = p[0].luma + p[1].luma + p[2].luma + p[3].luma;
        outChroma[2 * i] = heldChroma(chroma[2 * i], p[0].blue + p[1].blue + p[2].blue + p[3].blue - luma, 4, k.cbScale);
        outChroma[2 * i + 1] =
            heldChroma(chroma[2 * i + 1], p[0].red + p[1].red + p[2].red + p[3].red - luma, 4, k.crScale);
    }
    return pairs * 2;
}

} // namespace CpuConvert::held
