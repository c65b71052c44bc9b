#pragma once
// A modal confirmation: a message over OK and Cancel. OK accepts; Cancel, Escape and closing
// reject.
//
// Thread: the user-interface thread.

#include <QDialog>

class QLabel;
class QPushButton;

class MessageDialog : public QDialog {
    Q_OBJECT
public:
    explicit MessageDialog(QWidget* parent = nullptr);
    ~MessageDialog() override;

    void setMessage(const QString& message);
    QString message() const;
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QLabel* m_label;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
