/*
 * Runs a full-screen window whose pictures are composed and swapped on a display thread. setUpOn()
 * makes the window, contexts and thread, start() hands the contexts to that thread and joins the
 * engine, and mixingFinished() then raises a flag and wakes the loop in displayThread(), which
 * calls render(). With shared contexts the composed texture goes straight to the window; otherwise
 * it passes through a stage frame-buffer, main memory and an upload texture. Teardown runs in the
 * opposite order: leave the engine, end the thread, then delete the contexts it has handed back.
 */
#include "app/render/MonitorOutput.h"

#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/render/WindowSupport.h"
#include "libingest/output/DeviceOutputManager.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/engine/WorkerThread.h"
#include "libkinetengine/gpu/TextureDrawer.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMutexLocker>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QScreen>
#include <QWindow>
#include <QtDebug>

namespace {

QSurfaceFormat surfaceFormat()
{
    KinetEngine* engine = KinetEngine::instance();
    QSurfaceFormat format = engine ? QGLFormat::toSurfaceFormat(engine->glFormat()) : QSurfaceFormat::defaultFormat();
    // One swap per display refresh, so swapBuffers() in render() paces the display thread where
    // the driver honours it.
    format.setSwapInterval(1);
    return format;
}

QOpenGLContext* engineShare()
{
    KinetEngine* engine = KinetEngine::instance();
    if (!engine || !engine->sharedWidget() || !engine->sharedWidget()->context())
        return nullptr;
    return engine->sharedWidget()->context()->contextHandle();
}

} // namespace

MonitorOutput::MonitorOutput(QWidget* parent) : BaseRenderView(parent)
{
    // The GL widget must not swap by itself: render() swaps through the window's own context on
    // the display thread.
    setAutoBufferSwap(false);
    setAutoFillBackground(false);
    // An accepted close deletes the object, so it must live on the heap and pointers to it do not
    // outlast the close.
    setAttribute(Qt::WA_DeleteOnClose);
}

MonitorOutput::~MonitorOutput() { shutDown(); }

QString MonitorOutput::screenText(const QScreen* screen)
{
    if (!screen)
        return QString();
    const QSize size = screen->size();
    return screen->name() + QStringLiteral(" (%1x%2)").arg(size.width()).arg(size.height());
}

QScreen* MonitorOutput::matchScreen(const QString& deviceName)
{
    // The whole text has to match, size included: an output saved as "A (1920x1080)" no longer
    // finds screen A once it runs at 1280x720.
    for (QScreen* screen : QGuiApplication::screens())
        if (screenText(screen) == deviceName)
            return screen;
    return nullptr;
}

void MonitorOutput::setUpOn(QScreen* screen)
{
    m_screen = screen;
    // The window must be on its screen before its context is made: with one X screen per
    // monitor, a geometry alone leaves it on the first screen.
    create();
    QWindow* window = windowHandle();
    if (screen && window) {
        window->setScreen(screen);
        setGeometry(screen->geometry());
        // Set before the thread starts, since render() reads it there; without a screen it stays
        // 1.0.
        m_ratio = screen->devicePixelRatio();
    }
    QScreen* shown = window ? window->screen() : QGuiApplication::primaryScreen();

    m_thread = new WorkerThread(static_cast<IDisplayThread*>(this));
    m_thread->keepWakes(); // a frame mixed while a picture is composed is looked at next
    QOpenGLContext* share = engineShare();
    m_gl = new QOpenGLContext;
    m_gl->setFormat(surfaceFormat());
    m_gl->setScreen(shown);
    m_gl->setShareContext(share);
    if (!m_gl->create())
        qWarning() << "MonitorOutput: no OpenGL context on" << screenText(shown);
    // With no engine context to share there is nothing to compose beside, so that case counts as
    // sharing and share is non-null in the branch below. areSharing() is asked because create()
    // can succeed without the sharing requested.
    m_sharing = !share || QOpenGLContext::areSharing(m_gl, share);
    if (!m_sharing) {
        // A screen of its own: compose beside the engine, on its screen, and copy.
        m_gl->setShareContext(nullptr);
        // Creating again replaces the first attempt with a context that shares with nobody; it
        // will receive its pictures as plain pixels.
        m_gl->create();
        // The offscreen surface is created here, on the user-interface thread, because Qt may back
        // it with a hidden window; the display thread just makes it current.
        m_composeSurface = new QOffscreenSurface(share->screen());
        m_composeSurface->setFormat(share->format());
        m_composeSurface->create();
        m_composeGl = new QOpenGLContext;
        m_composeGl->setFormat(share->format());
        m_composeGl->setScreen(share->screen());
        m_composeGl->setShareContext(share);
        if (!m_composeGl->create() || !QOpenGLContext::areSharing(m_composeGl, share))
            qWarning() << "MonitorOutput: cannot compose for" << screenText(shown);
        qDebug().noquote() << "MonitorOutput: composing for" << screenText(shown) << "on" << screenText(share->screen());
    }
}

bool MonitorOutput::start()
{
    // A second start() skips this while the thread runs, and so does not try to move contexts that
    // already belong to it.
    if (m_thread && !m_thread->isRunning()) {
        // The contexts live on the display thread from now on; it hands them back at its end.
        m_gl->moveToThread(m_thread);
        if (m_composeGl)
            m_composeGl->moveToThread(m_thread);
        m_thread->start(QThread::InheritPriority);
    }
    showFullScreen();
    if (KinetEngine* engine = KinetEngine::instance()) {
        // The exchange makes joining happen once however often start() is called; stop() uses the
        // same flag to leave once.
        if (!m_registered.exchange(true))
            engine->addVideoRender(this);
    }
    return true;
}

bool MonitorOutput::stop()
{
    if (m_registered.exchange(false))
        if (KinetEngine* engine = KinetEngine::instance())
            engine->removeVideoRender(this);
    return true;
}

void MonitorOutput::shutDown()
{
    // No wake reaches the thread once the engine let go of the window; the thread ends within
    // one 100 ms wait.
    stop();
    if (m_thread) {
        // A started thread frees its GL objects and hands the contexts back before it ends.
        delete m_thread;
        m_thread = nullptr;
    }
    // The contexts can be deleted here only because the display thread has ended and moved them
    // back to this thread.
    delete m_gl;
    m_gl = nullptr;
    delete m_composeGl;
    m_composeGl = nullptr;
    delete m_composeSurface;
    m_composeSurface = nullptr;
    if (testAttribute(Qt::WA_WState_Created))
        WindowSupport::closeFullScreen(internalWinId());
}

void MonitorOutput::mixingFinished()
{
    // The flag goes up before the wake, so the woken thread finds it set. Frames finishing during
    // one render() collapse into a single further picture.
    m_frameReady.store(true);
    if (m_thread)
        m_thread->wakeThread();
}

void MonitorOutput::displayThread()
{
    while (true) {
        // A frame that arrived during the last render() is taken at once, without waiting.
        if (!m_frameReady.load())
            m_thread->waitThread(100);
        if (m_thread->isExitThread())
            break;
        // Cleared before drawing, not after: a frame finishing while render() runs sets it again
        // and gets its own pass.
        const bool frame = m_frameReady.exchange(false);
        // After a wait that brought no frame, the window is still repainted if the subclass wants
        // it, about ten times a second.
        if (frame || paintsWithoutFrame())
            render();
    }
    releaseGL();
    // The display thread has to give the contexts away itself, as its last act; no other thread
    // may move them.
    if (m_gl)
        m_gl->moveToThread(QCoreApplication::instance()->thread());
    if (m_composeGl)
        m_composeGl->moveToThread(QCoreApplication::instance()->thread());
}

void MonitorOutput::releaseGL()
{
    QWindow* window = windowHandle();
    // GL names are valid only in the context group that made them, so the subclass's pictures are
    // freed in the context compose() ran in.
    QOpenGLContext* composer = m_composeGl ? m_composeGl : m_gl;
    QSurface* composeSurface = m_composeGl ? static_cast<QSurface*>(m_composeSurface) : window;
    if (composer && composeSurface && composer->makeCurrent(composeSurface)) {
        releasePictures();
        if (m_composeGl) {
            QOpenGLFunctions* f = m_composeGl->functions();
            if (m_stageFbo)
                f->glDeleteFramebuffers(1, &m_stageFbo);
            if (m_stageTexture)
                f->glDeleteTextures(1, &m_stageTexture);
            m_stageFbo = m_stageTexture = 0;
            m_composeGl->doneCurrent();
        }
    }
    // The upload texture was made in the window's context and needs that one current instead.
    if (m_gl && window && m_gl->makeCurrent(window)) {
        if (m_uploadTexture)
            m_gl->functions()->glDeleteTextures(1, &m_uploadTexture);
        m_uploadTexture = 0;
        m_gl->doneCurrent();
    }
}

void MonitorOutput::render()
{
    QWindow* window = windowHandle();
    if (!m_gl || !window)
        return;
    // Held for the whole picture, so two calls to render() cannot use the contexts and the copy
    // buffer at once.
    QMutexLocker lock(&m_pictureMutex);
    // Widget sizes are in logical units: 1280x720 at ratio 1.5 gives 1920x1080 device pixels.
    const QSize pixels(qRound(width() * m_ratio), qRound(height() * m_ratio));
    if (pixels.isEmpty())
        return;
    Picture picture;
    bool composed = false;
    if (!m_composeGl) {
        if (!m_gl->makeCurrent(window))
            return;
        KinetEngine* engine = KinetEngine::instance();
        composed = engine && engine->isInitialize() && compose(pixels, m_ratio, &picture) && picture.texture;
        present(composed ? picture : Picture(), pixels);
        // Unlocked even when nothing was composed, because compose() may have locked it before
        // giving up; it must come after the texture is drawn.
        if (picture.held)
            picture.held->unlock();
    } else {
        if (!m_composeGl->makeCurrent(m_composeSurface))
            return;
        KinetEngine* engine = KinetEngine::instance();
        composed = engine && engine->isInitialize() && compose(pixels, m_ratio, &picture) && picture.texture;
        QOpenGLFunctions* f = m_composeGl->functions();
        // The names are kept across a size change and just the storage is remade. The copy buffer
        // follows at four bytes a pixel, 8294400 for 1920x1080.
        if (!m_stageFbo || m_stageSize != pixels) {
            if (!m_stageFbo)
                f->glGenFramebuffers(1, &m_stageFbo);
            if (!m_stageTexture)
                f->glGenTextures(1, &m_stageTexture);
            f->glBindTexture(GL_TEXTURE_2D, m_stageTexture);
            f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pixels.width(), pixels.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            f->glBindFramebuffer(GL_FRAMEBUFFER, m_stageFbo);
            f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_stageTexture, 0);
            m_stageSize = pixels;
            m_copy.resize(pixels.width() * pixels.height() * 4);
        }
        f->glBindFramebuffer(GL_FRAMEBUFFER, m_stageFbo);
        f->glViewport(0, 0, pixels.width(), pixels.height());
        f->glDisable(GL_BLEND);
        // Black shows wherever the picture's target does not reach, and everywhere if nothing was
        // composed.
        f->glClearColor(0, 0, 0, 1);
        f->glClear(GL_COLOR_BUFFER_BIT);
        if (composed)
            TextureDrawer::present(picture.texture, picture.size, pixels, picture.target, picture.topDown);
        if (picture.held)
            picture.held->unlock();
        f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // Reading into memory waits until the drawing is done, so the copy is complete before the
        // other context takes over.
        f->glReadPixels(0, 0, pixels.width(), pixels.height(), GL_RGBA, GL_UNSIGNED_BYTE, m_copy.data());
        f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        m_composeGl->doneCurrent();

        if (!m_gl->makeCurrent(window))
            return;
        QOpenGLFunctions* g = m_gl->functions();
        if (!m_uploadTexture)
            g->glGenTextures(1, &m_uploadTexture);
        g->glBindTexture(GL_TEXTURE_2D, m_uploadTexture);
        g->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // New storage only when the size changes; otherwise the pixels are overwritten in place.
        if (m_uploadSize != pixels) {
            g->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            g->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            g->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pixels.width(), pixels.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                            m_copy.constData());
            m_uploadSize = pixels;
        } else {
            g->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pixels.width(), pixels.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                               m_copy.constData());
        }
        Picture staged;
        staged.texture = m_uploadTexture;
        staged.size = pixels;
        staged.target = QRect(QPoint(0, 0), pixels);
        // glReadPixels delivers the bottom row first and the upload keeps that order, so row 0 is
        // the picture's lowest line.
        staged.topDown = false;
        present(staged, pixels);
    }
    m_gl->swapBuffers(window);
    m_gl->doneCurrent();
    ++m_pictures;
}

// Draws into the window's own frame-buffer with m_gl current; a picture without a texture leaves
// it black. Swapping is left to render().
void MonitorOutput::present(const Picture& picture, const QSize& pixels)
{
    QOpenGLFunctions* f = m_gl->functions();
    f->glBindFramebuffer(GL_FRAMEBUFFER, m_gl->defaultFramebufferObject());
    f->glViewport(0, 0, pixels.width(), pixels.height());
    f->glDisable(GL_BLEND);
    f->glClearColor(0, 0, 0, 1);
    f->glClear(GL_COLOR_BUFFER_BIT);
    if (!picture.texture)
        return;
    // drawn as the main window's views draw: one plain textured quad, a memory copy for the
    // software renderer where the picture's size is the window's
    TextureDrawer::present(picture.texture, picture.size, pixels, picture.target, picture.topDown);
}

void MonitorOutput::onOwnScreen(QWidget* menu) const
{
    QWindow* own = windowHandle();
    if (!menu || !own)
        return;
    // A widget has no window handle until its native window exists, so this must come before the
    // screen is set.
    menu->createWinId();
    if (QWindow* window = menu->windowHandle())
        window->setScreen(own->screen());
}

void MonitorOutput::leaveOutputs()
{
    KinetEngine* engine = KinetEngine::instance();
    if (!engine)
        return;
    // Stays false when there is no output manager, so the outputs are stopped only after the list
    // was seen to be empty.
    bool last = false;
    {
        QMutexLocker lock(engine->canvasChangeMutex());
        if (DeviceOutputManager* outputs = engine->deviceOutputs()) {
            outputs->removeOutput(this);
            last = outputs->devices().isEmpty();
        }
    }
    if (!last)
        return;
    // Reached with the canvas-change mutex released, as the lock ended with the block above.
    engine->stopOutput();
    if (ModelManager* model = ModelManager::instance())
        model->commandChange(Model(CommandType::Playout, LayoutType::System, 0, ValueType::Boolean, QStringLiteral("0")),
                             false);
}

void MonitorOutput::resizeEvent(QResizeEvent*)
{
    // The window's contexts live on the display thread: the GL widget's own handling is not run.
}

void MonitorOutput::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && isFullScreen()) {
        close();
        return;
    }
    // Ignored keys travel on to the parent widget.
    event->ignore();
}

void MonitorOutput::closeEvent(QCloseEvent* event)
{
    // Done before the event is accepted, while the object still exists: an accepted close leads to
    // its deletion.
    leaveOutputs();
    event->accept();
}
