/*
 * Sets up and removes the GPU objects an engine test works with, and makes test frames paired with
 * the picture their conversion should give. SetUp and TearDown bracket each test with
 * makeGpuObjects and releaseGpuObjects; in between, EngineServices points at objects the fixture
 * owns. makeFrame fills the raw bytes of a pixel format and the expected image from the same
 * sample formulas, passing YUV samples through yuvToRgb, so an expected picture never depends on
 * the GPU.
 */
#include "EngineGpuSupport.h"

#include "libcommon/constants/SharedConstants.h"
#include "libeffect/core/LibEffect.h"
#include "libkinetengine/engine/EngineServices.h"
#include "libkinetengine/gpu/ConversionPath.h"
#include "libkinetengine/gpu/FboFactory.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libkinetengine/gpu/UploadTextureGL.h"

#include <algorithm>
#include <cmath>

namespace enginetest {

void EngineGpuTest::SetUp()
{
    GLTest::SetUp();
    // A fatal failure or skip in the base SetUp only returns from that function, so it has to be
    // checked here before any GPU object is made.
    if (HasFatalFailure() || IsSkipped())
        return;
    makeGpuObjects();
}

void EngineGpuTest::makeGpuObjects()
{
    effects = std::make_unique<LibEffect>();
    // A failed ASSERT leaves this function before anything is registered. TearDown still runs
    // then, and the release copes with pointers that were never filled.
    ASSERT_TRUE(effects->initialize(QSize(64, 36), 0));
    textures = std::make_unique<TextureManager>(4);
    ASSERT_TRUE(textures->initialize(64, 36));
    // Only raw pointers are handed over; the fixture keeps ownership and must unregister them
    // before the objects go.
    EngineServices::setLibEffect(effects.get());
    EngineServices::setProjectPreset(&preset);
    EngineServices::setTextureManager(textures.get());
    UploadTextureGL::resetLastUploaded();
    // The conversion path is the process's: an engine started by an earlier test in this
    // process chose the CPU path for the software rasteriser. These tests start on the GPU path.
    ConversionPaths::setCurrent(ConversionPath::Gpu);
}

void EngineGpuTest::releaseGpuObjects()
{
    // The services are cleared before the objects are destroyed, so the engine-wide pointers never
    // dangle. The size limit and conversion path are process-wide too and are put back for the
    // next test.
    EngineServices::setTextureManager(nullptr);
    EngineServices::setLibEffect(nullptr);
    EngineServices::setProjectPreset(nullptr);
    FboFactory::setMaxTextureSizeLimit(0);
    ConversionPaths::setCurrent(ConversionPath::Gpu);
    textures.reset();
    effects.reset();
}

void EngineGpuTest::TearDown()
{
    // Our objects go first, while the base fixture's GL context still exists.
    releaseGpuObjects();
    GLTest::TearDown();
}

void yuvToRgb(double y, double u, double v, bool hd, int rgb[3])
{
    const double kr = hd ? 0.2126 : 0.299;
    const double kb = hd ? 0.0722 : 0.114;
    // The three weights add up to 1, so a grey sample (u = v = 128) gives r = g = b.
    const double kg = 1.0 - kr - kb;
    // Luma 16..235 is stretched to 0..255, and chroma, centred on 128, from 224 steps to 255.
    const double yy = (y - 16) * 255.0 / 219.0;
    const double pb = (u - 128) * 255.0 / 224.0;
    const double pr = (v - 128) * 255.0 / 224.0;
    const double r = yy + 2.0 * (1.0 - kr) * pr;
    const double b = yy + 2.0 * (1.0 - kb) * pb;
    // Green is what remains when the red and blue shares are taken out of the luma.
    const double g = yy - 2.0 * (1.0 - kb) * kb / kg * pb - 2.0 * (1.0 - kr) * kr / kg * pr;
    const double c[3] = {r, g, b};
    // Legal samples can still fall outside RGB: HD y=16, u=128, v=240 gives about (200.8, -59.7,
    // 0), stored as (201, 0, 0).
    for (int i = 0; i < 3; ++i)
        rgb[i] = std::clamp(int(std::lround(c[i])), 0, 255);
}

// The YUV formats need an even width, and 4:2:0 an even height as well. A different seed shifts
// the patterns, so successive frames can be told apart.
Frame makeFrame(int format, int width, int height, int colorStandard, int seed)
{
    using namespace EnumType;
    Frame f;
    const int w = width, h = height, wh = w * h;
    f.bytes.assign(size_t(UploadTextureGL::frameBytes(format, w, h)), 0);
    f.expected = QImage(w, h, QImage::Format_RGBA8888);
    // The modulus keeps luma in 16..235 and chroma in 16..240: x=3, row=2, seed=1 gives 16 + 60 =
    // 76.
    auto lumaAt = [&](int x, int row) { return 16 + (x * 11 + row * 7 + seed * 13) % 220; };
    auto uAt = [&](int cx, int cy) { return 16 + (cx * 37 + cy * 23 + seed * 5) % 225; };
    auto vAt = [&](int cx, int cy) { return 16 + (cx * 19 + cy * 41 + seed * 3 + 60) % 225; };
    auto alphaAt = [&](int x, int row) { return (x * 29 + row * 17 + seed) % 256; };
    unsigned char* p = f.bytes.data();
    // The first frame row lands at the bottom of the frame-buffer: image row h-1-row.
    auto put = [&](int x, int row, int r, int g, int b, int a) {
        f.expected.setPixelColor(x, h - 1 - row, QColor(r, g, b, a));
    };

    // Planar formats choose their matrix by size and ignore colorStandard: 1280x720 is HD, 720x576
    // is not.
    const bool planarHd = w > 1279 || h > 576;
    const bool hd = colorStandard == 1;
    switch (format) {
    case YUV420P:
    case YV12:
    case YUV422P:
    case NV12: {
        const bool v420 = format != YUV422P;
        // At 64x36 in 4:2:0 the luma takes 2304 bytes and each 32x18 chroma plane 576, so the
        // second plane starts at 2880.
        const int cw = w / 2, ch = v420 ? h / 2 : h;
        unsigned char* Y = p;
        unsigned char* U = p + wh;
        unsigned char* V = p + wh + cw * ch;
        // YV12 stores V before U; swapping the pointers lets the loops below serve both orders.
        if (format == YV12)
            std::swap(U, V);
        for (int row = 0; row < h; ++row)
            for (int x = 0; x < w; ++x)
                Y[row * w + x] = (unsigned char)lumaAt(x, row);
        for (int cy = 0; cy < ch; ++cy)
            for (int cx = 0; cx < cw; ++cx) {
                if (format == NV12) {
                    // NV12 has a single chroma plane of interleaved U, V pairs, whose rows are w
                    // bytes long like the luma rows.
                    p[wh + cy * w + 2 * cx] = (unsigned char)uAt(cx, cy);
                    p[wh + cy * w + 2 * cx + 1] = (unsigned char)vAt(cx, cy);
                } else {
                    U[cy * cw + cx] = (unsigned char)uAt(cx, cy);
                    V[cy * cw + cx] = (unsigned char)vAt(cx, cy);
                }
            }
        for (int row = 0; row < h; ++row)
            for (int x = 0; x < w; ++x) {
                const int cx = x / 2, cy = v420 ? row / 2 : row;
                int rgb[3];
                // Chroma is not interpolated here: pixels 6 and 7 both use sample 3.
                yuvToRgb(lumaAt(x, row), uAt(cx, cy), vAt(cx, cy), format == NV12 ? hd : planarHd, rgb);
                put(x, row, rgb[0], rgb[1], rgb[2], 255);
            }
        break;
    }
    case UYVY:
    case YUYV:
    case UYVA:
        for (int row = 0; row < h; ++row)
            for (int cx = 0; cx < w / 2; ++cx) {
                unsigned char* q = p + row * w * 2 + cx * 4;
                const int y0 = lumaAt(2 * cx, row), y1 = lumaAt(2 * cx + 1, row);
                const int u = uAt(cx, row), v = vAt(cx, row);
                if (format == YUYV) {
                    q[0] = (unsigned char)y0, q[1] = (unsigned char)u, q[2] = (unsigned char)y1, q[3] = (unsigned char)v;
                } else {
                    q[0] = (unsigned char)u, q[1] = (unsigned char)y0, q[2] = (unsigned char)v, q[3] = (unsigned char)y1;
                }
                // The last pair of a row has no right neighbour and averages with itself.
                const int next = std::min(cx + 1, w / 2 - 1);
                for (int k = 0; k < 2; ++k) {
                    int rgb[3];
                    double cu = u, cv = v;
                    // With u=100 here and 137 in the next pair, the odd pixel gets 118.5. UYVA is
                    // left out: both its pixels keep the pair's own chroma.
                    if (k == 1 && format != UYVA) {
                        cu = (u + uAt(next, row)) / 2.0;
                        cv = (v + vAt(next, row)) / 2.0;
                    }
                    yuvToRgb(k ? y1 : y0, cu, cv, hd, rgb);
                    const int x = 2 * cx + k;
                    const int a = format == UYVA ? alphaAt(x, row) : 255;
                    // UYVA carries a separate alpha plane, one byte per pixel, after the 2 * wh
                    // bytes of packed samples.
                    if (format == UYVA)
                        p[2 * wh + row * w + x] = (unsigned char)a;
                    put(x, row, rgb[0], rgb[1], rgb[2], a);
                }
            }
        break;
    default: {
        // Packed RGB, opaque, in the system's byte orders.
        const int bpp = format == RGB24 ? 3 : 4;
        for (int row = 0; row < h; ++row)
            for (int x = 0; x < w; ++x) {
                // No matrix is involved, so the expected picture holds exactly the values written
                // to the bytes.
                const int r = (x * 23 + seed * 7) % 256, g = (row * 31 + seed) % 256, b = (x * 5 + row * 9) % 256;
                unsigned char* q = p + (row * w + x) * bpp;
                switch (format) {
                case ARGB:
                    q[0] = 255, q[1] = (unsigned char)r, q[2] = (unsigned char)g, q[3] = (unsigned char)b;
                    break;
                case RGBA:
                case RGBX:
                    q[0] = (unsigned char)r, q[1] = (unsigned char)g, q[2] = (unsigned char)b, q[3] = 255;
                    break;
                default: // RGB24 (B G R), RGB32, BGRA, BGRX (B G R A)
                    q[0] = (unsigned char)b, q[1] = (unsigned char)g, q[2] = (unsigned char)r;
                    if (bpp == 4)
                        q[3] = 255;
                    break;
                }
                put(x, row, r, g, b, 255);
            }
        break;
    }
    }
    return f;
}

} // namespace enginetest
