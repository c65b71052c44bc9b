/*
 * Computes each output pixel in one pass, from neighbouring rows of the source or, for DeNoise,
 * from the same point of two inputs. Parameters are appended in setUp() and read back by position
 * in setUniforms(), so the order in both must match. The shaders count in source rows, which is
 * why the two deinterlacers hold a SourceViewport around the base render(). DeNoise and
 * KinetAdaptiveDeinterlace also replace draw(), to hand frame.source to both inputs.
 */
#include "libeffect/effects/video/Deinterlace.h"

#include "libeffect/core/EffectClassRegistry.h"

namespace {

// Rows are counted from texture coordinate 0; load(dy) reads the row dy away.
const char* const kDeinterlaceFragment = R"(#version 120
uniform lowp sampler2D texture;
uniform highp float stepX;
uniform highp float stepY;
uniform highp float height;
uniform bool doubleFrame;
uniform bool nextFrame;
uniform int mode;
uniform int topField;
varying highp vec2 qt_TexCoord0;

vec4 load(float dy)
{
    return texture2D(texture, vec2(qt_TexCoord0.x, qt_TexCoord0.y + dy));
}
float parity()
{
    return floor(mod(qt_TexCoord0.y * height, 2.0));
}
vec4 lineDouble(int field)
{
    float dy = parity() == 1.0 ? -stepY : 0.0;
    return load(dy + (field == 1 ? stepY : 0.0));
}
vec4 lineDouble2x(int field)
{
    return nextFrame ? lineDouble(field) : lineDouble(1 - field);
}
vec4 blendRows()
{
    return (load(0.0) + load(stepY)) * 0.5;
}
vec4 interpolate(int field)
{
    if (parity() == float(field))
        return load(0.0);
    return (load(-stepY) + load(stepY)) * 0.5;
}
vec4 interpolate2x(int field)
{
    return nextFrame ? interpolate(field) : interpolate(1 - field);
}
void main()
{
    if (mode == 1)
        gl_FragColor = doubleFrame ? lineDouble2x(topField) : lineDouble(topField);
    else if (mode == 2)
        gl_FragColor = doubleFrame ? interpolate2x(topField) : blendRows();
    else
        gl_FragColor = load(0.0);
}
)";

const char* const kDeNoiseFragment = R"(#version 120
uniform lowp sampler2D texprev;
uniform lowp sampler2D texcurr;
uniform highp float width;
uniform highp float height;
uniform highp float stepX;
uniform highp float stepY;
uniform highp float strength;
varying highp vec2 qt_TexCoord0;
void main()
{
    gl_FragColor = mix(texture2D(texprev, qt_TexCoord0), texture2D(texcurr, qt_TexCoord0), strength);
}
)";

// Even rows are copied and odd rows rebuilt. The arrays hold the 5 x 5 window row by row: index 12
// is the pixel itself, 7 and 17 are the rows next to it, 2 and 22 the rows two away. The first
// guess is the mean of 7 and 17; a slanted pair replaces it when its three differences add up to
// less. For j = -1 these compare 5 with 17, 6 with 18 and 7 with 19, and the guess becomes the
// mean of 6 and 18. The 1/255 taken off the first score favours the vertical pair on a tie.
const char* const kAdaptiveFragment = R"(#version 120
uniform lowp sampler2D texprev;
uniform lowp sampler2D texcure;
uniform highp float width;
uniform highp float height;
uniform highp float stepX;
uniform highp float stepY;
uniform highp float parity;
varying highp vec2 qt_TexCoord0;

float total(vec3 c) { return c.r + c.g + c.b; }

void main()
{
    vec2 uv = qt_TexCoord0;
    if (int(mod((uv.y + stepY * (parity - 1.0)) * height, 2.0)) == 0) {
        gl_FragColor = vec4(texture2D(texcure, uv).rgb, 1.0);
        return;
    }
    vec3 prev[25];
    vec3 cur[25];
    for (int y = -2; y <= 2; ++y) {
        for (int x = -2; x <= 2; ++x) {
            vec2 at = vec2(uv.x + stepX * float(x), uv.y - stepY * float(y));
            prev[(y + 2) * 5 + (x + 2)] = texture2D(texprev, at).rgb;
            cur[(y + 2) * 5 + (x + 2)] = texture2D(texcure, at).rgb;
        }
    }
    vec3 c = cur[7];
    vec3 e = cur[17];
    vec3 d = (prev[12] + cur[12]) * 0.5;
    vec3 diff = max(abs(prev[12] - cur[12]) * 0.5,
                    max((abs(prev[7] - c) + abs(prev[17] - e)) * 0.5, (abs(cur[7] - c) + abs(cur[17] - e)) * 0.5));
    vec3 pred = (c + e) * 0.5;
    vec3 score = abs(cur[6] - cur[16]) + abs(c - e) + abs(cur[8] - cur[18]) - vec3(1.0 / 255.0);
    // j = -1, -2, 1, 2
    for (int k = 0; k < 4; ++k) {
        int j = k == 0 ? -1 : (k == 1 ? -2 : (k == 2 ? 1 : 2));
        vec3 candidate = abs(cur[6 + j] - cur[16 - j]) + abs(cur[7 + j] - cur[17 - j]) + abs(cur[8 + j] - cur[18 - j]);
        if (total(candidate) < total(score)) {
            score = candidate;
            pred = (cur[7 + j] + cur[17 - j]) * 0.5;
        }
    }
    vec3 b = (prev[2] + cur[2]) * 0.5;
    vec3 f = (prev[22] + cur[22]) * 0.5;
    vec3 nMax = max(max(d - e, d - c), min(b - c, f - e));
    vec3 nMin = min(min(d - e, d - c), max(b - c, f - e));
    diff = max(max(diff, nMin), -nMax);
    if (total(pred) > total(d) + total(diff))
        pred = d + diff;
    else if (total(pred) < total(d) - total(diff))
        pred = d - diff;
    gl_FragColor = vec4(pred, 1.0);
}
)";

// Sets the viewport to the whole source for one draw and puts the caller's back afterwards.
class SourceViewport {
public:
    // The old viewport is saved before anything changes, so the destructor has a valid one to
    // restore even when source is null and the viewport was left alone. The GL context must be
    // current at both ends of the object's life.
    explicit SourceViewport(GLFramebufferObject* source)
    {
        glGetIntegerv(GL_VIEWPORT, m_saved);
        if (source)
            glViewport(0, 0, source->width(), source->height());
    }
    ~SourceViewport() { glViewport(m_saved[0], m_saved[1], m_saved[2], m_saved[3]); }

private:
    // x, y, width and height, in the order GL_VIEWPORT returns them.
    GLint m_saved[4];
};

} // namespace

// ---------------------------------------------------------------- Deinterlace

Deinterlace::Deinterlace(LibEffect* library, const QString& category, const QString& name)
    : SinglePassEffect(library, category, name)
{
}

// At row centres y * height is 0.5, 1.5, 2.5 and so on, which gives parities 0, 1, 0. Line
// doubling shows rows 0 to 3 as 0, 0, 2, 2 for field 0 and as 1, 1, 3, 3 for field 1.
// Interpolation keeps the rows of its field and fills the others with the mean of the rows on
// either side.
QString Deinterlace::fragmentSource() const
{
    return QString::fromLatin1(kDeinterlaceFragment);
}

// nextFrame counts only together with doubleFrame: on, it selects topField, off, the other field.
// With topField 1, one source thus gives field 0 first and field 1 when nextFrame is set. Mode 2
// without doubleFrame uses neither setting.
void Deinterlace::setUp()
{
    addSwitch("doubleFrame", false);
    addNumber("mode", 0, 2, 0);
    addNumber("topField", 0, 1, 1);
    addSwitch("nextFrame", false);
}

bool Deinterlace::render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                         const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model, float time,
                         float progress)
{
    // This has to be a named local: it must live until the base render() has returned, and only
    // then put the viewport back.
    SourceViewport viewport(source);
    return SinglePassEffect::render(target, source, source2, rect, matrix, model, time, progress);
}

void Deinterlace::setUniforms(GLShaderProgram* p, const QList<EffectValue>& v, const Frame& frame)
{
    const float w = frame.sourceWidth();
    const float h = frame.sourceHeight();
    // An empty source gives steps of 0 instead of a division by zero, so the neighbour lookups
    // fall back on the pixel's own position.
    p->setUniformValue("stepX", w > 0 ? 1.0f / w : 0.0f);
    p->setUniformValue("stepY", h > 0 ? 1.0f / h : 0.0f);
    p->setUniformValue("height", h);
    p->setUniformValue("doubleFrame", GLint(v.at(0).checked ? 1 : 0));
    p->setUniformValue("mode", GLint(v.at(1).value));
    p->setUniformValue("topField", GLint(v.at(2).value));
    p->setUniformValue("nextFrame", GLint(v.at(3).checked ? 1 : 0));
}

// ---------------------------------------------------------------- DeNoise

DeNoise::DeNoise(LibEffect* library, const QString& category, const QString& name)
    : SinglePassEffect(library, category, name)
{
}

QString DeNoise::fragmentSource() const
{
    return QString::fromLatin1(kDeNoiseFragment);
}

void DeNoise::setUp()
{
    addNumber("strength", 0, 200, 8);
}

void DeNoise::setUniforms(GLShaderProgram* p, const QList<EffectValue>& v, const Frame& frame)
{
    const float w = frame.sourceWidth();
    const float h = frame.sourceHeight();
    p->setUniformValue("width", w);
    p->setUniformValue("height", h);
    p->setUniformValue("stepX", w > 0 ? 1.0f / w : 0.0f);
    p->setUniformValue("stepY", h > 0 ? 1.0f / h : 0.0f);
    // Turns the setting into the share of the current picture: 8 gives 0.92, 0 gives 1 and 100
    // gives 0. Above 100 the share is negative, down to -1 at 200, and mix extrapolates; with two
    // equal inputs the result is still that input. The int cast drops any fraction first.
    p->setUniformValue("strength", float(100 - int(v.at(0).value)) / 100.0f);
}

void DeNoise::draw(const Frame& frame, const QMatrix4x4& matrix)
{
    renderEffect(frame.source, frame.source, drawRect(frame.rect), matrix);
}

// ---------------------------------------------------------------- KinetAdaptiveDeinterlace

KinetAdaptiveDeinterlace::KinetAdaptiveDeinterlace(LibEffect* library, const QString& category, const QString& name)
    : SinglePassEffect(library, category, name)
{
}

QString KinetAdaptiveDeinterlace::fragmentSource() const
{
    return QString::fromLatin1(kAdaptiveFragment);
}

bool KinetAdaptiveDeinterlace::render(GLFramebufferObject* target, GLFramebufferObject* source,
                                      GLFramebufferObject* source2, const QRect& rect, const QMatrix4x4& matrix,
                                      const EffectModel& model, float time, float progress)
{
    SourceViewport viewport(source);
    return SinglePassEffect::render(target, source, source2, rect, matrix, model, time, progress);
}

void KinetAdaptiveDeinterlace::setUniforms(GLShaderProgram* p, const QList<EffectValue>&, const Frame& frame)
{
    const float w = frame.sourceWidth();
    const float h = frame.sourceHeight();
    p->setUniformValue("width", w);
    p->setUniformValue("height", h);
    p->setUniformValue("stepX", w > 0 ? 1.0f / w : 0.0f);
    p->setUniformValue("stepY", h > 0 ? 1.0f / h : 0.0f);
    // With 1 the row offset stepY * (parity - 1) is 0, so rows 0, 2, 4 are kept and 1, 3, 5
    // rebuilt. A value of 0 would swap the two sets.
    p->setUniformValue("parity", 1.0f);
}

void KinetAdaptiveDeinterlace::draw(const Frame& frame, const QMatrix4x4& matrix)
{
    // With one picture for both inputs the differences over time are 0, so the limit diff around
    // the present pixel d comes from the rows alone. On an even ramp of 0.3, 0.4, 0.5, 0.6, 0.7 it
    // is 0 and the pixel stays 0.5. On combed rows 1, 0, 1, 0, 1 it is 1, so the guess of 0 from
    // the neighbouring rows is accepted.
    renderEffect(frame.source, frame.source, drawRect(frame.rect), matrix);
}

TQ_EFFECT_CLASS(Deinterlace)
TQ_EFFECT_CLASS(DeNoise)
TQ_EFFECT_CLASS(KinetAdaptiveDeinterlace)
