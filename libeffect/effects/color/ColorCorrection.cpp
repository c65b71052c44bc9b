/*
 * Pairs GLSL fragments with the settings that drive them. setUp registers the settings, and
 * setUniforms reads them back by position and scales them to the units the shader works in. The
 * order of the add calls in setUp therefore has to match the indexes in setUniforms. Colour curves
 * that are not linear, such as a power or a hue turn, run on straight colour: the shader goes
 * through unpremultiply first and multiplies by alpha again on output.
 */
#include "libeffect/effects/color/ColorCorrection.h"

#include "libeffect/core/EffectClassRegistry.h"
#include "libeffect/passes/PassUniforms.h"

#include <QVector3D>
#include <QtMath>

namespace {

// Un-premultiplying divides by at least 1/256, so a transparent pixel stays black.
const char* const kUnpremultiply = R"(
vec4 unpremultiply(vec4 c) { return vec4(c.rgb / max(1.0 / 256.0, c.a), c.a); }
)";

// GLSL accepts a version directive only ahead of all other code, so it is added here and a body
// must not bring its own. The helper comes before the body because a GLSL function has to be
// declared before it is called.
QString withHelpers(const char* body)
{
    return QString::fromLatin1("#version 120\n") + QString::fromLatin1(kUnpremultiply) + QString::fromLatin1(body);
}

// The index i is the setting's place in the setUp of the same class. It has to exist, as at() has
// no fallback value.
double valueAt(const QList<EffectValue>& values, int i)
{
    return values.at(i).value;
}

} // namespace

// ---------------------------------------------------------------- BrightnessContrast

QString BrightnessContrast::fragmentSource() const
{
    // Contrast scales the distance from mid grey by gain * contrast + 1. At -1 the slope is 0 and
    // every colour becomes 0.5; at 0 it is 1; at 0.5 the gain is 6.0625 and the slope about 4; at
    // 1 the slope is 18. Brightness then acts twice, as an offset and as a mix towards white: with
    // 0.5, a channel of 0.2 becomes 0.7 and then 0.85. With both at 0 the two steps change
    // nothing.
    return withHelpers(R"(
uniform lowp sampler2D source;
uniform lowp float qt_Opacity;
uniform highp float brightness;
uniform highp float contrast;
varying highp vec2 qt_TexCoord0;
void main()
{
    vec4 c = unpremultiply(texture2D(source, qt_TexCoord0));
    float k = 1.0 + contrast;
    float gain = contrast >= 0.0 ? 1.0 + k * k * k * k : 1.0;
    vec3 rgb = (c.rgb - 0.5) * (gain * contrast + 1.0) + 0.5;
    rgb = rgb + brightness;
    rgb = mix(rgb, vec3(1.0), brightness);
    gl_FragColor = vec4(rgb * c.a, c.a) * qt_Opacity;
}
)");
}

void BrightnessContrast::setUp()
{
    addNumber("Brightness", -100, 100, 0);
    addNumber("Contrast", -100, 100, 0);
}

void BrightnessContrast::setUniforms(GLShaderProgram* p, const QList<EffectValue>& v, const Frame&)
{
    p->setUniformValue("qt_Opacity", 1.0f);
    // Both settings go from -100..100 to -1..1, the range the slope formula is built for: below -1
    // the slope would turn negative and invert the picture.
    p->setUniformValue("brightness", float(valueAt(v, 0) / 100.0));
    p->setUniformValue("contrast", float(valueAt(v, 1) / 100.0));
}

// ---------------------------------------------------------------- Colorize

QString Colorize::fragmentSource() const
{
    // The pixel's luminance is screened with the chosen colour and mixed over the original by
    // strength. For an opaque pixel of grey 0.4 and a colour channel of 0.5, the screen gives 1 -
    // 0.6 * 0.5 = 0.7. Screening can only lighten, so the result is never darker than the grey.
    return withHelpers(R"(
uniform lowp sampler2D source;
uniform lowp float qt_Opacity;
uniform highp vec4 color;
uniform highp float strength;
varying highp vec2 qt_TexCoord0;
void main()
{
    vec4 c = texture2D(source, qt_TexCoord0);
    float grey = dot(c.rgb, vec3(0.212671, 0.715160, 0.072169));
    vec3 screened = vec3(1.0) - (vec3(1.0) - vec3(grey)) * (vec3(1.0) - color.rgb);
    gl_FragColor = vec4(mix(c.rgb, screened * c.a, strength), c.a);
}
)");
}

void Colorize::setUp()
{
    // Black adds nothing in a screen, so with these defaults an opaque picture simply turns 80
    // percent grey until another colour is chosen.
    addColour("Color", QColor(0, 0, 0, 255));
    addNumber("Strength", 0, 100, 80);
}

void Colorize::setUniforms(GLShaderProgram* p, const QList<EffectValue>& v, const Frame&)
{
    p->setUniformValue("qt_Opacity", 1.0f);
    // This setting is a colour, so it is read from the color field and not through valueAt.
    p->setUniformValue("color", PassUniforms::colour(v.at(0).color));
    p->setUniformValue("strength", float(valueAt(v, 1) / 100.0));
}

// ---------------------------------------------------------------- Levels

QString Levels::fragmentSource() const
{
    // Equal input bounds give a step at the bound instead of a division by zero.
    return withHelpers(R"(
uniform lowp sampler2D source;
uniform lowp float qt_Opacity;
uniform highp vec3 minimumInputRGB;
uniform highp vec3 maximumInputRGB;
uniform highp vec3 minimumOutputRGB;
uniform highp vec3 maximumOutputRGB;
uniform highp float minimumInputAlpha;
uniform highp float maximumInputAlpha;
uniform highp float minimumOutputAlpha;
uniform highp float maximumOutputAlpha;
uniform highp vec3 gamma;
varying highp vec2 qt_TexCoord0;
float linearstep(float e0, float e1, float x)
{
    float d = e1 - e0;
    if (abs(d) < 1.0e-6)
        return step(e0, x);
    return clamp((x - e0) / d, 0.0, 1.0);
}
void main()
{
    vec4 c = unpremultiply(texture2D(source, qt_TexCoord0));
    vec3 rgb = vec3(linearstep(minimumInputRGB.r, maximumInputRGB.r, c.r),
                    linearstep(minimumInputRGB.g, maximumInputRGB.g, c.g),
                    linearstep(minimumInputRGB.b, maximumInputRGB.b, c.b));
    float a = linearstep(minimumInputAlpha, maximumInputAlpha, c.a);
    rgb = pow(rgb, gamma);
    rgb = minimumOutputRGB + rgb * (maximumOutputRGB - minimumOutputRGB);
    a = minimumOutputAlpha + a * (maximumOutputAlpha - minimumOutputAlpha);
    gl_FragColor = vec4(rgb * a, a) * qt_Opacity;
}
)");
}

void Levels::setUp()
{
    addNumber("Input Black", 0, 255, 0);
    addNumber("Input White", 0, 255, 255);
    addNumber("Gamma", 0, 300, 100);
    addNumber("Output Black", 0, 255, 0);
    addNumber("Output White", 0, 255, 255);
}

void Levels::setUniforms(GLShaderProgram* p, const QList<EffectValue>& v, const Frame&)
{
    // The same level is used for all three channels. The cast to int drops any fraction first, so
    // the bound falls on a whole step of 255: 51.8 counts as 51 and gives 0.2.
    auto level = [&](int i) {
        const float x = float(int(valueAt(v, i))) / 255.0f;
        return QVector3D(x, x, x);
    };
    const float g = float(valueAt(v, 2) / 100.0);
    // The shader raises to this power, so the setting is turned into its reciprocal. Gamma 100
    // gives exponent 1 and no change; 200 gives 0.5 and lifts 0.25 to 0.5. The floor keeps a
    // setting of 0 from dividing by zero.
    const float exponent = 1.0f / qMax(0.0001f, g);
    p->setUniformValue("qt_Opacity", 1.0f);
    p->setUniformValue("minimumInputRGB", level(0));
    p->setUniformValue("maximumInputRGB", level(1));
    // The output bounds sit at 3 and 4 because Gamma was registered between the two pairs, at 2.
    p->setUniformValue("minimumOutputRGB", level(3));
    p->setUniformValue("maximumOutputRGB", level(4));
    // Bounds of 0 and 1 on both sides make the alpha mapping an identity, so the levels change
    // colour only.
    p->setUniformValue("minimumInputAlpha", 0.0f);
    p->setUniformValue("maximumInputAlpha", 1.0f);
    p->setUniformValue("minimumOutputAlpha", 0.0f);
    p->setUniformValue("maximumOutputAlpha", 1.0f);
    p->setUniformValue("gamma", QVector3D(exponent, exponent, exponent));
}

// ---------------------------------------------------------------- HueSaturation

QString HueSaturation::fragmentSource() const
{
    // Saturation is applied first, in RGB, by moving the colour away from or towards its luma: -1
    // leaves grey, 0 changes nothing, 1 doubles the distance. The hue is then turned in HSL, where
    // it is counted in whole turns and wrapped with fract, so the negative hue that toHsl gives a
    // red with more blue than green needs no special case. Pure red is (0, 1, 0.5); half a turn
    // makes it (0.5, 1, 0.5), which fromHsl returns as cyan. Near-grey colours skip the hue step,
    // as their channel spread would be a divisor close to zero.
    return withHelpers(R"(
uniform lowp sampler2D source;
uniform lowp float qt_Opacity;
uniform highp vec3 hsl;
varying highp vec2 qt_TexCoord0;
vec3 toHsl(vec3 c)
{
    float mx = max(max(c.r, c.g), c.b);
    float mn = min(min(c.r, c.g), c.b);
    float l = (mx + mn) * 0.5;
    float d = mx - mn;
    if (d <= 1.0 / 256.0)
        return vec3(0.0, 0.0, l);
    float s = l < 0.5 ? d / (mx + mn) : d / (2.0 - (mx + mn));
    float h;
    if (c.r == mx)
        h = (c.g - c.b) / d;
    else if (c.g == mx)
        h = 2.0 + (c.b - c.r) / d;
    else
        h = 4.0 + (c.r - c.g) / d;
    return vec3(h / 6.0, s, l);
}
float channel(float p, float q, float t)
{
    t = fract(t);
    if (t < 1.0 / 6.0)
        return p + (q - p) * 6.0 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3.0)
        return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}
vec3 fromHsl(vec3 c)
{
    if (c.y < 1.0 / 256.0)
        return vec3(c.z);
    float q = c.z < 0.5 ? c.z * (1.0 + c.y) : c.z + c.y - c.z * c.y;
    float p = 2.0 * c.z - q;
    float h = fract(c.x);
    return vec3(channel(p, q, h + 1.0 / 3.0), channel(p, q, h), channel(p, q, h - 1.0 / 3.0));
}
void main()
{
    vec4 c = unpremultiply(texture2D(source, qt_TexCoord0));
    float luma = dot(c.rgb, vec3(0.2125, 0.7154, 0.0721));
    vec3 rgb = mix(vec3(luma), c.rgb, 1.0 + hsl.y);
    vec3 h = toHsl(rgb);
    h.x += hsl.x;
    rgb = fromHsl(h);
    gl_FragColor = vec4(rgb * c.a, c.a) * qt_Opacity;
}
)");
}

void HueSaturation::setUp()
{
    addNumber("Hue", -100, 100, 0);
    addNumber("Saturation", -100, 100, 0);
}

void HueSaturation::setUniforms(GLShaderProgram* p, const QList<EffectValue>& v, const Frame&)
{
    p->setUniformValue("qt_Opacity", 1.0f);
    // A hue setting of 100 is one full turn: 25 turns the hue by 90 degrees, and both ends of the
    // range arrive back at the hue they started from. Saturation is passed as -1..1, which the
    // shader offsets by 1 to get its mixing factor.
    p->setUniformValue("hsl", QVector3D(float(valueAt(v, 0) / 100.0), float(valueAt(v, 1) / 100.0), 0.0f));
}

// ---------------------------------------------------------------- Exposure

QString Exposure::fragmentSource() const
{
    return withHelpers(R"(
uniform lowp sampler2D source;
uniform lowp float qt_Opacity;
uniform highp float exposure;
varying highp vec2 qt_TexCoord0;
void main()
{
    vec4 c = texture2D(source, qt_TexCoord0);
    gl_FragColor = vec4(c.rgb * pow(2.0, exposure) * c.a, c.a);
}
)");
}

void Exposure::setUp()
{
    addNumber("Exposure", -100, 100, 0);
}

void Exposure::setUniforms(GLShaderProgram* p, const QList<EffectValue>& v, const Frame&)
{
    p->setUniformValue("qt_Opacity", 1.0f);
    // Divided by 10 and not by 100, because the shader uses the value as an exponent of two. Ten
    // units are one doubling: 10 gives a factor of 2, -20 a factor of 0.25, and the ends of the
    // range reach 1024 and 1/1024.
    p->setUniformValue("exposure", float(valueAt(v, 0) / 10.0));
}

// ---------------------------------------------------------------- Sepia

QString Sepia::fragmentSource() const
{
    // The mean of the channels is overlaid with a fixed brown. The two branches of overlay meet at
    // grey 0.5, where both return the brown itself, so there is no jump; grey 0 stays 0 and grey 1
    // stays 1. The intensity mixes between the grey and the toned picture, so 0 gives a greyscale
    // picture and not the original colours.
    return withHelpers(R"(
uniform lowp sampler2D source;
uniform lowp float qt_Opacity;
uniform highp float sepiaValue;
varying highp vec2 qt_TexCoord0;
float overlay(float grey, float s)
{
    return grey <= 0.5 ? 2.0 * s * grey : 1.0 - 2.0 * (1.0 - grey) * (1.0 - s);
}
void main()
{
    vec4 c = texture2D(source, qt_TexCoord0);
    float grey = (c.r + c.g + c.b) / 3.0;
    vec3 s = vec3(112.0, 66.0, 20.0) / 255.0;
    vec3 o = vec3(overlay(grey, s.r), overlay(grey, s.g), overlay(grey, s.b));
    gl_FragColor = vec4(vec3(grey) + sepiaValue * (o - vec3(grey)), c.a);
}
)");
}

void Sepia::setUp()
{
    addNumber("Intensity", 0, 100, 60);
}

void Sepia::setUniforms(GLShaderProgram* p, const QList<EffectValue>& v, const Frame&)
{
    p->setUniformValue("qt_Opacity", 1.0f);
    p->setUniformValue("sepiaValue", float(valueAt(v, 0) / 100.0));
}

// ---------------------------------------------------------------- WhiteBalance

QString WhiteBalance::fragmentSource() const
{
    // Tint works in YIQ: it raises q by at most 0.05226, which lifts red and blue and lowers
    // green, while the clamp holds q within its limits. Temperature then mixes in an overlay with
    // a warm orange. Its blue part is 0, so at full temperature blue below 0.5 drops to 0 and a
    // blue of 0.8 falls to 1 - 2 * 0.2 = 0.6. With both at 0 an opaque pixel comes back nearly
    // unchanged, up to the rounding of the matrix constants.
    return withHelpers(R"(
uniform lowp sampler2D inputImageTexture;
uniform lowp float qt_Opacity;
uniform highp float temperature;
uniform highp float tint;
varying highp vec2 qt_TexCoord0;
float warm(float c, float w)
{
    return c < 0.5 ? 2.0 * c * w : 1.0 - 2.0 * (1.0 - c) * (1.0 - w);
}
void main()
{
    vec4 c = texture2D(inputImageTexture, qt_TexCoord0);
    float y = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    float i = dot(c.rgb, vec3(0.596, -0.274, -0.322));
    float q = dot(c.rgb, vec3(0.212, -0.523, 0.311));
    q = clamp(q + tint * 0.5226 * 0.1, -0.5226, 0.5226);
    vec3 rgb = vec3(y + 0.956 * i + 0.621 * q, y - 0.272 * i - 0.647 * q, y - 1.105 * i + 1.702 * q);
    vec3 w = vec3(0.93, 0.54, 0.0);
    vec3 warmed = vec3(warm(rgb.r, w.r), warm(rgb.g, w.g), warm(rgb.b, w.b));
    gl_FragColor = vec4(mix(rgb, warmed, temperature) * c.a, c.a);
}
)");
}

void WhiteBalance::setUp()
{
    addNumber("Temperature", 0, 100, 0);
    addNumber("Tint", 0, 100, 0);
}

void WhiteBalance::setUniforms(GLShaderProgram* p, const QList<EffectValue>& v, const Frame&)
{
    p->setUniformValue("qt_Opacity", 1.0f);
    p->setUniformValue("temperature", float(valueAt(v, 0) / 100.0));
    p->setUniformValue("tint", float(valueAt(v, 1) / 100.0));
}

// ---------------------------------------------------------------- Isolate

QString Isolate::fragmentSource() const
{
    // Pixels whose hue lies near the target keep their colour and the others turn grey. The hue is
    // a ratio of channel differences, so premultiplied alpha cancels out and needs no undoing. h2
    // is the same hue one full turn away, which lets the window cross 0 degrees: with target 350
    // and width 30, hue 5 fails by 345 but its twin 365 is only 15 away and is kept.
    return withHelpers(R"(
uniform lowp sampler2D source;
uniform lowp float qt_Opacity;
uniform highp float targetHue;
uniform highp float windowWidth;
uniform highp float dividerValue;
varying highp vec2 qt_TexCoord0;
float hueOf(vec3 c)
{
    float mx = max(max(c.r, c.g), c.b);
    float mn = min(min(c.r, c.g), c.b);
    float d = mx - mn;
    if (d <= 0.0)
        return 0.0;
    float h = 0.0;
    if (c.r == mx && c.g != mx)
        h += (c.g - c.b) / d;
    if (c.g == mx && c.b != mx)
        h += 2.0 + (c.b - c.r) / d;
    if (c.b == mx && c.r != mx)
        h += 4.0 + (c.r - c.g) / d;
    return 60.0 * h;
}
void main()
{
    vec4 c = texture2D(source, qt_TexCoord0);
    float h = hueOf(c.rgb);
    float h2 = h > targetHue ? h - 360.0 : h + 360.0;
    bool keep = qt_TexCoord0.x > dividerValue || abs(h - targetHue) < windowWidth
        || abs(h2 - targetHue) < windowWidth;
    vec3 rgb = keep ? c.rgb : vec3(dot(c.rgb, vec3(0.3, 0.59, 0.11)));
    gl_FragColor = vec4(rgb, c.a) * qt_Opacity;
}
)");
}

void Isolate::setUp()
{
    addNumber("Hue", 0, 100, 50);
    addNumber("Width", 0, 100, 50);
}

void Isolate::setUniforms(GLShaderProgram* p, const QList<EffectValue>& v, const Frame&)
{
    p->setUniformValue("qt_Opacity", 1.0f);
    // The setting covers the colour circle once, so the default of 50 is 180 degrees, cyan, and 0
    // and 100 are both red.
    p->setUniformValue("targetHue", float(valueAt(v, 0) / 100.0 * 360.0));
    // The width counts to each side of the target: 50 keeps hues less than 30 degrees away. The
    // shader compares strictly, so 0 keeps no colour at all.
    p->setUniformValue("windowWidth", float(valueAt(v, 1) / 100.0 * 60.0));
    // A divider at the right edge applies the effect over the full width; the shader leaves the
    // part to the right of it in colour.
    p->setUniformValue("dividerValue", 1.0f);
}

// ---------------------------------------------------------------- Desaturation

QString Desaturation::fragmentSource() const
{
    // The grey is the plain mean of the channels, not a luminance. At 0.8, a pixel of (0.9, 0.3,
    // 0.3) has mean 0.5 and becomes (0.58, 0.46, 0.46). Mean and mix are both linear, so they hold
    // for premultiplied colour too, and alpha is the same on both sides of the mix.
    return withHelpers(R"(
uniform lowp sampler2D source;
uniform lowp float qt_Opacity;
uniform highp float desaturation;
varying highp vec2 qt_TexCoord0;
void main()
{
    vec4 c = texture2D(source, qt_TexCoord0);
    float grey = (c.r + c.g + c.b) / 3.0;
    gl_FragColor = mix(c, vec4(grey, grey, grey, c.a), desaturation);
}
)");
}

void Desaturation::setUp()
{
    addNumber("Desaturation", 0, 100, 80);
}

void Desaturation::setUniforms(GLShaderProgram* p, const QList<EffectValue>& v, const Frame&)
{
    p->setUniformValue("qt_Opacity", 1.0f);
    p->setUniformValue("desaturation", float(valueAt(v, 0) / 100.0));
}

// ---------------------------------------------------------------- Invert

QString Invert::fragmentSource() const
{
    return withHelpers(R"(
uniform lowp sampler2D source;
uniform lowp float qt_Opacity;
varying highp vec2 qt_TexCoord0;
void main()
{
    vec4 c = texture2D(source, qt_TexCoord0);
    gl_FragColor = vec4((vec3(1.0) - c.rgb) * c.a, c.a);
}
)");
}

// With no settings registered, setUniforms has no values to read.
void Invert::setUp() {}

void Invert::setUniforms(GLShaderProgram* p, const QList<EffectValue>&, const Frame&)
{
    p->setUniformValue("qt_Opacity", 1.0f);
}

// ---------------------------------------------------------------- Gamma

QString Gamma::fragmentSource() const
{
    // A power is not linear, so it has to see straight colour; on premultiplied values the curve
    // would shift with the alpha. An exponent of 0.5 turns 0.25 into 0.5, an exponent of 2 turns
    // it into 0.0625.
    return withHelpers(R"(
uniform lowp sampler2D source;
uniform lowp float qt_Opacity;
uniform highp float gamma;
varying highp vec2 qt_TexCoord0;
void main()
{
    vec4 c = unpremultiply(texture2D(source, qt_TexCoord0));
    gl_FragColor = vec4(pow(c.rgb, vec3(gamma)) * c.a, c.a) * qt_Opacity;
}
)");
}

void Gamma::setUp()
{
    addNumber("Gamma", 0, 200, 100);
}

void Gamma::setUniforms(GLShaderProgram* p, const QList<EffectValue>& v, const Frame&)
{
    // "Gamma" 0 would be an infinite exponent: floored like the levels gamma (exponent 10000).
    const float g = float(valueAt(v, 0) / 100.0);
    p->setUniformValue("qt_Opacity", 1.0f);
    p->setUniformValue("gamma", 1.0f / qMax(0.0001f, g));
}

TQ_EFFECT_CLASS(BrightnessContrast)
TQ_EFFECT_CLASS(Colorize)
TQ_EFFECT_CLASS(Levels)
TQ_EFFECT_CLASS(HueSaturation)
TQ_EFFECT_CLASS(Exposure)
TQ_EFFECT_CLASS(Sepia)
TQ_EFFECT_CLASS(WhiteBalance)
TQ_EFFECT_CLASS(Isolate)
TQ_EFFECT_CLASS(Desaturation)
TQ_EFFECT_CLASS(Invert)
TQ_EFFECT_CLASS(Gamma)
