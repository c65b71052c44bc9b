#pragma once
// The busy indicator: a ring of twelve rounded spokes whose brightness runs clockwise around
// the circle while it is started; a click does not hide it.
//
// Thread: the user-interface thread.

#include <QColor>
#include <QSplashScreen>

class SplashWidget : public QSplashScreen {
    Q_OBJECT
public:
    explicit SplashWidget(QWidget* parent);
    ~SplashWidget() override;

    QSize sizeHint() const override { return QSize(200, 200); }
    int heightForWidth(int w) const override { return w; }
    bool running() const { return timerId != -1; }
    int currentAngle() const { return angle; }
    int stepDelay() const { return delay; }

public slots:
    void start();
    void stop();
    void setDelay(int delay);
    void setColor(const QColor& color);

protected:
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int angle = 0;
    int timerId = -1;
    int delay = 60;
    QColor color = Qt::black;
};
