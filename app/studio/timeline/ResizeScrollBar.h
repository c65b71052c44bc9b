#pragma once
// The zoom scroll bar under the timeline's tracks: its value is the first visible frame and its
// page step the number of visible frames. The 15-pixel grips at the ends of the handle are
// dragged to zoom; the handle is never drawn narrower than 30 pixels.
//
// Thread: the user-interface thread.

#include <QRect>
#include <QScrollBar>

class ResizeScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit ResizeScrollBar(QWidget* parent = nullptr);

    // The visible part over the whole length: 1 shows everything.
    double scale() const { return 1.0 - double(maximum()) / m_length; }
    void setPos(int value) { setValue(value); }
    int length() const { return m_length; }
    QRect handleRect() const { return m_handleZone.current; }
    QRect startGripRect() const { return m_startGrip.current; }
    QRect endGripRect() const { return m_endGrip.current; }

public slots:
    // A new length shows it whole (maximum 0, page step the length).
    void setLength(int value);

signals:
    void scaleChanged(double scale);

protected:
    void sliderChange(SliderChange change) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct DragZone {
        QRect pressed;
        QRect current;
        bool isPressed = false;
    };
    void updateRect();

    DragZone m_handleZone;
    DragZone m_startGrip;
    DragZone m_endGrip;
    bool m_hovered = false;
    int m_length = 0;
};
