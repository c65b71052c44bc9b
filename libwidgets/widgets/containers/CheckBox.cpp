/*
 * Both paint events fill a style option from their own button and hand it to one static painter,
 * which takes state and label from that option. The base classes' painting is not called.
 */
#include "libwidgets/widgets/containers/CheckBox.h"

#include "libwidgets/widgets/WidgetPalette.h"

#include <QPainter>
#include <QStyleOptionButton>

CheckBox::CheckBox(QWidget* parent)
    : QCheckBox(parent)
{
}

CheckBox::CheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent)
{
}

void CheckBox::paintIndicatorButton(QAbstractButton* button, const QStyleOptionButton& option)
{
    const QPalette pal = WidgetPalette::palette();
    const QColor text = (option.state & QStyle::State_Enabled)
        ? pal.color(QPalette::Active, QPalette::ButtonText)
        : pal.color(QPalette::Disabled, QPalette::ButtonText);
    // The style decides where the label goes, whereas the square and dot below use fixed
    // coordinates from the button's top left corner.
    const QRect textRect = button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button);
    QPainter p(button);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(31, 31, 31));
    p.drawRect(3, 4, 12, 12);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(67, 67, 67, 128));
    // The square ends at row 4 + 12 - 1 = 15, so row 16 lies directly under it; the line is one
    // pixel shorter at each end.
    p.drawLine(4, 16, 13, 16);
    if (option.state & QStyle::State_On) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(WidgetPalette::accent());
        // The dot is 8 wide in a square of 12, which leaves 2 pixels on each side.
        p.drawEllipse(5, 6, 8, 8);
    }
    p.setPen(text);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, option.text);
}

void CheckBox::paintEvent(QPaintEvent*)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    paintIndicatorButton(this, option);
}

RadioButton::RadioButton(QWidget* parent)
    : QRadioButton(parent)
{
}

RadioButton::RadioButton(const QString& text, QWidget* parent)
    : QRadioButton(text, parent)
{
}

void RadioButton::paintEvent(QPaintEvent*)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    CheckBox::paintIndicatorButton(this, option);
}
