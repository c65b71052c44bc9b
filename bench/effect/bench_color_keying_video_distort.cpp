// Milliseconds per effect at 1280x720 for the colour-correction, keying, video, distortion,
// generator and projection effects: the registered ones by name through the facade, the
// engine's bob deinterlace in both modes, and the default source chain (brightness/contrast,
// hue/saturation, levels) as one row.

#include "BenchContext.h"
#include "BenchFrames.h"

#include "libeffect/core/LibEffect.h"

#include <functional>

namespace {

// Three frame-buffers of one size serve all the rows: a painted source, the target that runTimed
// clears, and an intermediate one for the chained row. setup creates them before registerAll,
// since the registered rows copy the pointers. Those rows take their models from workingModel,
// while the deinterlace rows call the library directly and the chain looks up its three models
// itself. All drawing goes through runTimed, so every row includes the clear and the wait for the
// GPU.
LibEffect* g_lib = nullptr;
GLFramebufferObject* g_source = nullptr;
GLFramebufferObject* g_target = nullptr;
GLFramebufferObject* g_between = nullptr;
const int W = 1280;
const int H = 720;

const char* const kRegistered[] = {
    "BrightnessContrast", "Colorize", "Levels",     "HueSaturation", "Exposure", "Sepia Tone", "White Balance",
    "Isolate",            "Desaturation", "Invert", "Ripple",        "PageCurl", "Shockwave",  "Wobble",
    "Swirl",              "Mirror",   "Wave",       "Wave2",         "Space",    "WaterTurbulence", "Lazer",
    "Background",         "Chromakey", "Colorkey",  "Deinterlace",   "DeNoise",  "PlaneToSphere"};

GLFramebufferObject* makeFbo()
{
    return effectbench::makeFbo(W, H);
}

// Detail everywhere, with green areas so the keyer has something to key.
void paintSource(GLFramebufferObject* fbo)
{
    effectbench::paintFbo(fbo, [](int x, int y, uchar* p) {
        // Tiles of 64 pixels form diagonal bands, one in three of them green. Pixel (130, 70) lies
        // in tile (2, 1), whose sum 3 is divisible by 3, so it becomes 22, 236, 30. The small
        // masks keep red within 20 to 51 and green within 230 to 245, so neither wraps.
        const bool green = ((x / 64) + (y / 64)) % 3 == 0;
        p[0] = green ? uchar(20 + (x & 31)) : uchar((x * 7 + y * 3) & 255);
        p[1] = green ? uchar(230 + (y & 15)) : uchar((x ^ y) & 255);
        p[2] = green ? uchar(30) : uchar((x * y) >> 6);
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

// Registered models with settings that make the effect do its real work (the defaults of
// "Deinterlace" pass the picture through).
EffectModel workingModel(const QString& name)
{
    EffectModel m = modelOf(name);
    if (name == QLatin1String("Deinterlace")) {
        // The list is a local copy, so the change takes effect only through setValues below. The
        // setting is addressed by position, which ties this to the order of the effect's values;
        // the size check keeps a shorter list from being indexed past its end.
        QList<EffectValue> v = m.values();
        if (v.size() > 1)
            v[1].value = 2;
        m.setValues(v);
    }
    return m;
}

void registerAll()
{
    const QRect all(0, 0, W, H);
    const QMatrix4x4 matrix = LibEffect::pixelMatrix(W, H);
    const effectbench::EffectRowFrames frames{g_lib, g_target, g_source, nullptr, 1.0f, 0.5f};
    for (const char* name : kRegistered)
        effectbench::registerEffectRow(name, QString::fromLatin1(name), frames, workingModel);
    // Each pass of the loop registers its own row, and mode is captured by value so that the row
    // still has it when it runs later.
    for (int mode : {1, 2}) {
        const std::string label = "System/BobDeinterlace mode " + std::to_string(mode);
        benchmark::RegisterBenchmark(label.c_str(), [all, mode](benchmark::State& state) {
            runTimed(state, [&] { g_lib->deinterlace(g_target, g_source, all, true, mode, 1, false); });
        })->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    benchmark::RegisterBenchmark("Default source chain", [all, matrix](benchmark::State& state) {
        // The models are looked up once per run, outside the timed draw, so the row measures the
        // three passes and not the lookups.
        const EffectModel bc = modelOf("BrightnessContrast");
        const EffectModel hs = modelOf("HueSaturation");
        const EffectModel lv = modelOf("Levels");
        runTimed(state, [&] {
            // runTimed has bound and cleared only g_target, so the intermediate buffer has to be
            // bound and cleared here, or it would still hold the previous iteration's picture.
            g_between->bind();
            glClear(GL_COLOR_BUFFER_BIT);
            g_lib->effect(g_between, g_source, nullptr, all, all, matrix, bc, 0, 0);
            g_target->bind();
            glClear(GL_COLOR_BUFFER_BIT);
            g_lib->effect(g_target, g_between, nullptr, all, all, matrix, hs, 0, 0);
            // The third pass goes back to g_between, whose content the second pass has already
            // consumed. Two buffers are thus enough for any pass to read one and write the other,
            // and the final picture ends up in g_between, not in g_target.
            g_between->bind();
            glClear(GL_COLOR_BUFFER_BIT);
            g_lib->effect(g_between, g_target, nullptr, all, all, matrix, lv, 0, 0);
        });
    })->Unit(benchmark::kMillisecond)->UseRealTime();
}

bool setup()
{
    g_lib = new LibEffect();
    if (!g_lib->initialize(QSize(W, H), 0))
        return false;
    g_source = makeFbo();
    g_target = makeFbo();
    g_between = makeFbo();
    paintSource(g_source);
    registerAll();
    return true;
}

void teardown()
{
    delete g_source;
    delete g_target;
    delete g_between;
    delete g_lib;
    g_source = g_target = g_between = nullptr;
    g_lib = nullptr;
}

} // namespace

TQ_EFFECT_BENCH_MAIN(setup, teardown)
