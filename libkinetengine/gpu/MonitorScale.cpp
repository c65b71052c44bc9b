#include "libkinetengine/gpu/MonitorScale.h"

#include "libkinetengine/gpu/BilinearPlace.h"
#include "libkinetengine/gpu/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

#if defined(__x86_64__) && defined(__GNUC__)
#define TQ_MONITOR_AVX512 1
#include <immintrin.h>
#endif

namespace {
// Two source rows weighed down (of 256) from upper to lower, as 16-bit sums of weight 256.
TQ_VECTOR_CLONES void blendRows(const std::uint8_t* upper, const std::uint8_t* lower, unsigned down, size_t count,
                                std::uint16_t* out)
{
    const unsigned up = 256u - down;
    for (size_t i = 0; i < count; ++i)
        out[i] = std::uint16_t(upper[i] * up + lower[i] * down);
}

// A blended row's channel (its samples step apart from row) at the column whose left sample is
// left, the right one weighing across of 256, rounded to a byte.
inline std::uint8_t blendColumn(const std::uint16_t* row, int left, unsigned across, int step)
{
    return std::uint8_t((row[left] * (256u - across) + row[left + step] * across + 32768u) >> 16);
}

// A blended row sampled at the output's columns into the planes of its first Channels channels
// (Step samples from one of a channel's to the next): each column's left sample (its offset in
// the row) and the next one's weight of 256, rounded to a byte. The whole bilinear weight is the
// product of the two passes' weights, so the result is that of one pass over the four samples.
template<int Step, int Channels>
void blendColumns(const std::uint16_t* row, const int* lefts, const std::uint16_t* weights, int w,
                  std::uint8_t* const* outs)
{
    for (int x = 0; x < w; ++x)
        for (int c = 0; c < Channels; ++c)
            outs[c][x] = blendColumn(row + c, lefts[x], weights[x], Step);
}

constexpr int kStepColumns = 16;   // columns of a channel an AVX-512 step samples
constexpr int kStepSamples = 64;   // the blended row's samples a step picks them from
constexpr int kStepPicks = 2 * kStepColumns;

#ifdef TQ_MONITOR_AVX512
// GCC 12 takes the undefined vector many AVX-512 intrinsics start from for an uninitialised one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// The blended row sampled at the output's columns, 16 columns of a channel a step where the
// step picks from 64 of the row's samples (firsts[step] not -1): each column's two samples
// (picks) taken by one permute into a 32-bit lane, less 32768 each so they fit a signed 16 bits,
// and weighed by one multiply-add with the column's two weights; the 32768s' share (32768 x
// 256) added back with the rounding. The same sum as a column at a time's, to the bit.
__attribute__((target("avx512f,avx512bw,avx512vl"))) void blendColumnsAvx512(
    const std::uint16_t* row, const int* lefts, const std::uint16_t* weights, const int* firsts,
    const std::uint16_t* picks, const std::uint32_t* pairWeights, int w, int step, int channels,
    std::uint8_t* const* outs)
{
    const int steps = (w + kStepColumns - 1) / kStepColumns;
    const __m512i flip = _mm512_set1_epi16(std::int16_t(0x8000));
    const __m512i bias = _mm512_set1_epi32(32768 * 256 + 32768);
    for (int c = 0; c < channels; ++c)
        for (int s = 0; s < steps; ++s) {
            const int x0 = s * kStepColumns, n = std::min(kStepColumns, w - x0);
            const int first = firsts[c * steps + s];
            if (first < 0) {
                for (int x = x0; x < x0 + n; ++x)
                    outs[c][x] = blendColumn(row + c, lefts[x], weights[x], step);
                continue;
            }
            const __m512i lo = _mm512_loadu_si512(row + first), hi = _mm512_loadu_si512(row + first + 32);
            const __m512i pick = _mm512_loadu_si512(picks + size_t(c * steps + s) * kStepPicks);
            const __m512i pairs = _mm512_xor_si512(_mm512_permutex2var_epi16(lo, pick, hi), flip);
            const __m512i sums = _mm512_add_epi32(_mm512_madd_epi16(pairs, _mm512_loadu_si512(pairWeights + x0)), bias);
            const __m128i bytes = _mm512_cvtepi32_epi8(_mm512_srli_epi32(sums, 16));
            if (n == kStepColumns)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(outs[c] + x0), bytes);
            else
                _mm_mask_storeu_epi8(outs[c] + x0, __mmask16((1u << n) - 1), bytes);
        }
}
#pragma GCC diagnostic pop
#endif
} // namespace

MonitorScale::MonitorScale(VectorSteps::Width steps)
    : m_steps(VectorSteps::takes(steps) ? steps : VectorSteps::Width::Plain)
{
}

QSize MonitorScale::sizeFor(const QSize& full, const QSize& bound)
{
    if (full.isEmpty() || bound.isEmpty())
        return QSize();
    const double scale = std::max(double(bound.width()) / full.width(), double(bound.height()) / full.height());
    // A bound of the picture's shape to within a pixel (a monitor tile laid out at it) is taken
    // as it is, so the tile draws the picture pixel for pixel, where the software renderer
    // samples a picture a row larger bilinearly again at every pixel (about a third of what it
    // spends on the views of a lone clip). Else the picture's shape at the scale, even sides.
    const bool tile = std::abs(full.width() * scale - bound.width()) < 1.0
        && std::abs(full.height() * scale - bound.height()) < 1.0;
    const int width = tile ? bound.width() : (int(std::ceil(full.width() * scale)) + 1) & ~1;
    const int height = tile ? bound.height() : (int(std::ceil(full.height() * scale)) + 1) & ~1;
    // Below three quarters of the picture's sides the saving outweighs a conversion of its own.
    if (width * 4 > full.width() * 3 || height * 4 > full.height() * 3 || width < 2 || height < 2)
        return QSize();
    return QSize(width, height);
}

void MonitorScale::take(const CpuConvert::Yuv420& from, int width, int height, int outWidth, int outHeight,
                        CpuConvert::Matrix matrix, std::uint8_t* rgba)
{
    const int chromaWidth = (outWidth + 1) / 2, chromaHeight = (outHeight + 1) / 2;
    const size_t lumaBytes = size_t(outWidth) * size_t(outHeight);
    const size_t chromaBytes = size_t(chromaWidth) * size_t(chromaHeight);
    m_planes.resize(lumaBytes + 2 * chromaBytes);
    std::uint8_t* y = m_planes.data();
    std::uint8_t* u = y + lumaBytes;
    std::uint8_t* v = u + chromaBytes;

    const Plane luma{from.y, from.yStride, 1, width, height};
    sample(luma, {y}, outWidth, outHeight, outWidth, outHeight);
    // Each chroma sample at the centre of its 2x2 block of the output's pixels (an odd side's
    // last sample serves one pixel's row or column, its centre past the picture's edge).
    const double across = outWidth / 2.0, down = outHeight / 2.0;
    if (from.chromaStep == 2 && from.v == from.u + 1) {
        // interleaved chroma (NV12): both from one pass over its rows
        const Plane chroma{from.u, from.chromaStride, 2, width / 2, height / 2};
        sample(chroma, {u, v}, chromaWidth, chromaHeight, across, down);
    } else {
        const Plane blue{from.u, from.chromaStride, from.chromaStep, width / 2, height / 2};
        const Plane red{from.v, from.chromaStride, from.chromaStep, width / 2, height / 2};
        sample(blue, {u}, chromaWidth, chromaHeight, across, down);
        sample(red, {v}, chromaWidth, chromaHeight, across, down);
    }

    const CpuConvert::Yuv420 sampled{y, outWidth, u, v, chromaWidth, 1};
    if (!CpuConvert::yuv420ToRgbaTaking(m_steps, sampled, outWidth, outHeight, matrix, rgba, outWidth * 4))
        CpuConvert::yuv420ToRgba(sampled, outWidth, outHeight, matrix, rgba, outWidth * 4);
}

void MonitorScale::sample(const Plane& in, std::initializer_list<std::uint8_t*> channels, int w, int h, double spanW,
                          double spanH)
{
    m_columns.resize(size_t(w));
    m_weights.resize(size_t(w));
    for (int x = 0; x < w; ++x) {
        int left = 0;
        unsigned weight = 0;
        Bilinear::place(x, in.width, spanW, left, weight);
        m_columns[size_t(x)] = left * in.step;
        // the right sample's weight; at the last column the right sample is the left one
        m_weights[size_t(x)] = std::uint16_t(left + 1 < in.width ? weight : 0u);
    }
    // a source row up to its last sample of each channel taken; the last column's right sample
    // stands past it, with no weight
    const size_t span = size_t(in.width - 1) * size_t(in.step) + channels.size();
    // and a column step's loads past it
    m_rows.resize(span + size_t(in.step) + kStepSamples);
    const bool columnSteps = m_steps == VectorSteps::Width::Avx512;
    if (columnSteps)
        setColumnSteps(in, int(channels.size()), w);
    for (int row = 0; row < h; ++row) {
        int top = 0;
        unsigned down = 0;
        Bilinear::place(row, in.height, spanH, top, down);
        const int bottom = std::min(top + 1, in.height - 1);
        if (row + 1 < h) {
            // The next output row's source rows fetched into the cache while this one is
            // blended: a decoder's picture has left the caches by the time the monitors take it.
            int nextTop = 0;
            unsigned nextDown = 0;
            Bilinear::place(row + 1, in.height, spanH, nextTop, nextDown);
            const std::uint8_t* upper = in.samples + size_t(nextTop) * size_t(in.stride);
            const std::uint8_t* lower = in.samples + size_t(std::min(nextTop + 1, in.height - 1)) * size_t(in.stride);
            for (size_t i = 0; i < span; i += 64) {
                if (nextTop > bottom)
                    __builtin_prefetch(upper + i, 0, 3);
                if (lower != upper)
                    __builtin_prefetch(lower + i, 0, 3);
            }
        }
        blendRows(in.samples + size_t(top) * size_t(in.stride), in.samples + size_t(bottom) * size_t(in.stride),
                  down, span, m_rows.data());
        std::uint8_t* lines[2] = {};
        for (size_t c = 0; c < std::size(lines) && c < channels.size(); ++c)
            lines[c] = channels.begin()[c] + size_t(row) * size_t(w);
#ifdef TQ_MONITOR_AVX512
        if (columnSteps) {
            blendColumnsAvx512(m_rows.data(), m_columns.data(), m_weights.data(), m_stepFirst.data(),
                               m_stepPicks.data(), m_pairWeights.data(), w, in.step, int(channels.size()), lines);
            continue;
        }
#endif
        if (in.step == 1)
            blendColumns<1, 1>(m_rows.data(), m_columns.data(), m_weights.data(), w, lines);
        else if (channels.size() == 2)
            blendColumns<2, 2>(m_rows.data(), m_columns.data(), m_weights.data(), w, lines);
        else
            blendColumns<2, 1>(m_rows.data(), m_columns.data(), m_weights.data(), w, lines);
    }
}

void MonitorScale::setColumnSteps(const Plane& in, int channels, int w)
{
    const int steps = (w + kStepColumns - 1) / kStepColumns;
    m_stepFirst.assign(size_t(steps) * size_t(channels), -1);
    m_stepPicks.assign(m_stepFirst.size() * kStepPicks, 0);
    m_pairWeights.assign(size_t(steps) * kStepColumns, 0u);
    for (int x = 0; x < w; ++x)
        m_pairWeights[size_t(x)] = (256u - m_weights[size_t(x)]) | (std::uint32_t(m_weights[size_t(x)]) << 16);
    for (int c = 0; c < channels; ++c)
        for (int s = 0; s < steps; ++s) {
            const int x0 = s * kStepColumns, end = std::min(x0 + kStepColumns, w);
            // The columns' left samples only grow: the step's first and last are its bounds.
            const int first = m_columns[size_t(x0)] + c, last = m_columns[size_t(end - 1)] + c + in.step;
            if (last - first >= kStepSamples)
                continue;
            const size_t at = size_t(c * steps + s);
            m_stepFirst[at] = first;
            std::uint16_t* picks = m_stepPicks.data() + at * kStepPicks;
            for (int x = x0; x < end; ++x) {
                picks[2 * (x - x0)] = std::uint16_t(m_columns[size_t(x)] + c - first);
                picks[2 * (x - x0) + 1] = std::uint16_t(m_columns[size_t(x)] + c + in.step - first);
            }
        }
}
