#pragma once
// The program's line edit: frameless text on a darker rounded field with a light line below.
// User-interface thread; owned by its Qt parent.

#include <QLineEdit>

class LineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit LineEdit(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
