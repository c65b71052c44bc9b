/*
 * Shades the inside of a layer: the offset pass writes a displaced, coloured complement of the
 * layer's alpha into level 0, the pyramid blurs it, and the mix shader tints the original by the
 * blurred alpha. As level 0 is not a copy of the source, render calls the pyramid's steps one by
 * one instead of blurSource. The radius has to come before the weights, and the rectangles and
 * level 0 before the reduction.
 */
#include "libeffect/effects/blur/InnerShadow.h"

#include "libeffect/core/EffectClassRegistry.h"
#include "libeffect/core/LibEffect.h"
#include "libeffect/effects/support/FittedModel.h"
#include "libeffect/passes/PassUniforms.h"

namespace {

// Only the alpha of the blurred levels is used; the tint comes from color. With spread 1, a
// blurred alpha of 0.25 mixes three quarters of the layer's colour with one quarter of the tint.
// The final factor o.a yields nothing where the layer is empty, which keeps the shadow inside it.
// The max in linearStep avoids a division by zero at spread 0.
const char* const kMixFragment =
    "uniform lowp sampler2D original;\n"
    "uniform lowp sampler2D source1;\n"
    "uniform lowp sampler2D source2;\n"
    "uniform lowp sampler2D source3;\n"
    "uniform lowp sampler2D source4;\n"
    "uniform lowp sampler2D source5;\n"
    "uniform lowp float weight1;\n"
    "uniform lowp float weight2;\n"
    "uniform lowp float weight3;\n"
    "uniform lowp float weight4;\n"
    "uniform lowp float weight5;\n"
    "uniform lowp vec4 color;\n"
    "uniform lowp float spread;\n"
    "uniform lowp float qt_Opacity;\n"
    "varying highp vec2 qt_TexCoord0;\n"
    "highp float linearStep(highp float e0, highp float e1, highp float x)\n"
    "{\n"
    "    return clamp((x - e0) / max(e1 - e0, 0.000001), 0.0, 1.0);\n"
    "}\n"
    "void main()\n"
    "{\n"
    "    lowp vec4 shadow = texture2D(source1, qt_TexCoord0) * weight1\n"
    "                     + texture2D(source2, qt_TexCoord0) * weight2\n"
    "                     + texture2D(source3, qt_TexCoord0) * weight3\n"
    "                     + texture2D(source4, qt_TexCoord0) * weight4\n"
    "                     + texture2D(source5, qt_TexCoord0) * weight5;\n"
    "    lowp vec4 o = texture2D(original, qt_TexCoord0);\n"
    "    lowp vec3 rgb = mix(o.rgb, color.rgb * o.a, linearStep(0.0, spread, shadow.a));\n"
    "    gl_FragColor = vec4(rgb, o.a) * o.a * qt_Opacity;\n"
    "}\n";

// Positions of the parameters in the model; they must match the append order in initialize.
enum { HorizontalOffset, VerticalOffset, Radius, Opacity, Color };

} // namespace

InnerShadow::InnerShadow(LibEffect* library, const QString& category, const QString& name)
    : PyramidBlurEffect(library, category, name)
{
}

InnerShadow::~InnerShadow() = default;

bool InnerShadow::initialize()
{
    if (!initializePyramid(kMixFragment))
        return false;
    appendValue(EffectValue("horizontalOffset", "horizontalOffset", -100.0, 100.0, 0.0));
    appendValue(EffectValue("verticalOffset", "verticalOffset", -100.0, 100.0, 0.0));
    appendValue(EffectValue("radius", "radius", 0.0, 64.0, 16.0));
    appendValue(EffectValue("opacity", "opacity", 0.0, 100.0, 80.0));
    appendValue(EffectValue("Color", "Color", QColor(0, 0, 0, 255)));
    return true;
}

bool InnerShadow::render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject*,
                         const QRect& rect, const QMatrix4x4& matrix, const EffectModel& given, float, float)
{
    const QList<GLFramebufferObject*>* ready = renderLevels(target, source, rect);
    if (!ready)
        return false;
    const QList<GLFramebufferObject*>& levels = *ready;
    const EffectModel model = fxsupport::fittedModel(given, *this);

    const SavedViewport savedViewport;
    m_pyramid.setRadius(fxsupport::number(model, Radius));
    m_pyramid.createRenderRect(rect);
    m_pyramid.calculateWeights();

    // Level 0: the coloured complement of the source's alpha, made by the offset pass.
    const QList<EffectValue>& v = model.values();
    EffectModel complement{QString(), QString()};
    // The offset pass is given the colour first, then the two offsets and the opacity, which is
    // not the order of this effect's own parameters.
    complement.setValues({v[Color], v[HorizontalOffset], v[VerticalOffset], v[Opacity]});
    // Leaves nothing from an earlier frame where the offset pass does not draw.
    m_pyramid.clearLevel0(levels[0]);
    levels[0]->bind();
    glViewport(0, 0, levels[0]->width(), levels[0]->height());
    library()->offset(levels[0], source, nullptr, rect, matrix, complement);
    levels[0]->release();
    m_pyramid.reduce(levels);

    QVector<GLFramebufferObject*> levelTextures;
    QVector<float> weights;
    m_pyramid.mixInputs(levels, &levelTextures, &weights);
    QVector<GLFramebufferObject*> textures;
    // The source goes first because the shader declares original ahead of source1 to source5.
    textures.append(source);
    textures += levelTextures;

    PyramidBlur::beginMix(this, target, rect, weights);
    // The opacity parameter has already gone to the offset pass, so it is not applied a second
    // time here.
    program()->setUniformValue("qt_Opacity", GLfloat(1.0f));
    const QColor c = v[Color].color.isValid() ? v[Color].color : QColor(0, 0, 0, 255);
    program()->setUniformValue("color", PassUniforms::colour(c));
    program()->setUniformValue("spread", GLfloat(1.0f));
    PyramidBlur::drawMix(this, textures, levels[0], PyramidBlur::mixMatrix(rect));
    return true;
}

TQ_EFFECT_CLASS(InnerShadow)
