/*
 * Draws the track pane: object bars, keyframe diamonds, drop marks, the header with its ruler, and
 * the playhead. Each paint rebuilds the rows from the scene, so the row rectangles describe the
 * last layout. getFrameX() and getFrameNumber() tie pixels to frames through the first visible
 * frame and the pixels per frame, a scale the ruler reads from the converter. Scroll and zoom
 * changes store the new value and ask for a repaint, while scrubTo() clamps a frame and passes it
 * on to the timeline.
 */
#include "app/studio/timeline/TimeLineTrack.h"

#include "app/studio/timeline/TimeLineRows.h"
#include "libkinetstudio/canvas/DrawUtils.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/keyframe/BaseKeyframeEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libwidgets/widgets/WidgetPalette.h"

#include <QAction>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {
const QColor kAccent(108, 161, 207);
constexpr int kTimeAxisMargin = 20;

QAction* playAction()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    return library && library->actions ? library->actions->actionPlay : nullptr;
}
} // namespace

TimeLineTrack::TimeLineTrack(QWidget* parent)
    : QWidget(parent), DragDrop(KStudio::HandlerTimeLineTrack), m_ruler(this, &m_converter)
{
    setFocusPolicy(Qt::WheelFocus);
    setAcceptDrops(true);
    // The ruler's resize cursor depends on moves that arrive with no button held, which Qt sends
    // only with tracking on.
    setMouseTracking(true);
    m_converter.setZoom(m_pixelsPerFrame);
}

QList<KStudio::BaseLayer*> TimeLineTrack::trackLayers() const
{
    QList<KStudio::BaseLayer*> layers;
    for (const DrawTrack& row : m_tracks)
        layers.append(row.layer);
    return layers;
}

int TimeLineTrack::getFrameX(int frame) const
{
    // Rounds to the nearest pixel behind the 20-pixel margin: with 4 pixels per frame and first
    // frame 10, frame 12 gives 8 + 20.5, cut to 28.
    return int((frame - m_firstFrame) * m_pixelsPerFrame + 0.5 + kTimeAxisMargin);
}

int TimeLineTrack::getFrameNumber(int x) const
{
    // Inverse of getFrameX(): adding half a frame makes the nearest frame win. At 4 pixels per
    // frame from frame 10, x 26 to 29 give frame 12 and 30 gives 13. A point far enough left can
    // give a negative number, so the result needs clamping.
    return int((x - kTimeAxisMargin + m_pixelsPerFrame * 0.5) / m_pixelsPerFrame + m_firstFrame);
}

QRect TimeLineTrack::getKeyframeRect(int frame, int rowTop) const
{
    const int x = getFrameX(frame);
    const int h = m_keyframeSize / 2;
    const int y = rowTop + m_rowHeight / 2;
    return QRect(QPoint(x - h, y - h), QPoint(x + h, y + h));
}

void TimeLineTrack::initDrawTracks()
{
    m_tracks.clear();
    if (!m_timeline)
        return;
    const QList<TimeLineRows::Row> rows = TimeLineRows::build(m_timeline->sceneRoot(), m_showProperties);
    const int w = width();
    for (int i = 0; i < rows.size(); ++i) {
        const TimeLineRows::Row& row = rows.at(i);
        const int t = m_rowHeight * i + m_headerHeight - m_scrollOffset;
        DrawTrack track;
        track.kind = row.kind;
        track.channel = row.channel;
        track.layer = row.layer;
        // QRect's corners are inclusive, so rows tile without gaps: at height 20 with a 25-pixel
        // header and no scroll, row 0 covers y 24 to 43 and row 1 starts at 44.
        track.rowRect = QRect(QPoint(0, t - 1), QPoint(w - 2, t + m_rowHeight - 2));
        track.barRect = QRect(QPoint(getFrameX(row.layer->startFrame()), t - 1),
                              QPoint(getFrameX(row.layer->endFrame() + 1) - 1, t + m_rowHeight - 2));
        m_tracks.append(track);
    }
}

void TimeLineTrack::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawContent(painter);
    if (m_firstFrame <= m_status.currentFrame) {
        const double x0 = getFrameX(m_status.currentFrame) - 5.0;
        const double y0 = (m_headerHeight / 2 - 2) - 5.0;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kAccent);
        const QPointF triangle[3] = {{x0, y0}, {x0 + 11, y0}, {x0 + 5.5, y0 + 11}};
        painter.drawPolygon(triangle, 3);
        painter.setRenderHint(QPainter::Antialiasing, false);
        QColor line = kAccent;
        line.setAlpha(128);
        painter.setPen(line);
        // The line meets the triangle's tip: x0 + 5.5 is getFrameX() + 0.5, which truncates back
        // to the frame's own x.
        const int x = int(x0 + 5.5);
        painter.drawLine(x, int(y0 + 11), x, height());
    }
    if (m_rubberBand) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setBrush(QColor(108, 161, 207, 64));
        painter.setPen(QColor(108, 161, 207, 200));
        painter.drawRect(m_rubberRect.normalized());
    }
}

void TimeLineTrack::drawContent(QPainter& painter)
{
    const QColor base = WidgetPalette::window();
    painter.fillRect(QRect(QPoint(1, 0), QPoint(width() - 2, height() - 1)), WidgetPalette::shade(base, -10));
    initDrawTracks();
    for (const DrawTrack& row : m_tracks)
        paintTracks(painter, row);
    // Drop marks can reach outside their own row, so they wait until all bars are drawn, and the
    // header follows because scrolled rows can lie beneath it. Channel rows share their object's
    // pointer and are left out, or the mark would appear on them too.
    for (const DrawTrack& row : m_tracks)
        if (row.kind == TimeLineRows::ObjectRow)
            paintDragDrop(painter, row);
    QLinearGradient gradient(QPointF(0, -1), QPointF(0, m_headerHeight - 1));
    gradient.setColorAt(0, WidgetPalette::shade(base, 10));
    gradient.setColorAt(1, WidgetPalette::shade(base, -7));
    painter.setBrush(gradient);
    painter.setPen(Qt::black);
    painter.drawRect(QRect(QPoint(0, -1), QPoint(width() - 1, m_headerHeight - 3)));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(WidgetPalette::shade(base, 23));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(2, 0, width() - 3, 0);
    m_ruler.paint(painter, QRectF(0, -1, width(), m_headerHeight - 1));
}

void TimeLineTrack::paintTracks(QPainter& painter, const DrawTrack& row)
{
    painter.setBrush(QBrush(Qt::gray, Qt::SolidPattern));
    painter.setPen(QPen(QColor(100, 100, 100), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawRect(row.barRect);
    if (row.kind == TimeLineRows::ObjectRow && row.layer->isSelected()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::lightGray);
        painter.drawRect(QRect(QPoint(row.barRect.left(), row.barRect.top() + 1), row.barRect.bottomRight()));
    }
    const int rowTop = row.rowRect.top() + 1;
    // With channel rows on, an expanded object's keys show on those rows and its own row stays
    // bare; a collapsed object has none, so its row collects the keys of all channels.
    if (m_showProperties) {
        if (row.kind == TimeLineRows::PropertyRow)
            paintKeyframes(painter, row.layer, rowTop, row.channel);
        else if (row.layer->isCollapsed())
            paintKeyframes(painter, row.layer, rowTop, TimeLineRows::AllChannels);
    } else {
        paintKeyframes(painter, row.layer, rowTop, TimeLineRows::AllChannels);
    }
}

void TimeLineTrack::paintKeyframes(QPainter& painter, KStudio::BaseLayer* object, int rowTop, int channel)
{
    auto* editor = dynamic_cast<KStudio::BaseEditor*>(object);
    if (!editor)
        return;
    const QList<KStudio::BaseLayer*> keys = editor->keyframes(channel, false);
    const int h = m_keyframeSize / 2;
    const int y = rowTop + m_rowHeight / 2;
    const auto diamond = [&](int frame) {
        const int x = getFrameX(frame);
        painter.drawPolygon(KStudio::DrawUtils::diamondFromRect(QRectF(x - h, y - h, 2 * h + 1, 2 * h + 1)),
                            Qt::OddEvenFill);
    };
    painter.setPen(Qt::black);
    painter.setBrush(Qt::yellow);
    for (KStudio::BaseLayer* key : keys)
        if (!key->isSelected())
            if (auto* frame = dynamic_cast<KStudio::BaseKeyframeEditor*>(key))
                diamond(frame->keyframe());
    for (KStudio::BaseLayer* key : keys) {
        auto* frame = dynamic_cast<KStudio::BaseKeyframeEditor*>(key);
        if (!frame || !key->isSelected())
            continue;
        // A selected key is drawn twice: at its own frame, yellow when copying and hollow
        // otherwise, and in red at the shifted frame. A key at 12 with a delta of 5 shows red at
        // 17; with a delta of 0 the red covers the first diamond.
        painter.setBrush(m_copyKeys ? QBrush(Qt::yellow) : QBrush(Qt::NoBrush));
        diamond(frame->keyframe());
        painter.setBrush(Qt::red);
        diamond(frame->keyframe() + m_keyDelta);
    }
}

void TimeLineTrack::paintDragDrop(QPainter& painter, const DrawTrack& row)
{
    if (!m_dragOver || row.layer != m_dropTarget || !m_timeline || !m_timeline->sceneRoot())
        return;
    const QList<KStudio::BaseLayer*> children = m_timeline->sceneRoot()->children(KStudio::AnimationAll);
    // The mark starts where the scene's first object starts, as an object dragged from a panel is
    // taken from the front of that list; its length is the target bar's.
    const int x = children.isEmpty() ? getFrameX(0) : getFrameX(children.first()->startFrame());
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::white);
    painter.setBrush(Qt::blue);
    const QRect& bar = row.barRect;
    switch (m_dropPosition) {
    case DropAbove:
        painter.drawRect(QRect(QPoint(x, bar.top()), QPoint(x - 1 + bar.right() - bar.left(), bar.top() + 2)));
        break;
    case DropBelow:
        painter.drawRect(QRect(QPoint(x, bar.bottom() + 1), QPoint(x - 1 + bar.right() - bar.left(), bar.bottom() + 3)));
        break;
    case DropInto:
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(QPoint(row.rowRect.left() + x, row.rowRect.top()),
                               QPoint(row.rowRect.right() + x, row.rowRect.bottom())));
        break;
    default:
        break;
    }
}

QRect TimeLineTrack::playheadStrip(int frame) const
{
    const int x = getFrameX(frame);
    const int h = m_keyframeSize / 2;
    return QRect(QPoint(x - h, m_rowHeight / 2 - h), QPoint(x + h, m_rowHeight / 2 - h + height() - 1));
}

void TimeLineTrack::updateFrame(int frame)
{
    update(playheadStrip(frame));
}

void TimeLineTrack::scrubTo(int frame, bool flag)
{
    int f = qMax(frame, 0);
    if (f >= m_status.duration)
        f = m_status.duration - 1;
    // The old strip has to be invalidated before currentFrame changes, or the former playhead
    // would stay on screen.
    updateFrame(m_status.currentFrame);
    updateFrame(f);
    m_status.currentFrame = f;
    if (m_timeline)
        m_timeline->scrubTo(f, flag);
}

void TimeLineTrack::slotScrubTo(int frame, bool flag)
{
    scrubTo(frame, flag);
}

void TimeLineTrack::playNextFrame()
{
    // The end frame is played too: in zone 10 to 19, frame 18 steps to 19 and 19 returns to 10. A
    // playhead outside the zone also jumps to its start, and the global time advances only on a
    // step inside the zone.
    if (m_status.zoneStart <= m_status.currentFrame && m_status.currentFrame < m_status.zoneEnd) {
        scrubTo(m_status.currentFrame + 1, false);
        if (KStudio::SceneEditor* scene = m_timeline ? m_timeline->sceneRoot() : nullptr)
            scene->setGlobalTime(scene->globalTime() + 0.1);
    } else {
        scrubTo(m_status.zoneStart, false);
    }
}

void TimeLineTrack::updatePixelsPerFrame(int w)
{
    // The 40 pixels are the 20-pixel margin on both sides. A width of 840 and 200 frames give 4
    // pixels per frame at zoom 1 and 8 at zoom 0.5, so a smaller zoom enlarges. With no frames or
    // a zoom of 0 the former scale stays, which avoids a division by zero.
    if (m_status.duration > 0 && m_zoom > 0)
        m_pixelsPerFrame = double(w - 40) / m_status.duration / m_zoom;
}

void TimeLineTrack::durationChanged(int frames)
{
    if (frames != m_status.duration)
        m_ruler.updateCache(TimeLineRuler::MeasurementsCache | TimeLineRuler::ZoneCache);
    m_status.duration = frames;
    // Any narrower zone is given up for the whole range, whose last frame is frames - 1.
    m_status.zoneStart = 0;
    m_status.zoneEnd = frames - 1;
    updatePixelsPerFrame(width());
}

void TimeLineTrack::zoneChanged(int start, int end)
{
    m_status.zoneStart = start;
    m_status.zoneEnd = end;
    m_ruler.updateCache(TimeLineRuler::ZoneCache);
    update();
}

void TimeLineTrack::hScrollChange(int frame)
{
    // The scroll value counts frames, while the ruler's offset is in pixels.
    m_ruler.setOffset(int(frame * m_pixelsPerFrame));
    m_firstFrame = frame;
    update();
}

void TimeLineTrack::vScrollChange(int pixels)
{
    m_scrollOffset = pixels;
    update();
}

void TimeLineTrack::scaleChanged(double zoom)
{
    if (!(zoom == m_zoom))
        m_ruler.updateCache(TimeLineRuler::MeasurementsCache | TimeLineRuler::ZoneCache);
    m_zoom = zoom;
    // The scale is computed from the zoom just stored and then handed to the converter, which
    // spaces the ruler's ticks; in another order the ticks would follow the old scale.
    updatePixelsPerFrame(width());
    m_converter.setZoom(m_pixelsPerFrame);
    update();
}

void TimeLineTrack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The ruler needs no cache call here, as its next paint sees a new width in setRect() and
    // marks both pixmaps stale.
    updatePixelsPerFrame(width());
    m_converter.setZoom(m_pixelsPerFrame);
}

void TimeLineTrack::layerHeight(int n)
{
    m_rowHeight = 2 * n + 20;
    m_keyframeSize = m_rowHeight / 2;
    update();
}

void TimeLineTrack::showProperty(bool on)
{
    m_showProperties = on;
    update();
}

void TimeLineTrack::timecodeChanged(int format)
{
    m_ruler.timecodeChanged(format);
    update();
}

void TimeLineTrack::setPlayChecked(bool on)
{
    if (QAction* play = playAction())
        play->setChecked(on);
}

void TimeLineTrack::pausePlay()
{
    QAction* play = playAction();
    // The state is read before the action is switched off, or it would be lost; a missing action
    // counts as not playing.
    m_playWasOn = play && play->isChecked();
    setPlayChecked(false);
}
