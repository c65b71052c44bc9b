#pragma once
// The monitors' picture of a decoded 4:2:0 picture on the software renderer: the picture sampled
// bilinearly at the size the switcher's views show it at most (each output sample taken at the
// centre of its pixel, each plane on its own), as a planar 4:2:0 picture that the CPU conversion
// then turns into RGBA at that size. In place of converting and uploading the whole picture for
// views that draw it at a fraction of its size, which sample it bilinearly there. One instance
// per uploader (processing thread).

#include "libkinetengine/gpu/CpuConvert.h"
#include "libkinetengine/gpu/VectorSteps.h"

#include <QSize>

#include <cstdint>
#include <initializer_list>
#include <vector>

class MonitorScale {
public:
    // Sampling and converting in steps of the widest width this processor takes, or of the
    // width given where it takes it (else the plain way). Each width gives the same bytes: an
    // output row is sampled at its columns a column at a time, or with AVX-512 16 columns of a
    // channel a step where the step's samples lie within 64 of the blended row's (a plane of its
    // own reduced to a quarter of its width or more, interleaved chroma to about a half), other
    // steps a column at a time; the RGBA conversion takes the same width.
    explicit MonitorScale(VectorSteps::Width steps = VectorSteps::widest());

    // The size of the monitors' picture of a picture of size full for views that draw it at
    // most at bound (device pixels): the picture's shape, large enough to give the larger side
    // of bound a sample per pixel, even sides, or bound itself where it has the picture's shape
    // to within a pixel (a tile drawn pixel for pixel, odd sides too); empty where that would
    // not be well below full (the whole picture serves then).
    static QSize sizeFor(const QSize& full, const QSize& bound);

    // The picture of width x height (even sides) sampled at outWidth x outHeight (smaller, or
    // larger where the studio's canvas takes a program smaller than the frame it shows) into rgba
    // (outWidth x outHeight x 4 bytes: R, G, B, A), converted with matrix as the whole picture's
    // upload converts it.
    void take(const CpuConvert::Yuv420& from, int width, int height, int outWidth, int outHeight,
              CpuConvert::Matrix matrix, std::uint8_t* rgba);

private:
    // One plane of the source: step bytes from one sample to the next (2 in interleaved
    // chroma), width x height samples.
    struct Plane {
        const std::uint8_t* samples;
        int stride, step, width, height;
    };
    // in sampled at w x h into each of outs, one plane per channel of an interleaved source, the
    // samples placed as on an output of spanW x spanH: each output row from the two source rows
    // blended across the whole row, then at its columns.
    void sample(const Plane& in, std::initializer_list<std::uint8_t*> outs, int w, int h, double spanW,
                double spanH);

    // The AVX-512 column steps of a plane's channels, set for an output row: for each channel
    // and each step of 16 columns, the first of the blended row's 64 samples it picks from (-1
    // where they do not lie within 64) and each column's two samples among them, as indices.
    void setColumnSteps(const Plane& in, int channels, int w);

    VectorSteps::Width m_steps;
    std::vector<std::uint8_t> m_planes;   // the sampled planar 4:2:0 picture
    std::vector<int> m_columns;           // each output column's left source sample, as an offset in the row
    std::vector<std::uint16_t> m_weights; // and the right one's weight, of 256
    std::vector<std::uint16_t> m_rows;    // the two source rows of an output row, blended
    std::vector<int> m_stepFirst;         // the column steps: each one's first sample (-1: none)
    std::vector<std::uint16_t> m_stepPicks; // and 32 indices (16 columns' two samples)
    std::vector<std::uint32_t> m_pairWeights; // each column's two weights of 256, the left's low
};
