// A still layer laid over an NV12 picture on the CPU against the mix's road on the CPU: the
// picture to full-range RGB, the premultiplied layer blended over it in 8 bits, and the result
// packed to NV12 again (each chroma sample the mean of its block). For a table of layers (an
// opaque box, a translucent one, a soft edge, two boxes far apart, a whole-frame veil, nothing)
// every sample is within a code value of that road, nothing outside the layer's runs changes,
// the runs hold no more than the covered blocks' rows (with the short gaps between them), and
// the picture under the layer comes back exactly from what was saved.

#include "libkinetengine/gpu/CpuConvert.h"
#include "libkinetengine/gpu/LayerOverlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kW = 320;
constexpr int kH = 180;

using Bytes = std::vector<std::uint8_t>;

// The program as the direct road lays it: a 4:2:0 picture of gradients held to the RGB cube.
Bytes basePicture()
{
    Bytes planar(size_t(kW) * kH * 3 / 2);
    std::uint8_t* y = planar.data();
    std::uint8_t* u = y + kW * kH;
    std::uint8_t* v = u + kW * kH / 4;
    for (int row = 0; row < kH; ++row)
        for (int x = 0; x < kW; ++x)
            y[row * kW + x] = std::uint8_t(16 + (x * 219) / kW);
    for (int row = 0; row < kH / 2; ++row)
        for (int x = 0; x < kW / 2; ++x) {
            u[row * kW / 2 + x] = std::uint8_t(64 + (row * 128) / (kH / 2));
            v[row * kW / 2 + x] = std::uint8_t(192 - (x * 128) / (kW / 2));
        }
    Bytes nv12(size_t(kW) * kH * 3 / 2);
    CpuConvert::yuv420ToNv12({y, kW, u, v, kW / 2, 1}, kW, kH, CpuConvert::Matrix::Bt709, nv12.data());
    return nv12;
}

// A layer, R G B A premultiplied, top line first: colour(x, y) gives straight colour and alpha.
Bytes layerOf(const std::function<void(int, int, int&, int&, int&, int&)>& colour)
{
    Bytes rgba(size_t(kW) * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            int r = 0, g = 0, b = 0, a = 0;
            colour(x, y, r, g, b, a);
            std::uint8_t* p = rgba.data() + (size_t(y) * kW + x) * 4;
            p[0] = std::uint8_t((r * a + 127) / 255);
            p[1] = std::uint8_t((g * a + 127) / 255);
            p[2] = std::uint8_t((b * a + 127) / 255);
            p[3] = std::uint8_t(a);
        }
    return rgba;
}

// The mix's road: the picture to RGB, the layer blended over it as premultiplied colour, the
// result packed to NV12.
Bytes mixRoad(const Bytes& nv12, const Bytes& layer)
{
    Bytes rgba(size_t(kW) * kH * 4);
    const std::uint8_t* chroma = nv12.data() + kW * kH;
    CpuConvert::yuv420ToRgba({nv12.data(), kW, chroma, chroma + 1, kW, 2}, kW, kH, CpuConvert::Matrix::Bt709,
                             rgba.data(), kW * 4);
    Bytes bgra(rgba.size());
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const int a = layer[i + 3];
        auto over = [&](int src, int dst) { return std::min(255, src + (dst * (255 - a) + 127) / 255); };
        bgra[i + 0] = std::uint8_t(over(layer[i + 2], rgba[i + 2]));
        bgra[i + 1] = std::uint8_t(over(layer[i + 1], rgba[i + 1]));
        bgra[i + 2] = std::uint8_t(over(layer[i + 0], rgba[i + 0]));
        bgra[i + 3] = 255;
    }
    Bytes out(nv12.size());
    CpuConvert::bgraToNv12(bgra.data(), kW, kH, CpuConvert::Matrix::Bt709, out.data());
    return out;
}

bool inside(int x, int y, int left, int top, int w, int h) { return x >= left && x < left + w && y >= top && y < top + h; }

struct Case {
    const char* name;
    std::function<void(int, int, int&, int&, int&, int&)> colour;
    int coveredRows;   // rows of pixels the runs may span at most
    int coveredWidth;  // pixels of a row the runs may span at most
};

} // namespace

TEST(LayerOverlay, LaysTheLayerAsTheMixRoadWithinACodeValueAndTouchesNothingElse)
{
    const std::vector<Case> cases = {
        {"opaque box",
         [](int x, int y, int& r, int& g, int& b, int& a) {
             if (inside(x, y, 20, 10, 100, 40)) { r = 255; g = 0; b = 255; a = 255; }
         },
         40, 100},
        {"translucent lower third",
         [](int x, int y, int& r, int& g, int& b, int& a) {
             if (inside(x, y, 30, 130, 200, 30)) { r = 30; g = 60; b = 140; a = 216; }
         },
         30, 200},
        {"soft edge",
         [](int x, int y, int& r, int& g, int& b, int& a) {
             if (inside(x, y, 101, 61, 120, 51)) { r = 250; g = 250; b = 250; a = std::min(255, (x - 101) * 4); }
         },
         52, 122},
        {"two boxes far apart",
         [](int x, int y, int& r, int& g, int& b, int& a) {
             if (inside(x, y, 8, 8, 20, 20) || inside(x, y, 280, 8, 24, 20)) { r = 0; g = 255; b = 0; a = 153; }
         },
         20, 44},
        {"whole-frame veil",
         [](int, int, int& r, int& g, int& b, int& a) { r = 0; g = 0; b = 0; a = 77; },
         kH, kW},
        {"nothing", [](int, int, int&, int&, int&, int&) {}, 0, 0},
    };
    const Bytes base = basePicture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes layer = layerOf(c.colour);
        LayerOverlay overlay;
        ASSERT_TRUE(overlay.prepare(layer.data(), kW, kH, kW * 4, CpuConvert::Matrix::Bt709));
        EXPECT_LE(overlay.coveredPixels(), size_t(c.coveredRows) * size_t(c.coveredWidth));
        Bytes laid = base;
        overlay.composeOver(laid.data());
        const Bytes expected = mixRoad(base, layer);
        int worst = 0;
        std::string where;
        for (size_t i = 0; i < laid.size(); ++i) {
            const int d = std::abs(int(laid[i]) - int(expected[i]));
            if (d > worst) {
                worst = d;
                where = i < size_t(kW) * kH ? "luma at " + std::to_string(i % kW) + "," + std::to_string(i / kW)
                                             : "chroma at byte " + std::to_string(i - size_t(kW) * kH);
            }
        }
        EXPECT_LE(worst, 1) << "worst " << where;
        // Where the layer is transparent the picture is the one under it, to the code value.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                int r = 0, g = 0, b = 0, a = 0;
                c.colour(x, y, r, g, b, a);
                if (a == 0 && laid[size_t(y) * kW + x] != base[size_t(y) * kW + x]) {
                    ADD_FAILURE() << "luma changed at " << x << "," << y << " where the layer is transparent";
                    y = kH;
                    break;
                }
            }
        // The picture under it comes back as it was.
        std::vector<std::uint8_t> under;
        Bytes again = base;
        overlay.saveUnder(again.data(), under);
        overlay.composeOver(again.data());
        EXPECT_EQ(again, laid);
        overlay.restoreUnder(again.data(), under);
        EXPECT_EQ(again, base);
    }
}

TEST(LayerOverlay, BoundsHoldTheCoveredPartTopLineFirst)
{
    const Bytes layer = layerOf([](int x, int y, int& r, int& g, int& b, int& a) {
        if (inside(x, y, 41, 151, 30, 9)) { r = 255; g = 255; b = 255; a = 255; }
    });
    LayerOverlay overlay;
    ASSERT_TRUE(overlay.prepare(layer.data(), kW, kH, kW * 4, CpuConvert::Matrix::Bt709));
    const LayerOverlay::Bounds b = overlay.bounds();
    // Whole 2x2 blocks: from the even pixel before the box to the block holding its last one.
    EXPECT_EQ(b.x, 40);
    EXPECT_EQ(b.y, 150);
    EXPECT_EQ(b.width, 32);
    EXPECT_EQ(b.height, 10);
    LayerOverlay empty;
    ASSERT_TRUE(empty.prepare(layerOf([](int, int, int&, int&, int&, int&) {}).data(), kW, kH, kW * 4,
                              CpuConvert::Matrix::Bt709));
    EXPECT_EQ(empty.coveredPixels(), 0u);
    EXPECT_EQ(empty.bounds().width, 0);
    EXPECT_FALSE(overlay.prepare(layer.data(), kW - 1, kH, kW * 4, CpuConvert::Matrix::Bt709)) << "an odd width";
}
