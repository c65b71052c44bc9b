/*
 * Four shaders that take the outgoing picture away as progress runs from 0 to 1. Their bodies use
 * names they do not declare, such as from and progress, so they are passed through shaderText
 * before use. parameters fixes the order of the values and setUniforms reads them by that index,
 * so both must change together.
 */
#include "libeffect/effects/transition/FadeTransitions.h"

#include "libeffect/core/EffectClassRegistry.h"
#include "libeffect/passes/PassUniforms.h"

#include <QColor>

namespace {

// A block size of 0 would divide by zero: it is kept above 0, which gives blocks of one pixel.
// The hash is exactly 0 for some blocks (its last multiplication leaves no fraction bits at
// large magnitudes): at progress 0 no block is burnt, so the transition starts from the
// untouched picture.
const char* const kDissolve =
    "uniform float blocksize;\n"
    "uniform vec2 aspectRatio;\n"
    "uniform vec2 center;\n"
    "void main()\n"
    "{\n"
    "    vec2 p = qt_TexCoord0;\n"
    "    vec4 c = texture2D(from, p);\n"
    "    if (c.a == 0.0) {\n"
    "        gl_FragColor = c;\n"
    "        return;\n"
    "    }\n"
    "    float h = hash(floor((p - center) * aspectRatio / max(blocksize, 1e-6)));\n"
    "    float burnt = progress > 0.0 ? step(h, progress) : 0.0;\n"
    "    gl_FragColor = mix(c, vec4(4.0), burnt);\n"
    "}\n";

// Two blends run side by side, picture with colour and colour with transparent, and the last mix
// moves from the first to the second: progress 0 shows only a, 0.5 their average, 1 only b.
const char* const kFadeColor =
    "uniform vec4 color;\n"
    "uniform float colorPhase;\n"
    "void main()\n"
    "{\n"
    "    vec2 p = framePosition();\n"
    "    vec4 a = mix(color, texture2D(from, p), SFall(1.0 - colorPhase, 0.0, progress));\n"
    "    vec4 b = mix(color, transparent, S(colorPhase, 1.0, progress));\n"
    "    gl_FragColor = mix(a, b, progress);\n"
    "}\n";

// The weights add up to 1, so greys keep their brightness while pure red becomes 0.2126. The last
// factor scales alpha along with the colour: at progress 0.25 three quarters remain, at 1 nothing.
const char* const kFadeGrayscale =
    "uniform float grayPhase;\n"
    "void main()\n"
    "{\n"
    "    vec2 p = framePosition();\n"
    "    vec4 c = texture2D(from, p);\n"
    "    float y = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;\n"
    "    vec4 g = vec4(y, y, y, 1.0);\n"
    "    vec4 a = mix(g, c, SFall(1.0 - grayPhase, 0.0, progress));\n"
    "    gl_FragColor = a * (1.0 - progress);\n"
    "}\n";

// A flash phase of 0 makes both curves steps: no flash is added and the picture is cut at the
// middle.
const char* const kFlash =
    "uniform float flashPhase;\n"
    "uniform float flashIntensity;\n"
    "uniform float flashZoomEffect;\n"
    "void main()\n"
    "{\n"
    "    vec2 p = framePosition();\n"
    "    float k = SFall(flashPhase, 0.0, abs(0.5 - progress));\n"
    "    float i = mix(1.0, 2.0 * distance(p, vec2(0.5)), flashZoomEffect) * flashIntensity * k * k * k;\n"
    "    vec4 c = mix(texture2D(from, p), transparent,\n"
    "                 S(0.5 * (1.0 - flashPhase), 0.5 * (1.0 + flashPhase), progress));\n"
    "    gl_FragColor = c + i * vec4(1.0, 0.8, 0.3, 1.0);\n"
    "}\n";

} // namespace

// A block burns once progress reaches its hash: one with 0.3 keeps the picture until progress 0.3.
// The burnt value of 4.0 is clamped to opaque white in a normalized frame-buffer. Fully
// transparent pixels return early and never burn.
QString Dissolve::fragmentText() const { return shaderText(kDissolve); }
QList<EffectValue> Dissolve::parameters() const { return {number("size", 0, 100, 10)}; }
void Dissolve::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    program->setUniformValue("blocksize", scaled(values, 0, 10000));
    program->setUniformValue("aspectRatio", frame.aspect);
    // The centre is subtracted before the division into blocks, so a block corner always sits
    // there and a change of block size grows the grid around it.
    program->setUniformValue("center", frame.center);
}

QString FadeColor::fragmentText() const { return shaderText(kFadeColor); }
// A phase of 1 would bring both edges of each curve together, at 0 for SFall and at 1 for S; the
// range stops at 90.
QList<EffectValue> FadeColor::parameters() const
{
    return {EffectValue(QStringLiteral("color"), QStringLiteral("color"), QColor(0, 0, 0, 255)),
            number("colorPhase", 0, 90, 4)};
}
void FadeColor::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    // An invalid colour falls back to the same opaque black that parameters gives as the default.
    const QColor c = values.at(0).color.isValid() ? values.at(0).color : QColor(0, 0, 0, 255);
    program->setUniformValue("color", PassUniforms::colour(c));
    program->setUniformValue("colorPhase", scaled(values, 1, 100));
    program->setUniformValue("resolution", frame.frameSize);
}

QString FadeGrayscale::fragmentText() const { return shaderText(kFadeGrayscale); }
QList<EffectValue> FadeGrayscale::parameters() const { return {number("grayPhase", 0, 90, 3)}; }
void FadeGrayscale::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    program->setUniformValue("grayPhase", scaled(values, 0, 100));
    program->setUniformValue("resolution", frame.frameSize);
}

// The flash depends on the distance from the middle, so progress 0.4 and 0.6 look equally bright,
// and cubing sharpens the peak: 0.5 becomes 0.125. The zoom effect blends an even flash into one
// that is 0 at the centre and 1 at the middle of an edge. The picture fades out around the middle,
// from 0.2 to 0.8 for a phase of 0.6. The flash adds alpha too, so it also shows where the picture
// is already gone.
QString Flash::fragmentText() const { return shaderText(kFlash); }
QList<EffectValue> Flash::parameters() const
{
    return {number("flashPhase", 0, 100, 3), number("flashIntensity", 0, 100, 30),
            number("flashZoomEffect", 0, 100, 5)};
}
void Flash::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    program->setUniformValue("flashPhase", scaled(values, 0, 10));
    program->setUniformValue("flashIntensity", scaled(values, 1, 10));
    program->setUniformValue("flashZoomEffect", scaled(values, 2, 10));
    // The shaders here that call framePosition are given the frame size; Dissolve reads
    // qt_TexCoord0 and gets none.
    program->setUniformValue("resolution", frame.frameSize);
}

TQ_EFFECT_CLASS(Dissolve)
TQ_EFFECT_CLASS(FadeColor)
TQ_EFFECT_CLASS(FadeGrayscale)
TQ_EFFECT_CLASS(Flash)
