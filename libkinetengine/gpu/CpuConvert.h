#pragma once
// The software rasteriser's pixel conversions on the CPU, in place of swscale's accurate
// generic path (the costliest step of a frame there): video-range 4:2:0 to full-range RGBA
// before the upload, full-range BGRA to video-range NV12 or UYVY after the read-back, and the
// two at once for a picture that goes to the encoders without the mix (the direct road).
// Integer arithmetic with 16 fractional bits, within one code value of swscale's accurate
// conversion; each loop is plain enough for the compiler to vectorise.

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
// pixel on upload.
void yuv420ToRgba(const Yuv420& from, int width, int height, Matrix matrix, std::uint8_t* rgba, int rgbaStride);

// Even width and height; chroma is the mean of each 2x2 block. The chroma plane follows the
// luma plane (width bytes a row).
void bgraToNv12(const std::uint8_t* bgra, int width, int height, Matrix matrix, std::uint8_t* nv12);

// Even width; chroma is the mean of each pixel pair. U Y V Y, 2 * width bytes a row.
void bgraToUyvy(const std::uint8_t* bgra, int width, int height, Matrix matrix, std::uint8_t* uyvy);

// A 4:2:0 picture as NV12 (width x height luma, then the interleaved chroma plane) holding
// what the road through full-range RGB makes of it, to the code value, two rows at a time: each
// pixel to RGB as yuv420ToRgba converts it (every channel held to 0..255), and back as
// bgraToNv12 packs it, with `matrix` both ways. A picture the RGB cube holds comes out as it
// went in (within rounding); samples outside it (a colour no RGB picture shows, or beyond the
// video range) come out as the mix shows them. Even width and height; nv12 is not the picture's
// own memory.
void yuv420ToNv12(const Yuv420& from, int width, int height, Matrix matrix, std::uint8_t* nv12);

} // namespace CpuConvert
