#pragma once
// The switcher's T-bar: a vertical lever from 0 to 100 that paints itself. Besides the value it
// tells the T-bar command whether a value is the first of a new grab and where the lever stood
// when it was grabbed (a grab of the lever at rest at an end starts a new manual transition,
// whose direction that end picks; one part-way goes on with the transition under way), and it
// sends the end value once more, forced, when the operator grabs the handle while it rests at an
// end. The wheel never moves it.
//
// Thread: the user-interface thread. isFirstValue() is read inside the emission of
// valueChanged2 and cleared only after it returned.

#include <QSlider>

#include <memory>

class SwitcherStyle;

class SwitcherSlider : public QSlider {
    Q_OBJECT
public:
    explicit SwitcherSlider(QWidget* parent = nullptr);
    ~SwitcherSlider() override;

    bool isFirstValue() const { return m_firstValue; }
    // The value the lever stood at when the operator last pressed it.
    int pressedAt() const { return m_pressedAt; }
    // 0 after the lever last reached 0, 1 after it last reached 100.
    int lastEnd() const { return m_lastEnd; }
    // The handle's rectangle as the style places it.
    QRect handleRect() const;
    QRect grooveRect() const;

    QSize sizeHint() const override { return QSize(100, 100); }
    QSize minimumSizeHint() const override { return QSize(100, 25); }

signals:
    // isForce: pass the value on even when it has not changed.
    void valueChanged2(int value, bool isForce);

protected:
    bool event(QEvent* event) override;
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<SwitcherStyle> m_style;
    bool m_firstValue = false;
    bool m_pressed = false;
    int m_pressedAt = 0;
    int m_lastEnd = 0;
};
