/*
 * Builds the controls of one downstream keyer and converts between the slot names shown in its
 * media list and the untranslated names carried by its signal and slot. A choice in the list
 * reaches currentIndexChange, which splits the shown text into layout type and index and emits the
 * name rebuilt from them. setCurrentText goes the other way and finds the row by its translated
 * text.
 */
#include "app/switcher/DskWidget.h"

#include "app/control/ModelManager.h"
#include "app/switcher/TransitionWidget.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QGridLayout>
#include <QPushButton>

void Ui_DskWidget::setupUi(QWidget* strip)
{
    if (strip->objectName().isEmpty())
        strip->setObjectName(QStringLiteral("DskWidget"));
    strip->resize(308, 78);
    gridLayout = new QGridLayout(strip);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(2);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    dskPreview = new QPushButton(strip);
    dskPreview->setObjectName(QStringLiteral("dskPreview"));
    dskPreview->setCheckable(true);
    dskPreview->setFocusPolicy(Qt::NoFocus);
    // The left two columns hold three rows: this button and the media list span both, TAKE and
    // AUTO share the third. The transition panel fills column 2 over all three rows.
    gridLayout->addWidget(dskPreview, 0, 0, 1, 2);
    dskMediaList = new ComboBox(strip);
    dskMediaList->setObjectName(QStringLiteral("dskMediaList"));
    dskMediaList->setMaxVisibleItems(20);
    dskMediaList->setFocusPolicy(Qt::NoFocus);
    gridLayout->addWidget(dskMediaList, 1, 0, 1, 2);
    dskTake = new QPushButton(strip);
    dskTake->setObjectName(QStringLiteral("dskTake"));
    dskTake->setCheckable(true);
    dskTake->setFocusPolicy(Qt::NoFocus);
    gridLayout->addWidget(dskTake, 2, 0);
    dskAuto = new QPushButton(strip);
    dskAuto->setObjectName(QStringLiteral("dskAuto"));
    dskAuto->setCheckable(true);
    dskAuto->setFocusPolicy(Qt::NoFocus);
    gridLayout->addWidget(dskAuto, 2, 1);
    dskTransitionList = new TransitionWidget(strip);
    dskTransitionList->setObjectName(QStringLiteral("dskTransitionList"));
    dskTransitionList->setFixedWidth(170);
    dskTransitionList->setMaximumHeight(80);
    gridLayout->addWidget(dskTransitionList, 0, 2, 3, 1);
    retranslateUi(strip);
}

void Ui_DskWidget::retranslateUi(QWidget*)
{
    dskTake->setText(tr("TAKE"));
    dskAuto->setText(tr("AUTO"));
}

DskWidget::DskWidget(QWidget* parent) : QWidget(parent)
{
    ui.setupUi(this);
    connect(ui.dskMediaList, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { currentIndexChange(ui.dskMediaList->itemText(index)); });
}

DskWidget::~DskWidget() = default;

void DskWidget::currentIndexChange(QString text)
{
    const int type = ModelManager::layoutTypeFromStringTranslation(text);
    const int index = ModelManager::layoutIndexFromString(text);
    emit currentIndexChanged(ModelManager::DisplayLayoutName(type, index, true, true));
}

void DskWidget::setCurrentText(QString name)
{
    const int type = ModelManager::layoutTypeFromString(name);
    const int index = ModelManager::layoutIndexFromString(name);
    // The list is searched by exact shown text, so this name has to be built just as the list's
    // entries were.
    const QString shown = ModelManager::DisplayLayoutNameTr(type, index, true, true);
    const int row = ui.dskMediaList->findText(shown);
    if (name.isEmpty() || row < 0)
        return;
    // Moving to another row fires the list's change signal, so currentIndexChanged is emitted here
    // as for a choice by hand; setting the row already current emits nothing.
    ui.dskMediaList->setCurrentIndex(row);
}
