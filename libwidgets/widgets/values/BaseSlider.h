#pragma once
// The value model of a custom-drawn slider: range, steps, orientation, value, wheel stepping
// with fractional carry, and the handle rectangle for the current value. Paints nothing and
// has no mouse handling of its own. User-interface thread; owned by its Qt parent.

#include <QWidget>

class BaseSlider : public QWidget {
    Q_OBJECT
public:
    explicit BaseSlider(QWidget* parent = nullptr);
    ~BaseSlider() override;

    void setOrientation(Qt::Orientation orientation);
    Qt::Orientation orientation() const { return m_orientation; }
    void setMinimum(int m);
    void setMaximum(int m);
    // Both bounds stored as given (an inverted range stays inverted).
    void setRange(int min, int max);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    void setSingleStep(int step) { m_singleStep = step; }
    int singleStep() const { return m_singleStep; }
    void setPageStep(int step);
    int pageStep() const { return m_pageStep; }
    int value() const { return m_value; }
    QRect handleRect() const { return m_handleRect; }

    int valueFromPos(int pos) const;
    int overflowSafeAdd(int step) const;
    // Steps the value by a wheel delta (120 per notch); true when the value changed.
    bool scrollByDelta(Qt::Orientation orientation, Qt::KeyboardModifiers modifiers, int delta);

signals:
    void valueChanged(int value);

public slots:
    void setValue(int value);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void updateHandleRect();

    Qt::Orientation m_orientation = Qt::Horizontal;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_singleStep = 1;
    int m_pageStep = 10;
    float m_offsetAccumulated = 0;
    int m_value = 0;
    QRect m_handleRect;
};
