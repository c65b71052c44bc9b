#pragma once
// The custom server dialog's form: title, server URL, stream key with its eye, "Use
// authentication" with user name and password, OK and Cancel. Translated texts in context
// "ServerDialog".

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

class CheckBox;

class Ui_ServerDialog {
public:
    QVBoxLayout* verticalLayout;
    QLabel* label_title;
    QLineEdit* title;
    QLabel* label_server;
    QLineEdit* streamUrlInput;
    QLabel* label_streamkey;
    QLineEdit* streamKeyInput;
    QToolButton* showStreamKey;
    CheckBox* useAuth;
    QWidget* authContainer;
    QLabel* label_id;
    QLabel* label_pw;
    QLineEdit* id;
    QLineEdit* pw;
    QDialogButtonBox* buttonBox;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};
