/*
 * Paints a frame scale and a play-zone bar through two cached pixmaps and turns mouse drags on the
 * bar into zone changes. Setters only mark a pixmap stale; paint() takes the new rectangle first,
 * then rebuilds what is stale and draws both. Tick positions come from the track's getFrameX(),
 * their spacing from the converter, so both must use one scale. Press picks the drag mode, moves
 * send the new zone to the timeline, and release clears the mode.
 */
#include "app/studio/timeline/TimeLineRuler.h"

#include "app/studio/timeline/TimeLine.h"
#include "app/studio/timeline/TimeLineTrack.h"
#include "libkinetstudio/canvas/view/ViewConverter.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {
constexpr int kZoneTop = 14;
constexpr int kZoneHeight = 9;
constexpr int kPressTop = 15;

int nearest(double v)
{
    return int(std::round(v));
}
} // namespace

TimeLineRuler::TimeLineRuler(TimeLineTrack* track, const KStudio::ViewConverter* converter)
    : m_converter(converter), m_track(track)
{
}

void TimeLineRuler::setRect(const QRectF& rect)
{
    // The tolerance of qFuzzyCompare is relative and shrinks to nothing when one value is zero;
    // adding 1 keeps a zero x from being judged changed by a tiny rounding difference.
    if (!(qFuzzyCompare(rect.x() + 1, m_rect.x() + 1) && qFuzzyCompare(rect.y() + 1, m_rect.y() + 1) &&
          qFuzzyCompare(rect.width() + 1, m_rect.width() + 1) && qFuzzyCompare(rect.height() + 1, m_rect.height() + 1)))
        m_measurementsStale = m_zoneStale = true;
    m_rect = rect;
}

void TimeLineRuler::setOffset(int pixels)
{
    if (pixels != m_offset)
        m_measurementsStale = m_zoneStale = true;
    m_offset = pixels;
}

void TimeLineRuler::timecodeChanged(int mode)
{
    if (mode != m_timecodeMode)
        m_measurementsStale = true;
    m_timecodeMode = mode;
}

void TimeLineRuler::updateCache(UpdateCacheTypes types)
{
    if (types & MeasurementsCache)
        m_measurementsStale = true;
    if (types & ZoneCache)
        m_zoneStale = true;
}

void TimeLineRuler::paint(QPainter& painter, const QRectF& rect)
{
    setRect(rect);
    m_rulerLength = rect.width();
    m_viewWidth = m_converter->documentToViewX(rect.width());
    drawMeasurements(painter);
    drawZone(painter);
}

QString TimeLineRuler::label(int frame) const
{
    return m_timecodeMode == 1 ? QString::number(frame) : m_timecode.getTimecodeFromFrames(frame);
}

void TimeLineRuler::drawMeasurements(QPainter& target)
{
    if (m_measurementsStale) {
        m_measurements = QPixmap(m_rect.size().toSize());
        m_measurements.fill(Qt::transparent);
        const auto toView = [this](double frames) { return m_converter->documentToViewX(frames); };
        const int p3 = nearest(toView(3));
        if (p3 >= 0 && !m_measurements.isNull()) {
            QPainter painter(&m_measurements);
            // A spacing that rounds to 0 counts as 1 pixel, otherwise k * h would stay 0 and the
            // loop below would not end.
            const int h = p3 == 0 ? 1 : p3;
            const QFont font(QStringLiteral("Arial"), 10);
            painter.setFont(font);
            const QFontMetrics metrics(font);
            int widest = 0;
            for (int k = 0; double(k) * h < m_viewWidth; ++k)
                widest = qMax(widest, metrics.horizontalAdvance(label(3 * k)));
            const int minimum = widest + 20;
            double step = 3;
            double fraction = 1.0 / 3.0;
            if (h < minimum) {
                // The step climbs 3, 5, 6, 10, 15 and then doubles until labels fit. The fraction
                // is picked from the step before the increase but belongs to the new one: 5 gets
                // 0.2, a minor tick per frame, and 6 gets a third, one per 2 frames. At 4 pixels
                // per frame and a minimum of 40, steps 3, 5 and 6 span only 12, 20 and 24 pixels,
                // so the loop stops at 10 with minor ticks every 2 frames. The 1e9 limit ends it
                // when the scale is close to zero.
                do {
                    fraction = step == 3 ? 0.2 : (step == 5 ? 0.33333 : 0.2);
                    if (step == 3)
                        step += 2;
                    else if (step == 5)
                        step += 1;
                    else if (step == 6)
                        step += 4;
                    else if (step == 10)
                        step += 5;
                    else
                        step += step;
                } while (nearest(toView(step)) < minimum && step < 1e9);
            }
            const double minor = fraction * step;
            int nextMajor = nearest(toView(step));
            int nextMinor = nearest(toView(minor));
            int j = 1;
            int k = 1;
            const double bottom = m_rect.y() + m_rect.height();
            const QColor text = QApplication::palette().color(QPalette::Text);
            const auto major = [&](int x, int frame) {
                painter.setPen(Qt::darkGray);
                painter.drawLine(QPointF(x, bottom - 1), QPointF(x, bottom - 8));
                painter.setPen(text);
                const QString t = label(frame);
                painter.drawText(QPointF(x - metrics.horizontalAdvance(t) / 2.0, bottom - 13), t);
            };
            // The walk starts at the first tick even when that lies left of the offset, because j
            // and k count ticks from the beginning. Ticks scrolled out of view land left of the
            // pixmap and are clipped.
            const int walkStart = qMin(m_offset, qMin(nextMajor, nextMinor));
            const int walkEnd = m_offset + nearest(m_rect.width()) - 1;
            for (int p = walkStart; p <= walkEnd; ++p) {
                if (p == 0) {
                    major(20 - walkStart, 0);
                } else if (p == nextMajor) {
                    const int frame = nearest(j * step);
                    major(m_track->getFrameX(frame), frame);
                    ++j;
                    nextMajor = nearest(toView(j * step));
                    // Where a major and a minor tick coincide the major one wins, so the minor
                    // counter moves on with it; with step 10 and minor 2 that is the fifth minor
                    // tick.
                    ++k;
                    nextMinor = nearest(toView(k * minor));
                } else if (p == nextMinor) {
                    const int frame = nearest(k * minor);
                    const int x = m_track->getFrameX(frame);
                    painter.setPen(Qt::darkGray);
                    painter.drawLine(QPointF(x, bottom - 1), QPointF(x, bottom - 3));
                    ++k;
                    nextMinor = nearest(toView(k * minor));
                }
                // Past both next ticks (they are too close to tell apart), move them on.
                while (nextMinor <= p && minor > 0 && nextMinor < walkEnd) {
                    ++k;
                    nextMinor = nearest(toView(k * minor));
                }
                while (nextMajor <= p && nextMajor < walkEnd && p > 0) {
                    ++j;
                    nextMajor = nearest(toView(j * step));
                }
            }
        }
        m_measurementsStale = false;
    }
    target.drawPixmap(0, 0, m_measurements);
}

void TimeLineRuler::drawZone(QPainter& target)
{
    if (m_zoneStale) {
        m_zone = QPixmap(m_rect.size().toSize());
        m_zone.fill(Qt::transparent);
        if (!m_zone.isNull()) {
            QPainter painter(&m_zone);
            const TimeLineTrack::TrackStatus& status = m_track->status();
            const int xs = m_track->getFrameX(status.zoneStart);
            // The end frame is part of the zone, so the bar reaches to the start of the frame
            // after it: zone 0 to 9 spans ten frames.
            const int xe = m_track->getFrameX(status.zoneEnd + 1);
            painter.setPen(Qt::gray);
            painter.setBrush(QColor(108, 161, 207, 64));
            painter.drawRect(QRect(xs, kZoneTop, xe - xs, kZoneHeight));
        }
        m_zoneStale = false;
    }
    target.drawPixmap(0, 0, m_zone);
}

QRect TimeLineRuler::startHandle() const
{
    return QRect(m_track->getFrameX(m_track->status().zoneStart) - 2, kZoneTop, 4, kZoneHeight);
}

QRect TimeLineRuler::endHandle() const
{
    return QRect(m_track->getFrameX(m_track->status().zoneEnd + 1) - 2, kZoneTop, 4, kZoneHeight);
}

bool TimeLineRuler::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->localPos().toPoint();
    if (point.y() < kPressTop || !m_rect.contains(point))
        return false;
    // A press anywhere in the accepted area, even beside the zone bar, drops the keyframe
    // selection of the listed rows.
    for (const TimeLineTrack::DrawTrack& row : m_track->drawTracks())
        if (auto* editor = dynamic_cast<KStudio::BaseEditor*>(row.layer))
            editor->deSelectAllKeyframes();
    m_track->update();
    const TimeLineTrack::TrackStatus& status = m_track->status();
    const int xs = m_track->getFrameX(status.zoneStart);
    const int xe = m_track->getFrameX(status.zoneEnd + 1);
    // The handles reach 2 pixels into the bar, so they are tested before its body; the other way
    // round those pixels would move the whole zone.
    if (startHandle().contains(point))
        m_zoneDragMode = ZoneStartDrag;
    else if (endHandle().contains(point))
        m_zoneDragMode = ZoneEndDrag;
    else if (QRect(xs, kZoneTop, xe - xs, kZoneHeight).contains(point))
        m_zoneDragMode = ZoneMoveDrag;
    m_pressPos = point;
    m_pressZoneStart = status.zoneStart;
    m_firstZoneStep = true;
    return true;
}

void TimeLineRuler::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->localPos().toPoint();
    if (event->buttons() != Qt::LeftButton) {
        const bool onHandle = point.y() >= kPressTop && (startHandle().contains(point) || endHandle().contains(point));
        m_track->setCursor(onHandle ? Qt::SizeHorCursor : Qt::ArrowCursor);
        return;
    }
    auto* timeline = dynamic_cast<TimeLine*>(m_track->timeLine());
    KStudio::SceneEditor* scene = timeline ? timeline->sceneRoot() : nullptr;
    if (!scene)
        return;
    const int d = scene->duration();
    const int s0 = m_track->status().zoneStart;
    const int e0 = m_track->status().zoneEnd;
    int s = s0;
    int e = e0;
    const int f = qBound(0, m_track->getFrameNumber(point.x()), d - 1);
    switch (m_zoneDragMode) {
    case ZoneStartDrag:
        // The start stops one frame before the end, so the drag cannot shrink the zone below two
        // frames; the end case mirrors this.
        s = qMin(f, e0 - 1);
        break;
    case ZoneEndDrag:
        e = qMax(f, s0 + 1);
        break;
    case ZoneMoveDrag: {
        // Measured from the press point and the zone start saved there, so rounding does not add
        // up over many moves. At either limit the zone keeps its length: in 100 frames, zone 10 to
        // 19 dragged to start at 95 gives 95 + 9 = 104, past the end, and becomes 90 to 99.
        const int wanted = m_pressZoneStart + m_track->getFrameNumber(point.x()) - m_track->getFrameNumber(m_pressPos.x());
        if (wanted < 0) {
            s = 0;
            e = e0 - s0;
        } else if (wanted + e0 - s0 >= d) {
            s = s0 + d - 1 - e0;
            e = d - 1;
        } else {
            s = wanted;
            e = wanted + e0 - s0;
        }
        break;
    }
    default:
        return;
    }
    if (s != s0 || e != e0) {
        // The flag is true only for the first real change of a drag, which tells the timeline
        // where the drag's single undo step begins.
        timeline->resizeArea(s, e, m_firstZoneStep);
        m_firstZoneStep = false;
        m_zoneStale = true;
    }
}

void TimeLineRuler::mouseReleaseEvent(QMouseEvent*)
{
    m_zoneDragMode = NoZoneDrag;
    m_firstZoneStep = false;
}
