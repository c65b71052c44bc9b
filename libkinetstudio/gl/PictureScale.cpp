#include "libkinetstudio/gl/PictureScale.h"

#include "libkinetengine/gpu/BilinearPlace.h"
#include "libkinetengine/gpu/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace KStudio {

namespace {

constexpr int Channels = 4;

// Two source rows weighed down (of 256) from upper to lower, as 16-bit sums of weight 128 (the
// weight 256 halved, rounded), so that the column pass multiplies them as signed words.
TQ_VECTOR_CLONES void blendRows(const std::uint8_t* upper, const std::uint8_t* lower, unsigned down, size_t count,
                                std::uint16_t* out)
{
    const unsigned up = 256u - down;
    for (size_t i = 0; i < count; ++i)
        out[i] = std::uint16_t((upper[i] * up + lower[i] * down + 1u) >> 1);
}

// A blended row sampled at the output's columns: each column's left pixel (its offset in the
// row) and the next one's weight of 256, each channel rounded to a byte. The whole bilinear
// weight is the product of the two passes' weights. On x86-64 a pixel's four channels are
// weighed at once, its left and right samples interleaved and multiplied and added in one step.
void blendColumns(const std::uint16_t* row, const int* lefts, const std::uint16_t* weights, int w, std::uint8_t* out)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i half = _mm_set1_epi32(1 << 14);
    for (; x + 2 <= w; x += 2) {
        const std::uint16_t* a = row + lefts[x];
        const std::uint16_t* b = row + lefts[x + 1];
        const __m128i pairsA = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + Channels)));
        const __m128i pairsB = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)),
                                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + Channels)));
        const int acrossA = weights[x], acrossB = weights[x + 1];
        const __m128i sumA = _mm_madd_epi16(pairsA, _mm_set1_epi32((256 - acrossA) | (acrossA << 16)));
        const __m128i sumB = _mm_madd_epi16(pairsB, _mm_set1_epi32((256 - acrossB) | (acrossB << 16)));
        const __m128i wordsA = _mm_srai_epi32(_mm_add_epi32(sumA, half), 15);
        const __m128i wordsB = _mm_srai_epi32(_mm_add_epi32(sumB, half), 15);
        const __m128i words = _mm_packs_epi32(wordsA, wordsB);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + Channels * x), _mm_packus_epi16(words, words));
    }
#endif
    for (; x < w; ++x) {
        const std::uint16_t* at = row + lefts[x];
        const unsigned across = weights[x], stay = 256u - across;
        for (int c = 0; c < Channels; ++c)
            out[Channels * x + c] = std::uint8_t((at[c] * stay + at[c + Channels] * across + (1u << 14)) >> 15);
    }
}

} // namespace

void PictureScale::scale(const std::uint8_t* from, const QSize& size, const QSize& to, std::uint8_t* out)
{
    const int w = to.width();
    const int h = to.height();
    if (size.isEmpty() || to.isEmpty())
        return;
    if (size != m_from || to != m_to) {
        m_from = size;
        m_to = to;
        m_columns.resize(size_t(w));
        m_weights.resize(size_t(w));
        for (int x = 0; x < w; ++x) {
            int left = 0;
            unsigned weight = 0;
            Bilinear::place(x, size.width(), w, left, weight);
            m_columns[size_t(x)] = left * Channels;
            // the right pixel's weight; at the last column the right pixel is the left one
            m_weights[size_t(x)] = std::uint16_t(left + 1 < size.width() ? weight : 0u);
        }
        // the last column's right pixel stands past the row, with no weight
        m_row.assign(size_t(size.width() + 1) * Channels, 0u);
    }
    const size_t rowBytes = size_t(size.width()) * Channels;
    for (int y = 0; y < h; ++y) {
        int top = 0;
        unsigned down = 0;
        Bilinear::place(y, size.height(), h, top, down);
        const int bottom = std::min(top + 1, size.height() - 1);
        blendRows(from + size_t(top) * rowBytes, from + size_t(bottom) * rowBytes, down, rowBytes, m_row.data());
        blendColumns(m_row.data(), m_columns.data(), m_weights.data(), w, out + size_t(y) * size_t(w) * Channels);
    }
}

} // namespace KStudio
