/*
 * Draws a ruler's frame, ticks and numbers into a frame buffer and copies that picture onto the
 * canvas at each paint. Ruler holds the geometry, unit and dirty flag; paint() hands the ruler to
 * the strategy chosen by its orientation, and both strategies end in the shared
 * PaintingStrategy::draw(). setRect() and a changed setOffset() raise the flag, and draw() lowers
 * it only after a complete build, so a clean ruler costs no more than the copy. Building needs a
 * converter and a rectangle that is not empty.
 */
#include "app/studio/canvas/Ruler.h"

#include "libcommon/gl/GLWrappers.h"
#include "libkinetstudio/canvas/view/ViewConverter.h"
#include "libkinetstudio/gl/TexturePainter.h"
#include "libwidgets/widgets/WidgetPalette.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>

namespace {

const QColor kTickColour(151, 151, 151, 255);

double devicePixelRatio(const QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    return device ? device->devicePixelRatioF() : 1.0;
}

} // namespace

PaintingStrategy::~PaintingStrategy() = default;

QSize PaintingStrategy::sizeHint()
{
    const int ascent = QFontMetrics(QFont(QStringLiteral("Arial"), 10)).ascent();
    return QSize(ascent + 7, ascent + 7);
}

void PaintingStrategy::draw(Ruler* ruler, QPainter& painter, bool vertical)
{
    const QRectF r = ruler->boundingRect();
    const KStudio::ViewConverter* conv = ruler->viewConverter();
    const KStudio::Unit& unit = ruler->unit();
    const auto toView = [conv, vertical](double value) {
        return vertical ? conv->documentToViewY(value) : conv->documentToViewX(value);
    };
    if (ruler->isDirty() && conv) {
        m_pixelRatio = devicePixelRatio(painter);
        m_lengthInPixel = toView(ruler->rulerLength());
        const QRectF frame = vertical ? QRectF(0, 0, r.width() - 1, r.height()) : QRectF(0, 0, r.width(), r.height() - 1);
        // The buffer is sized in device pixels: a horizontal ruler of 800 by 16 has a frame of 800
        // by 15, which at a ratio of 2 makes 1600 by 30. The scale set below lets the painting
        // stay in view pixels.
        const QSize size(qRound(qRound(frame.width()) * m_pixelRatio), qRound(qRound(frame.height()) * m_pixelRatio));
        m_cache.reset();
        if (size.width() <= 0 || size.height() <= 0)
            return;
        m_cache = std::make_unique<GLFramebufferObject>(size, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D,
                                                        GLenum(GL_RGBA8));
        QPainter p(m_cache.get());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(frame, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.scale(m_pixelRatio, m_pixelRatio);
        p.fillRect(r, WidgetPalette::window());
        p.setPen(QApplication::palette().color(QPalette::Current, QPalette::Mid));
        p.setBrush(Qt::NoBrush);
        p.drawRect(frame);

        double numberStep = ruler->numberStepForUnit();
        int stepPx = qRound(toView(unit.fromUserValue(numberStep)));
        p.setFont(QFont(QStringLiteral("Arial"), 10));
        // A step of zero would keep the doubling loop below running for ever, and the offset is
        // divided by it later.
        if (stepPx == 0 || (vertical && stepPx < 0)) {
            // Too small a zoom to number: nothing this time, and the ruler stays dirty.
            p.end();
            return;
        }
        const QFontMetrics metrics = p.fontMetrics();
        int maxWidth = 0;
        if (m_lengthInPixel > 0)
            for (int k = 0; double(k) * stepPx < m_lengthInPixel; ++k)
                maxWidth = std::max(maxWidth, metrics.horizontalAdvance(QString::number(qRound(k * numberStep))));
        // A number needs 20 pixels beyond the widest label. With labels 24 wide and a step of 20,
        // 44 must fit, so the step doubles to 40 and then 80, and the number step grows fourfold
        // with it.
        while (maxWidth + 20 > stepPx) {
            stepPx *= 2;
            numberStep *= 2;
        }

        const int o = ruler->offset();
        const int halfStep = std::max(1, qRound(stepPx * 0.5));
        const int quarterStep = std::max(1, qRound(stepPx * 0.25));
        // Integer division cuts towards zero, so the counts need raising only for a positive
        // offset. With a step of 100, offset 250 gives 2, raised to 3 (the tick at 300), while
        // -250 gives -2, already the first tick inside, at -200.
        int numbered = o / stepPx;
        int half = o / halfStep;
        int quarter = o / quarterStep;
        if (o > 0) {
            ++numbered;
            ++half;
            ++quarter;
        }
        // Positions come from the scene value, not from adding stepPx, so rounding does not pile
        // up: at 33.4 pixels a step the third tick lies at 100, where three steps of 33 would give
        // 99.
        const auto at = [&](double sceneValue) { return qRound(toView(unit.fromUserValue(sceneValue))); };
        int nextNumbered = at(numbered * numberStep);
        int nextHalf = at(half * numberStep / 2);
        int nextQuarter = at(quarter * numberStep / 4);
        // The loop below finds marks by equality, so a mark already behind start would never be
        // met or moved on.
        const int start = std::min({o, nextNumbered, nextQuarter});
        const int end = (vertical ? qRound(r.height()) : qRound(r.width())) + o;

        const QPen numberPen(kTickColour);
        const QPen tickPen(kTickColour);
        p.setPen(tickPen);
        const double bottom = r.height() - 1;
        const double right = r.width() - 1;
        const auto tick = [&](int i, double length) {
            if (i == 0)
                return;
            if (vertical)
                p.drawLine(QPointF(right - length, i), QPointF(right - 1, i));
            else
                p.drawLine(columnLine(i, bottom - 1, bottom - length));
        };
        for (int i = 0; start + i < end; ++i) {
            const int pos = start + i;
            if (pos == nextNumbered) {
                tick(i, 4);
                const QString text = QString::number(qRound(numbered * numberStep));
                const double halfWidth = metrics.horizontalAdvance(text) / 2.0;
                p.setPen(numberPen);
                if (vertical) {
                    p.save();
                    p.translate(right - 4, i);
                    p.rotate(-90);
                    p.drawText(QPointF(-halfWidth, -1), text);
                    p.restore();
                } else {
                    p.drawText(QPointF(i - halfWidth, bottom - 5), text);
                }
                p.setPen(tickPen);
                // A numbered tick is also a half and a quarter mark, so all three counts move on
                // together. From 0 with a step of 100 the next marks are 100, 50 and 25; the half
                // mark at 50 likewise takes the quarter count on to 75.
                ++numbered;
                ++half;
                ++quarter;
                nextNumbered = at(numbered * numberStep);
                nextHalf = at(half * numberStep / 2);
                nextQuarter = at(quarter * numberStep / 4);
            } else if (pos == nextHalf) {
                tick(i, 4);
                ++half;
                ++quarter;
                nextHalf = at(half * numberStep / 2);
                nextQuarter = at(quarter * numberStep / 4);
            } else if (pos == nextQuarter) {
                tick(i, 2);
                ++quarter;
                nextQuarter = at(quarter * numberStep / 4);
            }
        }
        // Reached only by a full build; the early returns above leave the flag up, so the next
        // paint tries again.
        ruler->setDirty(false);
        ++m_builds;
        p.end();
    }
    if (!m_cache)
        return;
    const QSize size = m_cache->size();
    // Back to view pixels, cut to whole ones: at a ratio of 1.5 a side of 15 was stored as 23, and
    // 23 / 1.5 gives 15 again.
    const QRectF target(0, 0, int(size.width() / m_pixelRatio), int(size.height() / m_pixelRatio));
    // GL holds the picture bottom row first: the source runs from the top row down.
    if (!KStudio::drawTextureInPainter(&painter, target, m_cache->texture(), size,
                                       QRectF(0, size.height(), size.width(), -size.height())))
        painter.drawImage(target, m_cache->toImage());
}

Ruler::Ruler(Qt::Orientation orientation, const KStudio::ViewConverter* converter)
    : m_orientation(orientation), m_converter(converter)
{
    if (orientation == Qt::Horizontal)
        m_strategy = std::make_unique<HorizontalPaintingStrategy>();
    else
        m_strategy = std::make_unique<VerticalPaintingStrategy>();
}

Ruler::~Ruler() = default;

double Ruler::numberStepForUnit() const
{
    switch (m_unit.type()) {
    case KStudio::Unit::Millimeter:
    case KStudio::Unit::Inch:
    case KStudio::Unit::Centimeter:
    case KStudio::Unit::Decimeter:
        return 1;
    case KStudio::Unit::Point:
        return 100;
    case KStudio::Unit::Pica:
    case KStudio::Unit::Cicero:
        return 10;
    case KStudio::Unit::Pixel:
        break;
    }
    return 100;
}

void Ruler::setRect(const QRectF& rect)
{
    m_rect = rect;
    m_length = m_orientation == Qt::Horizontal ? rect.width() : rect.height();
    m_dirty = true;
}

bool Ruler::contains(const QPointF& point) const
{
    return point.x() >= m_rect.left() && point.x() <= m_rect.right() && point.y() >= m_rect.top() &&
           point.y() <= m_rect.bottom();
}

void Ruler::setOffset(int offset)
{
    // ViewManager sets the offset at each paint, so an unchanged value must not cost a rebuild.
    if (offset != m_offset)
        m_dirty = true;
    m_offset = offset;
}

void Ruler::paint(QPainter& painter)
{
    painter.save();
    m_strategy->drawMeasurements(this, painter);
    painter.restore();
}
