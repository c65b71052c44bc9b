#pragma once
// The program's frame: a box, a separator line, a raised or sunken panel, or (by default) a
// dark plain panel with a light bottom line, all without a style sheet. User-interface thread;
// owned by its Qt parent.

#include <QFrame>

class Frame : public QFrame {
    Q_OBJECT
public:
    explicit Frame(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
