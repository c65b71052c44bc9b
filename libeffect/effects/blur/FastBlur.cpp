/*
 * Blurs a region of the source through the shared pyramid and draws the weighted levels over the
 * same region of the target. render fetches the level buffers, sets the radius, fills and reduces
 * the levels, then mixes them with the effect's own shader.
 */
#include "libeffect/effects/blur/FastBlur.h"

#include "libeffect/core/EffectClassRegistry.h"
#include "libeffect/core/LibEffect.h"
#include "libeffect/effects/support/FittedModel.h"

FastBlur::FastBlur(LibEffect* library, const QString& category, const QString& name)
    : PyramidBlurEffect(library, category, name)
{
}

FastBlur::~FastBlur() = default;

bool FastBlur::initialize()
{
    if (!initializePyramid(PyramidBlur::mixFragment()))
        return false;
    setExtentFactor(1.5);
    // render reads these by position, so radius must stay at index 0 and opacity at index 1.
    appendValue(EffectValue("radius", "radius", 0.0, 64.0, 16.0));
    appendValue(EffectValue("opacity", "opacity", 0.0, 100.0, 100.0));
    return true;
}

bool FastBlur::render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject*,
                      const QRect& rect, const QMatrix4x4&, const EffectModel& given, float, float)
{
    const QList<GLFramebufferObject*>* ready = renderLevels(target, source, rect);
    if (!ready)
        return false;
    const QList<GLFramebufferObject*>& levels = *ready;
    const EffectModel model = fxsupport::fittedModel(given, *this);

    // Puts the caller's viewport back when render returns; blurSource and beginMix both change it.
    const SavedViewport savedViewport;
    // Has to precede blurSource, which derives the level weights from it. Radius 0 leaves weight
    // on level 0 alone, the unreduced copy of the source.
    m_pyramid.setRadius(fxsupport::number(model, 0));
    const float opacity = fxsupport::number(model, 1) / 100.0f;
    m_pyramid.blurSource(levels, source, rect);

    QVector<GLFramebufferObject*> textures;
    QVector<float> weights;
    m_pyramid.mixInputs(levels, &textures, &weights);

    PyramidBlur::beginMix(this, target, rect, weights);
    program()->setUniformValue("qt_Opacity", opacity);
    PyramidBlur::drawMix(this, textures, levels[0], PyramidBlur::mixMatrix(rect));
    return true;
}

TQ_EFFECT_CLASS(FastBlur)
