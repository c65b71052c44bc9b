#pragma once
// A slider whose groove click jumps straight to the clicked value, that reports the value
// under the hovering pointer, says whether the mouse or a key is held, and reports
// mouse-driven changes with a flag marking the first change after the press. Without tracking
// a jump, like a drag, sets the value at the release. The wheel never
// moves it (the surrounding panel scrolls). User-interface thread; owned by its Qt parent.

#include <QSlider>

class Slider : public QSlider {
    Q_OBJECT
public:
    explicit Slider(QWidget* parent = nullptr);
    explicit Slider(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~Slider() override;

    bool isMousePressed() const { return m_mousePressed; }
    bool isKeyPressed() const { return m_keyPressed; }
    void setKeyPressed(bool pressed) { m_keyPressed = pressed; }
    void setEnableDirectJump(bool enable) { m_directJump = enable; }

signals:
    void valueChanged(double value, bool first);
    void sliderMoveChanged(int x, int y, int value);
    void mousePressed();
    void mouseDoubleClick();

public slots:
    // Moves the slider without any signal (for positions that follow playback).
    void positionChange(int value);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void sliderChange(SliderChange change) override;

private:
    bool m_firstChange = true;
    bool m_mousePressed = false;
    bool m_keyPressed = false;
    bool m_directJump = true;
    int m_hoverValue = 0;
};
