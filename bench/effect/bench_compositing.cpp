// One compositing pass at 1080p: a blend (a few modes) and a mask, frames per second.

#include "BenchContext.h"

#include "libeffect/core/LibEffect.h"

namespace {

// The rows are registered statically and read this pointer only when they run, after setup has
// filled it. Each benchmark function creates and deletes its own solid-colour frame-buffers, so
// the library is the only state shared between them. An iteration binds the target, draws one pass
// and waits with glFinish, so queued GPU work counts towards the iteration that issued it.
LibEffect* g_lib = nullptr;
const int W = 1920;
const int H = 1080;

GLFramebufferObject* makeFbo(float r, float g, float b, float a)
{
    auto* f = new GLFramebufferObject(W, H, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
    f->bind();
    glViewport(0, 0, W, H);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
    f->release();
    return f;
}

void BM_Blend(benchmark::State& state)
{
    // The argument is the blend mode, so each Arg in the registration below gives a row of its
    // own.
    const int mode = int(state.range(0));
    GLFramebufferObject* target = makeFbo(0.2f, 0.3f, 0.4f, 1.0f);
    GLFramebufferObject* layer = makeFbo(0.3f, 0.1f, 0.2f, 0.6f);
    const QMatrix4x4 matrix = LibEffect::pixelMatrix(W, H);
    g_lib->blend(target, layer, QRect(0, 0, W, H), matrix, mode, 100); // first draw builds driver state
    glFinish();
    for (auto _ : state) {
        // The target is not cleared between iterations, so each blend works on the result of the
        // one before.
        target->bind();
        glViewport(0, 0, W, H);
        g_lib->blend(target, layer, QRect(0, 0, W, H), matrix, mode, 100);
        target->release();
        glFinish();
    }
    // kIsRate divides the count by the elapsed time, so 200 iterations in 0.5 s show as 400.
    // UseRealTime makes that wall time, which includes waiting for the GPU that CPU time could
    // miss.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    delete target;
    delete layer;
}
BENCHMARK(BM_Blend)->Arg(0)->Arg(2)->Arg(13)->Arg(24)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Mask(benchmark::State& state)
{
    GLFramebufferObject* target = makeFbo(0, 0, 0, 0);
    GLFramebufferObject* source = makeFbo(0.5f, 0.2f, 0.1f, 1.0f);
    GLFramebufferObject* mask = makeFbo(1, 1, 1, 0.5f);
    const QMatrix4x4 matrix = LibEffect::pixelMatrix(W, H);
    EffectModel model("System", "Mask");
    model.setValues({EffectValue("alpha", "alpha", true), EffectValue("invert", "invert", false),
                     EffectValue("clearColor", "clearColor", true), EffectValue("flipY", "flipY", false),
                     EffectValue("opacity", "opacity", 0.0, 100.0, 100.0)});
    for (auto _ : state) {
        target->bind();
        glViewport(0, 0, W, H);
        g_lib->mask(target, source, mask, QRect(0, 0, W, H), QRect(), matrix, model);
        target->release();
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    delete target;
    delete source;
    delete mask;
}
BENCHMARK(BM_Mask)->Unit(benchmark::kMillisecond)->UseRealTime();

bool setup()
{
    g_lib = new LibEffect();
    return g_lib->initialize(QSize(W, H), 0);
}

void teardown()
{
    delete g_lib;
    g_lib = nullptr;
}

} // namespace

TQ_EFFECT_BENCH_MAIN(setup, teardown)
