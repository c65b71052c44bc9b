/*
 * Creates the transition page's widgets, then places them in a grid and chains their tab order.
 * Root is handed to each of them as the parent, so the struct's pointers are for access only.
 * Column 0 holds the labels, columns 1 and 2 the controls and column 3 the reset buttons.
 */
#include "app/studio/propertypages/TransitionUiForm.h"

#include "app/studio/propertypages/FormParts.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {
constexpr const char* Context = "TransitionUi";
} // namespace

void Ui_TransitionUi::setupUi(QWidget* root)
{
    if (root->objectName().isEmpty())
        root->setObjectName(QStringLiteral("TransitionUi"));
    root->resize(357, 90);
    gridLayout = new QGridLayout(root);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(4);
    gridLayout->setContentsMargins(6, 6, 0, 0);
    startPosition = new QPushButton(QCoreApplication::translate(Context, "Start Position"), root);
    startPosition->setObjectName(QStringLiteral("startPosition"));
    startPosition->setCheckable(true);
    // Auto-exclusive buttons with the same parent form one group, so checking either position
    // unchecks the other. Checking the start here means that one of the two is on from the
    // beginning.
    startPosition->setAutoExclusive(true);
    startPosition->setChecked(true);
    endPosition = new QPushButton(QCoreApplication::translate(Context, "End Position"), root);
    endPosition->setObjectName(QStringLiteral("endPosition"));
    endPosition->setCheckable(true);
    endPosition->setAutoExclusive(true);
    label_5 = FormParts::label(root, "label_5", Context, "Duration:");
    duration = FormParts::box(root, "duration", 0, 999, 60);
    durationReset = FormParts::resetButton(root, "durationReset", Context);
    label_6 = FormParts::label(root, "label_6", Context, "Easing:");
    easing = new ComboBox(root);
    easing->setObjectName(QStringLiteral("easing"));
    easing->setIconSize(QSize(24, 20));
    easingReset = FormParts::resetButton(root, "easingReset", Context);
    gridLayout->addWidget(startPosition, 1, 1);
    gridLayout->addWidget(endPosition, 1, 2);
    gridLayout->addWidget(label_5, 2, 0);
    // Spans columns 1 and 2, so the box is as wide as the two position buttons above it together.
    gridLayout->addWidget(duration, 2, 1, 1, 2);
    gridLayout->addWidget(durationReset, 2, 3);
    gridLayout->addWidget(label_6, 3, 0);
    gridLayout->addWidget(easing, 3, 1, 1, 2);
    gridLayout->addWidget(easingReset, 3, 3);
    QWidget::setTabOrder(startPosition, endPosition);
    // Starts from the widget the previous call ended with, which joins the calls into one chain.
    QWidget::setTabOrder(endPosition, duration);
    QWidget::setTabOrder(duration, easing);
}
