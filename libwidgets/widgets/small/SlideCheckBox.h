#pragma once
// A check box painted as an on/off slide switch. User-interface thread; owned by its Qt parent.

#include <QCheckBox>

class SlideCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit SlideCheckBox(QWidget* parent = nullptr);
    ~SlideCheckBox() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
