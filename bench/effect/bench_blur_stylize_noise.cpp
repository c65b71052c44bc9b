// Milliseconds per effect at 1280x720 for the blur, shadow, stylize and noise effects, the
// registered ones by name through the facade and the compositor's blur and shadow passes, one
// row each.

#include "BenchContext.h"
#include "BenchFrames.h"

#include "libeffect/core/LibEffect.h"

#include <functional>

namespace {

// Rows are registered while the program runs, because their names and pictures exist only once
// setup has initialised the library. setup builds the shared source and target, paints the source
// and calls registerAll, which adds one row for each name in the table and four more that call the
// library's own pass methods. Each row builds its model when it runs, then draws the same source
// into the same target through runTimed. The globals therefore have to stay alive until the last
// row has finished.
LibEffect* g_lib = nullptr;
GLFramebufferObject* g_source = nullptr;
GLFramebufferObject* g_target = nullptr;
const int W = 1280;
const int H = 720;

// The strings are lookup keys as well as row labels. A name that the library does not know still
// gets its row, which reports "not registered" and draws nothing.
const char* const kRegistered[] = {"GaussianBlur", "DirectionalBlur", "RadialBlur",   "ZoomBlur",
                                   "Noise",        "HighpassSharpen", "Pixelate",     "Threshold",
                                   "ThresholdMask", "Erode",          "OldFilm",      "Vignette",
                                   "SkinSmoothing"};

GLFramebufferObject* makeFbo()
{
    return effectbench::makeFbo(W, H);
}

// A picture with detail everywhere, so no pass can skip work.
void paintSource(GLFramebufferObject* fbo)
{
    effectbench::paintFbo(fbo, [](int x, int y, uchar* p) {
        p[0] = uchar((x * 7 + y * 3) & 255);
        p[1] = uchar((x ^ y) & 255);
        // The cast keeps the low eight bits, so blue wraps once x * y reaches 16384. At (1279,
        // 719) the product 919601 shifts down to 14368, which is stored as 32.
        p[2] = uchar((x * y) >> 6);
        p[3] = 255;
    });
}

void runTimed(benchmark::State& state, const std::function<void()>& draw)
{
    effectbench::runTimed(state, g_target, draw);
}

EffectModel modelOf(const QString& name)
{
    return effectbench::modelOf(g_lib, name);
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
    // This copies the pointers, not the globals, so both frame-buffers must exist before it is
    // built. The null entry is the second source, and time and progress stay at 0 for every
    // registered row.
    const effectbench::EffectRowFrames frames{g_lib, g_target, g_source, nullptr, 0.0f, 0.0f};
    for (const char* name : kRegistered)
        effectbench::registerEffectRow(name, QString::fromLatin1(name), frames, modelOf);
    // The rectangle and matrix are captured by value because the row runs after registerAll has
    // returned. The inner draw lambda may capture by reference, since runTimed finishes with it
    // before the row ends.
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
    // On failure the frame-buffer pointers are still null and no row has been registered. Deleting
    // null does nothing, so teardown also works from this state.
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
    // Resetting the globals does not reach the pointer copies held by the registered rows, so none
    // of those may run after this.
    g_source = g_target = nullptr;
    g_lib = nullptr;
}

} // namespace

TQ_EFFECT_BENCH_MAIN(setup, teardown)
