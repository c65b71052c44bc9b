#pragma once
// A modal one-field name dialog ("Name:" and a text field over OK and Cancel): OK with an empty
// field shows "Please enter a field" and stays open; Cancel, Escape and closing reject it.
// name() is the text as typed (a name of spaces passes unchanged).
//
// Thread: the user-interface thread.

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

class InputDialog : public QDialog {
    Q_OBJECT
public:
    explicit InputDialog(QWidget* parent = nullptr);
    ~InputDialog() override;

    QString name() const;
    void setName(const QString& name);
    QLineEdit* field() const { return m_field; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

public slots:
    void accept() override;
    void reject() override;

private:
    QLabel* m_label;
    QLineEdit* m_field;
    QDialogButtonBox* m_buttons;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
