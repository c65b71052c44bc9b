/*
 * Stacks two labels and a progress bar in a vertical layout on the dialog and gives them starting
 * texts, which ProjectLoadingDialog replaces as a load goes on.
 */
#include "app/shell/Ui_ProjectLoadingDialog.h"

#include "libwidgets/widgets/progress/ProgressBar.h"

#include <QDialog>
#include <QLabel>
#include <QMetaObject>
#include <QVBoxLayout>

void Ui_ProjectLoadingDialog::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("ProjectLoadingDialog"));
    dialog->resize(431, 88);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    titleLabel = new QLabel(dialog);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    verticalLayout->addWidget(titleLabel);
    progressLabel = new QLabel(dialog);
    progressLabel->setObjectName(QStringLiteral("progressLabel"));
    verticalLayout->addWidget(progressLabel);
    progressBar = new ProgressBar(dialog);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    verticalLayout->addWidget(progressBar);
    retranslateUi(dialog);
    // Connects slots named on_<object>_<signal> by looking up object names, so it has to come
    // after the names are set.
    QMetaObject::connectSlotsByName(dialog);
}

// Puts both labels back to their starting text, so a call during a load would wipe the document's
// name and the current item.
void Ui_ProjectLoadingDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(tr("Tornquil"));
    titleLabel->setText(tr("initialize"));
    progressLabel->setText(tr("initialize"));
}
