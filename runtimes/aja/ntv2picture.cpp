/*
 * Cuts a packed 4:2:2 picture into four half-size links, joins four links again, and paints and
 * converts simple pictures. split and join use the same index arithmetic in opposite directions,
 * so a change to one must be mirrored in the other. Both build their bytes in a local vector and
 * hand it to make, which puts it behind a shared pointer to const; copies of a Picture then share
 * one buffer. Nothing is kept between calls.
 */
#include "runtimes/aja/ntv2picture.h"

#include <cstring>

namespace ntv2pic {

namespace {
// One sample pair of 4:2:2 (U Y V Y).
inline void copyPair(unsigned char* to, const unsigned char* from)
{
    to[0] = from[0], to[1] = from[1], to[2] = from[2], to[3] = from[3];
}
} // namespace

// Takes over the vector's storage, so no pixels are copied. The size is not compared with width *
// height * 2; the caller must pass a matching buffer. rgb and layout keep their defaults until the
// caller sets them.
Picture make(std::vector<unsigned char>&& bytes, int width, int height, NTV2VideoFormat format)
{
    Picture p;
    p.bytes = std::make_shared<const std::vector<unsigned char>>(std::move(bytes));
    p.width = width;
    p.height = height;
    p.format = format;
    return p;
}

std::vector<Picture> split(const Picture& whole, Layout layout, NTV2VideoFormat linkFormat)
{
    std::vector<Picture> links;
    // The width must divide by 4 so that a half-width line still holds whole U Y V Y groups. A
    // rejected picture gives an empty vector, which join answers with an invalid picture.
    if (!whole.valid() || whole.width % 4 || whole.height % 2)
        return links;
    const int w = whole.width / 2, h = whole.height / 2;
    const size_t row = size_t(whole.width) * 2, linkRow = size_t(w) * 2;
    const unsigned char* in = whole.bytes->data();
    for (int k = 0; k < 4; ++k) {
        std::vector<unsigned char> out(linkRow * size_t(h));
        if (layout == Layout::Square) {
            // For 3840x2160, link 3 has x0 = 1920 and y0 = 1080: each line skips 3840 bytes of a
            // 7680-byte source row and copies the next 3840.
            const int x0 = (k % 2) * w, y0 = (k / 2) * h;
            for (int y = 0; y < h; ++y)
                std::memcpy(out.data() + linkRow * size_t(y), in + row * size_t(y0 + y) + size_t(x0) * 2, linkRow);
        } else {
            // Link k: lines of parity k / 2, sample pairs of parity k % 2.
            for (int y = 0; y < h; ++y) {
                const unsigned char* src = in + row * size_t(2 * y + k / 2);
                unsigned char* dst = out.data() + linkRow * size_t(y);
                for (int p = 0; p < w / 2; ++p)
                    copyPair(dst + size_t(p) * 4, src + size_t(2 * p + k % 2) * 4);
            }
        }
        Picture link = make(std::move(out), w, h, linkFormat);
        link.rgb = whole.rgb;
        link.layout = layout;
        links.push_back(link);
    }
    return links;
}

// Placement follows the layout argument alone; the layout stored in the links is not consulted.
Picture join(const std::vector<Picture>& links, Layout layout, NTV2VideoFormat format)
{
    if (links.size() != 4)
        return Picture();
    for (const Picture& l : links)
        if (!l.valid() || l.width != links[0].width || l.height != links[0].height || l.width % 2)
            return Picture();
    const int w = links[0].width, h = links[0].height;
    const size_t row = size_t(w) * 4, linkRow = size_t(w) * 2;
    std::vector<unsigned char> out(row * size_t(2 * h));
    for (int k = 0; k < 4; ++k) {
        const unsigned char* in = links[size_t(k)].bytes->data();
        if (layout == Layout::Square) {
            const int x0 = (k % 2) * w, y0 = (k / 2) * h;
            for (int y = 0; y < h; ++y)
                std::memcpy(out.data() + row * size_t(y0 + y) + size_t(x0) * 2, in + linkRow * size_t(y), linkRow);
        } else {
            for (int y = 0; y < h; ++y) {
                unsigned char* dst = out.data() + row * size_t(2 * y + k / 2);
                const unsigned char* src = in + linkRow * size_t(y);
                for (int p = 0; p < w / 2; ++p)
                    copyPair(dst + size_t(2 * p + k % 2) * 4, src + size_t(p) * 4);
            }
        }
    }
    // The result keeps the default layout, Whole, and takes its colour flag from the first link.
    Picture whole = make(std::move(out), 2 * w, 2 * h, format);
    whole.rgb = links[0].rgb;
    return whole;
}

namespace {
// The final 0.5 turns int truncation into rounding, as no result is negative. Red (255, 0, 0)
// gives Y 63, U 102, V 240.
void rgbToYuv(int r, int g, int bl, int& y, int& u, int& v)
{
    y = int(16 + (0.2126 * r + 0.7152 * g + 0.0722 * bl) * 219.0 / 255.0 + 0.5);
    u = int(128 + (-0.1146 * r - 0.3854 * g + 0.5 * bl) * 224.0 / 255.0 + 0.5);
    v = int(128 + (0.5 * r - 0.4542 * g - 0.0458 * bl) * 224.0 / 255.0 + 0.5);
}
} // namespace

void fillTestPicture(unsigned char* out, ULWord size, int w, int h, NTV2FrameBufferFormat fbf)
{
    const int rgb[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    const ULWord row = CalcRowBytesForFormat(fbf, ULWord(w));
    // Stops before the first line that would not fit whole in size bytes.
    for (int yy = 0; yy < h && ULWord(yy + 1) * row <= size; ++yy)
        for (int x = 0; x < w; x += 2) {
            // The lower half adds 2 and the right half adds 1, so bottom right is entry 3, white.
            const int* c = rgb[(yy >= h / 2) * 2 + (x >= w / 2)];
            unsigned char* p = out + yy * row + (IsRGBFormat(fbf) ? x * 4 : x * 2);
            if (IsRGBFormat(fbf)) {
                for (int k = 0; k < 2; ++k)
                    p[k * 4] = uint8_t(c[2]), p[k * 4 + 1] = uint8_t(c[1]), p[k * 4 + 2] = uint8_t(c[0]), p[k * 4 + 3] = 255;
            } else {
                int y, u, v;
                rgbToYuv(c[0], c[1], c[2], y, u, v);
                p[0] = uint8_t(u), p[1] = uint8_t(y), p[2] = uint8_t(v), p[3] = uint8_t(y);
            }
        }
}

Picture testPicture(NTV2VideoFormat format)
{
    const int w = GetDisplayWidth(format), h = GetDisplayHeight(format);
    if (w <= 0 || h <= 0)
        return Picture();
    std::vector<unsigned char> bytes(size_t(w) * size_t(h) * 2);
    fillTestPicture(bytes.data(), ULWord(bytes.size()), w, h, NTV2_FBF_8BIT_YCBCR);
    return make(std::move(bytes), w, h, format);
}

void uyvyToBgra(const unsigned char* in, int pixels, unsigned char* out)
{
    // BT.709, video range, in 8.8 fixed point.
    auto c = [](int v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    // Works on pairs, so an odd last pixel is not written.
    for (int i = 0; i < pixels / 2; ++i) {
        const unsigned char* p = in + i * 4;
        const int u = p[0] - 128, v = p[2] - 128;
        const int r = 459 * v, g = -55 * u - 136 * v, bl = 541 * u;
        for (int k = 0; k < 2; ++k) {
            // The 128 is half of 256 and rounds the later shift by 8. Y 63 gives 298 * 47 + 128 =
            // 14134.
            const int y = 298 * (p[1 + 2 * k] - 16) + 128;
            unsigned char* o = out + (i * 2 + k) * 4;
            // Clamping is needed even for legal input: red with V 240 gives (14134 + 51408) >> 8 =
            // 256, stored as 255.
            o[2] = c((y + r) >> 8);
            o[1] = c((y + g) >> 8);
            o[0] = c((y + bl) >> 8);
            o[3] = 255;
        }
    }
}

} // namespace ntv2pic
