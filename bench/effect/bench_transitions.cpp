// Milliseconds per transition at 1280x720 in the middle of the transition (progress 0.5),
// drawn through the facade as the compositor draws them (no second source), one row each; plus
// the two transitions that read a second source, given one.

#include "BenchContext.h"
#include "BenchFrames.h"

#include "libeffect/core/LibEffect.h"

namespace {

// setup paints two different pictures and registers a row for each table name, then two more rows
// that also pass the second picture. Every row draws into the same target and goes through
// registerRow, which fixes time at 0 and progress at 0.5.
LibEffect* g_lib = nullptr;
GLFramebufferObject* g_source = nullptr;
GLFramebufferObject* g_incoming = nullptr;
GLFramebufferObject* g_target = nullptr;
const int W = 1280;
const int H = 720;

const char* const kTransitions[] = {
    "CrossZoom", "DirectionalWipe", "DreamyZoom", "SquaresWipe", "RandomSquares", "Dissolve", "DoomScreen",
    "TilesScanline", "Slide", "CircleOpen", "Disformation", "Doorway", "FadeColor", "FadeGrayscale", "Flash",
    "Flyeye", "Fold", "Mosaic", "TPageCurl", "Radial", "TRipple", "Squeeze", "Swap", "TSwirl", "Wind", "Cube"};

GLFramebufferObject* makeFbo()
{
    return effectbench::makeFbo(W, H);
}

void paint(GLFramebufferObject* fbo, int seed)
{
    effectbench::paintFbo(fbo, [seed](int x, int y, uchar* p) {
        // The seed changes red and green but not blue. At (10, 10) seed 3 gives 80 and 20, while
        // seed 11 gives 160 and 100.
        p[0] = uchar((x * 5 + y * seed) & 255);
        p[1] = uchar((x ^ (y * seed)) & 255);
        p[2] = uchar((x * y) >> 7);
        p[3] = 255;
    });
}

EffectModel modelOf(const QString& name)
{
    return effectbench::modelOf(g_lib, name);
}

void registerRow(const QString& label, const QString& effectName, bool withIncoming)
{
    // The choice of second source is fixed here, at registration, so g_incoming must already
    // exist.
    const effectbench::EffectRowFrames frames{g_lib, g_target, g_source, withIncoming ? g_incoming : nullptr,
                                              0.0f, 0.5f};
    effectbench::registerEffectRow(label.toStdString(), effectName, frames, modelOf);
}

bool setup()
{
    g_lib = new LibEffect();
    if (!g_lib->initialize(QSize(W, H), 0))
        return false;
    g_source = makeFbo();
    g_incoming = makeFbo();
    g_target = makeFbo();
    paint(g_source, 3);
    paint(g_incoming, 11);
    for (const char* name : kTransitions)
        registerRow(QStringLiteral("Transition/%1").arg(name), QString::fromLatin1(name), false);
    // Cube and TPageCurl are also in the table, so the separate label keeps these rows distinct
    // while the effect name stays the same.
    registerRow(QStringLiteral("Transition/Cube+incoming"), QStringLiteral("Cube"), true);
    registerRow(QStringLiteral("Transition/TPageCurl+incoming"), QStringLiteral("TPageCurl"), true);
    return true;
}

void teardown()
{
    // The registered rows hold copies of these pointers, so they must all have finished by now.
    delete g_source;
    delete g_incoming;
    delete g_target;
    delete g_lib;
    g_source = g_incoming = g_target = nullptr;
    g_lib = nullptr;
}

} // namespace

TQ_EFFECT_BENCH_MAIN(setup, teardown)
