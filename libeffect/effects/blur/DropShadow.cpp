/*
 * Blurs the source through the shared pyramid and draws the mix over the target, displaced by a
 * distance and an angle. A frame runs from renderLevels, which supplies the level buffers, through
 * setRadius and blurSource to beginMix and drawMix. The displacement enters only the final draw's
 * matrix, so the levels hold an unshifted blur.
 */
#include "libeffect/effects/blur/DropShadow.h"

#include "libeffect/core/EffectClassRegistry.h"
#include "libeffect/core/LibEffect.h"
#include "libeffect/effects/support/FittedModel.h"

#include <QtMath>

DropShadow::DropShadow(LibEffect* library, const QString& category, const QString& name)
    : PyramidBlurEffect(library, category, name)
{
}

DropShadow::~DropShadow() = default;

bool DropShadow::initialize()
{
    if (!initializePyramid(PyramidBlur::mixFragment()))
        return false;
    // render reads the values by position: 0 radius, 1 opacity, 2 distance, 3 angle. The append
    // order has to match.
    appendValue(EffectValue("radius", "radius", 0.0, 64.0, 16.0));
    appendValue(EffectValue("opacity", "opacity", 0.0, 100.0, 100.0));
    appendValue(EffectValue("distance", "distance", 0.0, 100.0, 10.0));
    appendValue(EffectValue("angle", "angle", -360.0, 360.0, 45.0));
    return true;
}

bool DropShadow::render(GLFramebufferObject*, GLFramebufferObject*, GLFramebufferObject*, const QRect&,
                        const QMatrix4x4&, const EffectModel&, float, float)
{
    return false;
}

QPointF DropShadow::shadowShift(double distance, double angleDegrees)
{
    // (0, -distance) turned by the angle in the plane.
    const double a = qDegreesToRadians(angleDegrees);
    // Distance 10 at angle 45 gives about (7.07, -7.07), up and to the right.
    return QPointF(distance * std::sin(a), -distance * std::cos(a));
}

bool DropShadow::render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject*,
                        const QRect& rect, const QRect&, const QMatrix4x4&, const EffectModel& given, float,
                        float)
{
    const QList<GLFramebufferObject*>* ready = renderLevels(target, source, rect);
    if (!ready)
        return false;
    const QList<GLFramebufferObject*>& levels = *ready;
    const EffectModel model = fxsupport::fittedModel(given, *this);

    const SavedViewport savedViewport;
    m_pyramid.setRadius(fxsupport::number(model, 0));
    const float opacity = fxsupport::number(model, 1) / 100.0f;
    const QPointF shift = shadowShift(fxsupport::number(model, 2), fxsupport::number(model, 3));
    m_pyramid.blurSource(levels, source, rect);

    QVector<GLFramebufferObject*> textures;
    QVector<float> weights;
    m_pyramid.mixInputs(levels, &textures, &weights);

    PyramidBlur::beginMix(this, target, rect, weights);
    program()->setUniformValue("qt_Opacity", opacity);
    // The mix is drawn on a canvas of level 0's size, so the shift is converted to its pixels:
    // with level 0 500 wide and the target 1000 wide, a shift of 8 becomes 4.
    const float sx = float(shift.x()) * float(levels[0]->width()) / float(target->width());
    const float sy = float(shift.y()) * float(levels[0]->height()) / float(target->height());
    PyramidBlur::drawMix(this, textures, levels[0], PyramidBlur::mixMatrix(rect, sx, sy));
    return true;
}

TQ_EFFECT_CLASS(DropShadow)
