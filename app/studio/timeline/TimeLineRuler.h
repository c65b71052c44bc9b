#pragma once
// The frame ruler in the track area's header band: ticks with frame numbers or timecodes, and
// the play-zone bar whose ends and body are dragged to change the scene's play zone (one undo
// step per drag). Ticks, labels and the zone bar are cached as pixmaps and redrawn only when the
// offset, rectangle, zoom, duration or label mode changed.
//
// Thread: the user-interface thread. A member of the track area.

#include "libcommon/timing/Timecode.h"

#include <QFlags>
#include <QPixmap>
#include <QPoint>
#include <QRectF>

class QMouseEvent;
class QPainter;
class TimeLineTrack;

namespace KStudio {
class ViewConverter;
}

class TimeLineRuler {
public:
    enum UpdateCacheType { MeasurementsCache = 1, ZoneCache = 2 };
    Q_DECLARE_FLAGS(UpdateCacheTypes, UpdateCacheType)
    enum ZoneDragMode { NoZoneDrag = 0, ZoneStartDrag = 1, ZoneMoveDrag = 2, ZoneEndDrag = 3 };

    TimeLineRuler(TimeLineTrack* track, const KStudio::ViewConverter* converter);

    void paint(QPainter& painter, const QRectF& rect);
    void setRect(const QRectF& rect);
    QRectF boundingRect() const { return m_rect; }
    bool contains(const QPointF& point) const { return m_rect.contains(point); }
    double rulerLength() const { return m_rulerLength; }
    void setRulerLength(double length) { m_rulerLength = length; }
    void setOffset(int pixels);
    void timecodeChanged(int mode);
    int timecodeMode() const { return m_timecodeMode; }
    void updateCache(UpdateCacheTypes types);
    double numberStepForUnit() const { return 3.0; }
    int zoneDragMode() const { return m_zoneDragMode; }

    bool mousePressEvent(QMouseEvent* event);
    void mouseMoveEvent(QMouseEvent* event);
    void mouseReleaseEvent(QMouseEvent* event);

private:
    QString label(int frame) const;
    void drawMeasurements(QPainter& painter);
    void drawZone(QPainter& painter);
    QRect startHandle() const;
    QRect endHandle() const;

    const KStudio::ViewConverter* m_converter;
    int m_offset = 0;
    double m_rulerLength = 0;
    QRectF m_rect;
    double m_viewWidth = 1.0;
    Timecode m_timecode{Timecode::MM_SS_FF, 29.97};
    TimeLineTrack* m_track;
    int m_zoneDragMode = NoZoneDrag;
    QPoint m_pressPos;
    int m_pressZoneStart = 0;
    int m_timecodeMode = 1;
    bool m_firstZoneStep = false;
    QPixmap m_measurements;
    bool m_measurementsStale = true;
    QPixmap m_zone;
    bool m_zoneStale = true;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TimeLineRuler::UpdateCacheTypes)
