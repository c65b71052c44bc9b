/*
 * Reports a mouse press as clicked() at once, without calling QLabel's own handler.
 */
#include "libwidgets/widgets/small/ClickableLabel.h"

ClickableLabel::ClickableLabel(QWidget* parent, Qt::WindowFlags)
    : QLabel(parent)
{
}

ClickableLabel::~ClickableLabel() = default;

void ClickableLabel::mousePressEvent(QMouseEvent*)
{
    emit clicked();
}
