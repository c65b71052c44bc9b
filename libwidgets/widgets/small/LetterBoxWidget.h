#pragma once
// Holds one child widget and keeps it centred at a fixed aspect ratio (the child's size
// increment) inside a margin, optionally laid out only after a resize delay. User-interface
// thread; owned by its Qt parent; owns its child from setWidget on.

#include <QFrame>
#include <QPointer>
#include <QTimer>

class LetterBoxWidget : public QFrame {
    Q_OBJECT
public:
    explicit LetterBoxWidget(QWidget* parent = nullptr);
    ~LetterBoxWidget() override;

    QWidget* widget() const { return m_widget; }
    void setWidget(QWidget* widget);
    int margin() const { return m_margin; }
    void setMargin(int margin);
    unsigned int resizeDelay() const { return unsigned(m_resizeTimer.interval()); }
    void setResizeDelay(unsigned int ms) { m_resizeTimer.setInterval(int(ms)); }
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor& colour);
    void clearBackgroundColor();
    void enableBackground();

    QSize sizeHint() const override;

public slots:
    void resizeWidget();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> m_widget;
    QTimer m_resizeTimer;
    int m_margin = 1;
};
