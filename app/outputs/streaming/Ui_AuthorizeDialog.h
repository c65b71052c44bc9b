#pragma once
// The password sign-in dialog's form: user name and password rows, OK and Cancel. Translated
// texts in context "AuthorizeDialog".

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

class Ui_AuthorizeDialog {
public:
    QVBoxLayout* verticalLayout;
    QHBoxLayout* horizontalLayout;
    QLabel* label_id;
    QLineEdit* id;
    QHBoxLayout* horizontalLayout_2;
    QLabel* label_pw;
    QLineEdit* pw;
    QDialogButtonBox* buttonBox;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

namespace Ui {
class AuthorizeDialog : public Ui_AuthorizeDialog {};
} // namespace Ui
