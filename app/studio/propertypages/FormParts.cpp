/*
 * Creates ready-configured widgets for the property forms, parented to the given widget, which
 * then owns them.
 */
#include "app/studio/propertypages/FormParts.h"

#include "app/studio/timeline/KeyframeButton.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QCoreApplication>
#include <QLabel>
#include <QToolButton>

namespace FormParts {

QLabel* label(QWidget* parent, const char* name, const char* context, const char* text)
{
    auto* widget = new QLabel(QCoreApplication::translate(context, text), parent);
    widget->setObjectName(QLatin1String(name));
    widget->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return widget;
}

SpinBox* box(QWidget* parent, const char* name, int minimum, int maximum, int start)
{
    auto* widget = new SpinBox(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The range comes first, so the start value is set against the final limits.
    widget->setRange(minimum, maximum);
    widget->setValue(start);
    // Typing 120 reports one change, not 1, 12 and 120.
    widget->setKeyboardTracking(false);
    return widget;
}

KeyframeButton* keyButton(QWidget* parent, const char* name)
{
    auto* widget = new KeyframeButton(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The fixed policy stops the layout from stretching the button; the minimum raises a smaller
    // size hint.
    widget->setMinimumSize(50, 20);
    return widget;
}

QToolButton* resetButton(QWidget* parent, const char* name, const char* context)
{
    auto* widget = new QToolButton(parent);
    widget->setObjectName(QLatin1String(name));
    // A click leaves the keyboard focus where it was, and Tab passes over the button.
    widget->setFocusPolicy(Qt::NoFocus);
    widget->setAutoRaise(true);
    widget->setIcon(QIcon(QStringLiteral(":/resources/appicons/refresh.png")));
    widget->setToolTip(QCoreApplication::translate(context, "Reset"));
    return widget;
}

} // namespace FormParts
