/*
 * Paints a progress bar without the platform style: a blue bar is drawn into an image, blurred,
 * and copied onto the widget. paintEvent() picks one of two looks by fullRender, and both take
 * their geometry from the style option and their length from value() relative to maximum(). Both
 * open a painter on the widget itself, so they belong inside a paint event.
 */
#include "libwidgets/widgets/progress/ProgressBar.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionProgressBar>
#include <cmath>

// Exported by Qt Widgets without a public header.
void qt_blurImage(QPainter* p, QImage& blurImage, qreal radius, bool quality, bool alphaOnly, int transposed = 0);

namespace {
// A blurred blue rounded bar of the image size, drawn at the painter's position.
QPixmap softBar(const QSizeF& size, const QRectF& bar, qreal radius)
{
    // A bar shorter than half a pixel rounds to zero width and yields a null pixmap, which callers
    // test before drawing.
    const QSize s(int(std::lround(size.width())), int(std::lround(size.height())));
    if (s.width() <= 0 || s.height() <= 0)
        return QPixmap();
    QImage image(s, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the blur works on the image.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(65, 155, 249));
        p.drawRoundedRect(bar, radius, radius);
    }
    QPixmap pixmap(s);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    qt_blurImage(&p, image, 3, false, false);
    return pixmap;
}
} // namespace

ProgressBar::ProgressBar(QWidget* parent)
    : QProgressBar(parent)
{
    // QProgressBar may skip a repaint when it judges a change too small for its own drawing, so
    // each change requests one here.
    connect(this, &QProgressBar::valueChanged, this, [this] { update(); });
}

ProgressBar::~ProgressBar() = default;

QRect ProgressBar::optionRect() const
{
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    return option.rect;
}

void ProgressBar::paintEvent(QPaintEvent*)
{
    if (fullRender)
        renderFull();
    else
        render();
}

void ProgressBar::render()
{
    const QRect o = optionRect();
    const qreal x = o.x(), y = o.y(), w = o.width(), h = o.height();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::Qt4CompatiblePainting, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(11, 11, 11, 128));
    // The groove leaves 8 pixels above and 9 below: a widget 30 high gets a groove 13 high.
    p.drawRoundedRect(QRectF(x, y + 8, w, h - 17), 4, 4);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(76, 76, 76, 128));
    p.setBrush(Qt::NoBrush);
    p.drawLine(int(x + 3), int(y + 8 + h - 17), int(x + w - 3), int(y + 8 + h - 17));
    // A maximum of 0 is Qt's busy state; leaving here avoids the division and shows the bare
    // groove.
    if (maximum() <= 0)
        return;
    // With a width of 200, a maximum of 100 and a value of 50, the bar is 100 wide. After reset()
    // on a range starting at 0 the value is -1, so nothing is drawn.
    const qreal f = value() * (w / maximum());
    if (f <= 0)
        return;
    const qreal b = qMin(f, w);
    const QPixmap bar = softBar(QSizeF(b, h - 17), QRectF(x + 1, y + 1, b - 2, h - 18), 3);
    if (!bar.isNull())
        p.drawPixmap(int(x), int(y + 8), bar);
}

void ProgressBar::renderFull()
{
    const QRect o = optionRect();
    const qreal x = o.x(), y = o.y(), w = o.width(), h = o.height();
    if (maximum() <= 0)
        return;
    QRectF r(x, y, w, h);
    const qreal f = value() * (w / maximum());
    // The bar shrinks only below full width, so a length beyond the widget stays cut at its edge.
    if (f < w)
        r.setWidth(f);
    if (f <= 0)
        return;
    const QPixmap bar = softBar(QSizeF(r.width(), h), r, 2);
    if (bar.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(int(x), int(y), bar);
}
