/*
 * Holds one colour and lets the user change it through a modal dialog or by drag and drop. A click
 * reaches changeColor, whose dialog feeds its interim colours through colorChange while live
 * preview is on; the colour from before the dialog is kept so that it can be put back. A press
 * arms a drag, and a long enough move turns it into a drag instead of a click. Painting runs from
 * paintEvent through drawButton to drawButtonLabel, which draws the swatch.
 */
#include "libwidgets/widgets/colour/ColorButton.h"

#include "libwidgets/widgets/WidgetPalette.h"

#include <QApplication>
#include <QColorDialog>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionButton>

ColorButton::ColorButton(QWidget* parent)
    : QAbstractButton(parent)
{
    init();
}

ColorButton::ColorButton(const QColor& color, QWidget* parent)
    : QAbstractButton(parent)
    , m_color(color)
{
    init();
}

void ColorButton::init()
{
    setAcceptDrops(true);
    connect(this, &QAbstractButton::clicked, this, &ColorButton::changeColor);
}

// Emits nothing, unlike colorChange, so code that sets the colour gets no echo through
// colorChanged.
void ColorButton::setColor(const QColor& color)
{
    m_color = color;
    update();
}

QSize ColorButton::sizeHint() const
{
    return QSize(40, 26);
}

QSize ColorButton::minimumSizeHint() const
{
    return QSize(40, 26);
}

void ColorButton::colorChange(const QColor& color)
{
    m_color = color;
    update();
    emit colorChanged(0, false);
}

void ColorButton::changeColor()
{
    const QColor remembered = m_color;
    // exec runs a nested event loop in which the button, and with it this child dialog, may be
    // destroyed. The QPointer then turns null and the function returns before it touches a member.
    QPointer<QColorDialog> dialog = new QColorDialog(this);
    dialog->setOption(QColorDialog::DontUseNativeDialog);
    // Opens at the swatch's colour (before the preview is wired, which it does not change).
    dialog->setCurrentColor(m_color);
    if (m_livePreview)
        connect(dialog.data(), &QColorDialog::currentColorChanged, this, &ColorButton::colorChange);
    const int result = dialog->exec();
    if (!dialog)
        return;
    if (result == QDialog::Accepted) {
        const QColor selected = dialog->selectedColor();
        if (selected.isValid()) {
            // Live preview may have changed the colour already. Going back to the remembered one
            // first lets listeners see the old colour just before the true flag opens the undoable
            // step.
            m_color = remembered;
            emit colorChanged(0, false);
            m_color = selected;
            update();
            emit colorChanged(0, true);
        }
    } else {
        m_color = remembered;
        update();
        emit colorChanged(0, false);
    }
    disconnect(dialog.data(), nullptr, this, nullptr);
    delete dialog.data();
}

void ColorButton::drawButton(QPainter* painter)
{
    QStyleOptionButton option;
    option.initFrom(this);
    const QRect r = option.rect.adjusted(2, 2, -2, -2);
    const QColor k = WidgetPalette::window();
    QLinearGradient g(r.left(), r.top(), r.left(), r.height());
    if (isDown() || isChecked()) {
        g.setColorAt(0, QColor(24, 24, 24));
        g.setColorAt(1, QColor(16, 16, 16));
        painter->setPen(QColor(20, 20, 20));
        painter->setBrush(g);
        painter->drawRect(r);
    } else {
        painter->setRenderHint(QPainter::Antialiasing, false);
        g.setColorAt(0, WidgetPalette::shade(k, 24));
        g.setColorAt(1, WidgetPalette::shade(k, 1));
        painter->setPen(WidgetPalette::shade(k, -18));
        painter->setBrush(g);
        painter->drawRect(r);
        painter->setPen(WidgetPalette::shade(k, 33));
        painter->setBrush(Qt::NoBrush);
        painter->drawLine(r.left() + 2, r.top() + 1, r.right() - 1, r.top() + 1);
    }
    painter->setPen(WidgetPalette::shade(k, 29, 128));
    painter->drawLine(r.left() + 2, r.bottom() + 2, r.right() - 1, r.bottom() + 2);
    painter->save();
    drawButtonLabel(painter);
    painter->restore();
}

void ColorButton::drawButtonLabel(QPainter* painter)
{
    const QPalette::ColorGroup group = !isEnabled() ? QPalette::Disabled : hasFocus() ? QPalette::Active : QPalette::Inactive;
    painter->setPen(palette().color(group, QPalette::ButtonText));
    painter->setBrush(QBrush(m_color));
    const int w = width();
    const int h = height();
    // The swatch takes half of each dimension, centred: at 40 by 26 it starts at (10, 6) and
    // measures 20 by 13.
    painter->drawRect(w / 4, h / 4, w / 2, h / 2);
}

void ColorButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    drawButton(&p);
}

void ColorButton::mousePressEvent(QMouseEvent* event)
{
    m_pressPos = event->pos();
    m_dragArmed = true;
    QAbstractButton::mousePressEvent(event);
}

void ColorButton::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragArmed = false;
    QAbstractButton::mouseReleaseEvent(event);
}

void ColorButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragArmed)
        return;
    const QPoint d = event->pos() - m_pressPos;
    // The distance is the sum of both axes: with a start distance of 10, a move by (6, 4) stays a
    // click and (6, 5) starts the drag.
    if (qAbs(d.x()) + qAbs(d.y()) <= QApplication::startDragDistance())
        return;
    // Disarmed before exec, so further moves start no second drag, and raised so that the release
    // cannot count as a click and open the dialog.
    m_dragArmed = false;
    setDown(false);
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setColorData(m_color);
    // The drag takes ownership of the mime data.
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
}

void ColorButton::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasColor())
        event->ignore();
    else
        event->acceptProposedAction();
}

void ColorButton::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasColor())
        event->accept();
    else
        event->ignore();
}

void ColorButton::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasColor()) {
        event->ignore();
        return;
    }
    m_color = qvariant_cast<QColor>(event->mimeData()->colorData());
    update();
    event->acceptProposedAction();
}
