#pragma once
// The form of the project loading sheet: the document's name, the kind of item being loaded and
// a progress bar, one above the other.

#include <QCoreApplication>

class ProgressBar;
class QDialog;
class QLabel;
class QVBoxLayout;

class Ui_ProjectLoadingDialog {
    Q_DECLARE_TR_FUNCTIONS(ProjectLoadingDialog)
public:
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* titleLabel = nullptr;
    QLabel* progressLabel = nullptr;
    ProgressBar* progressBar = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};
