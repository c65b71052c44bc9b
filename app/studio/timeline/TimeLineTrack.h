#pragma once
// The right-hand pane of the timeline: beside each row of the layer list the object's frame span
// as a bar and its keyframes as diamonds, under the frame ruler with the play zone and the
// playhead. It owns the frame-to-pixel mapping, keeps the playback status (duration, current
// frame, zone), advances the frame during playback and hands every current-frame change to the
// timeline panel.
//
// Thread: the user-interface thread. Created by the timeline panel.

#include "app/studio/canvas/DragDrop.h"
#include "app/studio/timeline/TimeLineRuler.h"
#include "libkinetstudio/canvas/view/ViewConverter.h"
#include "libkinetstudio/facade/HostInterfaces.h"

#include <QList>
#include <QRect>
#include <QWidget>

class TimeLineTrack : public QWidget, public ITimeLineTrack, public DragDrop {
    Q_OBJECT
public:
    struct TrackStatus {
        int duration = 30;
        int currentFrame = 0;
        int zoneStart = 0;
        int zoneEnd = 0;
        bool scrubbing = false;
    };
    struct DrawTrack {
        int kind = 0;
        int channel = 1;
        KStudio::BaseLayer* layer = nullptr;
        QRect rowRect;
        QRect barRect;
        QRect spareRect;
    };

    explicit TimeLineTrack(QWidget* parent = nullptr);

    void setTimeline(IBaseTimeLine* timeline) { m_timeline = timeline; }
    IBaseTimeLine* timeLine() const { return m_timeline; }
    const TrackStatus& status() const { return m_status; }
    const QList<DrawTrack>& drawTracks() const { return m_tracks; }
    // The objects of the rows of the last paint, in row order.
    QList<KStudio::BaseLayer*> trackLayers() const;
    void initDrawTracks();

    int getFrameX(int frame) const;
    int getFrameNumber(int x) const;
    QRect getKeyframeRect(int frame, int rowTop) const;
    double pixelsPerFrame() const { return m_pixelsPerFrame; }
    int headerHeight() const { return m_headerHeight; }
    int rowHeight() const { return m_rowHeight; }
    int keyframeSize() const { return m_keyframeSize; }
    int firstFrame() const { return m_firstFrame; }
    double zoom() const { return m_zoom; }
    const TimeLineRuler& ruler() const { return m_ruler; }

    // Clamps the frame to the scene, moves the playhead and hands the frame to the timeline.
    void scrubTo(int frame, bool flag) override;
    void updateFrame(int frame);
    void timecodeChanged(int format);

public slots:
    // One playback tick: the next frame of the zone, past its end its start.
    void playNextFrame();
    void slotScrubTo(int frame, bool flag);
    void slotScrubTo(int frame) { slotScrubTo(frame, false); }
    void durationChanged(int frames);
    void zoneChanged(int start, int end);
    void hScrollChange(int frame);
    void vScrollChange(int pixels);
    void scaleChanged(double zoom);
    void layerHeight(int n);
    void showProperty(bool on);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void drawContent(QPainter& painter);
    void paintTracks(QPainter& painter, const DrawTrack& row);
    void paintKeyframes(QPainter& painter, KStudio::BaseLayer* object, int rowTop, int channel);
    void paintDragDrop(QPainter& painter, const DrawTrack& row);
    void updatePixelsPerFrame(int width);
    QRect playheadStrip(int frame) const;
    void setPlayChecked(bool on);

    IBaseTimeLine* m_timeline = nullptr;
    bool m_showProperties = false;
    int m_headerHeight = 25;
    int m_rowHeight = 20;
    int m_firstFrame = 0;
    int m_scrollOffset = 0;
    double m_zoom = 1.0;
    int m_keyframeSize = 10;
    bool m_rubberBand = false;
    QRect m_rubberRect;
    bool m_dragOver = false;
    int m_dropPosition = DropNone;
    KStudio::BaseLayer* m_dropTarget = nullptr;
    double m_pixelsPerFrame = 12.0;
    int m_keyDelta = 0;
    bool m_copyKeys = false;
    TrackStatus m_status;
    QPoint m_pressPos;
    KStudio::ViewConverter m_converter;
    TimeLineRuler m_ruler;
    QList<DrawTrack> m_tracks;
    bool m_playWasOn = false;
};
