#pragma once
// A painted source button with three looks: normal, preview (green) and program (red). The
// pictures are made once per object name and look and kept in the pixmap cache.
//
// Thread: the user-interface thread.

#include <QPushButton>

class SwitcherButton : public QPushButton {
    Q_OBJECT
public:
    enum Type { Plain = 0, Preview = 1, Program = 2 };

    explicit SwitcherButton(QWidget* parent = nullptr);
    SwitcherButton(const QString& text, QWidget* parent = nullptr);

    void setSwitcherType(int type) { m_switcherType = type; update(); }
    int switcherType() const { return m_switcherType; }
    QSize sizeHint() const override { return QSize(64, 34); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap look(const char* name) const;
    int m_switcherType = Plain;
};
