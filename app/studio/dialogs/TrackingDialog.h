#pragma once
// A small modal progress window titled "Tracking": a frame counter and a progress bar over OK
// and Cancel. Nothing fills it yet; OK accepts, Cancel, Escape and closing reject.
//
// Thread: the user-interface thread.

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QProgressBar;

struct Ui_TrackingDialog {
    QLabel* label = nullptr;
    QLabel* frame = nullptr;
    QProgressBar* progressBar = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
    void setupUi(QDialog* dialog);
};

class TrackingDialog : public QDialog {
    Q_OBJECT
public:
    explicit TrackingDialog(QWidget* parent = nullptr);
    ~TrackingDialog() override;

    Ui_TrackingDialog* form() const { return m_form; }

private:
    Ui_TrackingDialog* m_form;
};
