#include "libkinetstudio/gl/TexturePainter.h"

#include <QGLFramebufferObject>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRect>

#include <cmath>
#include <memory>
#include <optional>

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

// The picture, times the painter's opacity, times the clip mask.
const char* const kFragment = R"(
uniform sampler2D picture;
uniform sampler2D mask;
uniform float opacity;
uniform vec2 viewport;
varying vec2 uv;
void main()
{
    gl_FragColor = texture2D(picture, uv) * opacity * texture2D(mask, gl_FragCoord.xy / viewport).a;
}
)";

// The picture times the painter's opacity alone: the software rasteriser draws a shader this
// plain several times faster than one that may read a mask.
const char* const kPlainFragment = R"(
uniform sampler2D picture;
uniform float opacity;
varying vec2 uv;
void main()
{
    gl_FragColor = texture2D(picture, uv) * opacity;
}
)";

enum class Shading { Masked, Plain };

// The programs made so far, one of each shading per context, dropped with the context. The
// engine's thread (a scene's objects that show a picture) and the window's thread draw through
// here at once, each in contexts of its own: the table is shared, the programs are not.
struct Programs {
    QMutex mutex;
    QHash<QPair<QOpenGLContext*, int>, QOpenGLShaderProgram*> made;
};

Programs& programs()
{
    static Programs table;
    return table;
}

QOpenGLShaderProgram* programFor(QOpenGLContext* context, Shading shading)
{
    const QPair<QOpenGLContext*, int> key(context, int(shading));
    {
        QMutexLocker lock(&programs().mutex);
        if (QOpenGLShaderProgram* p = programs().made.value(key))
            return p;
    }
    // Made with the table let go: compiling may take the software driver a while, and the
    // context is this thread's alone, so no other thread makes its programs meanwhile.
    auto program = std::make_unique<QOpenGLShaderProgram>();
    if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertex) ||
        !program->addShaderFromSourceCode(QOpenGLShader::Fragment,
                                          shading == Shading::Masked ? kFragment : kPlainFragment)) {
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
    {
        QMutexLocker lock(&programs().mutex);
        programs().made.insert(key, made);
    }
    QObject::connect(context, &QOpenGLContext::aboutToBeDestroyed, [key] {
        QOpenGLShaderProgram* gone = nullptr;
        {
            QMutexLocker lock(&programs().mutex);
            gone = programs().made.take(key);
        }
        delete gone;
    });
    return made;
}

// The clip as an alpha mask of the device, in GL row order (bottom row first): the clip is
// filled upside down, and white, so each pixel's four bytes in Qt's premultiplied ARGB are its
// coverage alike, what GL reads as RGBA too. The mask is uploaded as it is drawn, with no
// copy or conversion of a device-sized picture at each draw.
QImage clipMask(const QPainter* painter, const QSize& device)
{
    QImage mask(device, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setTransform(painter->combinedTransform() * QTransform(1, 0, 0, -1, 0, device.height()));
    p.fillPath(painter->clipPath(), Qt::white);
    p.end();
    return mask;
}

// A coordinate that lies on a pixel edge: an anti-aliased fill covers the pixels on either side
// of it wholly or not at all.
bool onPixelEdge(double v)
{
    constexpr double Tolerance = 1e-3;
    return std::abs(v - std::round(v)) < Tolerance;
}

// The clip as a rectangle of whole device pixels (top row first), when it is one: its mask
// would be opaque inside and clear outside, so a scissor draws the same picture without a mask
// rasterised, copied and uploaded for every draw. Any other clip (a turned or curved path, a
// fractional edge, several pieces) gives nothing.
std::optional<QRect> wholePixelClip(const QPainter* painter)
{
    const std::optional<QRectF> bounds = rectangleOf(painter->combinedTransform().map(painter->clipPath()));
    if (!bounds || !onPixelEdge(bounds->left()) || !onPixelEdge(bounds->top()) || !onPixelEdge(bounds->right()) ||
        !onPixelEdge(bounds->bottom()))
        return std::nullopt;
    return QRect(QPoint(int(std::round(bounds->left())), int(std::round(bounds->top()))),
                 QPoint(int(std::round(bounds->right())) - 1, int(std::round(bounds->bottom())) - 1));
}

// Whether the picture lands pixel for pixel: the source is whole texels, the target whole device
// pixels of the same size, and the transform moves it by whole pixels only. Each pixel then
// samples its texel's centre, where bilinear filtering gives that texel alone, so the nearest
// texel is the same picture at a fraction of a software rasteriser's cost per pixel.
bool pixelForPixel(const QTransform& t, const QRectF& target, const QRectF& source)
{
    if (t.type() > QTransform::TxTranslate || !onPixelEdge(t.dx()) || !onPixelEdge(t.dy()))
        return false;
    for (double v : {target.left(), target.top(), target.width(), target.height(), source.left(), source.top(),
                     source.width(), source.height()})
        if (!onPixelEdge(v))
            return false;
    return std::abs(target.width() - std::abs(source.width())) < 1e-3 &&
           std::abs(target.height() - std::abs(source.height())) < 1e-3;
}

} // namespace

std::optional<QRectF> rectangleOf(const QPainterPath& path)
{
    constexpr double Tolerance = 1e-6;
    const auto same = [](double a, double b) { return std::abs(a - b) < Tolerance; };
    const QList<QPolygonF> pieces = path.toFillPolygons();
    if (pieces.size() != 1 || pieces.front().size() < 4)
        return std::nullopt;
    const QPolygonF& outline = pieces.front();
    const QRectF bounds = outline.boundingRect();
    if (bounds.isEmpty())
        return std::nullopt;
    for (int i = 0; i < outline.size(); ++i) {
        const QPointF& a = outline[i];
        const QPointF& b = outline[(i + 1) % outline.size()];
        const bool corner = (same(a.x(), bounds.left()) || same(a.x(), bounds.right())) &&
                            (same(a.y(), bounds.top()) || same(a.y(), bounds.bottom()));
        // Corners joined by edges along the axes only: nothing but the rectangle itself.
        if (!corner || (!same(a.x(), b.x()) && !same(a.y(), b.y())))
            return std::nullopt;
    }
    return bounds;
}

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
    std::optional<QRect> scissor;
    if (painter->hasClipping()) {
        scissor = wholePixelClip(painter);
        if (scissor) {
            *scissor &= QRect(QPoint(0, 0), device);
            if (scissor->isEmpty())
                return true; // clipped away wholly: the mask would have drawn nothing
        }
    }
    const double opacity = painter->opacity();
    // Nothing to add: a picture at opacity 0 leaves every pixel as it was.
    if (opacity <= 0.0)
        return true;
    const bool clipped = painter->hasClipping() && !scissor;
    const QImage mask = clipped ? clipMask(painter, device) : QImage();
    const QTransform t = painter->combinedTransform();

    painter->beginNativePainting();
    QOpenGLContext* context = QOpenGLContext::currentContext();
    QOpenGLShaderProgram* program = context ? programFor(context, clipped ? Shading::Masked : Shading::Plain) : nullptr;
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
    const GLint filter = pixelForPixel(t, target, source) ? GL_NEAREST : GL_LINEAR;
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);

    gl->glViewport(0, 0, device.width(), device.height());
    gl->glDisable(GL_DEPTH_TEST);
    if (scissor) {
        // GL counts rows from the bottom.
        gl->glEnable(GL_SCISSOR_TEST);
        gl->glScissor(scissor->x(), device.height() - scissor->y() - scissor->height(), scissor->width(),
                      scissor->height());
    } else {
        gl->glDisable(GL_SCISSOR_TEST);
    }
    gl->glDisable(GL_STENCIL_TEST);
    gl->glEnable(GL_BLEND);
    // The painter's plus composition adds the picture to what lies below; every other mode
    // draws it over.
    if (painter->compositionMode() == QPainter::CompositionMode_Plus)
        gl->glBlendFunc(GL_ONE, GL_ONE);
    else
        gl->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    program->bind();
    program->setUniformValue("picture", 0);
    program->setUniformValue("opacity", GLfloat(opacity));
    if (clipped) {
        program->setUniformValue("mask", 1);
        program->setUniformValue("viewport", QVector2D(device.width(), device.height()));
    }
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    program->enableAttributeArray(0);
    program->enableAttributeArray(1);
    program->setAttributeArray(0, GL_FLOAT, vertices, 4);
    program->setAttributeArray(1, GL_FLOAT, coords, 2);
    gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (filter != GL_LINEAR) {
        // The texture is a source's own, which others draw scaled: it is left as it was found.
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    program->disableAttributeArray(0);
    program->disableAttributeArray(1);
    program->release();
    gl->glDisable(GL_SCISSOR_TEST);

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

bool copyTextureUpsideDown(QGLFramebufferObject& target, unsigned int texture, const QSize& textureSize)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context || !target.isValid() || !target.bind())
        return false;
    QOpenGLFunctions* gl = context->functions();
    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    target.release();
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QSize size = target.size();
    return drawTextureInPainter(&painter, QRectF(0, 0, size.width(), size.height()), texture, textureSize,
                                QRectF(0, textureSize.height(), textureSize.width(), -textureSize.height()));
}

} // namespace KStudio
