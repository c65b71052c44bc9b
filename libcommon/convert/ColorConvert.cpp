/*
 * Repacks 4:2:0 frames by plain byte copies, without changing sample values. The two UYVY methods
 * write nothing outside their row range, so disjoint ranges can run at the same time, while
 * nv12Yuv420p takes a whole frame.
 */
#include "libcommon/convert/ColorConvert.h"

#include <algorithm>
#include <cstring>

void ColorConvert::nv12ToUyvy(unsigned char** planes, unsigned int* pitches, unsigned int firstRow,
                              unsigned int endRow, unsigned char* dst, unsigned int dstPitch)
{
    if (!planes || !pitches || !dst || !planes[0] || !planes[1])
        return;
    // Each pair of luma columns makes four output bytes, so a row holds at most dstPitch / 2 of them.
    const unsigned int columns = std::min(pitches[0], dstPitch / 2) & ~1u;
    for (unsigned int row = firstRow; row < endRow; ++row) {
        const unsigned char* y = planes[0] + static_cast<size_t>(row) * pitches[0];
        // Two luma rows share one chroma row without interpolation: rows 6 and 7 both read chroma
        // row 3.
        const unsigned char* uv = planes[1] + static_cast<size_t>(row / 2) * pitches[1];
        unsigned char* out = dst + static_cast<size_t>(row) * dstPitch;
        for (unsigned int j = 0; j < columns; j += 2) {
            out[2 * j] = uv[j];
            out[2 * j + 1] = y[j];
            out[2 * j + 2] = uv[j + 1];
            out[2 * j + 3] = y[j + 1];
        }
    }
}

void ColorConvert::i420ToUyvy(unsigned char** planes, unsigned int* pitches, unsigned int firstRow,
                              unsigned int endRow, unsigned char* dst, unsigned int dstPitch)
{
    if (!planes || !pitches || !dst || !planes[0] || !planes[1] || !planes[2])
        return;
    // The mask keeps whole pairs: a Y pitch of 721 with a dstPitch of 1442 gives 720 columns. The
    // chroma pitches are not consulted, so each chroma row must hold columns / 2 bytes.
    const unsigned int columns = std::min(pitches[0], dstPitch / 2) & ~1u;
    for (unsigned int row = firstRow; row < endRow; ++row) {
        const unsigned char* y = planes[0] + static_cast<size_t>(row) * pitches[0];
        const unsigned char* u = planes[1] + static_cast<size_t>(row / 2) * pitches[1];
        const unsigned char* v = planes[2] + static_cast<size_t>(row / 2) * pitches[2];
        unsigned char* out = dst + static_cast<size_t>(row) * dstPitch;
        for (unsigned int j = 0; j < columns; j += 2) {
            out[2 * j] = u[j / 2];
            out[2 * j + 1] = y[j];
            out[2 * j + 2] = v[j / 2];
            out[2 * j + 3] = y[j + 1];
        }
    }
}

void ColorConvert::nv12Yuv420p(unsigned char* src, unsigned char* dst, int width, int height)
{
    if (!src || !dst || width <= 0 || height <= 0)
        return;
    const size_t ySize = static_cast<size_t>(width) * height;
    const size_t total = ySize * 3 / 2;
    // This copies the interleaved chroma too, which the loop then overwrites from src, so the two
    // buffers must not overlap.
    std::memcpy(dst, src, total);
    const size_t pairs = (total - ySize) / 2;
    const unsigned char* uv = src + ySize;
    unsigned char* u = dst + ySize;
    // U takes a quarter of the luma size: at 4x2, Y fills bytes 0 to 7, U 8 and 9, V 10 and 11.
    unsigned char* v = u + ySize / 4;
    for (size_t i = 0; i < pairs; ++i) {
        u[i] = uv[2 * i];
        v[i] = uv[2 * i + 1];
    }
}
