/*
 * Adds grain to a source layer by installing one fragment program and feeding it five grain
 * uniforms and an opacity on each render. The parameters are found by position, 0 for the amount,
 * 1 for colour and 2 for animation, so the order in which initialize appends them is a contract
 * with render and changesEachRender. Nothing is drawn until initialize has succeeded. Render
 * leaves its target argument unused and draws into whatever frame-buffer the caller has bound.
 */
#include "libeffect/effects/noise/Noise.h"

#include "libeffect/core/EffectClassRegistry.h"
#include "libeffect/effects/stylize/SimplexNoiseGlsl.h"
#include "libeffect/effects/stylize/StylizeGeometry.h"
#include "libeffect/effects/support/FittedModel.h"

#include <QRandomGenerator>
#include <QtGlobal>

namespace {

QString noiseFragment()
{
    return QString::fromLatin1("uniform lowp sampler2D source;\n"
                               "uniform lowp float qt_Opacity;\n"
                               "uniform highp float noiseValue;\n"
                               "uniform highp float colorNoise;\n"
                               "uniform highp vec3 randomValue;\n"
                               "uniform highp vec2 center;\n"
                               "uniform highp vec2 iResolution;\n"
                               "varying highp vec2 qt_TexCoord0;\n") +
           QString::fromLatin1(fxglsl::simplexNoise()) +
           QString::fromLatin1(
               "highp float grain(highp vec2 uv, highp float r)\n"
               "{\n"
               "    return snoise((uv - center) * (1024.0 + r * 512.0)) * 0.5;\n"
               "}\n"
               "void main()\n"
               "{\n"
               "    highp vec2 uv = qt_TexCoord0;\n"
               "    highp vec4 c = texture2D(source, uv);\n"
               "    if (c.a > 0.0) {\n"
               "        if (colorNoise > 0.0) {\n"
               "            c.r += grain(uv, randomValue.r) * noiseValue;\n"
               "            c.g += grain(uv, randomValue.g) * noiseValue;\n"
               "            c.b += grain(uv, randomValue.b) * noiseValue;\n"
               "        } else {\n"
               "            c.rgb += vec3(grain(uv, randomValue.r) * noiseValue);\n"
               "        }\n"
               "    }\n"
               "    gl_FragColor = c * qt_Opacity;\n"
               "}\n");
}

// The bound is exclusive, so the draw is 0 to 100 and the result 0.00 to 1.00 in steps of a
// hundredth, both ends included.
float draw()
{
    return float(QRandomGenerator::global()->bounded(101)) / 100.0f;
}

} // namespace

// Both ends can be returned: randInt(3, 7) has a span of 5, draws 0 to 4 and gives 3 to 7. A
// reversed range returns low without drawing. The span must fit an int.
int randInt(int low, int high)
{
    const int span = high - low + 1;
    if (span <= 0)
        return low;
    return low + QRandomGenerator::global()->bounded(span);
}

Noise::Noise(LibEffect* library, const QString& category, const QString& name)
    : BaseEffect(library, category, name)
{
}

bool Noise::initialize()
{
    if (!setFragmentShader(noiseFragment()))
        return false;
    initialized = true;
    appendValue(EffectValue("NoiseValue", "NoiseValue", 0.0, 100.0, 20.0));
    appendValue(EffectValue("Color", "Color", true));
    appendValue(EffectValue("Animated", "Animated", true));
    return true;
}

bool Noise::render(GLFramebufferObject*, GLFramebufferObject* source, GLFramebufferObject* source2,
                   const QRect& rect, const QMatrix4x4& matrix, const EffectModel& given, float, float)
{
    if (!initialized || !isLinked() || !source || source->width() <= 0 || source->height() <= 0 ||
        rect.width() <= 0 || rect.height() <= 0)
        return false;
    const EffectModel model = fxsupport::fittedModel(given, *this);
    // These fixed values hold when animation is off, so repeated renders of the same input show
    // the same grain.
    QVector3D random(0.0f, 0.3f, 0.9f);
    if (fxsupport::checked(model, 2)) {
        const float r = draw();
        const float g = draw();
        const float b = draw();
        random = QVector3D(r, g, b);
    }
    program()->bind();
    // The default of 20 becomes 0.2 here.
    program()->setUniformValue("noiseValue", fxsupport::number(model, 0) / 100.0f);
    program()->setUniformValue("colorNoise", fxsupport::checked(model, 1) ? 1.0f : 0.0f);
    program()->setUniformValue("randomValue", random);
    program()->setUniformValue("center", fxstylize::centre(rect, source->size()));
    program()->setUniformValue("iResolution", fxstylize::ratio(rect, source->size()));
    program()->setUniformValue("qt_Opacity", GLfloat(1.0f));
    renderEffect(source, source2, drawRect(rect), matrix);
    return true;
}

bool Noise::changesEachRender(const EffectModel& given) const
{
    if (!initialized)
        return false;
    // Fitting first lets a model that lacks the switch fall back to the definition's default, the
    // same reading render uses.
    return fxsupport::checked(fxsupport::fittedModel(given, *this), 2);
}

TQ_EFFECT_CLASS(Noise)
