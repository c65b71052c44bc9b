#pragma once
// A still picture with alpha (a keyed graphics layer: a lower third, a logo) prepared once for
// being laid over NV12 pictures of its size on the CPU, as the mix draws it over the program
// and the read-back packs the result: premultiplied colour over what lies under it, then full
// range RGB to video range with the matrix, each chroma sample the mean of its 2x2 block.
// Drawn over an opaque picture whose pixels lie inside the RGB cube (a picture the direct road
// laid, CpuConvert::yuv420ToNv12) the arithmetic needs no RGB: the layer's own share of each
// luma and chroma sample is worked out once, and what shows through is the sample under it
// weighed by the layer's transparency. Within a code value of the road through RGB.
//
// Only the parts the picture covers are touched: the pixels of each pair of rows whose 2x2
// blocks hold any alpha, in runs (a short transparent gap inside a run is taken in), so a layer
// costs in proportion to what it covers. Not thread-safe; the prepared picture is read only.

#include "libkinetengine/gpu/CpuConvert.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class LayerOverlay {
public:
    // The picture of width x height pixels, bytes R, G, B, A with the colour premultiplied by
    // the alpha, its top line first, `stride` bytes a row. Even width and height; false (and
    // nothing prepared) for any other size.
    bool prepare(const std::uint8_t* rgba, int width, int height, int stride, CpuConvert::Matrix matrix);
    void clear();

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Pixels inside the runs: what composing costs.
    std::size_t coveredPixels() const { return m_luma.size(); }
    // The rectangle holding every run (x, y, width, height in pixels, y from the top line);
    // all zero when the picture covers nothing.
    struct Bounds {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Bounds bounds() const { return m_bounds; }

    // Lays the picture over nv12 (width x height luma bytes, then the interleaved Cb/Cr plane,
    // width bytes a row), in place.
    void composeOver(std::uint8_t* nv12) const;
    // The bytes of nv12 the runs cover, into under (as many as coveredPixels() * 3 / 2), and
    // back: what composeOver changes, so that the picture under the layer can be had again.
    void saveUnder(const std::uint8_t* nv12, std::vector<std::uint8_t>& under) const;
    void restoreUnder(std::uint8_t* nv12, const std::vector<std::uint8_t>& under) const;

private:
    // One run: the blocks x / 2 .. x / 2 + blocks - 1 of the pair of rows 2 * pair, 2 * pair + 1;
    // its pixels' terms from luma[at] (the upper row, then the lower), its blocks' from
    // chroma[at / 4].
    struct Run {
        int pair;
        int x;
        int blocks;
        std::size_t at;
    };

    int m_width = 0;
    int m_height = 0;
    Bounds m_bounds;
    std::vector<Run> m_runs;
    // Per pixel: the layer's own luma (8 fractional bits) and the weight, 0 to 256, of the
    // luma under it.
    std::vector<std::uint16_t> m_luma;
    std::vector<std::uint16_t> m_lumaKeep;
    // Per block: the layer's own distance of Cb and Cr from 128 (8 fractional bits) and the
    // weight of the chroma under it.
    std::vector<std::int16_t> m_cb;
    std::vector<std::int16_t> m_cr;
    std::vector<std::uint16_t> m_chromaKeep;
};
