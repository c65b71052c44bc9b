#include "libkinetstudio/gl/TexturePainter.h"

#include <QHash>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <memory>

namespace KStudio {

namespace {

const char* const kVertex = R"(
attribute vec4 vertex;
attribute vec2 texCoord;
varying vec2 uv;
void main()
{
    gl_Position = vertex;
    uv = texCoord;
}
)";

// The picture, times the painter's opacity, times the clip mask where there is one.
const char* const kFragment = R"(
uniform sampler2D picture;
uniform sampler2D mask;
uniform float opacity;
uniform float masked;
uniform vec2 viewport;
varying vec2 uv;
void main()
{
    vec4 colour = texture2D(picture, uv) * opacity;
    if (masked > 0.5)
        colour *= texture2D(mask, gl_FragCoord.xy / viewport).a;
    gl_FragColor = colour;
}
)";

// One program per context, dropped with the context.
QOpenGLShaderProgram* programFor(QOpenGLContext* context)
{
    static QHash<QOpenGLContext*, QOpenGLShaderProgram*> programs;
    if (QOpenGLShaderProgram* p = programs.value(context))
        return p;
    auto program = std::make_unique<QOpenGLShaderProgram>();
    if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertex) ||
        !program->addShaderFromSourceCode(QOpenGLShader::Fragment, kFragment)) {
        qWarning("Texture painter: shaders did not compile: %s", qPrintable(program->log()));
        return nullptr;
    }
    program->bindAttributeLocation("vertex", 0);
    program->bindAttributeLocation("texCoord", 1);
    if (!program->link()) {
        qWarning("Texture painter: program did not link: %s", qPrintable(program->log()));
        return nullptr;
    }
    QOpenGLShaderProgram* made = program.release();
    programs.insert(context, made);
    QObject::connect(context, &QOpenGLContext::aboutToBeDestroyed, [context] {
        delete programs.take(context);
    });
    return made;
}

// The clip as an alpha mask of the device, in GL row order (bottom row first).
QImage clipMask(const QPainter* painter, const QSize& device)
{
    QImage mask(device, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setTransform(painter->combinedTransform());
    p.fillPath(painter->clipPath(), Qt::white);
    p.end();
    return mask.mirrored(false, true).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

} // namespace

bool paintsWithOpenGL(const QPainter* painter)
{
    const QPaintEngine* engine = painter ? painter->paintEngine() : nullptr;
    return engine && engine->type() == QPaintEngine::OpenGL2;
}

bool drawTextureInPainter(QPainter* painter, const QRectF& target, unsigned int texture, const QSize& textureSize,
                          const QRectF& source)
{
    if (!paintsWithOpenGL(painter) || texture == 0 || textureSize.isEmpty() || !painter->device())
        return false;
    const QSize device(painter->device()->width(), painter->device()->height());
    if (device.isEmpty())
        return false;
    const bool clipped = painter->hasClipping();
    const QImage mask = clipped ? clipMask(painter, device) : QImage();
    const QTransform t = painter->combinedTransform();
    const double opacity = painter->opacity();

    painter->beginNativePainting();
    QOpenGLContext* context = QOpenGLContext::currentContext();
    QOpenGLShaderProgram* program = context ? programFor(context) : nullptr;
    if (!program) {
        painter->endNativePainting();
        return false;
    }
    QOpenGLFunctions* gl = context->functions();

    // Corners in homogeneous clip coordinates (so a perspective transform maps the picture
    // correctly), with their texture coordinates.
    const QPointF corners[4] = {target.topLeft(), target.topRight(), target.bottomLeft(), target.bottomRight()};
    const QPointF uvs[4] = {
        QPointF(source.left() / textureSize.width(), source.top() / textureSize.height()),
        QPointF((source.left() + source.width()) / textureSize.width(), source.top() / textureSize.height()),
        QPointF(source.left() / textureSize.width(), (source.top() + source.height()) / textureSize.height()),
        QPointF((source.left() + source.width()) / textureSize.width(),
                (source.top() + source.height()) / textureSize.height())};
    GLfloat vertices[16];
    GLfloat coords[8];
    for (int i = 0; i < 4; ++i) {
        const double x = corners[i].x();
        const double y = corners[i].y();
        const double px = t.m11() * x + t.m21() * y + t.dx();
        const double py = t.m12() * x + t.m22() * y + t.dy();
        const double w = t.m13() * x + t.m23() * y + t.m33();
        vertices[4 * i + 0] = GLfloat(2.0 * px / device.width() - w);
        vertices[4 * i + 1] = GLfloat(w - 2.0 * py / device.height());
        vertices[4 * i + 2] = 0;
        vertices[4 * i + 3] = GLfloat(w);
        coords[2 * i + 0] = GLfloat(uvs[i].x());
        coords[2 * i + 1] = GLfloat(uvs[i].y());
    }

    GLuint maskTexture = 0;
    if (clipped) {
        gl->glGenTextures(1, &maskTexture);
        gl->glActiveTexture(GL_TEXTURE1);
        gl->glBindTexture(GL_TEXTURE_2D, maskTexture);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, mask.width(), mask.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         mask.constBits());
    }
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    gl->glViewport(0, 0, device.width(), device.height());
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDisable(GL_SCISSOR_TEST);
    gl->glDisable(GL_STENCIL_TEST);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    program->bind();
    program->setUniformValue("picture", 0);
    program->setUniformValue("mask", 1);
    program->setUniformValue("opacity", GLfloat(opacity));
    program->setUniformValue("masked", GLfloat(clipped ? 1 : 0));
    program->setUniformValue("viewport", QVector2D(device.width(), device.height()));
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    program->enableAttributeArray(0);
    program->enableAttributeArray(1);
    program->setAttributeArray(0, GL_FLOAT, vertices, 4);
    program->setAttributeArray(1, GL_FLOAT, coords, 2);
    gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    program->disableAttributeArray(0);
    program->disableAttributeArray(1);
    program->release();

    if (maskTexture) {
        gl->glActiveTexture(GL_TEXTURE1);
        gl->glBindTexture(GL_TEXTURE_2D, 0);
        gl->glDeleteTextures(1, &maskTexture);
        gl->glActiveTexture(GL_TEXTURE0);
    }
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    painter->endNativePainting();
    return true;
}

} // namespace KStudio
