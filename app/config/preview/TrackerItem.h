#pragma once
// The crop rectangle of an input slot over its live preview: it shades what is cropped away,
// outlines what stays, offers eight resize handles (0 top-left, clockwise to 7 left) and a
// move by dragging inside, keeps the crop inside the picture and above a minimum size, locks
// the aspect ratio unless Shift alone is held, and hands the slot's source four margins (left,
// top, right, bottom in source pixels, truncated) on every move. The margins are written under
// the engine's canvas-change mutex, so a frame never reads half a crop.
//
// Thread: the user-interface thread. The base of the preview's picture item.

#include <QGraphicsItem>
#include <QObject>
#include <QPainterPath>
#include <QRectF>
#include <QSize>

class MediaGroup;
class PreviewWidget;
class QResizeEvent;

class TrackerItem : public QObject, public QGraphicsItem {
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    TrackerItem(PreviewWidget* preview, const QSize& size);
    ~TrackerItem() override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    QRectF boundingRect() const override;

    void setMedia(MediaGroup* group);
    void updateTracker();
    void resizeEvent(QResizeEvent* event);
    double viewScale() const;
    int containsTracker(const QPointF& p) const;
    void makeCropPath();
    void drawTracker(QPainter* painter, QTransform& transform);

    bool isTrackerEnabled() const { return m_enabled; }
    void setTrackerEnabled(bool enabled) { m_enabled = enabled; }
    const QRectF& sourceRect() const { return m_sourceRect; }
    const QRectF& cropRect() const { return m_cropRect; }
    const QRectF& handle(int i) const { return m_handles[i]; }
    QSize minimumSize() const { return m_minimumSize; }
    int dragMode() const { return m_dragMode; }

public slots:
    void mediaChanged(int notify, MediaGroup* media);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;

    MediaGroup* group() const;
    PreviewWidget* preview() const { return m_preview; }

private:
    void load(MediaGroup* group);
    void writeBack();

    QRectF m_sourceRect;
    QRectF m_cropRect;
    QRectF m_handles[8];
    QPainterPath m_cropPath;
    QPointF m_lastDrag;
    int m_dragMode = -1;
    bool m_pressed = false;
    double m_handleSize = 8.0;
    QSize m_minimumSize;
    double m_aspect = 1.0;
    PreviewWidget* m_preview;
    QSize m_defaultSize;
    bool m_enabled = true;
};
