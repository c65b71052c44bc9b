/*
 * Builds the tracking window from a separate form struct: setupUi() creates the widgets as
 * children of the dialog, lays them out on a grid and ties the button box to accept() and
 * reject(). The dialog's constructor then puts its own translated texts on the two buttons, and
 * form() hands the widgets out.
 */
#include "app/studio/dialogs/TrackingDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

void Ui_TrackingDialog::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("TrackingDialog"));
    dialog->resize(360, 106);
    dialog->setWindowTitle(QCoreApplication::translate("TrackingDialog", "Tracking"));
    auto* grid = new QGridLayout(dialog);
    grid->setObjectName(QStringLiteral("gridLayout"));
    label = new QLabel(QCoreApplication::translate("TrackingDialog", "Render Frame:"), dialog);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    frame = new QLabel(dialog);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setMinimumWidth(40);
    progressBar = new QProgressBar(dialog);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setValue(0);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(label, 0, 0);
    grid->addWidget(frame, 0, 1);
    grid->addWidget(progressBar, 1, 0, 1, 3);
    grid->addWidget(buttonBox, 2, 2);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

TrackingDialog::TrackingDialog(QWidget* parent) : QDialog(parent), m_form(new Ui_TrackingDialog)
{
    m_form->setupUi(this);
    // button() finds both buttons because setupUi() made the box with Ok and Cancel; dropping
    // either flag there would give a null pointer here.
    m_form->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    m_form->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
}

TrackingDialog::~TrackingDialog()
{
    // This frees just the struct of pointers. The widgets are children of the dialog and are
    // deleted by the base class destructor afterwards.
    delete m_form;
}
