#pragma once
// A modal one-field name dialog: OK with an empty field shows "Please enter a field" and
// stays open; exec() is accepted only with a name. name() is the text as typed.
//
// Thread: the user-interface thread.

#include <QDialog>

class QLineEdit;
class QPushButton;

class InputDialog : public QDialog {
    Q_OBJECT
public:
    explicit InputDialog(QWidget* parent = nullptr);
    ~InputDialog() override;

    QString name() const;
    QLineEdit* field() const { return m_field; }
    QPushButton* okButton() const { return m_ok; }

public slots:
    void accept() override;

private:
    QLineEdit* m_field;
    QPushButton* m_ok;
};
