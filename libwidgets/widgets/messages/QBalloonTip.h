#pragma once
// A frameless balloon with a title, an optional icon, a close button and a message, drawn as a
// rounded rectangle with an arrow pointing at a screen position. At most one balloon exists at
// a time; it closes itself after its time-out (10 s by default; kept open while the pointer is
// over it) or on a click, and deletes itself when closed. A tray icon is optional: it only
// receives messageClicked() and closes the balloon when destroyed. User-interface thread only;
// the current balloon is unguarded class-wide state.

#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

class QBalloonTip : public QWidget {
    Q_OBJECT
public:
    static void showBalloon(QSystemTrayIcon::MessageIcon icon, const QString& title, const QString& message,
                            QSystemTrayIcon* trayIcon, const QPoint& pos, int timeout, bool showArrow = true);
    static void hideBalloon();
    static void updateBalloonPosition(const QPoint& pos);
    static bool isBalloonVisible();
    // The balloon on screen, or null.
    static QBalloonTip* current();

    QBalloonTip(QSystemTrayIcon::MessageIcon icon, const QString& title, const QString& message,
                QSystemTrayIcon* trayIcon);
    ~QBalloonTip() override;

    void balloon(const QPoint& pos, int msecs, bool showArrow);
    // The time-out given to the last balloon() call that started one (ms; 0 for none).
    int closeTimeout() const { return m_timeout; }
    bool arrowShown() const { return m_showArrow; }

protected:
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QSystemTrayIcon> m_trayIcon;
    QPixmap m_pixmap;
    int m_timerId = -1;
    int m_timeout = 0;
    bool m_showArrow = true;
};
