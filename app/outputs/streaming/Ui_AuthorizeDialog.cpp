#include "app/outputs/streaming/Ui_AuthorizeDialog.h"

#include <QCoreApplication>
#include <QMetaObject>

void Ui_AuthorizeDialog::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("AuthorizeDialog"));
    dialog->resize(253, 120);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    const auto row = [dialog](QHBoxLayout*& layout, const char* layoutName, QLabel*& label, const char* labelName,
                         QLineEdit*& edit, const char* editName) {
        layout = new QHBoxLayout();
        layout->setObjectName(QLatin1String(layoutName));
        label = new QLabel(dialog);
        label->setObjectName(QLatin1String(labelName));
        label->setMinimumWidth(70);
        label->setMaximumWidth(70);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(label);
        edit = new QLineEdit(dialog);
        edit->setObjectName(QLatin1String(editName));
        layout->addWidget(edit);
    };
    row(horizontalLayout, "horizontalLayout", label_id, "label_id", id, "id");
    verticalLayout->addLayout(horizontalLayout);
    row(horizontalLayout_2, "horizontalLayout_2", label_pw, "label_pw", pw, "pw");
    pw->setEchoMode(QLineEdit::Password);
    verticalLayout->addLayout(horizontalLayout_2);
    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    verticalLayout->addWidget(buttonBox);
    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_AuthorizeDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("AuthorizeDialog", "Authorize"));
    label_id->setText(QCoreApplication::translate("AuthorizeDialog", "Username:"));
    label_pw->setText(QCoreApplication::translate("AuthorizeDialog", "Password:"));
}
