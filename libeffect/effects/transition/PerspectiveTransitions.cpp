/*
 * Draws four transitions with depth, each as one fragment shader plus the small class that feeds
 * it. TransitionEffect fetches the shader text and the parameter list once in initialize(); for
 * each frame render() binds the program, sets the progress and calls setUniforms with values
 * fitted to that list. Values are read by position, so the order in parameters() and the indices
 * in setUniforms must change together. All four shaders take their position from framePosition(),
 * so each class has to set resolution. Doorway and Swap write plain transparency for the incoming
 * picture, while Cube and TPageCurl sample "to".
 */
#include "libeffect/effects/transition/PerspectiveTransitions.h"

#include "libeffect/core/EffectClassRegistry.h"

namespace {

// The gap between the doors is progress wide: s is positive outside it, and each half reads the
// picture shifted back by half the progress. At progress 0.4, x = 0.9 gives s = 0.4 and reads x =
// 0.7. Inside the gap d keeps -1, which fails inBounds, so the choice falls to e, the incoming
// panel. That panel grows about the middle: with depth 3 its scale is 3 at progress 0 (a third of
// the frame), 2 half-way (half of it) and 1 at the end, when the whole frame is transparent.
const char* const kDoorway =
    "uniform float reflection;\n"
    "uniform float perspective;\n"
    "uniform float depth;\n"
    "void main()\n"
    "{\n"
    "    vec2 p = framePosition();\n"
    "    vec2 d = vec2(-1.0);\n"
    "    float s = 2.0 * abs(p.x - 0.5) - progress;\n"
    "    if (s > 0.0) {\n"
    "        d = p + (p.x > 0.5 ? vec2(-0.5 * progress, 0.0) : vec2(0.5 * progress, 0.0));\n"
    "        float k = 1.0 / (1.0 + perspective * progress * (1.0 - s));\n"
    "        d.y = (d.y - k / 2.0) * k + k / 2.0;\n"
    "    }\n"
    "    vec2 e = (p - vec2(0.5)) * mix(1.0, depth, 1.0 - progress) + vec2(0.5);\n"
    "    if (inBounds(d)) {\n"
    "        gl_FragColor = texture2D(from, d);\n"
    "    } else if (inBounds(e)) {\n"
    "        gl_FragColor = transparent;\n"
    "    } else {\n"
    "        vec4 c = black;\n"
    "        vec2 pe = project(e);\n"
    "        if (inBounds(pe))\n"
    "            c += mix(black, transparent, reflection * (1.0 - pe.y));\n"
    "        gl_FragColor = c;\n"
    "    }\n"
    "}\n";

// The perspective divisors can reach 0 for large settings; they are kept away from 0 (with
// their sign), which puts such points far outside both panels.
const char* const kSwap =
    "uniform float reflection;\n"
    "uniform float perspective;\n"
    "uniform float depth;\n"
    "float safe(float d)\n"
    "{\n"
    "    return abs(d) < 1e-6 ? (d < 0.0 ? -1e-6 : 1e-6) : d;\n"
    "}\n"
    "void main()\n"
    "{\n"
    "    vec2 p = framePosition();\n"
    "    float z = mix(1.0, depth, progress);\n"
    "    float k = perspective * progress;\n"
    "    vec2 a = (p + vec2(0.0, -0.5)) * vec2(z / safe(1.0 - perspective * progress), z / safe(1.0 - z * k * p.x))\n"
    "             + vec2(0.0, 0.5);\n"
    "    float z2 = mix(1.0, depth, 1.0 - progress);\n"
    "    float k2 = perspective * (1.0 - progress);\n"
    "    vec2 b = (p + vec2(-1.0, -0.5))\n"
    "             * vec2(z2 / safe(1.0 - perspective * (1.0 - progress)), z2 / safe(1.0 - z2 * k2 * (0.5 - p.x)))\n"
    "             + vec2(1.0, 0.5);\n"
    "    bool inA = inBounds(a);\n"
    "    bool inB = inBounds(b);\n"
    "    vec4 ground = black;\n"
    "    vec2 pa = project(a);\n"
    "    if (inBounds(pa))\n"
    "        ground += mix(black, texture2D(from, pa), reflection * (1.0 - pa.y));\n"
    "    vec2 pb = project(b);\n"
    "    if (inBounds(pb))\n"
    "        ground += mix(black, transparent, reflection * (1.0 - pb.y));\n"
    "    if (progress < 0.5)\n"
    "        gl_FragColor = inA ? texture2D(from, a) : (inB ? transparent : ground);\n"
    "    else\n"
    "        gl_FragColor = inB ? transparent : (inA ? texture2D(from, a) : ground);\n"
    "}\n";

// The incoming face reads "to": the caller's second source, or a transparent picture, so that
// the incoming face stays see-through over the incoming picture below.
const char* const kCube =
    "uniform float persp;\n"
    "uniform float unzoom;\n"
    "uniform float reflection;\n"
    "uniform float floating;\n"
    "float safe(float d)\n"
    "{\n"
    "    return abs(d) < 1e-6 ? (d < 0.0 ? -1e-6 : 1e-6) : d;\n"
    "}\n"
    "vec2 cubeProject(vec2 q)\n"
    "{\n"
    "    return vec2(q.x, -1.2 * q.y - floating / 100.0);\n"
    "}\n"
    "vec2 skew(vec2 q, float s, float c)\n"
    "{\n"
    "    float x = mix(q.x, 1.0 - q.x, c);\n"
    "    vec2 w = vec2(x, (q.y - 0.5 * (1.0 - s) * x) / safe(1.0 + (s - 1.0) * x));\n"
    "    float side = c < 0.5 ? 1.0 : -1.0;\n"
    "    return (w - vec2(0.5 - abs(c - 0.5), 0.0)) * vec2(0.5 / abs(c - 0.5) * side, 1.0)\n"
    "           + vec2(c < 0.5 ? 0.0 : 1.0, 0.0);\n"
    "}\n"
    "void main()\n"
    "{\n"
    "    vec2 o = framePosition();\n"
    "    float u = unzoom * 2.0 * (0.5 - abs(0.5 - progress));\n"
    "    vec2 p = -u * 0.5 + (1.0 + u) * o;\n"
    "    vec2 a = skew((p - vec2(progress, 0.0)) / vec2(max(1.0 - progress, 1e-6), 1.0),\n"
    "                  1.0 - mix(progress, 0.0, persp), 0.0);\n"
    "    vec2 b = skew(p / vec2(max(progress, 1e-6), 1.0), mix(progress * progress, 1.0, persp), 1.0);\n"
    "    if (inBounds(a)) {\n"
    "        gl_FragColor = texture2D(from, a);\n"
    "    } else if (inBounds(b)) {\n"
    "        gl_FragColor = texture2D(to, b);\n"
    "    } else {\n"
    "        vec4 c = black;\n"
    "        vec2 pa = cubeProject(a);\n"
    "        if (inBounds(pa))\n"
    "            c += mix(transparent, texture2D(from, pa), reflection * (1.0 - pa.y));\n"
    "        vec2 pb = cubeProject(b);\n"
    "        if (inBounds(pb))\n"
    "            c += mix(transparent, texture2D(to, pb), reflection * (1.0 - pb.y));\n"
    "        gl_FragColor = c;\n"
    "    }\n"
    "}\n";

// The page is a cylinder of radius 1 / 2pi rolling along a line turned by 30 degrees. Under
// the page lies "to": the caller's second source, or a transparent picture. Shadows darken
// what lies beneath: on an opaque colour they subtract from red, green and blue; on a
// transparent one they become black of that coverage, so that the shadow still falls on the
// incoming picture below the layer. The arc cosines are taken of clamped arguments.
const char* const kPageCurl =
    "const float PI = 3.141592653589793;\n"
    "const float R = 0.15915494309189535;\n"
    "const float COS30 = 0.8660254037844387;\n"
    "const float SIN30 = 0.5;\n"
    "vec2 forward(vec2 q)\n"
    "{\n"
    "    return vec2(COS30 * q.x + SIN30 * q.y + 0.12, -SIN30 * q.x + COS30 * q.y + 0.258);\n"
    "}\n"
    "vec2 back(vec2 q)\n"
    "{\n"
    "    return vec2(COS30 * q.x - SIN30 * q.y + 0.15, SIN30 * q.x + COS30 * q.y - 0.5);\n"
    "}\n"
    "vec2 hitPoint(float a, vec2 q)\n"
    "{\n"
    "    return back(vec2(forward(q).x, a / (2.0 * PI)));\n"
    "}\n"
    "float arcCos(float x)\n"
    "{\n"
    "    return acos(clamp(x, -1.0, 1.0));\n"
    "}\n"
    "bool outside(vec2 t)\n"
    "{\n"
    "    return t.x < 0.0 || t.x > 1.0 || t.y < 0.0 || t.y > 1.0;\n"
    "}\n"
    "vec4 antiAlias(vec4 c1, vec4 c2, float d)\n"
    "{\n"
    "    float e = 512.0 * d;\n"
    "    if (e < 0.0) return c2;\n"
    "    if (e > 2.0) return c1;\n"
    "    float k = 1.0 - e / 2.0;\n"
    "    return c1 + (c2 - c1) * k * k * k;\n"
    "}\n"
    "float edgeDistance(vec2 t)\n"
    "{\n"
    "    bool outX = t.x < 0.0 || t.x > 1.0;\n"
    "    bool outY = t.y < 0.0 || t.y > 1.0;\n"
    "    float dx = outX ? (t.x < 0.0 ? -t.x : t.x - 1.0) : min(t.x, 1.0 - t.x);\n"
    "    float dy = outY ? (t.y < 0.0 ? -t.y : t.y - 1.0) : min(t.y, 1.0 - t.y);\n"
    "    if (outX && outY) return sqrt(dx * dx + dy * dy);\n"
    "    return min(dx, dy);\n"
    "}\n"
    "vec4 darken(vec4 c, float s)\n"
    "{\n"
    "    if (s >= 0.0) return vec4(c.rgb - s, c.a + s * (1.0 - c.a));\n"
    "    return vec4(c.rgb - s * c.a, c.a);\n"
    "}\n"
    "vec4 seeThrough(vec2 p, float yc, float theta)\n"
    "{\n"
    "    float a = PI - (arcCos(yc / R) - theta);\n"
    "    vec2 t = hitPoint(a, p);\n"
    "    if (yc <= 0.0 && outside(t)) return texture2D(to, p);\n"
    "    if (yc > 0.0) return texture2D(from, p);\n"
    "    return antiAlias(texture2D(from, t), transparent, edgeDistance(t));\n"
    "}\n"
    "vec4 seeThroughShadow(vec2 p, float yc, vec2 t, float theta, float amount)\n"
    "{\n"
    "    float s = (1.0 - 30.0 * edgeDistance(t)) / 3.0;\n"
    "    s = s < 0.0 ? 0.0 : s * amount;\n"
    "    return darken(seeThrough(p, yc, theta), s);\n"
    "}\n"
    "vec4 behindSurface(vec2 p, float yc, float theta, float amount)\n"
    "{\n"
    "    float y2 = -2.0 * R - yc;\n"
    "    float shade = 0.0;\n"
    "    if (y2 < 0.0) {\n"
    "        float a = arcCos(y2 / R) + theta - PI;\n"
    "        vec2 t = hitPoint(a, p);\n"
    "        if (!outside(t) && (a < PI || amount > 0.5)) {\n"
    "            float k = -y2 / R;\n"
    "            shade = (1.0 - distance(t, vec2(0.5)) / 0.71) * k * k * k * 0.5;\n"
    "        }\n"
    "    }\n"
    "    return darken(texture2D(to, p), shade);\n"
    "}\n"
    "vec4 backOfPage(vec2 t, float yc)\n"
    "{\n"
    "    vec4 c = texture2D(from, t);\n"
    "    float grey = (c.r + c.g + c.b) / 15.0 + 0.8 * (pow(max(1.0 - abs(yc / R), 0.0), 0.2) / 2.0 + 0.5);\n"
    "    return vec4(vec3(grey) * c.a, c.a);\n"
    "}\n"
    "void main()\n"
    "{\n"
    "    vec2 p = framePosition();\n"
    "    float amount = progress * (1.3 - (-0.16)) - 0.16;\n"
    "    float theta = 2.0 * PI * amount;\n"
    "    float yc = forward(p).y - amount;\n"
    "    if (yc < -R) {\n"
    "        gl_FragColor = behindSurface(p, yc, theta, amount);\n"
    "        return;\n"
    "    }\n"
    "    if (yc > R) {\n"
    "        gl_FragColor = texture2D(from, p);\n"
    "        return;\n"
    "    }\n"
    "    float a = arcCos(yc / R) + theta - PI;\n"
    "    float m = mod(a, 2.0 * PI);\n"
    "    if ((m > PI && amount < 0.5) || (m > PI / 2.0 && amount < 0.0)) {\n"
    "        gl_FragColor = seeThrough(p, yc, theta);\n"
    "        return;\n"
    "    }\n"
    "    vec2 t = hitPoint(a, p);\n"
    "    if (outside(t)) {\n"
    "        gl_FragColor = seeThroughShadow(p, yc, t, theta, amount);\n"
    "        return;\n"
    "    }\n"
    "    vec4 b = backOfPage(t, yc);\n"
    "    float k = -yc / R;\n"
    "    vec4 o = yc < 0.0 ? vec4(0.0, 0.0, 0.0, (1.0 - distance(t, vec2(0.5)) / 0.71) * k * k * k * 0.5)\n"
    "                      : texture2D(from, p);\n"
    "    vec4 c = antiAlias(b, o, R - abs(yc));\n"
    "    gl_FragColor = antiAlias(c, seeThroughShadow(p, yc, t, theta, amount), edgeDistance(t));\n"
    "}\n";

} // namespace

// The shared declarations go in front of the body, which relies on them for progress, from,
// inBounds, project and framePosition.
QString Doorway::fragmentText() const { return shaderText(kDoorway); }
// initialize() appends these to the effect's definition even when the shader fails to link, and
// stored models are fitted to it, so a change of name, order or count also affects saved scenes.
QList<EffectValue> Doorway::parameters() const
{
    // The numbers are settings in tenths, not shader units: a depth of 30 reaches the shader as
    // 3.0 and a perspective of 4 as 0.4.
    return {number("reflection", 0, 100, 4), number("perspective", 0, 100, 4), number("depth", 0, 100, 30)};
}
// Called by render() between bind() and release(), since uniform values go to the program in use.
// The indices are valid because the values were fitted to parameters() first.
void Doorway::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    // Uniforms are found by name at run time, so these strings must match the declarations in
    // kDoorway letter for letter; the C++ compiler cannot notice a difference.
    program->setUniformValue("reflection", scaled(values, 0, 10));
    program->setUniformValue("perspective", scaled(values, 1, 10));
    program->setUniformValue("depth", scaled(values, 2, 10));
    // The divisor of gl_FragCoord in framePosition(). It is the size of the source picture, not of
    // the layer rectangle, so positions run over the whole frame.
    program->setUniformValue("resolution", frame.frameSize);
}

// The outgoing panel shrinks toward the middle of the left edge and the incoming one grows from
// the middle of the right edge. With the default settings, half-way through, both scales are 2 /
// (1 - 0.2 * 0.5) = 2.22, so each panel covers about 45% of the width. Where they overlap the
// outgoing panel wins before progress 0.5 and the incoming one from there on; this change of order
// is what makes them swap places. At progress 0 a equals p and at progress 1 b equals p, so both
// ends show an undistorted picture.
QString Swap::fragmentText() const { return shaderText(kSwap); }
QList<EffectValue> Swap::parameters() const
{
    // The range is ten times that of Doorway with the same divisor, so the shader can receive up
    // to 100. A perspective setting of 20 becomes 2.0 and makes 1 - 2.0 * 0.5 vanish half-way,
    // which is the case safe() catches.
    return {number("reflection", 0, 1000, 4), number("perspective", 0, 1000, 2), number("depth", 0, 1000, 30)};
}
void Swap::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    // Same order as in parameters(): reflection, perspective, depth, each divided by ten.
    program->setUniformValue("reflection", scaled(values, 0, 10));
    program->setUniformValue("perspective", scaled(values, 1, 10));
    program->setUniformValue("depth", scaled(values, 2, 10));
    program->setUniformValue("resolution", frame.frameSize);
}

QString Cube::fragmentText() const { return shaderText(kCube); }
QList<EffectValue> Cube::parameters() const
{
    // A higher persp means less slant, as it pulls both far edges toward full height. The unzoom
    // is 0 at both ends and strongest half-way, where 0.3 makes the cube 1 / 1.3, about 77%, of
    // the frame.
    return {number("persp", 0, 100, 70), number("unzoom", 0, 100, 30), number("reflection", 0, 100, 40),
            number("floating", 0, 100, 10)};
}
void Cube::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    // The first three settings are percentages, so 70 arrives as 0.7.
    program->setUniformValue("persp", scaled(values, 0, 100));
    program->setUniformValue("unzoom", scaled(values, 1, 100));
    program->setUniformValue("reflection", scaled(values, 2, 100));
    // Divided by 10 here and by a further 100 in cubeProject: the default 10 becomes 1.0 and then
    // a gap of 0.01 between a face and its reflection.
    program->setUniformValue("floating", scaled(values, 3, 10));
    program->setUniformValue("resolution", frame.frameSize);
}

// main() sorts points by yc, their signed distance from the cylinder's axis: above R the page
// still lies flat, below -R it has been lifted away, and between them the curl itself is drawn.
// The amount runs from -0.16 to 1.3 so that the roll clears the frame: the last corner to be
// reached, (0, 1), has forward(p).y = 1.124, and 1.124 - 1.3 = -0.176 lies below -R = -0.159.
QString TPageCurl::fragmentText() const { return shaderText(kPageCurl); }
// Nothing to set: radius, angle and travel are constants in the shader, so the values passed to
// setUniforms are left unread.
QList<EffectValue> TPageCurl::parameters() const { return {}; }
void TPageCurl::setUniforms(GLShaderProgram* program, const QList<EffectValue>&, const Frame& frame)
{
    program->setUniformValue("resolution", frame.frameSize);
}

// The names repeat those declared in the header with TQ_TRANSITION_CLASS; a new transition needs
// an entry in both places.
TQ_EFFECT_CLASS(Doorway)
TQ_EFFECT_CLASS(Swap)
TQ_EFFECT_CLASS(Cube)
TQ_EFFECT_CLASS(TPageCurl)
