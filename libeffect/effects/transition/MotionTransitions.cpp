/*
 * Four shaders that move the outgoing picture off the frame and leave transparency behind.
 * DoomScreen and TilesScanline work in window pixels and divide by the resolution to sample, while
 * Slide and Fold work in the coordinates of framePosition. The position follows from progress and
 * the uniforms alone, so frames can be drawn in any order.
 */
#include "libeffect/effects/transition/MotionTransitions.h"

#include "libeffect/core/EffectClassRegistry.h"

#include <QtGlobal>

namespace {

// A bar width below 1 pixel would divide by zero: bars are at least one pixel wide.
const char* const kDoomScreen =
    "uniform int barWidth;\n"
    "uniform float amplitude;\n"
    "uniform float noise;\n"
    "uniform float frequency;\n"
    "float rnd(float n)\n"
    "{\n"
    "    return fract(mod(n * 67123.313, 12.0) * sin(n * 10.3) * cos(n));\n"
    "}\n"
    "float wave(float n, float width)\n"
    "{\n"
    "    float f = n * frequency * 0.1 * width;\n"
    "    return cos(0.5 * f) * cos(0.13 * f) * sin(0.3 * (f + 10.0)) / 2.0 + 0.5;\n"
    "}\n"
    "void main()\n"
    "{\n"
    "    int width = barWidth < 1 ? 1 : barWidth;\n"
    "    float bar = float(int(gl_FragCoord.x) / width);\n"
    "    float w = wave(bar, float(width));\n"
    "    float pos = noise == 0.0 ? w : mix(w, rnd(bar), noise);\n"
    "    float phase = progress * (1.0 + pos * amplitude);\n"
    "    float y = gl_FragCoord.y / resolution.y;\n"
    "    if (phase + y < 1.0)\n"
    "        gl_FragColor = texture2D(from, vec2(gl_FragCoord.x, gl_FragCoord.y + phase * resolution.y) / resolution);\n"
    "    else\n"
    "        gl_FragColor = transparent;\n"
    "}\n";

// Tiles of 64 pixels turn one after another along each row, starting with the row at y = 0. A
// frame of 1920 x 1080 has 30 x 17 = 510 tiles, so tile 255 starts at progress 0.5, and each
// finishes within half its slot. While f is at most 0.5 the picture is squeezed between f and 1 -
// f: at f = 0.25, u.x from 0.25 to 0.75 reads the tile from 0 to 1. After that a transparent strip
// widens from the middle. Discarded fragments keep what the target already holds.
const char* const kTilesScanline =
    "void main()\n"
    "{\n"
    "    vec2 fragment = gl_FragCoord.xy;\n"
    "    vec2 t = floor(fragment / 64.0);\n"
    "    vec2 u = mod(fragment, 64.0) / 64.0;\n"
    "    vec2 across = ceil(resolution / 64.0);\n"
    "    float count = across.x * across.y;\n"
    "    float start = (t.x + t.y * across.x) / count;\n"
    "    float s = clamp((progress - start) * count, 0.0, 0.5);\n"
    "    float f = 1.0 - abs(cos(fract(s) * 3.1415926));\n"
    "    if (f <= 0.5) {\n"
    "        if (u.x < f || u.x > 1.0 - f)\n"
    "            discard;\n"
    "        float narrow = 0.5 / max(0.5 - f, 1e-6);\n"
    "        vec2 v = vec2(u.x < 0.5 ? (u.x - f) * narrow : (u.x - 0.5) * narrow + 0.5, u.y);\n"
    "        gl_FragColor = texture2D(from, (t + v) * 64.0 / resolution);\n"
    "    } else {\n"
    "        if (u.x > f || u.x < 1.0 - f)\n"
    "            discard;\n"
    "        gl_FragColor = transparent;\n"
    "    }\n"
    "}\n";

// Sampling at p - shift moves the picture by shift: with translateX 1 and progress 0.25, p.x =
// 0.25 reads the picture's edge at 0 and anything below it is transparent. Shifts of opposite sign
// on the two axes would give an empty frame; setUniforms moves one axis at most.
const char* const kSlide =
    "uniform float translateX;\n"
    "uniform float translateY;\n"
    "void main()\n"
    "{\n"
    "    vec2 p = framePosition();\n"
    "    float x = progress * translateX;\n"
    "    float y = progress * translateY;\n"
    "    vec2 shift = vec2(x, y);\n"
    "    if (x >= 0.0 && y >= 0.0)\n"
    "        gl_FragColor = (p.x >= x && p.y >= y) ? texture2D(from, p - shift) : transparent;\n"
    "    else if (x <= 0.0 && y <= 0.0)\n"
    "        gl_FragColor = (p.x <= 1.0 + x && p.y <= 1.0 + y) ? texture2D(from, p - shift) : transparent;\n"
    "    else\n"
    "        gl_FragColor = transparent;\n"
    "}\n";

// The picture is squeezed into what remains beyond progress: at 0.5, p.x = 0.75 reads (0.75 - 0.5)
// / 0.5 = 0.5. The lower limit on the divisor avoids dividing by zero at progress 1.
const char* const kFold =
    "void main()\n"
    "{\n"
    "    vec2 p = framePosition();\n"
    "    if (p.x <= progress)\n"
    "        gl_FragColor = transparent;\n"
    "    else\n"
    "        gl_FragColor = texture2D(from, (p - vec2(progress, 0.0)) / vec2(max(1.0 - progress, 1e-6), 1.0));\n"
    "}\n";

} // namespace

// Integer division gives all pixels of a bar one number: at width 10, pixels 20 to 29 are bar 2.
// That number sets pos, between 0 and 1, and so the bar's speed: with amplitude 2, pos 1 moves
// three times as fast as pos 0. As long as the amplitude is not negative, phase is at least
// progress, so even the slowest bar is gone at progress 1.
QString DoomScreen::fragmentText() const { return shaderText(kDoomScreen); }
QList<EffectValue> DoomScreen::parameters() const
{
    return {number("barWidth", 0, 100, 10), number("amplitude", 0, 100, 20), number("noise", 0, 100, 10),
            number("frequency", 0, 100, 10)};
}
void DoomScreen::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    // Truncated to an integer; a value that is not a finite number counts as 0 (one pixel).
    const double width = values.at(0).value;
    // The value is bounded before the cast because converting a double outside the range of int is
    // undefined. 10.9 becomes 10, and -3 becomes 0, which the shader raises to 1. The uniform is
    // declared int, so an int has to be passed.
    program->setUniformValue("barWidth", qIsFinite(width) ? int(qBound(0.0, width, 1.0e6)) : 0);
    program->setUniformValue("amplitude", scaled(values, 1, 10));
    program->setUniformValue("noise", scaled(values, 2, 100));
    program->setUniformValue("frequency", scaled(values, 3, 10));
    program->setUniformValue("resolution", frame.frameSize);
}

QString TilesScanline::fragmentText() const { return shaderText(kTilesScanline); }
// With no parameters, progress alone drives the effect, and the value list is ignored.
QList<EffectValue> TilesScanline::parameters() const { return {}; }
void TilesScanline::setUniforms(GLShaderProgram* program, const QList<EffectValue>&, const Frame& frame)
{
    program->setUniformValue("resolution", frame.frameSize);
}

QString Slide::fragmentText() const { return shaderText(kSlide); }
// The chosen text itself is the stored value, and setUniforms compares it letter for letter, so a
// renamed direction must be changed in both places.
QList<EffectValue> Slide::parameters() const
{
    const QStringList directions{QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Up"),
                                 QStringLiteral("Down")};
    return {EffectValue(QStringLiteral("Direction"), QStringLiteral("Direction"), directions, QStringLiteral("Right"))};
}
void Slide::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    const QString& text = values.at(0).text;
    // Text that matches no direction leaves both at 0, and the picture then stands still for the
    // whole transition.
    float x = 0.0f;
    float y = 0.0f;
    if (text == QLatin1String("Left"))
        x = -1.0f;
    else if (text == QLatin1String("Right"))
        x = 1.0f;
    else if (text == QLatin1String("Up"))
        y = 1.0f;
    else if (text == QLatin1String("Down"))
        y = -1.0f;
    program->setUniformValue("translateX", x);
    program->setUniformValue("translateY", y);
    program->setUniformValue("resolution", frame.frameSize);
}

QString Fold::fragmentText() const { return shaderText(kFold); }
QList<EffectValue> Fold::parameters() const { return {}; }
void Fold::setUniforms(GLShaderProgram* program, const QList<EffectValue>&, const Frame& frame)
{
    program->setUniformValue("resolution", frame.frameSize);
}

TQ_EFFECT_CLASS(DoomScreen)
TQ_EFFECT_CLASS(TilesScanline)
TQ_EFFECT_CLASS(Slide)
TQ_EFFECT_CLASS(Fold)
