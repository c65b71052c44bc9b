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
    // The whole switch is painted as the control, so all of it takes clicks (the base takes
    // them only on its small indicator and text).
    bool hitButton(const QPoint& pos) const override;
};
