/*
 * Paints the field first, then runs QLineEdit's own painting for the text, selection and cursor.
 */
#include "libwidgets/widgets/containers/LineEdit.h"

#include "libwidgets/widgets/WidgetPalette.h"

#include <QPainter>
#include <QStyleOptionFrame>

LineEdit::LineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setFrame(false);
}

void LineEdit::paintEvent(QPaintEvent* event)
{
    {
        // This block destroys its painter before the base class opens another one; Qt allows only
        // one active painter on a widget.
        QStyleOptionFrame option;
        initStyleOption(&option);
        const QRect c = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(WidgetPalette::window(-11));
        p.drawRoundedRect(c, 6, 6);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(WidgetPalette::window(33, 96));
        // The line runs in the row directly below the field.
        p.drawLine(c.left() + 4, c.bottom() + 1, c.right() - 4, c.bottom() + 1);
    }
    QLineEdit::paintEvent(event);
}
