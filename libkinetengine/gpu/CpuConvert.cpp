#include "libkinetengine/gpu/CpuConvert.h"

#include <algorithm>
#include <cmath>

namespace CpuConvert {

namespace {

constexpr int kShift = 16;
constexpr int kHalf = 1 << (kShift - 1);

int fixed(double v) { return int(std::lround(v * double(1 << kShift))); }

struct Weights {
    double kr, kb;
    double kg() const { return 1.0 - kr - kb; }
};

Weights weightsOf(Matrix m) { return m == Matrix::Bt709 ? Weights{0.2126, 0.0722} : Weights{0.299, 0.114}; }

inline std::uint8_t clampByte(int v) { return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// Full-range RGB to video range: Y from 16 to 235, chroma from 16 to 240 about 128.
struct ToYuv {
    int yr, yg, yb;
    int ur, ug, ub;
    int vr, vg, vb;
    explicit ToYuv(Matrix m)
    {
        const Weights w = weightsOf(m);
        const double ys = 219.0 / 255.0, cs = 224.0 / 255.0;
        yr = fixed(w.kr * ys);
        yg = fixed(w.kg() * ys);
        yb = fixed(w.kb * ys);
        const double bu = 0.5 / (1.0 - w.kb), rv = 0.5 / (1.0 - w.kr);
        ur = fixed(-w.kr * bu * cs);
        ug = fixed(-w.kg() * bu * cs);
        ub = fixed((1.0 - w.kb) * bu * cs);
        vr = fixed((1.0 - w.kr) * rv * cs);
        vg = fixed(-w.kg() * rv * cs);
        vb = fixed(-w.kb * rv * cs);
    }
    std::uint8_t luma(int r, int g, int b) const
    {
        return clampByte((yr * r + yg * g + yb * b + (16 << kShift) + kHalf) >> kShift);
    }
    // r, g, b are sums of `1 << extra` pixels.
    std::uint8_t cb(int r, int g, int b, int extra) const
    {
        const int s = kShift + extra;
        return clampByte((ur * r + ug * g + ub * b + (128 << s) + (1 << (s - 1))) >> s);
    }
    std::uint8_t cr(int r, int g, int b, int extra) const
    {
        const int s = kShift + extra;
        return clampByte((vr * r + vg * g + vb * b + (128 << s) + (1 << (s - 1))) >> s);
    }
};

} // namespace

void yuv420ToBgra(const Yuv420& from, int width, int height, Matrix matrix, std::uint8_t* bgra, int bgraStride)
{
    const Weights w = weightsOf(matrix);
    const double ys = 255.0 / 219.0, cs = 255.0 / 224.0;
    const int cy = fixed(ys);
    const int crR = fixed(2.0 * (1.0 - w.kr) * cs);
    const int cbB = fixed(2.0 * (1.0 - w.kb) * cs);
    const int cbG = fixed(-2.0 * (1.0 - w.kb) * w.kb / w.kg() * cs);
    const int crG = fixed(-2.0 * (1.0 - w.kr) * w.kr / w.kg() * cs);
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* y = from.y + std::ptrdiff_t(row) * from.yStride;
        const std::uint8_t* u = from.u + std::ptrdiff_t(row / 2) * from.chromaStride;
        const std::uint8_t* v = from.v + std::ptrdiff_t(row / 2) * from.chromaStride;
        std::uint8_t* out = bgra + std::ptrdiff_t(row) * bgraStride;
        const int step = from.chromaStep;
        for (int x = 0; x < width; ++x) {
            const int c = (x >> 1) * step;
            const int l = (y[x] - 16) * cy + kHalf;
            const int cb = u[c] - 128, cr = v[c] - 128;
            out[4 * x + 0] = clampByte((l + cbB * cb) >> kShift);
            out[4 * x + 1] = clampByte((l + cbG * cb + crG * cr) >> kShift);
            out[4 * x + 2] = clampByte((l + crR * cr) >> kShift);
            out[4 * x + 3] = 255;
        }
    }
}

void bgraToNv12(const std::uint8_t* bgra, int width, int height, Matrix matrix, std::uint8_t* nv12)
{
    const ToYuv k(matrix);
    const std::ptrdiff_t stride = std::ptrdiff_t(width) * 4;
    std::uint8_t* chroma = nv12 + std::ptrdiff_t(width) * height;
    for (int row = 0; row < height; row += 2) {
        const std::uint8_t* a = bgra + std::ptrdiff_t(row) * stride;
        const std::uint8_t* b = a + stride;
        std::uint8_t* ya = nv12 + std::ptrdiff_t(row) * width;
        std::uint8_t* yb = ya + width;
        for (int x = 0; x < width; ++x) {
            ya[x] = k.luma(a[4 * x + 2], a[4 * x + 1], a[4 * x]);
            yb[x] = k.luma(b[4 * x + 2], b[4 * x + 1], b[4 * x]);
        }
        std::uint8_t* c = chroma + std::ptrdiff_t(row / 2) * width;
        for (int x = 0; x < width / 2; ++x) {
            const std::uint8_t* p = a + 8 * x;
            const std::uint8_t* q = b + 8 * x;
            const int sb = p[0] + p[4] + q[0] + q[4];
            const int sg = p[1] + p[5] + q[1] + q[5];
            const int sr = p[2] + p[6] + q[2] + q[6];
            c[2 * x] = k.cb(sr, sg, sb, 2);
            c[2 * x + 1] = k.cr(sr, sg, sb, 2);
        }
    }
}

void bgraToUyvy(const std::uint8_t* bgra, int width, int height, Matrix matrix, std::uint8_t* uyvy)
{
    const ToYuv k(matrix);
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* in = bgra + std::ptrdiff_t(row) * width * 4;
        std::uint8_t* out = uyvy + std::ptrdiff_t(row) * width * 2;
        for (int x = 0; x < width / 2; ++x) {
            const std::uint8_t* p = in + 8 * x;
            const int sb = p[0] + p[4], sg = p[1] + p[5], sr = p[2] + p[6];
            out[4 * x + 0] = k.cb(sr, sg, sb, 1);
            out[4 * x + 1] = k.luma(p[2], p[1], p[0]);
            out[4 * x + 2] = k.cr(sr, sg, sb, 1);
            out[4 * x + 3] = k.luma(p[6], p[5], p[4]);
        }
    }
}

} // namespace CpuConvert
