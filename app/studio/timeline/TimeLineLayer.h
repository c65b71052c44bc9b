#pragma once
// The left pane of the timeline: a self-painted list with one row per shown object of the scene
// and, on request, one row per animated channel, beside the track area's rows. Object rows carry
// the expand arrow, the name and the visible, sound and lock toggles (and export inside the
// program). The list edits the selection (click, Shift range, Control toggle, rubber band),
// toggles the flags as one undo step each, opens the canvas's object menu and moves objects by
// dragging them above, below or into other rows.
//
// Thread: the user-interface thread. Created by the timeline panel.

#include "app/studio/canvas/DragDrop.h"
#include "libkinetstudio/facade/HostInterfaces.h"

#include <QList>
#include <QPair>
#include <QRect>
#include <QWidget>

class TimeLineLayer : public QWidget, public ITimeLineLayer, public DragDrop {
    Q_OBJECT
public:
    struct DrawLayer {
        int kind = 0;
        int channel = 1;
        QString text;
        KStudio::BaseLayer* layer = nullptr;
        QRect rowRect;
        QRect textRect;
        QRect expandRect;
        QRect visibleRect;
        QRect soundRect;
        QRect lockRect;
        QRect exportRect;
        // The object's flags as the rows were laid out (the row is drawn from them).
        bool selected = false;
        bool collapsed = false;
        bool visible = true;
        bool sound = true;
        bool locked = false;
        bool exported = false;
    };

    explicit TimeLineLayer(QWidget* parent = nullptr);

    TimeLineDropArea* layerArea() override { return &m_dropArea; }
    void setTimeline(IBaseTimeLine* timeline);
    int contentsHeight();
    void initDrawLayers();
    const QList<DrawLayer>& drawLayers() const { return m_rows; }
    int headerHeight() const { return m_headerHeight; }
    int rowHeight() const { return m_rowHeight; }
    int dropPosition() const { return m_dropPosition; }
    KStudio::BaseLayer* dropTarget() const { return m_dropTarget; }
    bool isDragOver() const { return m_dragOver; }
    // A drag over the track area marks the same row here.
    void showDrop(KStudio::BaseLayer* target, int position, bool over);
    // A drop on the track area ended the drag.
    void endDrop();

signals:
    void updateScrollBar();

public slots:
    void vScrollChange(int value);
    void layerHeight(int value);
    void showProperty(bool value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void drawContent(QPainter& painter);
    void paintLayers(QPainter& painter, const DrawLayer& row);
    void paintDragDrop(QPainter& painter, const DrawLayer& row);
    void paintSelection(QPainter& painter, int x, int y, int width, int height);
    int objectRowAt(const QPoint& point) const;
    int propertyRowAt(const QPoint& point) const;
    void leftPress(QMouseEvent* event);
    void rightPress(QMouseEvent* event);
    void toggle(KStudio::BaseLayer* object, const QString& step, int action);
    void startDrag();
    void findDropTarget(const QPoint& point);
    void clearPreviews();
    void repaintCanvas();
    void updateTimeline();
    void* dragKey(QDropEvent* event) const;

    IBaseTimeLine* m_timeline = nullptr;
    bool m_showProperties = false;
    int m_headerHeight = 25;
    int m_rowHeight = 20;
    int m_scrollOffset = 0;
    int m_iconWidth = 16;
    int m_iconHeight = 16;
    bool m_rubberBand = false;
    QRect m_rubberRect;
    QList<QPair<KStudio::BaseLayer*, bool>> m_savedSelection;
    TimeLineDropArea m_dropArea;
    bool m_pressedOnLayer = false;
    bool m_dragOver = false;
    int m_dropPosition = DropNone;
    KStudio::BaseLayer* m_dropTarget = nullptr;
    QList<KStudio::BaseLayer*> m_draggedLayers;
    QPoint m_pressPos;
    QList<DrawLayer> m_rows;
};
