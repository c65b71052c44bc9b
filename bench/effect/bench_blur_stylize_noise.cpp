// Milliseconds per effect at 1280x720 for the blur, shadow, stylize and noise effects, the
// registered ones by name through the facade and the compositor's blur and shadow passes, one
// row each.

#include "BenchContext.h"

#include "libeffect/core/LibEffect.h"

#include <functional>

namespace {

LibEffect* g_lib = nullptr;
GLFramebufferObject* g_source = nullptr;
GLFramebufferObject* g_target = nullptr;
const int W = 1280;
const int H = 720;

const char* const kRegistered[] = {"GaussianBlur", "DirectionalBlur", "RadialBlur",   "ZoomBlur",
                                   "Noise",        "HighpassSharpen", "Pixelate",     "Threshold",
                                   "ThresholdMask", "Erode",          "OldFilm",      "Vignette",
                                   "SkinSmoothing"};

GLFramebufferObject* makeFbo()
{
    return new GLFramebufferObject(W, H, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
}

// A picture with detail everywhere, so no pass can skip work.
void paintSource(GLFramebufferObject* fbo)
{
    QImage img(W, H, QImage::Format_RGBA8888);
    for (int y = 0; y < H; ++y) {
        uchar* p = img.scanLine(y);
        for (int x = 0; x < W; ++x, p += 4) {
            p[0] = uchar((x * 7 + y * 3) & 255);
            p[1] = uchar((x ^ y) & 255);
            p[2] = uchar((x * y) >> 6);
            p[3] = 255;
        }
    }
    const QImage flipped = img.mirrored(false, true);
    glBindTexture(GL_TEXTURE_2D, fbo->texture());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, flipped.constBits());
    glBindTexture(GL_TEXTURE_2D, 0);
}

void runTimed(benchmark::State& state, const std::function<void()>& draw)
{
    auto once = [&] {
        g_target->bind();
        glViewport(0, 0, W, H);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        draw();
        QGLFramebufferObject::bindDefault();
        glFinish();
    };
    once(); // the first draw builds driver state and the library's pools
    for (auto _ : state)
        once();
}

EffectModel modelOf(const QString& name)
{
    BaseEffect* fx = g_lib->findEffect(name);
    return fx ? fx->effectModel().value<EffectModel>() : EffectModel();
}

EffectModel systemModel(const char* name, const QList<EffectValue>& values)
{
    EffectModel m("System", name);
    m.setValues(values);
    return m;
}

void registerAll()
{
    const QRect all(0, 0, W, H);
    const QMatrix4x4 matrix = LibEffect::pixelMatrix(W, H);
    for (const char* name : kRegistered) {
        const QString effectName = QString::fromLatin1(name);
        benchmark::RegisterBenchmark(name, [effectName, all, matrix](benchmark::State& state) {
            if (!g_lib->findEffect(effectName)) {
                state.SkipWithError("not registered");
                return;
            }
            const EffectModel model = modelOf(effectName);
            runTimed(state, [&] { g_lib->effect(g_target, g_source, nullptr, all, all, matrix, model, 0.0, 0.0); });
        })->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    benchmark::RegisterBenchmark("System/Feather", [all, matrix](benchmark::State& state) {
        const EffectModel m = systemModel("Feather", {EffectValue("radius", "radius", 0, 64, 16),
                                                      EffectValue("opacity", "opacity", 0, 100, 100)});
        runTimed(state, [&] { g_lib->feather(g_target, g_source, nullptr, all, all, matrix, m); });
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("System/DropShadow", [all, matrix](benchmark::State& state) {
        const EffectModel m = systemModel("DropShadow", {EffectValue("radius", "radius", 0, 64, 16),
                                                         EffectValue("opacity", "opacity", 0, 100, 100),
                                                         EffectValue("distance", "distance", 0, 100, 10),
                                                         EffectValue("angle", "angle", -360, 360, 45)});
        runTimed(state, [&] { g_lib->dropShadow(g_target, g_source, nullptr, all, all, matrix, m); });
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("System/InnerShadow", [all, matrix](benchmark::State& state) {
        const EffectModel m = systemModel(
            "InnerShadow", {EffectValue("horizontalOffset", "horizontalOffset", -100, 100, 10),
                            EffectValue("verticalOffset", "verticalOffset", -100, 100, 10),
                            EffectValue("radius", "radius", 0, 64, 16), EffectValue("opacity", "opacity", 0, 100, 80),
                            EffectValue("Color", "Color", QColor(0, 0, 0, 255))});
        runTimed(state, [&] { g_lib->innerShadow(g_target, g_source, nullptr, all, matrix, m); });
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("System/FastGaussianBlur", [all, matrix](benchmark::State& state) {
        const EffectModel m = systemModel("FastGaussianBlur", {EffectValue("threshold", "threshold", 0, 1000, 100)});
        runTimed(state, [&] { g_lib->fastGaussianBlur(g_target, g_source, nullptr, all, matrix, m); });
    })->Unit(benchmark::kMillisecond)->UseRealTime();
}

bool setup()
{
    g_lib = new LibEffect();
    if (!g_lib->initialize(QSize(W, H), 0))
        return false;
    g_source = makeFbo();
    g_target = makeFbo();
    paintSource(g_source);
    registerAll();
    return true;
}

void teardown()
{
    delete g_source;
    delete g_target;
    delete g_lib;
    g_source = g_target = nullptr;
    g_lib = nullptr;
}

} // namespace

TQ_EFFECT_BENCH_MAIN(setup, teardown)
