/*
 * Keeps the spinner's state and exposes delay, visibility when stopped and colour as Qt
 * properties. Whether it runs is derived from the timer id, so no separate flag can disagree with
 * it.
 */
#pragma once
// A busy spinner: twelve rounded spokes fading out counter-clockwise, turned 30 degrees per
// timer step (60 ms by default). User-interface thread; owned by its Qt parent.

#include <QColor>
#include <QWidget>

class ProgressIndicator : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int delay READ animationDelay WRITE setAnimationDelay)
    Q_PROPERTY(bool displayedWhenStopped READ isDisplayedWhenStopped WRITE setDisplayedWhenStopped)
    Q_PROPERTY(QColor color READ color WRITE setColor)
public:
    explicit ProgressIndicator(QWidget* parent = nullptr);

    int animationDelay() const { return m_delay; }
    bool isAnimated() const { return m_timerId != -1; }
    bool isDisplayedWhenStopped() const { return m_displayedWhenStopped; }
    QColor color() const { return m_color; }
    int angle() const { return m_angle; }

    QSize sizeHint() const override;
    int heightForWidth(int w) const override;

public slots:
    void startAnimation();
    void stopAnimation();
    void setAnimationDelay(int delay);
    void setDisplayedWhenStopped(bool state);
    void setColor(const QColor& color);

protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Degrees clockwise of the leading spoke, a multiple of 30 from 0 to 330.
    int m_angle = 0;
    // -1 while stopped; code that kills the timer has to reset or replace it.
    int m_timerId = -1;
    // Milliseconds between steps; change it through setAnimationDelay(), which also restarts a
    // running timer.
    int m_delay = 60;
    // When false, a stopped spinner paints nothing but keeps its place in the layout.
    bool m_displayedWhenStopped = true;
    QColor m_color = Qt::black;
};
