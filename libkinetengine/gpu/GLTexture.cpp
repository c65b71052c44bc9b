/*
 * Owns a source's picture frame-buffer and its optional interlace and monitor companions, and
 * draws them through a QPainter. Each frame-buffer is kept with the context current when it was
 * made, because its release needs that context. createFbo comes first: until it succeeds there is
 * no interlace buffer and the draw calls paint nothing. Item and view drawing meet in
 * drawItemPicture, which, like both drawTexture forms, ends in TextureDrawer::draw.
 */
#include "libkinetengine/gpu/GLTexture.h"

#include "libkinetengine/engine/EngineServices.h"
#include "libkinetengine/gpu/FboFactory.h"
#include "libkinetengine/gpu/FboRetirement.h"
#include "libkinetengine/gpu/TextureDrawer.h"
#include "libkinetengine/gpu/TextureManager.h"

#include <QOpenGLContext>
#include <QPainter>
#include <QTransform>
#include <QtDebug>

#include <algorithm>

GLTexture::GLTexture() = default;

GLTexture::~GLTexture()
{
    // Possibly on another thread than the one that made them (a source deleted by the user
    // interface): each frame-buffer is freed by its own context.
    FboRetirement::release(m_fbo, m_fboContext);
    FboRetirement::release(m_interlaceFbo, m_interlaceContext);
    FboRetirement::release(m_monitorFbo, m_monitorContext);
}

bool GLTexture::createFbo(int width, int height, void* data, int format, int internalFormat)
{
    // Made before the old one is released, so a failure leaves the previous picture and rectangle
    // in place.
    GLFramebufferObject* fbo = FboFactory::makeFbo(QSize(width, height), "GLTexture::createFbo");
    if (!fbo)
        return false;
    FboRetirement::release(m_fbo, m_fboContext); // used once per texture; a second call replaces it
    m_fbo = fbo;
    m_fboContext = QOpenGLContext::currentContext();
    const QSize made = fbo->size();
    m_rect = QRect(QPoint(0, 0), made);
    if (TextureManager* manager = EngineServices::textureManager())
        manager->resizeTempTexture(made);

    if (!data) {
        fbo->bind();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        fbo->release();
        return true;
    }
    // Loading at the requested size would give the texture other dimensions than the frame-buffer
    // reports. The call still returns true, but m_enabled is left as it was.
    if (made != QSize(width, height)) {
        qCritical("GLTexture::createFbo: %dx%d pixels do not fit the %dx%d texture; not loaded", width, height,
                  made.width(), made.height());
        return true;
    }
    const GLboolean wasEnabled = glIsEnabled(GL_TEXTURE_2D);
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, fbo->texture());
    // Rows are read with whatever unpack alignment is current; it is not set here, so data must be
    // laid out to match.
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, GLenum(format), GL_UNSIGNED_BYTE, data);
    if (!wasEnabled)
        glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    m_enabled = true;
    return true;
}

void GLTexture::createInterlaceFbo()
{
    if (!m_fbo)
        return;
    // Unlike in createFbo, the old buffer goes first, so a failure leaves none. A later createFbo
    // does not resize this buffer.
    FboRetirement::release(m_interlaceFbo, m_interlaceContext);
    m_interlaceFbo = FboFactory::makeFbo(m_fbo->size(), "GLTexture::createInterlaceFbo");
    m_interlaceContext = QOpenGLContext::currentContext();
    if (!m_interlaceFbo)
        return;
    m_interlaceFbo->bind();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_interlaceFbo->release();
}

void GLTexture::deleteInterlaceFbo()
{
    FboRetirement::release(m_interlaceFbo, m_interlaceContext);
    // Cleared so that the destructor does not release the same frame-buffer a second time.
    m_interlaceFbo = nullptr;
    m_interlaceContext = nullptr;
}

GLFramebufferObject* GLTexture::monitorTarget(const QSize& size)
{
    if (m_monitorFbo && m_monitorFbo->size() == size)
        return m_monitorFbo;
    FboRetirement::release(m_monitorFbo, m_monitorContext);
    // The new buffer holds no picture yet. With the mark off, drawViewTexture goes back to the
    // main texture until setMonitorCurrent is called again.
    m_monitorCurrent = false;
    m_monitorFbo = FboFactory::makeFbo(size, "GLTexture::monitorTarget");
    m_monitorContext = m_monitorFbo ? QOpenGLContext::currentContext() : nullptr;
    return m_monitorFbo;
}

int GLTexture::x() const
{
    return m_fbo ? (m_fbo->width() - m_rect.width()) / 2 : 0;
}

int GLTexture::y() const
{
    return m_fbo ? (m_fbo->height() - m_rect.height()) / 2 : 0;
}

GLFramebufferObject* GLTexture::tempTextureFbo(int index) const
{
    TextureManager* manager = EngineServices::textureManager();
    return manager ? manager->tempFbos(index) : nullptr;
}

QImage GLTexture::pictureImage(GLFramebufferObject* fbo)
{
    if (!fbo || !fbo->isValid())
        return QImage();
    // toImage() puts the highest row on top; engine pictures keep their top line in row 0.
    return fbo->toImage().mirrored(false, true);
}

double GLTexture::turnScale(const QRect& frame, const QRect& target, int quarterTurns)
{
    if (quarterTurns != 1 && quarterTurns != 3)
        return 1.0;
    const double w1 = frame.width(), h1 = frame.height();
    // A turned picture's long side has to fit the frame's short side: 1920 x 1080 for both gives
    // 1080 / 1920 = 0.5625. Enlarging stops at the frame's aspect ratio: a 320 x 180 target would
    // give 3.375 and is held to 1.78.
    const double along = w1 > h1 ? target.width() : target.height();
    if (along <= 0.0 || std::min(w1, h1) <= 0.0)
        return 1.0;
    return std::min(std::min(w1, h1) / along, std::max(w1, h1) / std::min(w1, h1));
}

double GLTexture::itemScale(const QRect& frame, const QRect& target, int quarterTurns)
{
    if (quarterTurns == 1 || quarterTurns == 3)
        return turnScale(frame, target, quarterTurns);
    if (frame.width() > frame.height())
        return 1.0;
    if (target.width() <= 0 || target.height() <= 0)
        return 1.0;
    // Square and portrait frames shrink or grow the target to fit inside: a 1920 x 1080 target in
    // a 1080 x 1920 frame gets min(0.5625, 1.78) = 0.5625.
    return std::min(double(frame.width()) / target.width(), double(frame.height()) / target.height());
}

void GLTexture::drawTexture(QPainter* painter, const QRect& frame, const QRect& target, const QRect& source,
                            bool mirror, int quarterTurns)
{
    if (!painter || !m_fbo)
        return;
    const double s = turnScale(frame, target, quarterTurns);
    const int halfW = frame.width() / 2, halfH = frame.height() / 2;
    const QTransform saved = painter->transform();
    // QTransform applies the last call to a point first: centre to origin, turn, scale, then back.
    // The mirror therefore acts after the turn and swaps left and right as seen in the frame.
    QTransform t;
    t.translate(halfW, halfH);
    t.scale(mirror ? -s : s, s);
    t.rotate(-90.0 * quarterTurns);
    t.translate(-halfW, -halfH);
    painter->setTransform(t, false);
    TextureDrawer::draw(painter, QRectF(target), m_fbo->texture(), m_fbo->size(), QRectF(source));
    painter->setTransform(saved, false);
}

void GLTexture::drawItemTexture(QPainter* painter, const QRect& frame, const QRect& target, const QRect& source,
                                bool mirror, int quarterTurns, TextureDrawer::Blend blend)
{
    if (m_fbo)
        drawItemPicture(painter, m_fbo, frame, target, QRectF(source), mirror, quarterTurns, blend);
}

void GLTexture::drawViewTexture(QPainter* painter, const QRect& frame, const QRect& target, const QRect& source,
                                bool mirror, int quarterTurns, TextureDrawer::Blend blend)
{
    // An empty m_rect would also make the divisions below divide by zero.
    if (!monitorCurrent() || m_rect.isEmpty()) {
        drawItemTexture(painter, frame, target, source, mirror, quarterTurns, blend);
        return;
    }
    const double sx = double(m_monitorFbo->width()) / m_rect.width();
    const double sy = double(m_monitorFbo->height()) / m_rect.height();
    // With a 1920 x 1080 texture and a 480 x 270 monitor picture both factors are 0.25, so source
    // (960, 0, 960, 1080) becomes (240, 0, 240, 270). QRectF keeps fractions.
    const QRectF scaled(source.x() * sx, source.y() * sy, source.width() * sx, source.height() * sy);
    drawItemPicture(painter, m_monitorFbo, frame, target, scaled, mirror, quarterTurns, blend);
}

void GLTexture::drawItemPicture(QPainter* painter, GLFramebufferObject* fbo, const QRect& frame, const QRect& target,
                                const QRectF& source, bool mirror, int quarterTurns, TextureDrawer::Blend blend)
{
    if (!painter)
        return;
    // Only m11 survives from the painter's transform, so its translation is dropped and the
    // vertical scale is taken as equal. At m 0.5 a 640 x 360 target at (100, 50) starts at (50,
    // 25) and turns about (210, 115).
    const double m = painter->transform().m11();
    const double s = itemScale(frame, target, quarterTurns);
    const int w2 = target.width(), h2 = target.height();
    const QTransform saved = painter->transform();
    QTransform t;
    t.translate(int(target.left() * m), int(target.top() * m));
    t.scale(m, m);
    t.translate(w2 / 2, h2 / 2);
    t.scale(mirror ? -s : s, -s);
    t.rotate(-90.0 * quarterTurns);
    t.translate(-(w2 / 2), -(h2 / 2));
    painter->setTransform(t, false);
    // The target's position is already in the transform, so the rectangle starts at 0, 0.
    TextureDrawer::draw(painter, QRectF(0, 0, w2, h2), fbo->texture(), fbo->size(), source, blend);
    painter->setTransform(saved, false);
}

void GLTexture::drawTexture(QPainter* painter, const QRect& target, const QRect& source, bool flip)
{
    if (!painter || !m_fbo)
        return;
    // With flip the source argument is ignored. The painter's own transform stays in force here,
    // unlike in the turning form.
    const QRectF from = flip ? QRectF(0, m_rect.height(), m_rect.width(), -m_rect.height()) : QRectF(source);
    TextureDrawer::draw(painter, QRectF(target), m_fbo->texture(), m_fbo->size(), from);
}
