/*
 * Paints a soft white spot on black, computed from the fragment's position alone; the source
 * textures passed to the draw do not affect the colour. initialize must have linked the shader
 * before render draws, otherwise render returns false.
 */
#include "libeffect/passes/Feather.h"

#include <QVector2D>

namespace {

// With a resolution of 200 by 200, a fragment at (100, 100) is at distance 0 and white; one at
// (130, 100) is at distance 0.15 and black.
const char* const kFeather =
    "uniform highp vec2 resolution;\n"
    "uniform lowp float qt_Opacity;\n"
    "varying highp vec2 qt_TexCoord0;\n"
    "void main()\n"
    "{\n"
    "    vec2 p = gl_FragCoord.xy / resolution;\n"
    "    float spot = 1.0 - smoothstep(0.0, 0.15, distance(p, vec2(0.5)));\n"
    "    gl_FragColor = vec4(vec3(spot), 1.0) * qt_Opacity;\n"
    "}\n";

} // namespace

const char* Feather::fragmentSource()
{
    return kFeather;
}

Feather::Feather(LibEffect* library, const QString& categoryName, const QString& effectName)
    : BaseEffect(library, categoryName, effectName)
{
}

bool Feather::initialize()
{
    initialized = setFragmentShader(QString::fromLatin1(kFeather));
    return initialized;
}

bool Feather::render(GLFramebufferObject*, GLFramebufferObject* source, GLFramebufferObject* source2,
                     const QRect& rect, const QMatrix4x4& matrix, const EffectModel&, float, float)
{
    if (!isLinked())
        return false;
    GLShaderProgram* p = program();
    p->bind();
    p->setUniformValue("qt_Opacity", GLfloat(1.0f));
    const QRectF r = drawRect(rect);
    // The size must be that of the rectangle drawn, since it scales frame-buffer pixels to the
    // range 0 to 1.
    p->setUniformValue("resolution", QVector2D(float(r.width()), float(r.height())));
    renderEffect(source, source2, r, matrix);
    p->release();
    return true;
}
