#pragma once
// The program's splitter and its handle: the handle is a flat dark bar that reports presses and
// releases, shows the split cursor (or an arrow when owners put buttons on it) and moves the
// splitter only while the left button is held. User-interface thread; owned by Qt parents.

#include <QSplitter>
#include <QSplitterHandle>

class SplitterHandle : public QSplitterHandle {
    Q_OBJECT
public:
    SplitterHandle(Qt::Orientation orientation, QSplitter* parent);

    bool isPressed() const { return m_pressed; }

signals:
    void handlePressed();
    void handleReleased();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_pressed = false;
};

class Splitter : public QSplitter {
    Q_OBJECT
public:
    explicit Splitter(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    QSplitterHandle* createHandle() override;
};
