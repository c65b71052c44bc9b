/*
 * Copies a source rectangle into a target rectangle of the bound frame-buffer with one fixed
 * program. initialize must succeed first, with a GL context current; render then sets the mirror
 * flags and leaves the quad to BaseShader.
 */
#include "libeffect/passes/Transform.h"

#include "libeffect/shader/BaseShader.h"

namespace {

const char* const kTransform =
    "uniform lowp sampler2D source;\n"
    "uniform bool flipX;\n"
    "uniform bool flipY;\n"
    "varying highp vec2 qt_TexCoord0;\n"
    "void main()\n"
    "{\n"
    "    vec2 c = qt_TexCoord0;\n"
    "    if (flipX) c.s = 1.0 - c.s;\n"
    "    if (flipY) c.t = 1.0 - c.t;\n"
    "    gl_FragColor = texture2D(source, c);\n"
    "}\n";

QRectF inclusive(const QRect& r)
{
    return QRectF(r.left(), r.top(), r.right() - r.left() + 1, r.bottom() - r.top() + 1);
}

} // namespace

const char* Transform::fragmentSource()
{
    return kTransform;
}

Transform::Transform() = default;

Transform::~Transform()
{
    delete m_shader;
}

bool Transform::initialize(const char*)
{
    initializeGLFunctions(QGLContext::currentContext());
    if (!m_shader)
        m_shader = new BaseShader();
    return m_shader->setFragmentShader(QString::fromLatin1(kTransform));
}

void Transform::render(GLFramebufferObject* source, GLFramebufferObject* source2, const QRect& sourceRect,
                       const QRect& targetRect, const QMatrix4x4& matrix, bool flipX, bool flipY)
{
    if (!m_shader || !m_shader->isLinked())
        return;
    GLShaderProgram* p = m_shader->program();
    // Uniforms are set on the current program, so binding comes before the flags and the draw.
    p->bind();
    p->setUniformValue("flipX", GLint(flipX));
    p->setUniformValue("flipY", GLint(flipY));
    m_shader->renderEffect(source, source2, inclusive(sourceRect), inclusive(targetRect), matrix);
}
