/*
 * Shows one slot's engine texture in a graphics view and passes the operator's input on to that
 * slot. After an engine frame mixingFinished() queues draw() on the interface thread, which adapts
 * the scene to the texture's size and asks the item for a repaint. initLayout() chooses the slot,
 * and group() resolves it again at each use. Slot textures are checked under the engine's
 * canvas-change mutex, in short scopes that end before the item is called. The atomic flags for
 * shown and pending are what the engine's thread and the interface thread share.
 */
#include "app/config/preview/PreviewWidget.h"

#include "app/config/preview/PreviewItem.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/project/ProjectManager.h"
#include "app/render/Checkerboard.h"
#include "libcommon/util/Utility.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/sources/OutputDelay.h"
#include "libwidgets/style/DarkUX.h"

#include <QFocusEvent>
#include <QGLWidget>
#include <QGraphicsScene>
#include <QMutexLocker>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWheelEvent>

#include <cmath>

namespace {

// Prefers the engine's project preset, then the project manager's, and falls back to 1920 x 1080
// so that the scene has a usable size even without either.
QSize projectSize()
{
    KinetEngine* engine = KinetEngine::instance();
    if (engine)
        return QSize(engine->projectPreset()->videoOutput()->width, engine->projectPreset()->videoOutput()->height);
    if (ProjectManager* project = ProjectManager::instance())
        return QSize(project->projectPreset()->videoOutput()->width, project->projectPreset()->videoOutput()->height);
    return QSize(1920, 1080);
}

} // namespace

PreviewWidget::PreviewWidget(QWidget* parent) : QGraphicsView(parent), m_ptz(this)
{
    // A GL viewport is redrawn as a whole; partial updates do not suit it.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setOptimizationFlag(QGraphicsView::IndirectPainting, true);
    KinetEngine* engine = KinetEngine::instance();
    // Sharing with the engine's widget makes the engine's textures usable in this context. Without
    // an engine a plain GL widget keeps the view working.
    m_viewport = engine ? new QGLWidget(engine->glFormat(), this, engine->sharedWidget()) : new QGLWidget(this);
    setViewport(m_viewport);
    setAttribute(Qt::WA_MouseTracking);
    // Set on the new viewport, so after setViewport(): moves without a pressed button have to
    // arrive for the cursor to follow the crop handles.
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    const QSize size = projectSize();
    auto* scene = new QGraphicsScene(this);
    scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    scene->setSceneRect(0, 0, size.width(), size.height());
    setScene(scene);
    m_item = new PreviewItem(this, size);
    m_item->setZValue(1.0);
    scene->addItem(m_item);
    // Comes after the item is created, because fitInWindow() uses m_item as soon as a scene is
    // set.
    fitInWindow();

    QColor background = DarkUX::instance() ? DarkUX::instance()->palette().color(QPalette::Current, QPalette::Window)
                                           : QColor(60, 60, 60);
    // Darkens each channel by 10 and stops at 0: the fallback of 60 becomes 50.
    background = QColor(qMax(0, background.red() - 10), qMax(0, background.green() - 10),
                        qMax(0, background.blue() - 10), 255);
    setBackgroundBrush(QBrush(background, Qt::SolidPattern));
    // Registered last: from here on the engine may call mixingFinished() from its own thread, so
    // the scene and the item have to exist.
    if (engine)
        engine->addVideoRender(this);
}

// Unregisters before the members are destroyed, so that the engine holds no pointer to a view that
// is going away.
PreviewWidget::~PreviewWidget()
{
    if (KinetEngine* engine = KinetEngine::instance())
        engine->removeVideoRender(this);
}

namespace {
// The slot's source and its texture are swapped and deleted under the engine's canvas-change
// mutex: every read of them here holds it.
QMutex* canvasMutex()
{
    KinetEngine* engine = KinetEngine::instance();
    // A QMutexLocker given null locks nothing, so the callers need no separate path for running
    // without an engine.
    return engine ? engine->canvasChangeMutex() : nullptr;
}
} // namespace

MediaGroup* PreviewWidget::group() const
{
    MediaManager* inputs = MediaManager::instance();
    return inputs ? inputs->itemOfType(m_layoutType, m_layoutIndex) : nullptr;
}

// Reads the slot's media without taking the mutex, unlike the other methods, since the caller
// already holds it. MixFromSource is left out when the slot's media is the engine's output delay
// itself.
unsigned PreviewWidget::pictures() const
{
    if (!m_shown.load(std::memory_order_relaxed))
        return 0; // a hidden preview draws nothing
    MediaGroup* slot = group();
    KinetEngine* engine = KinetEngine::instance();
    const bool delay = slot && engine && slot->media() && slot->media() == static_cast<Media*>(engine->outputDelay());
    // Repainted after every engine frame: every picture of the slot is taken (EveryFrame).
    return delay ? SourcePictures | EveryFrame : SourcePictures | MixFromSource | EveryFrame;
}

void PreviewWidget::initLayout(int layoutType, int layoutIndex)
{
    // Has to run before the numbers change, because leaveSource() finds the old slot through them.
    // Choosing the same slot again leaves its focus alone.
    if (layoutType != m_layoutType || layoutIndex != m_layoutIndex)
        leaveSource();
    m_layoutType = layoutType;
    m_layoutIndex = layoutIndex;
    MediaGroup* slot = group();
    bool textured = false;
    {
        QMutexLocker lock(canvasMutex());
        textured = slot && slot->texture();
    }
    // The item is given a slot only if that slot has a texture; otherwise it is cleared.
    m_item->setMedia(textured ? slot : nullptr);
}

// The PTZ pad and the crop tracker exclude each other, so a drag on the picture serves one of them
// at a time.
void PreviewWidget::setEnablePtz(bool enable)
{
    m_ptz.setVisible(enable);
    m_item->setTrackerEnabled(!enable);
    m_item->update();
    viewport()->update();
}

void PreviewWidget::fitInWindow()
{
    if (!scene())
        return;
    const QRectF r = scene()->sceneRect();
    // Leaves a margin of a twentieth of the height on all sides: a scene of 1920 x 1080 gets 54,
    // so 2028 x 1188 is fitted into the view.
    const double m = r.height() / 20.0;
    fitInView(r.adjusted(-m, -m, m, m), Qt::KeepAspectRatio);
    centerOn(r.center());
    // Follows the new zoom, so the tracker is updated against the final view transform.
    m_item->updateTracker();
}

// Gives the item the slot's turn and mirroring about the centre of the scene. It does nothing
// until the slot has a texture, which also guarantees that slot is not null further down.
void PreviewWidget::updateTransform()
{
    MediaGroup* slot = group();
    QSize textureSize;
    {
        QMutexLocker lock(canvasMutex());
        GLTexture* texture = slot ? slot->texture() : nullptr;
        if (texture && texture->textureFbo())
            textureSize = texture->rect().size();
    }
    if (!textureSize.isValid() || !scene())
        return;
    const QRect sceneRect = scene()->sceneRect().toRect();
    const QRect fit = Utility::calculateDimensions(sceneRect, textureSize);
    const int turns = slot->rotate();
    double s = 1.0;
    // A quarter turn swaps width and height, so the picture is shrunk to fit again: 1920 x 1080
    // gives 1080 / 1920 = 0.5625, and the turned picture is 607.5 wide and 1080 high.
    if ((turns == 1 || turns == 3) && fit.width() > 0 && fit.height() > 0)
        s = double(qMin(fit.width(), fit.height())) / qMax(fit.width(), fit.height());
    const double w = sceneRect.width(), h = sceneRect.height();
    QTransform t;
    // QTransform applies these to a point in reverse order: centre to the origin, turn, scale or
    // mirror, then back. The mirroring therefore comes after the turn and is left to right on the
    // screen.
    t.translate(w / 2, h / 2);
    t.scale(slot->flip() ? -s : s, s);
    t.rotate(turns * 90.0);
    t.translate(-w / 2, -h / 2);
    m_item->setTransform(t, false);
}

void PreviewWidget::mixingFinished()
{
    if (!m_shown.load(std::memory_order_relaxed))
        return;
    // One repaint waits at a time: a slow interface thread is not flooded with draws.
    if (m_drawPending.exchange(true))
        return;
    m_queued.fetch_add(1, std::memory_order_relaxed);
    QMetaObject::invokeMethod(this, "draw", Qt::QueuedConnection);
}

void PreviewWidget::draw()
{
    // Cleared before the work starts, so a frame that finishes during this call can queue another
    // repaint instead of being lost.
    m_drawPending.store(false);
    if (!scene())
        return;
    MediaGroup* slot = group();
    QSize size;
    {
        QMutexLocker lock(canvasMutex());
        GLTexture* texture = slot ? slot->texture() : nullptr;
        if (texture && texture->textureFbo())
            size = texture->textureFbo()->size();
    }
    // Without a texture the scene takes the project's output size, so an empty slot keeps a frame
    // of that shape.
    if (!size.isValid()) {
        ProjectManager* project = ProjectManager::instance();
        size = project ? QSize(project->projectPreset()->videoOutput()->width,
                               project->projectPreset()->videoOutput()->height)
                       : projectSize();
    }
    const QRectF r = scene()->sceneRect();
    // Only a changed size refits the view. A source going from 1920 x 1080 to 1280 x 720 gets a
    // new scene rectangle, zoom and item transform in that order, since the later steps read the
    // scene rectangle.
    if (qRound(r.width()) != size.width() || qRound(r.height()) != size.height()) {
        scene()->setSceneRect(0, 0, size.width(), size.height());
        fitInWindow();
        updateTransform();
    }
    m_item->update();
}

Qt::CursorShape PreviewWidget::cursorCheck(const QPoint& point) const
{
    MediaGroup* slot = group();
    bool textured = false;
    {
        QMutexLocker lock(canvasMutex());
        GLTexture* texture = slot ? slot->texture() : nullptr;
        textured = texture && texture->textureFbo();
    }
    if (!textured)
        return Qt::ArrowCursor;
    // Mapping through the item undoes its turn and mirroring, so the handle is found in the item's
    // own coordinates. A negative result means that no handle is there.
    const int handle = m_item->containsTracker(m_item->mapFromScene(mapToScene(point)));
    if (handle < 0)
        return Qt::ArrowCursor;
    const int turns = slot->rotate();
    const bool mirrored = slot->flip();
    const bool even = turns == 0 || turns == 2;
    if (turns < 0 || turns > 3)
        return Qt::ArrowCursor;
    // Handles four apart share a cursor. A quarter turn swaps the two diagonals and so does
    // mirroring, while both together cancel out: handle 0 has the F diagonal upright, the B
    // diagonal after one turn, and the F diagonal again if also mirrored. Side handles change only
    // with the turn.
    switch (handle % 4) {
    case 0:
        return (even != mirrored) ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    case 1:
        return even ? Qt::SizeVerCursor : Qt::SizeHorCursor;
    case 2:
        return (even != mirrored) ? Qt::SizeBDiagCursor : Qt::SizeFDiagCursor;
    default:
        return even ? Qt::SizeHorCursor : Qt::SizeVerCursor;
    }
}

// Builds a new event with the position the slot expects: screen coordinates if global is set,
// otherwise those of the item, with turn and mirroring undone. The slot gets this copy, so
// accepting or ignoring it does not change the original event.
void PreviewWidget::handOn(QMouseEvent* event, bool global, void (MediaGroup::*call)(QMouseEvent*))
{
    MediaGroup* slot = group();
    if (!slot)
        return;
    QPointF at = global ? QPointF(mapToGlobal(event->pos())) : m_item->mapFromScene(mapToScene(event->pos()));
    if (slot->media())
        at = QPointF(std::round(at.x()), std::round(at.y()));
    QMouseEvent handed(event->type(), at, event->button(), event->buttons(), event->modifiers());
    (slot->*call)(&handed);
}

void PreviewWidget::leaveSource()
{
    // As a page in a browser window the operator leaves: it loses the focus, and a drop-down
    // list opened by a click here closes, in the program's picture too.
    if (MediaGroup* slot = group()) {
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        slot->focusOutEvent(&out);
    }
}

// The PTZ pad sees the event first, then the view with its crop tracker, and the slot last. The
// right button is reported in screen coordinates, as on release.
void PreviewWidget::mousePressEvent(QMouseEvent* event)
{
    m_ptz.mousePressEvent(event);
    QGraphicsView::mousePressEvent(event);
    handOn(event, event->button() == Qt::RightButton, &MediaGroup::mousePressEvent);
    viewport()->setCursor(cursorCheck(event->pos()));
    m_mousePressed = true;
}

void PreviewWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_ptz.mouseReleaseEvent(event);
    QGraphicsView::mouseReleaseEvent(event);
    handOn(event, event->button() == Qt::RightButton, &MediaGroup::mouseReleaseEvent);
    viewport()->setCursor(Qt::ArrowCursor);
    m_mousePressed = false;
}

void PreviewWidget::mouseMoveEvent(QMouseEvent* event)
{
    m_ptz.mouseMoveEvent(event);
    QGraphicsView::mouseMoveEvent(event);
    // The cursor is chosen anew only while no button is held, so the shape picked at the press
    // lasts through a drag.
    if (m_item->isVisible() && event->buttons() == Qt::NoButton)
        viewport()->setCursor(cursorCheck(event->pos()));
    handOn(event, false, &MediaGroup::mouseMoveEvent);
}

void PreviewWidget::wheelEvent(QWheelEvent* event)
{
    QGraphicsView::wheelEvent(event);
    if (MediaGroup* slot = group())
        slot->wheelEvent(event);
}

void PreviewWidget::keyPressEvent(QKeyEvent* event)
{
    QGraphicsView::keyPressEvent(event);
    if (MediaGroup* slot = group())
        slot->keyPressEvent(event);
}

// The view is fitted first, so the PTZ pad and the tracker handle the resize with the new zoom in
// place.
void PreviewWidget::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    fitInWindow();
    m_ptz.resizeEvent(event);
    m_item->resizeEvent(event);
}

void PreviewWidget::showEvent(QShowEvent* event)
{
    QGraphicsView::showEvent(event);
    m_shown.store(true);
}

void PreviewWidget::hideEvent(QHideEvent* event)
{
    // Cleared first, so that engine frames stop queuing repaints before the source loses its
    // focus.
    m_shown.store(false);
    leaveSource();
    QGraphicsView::hideEvent(event);
}

void PreviewWidget::drawBackground(QPainter* painter, const QRectF& rect)
{
    // The base class paints the background brush; the checkerboard then covers the scene's area,
    // leaving the brush visible in the margin.
    QGraphicsView::drawBackground(painter, rect);
    if (Checkerboard::preference() != Checkerboard::CheckerboardBackground || !scene())
        return;
    m_lastScale = transform().m11();
    // The checkerboard is kept as an image at the view's zoom; only a new zoom remakes it.
    Checkerboard::draw(*painter, m_checkerboard, scene()->sceneRect().toRect());
}

// Runs after the items are painted, which puts the PTZ pad on top of the picture and the tracker.
void PreviewWidget::drawForeground(QPainter* painter, const QRectF&)
{
    m_ptz.draw(painter);
}
