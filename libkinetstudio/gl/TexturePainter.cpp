#include "libkinetstudio/gl/TexturePainter.h"

#include <QByteArray>
#include <QColor>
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
#include <QVector4D>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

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

// Up to three pictures over one another over a plain colour, in one pass that writes each pixel
// once: each layer's texture coordinates are the target's (0 to 1 from its top left) moved and
// scaled by its map (offset in xy, scale in zw), and it is read only inside its box (the lowest
// coordinates in xy, the highest in zw), clear elsewhere. One program per set of layers drawn
// (LAYER0 to LAYER2 defined before the source), so that the software rasteriser runs no test of
// a layer left out. The pictures are premultiplied; the result is opaque.
const char* const kLayersFragment = R"(
uniform sampler2D layer0;
uniform sampler2D layer1;
uniform sampler2D layer2;
uniform vec4 map0;
uniform vec4 map1;
uniform vec4 map2;
uniform vec4 box0;
uniform vec4 box1;
uniform vec4 box2;
uniform vec4 under;
varying vec2 uv;
vec4 over(vec4 below, sampler2D layer, vec4 map, vec4 box)
{
    vec2 t = map.xy + uv * map.zw;
    if (t.x < box.x || t.y < box.y || t.x > box.z || t.y > box.w)
        return below;
    vec4 p = texture2D(layer, t);
    return p + (1.0 - p.a) * below;
}
void main()
{
    vec4 c = under;
#ifdef LAYER0
    c = over(c, layer0, map0, box0);
#endif
#ifdef LAYER1
    c = over(c, layer1, map1, box1);
#endif
#ifdef LAYER2
    c = over(c, layer2, map2, box2);
#endif
    gl_FragColor = vec4(c.rgb, 1.0);
}
)";

enum class Shading { Masked, Plain, Layers };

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

// The program of the shading; for Layers, of the set of layers drawn (bit i for layer i).
QOpenGLShaderProgram* programFor(QOpenGLContext* context, Shading shading, int layers = 0)
{
    const QPair<QOpenGLContext*, int> key(context, int(shading) * 8 + (shading == Shading::Layers ? layers : 0));
    {
        QMutexLocker lock(&programs().mutex);
        if (QOpenGLShaderProgram* p = programs().made.value(key))
            return p;
    }
    // Made with the table let go: compiling may take the software driver a while, and the
    // context is this thread's alone, so no other thread makes its programs meanwhile.
    auto program = std::make_unique<QOpenGLShaderProgram>();
    QByteArray fragment = shading == Shading::Masked ? kFragment : shading == Shading::Plain ? kPlainFragment : "";
    if (shading == Shading::Layers) {
        for (int i = 0; i < 3; ++i)
            if (layers & (1 << i))
                fragment += "#define LAYER" + QByteArray::number(i) + "\n";
        fragment += kLayersFragment;
    }
    if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertex) ||
        !program->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment)) {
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

// The target's corners (top left, top right, bottom left, bottom right) under the transform, in
// homogeneous clip coordinates of the device (so a perspective transform maps a picture
// correctly): four values each.
void clipCorners(const QTransform& t, const QRectF& target, const QSize& device, GLfloat vertices[16])
{
    const QPointF corners[4] = {target.topLeft(), target.topRight(), target.bottomLeft(), target.bottomRight()};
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
    }
}

// The whole device drawn into, no depth or stencil test, clipped to the scissor (device pixels
// from the top left) when there is one.
void drawIntoDevice(QOpenGLFunctions* gl, const QSize& device, const std::optional<QRect>& scissor)
{
    gl->glViewport(0, 0, device.width(), device.height());
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDisable(GL_STENCIL_TEST);
    if (scissor) {
        // GL counts rows from the bottom.
        gl->glEnable(GL_SCISSOR_TEST);
        gl->glScissor(scissor->x(), device.height() - scissor->y() - scissor->height(), scissor->width(),
                      scissor->height());
    } else {
        gl->glDisable(GL_SCISSOR_TEST);
    }
}

// The quad of the corners (clipCorners) with the texture coordinates of each (two values each)
// drawn with the bound program; the scissor is off afterwards.
// Binds texture to the first unit, filtered unless the source lands pixel for pixel on target;
// the filter set.
GLint bindFiltered(QOpenGLFunctions* gl, unsigned int texture, const QTransform& t, const QRectF& target,
                   const QRectF& source)
{
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    const GLint filter = pixelForPixel(t, target, source) ? GL_NEAREST : GL_LINEAR;
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    return filter;
}

void drawQuad(QOpenGLFunctions* gl, QOpenGLShaderProgram* program, const GLfloat vertices[16], const GLfloat coords[8])
{
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    program->enableAttributeArray(0);
    program->enableAttributeArray(1);
    program->setAttributeArray(0, GL_FLOAT, vertices, 4);
    program->setAttributeArray(1, GL_FLOAT, coords, 2);
    gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    program->disableAttributeArray(0);
    program->disableAttributeArray(1);
    gl->glDisable(GL_SCISSOR_TEST);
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

namespace {

// The size of the device a painter paints into with OpenGL; empty for one that paints otherwise.
QSize glDevice(const QPainter* painter)
{
    if (!paintsWithOpenGL(painter) || !painter->device())
        return QSize();
    return QSize(painter->device()->width(), painter->device()->height());
}

// The painter's clip as a scissor inside the device, when it is a rectangle of whole pixels.
std::optional<QRect> deviceScissor(const QPainter* painter, const QSize& device)
{
    std::optional<QRect> scissor = wholePixelClip(painter);
    if (scissor)
        *scissor &= QRect(QPoint(0, 0), device);
    return scissor;
}

} // namespace

bool drawTextureInPainter(QPainter* painter, const QRectF& target, unsigned int texture, const QSize& textureSize,
                          const QRectF& source)
{
    const QSize device = glDevice(painter);
    if (device.isEmpty() || texture == 0 || textureSize.isEmpty())
        return false;
    std::optional<QRect> scissor;
    if (painter->hasClipping()) {
        scissor = deviceScissor(painter, device);
        if (scissor && scissor->isEmpty())
            return true; // clipped away wholly: the mask would have drawn nothing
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

    // The corners with their texture coordinates.
    const QPointF uvs[4] = {
        QPointF(source.left() / textureSize.width(), source.top() / textureSize.height()),
        QPointF((source.left() + source.width()) / textureSize.width(), source.top() / textureSize.height()),
        QPointF(source.left() / textureSize.width(), (source.top() + source.height()) / textureSize.height()),
        QPointF((source.left() + source.width()) / textureSize.width(),
                (source.top() + source.height()) / textureSize.height())};
    GLfloat vertices[16];
    clipCorners(t, target, device, vertices);
    GLfloat coords[8];
    for (int i = 0; i < 4; ++i) {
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
    const GLint filter = bindFiltered(gl, texture, t, target, source);

    drawIntoDevice(gl, device, scissor);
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
    drawQuad(gl, program, vertices, coords);
    if (filter != GL_LINEAR) {
        // The texture is a source's own, which others draw scaled: it is left as it was found.
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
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

bool drawTexturePartsInPainter(QPainter* painter, const QRectF& target, unsigned int texture, const QSize& textureSize,
                               const QRectF& source, const QVector<QRect>& parts)
{
    const QSize device = glDevice(painter);
    if (device.isEmpty() || texture == 0 || textureSize.isEmpty() || source.width() == 0 || source.height() == 0)
        return false;
    std::optional<QRect> scissor;
    if (painter->hasClipping()) {
        scissor = deviceScissor(painter, device);
        if (!scissor)
            return false;
        if (scissor->isEmpty())
            return true;
    }
    if (parts.isEmpty())
        return true;
    const QTransform t = painter->combinedTransform();
    // Each part's corners, mapped as the whole source is mapped onto target: parts that meet
    // share their corners' values exactly, so the driver draws every pixel of them once.
    const double sx = target.width() / source.width();
    const double sy = target.height() / source.height();
    const auto place = [&](double u, double v) {
        return QPointF(target.left() + (u - source.left()) * sx, target.top() + (v - source.top()) * sy);
    };
    std::vector<GLfloat> vertices;
    std::vector<GLfloat> coords;
    vertices.reserve(size_t(parts.size()) * 24);
    coords.reserve(size_t(parts.size()) * 12);
    for (const QRect& part : parts) {
        const double u[2] = {double(part.left()), double(part.left() + part.width())};
        const double v[2] = {double(part.top()), double(part.top() + part.height())};
        GLfloat corner[4][6];
        for (int i = 0; i < 4; ++i) {
            const QPointF at = place(u[i & 1], v[i >> 1]);
            const double w = t.m13() * at.x() + t.m23() * at.y() + t.m33();
            const double px = t.m11() * at.x() + t.m21() * at.y() + t.dx();
            const double py = t.m12() * at.x() + t.m22() * at.y() + t.dy();
            corner[i][0] = GLfloat(2.0 * px / device.width() - w);
            corner[i][1] = GLfloat(w - 2.0 * py / device.height());
            corner[i][2] = 0.0f;
            corner[i][3] = GLfloat(w);
            corner[i][4] = GLfloat(u[i & 1] / textureSize.width());
            corner[i][5] = GLfloat(v[i >> 1] / textureSize.height());
        }
        // Two triangles: top left, top right, bottom left; top right, bottom right, bottom left.
        for (const int i : {0, 1, 2, 1, 3, 2}) {
            vertices.insert(vertices.end(), corner[i], corner[i] + 4);
            coords.insert(coords.end(), corner[i] + 4, corner[i] + 6);
        }
    }

    painter->beginNativePainting();
    QOpenGLContext* context = QOpenGLContext::currentContext();
    QOpenGLShaderProgram* program = context ? programFor(context, Shading::Plain) : nullptr;
    if (!program) {
        painter->endNativePainting();
        return false;
    }
    QOpenGLFunctions* gl = context->functions();
    const GLint filter = bindFiltered(gl, texture, t, target, source);
    drawIntoDevice(gl, device, scissor);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program->bind();
    program->setUniformValue("picture", 0);
    program->setUniformValue("opacity", GLfloat(1.0));
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    program->enableAttributeArray(0);
    program->enableAttributeArray(1);
    program->setAttributeArray(0, GL_FLOAT, vertices.data(), 4);
    program->setAttributeArray(1, GL_FLOAT, coords.data(), 2);
    gl->glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size() / 4));
    program->disableAttributeArray(0);
    program->disableAttributeArray(1);
    gl->glDisable(GL_SCISSOR_TEST);
    if (filter != GL_LINEAR) {
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    program->release();
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    painter->endNativePainting();
    return true;
}

bool drawLayersInPainter(QPainter* painter, const QRectF& target, const QColor& under, const TextureLayer& bottom,
                         const TextureLayer& middle, const TextureLayer& top)
{
    const QSize device = glDevice(painter);
    if (device.isEmpty())
        return false;
    std::optional<QRect> scissor;
    if (painter->hasClipping()) {
        scissor = deviceScissor(painter, device);
        if (!scissor)
            return false; // a clip no scissor draws: the caller draws the layers one by one
        if (scissor->isEmpty())
            return true;
    }
    const QTransform t = painter->combinedTransform();
    const TextureLayer* layers[3] = {&bottom, &middle, &top};
    int drawn = 0;
    for (int i = 0; i < 3; ++i)
        if (layers[i]->texture && !layers[i]->size.isEmpty())
            drawn |= 1 << i;
    painter->beginNativePainting();
    QOpenGLContext* context = QOpenGLContext::currentContext();
    QOpenGLShaderProgram* program = context ? programFor(context, Shading::Layers, drawn) : nullptr;
    if (!program) {
        painter->endNativePainting();
        return false;
    }
    QOpenGLFunctions* gl = context->functions();

    GLfloat vertices[16];
    clipCorners(t, target, device, vertices);
    const GLfloat coords[8] = {0, 0, 1, 0, 0, 1, 1, 1};

    program->bind();
    const char* const samplers[3] = {"layer0", "layer1", "layer2"};
    const char* const maps[3] = {"map0", "map1", "map2"};
    const char* const boxes[3] = {"box0", "box1", "box2"};
    GLint filters[3] = {GL_LINEAR, GL_LINEAR, GL_LINEAR};
    for (int i = 0; i < 3; ++i) {
        const TextureLayer& layer = *layers[i];
        if (!(drawn & (1 << i)))
            continue;
        program->setUniformValue(samplers[i], i);
        const double w = layer.size.width();
        const double h = layer.size.height();
        program->setUniformValue(maps[i], QVector4D(float(layer.source.left() / w), float(layer.source.top() / h),
                                                    float(layer.source.width() / w),
                                                    float(layer.source.height() / h)));
        // Read a texel beyond the drawn part, which a filtered read next to it takes in.
        const QRectF box = layer.drawn.isNull() ? QRectF(-1e6, -1e6, 2e6, 2e6) : layer.drawn.adjusted(-1, -1, 1, 1);
        program->setUniformValue(boxes[i], QVector4D(float(box.left() / w), float(box.top() / h),
                                                     float(box.right() / w), float(box.bottom() / h)));
        filters[i] = layer.sharp || pixelForPixel(t, target, layer.source) ? GL_NEAREST : GL_LINEAR;
        gl->glActiveTexture(GLenum(GL_TEXTURE0 + i));
        gl->glBindTexture(GL_TEXTURE_2D, layer.texture);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filters[i]);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filters[i]);
    }
    program->setUniformValue("under", QVector4D(float(under.redF()), float(under.greenF()), float(under.blueF()), 1.0f));

    drawIntoDevice(gl, device, scissor);
    // Every pixel is written whole: nothing below is read.
    gl->glDisable(GL_BLEND);
    drawQuad(gl, program, vertices, coords);
    program->release();
    for (int i = 2; i >= 0; --i) {
        if (!(drawn & (1 << i)))
            continue;
        gl->glActiveTexture(GLenum(GL_TEXTURE0 + i));
        // The textures are the window's copies, which other draws take as they were found.
        if (filters[i] != GL_LINEAR) {
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
        gl->glBindTexture(GL_TEXTURE_2D, 0);
    }
    gl->glActiveTexture(GL_TEXTURE0);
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
