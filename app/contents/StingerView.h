#pragma once
// The stinger clip preview: a view of a 1280 x 720 canvas over the dark look's grey
// checkerboard (built once per zoom), holding the one StingerItem; it refits the canvas, with a
// margin of a twentieth of its height, whenever it is resized.
//
// Thread: the user-interface thread.

#include <QGraphicsView>
#include <QImage>

class StingerItem;

class StingerView : public QGraphicsView {
    Q_OBJECT
public:
    explicit StingerView(QWidget* parent = nullptr);
    ~StingerView() override;

    void fitInWindow();

    StingerItem* stingerItem = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    void updateBackground();

    QImage m_background;
    double m_zoom = 0.0;
};
