/*
 * Turns a horizontal scroll bar into a zoom control whose handle can be pulled at both ends.
 * Dragging a grip changes the page step, the maximum and, at the start grip, the value; each such
 * change comes back through sliderChange() to updateRect(), which recomputes the zones in pixels
 * and emits the scale and the value. Painting and hit testing both read those zones. After
 * setLength() the minimum is 0, and the grip drags keep page step plus maximum equal to the
 * length, which the scale relies on.
 */
#include "app/studio/timeline/ResizeScrollBar.h"

#include "libwidgets/widgets/WidgetPalette.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

namespace {
// All in pixels. kGripStop is how near a dragged grip may come to the opposite edge of the handle,
// and kEdge is the distance from a grip's outer edge to its middle pixel (7 + 1 + 7 = 15).
constexpr int kGripWidth = 15;
constexpr int kMinimumHandle = 30;
constexpr int kGripStop = 50;
constexpr int kEdge = 7;
} // namespace

ResizeScrollBar::ResizeScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent)
{
    // The rounded corners leave pixels uncovered, so Qt must not assume that paintEvent() fills
    // the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

// Setting the same length again returns early and so keeps the user's zoom and position. m_length
// is stored before the range changes, because each of the setters below can run updateRect(),
// which divides by it. A maximum of 0 also brings the value back to 0.
void ResizeScrollBar::setLength(int value)
{
    if (value == m_length)
        return;
    m_length = value;
    setMinimum(0);
    setMaximum(0);
    setPageStep(value);
}

// Example: a bar 300 pixels wide with length 150, page step 50 and maximum 100 gets a handle of 50
// * 300 / 150 = 100 pixels. At value 50 it starts halfway along the remaining 200 pixels, so it
// covers 100 to 199.
void ResizeScrollBar::updateRect()
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const int barLength = orientation() == Qt::Horizontal ? width() : height();
    const int range = maximum() - minimum() + pageStep();
    const int handleLength = range > 0 ? pageStep() * barLength / range : barLength;
    const int start = QStyle::sliderPositionFromValue(minimum(), maximum(), sliderPosition(),
                                                      barLength - handleLength, option.upsideDown);
    if (orientation() == Qt::Horizontal) {
        // The handle is at least 30 pixels wide, exactly two grips, so the grips never overlap.
        const int right = qMax(start + handleLength - 1, start + kMinimumHandle - 1);
        m_handleZone.current = QRect(QPoint(start, 0), QPoint(right, height() - 1));
        m_startGrip.current = QRect(QPoint(start, 0), QPoint(start + kGripWidth - 1, height() - 1));
        m_endGrip.current = QRect(QPoint(right - kGripWidth + 1, 0), QPoint(right, height() - 1));
    }
    // With maximum 100 and length 150 this emits 1/3. It goes out before the value, so a listener
    // to both knows the new scale when the position arrives.
    if (m_length != 0)
        emit scaleChanged(1.0 - double(maximum()) / double(m_length));
    // Also sent when only the range, the page step or the width has changed, so listeners must
    // expect the same value again.
    emit valueChanged(value());
}

void ResizeScrollBar::sliderChange(SliderChange change)
{
    QScrollBar::sliderChange(change);
    updateRect();
    update();
}

// A new width moves the zones without changing the value or range, so sliderChange() would not be
// called for it.
void ResizeScrollBar::resizeEvent(QResizeEvent* event)
{
    QScrollBar::resizeEvent(event);
    updateRect();
}

void ResizeScrollBar::paintEvent(QPaintEvent*)
{
    const QColor base = WidgetPalette::window();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Source mode replaces the pixels; a transparent fill in the normal mode would leave them as
    // they were.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(Qt::NoPen);
    painter.setBrush(WidgetPalette::shade(base, -10));
    painter.drawRoundedRect(QRectF(0, 0, width(), height() - 1), 5, 5);
    const QRect handle = m_handleZone.current;
    painter.setBrush(WidgetPalette::shade(base, m_hovered ? 40 : 20));
    painter.drawRoundedRect(QRectF(handle.left() + 1, handle.top() + 1, handle.right() - handle.left() - 1,
                                   handle.bottom() - handle.top() - 2),
                            4, 4);
    // The mark is the innermost two pixels of the 15-pixel grip; the end grip mirrors it.
    const QRect startMark(QPoint(m_startGrip.current.left() + 13, m_startGrip.current.top() + 2),
                          QPoint(m_startGrip.current.right(), m_startGrip.current.bottom() - 3));
    const QRect endMark(QPoint(m_endGrip.current.left(), m_endGrip.current.top() + 2),
                        QPoint(m_endGrip.current.right() - 13, m_endGrip.current.bottom() - 3));
    painter.setBrush(WidgetPalette::shade(base, -10));
    painter.drawRect(startMark);
    painter.drawRect(endMark);
    painter.setBrush(Qt::green);
    if (m_handleZone.isPressed) {
        painter.drawRect(startMark);
        painter.drawRect(endMark);
    } else if (m_startGrip.isPressed) {
        painter.drawRect(startMark);
    } else if (m_endGrip.isPressed) {
        painter.drawRect(endMark);
    }
}

// A press on a grip is kept from QScrollBar, which would otherwise start its own drag or paging.
void ResizeScrollBar::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->pos();
    if (m_startGrip.current.contains(point)) {
        m_startGrip.isPressed = true;
        // The right edge at the moment of the press is the fixed end of a start-grip drag; the
        // current zone is recomputed with every step.
        m_handleZone.pressed = m_handleZone.current;
        return;
    }
    if (m_endGrip.current.contains(point)) {
        m_endGrip.isPressed = true;
        return;
    }
    if (m_handleZone.current.contains(point))
        m_handleZone.isPressed = true;
    QScrollBar::mousePressEvent(event);
}

void ResizeScrollBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_startGrip.isPressed && !m_endGrip.isPressed) {
        QScrollBar::mouseMoveEvent(event);
        return;
    }
    // The pointer counts as the middle of the grip, hence the limits of 7 pixels at either side
    // and the 7 subtracted or added below.
    const double w = width();
    const double x = qBound<double>(kEdge, qRound(event->localPos().x()), w - kEdge);
    if (m_startGrip.isPressed) {
        // Example: width 300, length 150, handle over the whole bar. Pulling the start grip to x =
        // 67 gives value 60 / 300 * 150 = 30 and page 150 - 30 = 120, so the last visible frame
        // stays put.
        const int newValue = int((qMin(x, double(m_handleZone.current.right() - kGripStop)) - kEdge) / w * m_length);
        const int page = qMax(1, int((m_handleZone.pressed.right() + 1) / w * m_length - newValue));
        setPageStep(page);
        // The maximum has to be set before the value: coming from maximum 0, a value of 30 would
        // be cut back to 0.
        setMaximum(m_length - page);
        setValue(newValue);
    } else {
        // The value stays and only the end moves. With value 30, width 300 and length 150, x = 143
        // gives 150 / 300 * 150 - 30 = 45 frames and a maximum of 105.
        const int page =
            qMax(1, int((qMax(x, double(m_handleZone.current.left() + kGripStop)) + kEdge) / w * m_length - value()));
        setPageStep(page);
        setMaximum(m_length - page);
    }
}

void ResizeScrollBar::mouseReleaseEvent(QMouseEvent* event)
{
    QScrollBar::mouseReleaseEvent(event);
    // Clears all three flags, whichever zone was pressed; the repaint then takes away the green
    // marks.
    m_handleZone.isPressed = m_startGrip.isPressed = m_endGrip.isPressed = false;
    update();
}

void ResizeScrollBar::enterEvent(QEvent* event)
{
    m_hovered = true;
    QScrollBar::enterEvent(event);
}

void ResizeScrollBar::leaveEvent(QEvent* event)
{
    m_hovered = false;
    QScrollBar::leaveEvent(event);
}
