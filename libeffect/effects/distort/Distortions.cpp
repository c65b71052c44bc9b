/*
 * Warps a picture by lookup: for an output pixel the shader works out which source coordinate to
 * read, so content appears to move against the computed offset. Ripple and Wobble run on the
 * frame's time and Shockwave on its progress, while Swirl, Mirror and Billboard depend on
 * settings. Effects with a centre take it from RectGeometry, computed anew from the source size
 * and rectangle of the frame being drawn. Where a shader has a dividerValue, 1 applies the effect
 * over the full width.
 */
#include "libeffect/effects/distort/Distortions.h"

#include "libeffect/core/EffectClassRegistry.h"

// ---------------------------------------------------------------- Ripple

QString Ripple::fragmentSource() const
{
    // Seven waves, their directions spread evenly over half a turn, are summed into one offset.
    // Each k lies in 0..1, so dx is never negative: with amplitude 0.015 the horizontal shift
    // stays between 0 and about 0.066, while the vertical one can go either way. The position
    // comes from gl_FragCoord divided by the target size, so the pattern is tied to the
    // frame-buffer's pixels and not to the texture coordinate.
    return QString::fromLatin1(R"(#version 120
uniform lowp sampler2D source;
uniform lowp float qt_Opacity;
uniform highp float time;
uniform highp float amplitude;
uniform highp float n;
uniform highp float targetWidth;
uniform highp float targetHeight;
uniform highp float dividerValue;
varying highp vec2 qt_TexCoord0;
void main()
{
    const float pi = 3.1415926535;
    vec2 p = vec2(-1.0 + 2.0 * gl_FragCoord.x / targetWidth, -1.0 + 2.0 * gl_FragCoord.y / targetHeight);
    float dx = 0.0;
    float dy = 0.0;
    for (int i = 0; i < 7; ++i) {
        float theta = float(i) * pi / 7.0;
        float s = sin(theta);
        float c = cos(theta);
        vec2 r = vec2(c * p.x + s * p.y, -s * p.x + c * p.y);
        float k = (sin(2.0 * pi * n * (r.y + time * 0.1)) + 1.0) / 2.0;
        dx += k * s;
        dy += k * c;
    }
    vec2 tc = qt_TexCoord0.x < dividerValue ? 0.5 * (vec2(1.0) + p) + amplitude * vec2(dx, dy) : qt_TexCoord0;
    gl_FragColor = texture2D(source, tc) * qt_Opacity;
}
)");
}

void Ripple::setUp()
{
    setExtentFactor(1.3);
}

void Ripple::setUniforms(GLShaderProgram* p, const QList<EffectValue>&, const Frame& frame)
{
    p->setUniformValue("time", frame.time);
    // Amplitude is in texture units per wave. With n at 3.5 and time scaled by 0.1 in the shader,
    // the motion repeats after 1 / 0.35, about 2.86 units of time.
    p->setUniformValue("amplitude", 0.015f);
    p->setUniformValue("n", 3.5f);
    // The shader divides by both sizes, so an empty source is given a size of 1.
    p->setUniformValue("targetWidth", qMax(1.0f, frame.sourceWidth()));
    p->setUniformValue("targetHeight", qMax(1.0f, frame.sourceHeight()));
    p->setUniformValue("dividerValue", 1.0f);
    p->setUniformValue("qt_Opacity", 1.0f);
}

// ---------------------------------------------------------------- Shockwave

QString Shockwave::fragmentSource() const
{
    // At the centre itself the ring has no direction: the pixel stays where it is.
    return QString::fromLatin1(R"(#version 120
uniform lowp sampler2D source;
uniform lowp float qt_Opacity;
uniform highp float time;
uniform highp float centerX;
uniform highp float centerY;
uniform highp vec2 aspectRatio;
uniform highp float weight;
uniform highp float dividerValue;
varying highp vec2 qt_TexCoord0;
void main()
{
    vec2 uv = qt_TexCoord0;
    vec2 c = vec2(centerX, centerY);
    float d = distance(uv * aspectRatio, c * aspectRatio);
    vec2 tc = uv;
    if (uv.x < dividerValue && d >= time - 0.1 && d <= time + 0.1) {
        float e = d - time;
        float f = 1.0 - pow(abs(10.0 * e), 1.5 * weight);
        vec2 dir = uv - c;
        float len = length(dir);
        if (len > 1.0e-6)
            tc = uv + dir / len * e * f;
    }
    gl_FragColor = texture2D(source, tc) * qt_Opacity;
}
)");
}

void Shockwave::setUp()
{
    setExtentFactor(1.3);
}

void Shockwave::setUniforms(GLShaderProgram* p, const QList<EffectValue>&, const Frame& frame)
{
    const RectGeometry g = RectGeometry::of(frame.sourceWidth(), frame.sourceHeight(), frame.rect);
    // Progress is the radius of the ring, which reaches 0.1 to either side of it. At progress 0.3
    // a pixel at distance 0.35 has e = 0.05 and f = 1 - 0.5^0.75, about 0.41, so it reads about
    // 0.02 further out. Pixels inside the radius read further in. The shift is 0 on the radius and
    // at both borders of the ring, so no seam shows.
    p->setUniformValue("time", frame.progress);
    p->setUniformValue("centerX", g.centre.x());
    p->setUniformValue("centerY", g.centre.y());
    // Both points are scaled by this before their distance is taken, so it decides the shape of
    // the ring on a picture that is not square.
    p->setUniformValue("aspectRatio", g.aspect);
    // The shader multiplies this by 1.5, giving the exponent 0.75 of the ring's falloff.
    p->setUniformValue("weight", 0.5f);
    p->setUniformValue("dividerValue", 1.0f);
    p->setUniformValue("qt_Opacity", 1.0f);
}

// ---------------------------------------------------------------- Wobble

QString Wobble::fragmentSource() const
{
    // Each axis is shifted by a sine of the other one: rows slide sideways depending on their
    // height, and columns move up and down depending on their horizontal place.
    return QString::fromLatin1(R"(#version 120
uniform lowp sampler2D source;
uniform lowp float qt_Opacity;
uniform highp float time;
uniform highp float amplitude;
uniform highp float frequency;
uniform highp float dividerValue;
varying highp vec2 qt_TexCoord0;
void main()
{
    vec2 uv = qt_TexCoord0;
    vec2 tc = uv;
    if (uv.x < dividerValue) {
        vec2 q = vec2(sin(time + frequency * uv.x), sin(time + frequency * uv.y));
        tc = uv + amplitude * vec2(q.y, -q.x);
    }
    gl_FragColor = texture2D(source, tc) * qt_Opacity;
}
)");
}

void Wobble::setUp()
{
    setExtentFactor(1.3);
}

void Wobble::setUniforms(GLShaderProgram* p, const QList<EffectValue>&, const Frame& frame)
{
    p->setUniformValue("time", frame.time);
    // The largest shift is 2.5 percent of the texture on each axis. The frequency is in radians,
    // so 20 puts about 3.2 waves across the picture, and the motion repeats every 2 pi of time.
    p->setUniformValue("amplitude", 0.025f);
    p->setUniformValue("frequency", 20.0f);
    p->setUniformValue("dividerValue", 1.0f);
    p->setUniformValue("qt_Opacity", 1.0f);
}

// ---------------------------------------------------------------- Swirl

QString Swirl::fragmentSource() const
{
    // The turn falls off with the square of the distance left to the radius. At the default angle
    // of 0.3 the centre turns by 0.3 * 8 = 2.4 radians, a point halfway out by a quarter of that,
    // 0.6, and at the radius the turn is 0, so the swirl joins the untouched picture without an
    // edge.
    return QString::fromLatin1(R"(#version 120
uniform lowp sampler2D inputImageTexture;
uniform highp float angle;
uniform highp float radius;
uniform highp vec2 center;
uniform highp vec2 aspectRatio;
varying highp vec2 qt_TexCoord0;
void main()
{
    vec2 uv = qt_TexCoord0;
    float d = distance(uv * aspectRatio, center * aspectRatio);
    vec2 tc = uv;
    if (d < radius) {
        vec2 u = uv - center;
        float f = (radius - d) / radius;
        float theta = f * f * angle * 8.0;
        float s = sin(theta);
        float c = cos(theta);
        u = vec2(u.x * c - u.y * s, u.x * s + u.y * c);
        tc = u + center;
    }
    gl_FragColor = texture2D(inputImageTexture, tc);
}
)");
}

void Swirl::setUp()
{
    setExtentFactor(1.3);
    addNumber("angle", 0, 100, 30);
}

void Swirl::setUniforms(GLShaderProgram* p, const QList<EffectValue>& v, const Frame& frame)
{
    const RectGeometry g = RectGeometry::of(frame.sourceWidth(), frame.sourceHeight(), frame.rect);
    p->setUniformValue("angle", float(v.at(0).value / 100.0));
    p->setUniformValue("radius", 0.5f);
    p->setUniformValue("center", g.centre);
    p->setUniformValue("aspectRatio", g.aspect);
}

// ---------------------------------------------------------------- Mirror

QString Mirror::fragmentSource() const
{
    // The side beyond the centre reads its mirror image from the other side: with the centre at
    // 0.5, a pixel at 0.7 reads 0.3. A centre below 0.5 sends the far edge to a negative
    // coordinate, where the texture's wrap mode decides what is seen.
    return QString::fromLatin1(R"(#version 120
uniform lowp sampler2D source;
uniform int vertical;
uniform highp vec2 center;
varying highp vec2 qt_TexCoord0;
void main()
{
    vec2 uv = qt_TexCoord0;
    vec2 tc = uv;
    if (vertical == 1) {
        if (uv.x > center.x)
            tc = vec2(2.0 * center.x - uv.x, uv.y);
    } else {
        if (uv.y > center.y)
            tc = vec2(uv.x, 2.0 * center.y - uv.y);
    }
    gl_FragColor = texture2D(source, tc);
}
)");
}

void Mirror::setUp()
{
    addList("Type", QStringList{QStringLiteral("Vertical"), QStringLiteral("Horizontal")}, QStringLiteral("Vertical"));
}

void Mirror::setUniforms(GLShaderProgram* p, const QList<EffectValue>& v, const Frame& frame)
{
    const RectGeometry g = RectGeometry::of(frame.sourceWidth(), frame.sourceHeight(), frame.rect);
    // The text has to match the entry in setUp exactly; any other text mirrors along the other
    // axis. The shader declares an int, and GL rejects a float set on it, hence the GLint.
    p->setUniformValue("vertical", GLint(v.at(0).text == QLatin1String("Vertical") ? 1 : 0));
    p->setUniformValue("center", g.centre);
}

// ---------------------------------------------------------------- Billboard

QString Billboard::fragmentSource() const
{
    // Each cell takes the one colour found at its corner and draws it as a round dot. The mask g
    // uses the squared distance from the cell's middle: up to 0.1025 the colour is full, from
    // 0.3025 on it is dark grey. Brightness is stepped: a mean of 0.5 gives ceil(1.67) = 2 and a
    // factor of 0.9, a mean of 0.1 a factor of 0.6. The output is opaque whatever the source's
    // alpha.
    return QString::fromLatin1(R"(#version 120
uniform lowp sampler2D source;
uniform lowp float qt_Opacity;
uniform highp float grid;
uniform highp float step_x;
uniform highp float step_y;
uniform highp float dividerValue;
varying highp vec2 qt_TexCoord0;
float S(float a, float b, float x)
{
    float t = clamp((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}
void main()
{
    vec2 uv = qt_TexCoord0;
    if (uv.x >= dividerValue) {
        gl_FragColor = texture2D(source, uv) * qt_Opacity;
        return;
    }
    // A zero cell (grid 0 or a zero-height source) falls back to one texel.
    vec2 cell = max(vec2(grid * step_x, grid * step_y), vec2(1.0e-4));
    vec2 o = floor(uv / cell);
    vec3 c = texture2D(source, o * cell).rgb;
    vec2 f = fract(uv / cell);
    float g = S(0.45 * 0.45 - 0.1, 0.45 * 0.45 + 0.1, (f.x - 0.5) * (f.x - 0.5) + (f.y - 0.5) * (f.y - 0.5));
    float y = (c.r + c.g + c.b) / 3.0;
    c = c * (0.3 * ceil(y / 0.3) + 0.3);
    gl_FragColor = vec4(mix(c, vec3(0.1), g), 1.0) * qt_Opacity;
}
)");
}

void Billboard::setUp()
{
    addNumber("grid", 1, 100, 10);
}

void Billboard::setUniforms(GLShaderProgram* p, const QList<EffectValue>& v, const Frame& frame)
{
    const float W = frame.sourceWidth();
    const float H = frame.sourceHeight();
    p->setUniformValue("grid", float(v.at(0).value));
    p->setUniformValue("step_x", 0.0015625f);
    // Scaling by W / H makes the cells square in pixels. For 1920 by 1080 and grid 10 a cell is
    // 1/64 of the width and 1/36 of the height, 30 pixels each way.
    p->setUniformValue("step_y", H > 0 ? W * 0.0015625f / H : 0.0f);
    p->setUniformValue("dividerValue", 1.0f);
    p->setUniformValue("qt_Opacity", 1.0f);
}

TQ_EFFECT_CLASS(Ripple)
TQ_EFFECT_CLASS(Shockwave)
TQ_EFFECT_CLASS(Wobble)
TQ_EFFECT_CLASS(Swirl)
TQ_EFFECT_CLASS(Mirror)
TQ_EFFECT_CLASS(Billboard)
