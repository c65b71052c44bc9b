#include "libeffect/effects/stylize/StylizeEffects.h"

#include "libeffect/core/EffectClassRegistry.h"
#include "libeffect/effects/stylize/SimplexNoiseGlsl.h"
#include "libeffect/effects/stylize/StylizeGeometry.h"
#include "libeffect/effects/support/FittedModel.h"

#include <QtGlobal>

namespace {

const char* const kPixelateFragment =
    "uniform lowp sampler2D source1;\n"
    "uniform highp float fractionalWidthOfPixel;\n"
    "uniform highp float aspectRatio;\n"
    "uniform highp vec2 topLeft;\n"
    "varying highp vec2 qt_TexCoord0;\n"
    "void main()\n"
    "{\n"
    "    highp vec2 cell = vec2(fractionalWidthOfPixel, fractionalWidthOfPixel / aspectRatio);\n"
    "    highp vec2 at = qt_TexCoord0 - mod(qt_TexCoord0 - topLeft, cell) + 0.5 * cell;\n"
    "    gl_FragColor = texture2D(source1, at);\n"
    "}\n";

const char* const kThresholdFragment =
    "uniform lowp sampler2D source;\n"
    "uniform lowp float qt_Opacity;\n"
    "uniform highp float threshold;\n"
    "varying highp vec2 qt_TexCoord0;\n"
    "void main()\n"
    "{\n"
    "    lowp vec4 c = texture2D(source, qt_TexCoord0);\n"
    "    highp float y = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;\n"
    "    y = y < threshold ? 0.0 : 1.0;\n"
    "    gl_FragColor = qt_Opacity * vec4(y, y, y, c.a);\n"
    "}\n";

const char* const kVignetteFragment =
    "uniform lowp sampler2D inputImageTexture;\n"
    "uniform highp vec2 aspectRatio;\n"
    "uniform highp vec2 vignetteCenter;\n"
    "uniform lowp vec4 vignetteColor;\n"
    "uniform highp float vignetteStart;\n"
    "uniform highp float vignetteEnd;\n"
    "varying highp vec2 qt_TexCoord0;\n"
    "void main()\n"
    "{\n"
    "    lowp vec4 c = texture2D(inputImageTexture, qt_TexCoord0);\n"
    "    highp float d = distance(qt_TexCoord0 * aspectRatio, vignetteCenter * aspectRatio);\n"
    "    highp float k = smoothstep(vignetteStart, vignetteEnd, d);\n"
    "    gl_FragColor = vec4(mix(c.rgb, vignetteColor.rgb, k), c.a);\n"
    "}\n";

QString oldFilmFragment()
{
    return QString::fromLatin1(
               "uniform lowp sampler2D source;\n"
               "uniform lowp float qt_Opacity;\n"
               "uniform highp float SepiaValue;\n"
               "uniform highp float NoiseValue;\n"
               "uniform highp float ScratchValue;\n"
               "uniform highp float InnerVignetting;\n"
               "uniform highp float OuterVignetting;\n"
               "uniform highp float RandomValue;\n"
               "uniform highp float TimeLapse;\n"
               "uniform highp vec2 aspectRatio;\n"
               "uniform highp vec2 center;\n"
               "uniform highp vec2 resolution;\n"
               "varying highp vec2 qt_TexCoord0;\n") +
           QString::fromLatin1(fxglsl::simplexNoise()) +
           QString::fromLatin1(
               "highp float overlay(highp float s, highp float g)\n"
               "{\n"
               "    return g <= 0.5 ? 2.0 * s * g : 1.0 - 2.0 * (1.0 - g) * (1.0 - s);\n"
               "}\n"
               "void main()\n"
               "{\n"
               "    highp vec2 uv = qt_TexCoord0;\n"
               "    lowp vec4 src = texture2D(source, uv);\n"
               "    highp float grey = (src.r + src.g + src.b) / 3.0;\n"
               "    highp vec3 sepia = vec3(112.0, 66.0, 20.0) / 255.0;\n"
               "    highp vec3 over = vec3(overlay(sepia.r, grey), overlay(sepia.g, grey), overlay(sepia.b, grey));\n"
               "    highp vec3 colour = vec3(grey) + SepiaValue * (over - vec3(grey));\n"
               "    highp float n = snoise((uv - center) * (1024.0 + RandomValue * 512.0)) * 0.5;\n"
               "    colour += vec3(n * NoiseValue);\n"
               "    if (RandomValue < ScratchValue) {\n"
               "        highp float dist = 1.0 / ScratchValue;\n"
               "        highp float d = distance(uv * aspectRatio, vec2(RandomValue * dist) * aspectRatio);\n"
               "        if (d < 0.4) {\n"
               "            highp float turbulence = snoise(uv * 2.5);\n"
               "            highp float v = 0.5 + 0.5 * sin((uv.x * 8.0 + uv.y + turbulence) * 3.141592 + TimeLapse);\n"
               "            v = clamp(v * 10000.0 + 0.35, 0.0, 1.0);\n"
               "            colour *= v;\n"
               "        }\n"
               "    }\n"
               "    highp float dv = distance(uv * aspectRatio, center * aspectRatio);\n"
               "    colour = mix(colour, vec3(0.0), smoothstep(InnerVignetting, OuterVignetting, dv));\n"
               "    gl_FragColor = vec4(colour, src.a);\n"
               "}\n");
}

bool usable(const BaseEffect& effect, const BaseShader& shader, GLFramebufferObject* source, const QRect& rect)
{
    return effect.initialized && shader.isLinked() && source && source->width() > 0 && source->height() > 0 &&
           rect.width() > 0 && rect.height() > 0;
}

} // namespace

int randomValue(int low, int high)
{
    const int span = high - low + 1;
    if (span <= 0)
        return low;
    return low + (qrand() % span);
}

// ---- Pixelate

Pixelate::Pixelate(LibEffect* library, const QString& category, const QString& name)
    : BaseEffect(library, category, name)
{
}

bool Pixelate::initialize()
{
    if (!setFragmentShader(QString::fromLatin1(kPixelateFragment)))
        return false;
    initialized = true;
    appendValue(EffectValue("Size", "Size", 1.0, 100.0, 8.0));
    return true;
}

bool Pixelate::render(GLFramebufferObject*, GLFramebufferObject* source, GLFramebufferObject* source2,
                      const QRect& rect, const QMatrix4x4& matrix, const EffectModel& given, float, float)
{
    if (!usable(*this, *this, source, rect))
        return false;
    const EffectModel model = fxsupport::fittedModel(given, *this);
    const float w = float(source->width());
    const float h = float(source->height());
    // A cell narrower than one pixel has no defined centre (and a zero cell divides by zero).
    const float size = qMax(1.0f, fxsupport::number(model, 0));
    program()->bind();
    program()->setUniformValue("fractionalWidthOfPixel", size / w);
    program()->setUniformValue("aspectRatio", h / w);
    program()->setUniformValue("topLeft", QVector2D(float(rect.left()) / w, (h - float(rect.top())) / h));
    renderEffect(source, source2, drawRect(rect), matrix);
    program()->release();
    return true;
}

// ---- Threshold

Threshold::Threshold(LibEffect* library, const QString& category, const QString& name)
    : BaseEffect(library, category, name)
{
}

bool Threshold::initialize()
{
    if (!setFragmentShader(QString::fromLatin1(kThresholdFragment)))
        return false;
    initialized = true;
    appendValue(EffectValue("Threshold", "Threshold", 0.0, 100.0, 50.0));
    return true;
}

bool Threshold::render(GLFramebufferObject*, GLFramebufferObject* source, GLFramebufferObject* source2,
                       const QRect& rect, const QMatrix4x4& matrix, const EffectModel& given, float, float)
{
    if (!usable(*this, *this, source, rect))
        return false;
    const EffectModel model = fxsupport::fittedModel(given, *this);
    program()->bind();
    program()->setUniformValue("threshold", qMax(0.01f, fxsupport::number(model, 0) / 100.0f));
    program()->setUniformValue("qt_Opacity", GLfloat(1.0f));
    renderEffect(source, source2, drawRect(rect), matrix);
    return true;
}

// ---- Vignette

Vignette::Vignette(LibEffect* library, const QString& category, const QString& name)
    : BaseEffect(library, category, name)
{
}

bool Vignette::initialize()
{
    if (!setFragmentShader(QString::fromLatin1(kVignetteFragment)))
        return false;
    initialized = true;
    appendValue(EffectValue("Vignetting", "Vignetting", 0.0, 100.0, 65.0));
    return true;
}

bool Vignette::render(GLFramebufferObject*, GLFramebufferObject* source, GLFramebufferObject* source2,
                      const QRect& rect, const QMatrix4x4& matrix, const EffectModel& given, float, float)
{
    if (!usable(*this, *this, source, rect))
        return false;
    const EffectModel model = fxsupport::fittedModel(given, *this);
    const float p = fxsupport::number(model, 0) / 100.0f;
    program()->bind();
    program()->setUniformValue("aspectRatio", fxstylize::aspect(rect, source->size()));
    program()->setUniformValue("vignetteCenter", fxstylize::centre(rect, source->size()));
    program()->setUniformValue("vignetteColor", QVector4D(0.0f, 0.0f, 0.0f, 1.0f));
    program()->setUniformValue("vignetteStart", 1.0f - p);
    program()->setUniformValue("vignetteEnd", 1.4f - p);
    renderEffect(source, source2, drawRect(rect), matrix);
    return true;
}

// ---- OldFilm

OldFilm::OldFilm(LibEffect* library, const QString& category, const QString& name)
    : BaseEffect(library, category, name)
{
}

bool OldFilm::initialize()
{
    if (!setFragmentShader(oldFilmFragment()))
        return false;
    initialized = true;
    appendValue(EffectValue("Sepia", "Sepia", 0.0, 100.0, 10.0));
    appendValue(EffectValue("Noise", "Noise", 0.0, 100.0, 20.0));
    appendValue(EffectValue("Scratch", "Scratch", 0.0, 100.0, 30.0));
    appendValue(EffectValue("Vignetting", "Vignetting", 0.0, 100.0, 50.0));
    appendValue(EffectValue("Animated", "Animated", true));
    return true;
}

bool OldFilm::render(GLFramebufferObject*, GLFramebufferObject* source, GLFramebufferObject* source2,
                     const QRect& rect, const QMatrix4x4& matrix, const EffectModel& given, float, float)
{
    if (!usable(*this, *this, source, rect))
        return false;
    const EffectModel model = fxsupport::fittedModel(given, *this);
    // A model stored with another number of values runs animated, whatever it holds.
    const bool animated = given.values().size() != 5 || fxsupport::checked(model, 4);
    float random = 0.0f;
    if (animated) {
        random = float(qrand() % 101) / 100.0f;
        m_timeLapse = m_timeLapse > 1.0f ? 0.0f : float(double(m_timeLapse) + 0.001);
    }
    const float vignetting = fxsupport::number(model, 3) / 100.0f;
    program()->bind();
    program()->setUniformValue("SepiaValue", fxsupport::number(model, 0) / 100.0f);
    program()->setUniformValue("NoiseValue", fxsupport::number(model, 1) / 100.0f);
    program()->setUniformValue("ScratchValue", fxsupport::number(model, 2) / 100.0f);
    program()->setUniformValue("InnerVignetting", 1.0f - vignetting);
    program()->setUniformValue("OuterVignetting", 1.4f - vignetting);
    program()->setUniformValue("RandomValue", random);
    program()->setUniformValue("aspectRatio", fxstylize::aspect(rect, source->size()));
    program()->setUniformValue("center", fxstylize::centre(rect, source->size()));
    program()->setUniformValue("resolution", fxstylize::ratio(rect, source->size()));
    program()->setUniformValue("qt_Opacity", GLfloat(1.0f));
    program()->setUniformValue("TimeLapse", m_timeLapse);
    renderEffect(source, source2, drawRect(rect), matrix);
    return true;
}

TQ_EFFECT_CLASS(Pixelate)
TQ_EFFECT_CLASS(Threshold)
TQ_EFFECT_CLASS(Vignette)
TQ_EFFECT_CLASS(OldFilm)
