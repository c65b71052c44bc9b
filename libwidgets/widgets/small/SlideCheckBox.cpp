/*
 * Draws the switch from the widget's current size and checked state, without the style.
 */
#include "libwidgets/widgets/small/SlideCheckBox.h"

#include <QPainter>

SlideCheckBox::SlideCheckBox(QWidget* parent)
    : QCheckBox(parent)
{
}

SlideCheckBox::~SlideCheckBox() = default;

void SlideCheckBox::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0));
    p.setRenderHint(QPainter::Antialiasing, true);
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(28);
    p.setFont(font);
    if (isChecked()) {
        p.setBrush(QColor(50, 50, 255));
        // A radius of half the height makes the ends of the track round.
        p.drawRoundedRect(QRect(0, 0, w - 2, h - 2), h / 2, h / 2);
        p.setBrush(Qt::white);
        // The knob is a square of the full height at the right end: for 80x30 it spans x 50 to 79.
        p.drawEllipse(QRect(QPoint(w - h, 0), QPoint(w - 1, h - 1)));
        // The point is the text's baseline, two thirds down: 20 for a height of 30.
        p.drawText(QPoint(w / 4, int(h / 1.5)), QStringLiteral("On"));
    } else {
        p.setBrush(QColor(50, 50, 50));
        p.drawRoundedRect(QRect(0, 0, w - 2, h - 2), h / 2, h / 2);
        p.setBrush(Qt::white);
        p.drawEllipse(QRect(QPoint(0, 0), QPoint(h - 1, h - 1)));
        p.drawText(QPoint(w / 2, int(h / 1.5)), QStringLiteral("Off"));
    }
}

bool SlideCheckBox::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}
