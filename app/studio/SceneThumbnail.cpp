/*
 * Draws a scene into an off-screen frame buffer and hands the result back as an image. The
 * constructor switches the thread to the surface's OpenGL context and keeps its two frame buffers
 * only if both are valid; draw paints into the first, and picture copies that into the second and
 * reads it back. Constructor, draw, picture and destructor have to run on one thread with that
 * context still current.
 */
#include "app/studio/SceneThumbnail.h"

#include "libcommon/image/ImageOps.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/editors/SceneEditor.h"

#include <QGLWidget>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLPaintDevice>
#include <QPainter>

namespace {

void drawScene(KStudio::SceneEditor* scene, const QSize& size)
{
    // The two flags belong to the scene, not to this render, so their values are kept and put back
    // at the end.
    const bool effects = scene->isEnableEffect();
    const bool liveInputs = scene->drawVirtualTextures;
    scene->setEnableEffect(false);
    scene->drawVirtualTextures = false;
    {
        // The block ends the painter, and with it the OpenGL work it has queued, before the flags
        // change back.
        QOpenGLPaintDevice device(size);
        QPainter painter(&device);
        painter.setRenderHints(QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        scene->graphicsScene()->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)),
                                       QRectF(KStudio::GraphicsScene::canvasRect()), Qt::KeepAspectRatio);
    }
    scene->drawVirtualTextures = liveInputs;
    scene->setEnableEffect(effects);
}

} // namespace

SceneThumbnail::SceneThumbnail(QGLWidget* surface, const QSize& size)
    : m_size(size), m_surface(surface), m_previous(QOpenGLContext::currentContext()),
      m_previousSurface(m_previous ? m_previous->surface() : nullptr)
{
    // A null m_surface records that the context was never switched, so the destructor leaves the
    // thread's context alone.
    if (!m_surface || !m_surface->context() || !m_surface->context()->isValid()) {
        m_surface = nullptr;
        return;
    }
    m_surface->makeCurrent();
    if (!QOpenGLContext::currentContext() || !QOpenGLFramebufferObject::hasOpenGLFramebufferObjects())
        return;
    QOpenGLFramebufferObjectFormat drawnFormat;
    drawnFormat.setSamples(0);
    // QPainter's OpenGL engine clips and fills complex paths through the stencil buffer, so the
    // painted buffer needs one.
    drawnFormat.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    drawnFormat.setTextureTarget(GL_TEXTURE_2D);
    drawnFormat.setInternalTextureFormat(GL_RGBA8);
    auto drawn = std::make_unique<QOpenGLFramebufferObject>(size, drawnFormat);
    auto picture = std::make_unique<QOpenGLFramebufferObject>(size, GL_TEXTURE_2D);
    if (drawn->isValid() && picture->isValid()) {
        m_drawn = std::move(drawn);
        m_picture = std::move(picture);
    }
}

SceneThumbnail::~SceneThumbnail()
{
    if (!m_surface)
        return;
    // The frame buffers are freed while the surface's context is still current; only then does the
    // earlier context return.
    m_drawn.reset();
    m_picture.reset();
    if (m_previous && m_previousSurface)
        m_previous->makeCurrent(m_previousSurface);
    else
        m_surface->doneCurrent();
}

bool SceneThumbnail::draw(KStudio::SceneEditor* scene)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    // bind is tested last, so an early return leaves no frame buffer bound.
    if (!scene || !scene->graphicsScene() || !m_drawn || !context || !m_drawn->bind())
        return false;
    QOpenGLFunctions* gl = context->functions();
    gl->glViewport(0, 0, m_size.width(), m_size.height());
    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawScene(scene, m_size);
    m_drawn->release();
    gl->glFinish();
    m_painted = true;
    return true;
}

QImage SceneThumbnail::picture() const
{
    if (!m_painted) {
        QImage image(m_size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    }
    QOpenGLFramebufferObject::blitFramebuffer(m_picture.get(), m_drawn.get(), GL_COLOR_BUFFER_BIT, GL_LINEAR);
    return ImageOps::converted(m_picture->toImage(), QImage::Format_ARGB32_Premultiplied);
}
