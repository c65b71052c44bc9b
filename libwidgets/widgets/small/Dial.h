#pragma once
// The program's dial: leaves wheel events to its parent (the panel scrolls instead); drawn by
// the style. User-interface thread; owned by its Qt parent.

#include <QDial>

class Dial : public QDial {
    Q_OBJECT
public:
    explicit Dial(QWidget* parent = nullptr);
    ~Dial() override;

protected:
    void wheelEvent(QWheelEvent* event) override;
};
