#include "app/outputs/streaming/SplashWidget.h"

#include "app/outputs/streaming/BandwidthWidget.h"

#include <QPainter>
#include <QTimerEvent>

#include <algorithm>

SplashWidget::SplashWidget(QWidget* parent)
    : QSplashScreen(parent ? parent->screen() : nullptr, QPixmap())
{
    // A splash window over the window it belongs to (its parent), with the splash flags.
    setParent(parent, windowFlags());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("background-color: rgba(0,0,0,0)"));
}

SplashWidget::~SplashWidget() = default;

void SplashWidget::start()
{
    angle = 0;
    if (timerId == -1)
        timerId = startTimer(delay, Qt::CoarseTimer);
    centreOverParent(this);
    show();
}

void SplashWidget::stop()
{
    if (timerId != -1)
        killTimer(timerId);
    timerId = -1;
    update();
    hide();
}

void SplashWidget::setDelay(int value)
{
    delay = value;
    if (timerId != -1) {
        killTimer(timerId);
        timerId = startTimer(delay, Qt::CoarseTimer);
    }
}

void SplashWidget::setColor(const QColor& value)
{
    color = value;
    update();
}

void SplashWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timerId)
        return;
    angle = (angle + 30) % 360;
    update();
}

void SplashWidget::mousePressEvent(QMouseEvent*) {}

void SplashWidget::paintEvent(QPaintEvent*)
{
    if (timerId == -1)
        return;
    const int side = std::min(width(), height());
    const double outer = (side - 1) * 0.5;
    const int outerRadius = int(outer);
    const int innerRadius = int(outer * 0.38);
    const int spokeLength = outerRadius - innerRadius;
    const int spokeWidth = int(spokeLength * (side > 32 ? 0.23 : 0.35));
    const int cornerRadius = spokeWidth / 2;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 12; ++i) {
        QColor spoke = color;
        spoke.setAlphaF(1.0 - i / 12.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(spoke);
        painter.save();
        painter.translate((width() - 1) / 2, (height() - 1) / 2);
        painter.rotate(angle - 30 * i);
        painter.drawRoundedRect(QRectF(int(-spokeWidth * 0.5), -outerRadius, spokeWidth, spokeLength), cornerRadius, cornerRadius);
        painter.restore();
    }
}
