/*
 * Builds the mask page's controls and lays them out in a grid: the feather row on top, the mask
 * and invert boxes below it, and the choice of alpha or black last. The controls end up as
 * children of root, which deletes them with itself, and their pointers stay in the struct for the
 * page class to use. setupUi itself connects no signals.
 */
#include "app/studio/propertypages/MaskUiForm.h"

#include "app/studio/propertypages/FormParts.h"
#include "app/studio/timeline/KeyframeButton.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpacerItem>
#include <QToolButton>

namespace {
constexpr const char* Context = "MaskUi";
QString text(const char* source)
{
    return QCoreApplication::translate(Context, source);
}
} // namespace

void Ui_MaskUi::setupUi(QWidget* root)
{
    if (root->objectName().isEmpty())
        root->setObjectName(QStringLiteral("MaskUi"));
    root->resize(339, 74);
    gridLayout = new QGridLayout(root);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(4);
    gridLayout->setContentsMargins(0, 6, 0, 0);
    maskKey = FormParts::keyButton(root, "maskKey");
    label_3 = FormParts::label(root, "label_3", Context, "Feather:");
    feather = FormParts::box(root, "feather", 0, 100, 0);
    maskReset = FormParts::resetButton(root, "maskReset", Context);
    isMask = new CheckBox(text("Mask"), root);
    isMask->setObjectName(QStringLiteral("isMask"));
    invertMask = new CheckBox(text("Invert Mask  "), root);
    invertMask->setObjectName(QStringLiteral("invertMask"));
    isAlpha = new QRadioButton(text("Alpha"), root);
    isAlpha->setObjectName(QStringLiteral("isAlpha"));
    // Auto-exclusive buttons with the same parent uncheck each other, so checking isBlack clears
    // isAlpha. Alpha starts checked, so one of the two is set from the beginning.
    isAlpha->setAutoExclusive(true);
    isAlpha->setChecked(true);
    isBlack = new QRadioButton(text("Black"), root);
    isBlack->setObjectName(QStringLiteral("isBlack"));
    isBlack->setAutoExclusive(true);
    gridLayout->addWidget(maskKey, 1, 0);
    gridLayout->addWidget(label_3, 1, 1);
    gridLayout->addWidget(feather, 1, 2);
    gridLayout->addWidget(maskReset, 1, 3);
    // The fixed 50-pixel spacers in column 0 of rows 2 and 3 keep the boxes and radio buttons in
    // line with the feather label, clear of the key button's column.
    gridLayout->addItem(new QSpacerItem(50, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 2, 0);
    gridLayout->addWidget(isMask, 2, 1);
    gridLayout->addWidget(invertMask, 2, 2, 1, 2);
    gridLayout->addItem(new QSpacerItem(50, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 3, 0);
    gridLayout->addWidget(isAlpha, 3, 1);
    gridLayout->addWidget(isBlack, 3, 2);
    QWidget::setTabOrder(feather, isMask);
    QWidget::setTabOrder(isMask, invertMask);
    QWidget::setTabOrder(invertMask, maskReset);
}
