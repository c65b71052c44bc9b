/*
 * Draws six wipes that clear the outgoing picture to transparent along a line, in cells, in a
 * circle, by angle or row by row. Each shader turns a position into a number, subtracts the
 * progress and passes the result through S or SFall to get the share of picture that stays or
 * goes. Most stretch the progress by 1 + smoothness, so that the soft band has left the picture
 * completely at progress 1. None samples "to", so a second source does not show. Settings are read
 * by position, in the order of parameters().
 */
#include "libeffect/effects/transition/WipeTransitions.h"

#include "libeffect/core/EffectClassRegistry.h"

namespace {

// A zero direction has no normal: the guarded normalisation leaves the zero vector, so the
// whole picture is cut at once half-way through instead of dividing by zero.
const char* const kDirectionalWipe =
    "uniform vec2 direction;\n"
    "uniform float smoothness;\n"
    "uniform vec2 center;\n"
    "void main()\n"
    "{\n"
    "    vec2 p = qt_TexCoord0;\n"
    "    vec2 v = direction / max(length(direction), 1e-6);\n"
    "    v /= max(abs(v.x) + abs(v.y), 1e-6);\n"
    "    float e = dot(v, center);\n"
    "    float m = S(-smoothness, 0.0, dot(v, p) - (e - 0.5 + progress * (1.0 + smoothness)));\n"
    "    gl_FragColor = mix(transparent, texture2D(from, p), m);\n"
    "}\n";

// Here r is the share of the picture left at this point, and each cell opens a hole from its
// middle: r = 1 gives h = 0.5 and no hole, r = 0.5 gives h = 0.25 and a hole half the cell wide
// and high. aspectRatio turns texture units into layer sizes, so squares counts cells per layer:
// on a layer half the frame wide, 0.5 * 2 * 10 is still 10 cells.
const char* const kSquaresWipe =
    "uniform vec2 squares;\n"
    "uniform vec2 direction;\n"
    "uniform float smoothness;\n"
    "uniform vec2 aspectRatio;\n"
    "uniform vec2 center;\n"
    "void main()\n"
    "{\n"
    "    vec2 p = qt_TexCoord0;\n"
    "    vec2 v = direction / max(length(direction), 1e-6);\n"
    "    v /= max(abs(v.x) + abs(v.y), 1e-6);\n"
    "    float e = dot(v, center);\n"
    "    float r = S(-smoothness, 0.0, dot(v, p) - (e - 0.5 + progress * (1.0 + smoothness)));\n"
    "    vec2 c = fract((p - center) * aspectRatio * squares);\n"
    "    float h = r / 2.0;\n"
    "    float a = (h < c.x && c.x < 1.0 - h && h < c.y && c.y < 1.0 - h) ? 1.0 : 0.0;\n"
    "    gl_FragColor = mix(texture2D(from, p), transparent, a);\n"
    "}\n";

// With smoothness 0 the falling curve narrows to a step: a block goes once the progress
// passes its random value.
const char* const kRandomSquares =
    "uniform vec2 size;\n"
    "uniform float smoothness;\n"
    "uniform vec2 aspectRatio;\n"
    "uniform vec2 center;\n"
    "void main()\n"
    "{\n"
    "    vec2 p = qt_TexCoord0;\n"
    "    float r = hash(floor(size * (p - center) * aspectRatio));\n"
    "    float m = SFall(0.0, -smoothness, r - progress * (1.0 + smoothness));\n"
    "    gl_FragColor = mix(texture2D(from, p), transparent, m);\n"
    "}\n";

// The factor, the square root of 2, brings the layer's corners to distance 1, so a radius of 1 +
// smoothness clears them at the end. With smoothness 0.1 at progress 0.5 the edge fades between
// 0.45 and 0.55. Distances are in layer sizes per axis, so the shape is an ellipse on a layer that
// is not square. When not opening, the radius shrinks and the outside is cleared instead.
const char* const kCircleOpen =
    "uniform float smoothness;\n"
    "uniform int opening;\n"
    "uniform vec2 aspectRatio;\n"
    "uniform vec2 center;\n"
    "void main()\n"
    "{\n"
    "    vec2 p = qt_TexCoord0;\n"
    "    bool isOpening = opening != 0;\n"
    "    float x = isOpening ? progress : 1.0 - progress;\n"
    "    float m = S(-smoothness, 0.0,\n"
    "                1.414213562373 * distance(p * aspectRatio, center * aspectRatio) - x * (1.0 + smoothness));\n"
    "    float k = isOpening ? 1.0 - m : m;\n"
    "    gl_FragColor = mix(texture2D(from, p), transparent, k);\n"
    "}\n";

// The sweep turns about the middle of the frame, not of the layer, with a soft edge one radian
// wide. It runs past the largest angle, PI, and so has cleared everything by progress 0.9. The
// angle at the exact middle is set by hand because atan(0, 0) is undefined.
const char* const kRadial =
    "const float PI = 3.141592653589;\n"
    "void main()\n"
    "{\n"
    "    vec2 p = framePosition();\n"
    "    vec2 r = 2.0 * p - 1.0;\n"
    "    float angle = (r.x == 0.0 && r.y == 0.0) ? 0.0 : atan(r.y, r.x);\n"
    "    float sweep = progress * 2.5 * PI - 1.25 * PI;\n"
    "    if (angle > sweep)\n"
    "        gl_FragColor = mix(transparent, texture2D(from, p), S(0.0, 1.0, angle - sweep));\n"
    "    else\n"
    "        gl_FragColor = transparent;\n"
    "}\n";

// Each row gets its own random delay, the same in every frame because hash depends on the position
// alone. With size 0.3 at progress 0.5, a row whose r is near 0 is fully cleared up to x = 0.5,
// one whose r is near 1 only up to about 0.07.
const char* const kWind =
    "uniform float size;\n"
    "uniform vec2 center;\n"
    "void main()\n"
    "{\n"
    "    vec2 p = qt_TexCoord0;\n"
    "    float r = hash(vec2(0.0, p.y - center.y));\n"
    "    float m = SFall(0.0, -size, (p.x - center.x + 0.5) * (1.0 - size) + size * r - progress * (1.0 + size));\n"
    "    gl_FragColor = mix(texture2D(from, p), transparent, m);\n"
    "}\n";

} // namespace

QString DirectionalWipe::fragmentText() const { return shaderText(kDirectionalWipe); }
QList<EffectValue> DirectionalWipe::parameters() const
{
    return {number("directionX", -100, 100, 10), number("directionY", -100, 100, 0),
            number("smoothness", 0, 100, 5)};
}
void DirectionalWipe::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    // Only the ratio of the two matters, since the shader normalises the vector; the default (0.1,
    // 0) becomes (1, 0). With smoothness 0.05 at progress 0.5 the picture is gone up to x = 0.475
    // and whole from 0.525 on a layer centred in the frame.
    program->setUniformValue("direction", QVector2D(scaled(values, 0, 100), scaled(values, 1, 100)));
    program->setUniformValue("smoothness", scaled(values, 2, 100));
    program->setUniformValue("center", frame.center);
}

QString SquaresWipe::fragmentText() const { return shaderText(kSquaresWipe); }
QList<EffectValue> SquaresWipe::parameters() const
{
    return {number("squaresX", -100, 100, 10), number("squaresY", -100, 100, 10),
            number("directionX", -100, 100, 10), number("directionY", -100, 100, -5),
            number("smoothness", 0, 100, 16)};
}
void SquaresWipe::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    program->setUniformValue("squares", QVector2D(scaled(values, 0, 1), scaled(values, 1, 1)));
    program->setUniformValue("direction", QVector2D(scaled(values, 2, 10), scaled(values, 3, 10)));
    // The default 16 becomes 1.6, a band wider than the picture, so cells over the whole picture
    // are opening at the same time.
    program->setUniformValue("smoothness", scaled(values, 4, 10));
    program->setUniformValue("aspectRatio", frame.aspect);
    program->setUniformValue("center", frame.center);
}

QString RandomSquares::fragmentText() const { return shaderText(kRandomSquares); }
QList<EffectValue> RandomSquares::parameters() const
{
    return {number("sizeX", 0, 100, 10), number("sizeY", 0, 100, 10), number("smoothness", 0, 100, 5)};
}
void RandomSquares::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    program->setUniformValue("size", QVector2D(scaled(values, 0, 1), scaled(values, 1, 1)));
    program->setUniformValue("smoothness", scaled(values, 2, 10));
    program->setUniformValue("aspectRatio", frame.aspect);
    // Cells are counted from the layer's centre, so the pattern belongs to the layer and not to
    // the frame. With smoothness 0.5 at progress 0.4, blocks with a value up to 0.1 are gone and
    // those from 0.6 up are untouched.
    program->setUniformValue("center", frame.center);
}

QString CircleOpen::fragmentText() const { return shaderText(kCircleOpen); }
QList<EffectValue> CircleOpen::parameters() const
{
    return {number("smoothness", 0, 100, 10), toggle("opening", true)};
}
void CircleOpen::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    program->setUniformValue("smoothness", scaled(values, 0, 100));
    // A toggle carries its state in checked, not in value, and the shader declares opening as an
    // int, so a plain 1 or 0 is passed.
    program->setUniformValue("opening", values.at(1).checked ? 1 : 0);
    program->setUniformValue("aspectRatio", frame.aspect);
    program->setUniformValue("center", frame.center);
}

QString Radial::fragmentText() const { return shaderText(kRadial); }
QList<EffectValue> Radial::parameters() const { return {}; }
void Radial::setUniforms(GLShaderProgram* program, const QList<EffectValue>&, const Frame& frame)
{
    // The only wipe here that calls framePosition(), hence the only one that needs resolution; the
    // others use qt_TexCoord0 and the layer's centre.
    program->setUniformValue("resolution", frame.frameSize);
}

QString Wind::fragmentText() const { return shaderText(kWind); }
QList<EffectValue> Wind::parameters() const { return {number("size", 0, 1000, 3)}; }
void Wind::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    program->setUniformValue("size", scaled(values, 0, 10));
    program->setUniformValue("center", frame.center);
}

TQ_EFFECT_CLASS(DirectionalWipe)
TQ_EFFECT_CLASS(SquaresWipe)
TQ_EFFECT_CLASS(RandomSquares)
TQ_EFFECT_CLASS(CircleOpen)
TQ_EFFECT_CLASS(Radial)
TQ_EFFECT_CLASS(Wind)
