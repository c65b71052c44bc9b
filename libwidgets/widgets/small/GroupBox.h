#pragma once
// The program's group box: a title at the top left, and for a checkable group a rounded check
// square with a blue mark and a separator line; no frame around the group. User-interface
// thread; owned by its Qt parent.

#include <QGroupBox>

class GroupBox : public QGroupBox {
public:
    explicit GroupBox(QWidget* parent = nullptr);
    ~GroupBox() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
