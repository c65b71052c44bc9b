/*
 * Draws a left arrow, a diamond and a right arrow in one widget and turns presses on them into
 * signals that carry m_keyframeType. initialize places the three rectangles that drawing and hit
 * testing share. keyframeStatus says which parts are lit, and so what a press does, while mouse
 * movement sets the hover part used for the red outline and the tooltip. Keyframes are not edited
 * here; that is left to the receivers of the signals.
 */
#include "app/studio/timeline/KeyframeButton.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

// Runs clockwise from the top corner: the rectangle (20, 5, 10, 10) gives (25, 5), (30, 10), (25,
// 15) and (20, 10).
QPolygonF diamondFromRect(const QRectF& r)
{
    return QPolygonF({QPointF(r.x() + r.width() / 2, r.y()), QPointF(r.x() + r.width(), r.y() + r.height() / 2),
                      QPointF(r.x() + r.width() / 2, r.y() + r.height()), QPointF(r.x(), r.y() + r.height() / 2)});
}

// The tip is the middle of the left edge: (5, 5, 10, 10) gives (5, 10), (15, 5) and (15, 15).
QPolygonF leftArrowFromRect(const QRectF& r)
{
    return QPolygonF({QPointF(r.x(), r.y() + r.height() / 2), QPointF(r.x() + r.width(), r.y()),
                      QPointF(r.x() + r.width(), r.y() + r.height())});
}

QPolygonF rightArrowFromRect(const QRectF& r)
{
    return QPolygonF({QPointF(r.x(), r.y()), QPointF(r.x() + r.width(), r.y() + r.height() / 2),
                      QPointF(r.x(), r.y() + r.height())});
}

namespace {
// Both edges of the rectangle count.
bool hits(const QRectF& r, const QPoint& p)
{
    return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
}
} // namespace

KeyframeButton::KeyframeButton(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a mouse button is held, and the hover
    // outline and tooltips would not follow the pointer.
    setMouseTracking(true);
}

void KeyframeButton::keyframeStatus(bool previous, bool atCurrent, bool next)
{
    m_hasPrevious = previous;
    m_hasKeyframe = atCurrent;
    m_hasNext = next;
    update();
}

void KeyframeButton::initialize()
{
    // The parts are 10 wide with gaps of 5 and reach to x 45 and y 15, so a smaller widget would
    // cut them off.
    m_leftRect = QRectF(5, 5, 10, 10);
    m_keyframeRect = QRectF(20, 5, 10, 10);
    m_rightRect = QRectF(35, 5, 10, 10);
    m_hasPrevious = m_hasKeyframe = m_hasNext = false;
}

void KeyframeButton::drawButton(QPainter& painter)
{
    // Three layers, in this order: all shapes in faint white, the available ones again in gray,
    // and last the red outline of the hovered part, which the fills would otherwise cover.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 32));
    painter.drawPolygon(leftArrowFromRect(m_leftRect), Qt::OddEvenFill);
    painter.drawPolygon(diamondFromRect(m_keyframeRect), Qt::OddEvenFill);
    painter.drawPolygon(rightArrowFromRect(m_rightRect), Qt::OddEvenFill);
    painter.setBrush(QBrush(Qt::gray, Qt::SolidPattern));
    if (m_hasPrevious)
        painter.drawPolygon(leftArrowFromRect(m_leftRect), Qt::OddEvenFill);
    if (m_hasKeyframe)
        painter.drawPolygon(diamondFromRect(m_keyframeRect), Qt::OddEvenFill);
    if (m_hasNext)
        painter.drawPolygon(rightArrowFromRect(m_rightRect), Qt::OddEvenFill);
    painter.setPen(Qt::red);
    painter.setBrush(Qt::NoBrush);
    if (m_hoverPart == PreviousPart)
        painter.drawPolygon(leftArrowFromRect(m_leftRect), Qt::OddEvenFill);
    else if (m_hoverPart == KeyframePart)
        painter.drawPolygon(diamondFromRect(m_keyframeRect), Qt::OddEvenFill);
    else if (m_hoverPart == NextPart)
        painter.drawPolygon(rightArrowFromRect(m_rightRect), Qt::OddEvenFill);
}

void KeyframeButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawButton(painter);
}

// Tests the rectangles, not the drawn shapes, so a corner beside an arrow still counts. With the
// places set in initialize, (15, 10) is the left arrow and (17, 10) falls in a gap.
int KeyframeButton::partAt(const QPoint& point) const
{
    if (hits(m_leftRect, point))
        return PreviousPart;
    if (hits(m_keyframeRect, point))
        return KeyframePart;
    if (hits(m_rightRect, point))
        return NextPart;
    return NoPart;
}

void KeyframeButton::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->localPos().toPoint();
    if (hits(m_leftRect, point)) {
        // An arrow without a keyframe on its side is drawn faint, and pressing it emits nothing.
        if (m_hasPrevious)
            emit previousKeyframe(m_keyframeType);
    } else if (hits(m_rightRect, point)) {
        if (m_hasNext)
            emit nextKeyframe(m_keyframeType);
    } else if (hits(m_keyframeRect, point)) {
        if (m_hasKeyframe)
            emit removeKeyframe(m_keyframeType);
        else
            emit addKeyframe(m_keyframeType);
        m_hasKeyframe = !m_hasKeyframe;
    }
    update();
    QWidget::mousePressEvent(event);
}

void KeyframeButton::mouseMoveEvent(QMouseEvent* event)
{
    m_hoverPart = partAt(event->localPos().toPoint());
    update();
    QWidget::mouseMoveEvent(event);
}

void KeyframeButton::leaveEvent(QEvent* event)
{
    // No move event comes from outside the widget, so without this the last outline would stay.
    m_hoverPart = NoPart;
    update();
    QWidget::leaveEvent(event);
}

bool KeyframeButton::event(QEvent* event)
{
    // Tooltip events do not reach QWidget::event, so a text set with setToolTip is not shown; the
    // tip depends on the part under the pointer.
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    QString tip;
    switch (m_hoverPart) {
    case PreviousPart:
        tip = QWidget::tr("Previous Keyframe");
        break;
    case KeyframePart:
        // Reads the same flag as a press does, so the tip names what the press would do.
        tip = m_hasKeyframe ? QWidget::tr("Remove Keyframe") : QWidget::tr("Add Keyframe");
        break;
    case NextPart:
        tip = QWidget::tr("Next Keyframe");
        break;
    default:
        // Over a gap, a tip still showing for a neighbouring part is taken away.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(help->globalPos(), tip, this);
    return true;
}
