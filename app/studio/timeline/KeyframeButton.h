#pragma once
// The small control beside every animatable property of the property pages: a left arrow (go to
// the previous keyframe), a diamond (add or remove a keyframe at the current frame) and a right
// arrow (go to the next keyframe), all for one keyframe channel. The owning page sets which of
// the three are available and reacts to the signals; the button keeps no scene data.
//
// Thread: the user-interface thread.

#include <QPolygonF>
#include <QRectF>
#include <QWidget>

QPolygonF diamondFromRect(const QRectF& rect);
QPolygonF leftArrowFromRect(const QRectF& rect);
QPolygonF rightArrowFromRect(const QRectF& rect);

class KeyframeButton : public QWidget {
    Q_OBJECT
public:
    enum Part { NoPart = -1, PreviousPart = 0, KeyframePart = 1, NextPart = 2 };

    explicit KeyframeButton(QWidget* parent = nullptr);

    void setKeyframeType(int type) { m_keyframeType = type; }
    int keyframeType() const { return m_keyframeType; }
    // A keyframe of the channel lies before, on and after the current frame.
    void keyframeStatus(bool previous, bool atCurrent, bool next);
    void initialize();
    bool hasPrevious() const { return m_hasPrevious; }
    bool hasKeyframe() const { return m_hasKeyframe; }
    bool hasNext() const { return m_hasNext; }
    int hoverPart() const { return m_hoverPart; }

    QSize sizeHint() const override { return QSize(50, 20); }
    QSize minimumSizeHint() const override { return QSize(50, 20); }
    void drawButton(QPainter& painter);

signals:
    void addKeyframe(int type);
    void removeKeyframe(int type);
    void previousKeyframe(int type);
    void nextKeyframe(int type);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override { QWidget::mouseReleaseEvent(event); }
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override { QWidget::resizeEvent(event); }

private:
    int partAt(const QPoint& point) const;

    QRectF m_leftRect{5, 5, 10, 10};
    QRectF m_keyframeRect{20, 5, 10, 10};
    QRectF m_rightRect{35, 5, 10, 10};
    bool m_hasPrevious = false;
    bool m_hasKeyframe = false;
    bool m_hasNext = false;
    int m_keyframeType = 0;
    int m_hoverPart = NoPart;
};
