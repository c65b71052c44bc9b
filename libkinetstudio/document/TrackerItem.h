#pragma once
// The canvas item of every scene object: drawing and mouse handling in its scene's graphics
// scene. Kinds draw through their own operations; the base paints nothing.

#include <QGraphicsItem>
#include <QList>
#include <QPointF>
#include <QRectF>

namespace KStudio {

class PathTool;
class PathToolSelection;

class TrackerItem : public QGraphicsItem {
public:
    TrackerItem();
    ~TrackerItem() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    virtual void draw(QPainter*) {}
    virtual QRectF baseRect() const { return m_baseRect; }
    // Sets the base rectangle and lays the handles out around it again.
    virtual void setBaseRect(const QRectF& rect);
    // The ten handles: the eight resize handles at the corners and edge midpoints of the base
    // rectangle, the anchor handle and the handle beside it.
    void updateTracker();
    const QList<QRectF>& handleRects() const { return m_handles; }
    QRectF originalRect() const { return m_originalRect; }
    void setOriginalRect(const QRectF& rect) { m_originalRect = rect; }

    void setOriginalBoundingRect(bool on) { m_originalBoundingRect = on; }
    PathToolSelection* pathToolSelection() const;
    // The horizontal scale of the first view of the item's scene; 1 without one.
    double viewScale() const;

    PathTool* pathTool = nullptr; // made, owned and deleted by the keyframe container
    bool geometryWriteGuard = false;
    int hoveredPoint = -1;
    QPointF contextMenuPosition;

protected:
    QRectF m_baseRect;
    QRectF m_originalRect;
    QList<QRectF> m_handles;
    bool m_originalBoundingRect = false;
};

} // namespace KStudio
