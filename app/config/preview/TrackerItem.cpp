/*
 * Keeps a crop rectangle in item coordinates and lets the mouse reshape it. load() turns the
 * slot's picture size and margins into m_sourceRect and m_cropRect, a drag changes m_cropRect, and
 * writeBack() turns it into margins again. updateTracker() rebuilds the handles and the shaded
 * path that paint() uses, so it has to follow every change of the crop. m_dragMode ties press,
 * move and release together: 0 to 7 is a handle, 100 moves the whole crop and -1 is idle.
 */
#include "app/config/preview/TrackerItem.h"

#include "app/inputs/NotifycationManager.h"
#include "app/config/preview/PreviewWidget.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMutexLocker>
#include <QPainter>

namespace {

// Gives the largest size with the same shape that fits into w x h: 1920 x 1080 fitted into 160 x
// 100 becomes 160 x 90.
QSize fitted(const QSize& size, int w, int h)
{
    return size.scaled(QSize(w, h), Qt::KeepAspectRatio);
}

} // namespace

TrackerItem::TrackerItem(PreviewWidget* preview, const QSize& size) : m_preview(preview), m_defaultSize(size)
{
    setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIsFocusable |
             QGraphicsItem::ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
    // Until a slot is loaded, the crop covers the whole default size, so nothing is shaded.
    m_sourceRect = m_cropRect = QRectF(QPointF(0, 0), QSizeF(size));
    m_minimumSize = fitted(size, 100, 100);
    m_aspect = m_minimumSize.height() > 0 ? double(m_minimumSize.width()) / m_minimumSize.height() : 1.0;
    if (NotifycationManager* notify = NotifycationManager::instance())
        connect(notify, &NotifycationManager::notifycation, this, &TrackerItem::mediaChanged);
}

TrackerItem::~TrackerItem() = default;

MediaGroup* TrackerItem::group() const
{
    MediaManager* inputs = MediaManager::instance();
    return inputs && m_preview ? inputs->itemOfType(m_preview->layoutType(), m_preview->layoutIndex()) : nullptr;
}

// Expects a non-null group. QRect::right() and bottom() lie one less than left + width and top +
// height, hence the + 1 terms. The crop QRect holds four margins, not edges: a 1920 wide picture
// at 0 with margins 100 left and 200 right gives x = 100 and width 1919 - 100 - 200 + 1 = 1620.
void TrackerItem::load(MediaGroup* group)
{
    const QRect b = group->boundingRect();
    const QRect m = group->crop();
    m_sourceRect = QRectF(b.left(), b.top(), b.right() - b.left() + 1, b.bottom() - b.top() + 1);
    m_cropRect = QRectF(b.left() + m.left(), b.top() + m.top(), b.right() - (b.left() + m.left()) - m.right() + 1,
                        b.bottom() - b.top() - m.top() - m.bottom() + 1);
    m_minimumSize = fitted(b.size(), 160, 100);
    m_aspect = m_minimumSize.height() > 0 ? double(m_minimumSize.width()) / m_minimumSize.height() : 1.0;
    updateTracker();
}

// A null group or one without media leaves the previous rectangles in place and only refreshes the
// handles.
void TrackerItem::setMedia(MediaGroup* group)
{
    if (group && group->media())
        load(group);
    updateTracker();
}

// Notifications for other slots are ignored. A null media passes that filter and, like a slot
// without a preset, resets the tracker to the default size with no crop.
void TrackerItem::mediaChanged(int, MediaGroup* media)
{
    if (media && m_preview &&
        (media->layoutType() != m_preview->layoutType() || media->layoutIndex() != m_preview->layoutIndex()))
        return;
    if (media && media->mediaPreset()) {
        load(media);
        return;
    }
    m_sourceRect = m_cropRect = QRectF(QPointF(0, 0), QSizeF(m_defaultSize));
    m_minimumSize = fitted(m_defaultSize, 160, 100);
    m_aspect = m_minimumSize.height() > 0 ? double(m_minimumSize.width()) / m_minimumSize.height() : 1.0;
    updateTracker();
}

// Horizontal scale of the scene's first view. It never returns 0, because callers divide by it.
double TrackerItem::viewScale() const
{
    QGraphicsScene* s = scene();
    if (!s || s->views().isEmpty())
        return 1.0;
    const double m = s->views().first()->transform().m11();
    return m != 0.0 ? m : 1.0;
}

void TrackerItem::updateTracker()
{
    prepareGeometryChange();
    // The handle size is in screen pixels and is converted to item units here: at scale 0.5, 8
    // pixels become 16 units, so the grab area looks equally large at any zoom.
    const double e = m_handleSize / viewScale();
    const QRectF& c = m_cropRect;
    // The order, clockwise from the top left, has to match the drag cases in mouseMoveEvent().
    const QPointF anchors[8] = {{c.x(), c.y()},
                                {c.x() + c.width() / 2, c.y()},
                                {c.x() + c.width(), c.y()},
                                {c.x() + c.width(), c.y() + c.height() / 2},
                                {c.x() + c.width(), c.y() + c.height()},
                                {c.x() + c.width() / 2, c.y() + c.height()},
                                {c.x(), c.y() + c.height()},
                                {c.x(), c.y() + c.height() / 2}};
    for (int i = 0; i < 8; ++i)
        m_handles[i] = QRectF(anchors[i].x() - e / 2, anchors[i].y() - e / 2, e, e);
    makeCropPath();
    update();
}

void TrackerItem::resizeEvent(QResizeEvent*)
{
    updateTracker();
}

int TrackerItem::containsTracker(const QPointF& p) const
{
    if (!m_enabled)
        return -1;
    for (int i = 0; i < 8; ++i)
        if (m_handles[i].contains(p))
            return i;
    return -1;
}

// Half of a handle sticks out when the crop touches the picture's edge, so the area is widened to
// leave room for it.
QRectF TrackerItem::boundingRect() const
{
    const QRectF r = scene() ? scene()->sceneRect() : m_sourceRect;
    const double d = int(m_handleSize / viewScale());
    return r.adjusted(-d, -d, d, d);
}

void TrackerItem::makeCropPath()
{
    QPainterPath source;
    source.addRect(m_sourceRect);
    QPainterPath crop;
    crop.addRect(m_cropRect);
    m_cropPath = source.subtracted(crop);
}

void TrackerItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_enabled)
        return;
    QGraphicsItem::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF p = event->pos();
    // Handles are tested before the interior because they overlap the crop; a press on the inner
    // part of a corner handle must resize, not move.
    for (int i = 0; i < 8; ++i)
        if (m_handles[i].contains(p)) {
            m_dragMode = i;
            m_pressed = true;
            return;
        }
    if (m_pressed)
        return;
    if (m_cropRect.contains(p)) {
        m_dragMode = 100;
        m_pressed = true;
        m_lastDrag = p;
    }
}

// The base handler is not called, so dragging changes only the crop rectangle and the item itself
// stays where it is.
void TrackerItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_enabled || !m_pressed)
        return;
    const QPointF p = event->pos();
    double x = m_cropRect.x(), y = m_cropRect.y(), w = m_cropRect.width(), h = m_cropRect.height();
    const double oldX = x, oldY = y;
    const double sx = m_sourceRect.x(), sy = m_sourceRect.y(), sw = m_sourceRect.width(), sh = m_sourceRect.height();
    // Each handle moves its own sides and leaves the opposite ones in place. With x = 100 and w =
    // 400, dragging handle 0 to x = 150 gives w = 350, so the right edge stays at 500.
    switch (m_dragMode) {
    case 0: x = p.x(); y = p.y(); w -= x - oldX; h -= y - oldY; break;
    case 1: y = p.y(); h -= y - oldY; break;
    case 2: y = p.y(); w = p.x() - x; h -= y - oldY; break;
    case 3: w = p.x() - x; break;
    case 4: w = p.x() - x; h = p.y() - y; break;
    case 5: h = p.y() - y; break;
    case 6: x = p.x(); w -= x - oldX; h = p.y() - y; break;
    case 7: x = p.x(); w -= x - oldX; break;
    case 100: x += p.x() - m_lastDrag.x(); y += p.y() - m_lastDrag.y(); m_lastDrag = p; break;
    default: return;
    }
    // Shift alone frees the shape; anything else keeps it.
    if (event->modifiers() != Qt::ShiftModifier && sw > 0 && sh > 0) {
        // Only the corners are corrected. The top ones derive the width from the height (h = 450
        // in a 16:9 picture gives w = 800), the bottom ones derive the height from the width.
        // Handle 0 also recomputes x, so that its right edge stays put.
        if (m_dragMode == 0) {
            const double right = x + w;
            w = int(h / (sh / sw));
            x = right - w;
        } else if (m_dragMode == 2) {
            w = h / (sh / sw);
        } else if (m_dragMode == 4 || m_dragMode == 6) {
            h = w / m_aspect;
        }
    }
    // A move is pushed back inside the picture with its size unchanged, whereas a resize is cut
    // off at the border: x = -20 with w = 300 becomes x = 0 with w = 280.
    if (m_dragMode == 100) {
        x = qMax(x, sx);
        y = qMax(y, sy);
        if (x + w > sx + sw)
            x = sx + sw - w;
        if (y + h > sy + sh)
            y = sy + sh - h;
    } else {
        if (x < sx) {
            w -= sx - x;
            x = sx;
        }
        if (y < sy) {
            h -= sy - y;
            y = sy;
        }
        if (x + w > sx + sw)
            w = sx + sw - x;
        if (y + h > sy + sh)
            h = sy + sh - y;
        // The minimum also catches a handle dragged past the opposite side, where w is negative.
        // For handles on the left, x shifts back to hold the right edge: x = 500, w = 100 and a
        // minimum of 160 give x = 440, still ending at 600.
        if (w < m_minimumSize.width()) {
            if (m_dragMode == 0 || m_dragMode == 6 || m_dragMode == 7)
                x += w - m_minimumSize.width();
            w = m_minimumSize.width();
        }
        if (h < m_minimumSize.height()) {
            if (m_dragMode == 0 || m_dragMode == 1 || m_dragMode == 2)
                y += h - m_minimumSize.height();
            h = m_minimumSize.height();
        }
    }
    m_cropRect = QRectF(x, y, w, h);
    writeBack();
    updateTracker();
}

// The inverse of load(). A slot without a preset receives no margins, though the rectangle on
// screen still changes.
void TrackerItem::writeBack()
{
    MediaGroup* slot = group();
    if (!slot || !slot->mediaPreset())
        return;
    const QRect b = slot->boundingRect();
    const double sx = m_sourceRect.x(), sy = m_sourceRect.y(), sw = m_sourceRect.width(), sh = m_sourceRect.height();
    const QRectF& c = m_cropRect;
    QRect margins;
    // The QRect merely carries four margins, so its width and height mean nothing. In a 1920 wide
    // picture at 0, a crop with x = 100 and w = 1620 gives left 100 and right 1920 - 1720 = 200.
    margins.setCoords(int(c.x() - b.left()), int(c.y() - b.top()), int((sx + sw) - (c.x() + c.width())),
                      int((sy + sh) - (c.y() + c.height())));
    // Without an engine the locker gets a null mutex, which QMutexLocker accepts and ignores.
    KinetEngine* engine = KinetEngine::instance();
    // The frame loop reads the crop under this mutex for a whole frame.
    QMutexLocker lock(engine ? engine->canvasChangeMutex() : nullptr);
    slot->setCrop(margins);
}

void TrackerItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_enabled)
        return;
    QGraphicsItem::mouseReleaseEvent(event);
    m_dragMode = -1;
    m_pressed = false;
    // Repaints the handles, so the one that was dragged loses its red fill.
    updateTracker();
}

void TrackerItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    MediaGroup* slot = group();
    bool textured = false;
    {
        // The texture is checked under the mutex, but the lock ends with this block, so painting
        // does not hold up the frame loop.
        KinetEngine* engine = KinetEngine::instance();
        QMutexLocker lock(engine ? engine->canvasChangeMutex() : nullptr);
        textured = slot && slot->texture();
    }
    if (!m_enabled || !textured)
        return;
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->fillPath(m_cropPath, QColor(0, 0, 0, 128));
    QPen pen(QBrush(Qt::darkGray), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    // A cosmetic pen keeps its width on screen however far the view is zoomed.
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(m_cropRect);
    QTransform saved = painter->transform();
    // The handles are drawn without the view's scaling; drawTracker() uses the saved transform
    // only to find their centres.
    painter->resetTransform();
    drawTracker(painter, saved);
    painter->setTransform(saved);
}

void TrackerItem::drawTracker(QPainter* painter, QTransform& transform)
{
    QPen pen(QBrush(Qt::darkGray), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < 8; ++i) {
        const QPointF c = transform.map(m_handles[i].center());
        // A fixed 8 x 8 pixel square around the mapped centre, matching the grab area built in
        // updateTracker().
        const QRect r(int(c.x() - 4), int(c.y() - 4), 8, 8);
        const bool dragged = m_pressed && m_dragMode == i;
        painter->fillRect(r, dragged ? QColor(255, 0, 0, 200) : QColor(255, 255, 255, 200));
        painter->drawRect(r);
    }
}
