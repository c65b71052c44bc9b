#pragma once
// Pictures and read-back measures for the blur, stylize and noise tests.

#include "libeffect/core/LibEffect.h"
#include "libeffect/model/BaseEffect.h"
#include "libeffect/tests/EffectTestSupport.h"
#include "testsupport/ImageCompare.h"

#include <QImage>
#include <QMatrix4x4>
#include <QRect>
#include <cmath>
#include <functional>
#include <memory>

namespace fxframes {

constexpr int W = 128;
constexpr int H = 72;

// A GL test with an initialised W x H library, made before each test and gone after it.
class LibraryTest : public tqtest::GLTest {
protected:
    void SetUp() override
    {
        tqtest::GLTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        lib = effecttest::makeLibrary(W, H, 0);
        ASSERT_TRUE(lib);
    }
    void TearDown() override
    {
        lib.reset();
        tqtest::GLTest::TearDown();
    }
    std::unique_ptr<LibEffect> lib;
};

inline QImage solid(int r, int g, int b, int a = 255, int w = W, int h = H)
{
    QImage img(w, h, QImage::Format_RGBA8888_Premultiplied);
    img.fill(QColor(r, g, b, a).rgba());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uchar* p = img.scanLine(y) + 4 * x;
            p[0] = uchar(r);
            p[1] = uchar(g);
            p[2] = uchar(b);
            p[3] = uchar(a);
        }
    return img;
}

// Opaque black and white squares of cell pixels.
inline QImage checkerboard(int cell = 4, int w = W, int h = H)
{
    QImage img = solid(0, 0, 0, 255, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (((x / cell) + (y / cell)) % 2) {
                uchar* p = img.scanLine(y) + 4 * x;
                p[0] = p[1] = p[2] = 255;
            }
    return img;
}

// Opaque vertical stripes of width pixels.
inline QImage stripes(int width = 4, int w = W, int h = H)
{
    QImage img = solid(0, 0, 0, 255, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x / width) % 2) {
                uchar* p = img.scanLine(y) + 4 * x;
                p[0] = p[1] = p[2] = 255;
            }
    return img;
}

// An opaque picture with smooth, distinct values in every channel.
inline QImage gradient(int w = W, int h = H)
{
    QImage img = solid(0, 0, 0, 255, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uchar* p = img.scanLine(y) + 4 * x;
            p[0] = uchar(20 + (200 * x) / (w - 1));
            p[1] = uchar(30 + (180 * y) / (h - 1));
            p[2] = uchar(60 + (x + 2 * y) % 120);
        }
    return img;
}

inline const uchar* px(const QImage& img, int x, int y)
{
    return img.constScanLine(y) + 4 * x;
}

// Mean and standard deviation of one channel over a region.
struct Stats {
    double mean = 0.0;
    double deviation = 0.0;
};

inline Stats stats(const QImage& img, const QRect& region, int channel = 0)
{
    double sum = 0.0, sq = 0.0;
    int n = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const double v = px(img, x, y)[channel];
            sum += v;
            sq += v * v;
            ++n;
        }
    Stats s;
    s.mean = sum / n;
    s.deviation = std::sqrt(qMax(0.0, sq / n - s.mean * s.mean));
    return s;
}

// The bounding box of the pixels whose alpha exceeds level.
inline QRect alphaBox(const QImage& img, int level = 128)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (px(img, x, y)[3] > level)
                box |= QRect(x, y, 1, 1);
    return box;
}

inline QMatrix4x4 matrixFor(int w, int h)
{
    QMatrix4x4 m;
    m.scale(2.0f / w, -2.0f / h, 1.0f);
    m.translate(-w / 2.0f, -h / 2.0f);
    return m;
}

// A model of the effect's own definition with some values changed.
inline EffectModel modelOf(const BaseEffect& effect, std::function<void(QList<EffectValue>&)> change = {})
{
    EffectModel m(effect.categoryName(), effect.effectName());
    QList<EffectValue> values = effect.values();
    if (change)
        change(values);
    m.setValues(values);
    return m;
}

// Draws effect from a source holding picture into a cleared target of the same size and reads
// the target back.
inline QImage run(BaseEffect& effect, const QImage& picture, const EffectModel& model,
                  const QRect& rect = QRect(0, 0, W, H), float time = 0.0f, float progress = 0.0f)
{
    auto source = effecttest::makeFbo(picture.width(), picture.height());
    auto target = effecttest::makeFbo(picture.width(), picture.height());
    effecttest::fillFbo(source.get(), picture);
    effecttest::clearFbo(target.get(), 0, 0, 0, 0);
    effecttest::bindForDraw(target.get());
    effect.render(target.get(), source.get(), nullptr, rect, matrixFor(picture.width(), picture.height()), model,
                  time, progress);
    QGLFramebufferObject::bindDefault();
    return tqtest::readFramebuffer(target.get());
}

} // namespace fxframes
