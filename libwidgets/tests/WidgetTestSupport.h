#pragma once
// Helpers of the widget tests: answering the next modal window (a modal exec() blocks the
// test), showing a widget and waiting until it is on screen, sending mouse moves with held
// buttons and modifiers the way the window system does, and reading a pixel of a widget.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <ostream>

// Readable colours in failure messages.
inline void PrintTo(const QColor& c, std::ostream* os)
{
    *os << "rgba(" << c.red() << ", " << c.green() << ", " << c.blue() << ", " << c.alpha() << ")";
}

inline std::ostream& operator<<(std::ostream& os, const QString& s)
{
    return os << s.toStdString();
}

namespace WidgetTest {

// Runs answer(w) on the next modal widget once it is up (polled every 20 ms, for up to 20 s).
// Keep the returned object alive until the modal call has returned.
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(QWidget*)> answer)
        : m_answer(std::move(answer))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (m_seen) {
                // An answer that failed leaves the window up: close it so the test goes on
                // (and fails) instead of hanging.
                if (m_answered && m_answered->isVisible() && m_clock.elapsed() > 10000) {
                    if (auto* dialog = qobject_cast<QDialog*>(m_answered.data()))
                        dialog->reject();
                    else
                        m_answered->close();
                }
                if (!m_answered || !m_answered->isVisible())
                    m_timer.stop();
            } else if (modal && modal->isVisible()) {
                m_seen = true;
                m_answered = modal;
                m_clock.restart();
                m_answer(modal);
            } else if (m_clock.elapsed() > 20000) {
                m_timer.stop();
            }
        });
        m_clock.start();
        m_timer.start();
    }
    bool answered() const { return m_seen; }

private:
    std::function<void(QWidget*)> m_answer;
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_seen = false;
    QPointer<QWidget> m_answered;
};

inline bool showAndWait(QWidget* w)
{
    w->show();
    return QTest::qWaitForWindowExposed(w, 10000);
}

inline void sendMove(QWidget* w, const QPoint& pos, Qt::MouseButtons buttons = Qt::LeftButton,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent move(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, buttons, modifiers);
    QApplication::sendEvent(w, &move);
}

inline void sendButton(QWidget* w, QEvent::Type type, const QPoint& pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, pos, w->mapToGlobal(pos), Qt::LeftButton, held, modifiers);
    QApplication::sendEvent(w, &e);
}

inline QColor pixel(QWidget* w, int x, int y)
{
    return w->grab().toImage().pixelColor(x, y);
}

} // namespace WidgetTest

#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

namespace WidgetTest {

// A wheel notch (angle delta y, 120 per notch) over the widget as the window system delivers
// it: spontaneous, so an ignored wheel goes on to the parents.
inline bool sendWheel(QWidget* w, int deltaY, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                      const QPoint& pos = QPoint(-1, -1))
{
    const QPoint at = pos.x() < 0 ? w->rect().center() : pos;
    QWheelEvent wheel(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, deltaY), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    // sendEvent() would clear the spontaneous mark, so the event goes to notify() itself.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::instance()->notify(w, &wheel);
    return wheel.isAccepted();
}

} // namespace WidgetTest
