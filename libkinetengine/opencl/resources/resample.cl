// Plane scaling: a single-channel 8-bit image sampled into a byte plane. Each work item writes
// four bytes of one destination row at x = 4 * global id 0; the destination width and pitch
// are multiples of four. Samples are rounded to the nearest level.

__constant sampler_t linearSampler = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_LINEAR;
__constant sampler_t nearestSampler = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_NEAREST;

static uchar4 sampleFour(__read_only image2d_t src, sampler_t sampler, int x, int y, int srcWidth, int srcHeight,
                         int dstWidth, int dstHeight)
{
    const float sy = (float)y * (float)srcHeight / (float)dstHeight;
    const float sx = (float)srcWidth / (float)dstWidth;
    float4 v;
    v.s0 = read_imagef(src, sampler, (float2)((float)(x + 0) * sx, sy)).x;
    v.s1 = read_imagef(src, sampler, (float2)((float)(x + 1) * sx, sy)).x;
    v.s2 = read_imagef(src, sampler, (float2)((float)(x + 2) * sx, sy)).x;
    v.s3 = read_imagef(src, sampler, (float2)((float)(x + 3) * sx, sy)).x;
    return convert_uchar4_sat_rte(v * 255.0f);
}

__kernel void NearestNeighbor(__read_only image2d_t src, int srcWidth, int srcHeight, __global uchar4* dst,
                              int dstPitch, int dstWidth, int dstHeight)
{
    const int x = get_global_id(0) * 4;
    const int y = get_global_id(1);
    if (x >= dstWidth || y >= dstHeight)
        return;
    dst[(y * dstPitch + x) / 4] = sampleFour(src, nearestSampler, x, y, srcWidth, srcHeight, dstWidth, dstHeight);
}

__kernel void Bilinear(__read_only image2d_t src, int srcWidth, int srcHeight, __global uchar4* dst, int dstPitch,
                       int dstWidth, int dstHeight)
{
    const int x = get_global_id(0) * 4;
    const int y = get_global_id(1);
    if (x >= dstWidth || y >= dstHeight)
        return;
    dst[(y * dstPitch + x) / 4] = sampleFour(src, linearSampler, x, y, srcWidth, srcHeight, dstWidth, dstHeight);
}

// Image to image, one pixel per work item, sampled at the pixel centres.
__kernel void bilinear2D(__read_only image2d_t src, __write_only image2d_t dst)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    const int dw = get_image_width(dst);
    const int dh = get_image_height(dst);
    if (x >= dw || y >= dh)
        return;
    const float2 at = (float2)(((float)x + 0.5f) * (float)get_image_width(src) / (float)dw,
                               ((float)y + 0.5f) * (float)get_image_height(src) / (float)dh);
    write_imagef(dst, (int2)(x, y), read_imagef(src, linearSampler, at));
}
