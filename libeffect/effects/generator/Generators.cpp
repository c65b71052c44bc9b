/*
 * Draws procedural pictures with GLSL fragment shaders and supplies the uniforms they need. Wave
 * to Background share ClockGenerator, which passes on the time and, where asked, a pixel size, and
 * draws without a source texture. StarNest and LinearGreadient set their own uniforms, and the
 * latter also has its own vertex stage. No picture depends on the frame before it: a shader
 * computes its colours from its uniforms, coordinates and textures, so frames can be drawn in any
 * order. Parameters are read back by position, which ties the order in a setUp to the indices in
 * the matching setUniforms.
 */
#include "libeffect/effects/generator/Generators.h"

#include "libeffect/core/EffectClassRegistry.h"

namespace {

// The pixel size the window-coordinate generators work in: the source's, or the rectangle's
// when no source is given.
QVector2D resolutionOf(const SinglePassEffect::Frame& frame)
{
    // The floor of 1 keeps the shaders that divide by the resolution from dividing by zero when a
    // source reports an empty size.
    return QVector2D(qMax(1.0f, frame.sourceWidth()), qMax(1.0f, frame.sourceHeight()));
}

} // namespace

// The flag has to agree with the shader. Space and Background divide gl_FragCoord by "resolution",
// so they pass true; the others work from the texture coordinate and declare no such uniform.
ClockGenerator::ClockGenerator(LibEffect* library, const QString& category, const QString& name,
                               bool usesResolution)
    : SinglePassEffect(library, category, name)
    , m_usesResolution(usesResolution)
{
}

void ClockGenerator::setUp()
{
    // setUniforms reads this parameter as value 0, so a parameter added before it would shift that
    // index.
    addNumber("Opacity", 0, 100, 100);
}

void ClockGenerator::setUniforms(GLShaderProgram* p, const QList<EffectValue>& v, const Frame& frame)
{
    // Turns the percentage into a factor: 25 becomes 0.25.
    p->setUniformValue("qt_Opacity", float(v.at(0).value / 100.0));
    if (m_usesResolution)
        p->setUniformValue("resolution", resolutionOf(frame));
    p->setUniformValue("time", frame.time);
}

void ClockGenerator::draw(const Frame& frame, const QMatrix4x4& matrix)
{
    // The null sources mean the shader gets its picture from uniforms and coordinates alone; none
    // of the ClockGenerator shaders declares a sampler.
    renderEffect(nullptr, nullptr, drawRect(frame.rect), matrix);
}

// ---------------------------------------------------------------- Wave

QString Wave::fragmentSource() const
{
    return QString::fromLatin1(R"(#version 120
uniform lowp float qt_Opacity;
uniform highp float time;
varying highp vec2 qt_TexCoord0;
void main()
{
    float x = qt_TexCoord0.x;
    float y = qt_TexCoord0.y;
    vec3 col = vec3(0.0);
    for (int i = 0; i < 10; ++i) {
        float offset = float(i) / 10.0;
        float t = time + 2.0 * offset * offset;
        float yy = y - 0.5 + sin(9.0 * x + t) * 0.2 * sin(0.8 * t);
        float brightness = 1.0 - pow(abs(yy), 0.2);
        col += vec3(brightness * (0.5 * offset + 0.5), brightness, brightness * (1.5 - 0.5 * offset)) / 10.0;
    }
    col = clamp(col, 0.0, 1.0);
    gl_FragColor = qt_Opacity * vec4(col, 1.0);
}
)");
}

// ---------------------------------------------------------------- Wave2

QString Wave2::fragmentSource() const
{
    // Sums six curves, 3 by 2. The factor fj freezes the second and third wave terms when j is 0,
    // so those three curves move by the first term alone. The clamp ends a curve's glow at a
    // distance of 0.2; at 0.0125 it is 1 - 0.0625^0.25 = 0.5. The tint blends two horizontal
    // colour ramps with a weight that swings between 0 and 0.9.
    return QString::fromLatin1(R"(#version 120
uniform lowp float qt_Opacity;
uniform highp float time;
varying highp vec2 qt_TexCoord0;
void main()
{
    float x = qt_TexCoord0.x;
    float y = qt_TexCoord0.y;
    float T = 10.0 * time;
    float sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 2; ++j) {
            float fi = float(i);
            float fj = float(j);
            float yy = y + 0.30 * sin(2.000 * x + (1.5 * fi + fj) * 0.2 + 0.050 * T)
                + 0.300 * cos(6.350 * x + (fi + fj) * 0.2 + 0.050 * T * fj)
                + 0.024 * sin(12.35 * x + (fi + 4.0 * fj) * 0.8 + 0.034 * T * (8.0 * fj)) + 0.5;
            sum += 1.0 - pow(clamp(5.0 * abs(1.0 - yy), 0.0, 1.0), 0.25);
        }
    }
    vec3 orange = vec3(1.4, 0.8, 0.4);
    vec3 blue = vec3(0.5, 0.9, 1.3);
    vec3 green = vec3(0.9, 1.4, 0.4);
    vec3 red = vec3(1.8, 0.4, 0.3);
    vec3 tint = mix(mix(orange, blue, x), mix(green, red, x), 0.45 * (sin(0.02 * T) + 1.0)) * 0.9;
    gl_FragColor = vec4(sum * tint, 1.0);
}
)");
}

// ---------------------------------------------------------------- Space

QString Space::fragmentSource() const
{
    // Layers two fractal fields and random stars. field() folds the point repeatedly and averages
    // the changes with weights exp(-i / 7), so later folds count less; n above 26 would add
    // nothing, as the loop ends there. The 1.0e-6 keeps the logarithm finite when fract() returns
    // 0. The factor v is 0 at the borders and near 1 in the middle, which darkens the edges. Stars
    // come from high powers of a random value: 0.9^20 is about 0.12, so few cells shine. When the
    // width is the larger side, a star cell of the first field is about one pixel wide.
    return QString::fromLatin1(R"(#version 120
uniform lowp float qt_Opacity;
uniform highp vec2 resolution;
uniform highp float time;
varying highp vec2 qt_TexCoord0;

float field(vec3 p, float s, float k, float d, int n)
{
    float strength = 7.0 + 0.03 * log(1.0e-6 + fract(sin(time) * k));
    float accum = s / d;
    float prev = 0.0;
    float tw = 0.0;
    for (int i = 0; i < 26; ++i) {
        if (i >= n)
            break;
        // A point at the origin would divide by zero.
        float m = max(dot(p, p), 1.0e-8);
        p = abs(p) / m + vec3(-0.5, -0.4, -1.5);
        float w = exp(-float(i) / 7.0);
        accum += w * exp(-strength * pow(abs(m - prev), 2.2));
        tw += w;
        prev = m;
    }
    return max(0.0, 5.0 * accum / tw - 0.7);
}

vec3 nrand3(vec2 c)
{
    vec3 a = fract(cos(0.0083 * c.x + c.y) * vec3(1.3e5, 4.7e5, 2.9e5));
    vec3 b = fract(sin(0.0003 * c.x + c.y) * vec3(8.1e5, 1.0e5, 0.1e5));
    return mix(a, b, 0.5);
}

void main()
{
    vec2 uv = 2.0 * gl_FragCoord.xy / resolution - 1.0;
    vec2 uvs = uv * resolution / max(resolution.x, resolution.y);
    vec3 sines = vec3(sin(time / 16.0), sin(time / 12.0), sin(time / 128.0));
    vec3 p = vec3(uvs / 4.0, 0.0) + vec3(1.0, -1.3, 0.0) + 0.2 * sines;
    float t1 = field(p, 0.3, 12000.11, 6.0, 26);
    vec3 p2 = vec3(uvs / (4.0 + 0.2 * sin(0.11 * time) + 0.2 + 0.3 * sin(0.15 * time) + 0.4), 1.5)
        + vec3(2.0, -1.3, -1.0) + 0.25 * sines;
    float t2 = field(p2, 0.3, 4373.11, 4.0, 18);
    float v = (1.0 - exp(6.0 * (abs(uv.x) - 1.0))) * (1.0 - exp(6.0 * (abs(uv.y) - 1.0)));
    float star = pow(nrand3(floor(2.0 * p.xy * resolution.x)).y, 20.0)
        + pow(nrand3(floor(2.0 * p2.xy * resolution.x)).y, 40.0);
    gl_FragColor = mix(0.0, 1.0, v) * vec4(0.39 * t1 * t1 * t1, 0.3 * t1 * t1, 0.42 * t1, 1.0)
        + mix(0.4, 1.0, v) * vec4(1.9 * t2 * t2 * t2, 0.4 * t2 * t2, 0.044 * t2, t2) + vec4(star);
}
)");
}

// ---------------------------------------------------------------- WaterTurbulence

QString WaterTurbulence::fragmentSource() const
{
    // Bends the point eight times and adds the reciprocal of a distance at each turn. The time
    // factor 1 - 3 / (n + 1) is -2 for n = 0, 0 for n = 2 and 0.625 for n = 7, so layers drift in
    // opposite directions and one stands still. The max() keeps the reciprocal finite. Where the
    // sum is large, c goes negative before the fourth power, which makes it positive again and
    // gives the bright veins. A mouse uniform left at its initial zero gives the exponent 3.
    return QString::fromLatin1(R"(#version 120
uniform lowp float qt_Opacity;
uniform highp float time;
uniform highp vec2 mouse;
varying highp vec2 qt_TexCoord0;
void main()
{
    vec2 p = 3.0 * qt_TexCoord0 - vec2(15.0);
    vec2 q = p;
    float c = 1.0;
    for (int n = 0; n < 8; ++n) {
        float t = time / 5.0 * (1.0 - 3.0 / float(n + 1));
        q = p + vec2(cos(t - q.x) + sin(t + q.y), sin(t - q.y) + cos(t + q.x));
        float l = length(vec2(p.x / (2.0 * sin(q.x + t) / 0.05), p.y / (cos(q.y + t) / 0.05)));
        c += 1.0 / max(l, 1.0e-6);
    }
    c = c / 8.0;
    c = 1.5 - sqrt(pow(c, 3.0 + 0.5 * mouse.x));
    float c4 = c * c * c * c;
    gl_FragColor = vec4(0.3 * c4, 0.5 * c4, 0.925 * c4, 1.0);
}
)");
}

// ---------------------------------------------------------------- Lazer

QString Lazer::fragmentSource() const
{
    // The glow falls off with the reciprocal of the distance d to a line through the centre and
    // the point m, and w pulses it between 0.3 and 1.3. The factor length(m) - length(p) fades it
    // to nothing at the radius of m, and the outer max() cuts off the negative values beyond. With
    // mouse at its initial zero, m is (-1, -1) and the beam follows a diagonal. The output alpha
    // is 0, so under premultiplied blending the colour is added to what lies below.
    return QString::fromLatin1(R"(#version 120
uniform lowp float qt_Opacity;
uniform highp float time;
uniform highp vec2 mouse;
varying highp vec2 qt_TexCoord0;
void main()
{
    vec2 p = 2.0 * qt_TexCoord0 - 1.0;
    vec2 m = 2.0 * mouse - 1.0;
    float w = abs(sin(time)) + 0.3;
    // On the beam's centre line the distance is 0: kept just above it.
    float d = max(abs(dot(normalize(vec2(m.y, -m.x)), -p)), 1.0e-6);
    vec3 colour = max(vec3(0.0), vec3(1.75, 0.2, 3.0) * 0.25 * w / d * (length(m) - length(p)) * 2.0);
    gl_FragColor = vec4(0.05 * colour, 0.0);
}
)");
}

// ---------------------------------------------------------------- Background

QString Background::fragmentSource() const
{
    // The factor 300 drives the sine far outside the clamp's 0.9 to 1.0 range almost everywhere,
    // which turns a smooth wave into hard two-tone stripes. S() is called with its edges reversed,
    // which GLSL's own smoothstep leaves undefined. It gives 1 up to 0.3 from the centre and falls
    // towards 0 at 0.95; a corner, at about 0.707, gets roughly 0.31.
    return QString::fromLatin1(R"(#version 120
uniform lowp float qt_Opacity;
uniform highp vec2 resolution;
uniform highp float time;
varying highp vec2 qt_TexCoord0;
float S(float a, float b, float x)
{
    float t = clamp((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}
void main()
{
    vec2 q = gl_FragCoord.xy / resolution;
    float c = length(q - 0.5);
    float len = length(3.0 * q);
    float r = clamp(300.0 * sin(0.045 * gl_FragCoord.y * (sin(1.2 * len + 0.015 * time) / 2.0) + 0.1 * time), 0.9, 1.0);
    float vignette = clamp(S(0.95, 0.3, c), 0.0, 1.0);
    gl_FragColor = vec4(r * vignette * vec3(64.0, 90.0, 118.0) / 255.0, 1.0);
}
)");
}

// ---------------------------------------------------------------- StarNest

QString StarNest::fragmentSource() const
{
    // The commented sampler still gives the program one source slot, so the texture
    // coordinate follows the layer rectangle's part of the source.
    return QString::fromLatin1(R"(#version 120
// uniform sampler2D source;
uniform highp vec2 iMouse;
uniform highp vec2 iResolution;
uniform highp float iGlobalTime;
varying highp vec2 qt_TexCoord0;
mat2 rotation(float a)
{
    return mat2(cos(a), sin(a), -sin(a), cos(a));
}
void main()
{
    vec2 res = max(iResolution, vec2(1.0e-6));
    vec2 uv = qt_TexCoord0 / res - 0.5;
    uv.y *= res.y / res.x;
    vec3 dir = vec3(uv * 0.8, 1.0);
    float clock = iGlobalTime * 0.010 + 0.25;
    mat2 r1 = rotation(0.5 + iMouse.x / res.x * 2.0);
    mat2 r2 = rotation(0.8 + iMouse.y / res.y * 2.0);
    dir.xz *= r1;
    dir.xy *= r2;
    vec3 origin = vec3(1.0, 0.5, 0.5) + vec3(clock * 2.0, clock, -2.0);
    origin.xz *= r1;
    origin.xy *= r2;
    float s = 0.1;
    float fade = 1.0;
    vec3 v = vec3(0.0);
    for (int r = 0; r < 20; ++r) {
        vec3 p = origin + s * dir * 0.5;
        p = abs(vec3(0.85) - mod(p, vec3(1.7)));
        float previous = 0.0;
        float a = 0.0;
        for (int i = 0; i < 17; ++i) {
            p = abs(p) / max(dot(p, p), 1.0e-8) - 0.53;
            float l = length(p);
            a += abs(l - previous);
            previous = l;
        }
        float dm = max(0.0, 0.3 - a * a * 0.001);
        a = a * a * a;
        if (r > 6)
            fade *= 1.0 - dm;
        v += fade;
        v += vec3(s, s * s, s * s * s * s) * a * 0.0015 * fade;
        fade *= 0.73;
        s += 0.1;
    }
    v = mix(vec3(length(v)), v, 0.85);
    gl_FragColor = vec4(v * 0.01, 1.0);
}
)");
}

void StarNest::setUp()
{
    addNumber("Width", 0, 100, 8);
    addNumber("Height", 0, 100, 8);
}

void StarNest::setUniforms(GLShaderProgram* p, const QList<EffectValue>&, const Frame& frame)
{
    const float w = float(frame.rect.width());
    const float h = float(frame.rect.height());
    // A zero pointer position leaves the view at the shader's fixed rotations of 0.5 and 0.8
    // radians.
    p->setUniformValue("iMouse", QVector2D(0.0f, 0.0f));
    // This is the layer's share of the source, not a pixel size. The shader divides the texture
    // coordinate by it: a 960 pixel wide layer at the left of a 1920 pixel source gives 0.5, so
    // coordinates from 0 to 0.5 become 0 to 1 and, less 0.5, are centred.
    p->setUniformValue("iResolution", QVector2D(w / qMax(1.0f, frame.sourceWidth()), h / qMax(1.0f, frame.sourceHeight())));
    // The shader slows this by 0.010, so 100 units of time move the viewpoint's x by 2 before
    // rotation. Space is folded with a period of 1.7, so the flight never runs out of stars.
    p->setUniformValue("iGlobalTime", frame.time);
}

void StarNest::draw(const Frame& frame, const QMatrix4x4& matrix)
{
    // The source goes along although its pixels are not sampled, because iResolution is relative
    // to its size and the texture coordinates must be on the same scale.
    renderEffect(frame.source, frame.source2, drawRect(frame.rect), matrix);
}

// ---------------------------------------------------------------- LinearGreadient

QString LinearGreadient::vertexSource() const
{
    // Makes two coordinates: the plain one for the mask, and one shifted by startPoint, scaled by
    // l and turned by matrixData for the gradient. A matrixData of (0, 1) leaves the axes as they
    // are, while (1, 0) maps u to (-u.y, u.x), a quarter turn.
    return QString::fromLatin1(R"(#version 120
attribute highp vec4 qt_Vertex;
attribute highp vec2 qt_MultiTexCoord0;
uniform highp mat4 qt_Matrix;
uniform highp vec2 startPoint;
uniform highp float l;
uniform highp vec2 matrixData;
varying highp vec2 qt_TexCoord0;
varying highp vec2 qt_TexCoord1;
void main()
{
    qt_TexCoord0 = qt_MultiTexCoord0;
    vec2 u = (qt_MultiTexCoord0 - startPoint) * l;
    qt_TexCoord1 = vec2(dot(u, vec2(matrixData.y, -matrixData.x)), dot(u, vec2(matrixData.x, matrixData.y)));
    gl_Position = qt_Matrix * qt_Vertex;
}
)");
}

QString LinearGreadient::fragmentSource() const
{
    // Mask alpha and opacity scale all four channels together, so a premultiplied gradient stays
    // premultiplied.
    return QString::fromLatin1(R"(#version 120
uniform lowp sampler2D source;
uniform lowp sampler2D maskSource;
uniform lowp float qt_Opacity;
varying highp vec2 qt_TexCoord0;
varying highp vec2 qt_TexCoord1;
void main()
{
    vec4 gradient = texture2D(source, qt_TexCoord1);
    gl_FragColor = gradient * texture2D(maskSource, qt_TexCoord0).a * qt_Opacity;
}
)");
}

void LinearGreadient::setUp()
{
    // The three switches take positions 0 to 2, which puts the opacity at position 3, where
    // setUniforms looks for it.
    addSwitch("invert", false);
    addSwitch("clearColor", true);
    addSwitch("flipY", false);
    addNumber("opacity", 0, 100, 100);
}

void LinearGreadient::setUniforms(GLShaderProgram* p, const QList<EffectValue>& v, const Frame&)
{
    p->setUniformValue("qt_Opacity", float(v.at(3).value / 100.0));
}

TQ_EFFECT_CLASS(Wave)
TQ_EFFECT_CLASS(Wave2)
TQ_EFFECT_CLASS(Space)
TQ_EFFECT_CLASS(WaterTurbulence)
TQ_EFFECT_CLASS(Lazer)
TQ_EFFECT_CLASS(Background)
TQ_EFFECT_CLASS(StarNest)
TQ_EFFECT_CLASS(LinearGreadient)
