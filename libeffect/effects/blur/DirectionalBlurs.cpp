/*
 * Four blurs, each drawn in one pass by a fragment shader that averages many reads of the source
 * around a pixel. For each class setUp declares the user's numbers, setUniforms turns their
 * current values into uniforms, and fragmentSource supplies the shader that reads them. The values
 * arrive as a list addressed by position, so the declaration order in setUp and the indices in
 * setUniforms must change together. The straight, rotating and zooming blurs take 32 equally
 * weighted taps; the triangle blur takes 61 taps whose weight falls off with distance.
 */
#include "libeffect/effects/blur/DirectionalBlurs.h"

#include "libeffect/core/EffectClassRegistry.h"

#include <cmath>

namespace {

const float kPi = 3.1415927f;

// The taps lie on a segment centred on the pixel: the start is moved back by half the span, then
// 31 steps cover it. With len 32 and samples 32 a step is 32/31 of delta and the taps run from -16
// to +16. With len 0 every tap hits the pixel itself and the picture is unchanged.
const char* const kDirectionalFragment =
    "uniform lowp sampler2D source;\n"
    "uniform lowp float qt_Opacity;\n"
    "uniform highp float len;\n"
    "uniform highp float samples;\n"
    "uniform highp float weight;\n"
    "uniform highp vec2 delta;\n"
    "varying highp vec2 qt_TexCoord0;\n"
    "void main()\n"
    "{\n"
    "    highp vec2 shift = delta * len / max(1.0, samples - 1.0);\n"
    "    highp vec2 at = qt_TexCoord0 - shift * max(0.0, samples - 1.0) * 0.5;\n"
    "    lowp vec4 sum = vec4(0.0);\n"
    "    for (int i = 0; i < 32; ++i) {\n"
    "        sum += texture2D(source, at) * weight;\n"
    "        at += shift;\n"
    "    }\n"
    "    gl_FragColor = sum * qt_Opacity;\n"
    "}\n";

// The vector from the centre is held in pixels (w, h) while it turns, because rotating in texture
// coordinates would skew the arc on a rectangle that is not square; delta scales it back for the
// read. Each turn reuses one fixed sine and cosine pair, so the loop needs no trigonometry.
const char* const kRadialFragment =
    "uniform lowp sampler2D source;\n"
    "uniform lowp float qt_Opacity;\n"
    "uniform highp float angleSin;\n"
    "uniform highp float angleCos;\n"
    "uniform highp float angleSinStep;\n"
    "uniform highp float angleCosStep;\n"
    "uniform highp float weight;\n"
    "uniform highp vec2 center;\n"
    "uniform highp vec2 delta;\n"
    "uniform highp float w;\n"
    "uniform highp float h;\n"
    "varying highp vec2 qt_TexCoord0;\n"
    "highp vec2 turn(highp vec2 d, highp float c, highp float s)\n"
    "{\n"
    "    return vec2(d.x * c - d.y * s, d.x * s + d.y * c);\n"
    "}\n"
    "void main()\n"
    "{\n"
    "    highp vec2 d = vec2(qt_TexCoord0.x * w - w * center.x, qt_TexCoord0.y * h - h * center.y);\n"
    "    d = turn(d, angleCos, angleSin);\n"
    "    lowp vec4 sum = vec4(0.0);\n"
    "    for (int i = 0; i < 32; ++i) {\n"
    "        sum += texture2D(source, vec2(center.x + d.x * delta.x, center.y + d.y * delta.y)) * weight;\n"
    "        d = turn(d, angleCosStep, angleSinStep);\n"
    "    }\n"
    "    gl_FragColor = sum * qt_Opacity;\n"
    "}\n";

// Taps start at the pixel and go only towards the centre. dir is capped at length 0.5 and then
// doubled, so the walk grows with distance up to the full len: at distance 0.25 with len 32 it
// covers 16 pixels, from 0.5 outwards 32. At the centre dir is zero and nothing blurs.
const char* const kZoomFragment =
    "uniform lowp sampler2D source;\n"
    "uniform lowp float qt_Opacity;\n"
    "uniform highp float len;\n"
    "uniform highp float samples;\n"
    "uniform highp float weight;\n"
    "uniform highp vec2 center;\n"
    "uniform highp vec2 delta;\n"
    "varying highp vec2 qt_TexCoord0;\n"
    "void main()\n"
    "{\n"
    "    highp vec2 dir = center - qt_TexCoord0;\n"
    "    dir = dir / max(1.0, 2.0 * length(dir));\n"
    "    highp vec2 shift = delta * len * dir * 2.0 / max(1.0, samples - 1.0);\n"
    "    highp vec2 at = qt_TexCoord0;\n"
    "    lowp vec4 sum = vec4(0.0);\n"
    "    for (int i = 0; i < 32; ++i) {\n"
    "        sum += texture2D(source, at) * weight;\n"
    "        at += shift;\n"
    "    }\n"
    "    gl_FragColor = sum * qt_Opacity;\n"
    "}\n";

// Alpha-weighted taps along delta with a per-pixel random start; the colour is divided by the
// averaged alpha again at the end.
const char* const kTriangleFragment =
    "uniform lowp sampler2D texture;\n"
    "uniform highp vec2 delta;\n"
    "uniform lowp float qt_Opacity;\n"
    "varying highp vec2 qt_TexCoord0;\n"
    "void main()\n"
    "{\n"
    "    highp float offset = fract(sin(dot(gl_FragCoord.xyz, vec3(12.9898, 78.233, 151.7182))) * 43758.5453);\n"
    "    highp vec4 sum = vec4(0.0);\n"
    "    highp float total = 0.0;\n"
    "    for (int i = -30; i <= 30; ++i) {\n"
    "        highp float p = (float(i) + offset - 0.5) / 30.0;\n"
    "        highp float wt = 1.0 - abs(p);\n"
    "        highp vec4 s = texture2D(texture, qt_TexCoord0 + delta * p);\n"
    "        s.rgb *= s.a;\n"
    "        sum += s * wt;\n"
    "        total += wt;\n"
    "    }\n"
    "    highp vec4 c = sum / total;\n"
    "    c.rgb /= c.a + 0.00001;\n"
    "    gl_FragColor = c * qt_Opacity;\n"
    "}\n";

// The index is the position of the matching addNumber call in setUp; at() requires it to be within
// the list.
float number(const QList<EffectValue>& values, int index)
{
    return float(values.at(index).value);
}

} // namespace

// Returns texture coordinates with y pointing up, hence the subtraction from the source height, so
// a positive vertical offset moves the centre up. Offsets count as fractions of the rectangle. For
// a 200 x 100 rectangle filling its source, the integer midpoints 99 and 49 give (0.495, 0.51); a
// horizontal offset of 20 adds 0.1. The source size must not be zero.
QPointF blurCentre(const QRect& rect, const QSize& sourceSize, float horizontalOffset, float verticalOffset)
{
    // QRect's right and bottom are inclusive, hence the + 1; an empty rectangle gives 0, which
    // qMax below keeps out of the division.
    const int w = rect.right() - rect.left() + 1;
    const int h = rect.bottom() - rect.top() + 1;
    const float cx = float((rect.left() + rect.right()) / 2) / float(sourceSize.width());
    const float cy = float(sourceSize.height() - (rect.top() + rect.bottom()) / 2) / float(sourceSize.height());
    return QPointF(horizontalOffset / float(qMax(1, w)) + cx, verticalOffset / float(qMax(1, h)) + cy);
}

namespace {

// The centre and rectangle size RadialBlur and ZoomBlur read, the offsets at values 1 and 2.
struct Centred {
    QVector2D centre;
    // One pixel as a fraction of the rectangle's size.
    QVector2D delta;
    float width;
    float height;
    static Centred of(const SinglePassEffect::Frame& frame, const QList<EffectValue>& values)
    {
        const QRect& rect = frame.rect;
        const QPointF centre = blurCentre(rect, frame.source->size(), number(values, 1), number(values, 2));
        const float w = float(rect.right() - rect.left() + 1);
        const float h = float(rect.bottom() - rect.top() + 1);
        return {QVector2D(float(centre.x()), float(centre.y())), QVector2D(1.0f / w, 1.0f / h), w, h};
    }
};

} // namespace

// ---- DirectionalBlur

QString DirectionalBlur::fragmentSource() const
{
    return QString::fromLatin1(kDirectionalFragment);
}

void DirectionalBlur::setUp()
{
    setExtentFactor(1.5);
    addNumber("Angle", -180.0, 180.0, 45.0);
    addNumber("Length", 0.0, 64.0, 32.0);
}

void DirectionalBlur::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    // The quarter turn makes angle 0 a vertical blur: cos 90 is 0 and sin 90 is 1. Angles 180
    // degrees apart give the same blur, as the segment is symmetric.
    const float a = (number(values, 0) + 90.0f) * kPi / 180.0f;
    program->setUniformValue("len", number(values, 1));
    // Tied to the shader's fixed loop of 32 and to the weight below: 32 x 0.03125 is 1, which
    // preserves brightness.
    program->setUniformValue("samples", GLfloat(32.0f));
    program->setUniformValue("weight", GLfloat(0.03125f));
    program->setUniformValue("delta", QVector2D(std::cos(a) / frame.sourceWidth(), std::sin(a) / frame.sourceHeight()));
    program->setUniformValue("qt_Opacity", GLfloat(1.0f));
}

// ---- RadialBlur

QString RadialBlur::fragmentSource() const
{
    return QString::fromLatin1(kRadialFragment);
}

// The offsets must stay second and third, where Centred::of reads them.
void RadialBlur::setUp()
{
    setExtentFactor(1.5);
    addNumber("Angle", 0.0, 360.0, 15.0);
    addNumber("Horizontal Offset", -1000.0, 1000.0, 0.0);
    addNumber("Vertical Offset", -1000.0, 1000.0, 0.0);
}

void RadialBlur::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    const float angle = number(values, 0);
    const float half = 0.5f * angle * kPi / 180.0f;
    // The sweep starts at +half and steps backwards by a 32nd of the angle, not a 31st, so a full
    // circle does not read its first position twice: 360 degrees starts at 180, steps by -11.25
    // and ends at -168.75.
    const float step = angle * (-kPi) / 180.0f * 0.03125f;
    const Centred c = Centred::of(frame, values);
    program->setUniformValue("angleSin", std::sin(half));
    program->setUniformValue("angleCos", std::cos(half));
    program->setUniformValue("angleSinStep", std::sin(step));
    program->setUniformValue("angleCosStep", std::cos(step));
    program->setUniformValue("weight", GLfloat(0.03125f));
    program->setUniformValue("center", c.centre);
    program->setUniformValue("delta", c.delta);
    program->setUniformValue("w", c.width);
    program->setUniformValue("h", c.height);
    program->setUniformValue("qt_Opacity", GLfloat(1.0f));
}

// ---- ZoomBlur

QString ZoomBlur::fragmentSource() const
{
    return QString::fromLatin1(kZoomFragment);
}

// Length comes first so that the offsets keep the positions Centred::of expects.
void ZoomBlur::setUp()
{
    setExtentFactor(1.5);
    addNumber("Length", 0.0, 64.0, 32.0);
    addNumber("Horizontal Offset", -1000.0, 1000.0, 0.0);
    addNumber("Vertical Offset", -1000.0, 1000.0, 0.0);
}

void ZoomBlur::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    const Centred c = Centred::of(frame, values);
    program->setUniformValue("len", number(values, 0));
    program->setUniformValue("weight", GLfloat(0.03125f));
    program->setUniformValue("samples", GLfloat(32.0f));
    program->setUniformValue("center", c.centre);
    // Based on the rectangle's size, so Length counts rectangle pixels here, whereas
    // DirectionalBlur divides by the source's size.
    program->setUniformValue("delta", c.delta);
    program->setUniformValue("qt_Opacity", GLfloat(1.0f));
}

// ---- TriangleBlur

QString TriangleBlur::fragmentSource() const
{
    return QString::fromLatin1(kTriangleFragment);
}

void TriangleBlur::setUp()
{
    addNumber("radius", 0.0, 1000.0, 8.0);
}

void TriangleBlur::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    // A tenth of the value is the reach in pixels on either side: the default 8 gives 0.8, the
    // maximum 1000 gives 100. Both components of delta are set, so the taps follow one diagonal
    // line through the pixel.
    const float r = number(values, 0) / 10.0f;
    program->setUniformValue("delta", QVector2D(r / frame.sourceWidth(), r / frame.sourceHeight()));
    program->setUniformValue("qt_Opacity", GLfloat(1.0f));
}

// One line for each effect class defined above.
TQ_EFFECT_CLASS(DirectionalBlur)
TQ_EFFECT_CLASS(RadialBlur)
TQ_EFFECT_CLASS(ZoomBlur)
TQ_EFFECT_CLASS(TriangleBlur)
