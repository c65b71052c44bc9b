#pragma once
// The right-hand pane of the timeline: beside each row of the layer list the object's frame span
// as a bar and its keyframes as diamonds, under the frame ruler with the play zone and the
// playhead. It owns the frame-to-pixel mapping, keeps the playback status (duration, current
// frame, zone), advances the frame during playback and hands every current-frame change to the
// timeline panel.
//
// Editing: the header band scrubs; keyframes are selected by click, Shift-click and rubber band,
// dragged (Alt copies) and deleted with Delete, eased through their menu; tracks are moved and
// their ends dragged; objects dragged in from the studio's panels are dropped above, below or
// into rows. Every change goes through the timeline panel's commands.
//
// Thread: the user-interface thread. Created by the timeline panel.

#include "app/studio/canvas/DragDrop.h"
#include "app/studio/timeline/TimeLineRuler.h"
#include "libkinetstudio/canvas/view/ViewConverter.h"
#include "libkinetstudio/facade/HostInterfaces.h"

#include <QList>
#include <QPair>
#include <QRect>
#include <QWidget>

class TimeLineLayer;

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
    // What a left press started.
    enum DragMode { DragNone = 0, DragTrackStart = 1, DragTrackEnd = 2, DragTracks = 3 };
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
    int dragMode() const { return m_dragMode; }
    int keyDelta() const { return m_keyDelta; }
    bool isRubberBand() const { return m_rubberBand; }
    QRect rubberRect() const { return m_rubberRect.normalized(); }
    bool isDragOver() const { return m_dragOver; }
    int dropPosition() const { return m_dropPosition; }
    KStudio::BaseLayer* dropTarget() const { return m_dropTarget; }
    const QList<KStudio::BaseLayer*>& draggedLayers() const { return m_draggedLayers; }

    // The keyframe menu at the pointer: easing curves, the window's Cut, Copy, Paste and
    // Delete, and Select All.
    void contextMenuKeyframe();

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
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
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
    void pausePlay();

    // Editing helpers.
    void leftPress(QMouseEvent* event);
    void rightPress(QMouseEvent* event);
    void pointerDrag(QMouseEvent* event);
    void hover(const QPoint& point);
    void rubberBandMove(const QPoint& point, bool shift);
    void trackStep(int frame);
    int rowAt(const QPoint& point) const;
    bool diamondsShown(const DrawTrack& row) const;
    // The frame of the first keyframe of the row's channel whose box holds the point; NoFrame
    // when there is none.
    // Where diamonds are painted only, unless anywhere.
    int keyframeHit(const DrawTrack& row, const QPoint& point, bool anywhere) const;
    KStudio::BaseLayer* keyframeAt(const DrawTrack& row, int frame) const;
    QList<KStudio::BaseLayer*> objectRowLayers() const;
    QList<KStudio::BaseLayer*> rowLayers() const;
    // The selected objects of the object rows, in row order, without their selected descendants.
    QList<KStudio::BaseLayer*> selectedTrackLayers() const;
    void deselectAllKeyframes();
    void saveKeyframeSelection();
    // Objects of the rows without a selected keyframe are deselected (or, select true, objects
    // with one are selected), quietly for the canvas.
    void syncObjectSelection(bool select);
    void setEasing(int type);
    void selectAllKeyframes();
    // Drag and drop.
    bool fromLayerList(QDropEvent* event) const;
    void* dragKey(QDropEvent* event) const;
    void placeDragged(const QList<KStudio::BaseLayer*>& objects, const QPoint& point, void* key);
    void findDropTarget(const QPoint& point);
    TimeLineLayer* layerList() const;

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
    int m_lastFrame = -1;
    TrackStatus m_status;
    QPoint m_pressPos;
    KStudio::ViewConverter m_converter;
    TimeLineRuler m_ruler;
    bool m_firstStep = false;
    QList<DrawTrack> m_tracks;
    int m_dragMode = DragNone;
    KStudio::BaseLayer* m_resizeLayer = nullptr;
    bool m_playWasOn = false;
    // The press hit a keyframe: moves drag the selected keyframes.
    bool m_keyframeDrag = false;
    QList<QPair<KStudio::BaseLayer*, bool>> m_savedSelection;
    int m_dragLength = 0;
    QList<KStudio::BaseLayer*> m_draggedLayers;
};
