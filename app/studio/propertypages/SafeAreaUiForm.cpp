/*
 * Builds the safe-area page's controls and places them in an eight-column grid: type and reset on
 * the first row, the check boxes on the second, then one row each for the title and action guides.
 * It only creates and arranges; SafeAreaUi fills in the type entries, the stored values and the
 * connections afterwards.
 */
#include "app/studio/propertypages/SafeAreaUiForm.h"

#include "app/studio/propertypages/FormParts.h"
#include "libwidgets/widgets/colour/ColorButton.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>

namespace {
constexpr const char* Context = "SafeAreaUi";
QString text(const char* source)
{
    return QCoreApplication::translate(Context, source);
}
} // namespace

void Ui_SafeAreaUi::setupUi(QWidget* root)
{
    if (root->objectName().isEmpty())
        root->setObjectName(QStringLiteral("SafeAreaUi"));
    root->resize(341, 109);
    gridLayout = new QGridLayout(root);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(4);
    gridLayout->setContentsMargins(6, 6, 0, 0);
    // An empty widget that reserves 50 pixels at the left edge of the grid.
    widget = new QWidget(root);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    widget->setMinimumSize(50, 20);
    label_6 = FormParts::label(root, "label_6", Context, "Type:");
    safeAreaType = new ComboBox(root);
    safeAreaType->setObjectName(QStringLiteral("safeAreaType"));
    safeAreaReset = new QToolButton(root);
    safeAreaReset->setObjectName(QStringLiteral("safeAreaReset"));
    safeAreaReset->setFocusPolicy(Qt::NoFocus);
    safeAreaReset->setAutoRaise(true);
    safeAreaReset->setIcon(QIcon(QStringLiteral(":/resources/appicons/refresh.png")));
    // The text is not drawn, since the button style below shows the icon alone.
    safeAreaReset->setText(text("Safe Area:"));
    safeAreaReset->setToolButtonStyle(Qt::ToolButtonIconOnly);
    magnet = new CheckBox(text("Magnet"), root);
    magnet->setObjectName(QStringLiteral("magnet"));
    with43 = new CheckBox(text("4:3 Safe"), root);
    with43->setObjectName(QStringLiteral("with43"));
    titleLabel = FormParts::label(root, "titleLabel", Context, "Title Safe Area:");
    // A whole percentage from 0 to 100; SafeAreaUi divides it by 100 before it goes to the view.
    titleScale = FormParts::box(root, "titleScale", 0, 100, 0);
    titlePer = new QLabel(text("%"), root);
    titlePer->setObjectName(QStringLiteral("titlePer"));
    // The same light grey that SafeAreaUi falls back on when no colour is stored, and that its
    // reset sets.
    titleColor = new ColorButton(Qt::lightGray, root);
    titleColor->setObjectName(QStringLiteral("titleColor"));
    actionLabel = FormParts::label(root, "actionLabel", Context, "Action Safe Area:");
    actionScale = FormParts::box(root, "actionScale", 0, 100, 0);
    actionPer = new QLabel(text("%"), root);
    actionPer->setObjectName(QStringLiteral("actionPer"));
    actionColor = new ColorButton(Qt::lightGray, root);
    actionColor->setObjectName(QStringLiteral("actionColor"));

    gridLayout->addWidget(widget, 0, 0);
    // The expanding spacer takes the spare width in column 1 and pushes the controls to the right.
    gridLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    gridLayout->addWidget(label_6, 0, 2);
    // Spans columns 3 to 6, the last of which holds the colour buttons, so the box ends level with
    // them and column 7 is left to the reset button.
    gridLayout->addWidget(safeAreaType, 0, 3, 1, 4);
    gridLayout->addWidget(safeAreaReset, 0, 7);
    gridLayout->addWidget(magnet, 1, 3);
    gridLayout->addWidget(with43, 1, 4, 1, 2);
    gridLayout->addWidget(titleLabel, 2, 2, 1, 2);
    gridLayout->addWidget(titleScale, 2, 4);
    gridLayout->addWidget(titlePer, 2, 5);
    gridLayout->addWidget(titleColor, 2, 6);
    gridLayout->addWidget(actionLabel, 3, 2, 1, 2);
    gridLayout->addWidget(actionScale, 3, 4);
    gridLayout->addWidget(actionPer, 3, 5);
    gridLayout->addWidget(actionColor, 3, 6);
    // Each call puts its second widget right after its first, so the chain has to be built from
    // front to back. The reset button takes no focus and is not part of it.
    QWidget::setTabOrder(safeAreaType, magnet);
    QWidget::setTabOrder(magnet, with43);
    QWidget::setTabOrder(with43, titleScale);
    QWidget::setTabOrder(titleScale, actionScale);
}
