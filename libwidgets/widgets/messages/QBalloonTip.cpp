/*
 * Shows one message balloon at a time, a rounded tool-tip window with an optional arrow pointing
 * at a screen position. The static functions reach the window through s_currentBalloon:
 * showBalloon first removes the old one, then constructs the new one with its labels and calls
 * balloon(). That method chooses the arrow's corner, moves the window and renders one outline
 * twice, as the window mask and as the pixmap that paintEvent copies. A balloon ends through
 * hideBalloon or through close(), after a timeout, a click or the end of its tray icon, and the
 * pointer is cleared either way.
 */
#include "libwidgets/widgets/messages/QBalloonTip.h"

#include <QBitmap>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimerEvent>

namespace {
QBalloonTip* s_currentBalloon = nullptr;
}

void QBalloonTip::showBalloon(QSystemTrayIcon::MessageIcon icon, const QString& title, const QString& message,
                              QSystemTrayIcon* trayIcon, const QPoint& pos, int timeout, bool showArrow)
{
    hideBalloon();
    // With neither title nor message the call only removes the balloon that was up.
    if (message.isEmpty() && title.isEmpty())
        return;
    s_currentBalloon = new QBalloonTip(icon, title, message, trayIcon);
    // A negative timeout means 10 seconds. Zero is passed on and starts no timer, so the balloon
    // then stays until something closes it.
    s_currentBalloon->balloon(pos, timeout < 0 ? 10000 : timeout, showArrow);
}

void QBalloonTip::hideBalloon()
{
    if (!s_currentBalloon)
        return;
    QBalloonTip* balloon = s_currentBalloon;
    // Cleared before hiding and deleting, so that code run by either step already sees no current
    // balloon.
    s_currentBalloon = nullptr;
    balloon->hide();
    delete balloon;
}

void QBalloonTip::updateBalloonPosition(const QPoint& pos)
{
    if (!s_currentBalloon)
        return;
    s_currentBalloon->hide();
    // A time of 0 leaves a running timer alone, so moving the balloon does not lengthen its life.
    s_currentBalloon->balloon(pos, 0, s_currentBalloon->m_showArrow);
}

bool QBalloonTip::isBalloonVisible()
{
    return s_currentBalloon != nullptr;
}

QBalloonTip* QBalloonTip::current()
{
    return s_currentBalloon;
}

QBalloonTip::QBalloonTip(QSystemTrayIcon::MessageIcon icon, const QString& title, const QString& message,
                         QSystemTrayIcon* trayIcon)
    : QWidget(nullptr, Qt::ToolTip)
    , m_trayIcon(trayIcon)
{
    // Makes close() delete the window as well; hide() does not, which is why hideBalloon deletes
    // it itself.
    setAttribute(Qt::WA_DeleteOnClose);
    if (trayIcon)
        connect(trayIcon, &QObject::destroyed, this, &QWidget::close);

    auto* titleLabel = new QLabel(this);
    titleLabel->installEventFilter(this);
    titleLabel->setText(title);
    titleLabel->setTextFormat(Qt::PlainText);
    QFont f = titleLabel->font();
    f.setWeight(QFont::Bold);
    titleLabel->setFont(f);

    auto* closeButton = new QPushButton(this);
    closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    closeButton->setIconSize(QSize(15, 15));
    closeButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    closeButton->setFixedSize(15, 15);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);

    auto* messageLabel = new QLabel(this);
    messageLabel->installEventFilter(this);
    messageLabel->setText(message);
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    QScreen* screen = QGuiApplication::screenAt(messageLabel->mapToGlobal(QPoint()));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // A message wider than a third of the screen is wrapped: on a screen 1920 wide the limit is
    // 640, and the label gets the height its text needs at that width.
    const int limit = screen ? screen->availableGeometry().width() / 3 : 640;
    if (messageLabel->sizeHint().width() > limit) {
        messageLabel->setWordWrap(true);
        messageLabel->setFixedSize(limit, messageLabel->heightForWidth(limit));
    }

    QIcon si;
    switch (icon) {
    case QSystemTrayIcon::Information:
        si = style()->standardIcon(QStyle::SP_MessageBoxInformation);
        break;
    case QSystemTrayIcon::Warning:
        si = style()->standardIcon(QStyle::SP_MessageBoxWarning);
        break;
    case QSystemTrayIcon::Critical:
        si = style()->standardIcon(QStyle::SP_MessageBoxCritical);
        break;
    default:
        break;
    }

    auto* layout = new QGridLayout;
    // Without an icon the title takes the first two columns, so the close button stays in the
    // third.
    if (!si.isNull()) {
        auto* iconLabel = new QLabel(this);
        iconLabel->setPixmap(si.pixmap(18, 18));
        iconLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        iconLabel->setMargin(2);
        layout->addWidget(iconLabel, 0, 0);
        layout->addWidget(titleLabel, 0, 1);
    } else {
        layout->addWidget(titleLabel, 0, 0, 1, 2);
    }
    layout->addWidget(closeButton, 0, 2);
    layout->addWidget(messageLabel, 1, 0, 1, 3);
    // The window follows the layout's size hint, so the margins that balloon() sets for the arrow
    // also change the window's size.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(3, 3, 3, 3);
    setLayout(layout);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 225));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
}

QBalloonTip::~QBalloonTip()
{
    // hideBalloon has already cleared the pointer when it deletes; the check matters for windows
    // that end by close().
    if (s_currentBalloon == this)
        s_currentBalloon = nullptr;
}

void QBalloonTip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(rect(), m_pixmap);
}

void QBalloonTip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
}

void QBalloonTip::balloon(const QPoint& pos, int msecs, bool showArrow)
{
    m_showArrow = showArrow;
    QScreen* screen = QGuiApplication::screenAt(pos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect scr = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
    QSize sh = sizeHint();
    const int border = 1;
    const int ah = 18, ao = 18, aw = 18, rc = 7;
    // The arrow goes on top if the balloon fits below the position. On a screen 1080 high, a
    // balloon 100 high at y 1040 would need 1158, so it is put above with the arrow at the bottom.
    const bool arrowAtTop = pos.y() + sh.height() + ah < scr.height();
    const bool arrowAtLeft = pos.x() + sh.width() - ao < scr.width();
    // The margin on the arrow's side grows by the arrow's height to keep the labels out of that
    // strip. This changes the size hint, which is therefore read again below.
    setContentsMargins(border + 3, border + (arrowAtTop ? ah : 0) + 2, border + 3,
                       border + (arrowAtTop ? 0 : ah) + 2);
    updateGeometry();
    sh = sizeHint();

    int ml, mr, mt, mb;
    const QSize sz = sizeHint();
    // The body rectangle leaves out the arrow strip: a 200 x 118 window with the arrow on top has
    // its body from x 0 to 199 and y 18 to 117.
    if (!arrowAtTop) {
        ml = mt = 0;
        mr = sz.width() - 1;
        mb = sz.height() - ah - 1;
    } else {
        ml = 0;
        mt = ah;
        mr = sz.width() - 1;
        mb = sz.height() - 1;
    }

    QPainterPath path;
    // The outline runs clockwise from the upper left corner. An arrow has to be added while its
    // own edge is being drawn, so the top cases come before the right side and the bottom cases
    // after it.
    path.moveTo(ml + rc, mt);
    if (arrowAtTop && arrowAtLeft) {
        if (showArrow) {
            path.lineTo(ml + ao, mt);
            path.lineTo(ml + ao, mt - ah);
            path.lineTo(ml + ao + aw, mt);
        }
        // The tip lies ao pixels from the window's left, so this shift puts it on the position.
        // The clamp keeps the window 2 pixels inside the screen and may move the tip off: with
        // pos.x 5 the window goes to 2 and the tip to 20.
        move(qMax(pos.x() - ao, scr.left() + 2), pos.y());
    } else if (arrowAtTop && !arrowAtLeft) {
        if (showArrow) {
            path.lineTo(mr - ao - aw, mt);
            path.lineTo(mr - ao, mt - ah);
            path.lineTo(mr - ao, mt);
        }
        move(qMin(pos.x() - sh.width() + ao, scr.right() - sh.width() - 2), pos.y());
    }
    path.lineTo(mr - rc, mt);
    path.arcTo(QRect(mr - rc * 2, mt, rc * 2, rc * 2), 90, -90);
    path.lineTo(mr, mb - rc);
    path.arcTo(QRect(mr - rc * 2, mb - rc * 2, rc * 2, rc * 2), 0, -90);
    if (!arrowAtTop && !arrowAtLeft) {
        if (showArrow) {
            path.lineTo(mr - ao, mb);
            path.lineTo(mr - ao, mb + ah);
            path.lineTo(mr - ao - aw, mb);
        }
        move(qMin(pos.x() - sh.width() + ao, scr.right() - sh.width() - 2), pos.y() - sh.height());
    } else if (!arrowAtTop && arrowAtLeft) {
        if (showArrow) {
            path.lineTo(ao + aw, mb);
            path.lineTo(ao, mb + ah);
            path.lineTo(ao, mb);
        }
        // Moved up by the full height, arrow included, so that the tip at the lower edge meets the
        // position.
        move(qMax(pos.x() - ao, scr.left() + 2), pos.y() - sh.height());
    }
    path.lineTo(ml + rc, mb);
    path.arcTo(QRect(ml, mb - rc * 2, rc * 2, rc * 2), -90, -90);
    path.lineTo(ml, mt + rc);
    path.arcTo(QRect(ml, mt, rc * 2, rc * 2), 180, -90);

    QBitmap bitmap(sz);
    bitmap.fill(Qt::color0);
    {
        QPainter p(&bitmap);
        // The mask uses the same pen width as the pixmap below; a narrower one would cut off part
        // of the border.
        p.setPen(QPen(Qt::color1, border));
        p.setBrush(QBrush(Qt::color1));
        p.drawPath(path);
    }
    setMask(bitmap);

    m_pixmap = QPixmap(sz);
    m_pixmap.fill(Qt::transparent);
    {
        QPainter p(&m_pixmap);
        const QColor window = palette().color(QPalette::Window);
        p.setPen(QPen(window.darker(160), border));
        p.setBrush(window);
        p.drawPath(path);
    }

    if (msecs > 0) {
        // An earlier timer is stopped first, since timerEvent knows only the one identifier; -1
        // means that none runs.
        if (m_timerId != -1)
            killTimer(m_timerId);
        m_timerId = startTimer(msecs);
        m_timeout = msecs;
    }
    show();
}

void QBalloonTip::mousePressEvent(QMouseEvent* event)
{
    // Any button closes the balloon, but only the left one is reported to the tray icon. Deletion
    // on close is deferred to the event loop, so the members can still be read here.
    close();
    if (event->button() == Qt::LeftButton && m_trayIcon)
        emit m_trayIcon->messageClicked();
}

void QBalloonTip::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timerId) {
        killTimer(m_timerId);
        m_timerId = -1;
        // A balloon under the mouse stays open. Its timer is already stopped, so it then waits for
        // a click or another call to close it.
        if (!underMouse())
            close();
        return;
    }
    QWidget::timerEvent(event);
}
