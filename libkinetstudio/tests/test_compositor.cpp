// The GPU layer compositor on a 64 x 36 canvas with an 8-pixel margin: every blending mode
// against a CPU model of the blend (Add and LinearDodge the painter's sum, whichever pass draws
// them), the composite of a layer that needs no pass equal to Qt's own painting, the drop
// shadow's offset and its cached image, the extrude's copies and its bounded depth, masks and
// inverted masks against a CPU mask, the feather's reach, an Effect object's filter applied to
// its layer, and the frame's progress. Fixtures are pictures whose quadrants and gradients show
// orientation.

#include "SceneFileSupport.h"
#include "StudioTestCanvas.h"
#include "libcommon/image/ImageOps.h"
#include "libkinetstudio/compositor/GraphicsEffectSlim.h"
#include "libkinetstudio/editors/EffectEditor.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"

#include "libcommon/gl/GLWrappers.h"
#include "libeffect/core/LibEffect.h"
#include "libeffect/model/BaseEffect.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "testsupport/GLTestContext.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

using namespace KStudio;
using StudioTest::Doc;

namespace {

constexpr int kW = 64;
constexpr int kH = 36;
constexpr int kPad = 8;

// Background: two horizontal gradients, different above and below the middle (opaque).
const char* const kBackground =
    "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='36' viewBox='0 0 64 36'>"
    "<defs><linearGradient id='a' x1='0' x2='1' y1='0' y2='0'><stop offset='0' stop-color='#0a1ec8'/>"
    "<stop offset='1' stop-color='#f0dc14'/></linearGradient>"
    "<linearGradient id='b' x1='0' x2='1' y1='0' y2='0'><stop offset='0' stop-color='#c82828'/>"
    "<stop offset='1' stop-color='#1ec8c8'/></linearGradient></defs>"
    "<rect x='0' y='0' width='64' height='18' fill='url(#a)'/>"
    "<rect x='0' y='18' width='64' height='18' fill='url(#b)'/></svg>";

// Foreground: four quadrants, two of them partly transparent (red top left, yellow bottom right).
const char* const kQuadrants =
    "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='18' viewBox='0 0 32 18'>"
    "<rect x='0' y='0' width='16' height='9' fill='#ff0000' fill-opacity='0.8'/>"
    "<rect x='16' y='0' width='16' height='9' fill='#28c85a'/>"
    "<rect x='0' y='9' width='16' height='9' fill='#1e3cdc'/>"
    "<rect x='16' y='9' width='16' height='9' fill='#fadc28' fill-opacity='0.5'/></svg>";

// A mask: opaque on its left three quarters, fading to the right, clear at the right edge.
const char* const kMask =
    "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='18' viewBox='0 0 32 18'>"
    "<defs><linearGradient id='m' x1='0' x2='1' y1='0' y2='0'><stop offset='0' stop-color='#ffffff'/>"
    "<stop offset='1' stop-color='#ffffff' stop-opacity='0.2'/></linearGradient></defs>"
    "<rect x='0' y='0' width='24' height='12' fill='url(#m)'/></svg>";

struct Px {
    double r, g, b, a; // premultiplied, 0..1
};

Px px(const QImage& image, int x, int y)
{
    const QRgb c = image.pixel(x, y);
    return {qRed(c) / 255.0, qGreen(c) / 255.0, qBlue(c) / 255.0, qAlpha(c) / 255.0};
}

// The blend's CPU model: colours un-premultiplied, the mode per channel (or on the whole
// colour), mixed over the plain layer by the backdrop's coverage, times the layer's coverage.
double channel(int mode, double b, double s)
{
    auto vivid = [](double b, double s) {
        if (s < 0.5) {
            const double x = 2 * s;
            return x == 0 ? 0.0 : std::max(1 - (1 - b) / x, 0.0);
        }
        const double x = 2 * (s - 0.5);
        return x == 1 ? 1.0 : std::min(b / (1 - x), 1.0);
    };
    switch (mode) {
    case 0: return s;
    case 1: return std::min(b, s);
    case 2: return b * s;
    case 3: return std::clamp(1 - (1 - b) / std::max(1.0 / 256, s), 0.0, 1.0);
    case 4: return std::max(b + s - 1, 0.0);
    case 6: case 10: return std::min(b + s, 1.0);
    case 7: return std::max(b, s);
    case 8: return 1 - (1 - b) * (1 - s);
    case 9: return s == 1 ? 1.0 : std::min(b / (1 - s), 1.0);
    case 12: return b < 0.5 ? 2 * b * s : 1 - 2 * (1 - b) * (1 - s);
    case 13: return s < 0.5 ? 2 * b * s + b * b * (1 - 2 * s) : std::sqrt(b) * (2 * s - 1) + 2 * b * (1 - s);
    case 14: return s < 0.5 ? 2 * s * b : 1 - 2 * (1 - s) * (1 - b);
    case 15: return s < 0.5 ? std::max(b + 2 * s - 1, 0.0) : std::min(b + 2 * (s - 0.5), 1.0);
    case 16: return vivid(b, s);
    case 17: return s < 0.5 ? std::min(2 * s, b) : std::max(2 * (s - 0.5), b);
    case 18: return vivid(b, s) < 0.5 ? 0.0 : 1.0;
    case 19: return std::abs(b - s);
    case 20: return b + s - 2 * b * s;
    case 21: return 1 - std::abs(1 - b - s);
    case 22: return std::max(b - s, 0.0);
    case 23: return std::clamp(b / std::max(s, 1.0 / 256), 0.0, 1.0);
    default: return 0;
    }
}

struct V3 {
    double r, g, b;
};
double lum(V3 c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; }
double maxOf(V3 c) { return std::max({c.r, c.g, c.b}); }
double minOf(V3 c) { return std::min({c.r, c.g, c.b}); }
V3 clipColor(V3 c)
{
    const double l = lum(c), n = minOf(c), x = maxOf(c);
    auto f = [&](double v) {
        if (n < 0) v = l + (v - l) * l / (l - n);
        return v;
    };
    c = {f(c.r), f(c.g), f(c.b)};
    auto h = [&](double v) {
        if (x > 1) v = l + (v - l) * (1 - l) / (x - l);
        return v;
    };
    return {h(c.r), h(c.g), h(c.b)};
}
V3 setLum(V3 c, double l)
{
    const double d = l - lum(c);
    return clipColor({c.r + d, c.g + d, c.b + d});
}
V3 setSat(V3 c, double s)
{
    const double hi = maxOf(c), lo = minOf(c);
    if (hi > lo)
        return {(c.r - lo) * s / (hi - lo), (c.g - lo) * s / (hi - lo), (c.b - lo) * s / (hi - lo)};
    return {0, 0, 0};
}

// Foreground F over the opaque background B with the mode, as the composite lands on the canvas.
Px blendModel(int mode, Px B, Px F)
{
    const V3 base{B.r / std::max(1.0 / 256, B.a), B.g / std::max(1.0 / 256, B.a), B.b / std::max(1.0 / 256, B.a)};
    const V3 top{F.r / std::max(1.0 / 256, F.a), F.g / std::max(1.0 / 256, F.a), F.b / std::max(1.0 / 256, F.a)};
    const double a = std::max(F.a, B.a * F.a);
    V3 result;
    if (mode == 5)
        result = lum(base) > lum(top) ? top : base;
    else if (mode == 11)
        result = lum(base) > lum(top) ? base : top;
    else if (mode == 24 || mode == 25) {
        const V3 t = mode == 24 ? setLum(setSat(top, maxOf(base) - minOf(base)), lum(base))
                                : setLum(setSat(base, maxOf(top) - minOf(top)), lum(base));
        result = {base.r * (1 - F.a) + t.r * F.a, base.g * (1 - F.a) + t.g * F.a, base.b * (1 - F.a) + t.b * F.a};
    } else
        result = {channel(mode, base.r, top.r), channel(mode, base.g, top.g), channel(mode, base.b, top.b)};
    auto mix = [&](double t, double r) { return (t + (r - t) * B.a) * a; };
    const Px S{mix(top.r, result.r), mix(top.g, result.g), mix(top.b, result.b), a};
    return {S.r + B.r * (1 - S.a), S.g + B.g * (1 - S.a), S.b + B.b * (1 - S.a), S.a + B.a * (1 - S.a)};
}

// What lands on the canvas for a layer in the mode: Add and LinearDodge add it (colours and
// coverage summed, clamped); every other mode is the blend.
Px layerModel(int mode, Px B, Px F)
{
    if (mode == 6 || mode == 10)
        return {std::min(1.0, B.r + F.r), std::min(1.0, B.g + F.g), std::min(1.0, B.b + F.b), std::min(1.0, B.a + F.a)};
    return blendModel(mode, B, F);
}

class Compositor : public tqtest::GLTest {
protected:
    void SetUp() override
    {
        tqtest::GLTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        effects = std::make_unique<LibEffect>();
        ASSERT_TRUE(effects->initialize(QSize(kW, kH), kPad));
        textures = std::make_unique<TextureManager>(4);
        ASSERT_TRUE(textures->initialize(kW, kH));
        d = std::make_unique<Doc>(library);
        d->newScene();
        dir = tqtest::scratchDir();
        GLFramebufferObjectFormat format;
        format.setAttachment(QGLFramebufferObject::CombinedDepthStencil);
        format.setSamples(4);
        format.setInternalTextureFormat(GL_RGBA8);
        canvasFbo = std::make_unique<GLFramebufferObject>(QSize(kW, kH), format);
        resolved = std::make_unique<GLFramebufferObject>(QSize(kW, kH), QGLFramebufferObject::NoAttachment,
                                                         GL_TEXTURE_2D, GL_RGBA8);
    }
    void TearDown() override
    {
        canvasFbo.reset();
        resolved.reset();
        d.reset();
        textures.reset();
        effects.reset();
        tqtest::GLTest::TearDown();
    }

    NodeEditor* picture(const char* text, const QString& name, BaseEditor* parent, QPointF at)
    {
        const QString path = dir->filePath(name + ".svg");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
        file.close();
        QMap<QString, PropertyValue> map;
        map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        map.insert("mediaPath", PropertyValue{PT_STRING, path, QString()});
        map.insert("zindex", PropertyValue{PT_INT, ++z, QString()});
        auto* made = dynamic_cast<NodeEditor*>(d->doc->createEditorObject(parent ? parent : d->scene, "Svg", map,
                                                                          false, true, true));
        EXPECT_TRUE(made);
        if (!made)
            return nullptr;
        made->setPosition(at);
        made->setDisplayType(true);
        serve(made);
        return made;
    }
    NodeEditor* group(BaseEditor* parent)
    {
        auto* made = dynamic_cast<NodeEditor*>(d->create("Group", parent ? parent : d->scene, "G"));
        serve(made);
        return made;
    }
    void serve(BaseEditor* object)
    {
        if (auto* slim = object ? dynamic_cast<GraphicsEffectSlim*>(object->graphicsEffect()) : nullptr)
            slim->setServices(effects.get(), textures.get());
    }
    // The scene painted into the canvas frame-buffer through the GL paint engine, read back.
    QImage frame()
    {
        canvasFbo->bind();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        canvasFbo->release();
        {
            QPainter painter(canvasFbo.get());
            d->scene->graphicsScene()->render(&painter, QRectF(0, 0, kW, kH), QRectF(0, 0, kW, kH),
                                              Qt::IgnoreAspectRatio);
        }
        QGLFramebufferObject::blitFramebuffer(resolved.get(), QRect(0, 0, kW, kH), canvasFbo.get(),
                                              QRect(0, 0, kW, kH), GL_COLOR_BUFFER_BIT, GL_NEAREST);
        expectNoGLError("frame");
        return ImageOps::converted(resolved->toImage(), QImage::Format_ARGB32_Premultiplied);
    }
    // Qt's own painting of the scene (the compositor left out).
    QImage plainFrame()
    {
        d->scene->setEnableEffect(false);
        QImage image = frame();
        d->scene->setEnableEffect(true);
        return image;
    }
    // Qt's own painting of the scene without top, and of top without below.
    std::pair<QImage, QImage> belowAndAlone(NodeEditor* below, NodeEditor* top)
    {
        top->setVisible(false);
        std::pair<QImage, QImage> pictures;
        pictures.first = plainFrame();
        top->setVisible(true);
        below->setVisible(false);
        pictures.second = plainFrame();
        below->setVisible(true);
        return pictures;
    }
    static int maxDifference(const QImage& a, const QImage& b)
    {
        int worst = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                  std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            }
        return worst;
    }

    LibKinetStudio library;
    StudioTest::Canvas canvas{kW, kH};
    std::unique_ptr<LibEffect> effects;
    std::unique_ptr<TextureManager> textures;
    std::unique_ptr<Doc> d;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<GLFramebufferObject> canvasFbo;
    std::unique_ptr<GLFramebufferObject> resolved;
    int z = 0;
};

} // namespace

TEST_F(Compositor, EveryBlendingModeMatchesTheCpuModelOfTheBlend)
{
    NodeEditor* back = picture(kBackground, "back", nullptr, QPointF(kW / 2, kH / 2));
    NodeEditor* layer = picture(kQuadrants, "layer", nullptr, QPointF(kW / 2 - 3, kH / 2 + 2));
    ASSERT_TRUE(back && layer);
    const auto [below, alone] = belowAndAlone(back, layer);
    // The pictures show orientation: red top left of the layer, blue bottom left.
    EXPECT_GT(qRed(alone.pixel(kW / 2 - 3 - 12, kH / 2 + 2 - 6)), 150);
    EXPECT_GT(qBlue(alone.pixel(kW / 2 - 3 - 12, kH / 2 + 2 + 6)), 150);
    for (int mode = 0; mode <= 25; ++mode) {
        SCOPED_TRACE(mode);
        layer->setBlendingMode(mode);
        const QImage got = frame();
        int worst = 0;
        QPoint where;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const Px want = layerModel(mode, px(below, x, y), px(alone, x, y));
                const Px have = px(got, x, y);
                const int diff = int(std::lround(255 * std::max({std::abs(want.r - have.r), std::abs(want.g - have.g),
                                                                std::abs(want.b - have.b), std::abs(want.a - have.a)})));
                if (diff > worst) {
                    worst = diff;
                    where = QPoint(x, y);
                }
            }
        const Px w = layerModel(mode, px(below, where.x(), where.y()), px(alone, where.x(), where.y()));
        const Px h = px(got, where.x(), where.y());
        const Px b = px(below, where.x(), where.y());
        const Px f = px(alone, where.x(), where.y());
        EXPECT_LE(worst, 2) << "at " << where.x() << "," << where.y() << " want " << w.r * 255 << " " << w.g * 255
                            << " " << w.b * 255 << " " << w.a * 255 << " have " << h.r * 255 << " " << h.g * 255
                            << " " << h.b * 255 << " " << h.a * 255 << " B " << b.r * 255 << " " << b.g * 255 << " "
                            << b.b * 255 << " F " << f.r * 255 << " " << f.g * 255 << " " << f.b * 255 << " "
                            << f.a * 255;
    }
}

// A group drawn with a blending mode composites its children into its own frame-buffer (the
// target of its passes and their accumulation at once) and blends that once over the canvas.
TEST_F(Compositor, AGroupWithABlendingModeIsBlendedOnceOverTheCanvas)
{
    NodeEditor* back = picture(kBackground, "back", nullptr, QPointF(kW / 2, kH / 2));
    NodeEditor* g = group(nullptr);
    NodeEditor* inner = picture(kQuadrants, "inner", g, QPointF(kW / 2 + 4, kH / 2 - 3));
    ASSERT_TRUE(back && g && inner);
    const auto [below, alone] = belowAndAlone(back, g);
    for (const int mode : {2, 12, 19}) {
        SCOPED_TRACE(mode);
        g->setBlendingMode(mode);
        const QImage got = frame();
        int worst = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const Px want = blendModel(mode, px(below, x, y), px(alone, x, y));
                const Px have = px(got, x, y);
                worst = std::max(worst, int(std::lround(255 * std::max({std::abs(want.r - have.r),
                                                                        std::abs(want.g - have.g),
                                                                        std::abs(want.b - have.b),
                                                                        std::abs(want.a - have.a)}))));
            }
        EXPECT_LE(worst, 2);
    }
}

TEST_F(Compositor, ALayerThatNeedsNoPassLooksAsQtPaintsIt)
{
    picture(kBackground, "back", nullptr, QPointF(kW / 2, kH / 2));
    NodeEditor* layer = picture(kQuadrants, "layer", nullptr, QPointF(kW / 2 + 5, kH / 2 - 4));
    ASSERT_TRUE(layer);
    const QImage plain = plainFrame();
    // A feather on a kind that is not softened takes the GPU path and changes nothing: the
    // margin, the flip and the final viewport all line up with Qt's own painting.
    layer->setFeather(6);
    // Graphics whose copies go through an intermediate frame-buffer give the same picture.
    for (const int vendor : {int(TextureManager::VendorOther), int(TextureManager::VendorAmd)}) {
        SCOPED_TRACE(vendor);
        textures->setVendorClass(vendor);
        EXPECT_LE(maxDifference(plain, frame()), 1);
    }
    textures->setVendorClass(TextureManager::VendorOther);
    // Inside a group drawn with a blending mode the same holds for normal content.
    NodeEditor* g = group(nullptr);
    NodeEditor* inner = picture(kQuadrants, "inner", g, QPointF(10, 8));
    ASSERT_TRUE(g && inner);
    layer->setVisible(false);
    const QImage groupPlain = plainFrame();
    g->setBlendingMode(0);
    inner->setFeather(3);
    EXPECT_LE(maxDifference(groupPlain, frame()), 1);
}

TEST_F(Compositor, TheDefaultDropShadowFallsSevenPixelsRightAndDownAndIsKeptForAStillScene)
{
    library.setInternalMode(true);
    NodeEditor* layer = picture(kQuadrants, "layer", nullptr, QPointF(kW / 2 - 6, kH / 2 - 4));
    ASSERT_TRUE(layer);
    LayerEffect effect;
    effect.type = LayerEffect::DropShadow;
    layer->setLayerEffect(effect);
    layer->setNeedUpdateCache(true);
    const QImage first = frame();
    GLFramebufferObject* shadow = layer->effectFbo();
    ASSERT_TRUE(shadow);
    // The content covers the picture's rectangle in margin coordinates.
    const QRect content = layer->sceneTransform().mapRect(layer->boundingRect()).toAlignedRect().translated(kPad, kPad);
    EXPECT_EQ(layer->effectRect(), content.adjusted(-10, -10, 10, 10).translated(7, 7));
    const QImage image = shadow->toImage();
    double sx = 0, sy = 0, sw = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double a = qAlpha(image.pixel(x, y));
            sx += a * x;
            sy += a * y;
            sw += a;
        }
    ASSERT_GT(sw, 0);
    const QPointF centroid(sx / sw + layer->effectRect().x(), sy / sw + layer->effectRect().y());
    const QPointF centre = QRectF(content).center();
    EXPECT_NEAR(centroid.x() - centre.x(), 7, 1.5);
    EXPECT_NEAR(centroid.y() - centre.y(), 7, 1.5);
    // Unchanged, the next frame comes from the kept image.
    EXPECT_FALSE(layer->isNeedUpdateCache());
    EXPECT_LE(maxDifference(first, frame()), 1);
    // Outside the canvas the shadow shows below and to the right of the content only.
    EXPECT_GT(qAlpha(first.pixel(content.right() - kPad + 5, content.bottom() - kPad + 5)), 0);
    EXPECT_EQ(qAlpha(first.pixel(content.left() - kPad - 2, content.top() - kPad - 2)), 0);
}

// A group's layer effect works on what its children composite to: the same picture as the
// effect on the group's only layer, and the layer itself still shows; so in a group inside a
// group.
TEST_F(Compositor, AGroupsLayerEffectLooksAsTheSameEffectOnItsOnlyLayer)
{
    picture(kBackground, "back", nullptr, QPointF(kW / 2, kH / 2));
    NodeEditor* outer = group(nullptr);
    NodeEditor* g = group(outer);
    NodeEditor* inner = picture(kQuadrants, "inner", g, QPointF(kW / 2 - 6, kH / 2 - 5));
    ASSERT_TRUE(outer && g && inner);
    const QImage plain = plainFrame();
    struct Case {
        const char* name;
        int type;
    };
    for (const Case& c : {Case{"drop shadow", LayerEffect::DropShadow}, Case{"outer glow", LayerEffect::OuterGlow},
                          Case{"extrude", LayerEffect::Extrusion3D}}) {
        SCOPED_TRACE(c.name);
        LayerEffect effect;
        effect.type = c.type;
        if (c.type == LayerEffect::Extrusion3D)
            effect.extrusion.distance = 6;
        LayerEffect none;
        for (NodeEditor* holder : {g, outer}) {
            SCOPED_TRACE(holder == g ? "inner group" : "outer group");
            inner->setLayerEffect(effect);
            holder->setLayerEffect(none);
            const QImage onLayer = frame();
            EXPECT_GT(maxDifference(plain, onLayer), 20) << "the effect shows";
            inner->setLayerEffect(none);
            holder->setLayerEffect(effect);
            const QImage onGroup = frame();
            EXPECT_LE(maxDifference(onLayer, onGroup), 2);
            // The layer's opaque quadrant (top right) is as Qt paints it.
            const QPoint middle = inner->sceneTransform().mapRect(inner->boundingRect()).center().toPoint();
            EXPECT_EQ(onGroup.pixel(middle.x() + 4, middle.y() - 3), plain.pixel(middle.x() + 4, middle.y() - 3));
            holder->setLayerEffect(none);
        }
    }
}

TEST_F(Compositor, AnExtrudeOfDepthTenDrawsNineCopiesAndADeepOneIsBounded)
{
    NodeEditor* layer = picture(kQuadrants, "layer", nullptr, QPointF(20, kH / 2));
    ASSERT_TRUE(layer);
    const QRect content = layer->sceneTransform().mapRect(layer->boundingRect()).toAlignedRect();
    LayerEffect effect;
    effect.type = LayerEffect::Extrusion3D;
    effect.extrusion.color = QColor(255, 0, 255);
    effect.extrusion.angle = 90; // straight to the right: copies at 9, 8, ... 1 pixels
    const int row = content.top() + 4; // the green and red quadrants' row
    struct Case {
        double depth;
        int reach; // columns right of the content that the copies fill
    };
    for (const Case c : {Case{10, 9}, Case{1, 0}, Case{0, 0}}) {
        SCOPED_TRACE(c.depth);
        effect.extrusion.distance = c.depth;
        layer->setLayerEffect(effect);
        const QImage got = frame();
        for (int dx = 1; dx <= c.reach; ++dx)
            EXPECT_GT(qAlpha(got.pixel(content.right() + dx, row)), 200) << dx;
        EXPECT_EQ(qAlpha(got.pixel(content.right() + c.reach + 1, row)), 0);
        // The content itself stays on top, the red quadrant at its top left.
        EXPECT_GT(qRed(got.pixel(content.left() + 3, row)), 150);
        EXPECT_LT(qGreen(got.pixel(content.left() + 3, row)), 60);
    }
    // A depth from a file far beyond what a frame can draw is cut to a bounded one.
    effect.extrusion.distance = 1e9;
    layer->setLayerEffect(effect);
    const QImage deep = frame();
    EXPECT_GT(qAlpha(deep.pixel(kW - 1, row)), 200);
}

TEST_F(Compositor, MasksKeepOrRemoveWhatTheMaskCovers)
{
    NodeEditor* g = group(nullptr);
    NodeEditor* content = picture(kQuadrants, "content", g, QPointF(kW / 2, kH / 2));
    NodeEditor* cut = picture(kMask, "mask", g, QPointF(kW / 2 + 2, kH / 2 + 1));
    ASSERT_TRUE(g && content && cut);
    cut->setVisible(false);
    const QImage picture = plainFrame();
    cut->setVisible(true);
    content->setVisible(false);
    const QImage maskImage = plainFrame();
    content->setVisible(true);
    cut->setMasked(true);
    cut->setAlphaMasked(true);
    for (const bool invert : {false, true}) {
        SCOPED_TRACE(invert);
        cut->setInvertMasked(invert);
        const QImage got = frame();
        int worst = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const double m = px(maskImage, x, y).a;
                const double keep = invert ? 1 - m : m;
                const Px c = px(picture, x, y);
                const Px h = px(got, x, y);
                const double diff = std::max({std::abs(c.r * keep - h.r), std::abs(c.g * keep - h.g),
                                              std::abs(c.b * keep - h.b), std::abs(c.a * keep - h.a)});
                worst = std::max(worst, int(std::lround(diff * 255)));
            }
        EXPECT_LE(worst, 2);
    }
}

TEST_F(Compositor, AFeatherSoftensShapesWithinItsWholePixelsAndCopiesOtherKinds)
{
    QMap<QString, PropertyValue> map;
    map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
    auto* shape = dynamic_cast<ShapeEditor*>(d->doc->createEditorObject(d->scene, "Shape", map, false, true, true));
    NodeEditor* svgLayer = picture(kQuadrants, "layer", nullptr, QPointF(kW / 2, kH / 2));
    NodeEditor* g = group(nullptr);
    ASSERT_TRUE(shape && svgLayer && g);
    GraphicsEffectSlim slim;
    slim.setServices(effects.get(), textures.get());
    const QSize padded(kW + 2 * kPad, kH + 2 * kPad);
    GLFramebufferObject source(padded, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
    GLFramebufferObject target(padded, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
    // An opaque block, padded pixels 36..43 x 22..29 (rows counted from the top).
    const QRect block(36, 22, 8, 8);
    slim.clearFbo(&source);
    source.bind();
    glEnable(GL_SCISSOR_TEST);
    glScissor(block.x(), padded.height() - 1 - block.bottom(), block.width(), block.height());
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    source.release();
    const QMatrix4x4 matrix = LibEffect::pixelMatrix(padded.width(), padded.height());
    struct Case {
        BaseLayer* layer;
        double feather;
        int grows;
    };
    for (const Case c : {Case{shape, 12.7, 12}, Case{shape, 300, 64}, Case{svgLayer, 12.7, 0}, Case{g, 5, 0},
                         Case{shape, 0, 0}}) {
        SCOPED_TRACE(c.feather);
        c.layer->setFeather(c.feather);
        const QRect r = slim.feather(c.layer, &target, &source, matrix, block);
        EXPECT_EQ(r, block.adjusted(-c.grows, -c.grows, c.grows, c.grows));
        const QImage got = target.toImage();
        if (c.grows == 12) {
            // Soft beyond the edge, nothing past the whole pixels of the radius.
            EXPECT_GT(qAlpha(got.pixel(block.right() + 4, block.center().y())), 0);
            EXPECT_EQ(qAlpha(got.pixel(block.right() + 13, block.center().y())), 0);
            EXPECT_LT(qAlpha(got.pixel(block.right(), block.center().y())), 255);
        } else if (c.grows == 0) {
            EXPECT_EQ(qAlpha(got.pixel(block.x(), block.y())), 255);
            EXPECT_EQ(qAlpha(got.pixel(block.right() + 1, block.y())), 0);
        }
    }
    expectNoGLError("feather");
}

// An Effect object under a layer filters that layer alone, within its frame range: an invert of
// the quadrants (the library's formula on the premultiplied texel) laid over the untouched
// background.
TEST_F(Compositor, AnEffectObjectFiltersItsLayerWithinItsFrameRange)
{
    NodeEditor* back = picture(kBackground, "back", nullptr, QPointF(kW / 2, kH / 2));
    NodeEditor* layer = picture(kQuadrants, "layer", nullptr, QPointF(kW / 2 - 5, kH / 2 + 3));
    ASSERT_TRUE(back && layer);
    const auto [below, alone] = belowAndAlone(back, layer);
    const QImage plain = plainFrame();

    BaseEffect* invert = effects->findEffect(QStringLiteral("Invert"));
    ASSERT_TRUE(invert);
    const EffectModel model = *invert;
    QMap<QString, PropertyValue> map;
    map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
    map.insert("effect", PropertyValue{PT_EFFECT, QVariant::fromValue(model), QString()});
    auto* fx = dynamic_cast<EffectEditor*>(d->doc->createEditorObject(layer, "Effect", map, false, true, true));
    ASSERT_TRUE(fx);
    ASSERT_EQ(fx->parentEditor(), layer);
    EXPECT_EQ(fx->effect().effectName(), QStringLiteral("Invert"));
    fx->setStartFrame(0);
    fx->setEndFrame(10);

    const QImage got = frame();
    int worst = 0;
    QPoint where;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Px c = px(alone, x, y);
            const Px s{(1 - c.r) * c.a, (1 - c.g) * c.a, (1 - c.b) * c.a, c.a};
            const Px b = px(below, x, y);
            const Px want{s.r + b.r * (1 - s.a), s.g + b.g * (1 - s.a), s.b + b.b * (1 - s.a), s.a + b.a * (1 - s.a)};
            const Px have = px(got, x, y);
            const int diff = int(std::lround(255 * std::max({std::abs(want.r - have.r), std::abs(want.g - have.g),
                                                            std::abs(want.b - have.b), std::abs(want.a - have.a)})));
            if (diff > worst) {
                worst = diff;
                where = QPoint(x, y);
            }
        }
    EXPECT_LE(worst, 2) << "at " << where.x() << "," << where.y();
    // Upright: the green quadrant at the top right turns magenta, the blue one at the bottom left yellow.
    const QPoint topRight(kW / 2 - 5 + 8, kH / 2 + 3 - 5), bottomLeft(kW / 2 - 5 - 8, kH / 2 + 3 + 5);
    EXPECT_GT(qRed(got.pixel(topRight)), 150);
    EXPECT_LT(qGreen(got.pixel(topRight)), 100);
    EXPECT_GT(qGreen(got.pixel(bottomLeft)), 150);
    EXPECT_LT(qBlue(got.pixel(bottomLeft)), 100);

    // Outside its frame range, or hidden, the effect leaves the layer as Qt paints it.
    fx->setStartFrame(5);
    EXPECT_LE(maxDifference(plain, frame()), 1);
    fx->setStartFrame(0);
    fx->setVisible(false);
    EXPECT_LE(maxDifference(plain, frame()), 1);
    expectNoGLError("effect");
}

// A layer blended with Add (or LinearDodge, the same mode) is added to what lies below it,
// colours and coverage summed and clamped, whichever pass draws it: the painter's plus
// composition when it needs no other pass, the compositor when it also carries an effect that
// changes no pixel (a blur of radius 0) or a feather on a kind the feather does not soften, or
// when a group of its own passes it through. Over an opaque backdrop and over a half-covered one
// (nothing at all at the right), the same pixels.
TEST_F(Compositor, AnAddedLayerIsTheSameSumWhicheverPassDrawsIt)
{
    // Half-covering: the background's gradients at half coverage over the left three quarters.
    const char* const halfBackdrop =
        "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='36' viewBox='0 0 64 36'>"
        "<defs><linearGradient id='a' x1='0' x2='1' y1='0' y2='0'><stop offset='0' stop-color='#0a1ec8'/>"
        "<stop offset='1' stop-color='#f0dc14'/></linearGradient></defs>"
        "<rect x='0' y='0' width='48' height='36' fill='url(#a)' fill-opacity='0.5'/></svg>";
    BaseEffect* blur = effects->findEffect(QStringLiteral("GaussianBlur"));
    ASSERT_TRUE(blur);
    EffectModel still = *blur;
    QList<EffectValue> values = still.values();
    for (EffectValue& v : values)
        if (v.name == QLatin1String("radius"))
            v.value = 0.0;
    still.setValues(values);

    enum class Pass { None, Blur, Feather, Group };
    struct Case {
        const char* backdrop;
        int mode;
        Pass pass;
    };
    const Case cases[] = {
        {"opaque", 6, Pass::Blur},  {"opaque", 6, Pass::Feather}, {"half", 6, Pass::Blur},
        {"half", 6, Pass::Feather}, {"opaque", 10, Pass::None},   {"half", 10, Pass::Blur},
        {"opaque", 6, Pass::Group}, {"half", 6, Pass::Group},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.backdrop) + " mode " + std::to_string(c.mode) + " pass " +
                     std::to_string(int(c.pass)));
        d = std::make_unique<Doc>(library);
        d->newScene();
        NodeEditor* back = std::string(c.backdrop) == "opaque"
                               ? picture(kBackground, "back", nullptr, QPointF(kW / 2, kH / 2))
                               : picture(halfBackdrop, "half", nullptr, QPointF(kW / 2, kH / 2));
        NodeEditor* holder = c.pass == Pass::Group ? group(nullptr) : nullptr;
        NodeEditor* layer = picture(kQuadrants, "layer", holder, QPointF(kW / 2 + 9, kH / 2 + 2));
        ASSERT_TRUE(back && layer);
        if (holder) {
            holder->setZIndex(++z);
            holder->setNativeRect(holder->calculateRect());
        }
        const auto [below, alone] = belowAndAlone(back, layer);
        // The painter's sum: Add without any other pass (the group's own passes draw it in one).
        layer->setBlendingMode(6);
        const QImage painted = frame();
        if (holder) {
            EXPECT_TRUE(dynamic_cast<GraphicsEffectSlim*>(holder->graphicsEffect())->needsComposite(holder));
        }
        layer->setBlendingMode(c.mode);
        if (c.pass == Pass::Blur) {
            QMap<QString, PropertyValue> map;
            map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
            map.insert("effect", PropertyValue{PT_EFFECT, QVariant::fromValue(still), QString()});
            auto* fx = dynamic_cast<EffectEditor*>(d->doc->createEditorObject(layer, "Effect", map, false, true, true));
            ASSERT_TRUE(fx);
            fx->setStartFrame(0);
            fx->setEndFrame(10);
        } else if (c.pass == Pass::Feather) {
            layer->setFeather(6);
        }
        const QImage got = frame();
        int worst = 0, worstSum = 0;
        QPoint where, sumAt;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const Px b = px(below, x, y), f = px(alone, x, y), h = px(got, x, y), p = px(painted, x, y);
                const Px sum{std::min(1.0, b.r + f.r), std::min(1.0, b.g + f.g), std::min(1.0, b.b + f.b),
                             std::min(1.0, b.a + f.a)};
                const int diff = int(std::lround(255 * std::max({std::abs(p.r - h.r), std::abs(p.g - h.g),
                                                                std::abs(p.b - h.b), std::abs(p.a - h.a)})));
                const int off = int(std::lround(255 * std::max({std::abs(sum.r - h.r), std::abs(sum.g - h.g),
                                                               std::abs(sum.b - h.b), std::abs(sum.a - h.a)})));
                if (off > worstSum)
                    sumAt = QPoint(x, y);
                worstSum = std::max(worstSum, off);
                if (diff > worst) {
                    worst = diff;
                    where = QPoint(x, y);
                }
            }
        const Px h = px(got, where.x(), where.y()), p = px(painted, where.x(), where.y());
        EXPECT_LE(worst, 1) << "at " << where.x() << "," << where.y() << " painted " << p.r * 255 << " "
                            << p.g * 255 << " " << p.b * 255 << " " << p.a * 255 << " composited " << h.r * 255
                            << " " << h.g * 255 << " " << h.b * 255 << " " << h.a * 255;
        const Px b = px(below, sumAt.x(), sumAt.y()), f = px(alone, sumAt.x(), sumAt.y()), g = px(got, sumAt.x(), sumAt.y());
        EXPECT_LE(worstSum, 2) << "the sum of backdrop and layer, clamped, at " << sumAt.x() << "," << sumAt.y()
                               << " B " << b.r * 255 << " " << b.g * 255 << " " << b.b * 255 << " " << b.a * 255
                               << " F " << f.r * 255 << " " << f.g * 255 << " " << f.b * 255 << " " << f.a * 255
                               << " have " << g.r * 255 << " " << g.g * 255 << " " << g.b * 255 << " " << g.a * 255;
    }
    expectNoGLError("added");
}

TEST(CompositorProgress, IsTheFrameOverTheDurationAndZeroPastTheEndOrWithoutOne)
{
    struct Case {
        int frame, duration;
        double progress;
    };
    for (const Case c : {Case{0, 100, 0}, Case{50, 100, 0.5}, Case{100, 100, 1}, Case{101, 100, 0}, Case{5, 0, 0},
                         Case{5, -3, 0}}) {
        SCOPED_TRACE(c.frame);
        EXPECT_DOUBLE_EQ(GraphicsEffectSlim::frameProgress(c.frame, c.duration), c.progress);
    }
}
