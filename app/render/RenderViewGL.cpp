#include "app/render/RenderViewGL.h"

#include "app/render/JoinedParts.h"
#include "app/render/NormalRenderer.h"
#include "app/render/SingleRenderer.h"
#include "app/render/ViewPace.h"
#include "app/render/linux/SubBufferCopy.h"
#include "libcommon/gl/GLWrappers.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/engine/WorkerThread.h"
#include "libkinetengine/gpu/ConversionPath.h"
#include "libkinetengine/gpu/TextureDrawer.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QGLFramebufferObject>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QTimer>
#include <QToolTip>

RenderViewGL::RenderViewGL(QWidget* parent) : BaseRenderView(parent)
{
    setAutoBufferSwap(false);
    setAutoFillBackground(false);
    setMouseTracking(true);
    setAcceptDrops(true);
    setAttribute(Qt::WA_DeleteOnClose);
    m_meterTimer = new QTimer(this);
    m_meterTimer->setInterval(40);
    connect(m_meterTimer, &QTimer::timeout, this, [this] {
        if (m_current)
            m_current->updateMeters();
    });
}

RenderViewGL::~RenderViewGL()
{
    m_meterTimer->stop();
    stopDisplay();
    qDeleteAll(m_renderers);
    m_renderers.clear();
    m_current = nullptr;
}

void RenderViewGL::stopDisplay()
{
    if (!m_thread)
        return;
    // The thread's body releases the GL resources and hands the context back before it ends.
    delete m_thread;
    m_thread = nullptr;
}

bool RenderViewGL::initialize(const ProjectPreset& preset, QGLFormat& format)
{
    QGLFormat own = format;
    own.setSwapInterval(1);
    // The window only shows the composed picture: no depth or stencil buffer, which would
    // also keep the software renderer off its fast path for that copy.
    own.setDepth(false);
    own.setStencil(false);
    KinetEngine* engine = KinetEngine::instance();
    const QGLContext* share = engine && engine->sharedWidget() ? engine->sharedWidget()->context() : nullptr;
    auto* context = new GLContext(own, this);
    setContext(context, share, true);
    m_preset = preset;
    m_thread = new WorkerThread(static_cast<IDisplayThread*>(this));
    m_thread->keepWakes(); // a frame mixed while a picture is composed is looked at next
    if (QGLContext* current = const_cast<QGLContext*>(this->context())) {
        doneCurrent();
        current->moveToThread(m_thread);
    }
    m_renderers.append(new NormalRenderer(this));
    m_renderers.append(new SingleRenderer(this));
    m_current = m_renderers.first();
    const QSize canvas(m_preset.videoOutput()->width, m_preset.videoOutput()->height);
    for (BaseRenderer* renderer : qAsConst(m_renderers))
        renderer->initialize(canvas);
    return true;
}

void RenderViewGL::startRender()
{
    if (m_thread) {
        m_thread->start(QThread::InheritPriority);
        m_meterTimer->start();
    }
}

void RenderViewGL::canvasChange(const ProjectPreset& preset)
{
    m_canvasChanging = 1;
    m_preset = preset;
    const QSize canvas(m_preset.videoOutput()->width, m_preset.videoOutput()->height);
    for (BaseRenderer* renderer : qAsConst(m_renderers))
        renderer->canvasChange(canvas);
}

void RenderViewGL::mixingFinished()
{
    if (KinetEngine* engine = KinetEngine::instance())
        m_toldMixed.store(engine->framesMixed());
    if (m_thread)
        m_thread->wakeThread();
}

void RenderViewGL::restoreGui()
{
    if (m_current)
        m_current->restoreGui();
}

void RenderViewGL::setTitle(int layoutType, int layoutIndex, const QString& title)
{
    if (m_current)
        m_current->setTitle(layoutType, layoutIndex, title);
}

bool RenderViewGL::containInputs(int layoutType, int layoutIndex)
{
    return m_current && m_current->containInputs(layoutType, layoutIndex);
}

void RenderViewGL::renderModeChange(int mode)
{
    const int index = mode <= 0 ? 0 : 1;
    m_renderMode = index;
    QMutexLocker lock(&m_rendererMutex);
    if (index < m_renderers.size())
        m_current = m_renderers.at(index);
}

void RenderViewGL::displayThread()
{
    // Moving pictures are composed at the view's pace, a change on the buses at once with the
    // frames that can first show it (judged by the buses' state each frame was mixed on), and a
    // frame whose mix did not run only when the view's own drawing (meters, titles, hover) may
    // have moved on (ViewPace).
    using Start = Composed::Start;
    MixedFrame shown; // the newest mixed frame as the picture last shown was begun
    QElapsedTimer sinceShown;
    int wait = ViewPace::kStillMs;
    Start timeUp = Start::StillWait; // what the wait's running out stands for
    qint64 known = -1;               // the newest mixed frame seen before the wait
    while (true) {
        const bool woken = m_thread->waitThread(static_cast<unsigned long>(wait));
        if (m_thread->isExitThread())
            break;
        const auto waitEnded = m_thread->lastWaitEnded();
        const Start start = wait == 0 ? Start::Again : woken ? Start::Woken : timeUp;
        wait = ViewPace::kStillMs;
        timeUp = Start::StillWait;
        if (!testAttribute(Qt::WA_WState_Visible))
            continue;
        KinetEngine* engine = KinetEngine::instance();
        const qint64 told = m_toldMixed.load();
        const MixedFrame newest = engine ? engine->lastMixedFrame() : MixedFrame();
        const qint64 mixed = newest.mixed;
        const bool atOnce = ViewPace::busChanged(newest, shown);
        const int left =
            ViewPace::wait(sinceShown.isValid() ? sinceShown.elapsed() : -1, mixed != shown.mixed, atOnce);
        if (left > 0) {
            wait = left;
            timeUp = mixed != shown.mixed ? Start::PaceWait : Start::StillWait;
            known = mixed;
            continue;
        }
        if (atOnce && sinceShown.isValid() && ViewPace::wait(sinceShown.elapsed(), true, false) > 0)
            m_busChangePictures.fetch_add(1);
        shown = newest;
        sinceShown.restart();
        const qint64 composed = m_composed.load();
        const auto began = std::chrono::steady_clock::now();
        render();
        if (m_composed.load() != composed)
            keepComposed({mixed, waitEnded, began, std::chrono::steady_clock::now(), start, known, told});
        // A frame mixed while the picture was composed woke nobody: it is looked at now, not at
        // the next frame or the still picture's turn.
        known = engine ? engine->framesMixed() : -1;
        if (engine && known != mixed)
            wait = 0;
    }
    // Leave no GL object behind: the renderers' frame buffers go with the
    // context current, and the context goes back to the user-interface thread.
    makeCurrent();
    {
        QMutexLocker lock(&m_rendererMutex);
        qDeleteAll(m_renderers);
        m_renderers.clear();
        m_current = nullptr;
        m_drawnOnWindowBy = nullptr;
    }
    doneCurrent();
    if (QGLContext* current = const_cast<QGLContext*>(context()))
        current->moveToThread(QCoreApplication::instance()->thread());
}

unsigned RenderViewGL::pictures() const
{
    if (!testAttribute(Qt::WA_WState_Visible))
        return 0;
    return ProgramPicture | PreviewPicture | SourcePictures | MixFromSource;
}

void RenderViewGL::timerCallback()
{
    if (testAttribute(Qt::WA_WState_Visible))
        render();
}

void RenderViewGL::render()
{
    KinetEngine* engine = KinetEngine::instance();
    if (!engine)
        return;
    const double ratio = devicePixelRatioF();
    const int width = qRound(this->width() * ratio);
    const int height = qRound(this->height() * ratio);
    makeCurrent();
    QOpenGLContext* gl = QOpenGLContext::currentContext();
    if (!gl) {
        return;
    }
    QOpenGLFunctions* f = gl->functions();
    f->glBindFramebuffer(GL_FRAMEBUFFER, gl->defaultFramebufferObject());
    f->glViewport(0, 0, width, height);
    const QSize window(width, height);
    // On the software renderer the window's copy of the back buffer costs CPU for every pixel:
    // the back buffer keeps the last picture (copied out, never swapped away), and a picture
    // whose tiles changed in part is drawn and copied there alone.
    const bool copies = ConversionPaths::current() == ConversionPath::Cpu && SubBufferCopy::available();
    // A window shown, uncovered or of another size has lost what it showed, and the software
    // GLX keeps the drawable's buffers at the size they had until a swap sizes them anew: a copy
    // out of them lands only inside that old size. A window of the size the back buffer holds
    // that asked to be painted gets the back buffer copied out whole: it still holds the last
    // picture, with the tiles that changed since drawn over it. A window hidden or made anew
    // since may have other buffers: what the back buffer holds is not trusted then.
    if (m_backLost.exchange(false))
        m_backHolds = QSize();
    const bool exposed = m_wholeAsked.exchange(false);
    const bool fresh = exposed || m_backHolds != window;
    if (copies && m_backHolds == window && qFuzzyCompare(ratio, 1.0) && presentOnWindow(window, exposed)) {
        doneCurrent();
        ++m_pictures;
        return;
    }
    m_drawnOnWindowBy = nullptr;
    QGLFramebufferObject* picture = nullptr;
    BaseRenderer::Change change;
    if (m_current && !m_canvasChanging.load() && engine->isInitialize()) {
        QMutexLocker lock(&m_rendererMutex);
        if (m_current) {
            m_current->render(ratio, false);
            picture = m_current->frameBuffer();
            change = m_current->lastChange();
        }
    }
    f->glBindFramebuffer(GL_FRAMEBUFFER, gl->defaultFramebufferObject());
    presentPicture(picture, change, window, copies, fresh);
    if (picture) {
        ++m_composed;
        QMutexLocker lock(&m_captureMutex);
        if (m_captureRequested) {
            m_capture = picture->toImage();
            m_captureRequested = false;
            m_captured.wakeAll();
        }
    } else {
        m_canvasChanging = 0;
    }
    doneCurrent();
    ++m_pictures;
}

namespace {
// The window's parts a picture changed: the whole window, or each changed part held inside it
// (a tile at the view's edge reaches past the window with the lines drawn around it, and only
// a copy inside the window lands).
QVector<QRect> windowParts(const BaseRenderer::Change& change, const QSize& window, bool whole)
{
    const QRect all(QPoint(0, 0), window);
    QVector<QRect> parts;
    if (whole || change.whole) {
        parts.append(all);
        return parts;
    }
    for (const QRect& part : change.parts) {
        const QRect inside = part.intersected(all);
        if (!inside.isEmpty())
            parts.append(inside);
    }
    return parts;
}

qint64 pixelsOf(const QVector<QRect>& parts)
{
    qint64 pixels = 0;
    for (const QRect& part : parts)
        pixels += qint64(part.width()) * part.height();
    return pixels;
}
} // namespace

bool RenderViewGL::presentOnWindow(const QSize& window, bool wholeCopy)
{
    KinetEngine* engine = KinetEngine::instance();
    if (!engine || m_canvasChanging.load() || !engine->isInitialize())
        return false;
    BaseRenderer::Change change;
    {
        QMutexLocker lock(&m_rendererMutex);
        if (!m_current || !m_current->renderOnWindow(this, m_drawnOnWindowBy == m_current))
            return false;
        m_drawnOnWindowBy = m_current;
        change = m_current->lastChange();
    }
    // The painter put the window's own frame buffer back as it ended: the copy reads that. The
    // back buffer holds what the window shows around the changed parts, so parts side by side
    // go out as one copy.
    const QVector<QRect> parts = joinedParts(windowParts(change, window, wholeCopy));
    SubBufferCopy::copy(parts, window);
    m_pixelsPresented.fetch_add(pixelsOf(parts));
    m_backHolds = window;
    ++m_composed;
    QMutexLocker lock(&m_captureMutex);
    if (m_captureRequested) {
        m_capture = backBufferImage(window);
        m_captureRequested = false;
        m_captured.wakeAll();
    }
    return true;
}

QImage RenderViewGL::backBufferImage(const QSize& window)
{
    // Read as the composed frame buffers are (premultiplied 32-bit ARGB, top row first): the
    // back buffer's rows come bottom first.
    QImage image(window, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QImage();
    QOpenGLFunctions* f = QOpenGLContext::currentContext()->functions();
    f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    f->glReadPixels(0, 0, window.width(), window.height(), GL_BGRA, GL_UNSIGNED_BYTE, image.bits());
    return image.mirrored();
}

void RenderViewGL::presentPicture(QGLFramebufferObject* picture, const BaseRenderer::Change& change,
                                  const QSize& window, bool copies, bool fresh)
{
    const bool whole = !copies || !picture || change.whole || fresh;
    const QVector<QRect> parts = windowParts(change, window, whole);
    const auto draw = [&] {
        if (!picture) {
            QOpenGLFunctions* f = QOpenGLContext::currentContext()->functions();
            f->glClearColor(0, 0, 0, 1);
            f->glClear(GL_COLOR_BUFFER_BIT);
        } else if (whole) {
            // The composed picture drawn over the window as it is (1:1 where the sizes match): a
            // shader this plain is a memory copy for the software renderer, where a frame-buffer
            // blit into the window turns the rows over pixel by pixel.
            TextureDrawer::present(picture->texture(), picture->size(), window);
        } else if (!parts.isEmpty()) {
            TextureDrawer::presentParts(picture->texture(), picture->size(), window, parts);
        }
    };
    draw();
    qint64 pixels = pixelsOf(parts);
    if (!copies) {
        swapBuffers();
        m_backHolds = QSize();
        m_pixelsPresented.fetch_add(pixels);
        return;
    }
    if (fresh) {
        // A real swap puts the picture on the window and has the drawable's buffers sized to the
        // window again, taken when the context is next made current. The swap leaves the back
        // buffer undefined: the picture is drawn there once more and copied out whole, so that
        // the back buffer holds what the window shows and the partial copies that follow land.
        swapBuffers();
        doneCurrent();
        makeCurrent();
        QOpenGLContext* gl = QOpenGLContext::currentContext();
        if (!gl) {
            m_backHolds = QSize();
            m_pixelsPresented.fetch_add(pixels);
            return;
        }
        gl->functions()->glBindFramebuffer(GL_FRAMEBUFFER, gl->defaultFramebufferObject());
        draw();
        pixels *= 2;
    }
    // the back buffer holds what the window shows around the parts drawn
    SubBufferCopy::copy(joinedParts(parts), window);
    m_pixelsPresented.fetch_add(pixels);
    // A black picture is no picture the renderer's changes are counted against: the next one is
    // drawn whole.
    m_backHolds = picture ? window : QSize();
}

void RenderViewGL::mousePressEvent(QMouseEvent* event)
{
    if (m_current)
        m_current->mousePressEvent(event);
}

void RenderViewGL::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_current)
        m_current->mouseReleaseEvent(event);
}

void RenderViewGL::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_current)
        m_current->mouseDoubleClickEvent(event);
}

void RenderViewGL::mouseMoveEvent(QMouseEvent* event)
{
    if (m_current)
        m_current->mouseMoveEvent(event);
}

void RenderViewGL::leaveEvent(QEvent* event)
{
    if (m_current)
        m_current->leaveEvent(event);
}

bool RenderViewGL::event(QEvent* event)
{
    if (event->type() == QEvent::Hide || event->type() == QEvent::WinIdChange)
        m_backLost.store(true);
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = m_current ? m_current->toolTipAt(help->pos()) : QString();
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, this);
        }
        return true;
    }
    return BaseRenderView::event(event);
}

void RenderViewGL::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_current)
        m_current->contextMenuEvent(event);
}

void RenderViewGL::resizeEvent(QResizeEvent* event)
{
    // The GL context lives on the display thread: the widget's own resize handling (which makes
    // the context current here) is not run.
    for (BaseRenderer* renderer : qAsConst(m_renderers))
        renderer->resizeEvent(event);
}

void RenderViewGL::paintEvent(QPaintEvent*)
{
    // The window system lost what the window showed (shown, uncovered): the display thread
    // draws it whole with its next picture, at once.
    m_wholeAsked.store(true);
    if (m_thread)
        m_thread->wakeThread();
}

void RenderViewGL::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
        event->ignore();
    else
        event->acceptProposedAction();
}

void RenderViewGL::dragMoveEvent(QDragMoveEvent* event)
{
    if (!m_current || !m_current->dragMoveEvent(event))
        event->ignore();
}

void RenderViewGL::dropEvent(QDropEvent* event)
{
    if (m_current)
        m_current->dropEvent(event);
}

void RenderViewGL::keepComposed(Composed picture)
{
    QMutexLocker lock(&m_historyMutex);
    if (m_history.size() < kComposedKept) {
        m_history.append(picture);
        return;
    }
    m_history[m_historyNext] = picture;
    m_historyNext = (m_historyNext + 1) % kComposedKept;
}

QVector<RenderViewGL::Composed> RenderViewGL::composedHistory() const
{
    QMutexLocker lock(&m_historyMutex);
    QVector<Composed> ordered;
    ordered.reserve(m_history.size());
    for (int i = 0; i < m_history.size(); ++i)
        ordered.append(m_history.at((m_historyNext + i) % m_history.size()));
    return ordered;
}

QImage RenderViewGL::grabPicture(int timeoutMs)
{
    QMutexLocker lock(&m_captureMutex);
    m_capture = QImage();
    m_captureRequested = true;
    QDeadlineTimer deadline(timeoutMs);
    while (m_captureRequested && m_captured.wait(&m_captureMutex, deadline)) {
    }
    m_captureRequested = false;
    return m_capture;
}
