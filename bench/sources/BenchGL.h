/*
 * Makes the context of a widget that is never shown current, builds the effect library and texture
 * manager under it, and publishes both, with the preset, through the static EngineServices. Call
 * start() once a QApplication exists, and go on only if it returns true. Sources reach these
 * objects by raw pointer, so the Engine must outlive them.
 */
#pragma once
// The GL context and engine-wide objects a source benchmark runs with (1080p texture manager,
// effect library, project settings).

#include "libcommon/presets/ProjectPreset.h"
#include "libeffect/core/LibEffect.h"
#include "libkinetengine/engine/EngineServices.h"
#include "libkinetengine/gpu/TextureManager.h"

#include <QGLWidget>

#include <cstdio>
#include <memory>

namespace benchgl {

struct Engine {
    QGLWidget* widget = nullptr;
    ProjectPreset preset;
    std::unique_ptr<LibEffect> effects;
    std::unique_ptr<TextureManager> textures;

    bool start()
    {
        QGLFormat format;
        format.setProfile(QGLFormat::CompatibilityProfile);
        format.setDoubleBuffer(false);
        format.setAlpha(true);
        widget = new QGLWidget(format);
        widget->resize(16, 16);
        widget->setAttribute(Qt::WA_DontShowOnScreen);
        // Asking for the id creates the native window, which a widget that is not shown would
        // otherwise lack.
        widget->winId();
        widget->makeCurrent();
        if (!widget->isValid() || !QGLContext::currentContext()) {
            std::fprintf(stderr, "no OpenGL context (run under xvfb-run)\n");
            return false;
        }
        effects = std::make_unique<LibEffect>();
        textures = std::make_unique<TextureManager>(4);
        if (!effects->initialize(QSize(1920, 1080), 0) || !textures->initialize(1920, 1080))
            return false;
        EngineServices::setLibEffect(effects.get());
        EngineServices::setTextureManager(textures.get());
        EngineServices::setProjectPreset(&preset);
        return true;
    }
    ~Engine()
    {
        // The services are cleared before their objects die; the widget goes last because it owns
        // the GL context.
        EngineServices::setProjectPreset(nullptr);
        EngineServices::setTextureManager(nullptr);
        EngineServices::setLibEffect(nullptr);
        textures.reset();
        effects.reset();
        delete widget;
    }
};

} // namespace benchgl
