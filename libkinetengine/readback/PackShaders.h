#pragma once
// GLSL 1.20 sources of the read-back packers. Each fragment shader reads the finished RGBA
// frame from the sampler "image", converts it with "colorMatrix" (RGB to YCbCr, video range,
// clamped to 0..1) and writes the packed bytes of one output pixel. Rows keep their order: the
// frame's row 0 is packed first, and engine pictures hold their top line in row 0 (see the
// orientation note in gpu/GLTexture.h), so the frames read back are upright.

namespace PackShaders {

// Passes the quad's corners (already in clip space) and its texture coordinates through, so
// the caller's matrices do not matter.
extern const char* const vertex;
// NV12, in two passes: the luma plane into an R8 target of the frame's size, and the
// interleaved Cb/Cr plane into an RG8 target of half its width and height. The product of
// "colorMatrix" holds luma second and Cb, Cr first and third.
extern const char* const nv12Luma;
extern const char* const nv12Chroma;
// UYVY: one output pixel per two source pixels: mean Cb, Y0, mean Cr, Y1.
extern const char* const uyvy;
// UYVA: the UYVY picture in the first rows, then the alpha plane, two source rows per row.
extern const char* const uyva;

} // namespace PackShaders
