/*
 * Draws a layer over a backdrop through a single fragment shader that picks its formula from the
 * blendMode uniform. The object owns a BaseShader, which initialize creates and both drawing
 * methods use; until it exists and is linked they return without drawing. Each draw binds the
 * program, sets the uniforms and a composition, renders, and then puts the composition back to
 * Over. The numbers tested in the shader are the positions in the Mode enum, so the two must
 * change together.
 */
#include "libeffect/passes/Blend.h"

#include "libeffect/shader/BaseShader.h"

namespace {

// Colours are un-premultiplied before the mode formulas (b: backdrop channel, s: layer
// channel) and the result is mixed back over the layer by the backdrop's coverage. The adding
// modes hand on the layer as it is: the draw adds it to the target.
const char* const kBlend =
    "uniform lowp sampler2D backgroundSource;\n"
    "uniform lowp sampler2D foregroundSource;\n"
    "uniform int blendMode;\n"
    "uniform lowp float qt_Opacity;\n"
    "varying highp vec2 qt_TexCoord0;\n"
    "\n"
    "float lum(vec3 c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; }\n"
    "float maxOf(vec3 c) { return max(max(c.r, c.g), c.b); }\n"
    "float minOf(vec3 c) { return min(min(c.r, c.g), c.b); }\n"
    "float sat(vec3 c) { return maxOf(c) - minOf(c); }\n"
    "vec3 clipColor(vec3 c)\n"
    "{\n"
    "    float l = lum(c);\n"
    "    float n = minOf(c);\n"
    "    float x = maxOf(c);\n"
    "    if (n < 0.0) c = l + (c - l) * l / (l - n);\n"
    "    if (x > 1.0) c = l + (c - l) * (1.0 - l) / (x - l);\n"
    "    return c;\n"
    "}\n"
    "vec3 setLum(vec3 c, float l) { return clipColor(c + (l - lum(c))); }\n"
    "vec3 setSat(vec3 c, float s)\n"
    "{\n"
    "    float hi = maxOf(c);\n"
    "    float lo = minOf(c);\n"
    "    if (hi > lo) return (c - lo) * s / (hi - lo);\n"
    "    return vec3(0.0);\n"
    "}\n"
    "float vividLight(float b, float s)\n"
    "{\n"
    "    if (s < 0.5) {\n"
    "        float x = 2.0 * s;\n"
    "        return x == 0.0 ? 0.0 : max(1.0 - (1.0 - b) / x, 0.0);\n"
    "    }\n"
    "    float x = 2.0 * (s - 0.5);\n"
    "    return x == 1.0 ? 1.0 : min(b / (1.0 - x), 1.0);\n"
    "}\n"
    "float channel(int mode, float b, float s)\n"
    "{\n"
    "    if (mode == 0) return s;\n"
    "    if (mode == 1) return min(b, s);\n"
    "    if (mode == 2) return b * s;\n"
    "    if (mode == 3) return clamp(1.0 - (1.0 - b) / max(1.0 / 256.0, s), 0.0, 1.0);\n"
    "    if (mode == 4) return max(b + s - 1.0, 0.0);\n"
    "    if (mode == 6 || mode == 10) return min(b + s, 1.0);\n"
    "    if (mode == 7) return max(b, s);\n"
    "    if (mode == 8) return 1.0 - (1.0 - b) * (1.0 - s);\n"
    "    if (mode == 9) return s == 1.0 ? 1.0 : min(b / (1.0 - s), 1.0);\n"
    "    if (mode == 12) return b < 0.5 ? 2.0 * b * s : 1.0 - 2.0 * (1.0 - b) * (1.0 - s);\n"
    "    if (mode == 13) return s < 0.5 ? 2.0 * b * s + b * b * (1.0 - 2.0 * s)\n"
    "                                   : sqrt(b) * (2.0 * s - 1.0) + 2.0 * b * (1.0 - s);\n"
    "    if (mode == 14) return s < 0.5 ? 2.0 * s * b : 1.0 - 2.0 * (1.0 - s) * (1.0 - b);\n"
    "    if (mode == 15) return s < 0.5 ? max(b + 2.0 * s - 1.0, 0.0) : min(b + 2.0 * (s - 0.5), 1.0);\n"
    "    if (mode == 16) return vividLight(b, s);\n"
    "    if (mode == 17) return s < 0.5 ? min(2.0 * s, b) : max(2.0 * (s - 0.5), b);\n"
    "    if (mode == 18) return vividLight(b, s) < 0.5 ? 0.0 : 1.0;\n"
    "    if (mode == 19) return abs(b - s);\n"
    "    if (mode == 20) return b + s - 2.0 * b * s;\n"
    "    if (mode == 21) return 1.0 - abs(1.0 - b - s);\n"
    "    if (mode == 22) return max(b - s, 0.0);\n"
    "    if (mode == 23) return clamp(b / max(s, 1.0 / 256.0), 0.0, 1.0);\n"
    "    return 0.0;\n"
    "}\n"
    "void main()\n"
    "{\n"
    "    vec4 B = texture2D(backgroundSource, qt_TexCoord0);\n"
    "    vec4 F = texture2D(foregroundSource, qt_TexCoord0);\n"
    "    if (blendMode == 6 || blendMode == 10) {\n"
    "        gl_FragColor = F * qt_Opacity;\n"
    "        return;\n"
    "    }\n"
    "    vec3 base = B.rgb / max(1.0 / 256.0, B.a);\n"
    "    vec3 top = F.rgb / max(1.0 / 256.0, F.a);\n"
    "    float a = max(F.a, B.a * F.a);\n"
    "    vec3 result;\n"
    "    if (blendMode == 5)\n"
    "        result = lum(base) > lum(top) ? top : base;\n"
    "    else if (blendMode == 11)\n"
    "        result = lum(base) > lum(top) ? base : top;\n"
    "    else if (blendMode == 24)\n"
    "        result = base * (1.0 - F.a) + setLum(setSat(top, sat(base)), lum(base)) * F.a;\n"
    "    else if (blendMode == 25)\n"
    "        result = base * (1.0 - F.a) + setLum(setSat(base, sat(top)), lum(base)) * F.a;\n"
    "    else if (blendMode >= 0 && blendMode <= 23)\n"
    "        result = vec3(channel(blendMode, base.r, top.r), channel(blendMode, base.g, top.g),\n"
    "                      channel(blendMode, base.b, top.b));\n"
    "    else\n"
    "        result = vec3(0.0);\n"
    "    gl_FragColor = vec4(mix(top, result, B.a) * a, a) * qt_Opacity;\n"
    "}\n";

} // namespace

// The divisor floor of 1/256 avoids a division by zero where a texel is fully transparent. As an
// example of Multiply, take an opaque backdrop channel of 0.5 and a premultiplied layer channel of
// 0.4 at alpha 0.5. The layer un-premultiplies to 0.8, the formula gives 0.4, and multiplying by
// alpha gives 0.2. At opacity 50 the output is 0.1 with alpha 0.25.
const char* Blend::fragmentSource()
{
    // Where the backdrop's alpha is 0 the final mix yields the plain layer, whatever the mode. Hue
    // (24) takes the layer's hue with the backdrop's saturation and luminosity; Saturation (25)
    // takes only the layer's saturation. A mode number outside 0 to 25 gives black in place of a
    // blended colour.
    return kBlend;
}

Blend::Blend(LibEffect* library, const QString& categoryName, const QString& effectName)
    : BaseEffect(library, categoryName, effectName)
{
}

Blend::~Blend()
{
    // The shader belongs to this object alone; shader() lends the pointer, which must not be used
    // after this. Deleting null is harmless if initialize never ran.
    delete m_shader;
}

bool Blend::initialize()
{
    // A repeated call keeps the existing shader object, so pointers handed out by shader() stay
    // valid, and only sets its source again.
    if (!m_shader)
        m_shader = new BaseShader();
    initialized = m_shader->setFragmentShader(QString::fromLatin1(kBlend));
    return initialized;
}

void Blend::render(GLFramebufferObject* background, GLFramebufferObject* foreground, const QRect& rect,
                   const QMatrix4x4& matrix, int blendMode, int opacity)
{
    if (!m_shader || !m_shader->isLinked())
        return;
    GLShaderProgram* p = m_shader->program();
    // Uniform values go to the program in use, so binding has to come before them.
    p->bind();
    p->setUniformValue("blendMode", GLint(blendMode));
    // Opacity arrives in percent: 25 becomes 0.25, which scales colour and alpha alike and so
    // keeps the output premultiplied.
    p->setUniformValue("qt_Opacity", GLfloat(float(opacity) / 100.0f));
    // For Add and LinearDodge the shader outputs the bare layer and the sum is formed in the
    // target, so these modes need the Plus composition; the other modes have already blended the
    // backdrop in.
    m_shader->setComposition(adds(blendMode) ? BaseShader::Composition::Plus : BaseShader::Composition::Over);
    m_shader->renderEffect(background, foreground, drawRect(rect), matrix);
    // The composition is kept in the shared shader object, so it is put back for whoever draws
    // with it next.
    m_shader->setComposition(BaseShader::Composition::Over);
    p->release();
}

// Passing the foreground as both textures makes backdrop and layer equal, so Normal returns the
// same colour and the alpha stays as it was: at alpha 0.5, the larger of 0.5 and 0.25 is 0.5.
void Blend::replace(GLFramebufferObject* foreground, const QRect& rect, const QMatrix4x4& matrix)
{
    if (!m_shader || !m_shader->isLinked())
        return;
    GLShaderProgram* p = m_shader->program();
    p->bind();
    // Normal over itself: the foreground's own texels.
    p->setUniformValue("blendMode", GLint(Normal));
    p->setUniformValue("qt_Opacity", GLfloat(1.0f));
    // Replace lets transparent texels overwrite the target too; with Over, the old content would
    // show through them.
    m_shader->setComposition(BaseShader::Composition::Replace);
    m_shader->renderEffect(foreground, foreground, drawRect(rect), matrix);
    m_shader->setComposition(BaseShader::Composition::Over);
    p->release();
}
