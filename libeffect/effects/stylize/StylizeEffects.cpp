/*
 * Four looks, each a fragment shader run over a source frame-buffer and driven by positional
 * parameters. setUp adds the parameters, fragmentSource supplies the GLSL text, and setUniforms
 * reads the values back by index, so the order of the add calls and the indices must change
 * together. Percentages are divided by 100 on the way to the shader, and rectangle geometry comes
 * from the fxstylize helpers or is worked out in place. OldFilm alone keeps state between renders:
 * a phase that moves its scratches. One helper decides whether it is animated, both for the query
 * and for the drawing, so the two cannot disagree.
 */
#include "libeffect/effects/stylize/StylizeEffects.h"

#include "libeffect/core/EffectClassRegistry.h"
#include "libeffect/effects/stylize/SimplexNoiseGlsl.h"
#include "libeffect/effects/stylize/StylizeGeometry.h"

#include <QRandomGenerator>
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

// The weights add up to 1, so white has brightness 1 and can be compared with a threshold of 0 to
// 1. A brightness equal to the threshold turns white. Alpha passes through unchanged.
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

// Both points are multiplied by aspectRatio before the distance is taken, so the distance counts
// rectangle widths and heights and the shade is an ellipse fitted to the rectangle: about 0.5 at
// the middle of an edge and 0.707 in a corner.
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

// The noise text is joined in between the declarations and main because GLSL needs snoise declared
// before its use. Sepia comes first, then grain, scratches and the vignette, which therefore
// darkens the scratches too. Scratches appear when RandomValue is below ScratchValue: at 0.3 that
// is 30 of the 101 possible draws. ScratchValue 0 never enters that branch, so 1.0 / ScratchValue
// does not divide by zero there.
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

// The index must lie inside the list, since at() does no fitting of its own; callers rely on a
// list laid out as setUp declares it.
float number(const QList<EffectValue>& values, int index)
{
    return float(values.at(index).value);
}

} // namespace

int randomValue(int low, int high)
{
    // Both ends are included: 3 to 7 gives a span of 5, and the draw of 0 to 4 is added to 3.
    const int span = high - low + 1;
    // A reversed range, such as 5 to 3 with span -1, returns low without drawing, because bounded
    // needs a positive limit.
    if (span <= 0)
        return low;
    return low + QRandomGenerator::global()->bounded(span);
}

// ---- Pixelate

QString Pixelate::fragmentSource() const
{
    return QString::fromLatin1(kPixelateFragment);
}

void Pixelate::setUp()
{
    addNumber("Size", 1.0, 100.0, 8.0);
}

void Pixelate::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    const float w = frame.sourceWidth();
    const float h = frame.sourceHeight();
    // A cell narrower than one pixel has no defined centre (and a zero cell divides by zero).
    const float size = qMax(1.0f, number(values, 0));
    // Size counts source pixels and the shader divides by the aspect to keep cells square. Size 8
    // on 1920 x 1080 gives a width of 8 / 1920 and a height of (8 / 1920) / 0.5625 = 8 / 1080.
    program->setUniformValue("fractionalWidthOfPixel", size / w);
    program->setUniformValue("aspectRatio", h / w);
    // The rectangle's top is counted downwards but texture coordinates run upwards, hence the
    // flip: top 108 of 1080 becomes 0.9.
    program->setUniformValue("topLeft", QVector2D(float(frame.rect.left()) / w, (h - float(frame.rect.top())) / h));
}

// ---- Threshold

QString Threshold::fragmentSource() const
{
    return QString::fromLatin1(kThresholdFragment);
}

void Threshold::setUp()
{
    addNumber("Threshold", 0.0, 100.0, 50.0);
}

void Threshold::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame&)
{
    // The floor of 0.01 keeps black pixels black at parameter 0; against a threshold of 0 no
    // brightness would be below it and the whole picture would turn white.
    program->setUniformValue("threshold", qMax(0.01f, number(values, 0) / 100.0f));
    program->setUniformValue("qt_Opacity", GLfloat(1.0f));
}

// ---- Vignette

QString Vignette::fragmentSource() const
{
    return QString::fromLatin1(kVignetteFragment);
}

void Vignette::setUp()
{
    addNumber("Vignetting", 0.0, 100.0, 65.0);
}

void Vignette::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    const float p = number(values, 0) / 100.0f;
    const QSize size = frame.source->size();
    program->setUniformValue("aspectRatio", fxstylize::aspect(frame.rect, size));
    program->setUniformValue("vignetteCenter", fxstylize::centre(frame.rect, size));
    program->setUniformValue("vignetteColor", QVector4D(0.0f, 0.0f, 0.0f, 1.0f));
    // The soft band is always 0.4 wide and moves inwards as the parameter grows. 65 gives 0.35 to
    // 0.75; 0 gives 1.0 to 1.4, which starts beyond the corners and darkens nothing inside the
    // rectangle.
    program->setUniformValue("vignetteStart", 1.0f - p);
    program->setUniformValue("vignetteEnd", 1.4f - p);
}

// ---- OldFilm

QString OldFilm::fragmentSource() const
{
    return oldFilmFragment();
}

void OldFilm::setUp()
{
    // The switch has to stay the fifth value: oldFilmAnimated tests for exactly five values and
    // reads index 4, so adding or moving a parameter means changing it as well.
    addNumber("Sepia", 0.0, 100.0, 10.0);
    addNumber("Noise", 0.0, 100.0, 20.0);
    addNumber("Scratch", 0.0, 100.0, 30.0);
    addNumber("Vignetting", 0.0, 100.0, 50.0);
    addSwitch("Animated", true);
}

namespace {

// A model stored with another number of values runs animated, whatever it holds.
bool oldFilmAnimated(const EffectModel& given, const QList<EffectValue>& fitted)
{
    // The count comes from the model as given, because fitting would hide a differing count; the
    // switch comes from the fitted list. The count is tested first, so the switch matters only for
    // a model of five values.
    return given.values().size() != 5 || fitted.at(4).checked;
}

} // namespace

bool OldFilm::changesEachRender(const EffectModel& given) const
{
    // Before initialization there is no usable definition to fit the model to, so the answer is
    // simply no.
    if (!initialized)
        return false;
    EffectModel holder;
    return oldFilmAnimated(given, fitted(given, *this, holder).values());
}

void OldFilm::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    // frame.given is the model before fitting, which the count test needs; values is the list
    // after it.
    const bool animated = oldFilmAnimated(*frame.given, values);
    float random = 0.0f;
    if (animated) {
        // bounded(101) yields 0 to 100, so random covers 0.00 to 1.00 inclusive. Without animation
        // it stays 0, which is below any positive Scratch value: the scratches then show at every
        // render, in one place.
        random = float(QRandomGenerator::global()->bounded(101)) / 100.0f;
        // The test looks at the old phase, so the phase passes 1 once before it returns to 0,
        // after roughly a thousand animated renders. It advances per render, not per unit of time,
        // and holds its last value while animation is off.
        m_timeLapse = m_timeLapse > 1.0f ? 0.0f : float(double(m_timeLapse) + 0.001);
    }
    const float vignetting = number(values, 3) / 100.0f;
    const QSize size = frame.source->size();
    program->setUniformValue("SepiaValue", number(values, 0) / 100.0f);
    program->setUniformValue("NoiseValue", number(values, 1) / 100.0f);
    program->setUniformValue("ScratchValue", number(values, 2) / 100.0f);
    // The default of 50 shades from 0.5 to 0.9, so darkening starts at the middle of the edges and
    // is about half complete in the corners.
    program->setUniformValue("InnerVignetting", 1.0f - vignetting);
    program->setUniformValue("OuterVignetting", 1.4f - vignetting);
    program->setUniformValue("RandomValue", random);
    program->setUniformValue("aspectRatio", fxstylize::aspect(frame.rect, size));
    program->setUniformValue("center", fxstylize::centre(frame.rect, size));
    program->setUniformValue("resolution", fxstylize::ratio(frame.rect, size));
    program->setUniformValue("qt_Opacity", GLfloat(1.0f));
    program->setUniformValue("TimeLapse", m_timeLapse);
}

TQ_EFFECT_CLASS(Pixelate)
TQ_EFFECT_CLASS(Threshold)
TQ_EFFECT_CLASS(Vignette)
TQ_EFFECT_CLASS(OldFilm)
