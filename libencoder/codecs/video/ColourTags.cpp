/*
 * Chooses the colour tags for a codec's stream and converts BT.709 pictures to BT.601. The
 * conversion works on 8-bit planar 4:2:0 with lookup tables: Tables holds each input value's share
 * of an output in fixed point, and limited709To601() adds the shares and clamps the sum to a byte.
 * The tables are the only state kept between calls, and they are read-only once built.
 */
#include "libencoder/codecs/video/ColourTags.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

extern "C" {
#include <libavcodec/codec_id.h>
}

ColourTags colourTagsFor(int codecId)
{
    ColourTags t;
    switch (AVCodecID(codecId)) {
    case AV_CODEC_ID_QTRLE:
        // The defaults stay, so all four tags are unspecified.
        return t;
    case AV_CODEC_ID_MJPEG:
    case AV_CODEC_ID_VP8:
        // converted: the matrix (and range) their readers assume; the colours stay BT.709's
        t.primaries = AVCOL_PRI_BT709;
        t.transfer = AVCOL_TRC_BT709;
        t.matrix = AVCOL_SPC_BT470BG;
        t.range = AVCodecID(codecId) == AV_CODEC_ID_MJPEG ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
        return t;
    default:
        t.primaries = AVCOL_PRI_BT709;
        t.transfer = AVCOL_TRC_BT709;
        t.matrix = AVCOL_SPC_BT709;
        t.range = AVCOL_RANGE_MPEG;
        return t;
    }
}

namespace {

// Fixed-point tables (16 fractional bits) of the conversion, per 8-bit input value.
struct Tables {
    explicit Tables(bool full);
    std::array<int, 256> yY, yCb, yCr;   // output luma from input Y, Cb, Cr
    std::array<int, 256> cbCb, cbCr;     // output Cb
    std::array<int, 256> crCb, crCr;     // output Cr
};

Tables::Tables(bool full)
{
    // BT.709 Y'CbCr -> R'G'B' -> BT.601 Y'CbCr, in normalised units:
    //   Y' = y + 0.10159 cb + 0.19610 cr, Cb' = 0.98985 cb - 0.11067 cr,
    //   Cr' = 0.98338 cr - 0.07246 cb,
    // with y = (Y - 16) / 219 and cb, cr = (C - 128) / 224 in, full (x 255) or video range out.
    const double kr709 = 0.2126, kb709 = 0.0722, kr601 = 0.299, kb601 = 0.114;
    const double rCr = 2 * (1 - kr709), bCb = 2 * (1 - kb709);
    // The green weights follow from the other two: the weighted R', G' and B' must add up to the
    // luma, so chroma alone may not change it.
    const double gCb = -bCb * kb709 / (1 - kr709 - kb709), gCr = -rCr * kr709 / (1 - kr709 - kb709);
    const double kg601 = 1 - kr601 - kb601;
    const double yOfCb = kg601 * gCb + kb601 * bCb, yOfCr = kr601 * rCr + kg601 * gCr;
    const double sb = 2 * (1 - kb601), sr = 2 * (1 - kr601);
    const double cbOfCb = (bCb - yOfCb) / sb, cbOfCr = -yOfCr / sb;
    const double crOfCr = (rCr - yOfCr) / sr, crOfCb = -yOfCb / sr;
    auto fix = [](double v) { return int(std::lround(v * 65536.0)); };
    const double ys = full ? 255.0 : 219.0, yo = full ? 0.0 : 16.0, cs = full ? 255.0 : 224.0;
    for (int i = 0; i < 256; ++i) {
        const double y = (i - 16) / 219.0, c = (i - 128) / 224.0;
        // The added 0.5 makes the later shift round to nearest. Only one table per output has it,
        // so a sum gets it once. Full range, Y = 126: 255 * 110 / 219 + 0.5 = 128.58, which
        // becomes 128.
        yY[size_t(i)] = fix(yo + ys * y + 0.5);
        yCb[size_t(i)] = fix(ys * yOfCb * c);
        yCr[size_t(i)] = fix(ys * yOfCr * c);
        cbCb[size_t(i)] = fix(128.0 + cs * cbOfCb * c + 0.5);
        cbCr[size_t(i)] = fix(cs * cbOfCr * c);
        crCr[size_t(i)] = fix(128.0 + cs * crOfCr * c + 0.5);
        crCb[size_t(i)] = fix(cs * crOfCb * c);
    }
}

inline unsigned char clampByte(int fixed)
{
    // Sums can pass either end: Y = 0 with neutral chroma comes to about -18.1 in full range and
    // is clamped to 0.
    return (unsigned char)std::clamp(fixed >> 16, 0, 255);
}

} // namespace

void limited709To601(const unsigned char* in, unsigned char* out, int width, int height, bool fullRange)
{
    // Local statics are built on the first call, and once only even when several threads call.
    static const Tables fullTables(true), limitedTables(false);
    const Tables& t = fullRange ? fullTables : limitedTables;
    // Chroma planes round up for odd sizes: a width of 5 has 3 chroma columns, the last covering a
    // single luma column.
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    const unsigned char* inU = in + size_t(width) * height;
    const unsigned char* inV = inU + size_t(cw) * ch;
    unsigned char* outU = out + size_t(width) * height;
    unsigned char* outV = outU + size_t(cw) * ch;
    for (int cy = 0; cy < ch; ++cy) {
        for (int cx = 0; cx < cw; ++cx) {
            const size_t c = size_t(cy) * cw + cx;
            const unsigned char u = inU[c], v = inV[c];
            outU[c] = clampByte(t.cbCb[u] + t.cbCr[v]);
            outV[c] = clampByte(t.crCr[v] + t.crCb[u]);
            const int chroma = t.yCb[u] + t.yCr[v];
            for (int dy = 0; dy < 2; ++dy) {
                const int y = cy * 2 + dy;
                // With an odd height the last chroma row covers one luma row; the test on x does
                // the same for an odd width.
                if (y >= height)
                    break;
                const size_t row = size_t(y) * width;
                for (int dx = 0; dx < 2; ++dx) {
                    const int x = cx * 2 + dx;
                    if (x < width)
                        out[row + x] = clampByte(t.yY[in[row + x]] + chroma);
                }
            }
        }
    }
}
