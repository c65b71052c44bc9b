/*
 * One paint event draws each look, choosing by frame shape first and by shadow second. Box and
 * HLine return early, so the shadow counts only for the other shapes. A new frame has no shape and
 * QFrame's plain shadow, which leads to the default branch.
 */
#include "libwidgets/widgets/containers/Frame.h"

#include "libwidgets/widgets/WidgetPalette.h"

#include <QLinearGradient>
#include <QPainter>

Frame::Frame(QWidget* parent)
    : QFrame(parent, Qt::WindowFlags())
{
    setFrameShape(QFrame::NoFrame);
}

void Frame::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    if (frameShape() == QFrame::Box) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        // The one-pixel outline adds a column and a row to the rectangle: at width 100 it covers
        // columns 0 to 99, while a plain w would put the right edge outside.
        p.drawRect(0, 0, w - 1, h - 1);
        return;
    }
    if (frameShape() == QFrame::HLine) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QColor(0, 0, 0, 128));
        p.setBrush(Qt::NoBrush);
        p.drawLine(0, 1, w - 1, 1);
        return;
    }
    switch (frameShadow()) {
    case QFrame::Raised: {
        QLinearGradient g(1, 1, 1, h - 2);
        g.setColorAt(0, WidgetPalette::window(10));
        g.setColorAt(1, WidgetPalette::window(-7));
        p.setPen(Qt::black);
        p.setBrush(g);
        p.drawRect(rect());
        // Without antialiasing the highlight stays one sharp row, just inside the top outline.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(WidgetPalette::window(23));
        p.setBrush(Qt::NoBrush);
        p.drawLine(2, 1, w - 3, 1);
        break;
    }
    case QFrame::Sunken: {
        QLinearGradient g(0, 0, 0, h);
        g.setColorAt(0, WidgetPalette::window());
        // The middle stop sits at 40 percent of the height, at y 40 in a frame 100 high.
        g.setColorAt(0.4, WidgetPalette::window(5));
        g.setColorAt(1, WidgetPalette::window(-3));
        p.setBrush(g);
        p.drawRect(rect());
        break;
    }
    default:
        p.setPen(Qt::black);
        p.setBrush(WidgetPalette::window(-7));
        p.drawRect(0, 0, w, h - 1);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(WidgetPalette::window(18));
        p.setBrush(Qt::NoBrush);
        // Drawn after the rectangle because its bottom outline reaches the same last row, which
        // the light line must cover.
        p.drawLine(2, h - 1, w - 2, h - 1);
        break;
    }
}
