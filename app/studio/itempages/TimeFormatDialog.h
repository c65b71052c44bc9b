#pragma once
// The clock page's help on format patterns: what each date and time expression shows, and a few
// example patterns with what they give.
//
// Thread: the user-interface thread.

#include <QDialog>

class Ui_TimeFormatDialog;

class TimeFormatDialog : public QDialog {
    Q_OBJECT
public:
    explicit TimeFormatDialog(QWidget* parent = nullptr);
    ~TimeFormatDialog() override;

    // The help text as the dialog shows it.
    static QString helpText();

private:
    Ui_TimeFormatDialog* ui = nullptr;
};
