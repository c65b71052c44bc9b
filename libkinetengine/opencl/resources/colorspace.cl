// Colour conversions between packed 8-bit pixels and full-resolution 8-bit Y, U, V (and A)
// planes, BT.601 video range. Each work item handles four horizontally adjacent pixels of one
// row: x = 4 * global id 0, y = global id 1. Pitches count pixels (packed) or samples (planes)
// and are multiples of four, as is the width.

__constant sampler_t maskSampler = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_LINEAR;

static void toYuv(float4 r, float4 g, float4 b, int o, __global uchar4* dstY, __global uchar4* dstU,
                  __global uchar4* dstV)
{
    dstY[o] = convert_uchar4_sat(0.257f * r + 0.504f * g + 0.098f * b + 16.0f);
    dstU[o] = convert_uchar4_sat(-0.148f * r - 0.291f * g + 0.439f * b + 128.0f);
    dstV[o] = convert_uchar4_sat(0.439f * r - 0.368f * g - 0.071f * b + 128.0f);
}

__kernel void RGBA_To_YUVPlane(__global uchar4* dstY, __global uchar4* dstU, __global uchar4* dstV,
                               __global const uchar16* src, int dstPitch, int srcPitch, int width, int height)
{
    const int x = get_global_id(0) * 4;
    const int y = get_global_id(1);
    if (x >= width || y >= height)
        return;
    const uchar16 p = src[(y * srcPitch + x) / 4];
    const float4 r = convert_float4((uchar4)(p.s0, p.s4, p.s8, p.sc));
    const float4 g = convert_float4((uchar4)(p.s1, p.s5, p.s9, p.sd));
    const float4 b = convert_float4((uchar4)(p.s2, p.s6, p.sa, p.se));
    toYuv(r, g, b, (y * dstPitch + x) / 4, dstY, dstU, dstV);
}

__kernel void BGRA_To_YUVPlane(__global uchar4* dstY, __global uchar4* dstU, __global uchar4* dstV,
                               __global const uchar16* src, int dstPitch, int srcPitch, int width, int height)
{
    const int x = get_global_id(0) * 4;
    const int y = get_global_id(1);
    if (x >= width || y >= height)
        return;
    const uchar16 p = src[(y * srcPitch + x) / 4];
    const float4 b = convert_float4((uchar4)(p.s0, p.s4, p.s8, p.sc));
    const float4 g = convert_float4((uchar4)(p.s1, p.s5, p.s9, p.sd));
    const float4 r = convert_float4((uchar4)(p.s2, p.s6, p.sa, p.se));
    toYuv(r, g, b, (y * dstPitch + x) / 4, dstY, dstU, dstV);
}

// R, G, B of four pixels from their Y, U, V samples; integer offsets, products truncated.
static void fromYuv(uchar4 Y, uchar4 U, uchar4 V, uchar4* r, uchar4* g, uchar4* b)
{
    const float4 d = convert_float4(convert_int4(Y) - 16);
    const float4 e = convert_float4(convert_int4(U) - 128);
    const float4 f = convert_float4(convert_int4(V) - 128);
    *b = convert_uchar4_sat(convert_int4(1.164f * d + 2.018f * e));
    *g = convert_uchar4_sat(convert_int4(1.164f * d - 0.813f * f - 0.391f * e));
    *r = convert_uchar4_sat(convert_int4(1.164f * d + 1.596f * f));
}

static uchar16 packRgba(uchar4 r, uchar4 g, uchar4 b, uchar4 a)
{
    return (uchar16)(r.s0, g.s0, b.s0, a.s0, r.s1, g.s1, b.s1, a.s1, r.s2, g.s2, b.s2, a.s2, r.s3, g.s3, b.s3, a.s3);
}

// Alpha 255 - mask * 255 of four pixels, the mask scaled over the frame.
static float4 maskAlpha(__read_only image2d_t mask, int maskWidth, int maskHeight, int x, int y, int width,
                        int height)
{
    const float my = (float)y * (float)maskHeight / (float)height;
    float4 m;
    m.s0 = read_imagef(mask, maskSampler, (float2)((float)(x + 0) * (float)maskWidth / (float)width, my)).x;
    m.s1 = read_imagef(mask, maskSampler, (float2)((float)(x + 1) * (float)maskWidth / (float)width, my)).x;
    m.s2 = read_imagef(mask, maskSampler, (float2)((float)(x + 2) * (float)maskWidth / (float)width, my)).x;
    m.s3 = read_imagef(mask, maskSampler, (float2)((float)(x + 3) * (float)maskWidth / (float)width, my)).x;
    return 255.0f - m * 255.0f;
}

__kernel void BGRA_From_YUVPlane(__global const uchar4* srcY, __global const uchar4* srcU,
                                 __global const uchar4* srcV, __global uchar16* dst, int dstPitch, int srcPitch,
                                 int width, int height)
{
    const int x = get_global_id(0) * 4;
    const int y = get_global_id(1);
    if (x >= width || y >= height)
        return;
    const int s = (y * srcPitch + x) / 4;
    uchar4 r, g, b;
    fromYuv(srcY[s], srcU[s], srcV[s], &r, &g, &b);
    dst[(y * dstPitch + x) / 4] = packRgba(r, g, b, (uchar4)(255));
}

__kernel void BGRA_From_YUVAPlane(__global const uchar4* srcY, __global const uchar4* srcU,
                                  __global const uchar4* srcV, __global const uchar4* srcA, __global uchar16* dst,
                                  int dstPitch, int srcPitch, int width, int height)
{
    const int x = get_global_id(0) * 4;
    const int y = get_global_id(1);
    if (x >= width || y >= height)
        return;
    const int s = (y * srcPitch + x) / 4;
    uchar4 r, g, b;
    fromYuv(srcY[s], srcU[s], srcV[s], &r, &g, &b);
    dst[(y * dstPitch + x) / 4] = packRgba(r, g, b, srcA[s]);
}

__kernel void BGRA_From_YUVPlaneMask(__global const uchar4* srcY, __global const uchar4* srcU,
                                     __global const uchar4* srcV, __read_only image2d_t mask, __global uchar16* dst,
                                     int maskWidth, int maskHeight, int dstPitch, int srcPitch, int width, int height)
{
    const int x = get_global_id(0) * 4;
    const int y = get_global_id(1);
    if (x >= width || y >= height)
        return;
    const int s = (y * srcPitch + x) / 4;
    uchar4 r, g, b;
    fromYuv(srcY[s], srcU[s], srcV[s], &r, &g, &b);
    const uchar4 a = convert_uchar4_sat(maskAlpha(mask, maskWidth, maskHeight, x, y, width, height));
    dst[(y * dstPitch + x) / 4] = packRgba(r, g, b, a);
}

__kernel void BGRA_From_YUVAPlaneMask(__global const uchar4* srcY, __global const uchar4* srcU,
                                      __global const uchar4* srcV, __global const uchar4* srcA,
                                      __read_only image2d_t mask, __global uchar16* dst, int maskWidth,
                                      int maskHeight, int dstPitch, int srcPitch, int width, int height)
{
    const int x = get_global_id(0) * 4;
    const int y = get_global_id(1);
    if (x >= width || y >= height)
        return;
    const int s = (y * srcPitch + x) / 4;
    uchar4 r, g, b;
    fromYuv(srcY[s], srcU[s], srcV[s], &r, &g, &b);
    const float4 m = maskAlpha(mask, maskWidth, maskHeight, x, y, width, height);
    const uchar4 a = convert_uchar4_sat(convert_float4(srcA[s]) * m / 255.0f);
    dst[(y * dstPitch + x) / 4] = packRgba(r, g, b, a);
}
