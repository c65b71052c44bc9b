// Packed 4:2:2 (one 4-byte group per two pixels) to packed 8-bit RGB(A), BT.601 video range.
// Build-time definitions: dcn destination channels (3 or 4), bidx blue index (0 or 2), uidx
// byte of U in a group (V two bytes after it), yidx byte of the first Y (the second two after).
// depth, scn and PIX_PER_WI_Y are accepted for the caller's option string; one row per item.

#ifndef dcn
#define dcn 4
#endif
#ifndef bidx
#define bidx 2
#endif
#ifndef uidx
#define uidx 0
#endif
#ifndef yidx
#define yidx 1
#endif

static uchar3 groupPixel(float y, float u, float v)
{
    const float yy = 1.163999557f * fmax(0.0f, y - 16.0f);
    const float r = yy + 1.5959997177f * (v - 128.0f);
    const float g = yy - 0.812999725f * (v - 128.0f) - 0.390999794f * (u - 128.0f);
    const float b = yy + 2.017999649f * (u - 128.0f);
    return convert_uchar3_sat((float3)(r, g, b) + 0.5f);
}

static void storePixel(__global uchar* d, uchar3 rgb)
{
    d[bidx] = rgb.z;
    d[1] = rgb.y;
    d[2 - bidx] = rgb.x;
#if dcn == 4
    d[3] = 255;
#endif
}

__kernel void YUV2RGB_422(__global const uchar* src, int src_step, int src_offset, __global uchar* dst,
                          int dst_step, int dst_offset, int rows, int cols)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= cols / 2 || y >= rows)
        return;
    __global const uchar* s = src + src_offset + y * src_step + 4 * x;
    const float u = s[uidx];
    const float v = s[(uidx + 2) % 4];
    const float y0 = s[yidx];
    const float y1 = s[(yidx + 2) % 4];
    __global uchar* d = dst + dst_offset + y * dst_step + 2 * dcn * x;
    storePixel(d, groupPixel(y0, u, v));
    storePixel(d + dcn, groupPixel(y1, u, v));
}
