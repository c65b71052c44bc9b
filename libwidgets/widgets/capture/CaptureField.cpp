/*
 * Gives a plain QWidget the look and focus behaviour of a capture field through free functions
 * that keep no state of their own. They find the label again by its object name, so setUp must run
 * before showText has an effect.
 */
#include "libwidgets/widgets/capture/CaptureField.h"

#include "libwidgets/widgets/WidgetPalette.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace CaptureField {

void setUp(QWidget* field)
{
    field->setFocusPolicy(Qt::ClickFocus);
    field->setAttribute(Qt::WA_MacShowFocusRect, true);
    field->setAttribute(Qt::WA_InputMethodEnabled, false);
    auto* label = new QLabel(field);
    label->setObjectName(QStringLiteral("edit"));
    label->setIndent(6);
    // The label fills the whole field and receives the clicks, so its focus is passed on to the
    // field.
    label->setFocusProxy(field);
    auto* layout = new QVBoxLayout(field);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
}

void showText(QWidget* field, const QString& text)
{
    if (auto* label = field->findChild<QLabel*>(QStringLiteral("edit")))
        label->setText(text);
}

void paint(QWidget* field)
{
    QPainter p(field);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(WidgetPalette::window(-11));
    const QRect r(1, 1, field->width() - 3, field->height() - 3);
    p.drawRoundedRect(r, 4, 4);
    if (field->hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(WidgetPalette::accent());
        p.drawRoundedRect(r, 4, 4);
    }
}

} // namespace CaptureField
