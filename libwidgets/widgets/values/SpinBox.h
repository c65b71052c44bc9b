#pragma once
// An integer spin box without arrow buttons whose value is changed by dragging across it (right
// or up raises it; Shift halves, Control doubles the step); a click without a drag switches it
// to typing. It can show "--" in place of its number (relative state, for a multiple selection
// with differing values) and reports changes with a flag marking the first change of a drag,
// so users can group a drag into one undo step. The wheel never changes it: the surrounding
// panel scrolls instead. User-interface thread; owned by its Qt parent.

#include <QSpinBox>

class QMouseEvent;

class SpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit SpinBox(QWidget* parent = nullptr);
    ~SpinBox() override;

    // Rounded to the nearest integer (halves upward); sets the relative state too.
    void setValue(double val, bool relative);
    bool relative() const { return m_relative; }
    // True while the spin box holds the mouse grab of a drag.
    bool isDragging() const;

    void dragStart(QMouseEvent* event);
    void dragMove(QMouseEvent* event);
    void dragEnd(QMouseEvent* event);

signals:
    void valueChanged(double value, bool first);

public slots:
    void setValue(double val);
    // Receives the base's own valueChanged(int); forwards changes made outside a drag.
    void valueChanged(int value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QString textFromValue(int v) const override;

private:
    void pushCursor(Qt::CursorShape shape);
    void popCursor();

    QPoint m_lastPos;
    bool m_moved = false;
    bool m_firstChange = true;
    bool m_pressed = false;
    bool m_relative = false;
    // This spin box has an override cursor on the application's stack (only ever one).
    bool m_cursorPushed = false;
};
