#pragma once
// The software rasteriser's pixel conversions on the CPU, in place of swscale's accurate
// generic path (the costliest step of a frame there): video-range 4:2:0 to full-range RGBA
// before the upload, full-range BGRA to video-range NV12 or UYVY after the read-back, and the
// 4:2:0 to NV12 as the road through RGB makes it for a picture that goes to the encoders
// without the mix (the direct road). The first three in integer arithmetic with 16 fractional
// bits, within one code value of swscale's accurate conversion, each loop plain enough for the
// compiler to vectorise (the first in AVX-512 steps of its own where the processor has them);
// the last (CpuConvertDirect.cpp) in 16-bit lanes.

#include "libkinetengine/gpu/VectorSteps.h"

#include <cstdint>

namespace CpuConvert {

enum class Matrix { Bt601, Bt709 };

// A 4:2:0 picture: planar (u, v with step 1) or NV12 (u = the interleaved plane, v = u + 1,
// step 2). Even width and height. Each chroma sample serves its 2x2 block.
struct Yuv420 {
    const std::uint8_t* y;
    int yStride;
    const std::uint8_t* u;
    const std::uint8_t* v;
    int chromaStride;
    int chromaStep;
};

// Bytes R, G, B, A: what a texture stored R, G, B, A takes without the driver reordering each
// pixel on upload. Odd sides too: the chroma then has ceil(width / 2) x ceil(height / 2)
// samples, the last column's and row's serving the pixels their blocks hold.
void yuv420ToRgba(const Yuv420& from, int width, int height, Matrix matrix, std::uint8_t* rgba, int rgbaStride);

// Even width and height; chroma is the mean of each 2x2 block. The chroma plane follows the
// luma plane (width bytes a row).
void bgraToNv12(const std::uint8_t* bgra, int width, int height, Matrix matrix, std::uint8_t* nv12);

// Even width; chroma is the mean of each pixel pair. U Y V Y, 2 * width bytes a row.
void bgraToUyvy(const std::uint8_t* bgra, int width, int height, Matrix matrix, std::uint8_t* uyvy);

// A 4:2:0 picture as NV12 (width x height luma, then the interleaved chroma plane, 2 x
// ceil(width / 2) bytes a row) holding what the road through full-range RGB (yuv420ToRgba,
// every channel held to 0..255, then bgraToNv12, with `matrix` both ways) makes of it, without
// that road: where a pixel lies inside the RGB cube its samples are copied as they are (a
// picture the cube holds comes out as it went in, to the code value); where it lies outside
// (a colour no RGB picture shows, or beyond the video range) its luma and its block's chroma
// are moved as holding its channels to the cube moves them, within a code value of the road
// through RGB. Any width and height; a chroma sample of an odd edge serves the pixels its
// block holds. nv12 is not the picture's own memory.
void yuv420ToNv12(const Yuv420& from, int width, int height, Matrix matrix, std::uint8_t* nv12);

// yuv420ToNv12 taking steps of the width given (what a processor of that width runs: 64 columns
// a step with AVX-512, 32 with AVX2, else a loop built without AVX2), each width giving the same
// bytes; false, with nothing written, where this processor does not take them. yuv420ToNv12
// takes the widest it does.
bool yuv420ToNv12Taking(VectorSteps::Width steps, const Yuv420& from, int width, int height, Matrix matrix,
                        std::uint8_t* nv12);

// yuv420ToRgba taking steps of the width given, each giving the same bytes: 16 pixel pairs a
// step with AVX-512, else the loop the compiler vectorised (its AVX2 build where the processor
// has AVX2); false, with nothing written, where this processor does not take them.
// yuv420ToRgba takes the widest it does.
bool yuv420ToRgbaTaking(VectorSteps::Width steps, const Yuv420& from, int width, int height, Matrix matrix,
                        std::uint8_t* rgba, int rgbaStride);

} // namespace CpuConvert
