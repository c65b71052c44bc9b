/*
 * Paints scenes into off-screen OpenGL buffers and copies the pixels to memory. The context must
 * be current before a SceneFrameRender is constructed; after that each frame takes one paint
 * followed by one readBack. PrivateScene can supply the scene and ReadBackRing the memory that
 * readBack fills. When the buffers could not be made, isValid is false and both paint and readBack
 * return without touching anything.
 */
#include "app/studio/render/SceneFrameRender.h"

#include "app/studio/KinetStudio.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/compositor/GraphicsEffectSlim.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/RootEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"

#include <QGLWidget>
#include <algorithm>

bool makeStudioContextCurrent()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    auto* studio = library ? dynamic_cast<KinetStudio*>(library->systemManager()) : nullptr;
    QGLWidget* widget = studio ? studio->contextWidget() : nullptr;
    if (!widget || !widget->context() || !widget->context()->isValid())
        return false;
    widget->makeCurrent();
    // makeCurrent reports no result, so success is judged by asking which context is current now.
    return QGLContext::currentContext() == widget->context();
}

namespace {

// Needs a current context for the query. With a driver limit of 4, a wish for 8 gives 4; a
// negative wish gives 0, which means no multisampling.
int clampedSamples(int wanted)
{
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    return std::max(0, std::min(wanted, int(most)));
}

} // namespace

SceneFrameRender::SceneFrameRender(const QSize& size, int samples) : m_size(size)
{
    // Returning here leaves both buffer pointers null, which isValid reports as false.
    if (size.isEmpty() || !QGLContext::currentContext())
        return;
    GLFramebufferObjectFormat format;
    format.setSamples(clampedSamples(samples));
    format.setAttachment(QGLFramebufferObject::CombinedDepthStencil);
    format.setTextureTarget(GL_TEXTURE_2D);
    format.setInternalTextureFormat(GL_RGBA8);
    m_samples = std::make_unique<GLFramebufferObject>(size, format);
    // glReadPixels cannot read a multisample buffer, so readBack first resolves the picture into
    // this single-sample one. Size and colour format match the first buffer, as the resolve
    // requires.
    m_plain = std::make_unique<GLFramebufferObject>(size, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
}

SceneFrameRender::~SceneFrameRender() = default;

bool SceneFrameRender::isValid() const
{
    return m_samples && m_plain && m_samples->isValid() && m_plain->isValid();
}

void SceneFrameRender::paint(KStudio::SceneEditor* scene, int frame, bool setFrame, bool applyCurrent)
{
    if (!isValid() || !scene)
        return;
    if (setFrame)
        scene->setCurrentSceneFrame(frame);
    m_samples->bind();
    // glClear obeys the scissor rectangle, so a test left on by other drawing would keep old
    // pixels outside it. The clear colour has zero alpha, which leaves unpainted areas
    // transparent.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_samples->release();
    // Objects may draw with OpenGL of their own while their keyframes apply (effects, media):
    // the painter starts after them, so that it sets the frame buffer's viewport itself.
    for (KStudio::BaseLayer* layer : scene->displayChildren())
        if (auto* object = dynamic_cast<KStudio::BaseEditor*>(layer))
            object->render(frame, 1, applyCurrent, false);
    scene->setEnableEffect(false);
    QGraphicsScene* canvas = scene->graphicsScene();
    if (!canvas)
        return;
    QPainter painter(m_samples.get());
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // The canvas is scaled evenly to fit: 1920x1080 in a 1000x1000 buffer is scaled by 1000/1920
    // both ways and does not fill the height.
    canvas->render(&painter, QRectF(0, 0, m_samples->width(), m_samples->height()),
                   QRectF(KStudio::GraphicsScene::canvasRect()), Qt::KeepAspectRatio);
}

void SceneFrameRender::readBack(unsigned char* out)
{
    if (!isValid() || !out)
        return;
    const int w = m_size.width();
    const int h = m_size.height();
    glDisable(GL_SCISSOR_TEST);
    // The negative height turns the picture over. OpenGL counts rows from the bottom, so at height
    // 1080 the top row, 1079, lands in row 0 and is the first that glReadPixels returns.
    QGLFramebufferObject::blitFramebuffer(m_plain.get(), QRect(0, h, w, -h), m_samples.get(), QRect(0, 0, w, h),
                                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    m_plain->bind();
    // Keeps the rows free of padding. At width 101 a row is 404 bytes, which an alignment of 8
    // left by other code would stretch to 408, past the size the caller reserved.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out);
    m_plain->release();
}

PrivateScene::PrivateScene() : m_document(KStudio::SceneManager::createSceneManager(false)) {}

PrivateScene::~PrivateScene()
{
    // Ends the document made in the constructor, so a pointer taken from document() must not be
    // used after this object is gone.
    KStudio::SceneManager::destorySceneManager(m_document);
}

int PrivateScene::load(const QString& path)
{
    return m_document->loadScene(path);
}

KStudio::SceneEditor* PrivateScene::firstScene() const
{
    KStudio::RootEditor* root = m_document->rootEditor();
    if (!root)
        return nullptr;
    for (KStudio::BaseLayer* child : root->children(KStudio::AnimationTypes(1)))
        if (auto* scene = dynamic_cast<KStudio::SceneEditor*>(child))
            return scene;
    return nullptr;
}

KStudio::SceneEditor* PrivateScene::lastScene() const
{
    KStudio::RootEditor* root = m_document->rootEditor();
    if (!root)
        return nullptr;
    KStudio::SceneEditor* named = nullptr;
    for (KStudio::SceneEditor* scene : m_document->sceneList())
        if (scene && scene->name() == root->lastScene())
            named = scene;
    return named ? named : firstScene();
}

// A depth below 2 becomes 2 and a negative size becomes 0. The buffers get their full size here
// and are not resized by next(), so the pointers it hands out stay valid as long as the ring does.
ReadBackRing::ReadBackRing(int depth, int bytes) : m_buffers(size_t(std::max(2, depth)))
{
    for (auto& buffer : m_buffers)
        buffer.assign(size_t(std::max(0, bytes)), 0);
}

// At depth 3 the calls give buffers 0, 1, 2 and then 0 again, so the fourth frame overwrites the
// first. The old contents are not cleared.
unsigned char* ReadBackRing::next()
{
    unsigned char* buffer = m_buffers[m_next].data();
    m_next = (m_next + 1) % m_buffers.size();
    return buffer;
}
