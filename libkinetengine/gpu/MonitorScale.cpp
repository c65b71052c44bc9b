#include "libkinetengine/gpu/MonitorScale.h"

#include "libkinetengine/gpu/BilinearPlace.h"
#include "libkinetengine/gpu/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

namespace {
// Two source rows weighed down (of 256) from upper to lower, as 16-bit sums of weight 256.
TQ_VECTOR_CLONES void blendRows(const std::uint8_t* upper, const std::uint8_t* lower, unsigned down, size_t count,
                                std::uint16_t* out)
{
    const unsigned up = 256u - down;
    for (size_t i = 0; i < count; ++i)
        out[i] = std::uint16_t(upper[i] * up + lower[i] * down);
}

// A blended row sampled at the output's columns into the planes of its first Channels channels
// (Step samples from one of a channel's to the next): each column's left sample (its offset in
// the row) and the next one's weight of 256, rounded to a byte. The whole bilinear weight is the
// product of the two passes' weights, so the result is that of one pass over the four samples.
template<int Step, int Channels>
void blendColumns(const std::uint16_t* row, const int* lefts, const std::uint16_t* weights, int w,
                  std::uint8_t* const* outs)
{
    for (int x = 0; x < w; ++x) {
        const std::uint16_t* at = row + lefts[x];
        const unsigned across = weights[x], stay = 256u - across;
        for (int c = 0; c < Channels; ++c)
            outs[c][x] = std::uint8_t((at[c] * stay + at[c + Step] * across + 32768u) >> 16);
    }
}
} // namespace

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
    m_rows.resize(span + size_t(in.step));
    for (int row = 0; row < h; ++row) {
        int top = 0;
        unsigned down = 0;
        Bilinear::place(row, in.height, spanH, top, down);
        const int bottom = std::min(top + 1, in.height - 1);
        blendRows(in.samples + size_t(top) * size_t(in.stride), in.samples + size_t(bottom) * size_t(in.stride),
                  down, span, m_rows.data());
        std::uint8_t* lines[2] = {};
        for (size_t c = 0; c < std::size(lines) && c < channels.size(); ++c)
            lines[c] = channels.begin()[c] + size_t(row) * size_t(w);
        if (in.step == 1)
            blendColumns<1, 1>(m_rows.data(), m_columns.data(), m_weights.data(), w, lines);
        else if (channels.size() == 2)
            blendColumns<2, 2>(m_rows.data(), m_columns.data(), m_weights.data(), w, lines);
        else
            blendColumns<2, 1>(m_rows.data(), m_columns.data(), m_weights.data(), w, lines);
    }
}
