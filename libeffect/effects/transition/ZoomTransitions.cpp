/*
 * Pairs each GLSL text with three short methods: fragmentText() passes it through shaderText(),
 * parameters() lists the settings with their defaults, and setUniforms() fills the uniforms for
 * one frame. The place of an entry in parameters() is the index by which setUniforms() reads it,
 * so the two must change together. The texts use progress, from, transparent and framePosition()
 * without declaring them, so these names must be in scope around each text. The programs that call
 * framePosition() get frameSize as resolution.
 */
#include "libeffect/effects/transition/ZoomTransitions.h"

#include "libeffect/core/EffectClassRegistry.h"

namespace {

// Averages 41 samples on the line from p towards a centre that moves with progress. The weight
// peaks at 1 halfway along that line. The offset o differs from pixel to pixel and so turns the
// steps between samples into fine noise. The blur length s is 0 at both ends and reaches strength
// at progress 0.5. The fade d starts late: at progress 0.25 it is 0.5 * 2^-5, about 0.016.
const char* const kCrossZoom =
    "uniform float strength;\n"
    "uniform vec2 center;\n"
    "const float PI = 3.141592653589793;\n"
    "float expoInOut(float t)\n"
    "{\n"
    "    if (t <= 0.0) return 0.0;\n"
    "    if (t >= 1.0) return 1.0;\n"
    "    t *= 2.0;\n"
    "    if (t < 1.0) return 0.5 * pow(2.0, 10.0 * (t - 1.0));\n"
    "    return 0.5 * (2.0 - pow(2.0, -10.0 * (t - 1.0)));\n"
    "}\n"
    "void main()\n"
    "{\n"
    "    vec2 p = framePosition();\n"
    "    vec2 c = vec2(center.x / 2.0 + center.x * progress, center.y);\n"
    "    float d = expoInOut(progress);\n"
    "    float s = strength * (1.0 - cos(2.0 * PI * progress)) / 2.0;\n"
    "    float o = fract(sin(dot(gl_FragCoord.xyz, vec3(12.9898, 78.233, 151.7182))) * 43758.5453);\n"
    "    vec4 colour = vec4(0.0);\n"
    "    float total = 0.0;\n"
    "    for (int k = 0; k <= 40; ++k) {\n"
    "        float f = (float(k) + o) / 40.0;\n"
    "        float weight = 4.0 * (f - f * f);\n"
    "        colour += mix(texture2D(from, p + (c - p) * f * s), transparent, d) * weight;\n"
    "        total += weight;\n"
    "    }\n"
    "    gl_FragColor = colour / total;\n"
    "}\n";

// A scale of 0 would zoom by an infinite factor at the middle: the divisor is kept above 0.
const char* const kDreamyZoom =
    "uniform float rotation;\n"
    "uniform float scale;\n"
    "uniform vec2 aspectRatio;\n"
    "const float PI = 3.141592653589793;\n"
    "void main()\n"
    "{\n"
    "    vec2 p = qt_TexCoord0;\n"
    "    float k = PI / 180.0;\n"
    "    bool first = progress < 0.5;\n"
    "    float phase = first ? progress * 2.0 : (progress - 0.5) * 2.0;\n"
    "    float a = first ? mix(0.0, rotation * k, phase) : mix(-rotation * k, 0.0, phase);\n"
    "    float z = first ? mix(1.0, scale, phase) : mix(scale, 1.0, phase);\n"
    "    float r = max(max(resolution.x, resolution.y), 1e-6);\n"
    "    vec2 hc = resolution / r * 0.5;\n"
    "    vec2 q = (p / r - hc) / max(z, 1e-6);\n"
    "    float dist = length(q * aspectRatio);\n"
    "    float angle = (q.x == 0.0 && q.y == 0.0) ? a : atan(q.y, q.x) + a;\n"
    "    vec2 q2 = vec2(cos(angle) * dist + hc.x, sin(angle) * dist + hc.y);\n"
    "    vec4 colour = first ? texture2D(from, q2) : transparent;\n"
    "    float l = first ? phase : 1.0 - phase;\n"
    "    gl_FragColor = colour + vec4(l);\n"
    "}\n";

const char* const kDisformation =
    "uniform float power;\n"
    "uniform int powerDest;\n"
    "void main()\n"
    "{\n"
    "    vec2 p = framePosition();\n"
    "    float t = powerDest != 0 ? 0.5 : 1.0;\n"
    "    vec2 b = max(p, vec2(1e-6));\n"
    "    vec2 p2 = mix(p, vec2(pow(b.x, power), pow(b.y, power)), t - abs(progress - t));\n"
    "    gl_FragColor = mix(texture2D(from, p2), transparent, progress);\n"
    "}\n";

// The offset grows with progress, so the picture starts in place. Red moves less than green and
// blue moves more: at colorSeparation 0.3 the factors are 0.7, 1 and 1.3. The last factor scales
// colour and alpha alike, so at progress 1 the result is fully transparent.
const char* const kFlyeye =
    "uniform float size;\n"
    "uniform float zoom;\n"
    "uniform float colorSeparation;\n"
    "void main()\n"
    "{\n"
    "    vec2 p = framePosition();\n"
    "    vec2 d = size * vec2(cos(zoom * p.x), sin(zoom * p.y));\n"
    "    float r = texture2D(from, p + progress * d * (1.0 - colorSeparation)).r;\n"
    "    float g = texture2D(from, p + progress * d).g;\n"
    "    float b = texture2D(from, p + progress * d * (1.0 + colorSeparation)).b;\n"
    "    gl_FragColor = vec4(r, g, b, 1.0) * (1.0 - progress);\n"
    "}\n";

// Cells are laid out from the middle of the picture, and ceil(u - 0.5) rounds to the nearest one,
// so the pixels of a cell read the same point. With a resolution of 1000 at half time, b is 50 and
// D is 0.05; p = 0.62 then gives u = 2.4, cell 2 and q = 0.6. The clamp keeps the points of the
// outer cells inside the picture.
const char* const kMosaic =
    "void main()\n"
    "{\n"
    "    vec2 p = framePosition();\n"
    "    float b = progress < 0.5 ? mix(1.0, 50.0, progress / 0.5) : mix(50.0, 1.0, (progress - 0.5) / 0.5);\n"
    "    vec2 D = b / resolution;\n"
    "    vec2 u = (p - vec2(0.5)) / D;\n"
    "    vec2 q = clamp(D * ceil(u - vec2(0.5)) + vec2(0.5), 0.0, 1.0);\n"
    "    gl_FragColor = mix(texture2D(from, q), transparent, progress);\n"
    "}\n";

// Moves each pixel along its line to center by between -1/60 and 1/20 of its distance. The added
// 0.5 leaves a shift of 1/60 even when the sine is 0, so the early return is what gives an
// undistorted picture at progress 0.
const char* const kTRipple =
    "uniform float amplitude;\n"
    "uniform float speed;\n"
    "uniform vec2 center;\n"
    "void main()\n"
    "{\n"
    "    vec2 p = qt_TexCoord0;\n"
    "    if (progress <= 0.0) {\n"
    "        gl_FragColor = texture2D(from, p);\n"
    "        return;\n"
    "    }\n"
    "    vec2 v = p - center;\n"
    "    float d = length(v);\n"
    "    vec2 offset = v * (sin(progress * d * amplitude - progress * speed) + 0.5) / 30.0;\n"
    "    gl_FragColor = mix(texture2D(from, p + offset), transparent, S(0.2, 1.0, progress));\n"
    "}\n";

// At progress 1 the squeeze divides by zero; the divisor is kept above 0, so every row but the
// exact middle one lies outside and is transparent.
const char* const kSqueeze =
    "uniform float colorSeparation;\n"
    "void main()\n"
    "{\n"
    "    vec2 p = framePosition();\n"
    "    float y = 0.5 + (p.y - 0.5) / max(1.0 - progress, 1e-6);\n"
    "    if (y < 0.0 || y > 1.0) {\n"
    "        gl_FragColor = transparent;\n"
    "        return;\n"
    "    }\n"
    "    vec2 f = vec2(p.x, y);\n"
    "    vec2 shift = progress * vec2(0.0, colorSeparation);\n"
    "    gl_FragColor = vec4(texture2D(from, f - shift).r, texture2D(from, f).g, texture2D(from, f + shift).b, 1.0);\n"
    "}\n";

const char* const kTSwirl =
    "uniform vec2 center;\n"
    "void main()\n"
    "{\n"
    "    vec2 p = qt_TexCoord0;\n"
    "    vec2 u = p - center;\n"
    "    float d = length(u);\n"
    "    if (d < 1.0) {\n"
    "        float f = 1.0 - d;\n"
    "        float g = progress <= 0.5 ? mix(0.0, 1.0, progress / 0.5) : mix(1.0, 0.0, (progress - 0.5) / 0.5);\n"
    "        float angle = f * f * g * 8.0 * 3.14159;\n"
    "        float s = sin(angle);\n"
    "        float c = cos(angle);\n"
    "        u = vec2(u.x * c - u.y * s, u.x * s + u.y * c);\n"
    "    }\n"
    "    gl_FragColor = mix(texture2D(from, u + center), transparent, progress);\n"
    "}\n";

} // namespace

QString CrossZoom::fragmentText() const { return shaderText(kCrossZoom); }
QList<EffectValue> CrossZoom::parameters() const { return {number("strength", 0, 100, 40)}; }
void CrossZoom::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    program->setUniformValue("strength", scaled(values, 0, 100));
    program->setUniformValue("resolution", frame.frameSize);
    program->setUniformValue("center", frame.center);
}

QString DreamyZoom::fragmentText() const { return shaderText(kDreamyZoom); }
QList<EffectValue> DreamyZoom::parameters() const
{
    return {number("rotation", -100, 100, 60), number("scale", 0, 100, 12)};
}
// The outgoing picture is drawn in the first half only; in the second half just the added light l
// remains. l is 0.5 at progress 0.25, 1 at the middle and 0 at the end, so the white peak hides
// the cut. Unlike the other programs, this one takes its resolution from relativeSize.
void DreamyZoom::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    program->setUniformValue("rotation", scaled(values, 0, 10));
    program->setUniformValue("scale", scaled(values, 1, 10));
    program->setUniformValue("aspectRatio", frame.aspect);
    program->setUniformValue("resolution", frame.relativeSize);
}

QString Disformation::fragmentText() const { return shaderText(kDisformation); }
QList<EffectValue> Disformation::parameters() const
{
    return {number("power", 0, 100, 30), toggle("powerDest", true)};
}
void Disformation::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    program->setUniformValue("power", scaled(values, 0, 10));
    // The toggle is read through checked, not as a number, and becomes an int because the shader
    // compares powerDest with 0.
    program->setUniformValue("powerDest", values.at(1).checked ? 1 : 0);
    program->setUniformValue("resolution", frame.frameSize);
}

QString Flyeye::fragmentText() const { return shaderText(kFlyeye); }
QList<EffectValue> Flyeye::parameters() const
{
    return {number("size", 0, 1000, 4), number("zoom", 0, 1000, 300), number("colorSeparation", 0, 100, 3)};
}
void Flyeye::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    program->setUniformValue("size", scaled(values, 0, 100));
    program->setUniformValue("zoom", scaled(values, 1, 10));
    program->setUniformValue("colorSeparation", scaled(values, 2, 10));
    program->setUniformValue("resolution", frame.frameSize);
}

QString Mosaic::fragmentText() const { return shaderText(kMosaic); }
QList<EffectValue> Mosaic::parameters() const { return {}; }
void Mosaic::setUniforms(GLShaderProgram* program, const QList<EffectValue>&, const Frame& frame)
{
    program->setUniformValue("resolution", frame.frameSize);
}

QString TRipple::fragmentText() const { return shaderText(kTRipple); }
QList<EffectValue> TRipple::parameters() const
{
    return {number("amplitude", 0, 10000, 1000), number("speed", 0, 10000, 500)};
}
void TRipple::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    program->setUniformValue("amplitude", scaled(values, 0, 10));
    program->setUniformValue("speed", scaled(values, 1, 10));
    program->setUniformValue("center", frame.center);
}

QString Squeeze::fragmentText() const { return shaderText(kSqueeze); }
QList<EffectValue> Squeeze::parameters() const { return {number("colorSeparation", 0, 1000, 2)}; }
void Squeeze::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    // Red is read above or below green by progress times this amount, and blue by the same on the
    // other side, so the fringes widen as the band narrows. At progress 0.5 the band covers y from
    // 0.25 to 0.75.
    program->setUniformValue("colorSeparation", scaled(values, 0, 100));
    program->setUniformValue("resolution", frame.frameSize);
}

QString TSwirl::fragmentText() const { return shaderText(kTSwirl); }
QList<EffectValue> TSwirl::parameters() const { return {}; }
void TSwirl::setUniforms(GLShaderProgram* program, const QList<EffectValue>&, const Frame& frame)
{
    program->setUniformValue("center", frame.center);
}

TQ_EFFECT_CLASS(CrossZoom)
TQ_EFFECT_CLASS(DreamyZoom)
TQ_EFFECT_CLASS(Disformation)
TQ_EFFECT_CLASS(Flyeye)
TQ_EFFECT_CLASS(Mosaic)
TQ_EFFECT_CLASS(TRipple)
TQ_EFFECT_CLASS(Squeeze)
TQ_EFFECT_CLASS(TSwirl)
