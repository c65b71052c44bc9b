/*
 * Paints a switcher button from ready-made pictures instead of the widget style. paintEvent picks
 * a look from the button's state and type, and look returns its pixmap from the application-wide
 * cache or draws and stores it on first use.
 */
#include "app/switcher/SwitcherButton.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleOptionButton>

#include <cmath>

namespace {
// Clamps each channel, as QColor accepts only 0 to 255: 250 shifted by 24 gives 255.
QColor shifted(const QColor& c, int delta, int alpha)
{
    return QColor(qBound(0, c.red() + delta, 255), qBound(0, c.green() + delta, 255), qBound(0, c.blue() + delta, 255),
                  alpha);
}
} // namespace

SwitcherButton::SwitcherButton(QWidget* parent) : QPushButton(parent) {}

SwitcherButton::SwitcherButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

QPixmap SwitcherButton::look(const char* name) const
{
    // The key joins object name and look, so buttons need object names of their own to keep their
    // pictures apart.
    const QString key = objectName() + QLatin1String(name);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    // Sized in device pixels: 80 x 40 at a ratio of 1.5 makes a 120 x 60 pixmap, while drawing
    // still uses 80 x 40 coordinates.
    const qreal ratio = qApp->devicePixelRatio();
    pixmap = QPixmap(int(std::lround(width() * ratio)), int(std::lround(height() * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);

    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect r = option.rect.adjusted(2, 2, -2, -2);
    const QColor w = palette().color(QPalette::Window);
    const QColor t = palette().color(QPalette::ButtonText);
    QLinearGradient gradient(r.left(), r.top(), r.left(), r.height());
    QColor outline;
    const QByteArray which(name);
    // Wrapped in a QByteArray so that == compares the characters and not the pointers.
    if (which == "preview") {
        gradient.setColorAt(0, QColor(24, 240, 24, 64));
        gradient.setColorAt(0.5, QColor(24, 240, 24, 96));
        gradient.setColorAt(1, QColor(16, 160, 16, 64));
        outline = QColor(20, 20, 20, 255);
    } else if (which == "program") {
        gradient.setColorAt(0, QColor(240, 24, 24, 64));
        gradient.setColorAt(0.5, QColor(240, 24, 24, 96));
        gradient.setColorAt(1, QColor(160, 16, 16, 64));
        outline = QColor(20, 20, 20, 255);
    } else {
        gradient.setColorAt(0, shifted(w, 24, 255));
        gradient.setColorAt(1, shifted(w, 1, 255));
        outline = shifted(w, -18, 255);
    }
    QPainter painter(&pixmap);
    painter.setPen(outline);
    painter.setBrush(gradient);
    painter.drawRect(r);
    painter.setPen(shifted(w, 29, 128));
    // The 2-pixel inset leaves room for this line: at height 40 the box ends at row 37 and the
    // line lies on row 39, the last one.
    painter.drawLine(r.left() + 2, r.bottom() + 2, r.right() - 1, r.bottom() + 2);
    painter.setPen(t);
    painter.drawText(r, Qt::AlignCenter, text());
    painter.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

void SwitcherButton::paintEvent(QPaintEvent*)
{
    const char* name = nullptr;
    // A button held down already shows its active look, before it is checked.
    if (!isDown() && !isChecked())
        name = "normal";
    else if (m_switcherType == Preview)
        name = "preview";
    else if (m_switcherType == Program)
        name = "program";
    // An active button of neither type paints nothing.
    if (!name)
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, look(name));
}
