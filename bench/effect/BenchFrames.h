#pragma once
// Frame-buffers, pictures, registered models and the timing loop shared by the effect
// benchmarks that draw into one target per row.

#include "libeffect/core/LibEffect.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <functional>
#include <string>

namespace effectbench {

inline GLFramebufferObject* makeFbo(int width, int height)
{
    return new GLFramebufferObject(width, height, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
}

// Fills fbo with a top-down RGBA picture of its own size, pixel (x, y) written by paint.
inline void paintFbo(GLFramebufferObject* fbo, const std::function<void(int x, int y, uchar* rgba)>& paint)
{
    const int w = fbo->width();
    const int h = fbo->height();
    QImage img(w, h, QImage::Format_RGBA8888);
    for (int y = 0; y < h; ++y) {
        uchar* p = img.scanLine(y);
        for (int x = 0; x < w; ++x, p += 4)
            paint(x, y, p);
    }
    const QImage flipped = img.mirrored(false, true);
    glBindTexture(GL_TEXTURE_2D, fbo->texture());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, flipped.constBits());
    glBindTexture(GL_TEXTURE_2D, 0);
}

// The registered model of name, or an empty model when the library has no such effect.
inline EffectModel modelOf(LibEffect* lib, const QString& name)
{
    BaseEffect* fx = lib->findEffect(name);
    return fx ? fx->effectModel().value<EffectModel>() : EffectModel();
}

// Times draw onto the cleared target, waiting for the GPU each time; the first draw, untimed,
// builds driver state and the library's pools.
inline void runTimed(benchmark::State& state, GLFramebufferObject* target, const std::function<void()>& draw)
{
    auto once = [&] {
        target->bind();
        glViewport(0, 0, target->width(), target->height());
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        draw();
        QGLFramebufferObject::bindDefault();
        glFinish();
    };
    once();
    for (auto _ : state)
        once();
}

// What a row of a registered effect draws with: the effect renders source (and source2, when
// given) over the whole target through the facade at the given time and progress.
struct EffectRowFrames {
    LibEffect* lib;
    GLFramebufferObject* target;
    GLFramebufferObject* source;
    GLFramebufferObject* source2;
    float time;
    float progress;
};

// Registers a millisecond row named label for the registered effect effectName with the model
// that modelFor gives, skipped with an error when the library has no such effect.
inline void registerEffectRow(const std::string& label, const QString& effectName, const EffectRowFrames& frames,
                              const std::function<EffectModel(const QString&)>& modelFor)
{
    benchmark::RegisterBenchmark(label.c_str(), [effectName, frames, modelFor](benchmark::State& state) {
        if (!frames.lib->findEffect(effectName)) {
            state.SkipWithError("not registered");
            return;
        }
        const EffectModel model = modelFor(effectName);
        const QRect all(0, 0, frames.target->width(), frames.target->height());
        const QMatrix4x4 matrix = LibEffect::pixelMatrix(all.width(), all.height());
        runTimed(state, frames.target, [&] {
            frames.lib->effect(frames.target, frames.source, frames.source2, all, all, matrix, model, frames.time,
                               frames.progress);
        });
    })->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace effectbench
