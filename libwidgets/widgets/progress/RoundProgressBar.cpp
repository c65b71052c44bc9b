/*
 * Paints a circular gauge and turns its value into text. Setters store their input and mostly
 * request a repaint; paintEvent() then draws background, base, value, inner disk and text, in that
 * order, into an off-screen image and copies it to the widget. The format string is scanned once
 * into flags when it changes, and valueToText() uses these at each paint. That call also stores
 * the unit line as a side effect, so the unit is current only after the text has been made.
 */
#include "libwidgets/widgets/progress/RoundProgressBar.h"

#include "libwidgets/widgets/WidgetPalette.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>

RoundProgressBar::RoundProgressBar(QWidget* parent)
    : QWidget(parent)
{
}

void RoundProgressBar::setRange(double min, double max)
{
    // Swapped limits are put in order: setMinimum(150) on a range of 0 to 100 gives 100 to 150.
    // The value is then pulled into the new range, which keeps it between the limits for the
    // drawing code.
    if (min > max)
        qSwap(min, max);
    m_min = min;
    m_max = max;
    m_value = qBound(m_min, m_value, m_max);
    if (!m_gradientData.isEmpty())
        m_rebuildBrush = true;
    update();
}

void RoundProgressBar::setMinimum(double min)
{
    setRange(min, m_max);
}

void RoundProgressBar::setMaximum(double max)
{
    setRange(m_min, max);
}

void RoundProgressBar::setValue(double val)
{
    // A value arriving while the widget is hidden is dropped, not kept for later, so the gauge
    // shows the old value until the next call after it becomes visible.
    if (!isVisible() || m_value == val)
        return;
    // 130 on a range of 0 to 100 is stored as 100.
    m_value = qBound(m_min, val, m_max);
    update();
}

void RoundProgressBar::setValue(int val)
{
    setValue(double(val));
}

// The angle in degrees where the value starts, counted counter-clockwise from three o'clock as Qt
// does; the default of 90 is the top.
void RoundProgressBar::setNullPosition(double position)
{
    if (position == m_nullPosition)
        return;
    m_nullPosition = position;
    // The start angle is part of the gradient, so a gradient in use has to be built again.
    if (!m_gradientData.isEmpty())
        m_rebuildBrush = true;
    update();
}

void RoundProgressBar::setBarStyle(BarStyle style)
{
    if (style == m_barStyle)
        return;
    m_barStyle = style;
    update();
}

void RoundProgressBar::setOutlinePenWidth(double width)
{
    if (width == m_outlinePenWidth)
        return;
    m_outlinePenWidth = width;
    update();
}

void RoundProgressBar::setDataPenWidth(double width)
{
    if (width == m_dataPenWidth)
        return;
    m_dataPenWidth = width;
    update();
}

void RoundProgressBar::setDataColors(const QVector<QPair<double, QColor>>& stops)
{
    if (stops == m_gradientData)
        return;
    m_gradientData = stops;
    m_rebuildBrush = true;
    update();
}

void RoundProgressBar::setFormat(const QString& format)
{
    if (format == m_format)
        return;
    m_format = format;
    valueFormatChanged();
}

// An empty format clears all flags, and drawText() then draws neither value nor title.
void RoundProgressBar::resetFormat()
{
    m_format = QString();
    valueFormatChanged();
}

void RoundProgressBar::setDecimals(int count)
{
    // A negative count is ignored and the former one stays.
    if (count < 0 || count == m_decimals)
        return;
    m_decimals = count;
    valueFormatChanged();
}

// In title mode the factor times the value font's pixel size is the distance of title and unit
// from the centre; in the plain layout it has no effect.
void RoundProgressBar::setTitle(const QString& title, const QFont& titleFont, const QFont& valueFont, double factor,
                                bool titleMode)
{
    m_title = title;
    m_titleFont = titleFont;
    m_valueFont = valueFont;
    m_titleFactor = factor;
    m_titleMode = titleMode;
}

// Has to run after each change of the format, since valueToText() replaces only the placeholders
// flagged here.
void RoundProgressBar::valueFormatChanged()
{
    m_formatFlags = 0;
    if (m_format.contains(QLatin1String("%v")))
        m_formatFlags |= FormatValue;
    if (m_format.contains(QLatin1String("%p")))
        m_formatFlags |= FormatPercent;
    if (m_format.contains(QLatin1String("%byte")))
        m_formatFlags |= FormatByte;
    if (m_format.contains(QLatin1String("%connect")))
        m_formatFlags |= FormatConnect;
    update();
}

QString RoundProgressBar::valueText(double value)
{
    return valueToText(value);
}

// Takes bytes per second and divides by 1024 until the number is below 1024 or the units run out.
// 512 gives "0.5 KB/s" and 5242880 gives "5.0 MB/s"; above the last unit the number just grows.
QString RoundProgressBar::humanReadableSize(long long n) const
{
    static const char* units[] = {"KB/s", "MB/s", "GB/s"};
    double number = double(n);
    QString unit;
    if (n < 1024) {
        number = double(n) / 1024;
        unit = QLatin1String(units[0]);
    } else {
        for (const char* u : units) {
            unit = QLatin1String(u);
            number /= 1024;
            if (number < 1024)
                break;
        }
    }
    // Title mode returns the bare number and leaves the unit in m_unit, which is mutable because
    // this method is const.
    if (m_titleMode) {
        m_unit = unit;
        return QStringLiteral("%1").arg(number, 0, 'f', 1);
    }
    return QStringLiteral("%1 %2").arg(number, 0, 'f', 1).arg(unit);
}

QString RoundProgressBar::valueToText(double value) const
{
    QString text = m_format;
    if (m_formatFlags & FormatValue)
        text.replace(QLatin1String("%v"), QString::number(value, 'f', m_decimals));
    if (m_formatFlags & FormatConnect) {
        text.replace(QLatin1String("%connect"), QString::number(value, 'f', m_decimals));
        m_unit = QStringLiteral("connect");
    }
    if (m_formatFlags & FormatPercent) {
        const double span = m_max - m_min;
        // An empty range counts as 0%, which avoids dividing by zero. A value of 5 in 0 to 20
        // gives 25.
        const double p = span == 0 ? 0 : (value - m_min) / span * 100;
        if (m_titleMode) {
            // The percent sign after the placeholder is removed too, because title mode shows it
            // on the unit line. In the plain layout it stays, so "%p%" becomes "25.0%".
            text.replace(QLatin1String("%p%"), QString::number(p, 'f', m_decimals));
            m_unit = QStringLiteral("%");
        } else {
            text.replace(QLatin1String("%p"), QString::number(p, 'f', m_decimals));
        }
    }
    // A byte rate replaces the whole text, including anything else in the format.
    if (m_formatFlags & FormatByte)
        text = humanReadableSize((long long)value);
    return text;
}

void RoundProgressBar::paintEvent(QPaintEvent*)
{
    // The gauge is a square of the shorter side in the top left corner; at 2 pixels or less no
    // room is left inside the margin.
    const int s = qMin(width(), height());
    if (s <= 2)
        return;
    // The full side, not half of it: calculateInnerRect() works with it as a diameter.
    const double outerRadius = s;
    const QRectF baseRect(1, 1, s - 2, s - 2);
    QImage buffer(s, s, QImage::Format_ARGB32_Premultiplied);
    buffer.fill(Qt::transparent);
    {
        QPainter p(&buffer);
        p.setRenderHint(QPainter::Antialiasing, true);
        rebuildDataBrushIfNeeded();
        drawBackground(p, buffer.rect());
        drawBase(p, baseRect);
        const double span = m_max - m_min;
        // The sweep in degrees: a value of 25 in 0 to 100 gives 90.
        const double arcLength = span == 0 ? 0 : 360.0 * (m_value - m_min) / span;
        drawValue(p, baseRect, m_value, arcLength);
        QRectF innerRect;
        double innerRadius = 0;
        calculateInnerRect(baseRect, outerRadius, innerRect, innerRadius);
        drawInnerBackground(p, innerRect);
        drawText(p, innerRect, innerRadius, m_value);
    }
    QPainter painter(this);
    painter.fillRect(baseRect, palette().brush(QPalette::Current, QPalette::Window));
    painter.drawImage(0, 0, buffer);
}

void RoundProgressBar::drawBackground(QPainter& p, const QRectF& baseRect)
{
    p.fillRect(baseRect, WidgetPalette::window());
}

void RoundProgressBar::drawBase(QPainter& p, const QRectF& baseRect)
{
    p.setPen(Qt::NoPen);
    switch (m_barStyle) {
    case RingBar:
        p.setBrush(WidgetPalette::window(-4));
        p.drawEllipse(baseRect);
        break;
    case PieBar:
        p.setBrush(palette().brush(QPalette::Current, QPalette::Base));
        p.drawEllipse(baseRect);
        break;
    case OutlineBar: {
        // The outline look draws its ring with the text colour so it shows on the dark panel.
        p.setPen(QPen(palette().color(QPalette::Current, QPalette::WindowText), m_outlinePenWidth));
        p.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the ellipse is inset by half the pen width to keep the
        // stroke inside the rectangle.
        const double h = m_outlinePenWidth / 2;
        p.drawEllipse(baseRect.adjusted(h, h, -h, -h));
        break;
    }
    }
}

void RoundProgressBar::drawValue(QPainter& p, const QRectF& baseRect, double value, double arcLength)
{
    // Also covers an empty range, where the value equals the minimum, so the division by the span
    // below is never reached with zero.
    if (value == m_min)
        return;
    p.setPen(Qt::NoPen);
    if (m_barStyle == OutlineBar) {
        p.setPen(QPen(WidgetPalette::accent(), m_outlinePenWidth));
        p.setBrush(Qt::NoBrush);
        const double h = m_outlinePenWidth / 2;
        // drawArc() counts in sixteenths of a degree, and a negative sweep runs clockwise: 90
        // degrees from the top is 1440 and -1440.
        p.drawArc(baseRect.adjusted(h, h, -h, -h), int(m_nullPosition * 16), int(-arcLength * 16));
        return;
    }
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(baseRect.center());
    path.arcTo(baseRect, m_nullPosition, -arcLength);
    path.lineTo(baseRect.center());
    const double span = m_max - m_min;
    QColor colour = WidgetPalette::accent();
    // The wedge grows more opaque with the value: alpha is 130 at half range and 180 at the
    // maximum.
    colour.setAlpha(int((value - m_min) / span * 100 + 80));
    p.setBrush(colour);
    p.drawPath(path);
}

// Despite the name, the inner radius is the inner disk's diameter. A side of 100 and a title font
// of 12 pixels give a ring width of 15 and an inner square of 85 placed at 7.5.
void RoundProgressBar::calculateInnerRect(const QRectF&, double outerRadius, QRectF& innerRect, double& innerRadius)
{
    const double ringWidth = m_barStyle == OutlineBar ? m_outlinePenWidth : m_titleFont.pixelSize() + 3;
    innerRadius = outerRadius - ringWidth;
    innerRect = QRectF(ringWidth / 2, ringWidth / 2, innerRadius, innerRadius);
}

void RoundProgressBar::drawInnerBackground(QPainter& p, const QRectF& innerRect)
{
    // Covering the middle of the wedge is what turns it into a ring; the other styles leave it as
    // drawn.
    if (m_barStyle != RingBar)
        return;
    p.setPen(Qt::NoPen);
    p.setBrush(WidgetPalette::window());
    p.drawEllipse(innerRect);
}

void RoundProgressBar::drawText(QPainter& p, const QRectF& innerRect, double, double value)
{
    if (m_format.isEmpty())
        return;
    // Made before anything is drawn, because it also sets the unit used further down.
    const QString text = valueToText(value);
    if (m_titleMode) {
        const double shift = m_valueFont.pixelSize() * m_titleFactor;
        p.setFont(m_valueFont);
        p.setPen(Qt::gray);
        p.drawText(innerRect, Qt::AlignCenter, text);
        p.setFont(m_titleFont);
        p.setPen(Qt::darkGray);
        p.drawText(innerRect.translated(0, -shift), Qt::AlignCenter, m_title);
        p.drawText(innerRect.translated(0, shift), Qt::AlignCenter, m_unit);
    } else {
        // pixelSize() is -1 for a font sized in points; QFontInfo then supplies the real pixel
        // size.
        const int titlePixels = m_titleFont.pixelSize() > 0 ? m_titleFont.pixelSize() : QFontInfo(m_titleFont).pixelSize();
        const double shift = titlePixels > 0 ? innerRect.height() / titlePixels : 0;
        p.setFont(m_valueFont);
        p.setPen(Qt::gray);
        p.drawText(innerRect.translated(0, shift), Qt::AlignCenter, text);
        p.setFont(m_titleFont);
        p.setPen(Qt::darkGray);
        p.drawText(innerRect.translated(0, -shift), Qt::AlignCenter, m_title);
    }
}

void RoundProgressBar::rebuildDataBrushIfNeeded()
{
    if (!m_rebuildBrush)
        return;
    // Cleared first: setPalette() can cause another paint, which then finds nothing left to
    // rebuild.
    m_rebuildBrush = false;
    QConicalGradient gradient(0.5, 0.5, m_nullPosition);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    // Conical gradients run counter-clockwise, so positions are mirrored to follow the clockwise
    // value: a stop at 0.25 goes to 0.75.
    for (const auto& stop : m_gradientData)
        gradient.setColorAt(1.0 - stop.first, stop.second);
    QPalette pal = palette();
    pal.setBrush(QPalette::Active, QPalette::Highlight, gradient);
    pal.setBrush(QPalette::Inactive, QPalette::Highlight, gradient);
    pal.setBrush(QPalette::Disabled, QPalette::Highlight, gradient);
    setPalette(pal);
}
