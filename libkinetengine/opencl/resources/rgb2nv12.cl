// RGBA words (R in the lowest byte) to NV12: a Y plane of width x height bytes, then height / 2
// rows of width bytes of Cb, Cr pairs. Work items x < stride write one word of four luma
// samples; stride <= x < stride + stride / 2 write two words of four chroma pairs, taken from
// the top-left pixel of each 2x2 block. stride = width / 4.

static int lumaOf(uint p)
{
    const int r = (int)(p & 0xffu), g = (int)((p >> 8) & 0xffu), b = (int)((p >> 16) & 0xffu);
    return ((47 * r + 157 * g + 16 * b) >> 8) + 16;
}

static uint chromaPairOf(uint p)
{
    const int r = (int)(p & 0xffu), g = (int)((p >> 8) & 0xffu), b = (int)((p >> 16) & 0xffu);
    const int u = ((-26 * r - 86 * g + 112 * b) >> 8) + 128;
    const int v = ((112 * r - 102 * g - 10 * b) >> 8) + 128;
    return (uint)clamp(u, 0, 255) | ((uint)clamp(v, 0, 255) << 8);
}

__kernel void rgb2nv12(__global const uint* source, __global uint* output, int height, int width, uint stride)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    const int s = (int)stride;
    if (x < s) {
        if (y >= height)
            return;
        __global const uint* p = source + y * width + 4 * x;
        const uint word = (uint)clamp(lumaOf(p[0]), 0, 255) | ((uint)clamp(lumaOf(p[1]), 0, 255) << 8)
            | ((uint)clamp(lumaOf(p[2]), 0, 255) << 16) | ((uint)clamp(lumaOf(p[3]), 0, 255) << 24);
        output[y * s + x] = word;
    } else if (x < s + s / 2) {
        const int xc = x - s;
        if (y >= height / 2)
            return;
        __global const uint* p = source + 2 * y * width + 8 * xc;
        const int o = s * height + y * s + 2 * xc;
        output[o] = chromaPairOf(p[0]) | (chromaPairOf(p[2]) << 16);
        output[o + 1] = chromaPairOf(p[4]) | (chromaPairOf(p[6]) << 16);
    }
}
