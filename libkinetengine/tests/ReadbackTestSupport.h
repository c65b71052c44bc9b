#pragma once
// Helpers of the read-back tests: known pictures drawn with GL into a frame-buffer (white,
// black, colour bars, a grid of 8x2 cells), a CPU model of the packed layouts after BT.709
// video range, and a byte comparison with a tolerance.

#include "libcommon/gl/GLWrappers.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace rbtest {

using Bytes = std::vector<unsigned char>;

enum class Mix { White, Black, Bars, Cells };

inline const char* mixName(Mix mix)
{
    switch (mix) {
    case Mix::White:
        return "white";
    case Mix::Black:
        return "black";
    case Mix::Bars:
        return "bars";
    default:
        return "cells";
    }
}

struct Rgba {
    int r, g, b, a;
};

// Eight full-level bars, each with an alpha of its own.
inline Rgba barColour(int bar)
{
    static const Rgba bars[8] = {{255, 255, 255, 255}, {255, 255, 0, 223}, {0, 255, 255, 191}, {0, 255, 0, 159},
                                 {255, 0, 255, 127},   {255, 0, 0, 95},    {0, 0, 255, 63},    {0, 0, 0, 31}};
    return bars[bar & 7];
}

inline Rgba cellColour(int cx, int cy)
{
    uint32_t s = uint32_t(cx) * 73856093u ^ uint32_t(cy) * 19349663u;
    s = s * 1664525u + 1013904223u;
    return {int(s >> 24), int((s >> 16) & 255), int((s >> 8) & 255), int(s & 255) | 1};
}

// The colour of pixel (x, y) of a mix, y counted in GL rows (texture row 0 first).
inline Rgba mixColour(Mix mix, int x, int y, int w)
{
    switch (mix) {
    case Mix::White:
        return {255, 255, 255, 255};
    case Mix::Black:
        return {0, 0, 0, 255};
    case Mix::Bars:
        return barColour(x * 8 / w);
    default:
        return cellColour(x / 8, y / 2);
    }
}

// Draws a mix into the frame-buffer with scissored clears (exact 8-bit values).
inline void drawMix(GLFramebufferObject& fbo, Mix mix)
{
    const int w = fbo.width(), h = fbo.height();
    fbo.bind();
    glViewport(0, 0, w, h);
    glEnable(GL_SCISSOR_TEST);
    auto fill = [](int x, int y, int cw, int ch, const Rgba& c) {
        glScissor(x, y, cw, ch);
        glClearColor(c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    if (mix == Mix::Bars) {
        for (int x = 0; x < w;) {
            const int bar = x * 8 / w;
            int end = x;
            while (end < w && end * 8 / w == bar)
                ++end;
            fill(x, 0, end - x, h, barColour(bar));
            x = end;
        }
    } else if (mix == Mix::Cells) {
        for (int y = 0; y < h; y += 2)
            for (int x = 0; x < w; x += 8)
                fill(x, y, 8, 2, cellColour(x / 8, y / 2));
    } else {
        fill(0, 0, w, h, mixColour(mix, 0, 0, w));
    }
    glDisable(GL_SCISSOR_TEST);
    fbo.release();
}

// BT.709 video range of 8-bit RGB, unrounded.
struct Ycc {
    double y, cb, cr;
};
inline Ycc toYcc(const Rgba& c)
{
    const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
    const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    return {16.0 + 219.0 * luma, 128.0 + 224.0 * (b - luma) / 1.8556, 128.0 + 224.0 * (r - luma) / 1.5748};
}
inline unsigned char level(double v)
{
    return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L));
}

// The packed bytes of a mix in one of the formats 7, 11, 13, 20.
inline Bytes expectedBytes(Mix mix, int w, int h, int format)
{
    auto at = [&](int x, int y) { return mixColour(mix, x, y, w); };
    Bytes out;
    if (format == 7) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out.push_back(level(toYcc(at(x, y)).y));
        for (int k = 0; k < h / 2; ++k)
            for (int i = 0; i < w / 2; ++i) {
                double cb = 0, cr = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const Ycc v = toYcc(at(2 * i + dx, 2 * k + dy));
                        cb += v.cb / 4;
                        cr += v.cr / 4;
                    }
                out.push_back(level(cb));
                out.push_back(level(cr));
            }
    } else if (format == 11 || format == 13) {
        for (int y = 0; y < h; ++y)
            for (int i = 0; i < w / 2; ++i) {
                const Ycc a = toYcc(at(2 * i, y)), b = toYcc(at(2 * i + 1, y));
                out.push_back(level((a.cb + b.cb) / 2));
                out.push_back(level(a.y));
                out.push_back(level((a.cr + b.cr) / 2));
                out.push_back(level(b.y));
            }
        if (format == 13)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    out.push_back(static_cast<unsigned char>(at(x, y).a));
    } else if (format == 20) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Rgba c = at(x, y);
                out.push_back(c.b);
                out.push_back(c.g);
                out.push_back(c.r);
                out.push_back(c.a);
            }
    }
    return out;
}

// A picture that shows orientation and order: four quadrants of their own colour, each with a
// gradient running along x or y, and a dark diagonal mark from the top-left corner. RGBA bytes,
// row 0 first (the engine's top line), straight alpha 255.
inline Bytes quadrantPicture(int w, int h)
{
    Bytes out(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int gx = 255 * x / std::max(1, w - 1), gy = 255 * y / std::max(1, h - 1);
            const bool right = x >= w / 2, bottom = y >= h / 2;
            Rgba c = !bottom ? (!right ? Rgba{220, gx / 2 + 20, 30, 255} : Rgba{30, 210, 40 + gy * 3 / 4, 255})
                             : (!right ? Rgba{30, 40 + gy / 4, 220, 255} : Rgba{235, 235, 235 - gx / 16, 255});
            if (std::abs(x * h - y * w) < std::max(w, h))
                c = {10, 10, 10, 255};
            unsigned char* p = &out[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = uchar(c.r);
            p[1] = uchar(c.g);
            p[2] = uchar(c.b);
            p[3] = uchar(c.a);
        }
    return out;
}

// Loads RGBA bytes (row 0 first) into the frame-buffer's texture: texture row 0 is row 0.
inline void loadPicture(GLFramebufferObject& fbo, const Bytes& rgba)
{
    glBindTexture(GL_TEXTURE_2D, fbo.texture());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, fbo.width(), fbo.height(), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Empty when every byte is within tolerance, else where and how the first ones differ.
inline std::string compareBytes(const unsigned char* got, const Bytes& want, int tolerance)
{
    if (!got)
        return "no frame";
    int bad = 0;
    std::string first;
    for (size_t i = 0; i < want.size(); ++i)
        if (std::abs(int(got[i]) - int(want[i])) > tolerance) {
            if (bad++ == 0)
                first = "byte " + std::to_string(i) + ": got " + std::to_string(got[i]) + ", want " +
                        std::to_string(want[i]);
        }
    return bad ? first + " (" + std::to_string(bad) + " bytes differ)" : std::string();
}

} // namespace rbtest
