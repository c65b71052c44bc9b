#include "app/window/RefusedFilesList.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStatusBar>
#include <QWindow>

#include <algorithm>

RefusedFilesList::RefusedFilesList(QWidget* window) : QLabel(window)
{
    setObjectName(QStringLiteral("refusedFilesList"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextFormat(Qt::PlainText);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setMargin(6);
    hide();
    m_hide.setSingleShot(true);
    connect(&m_hide, &QTimer::timeout, this, &RefusedFilesList::dismiss);
}

void RefusedFilesList::showLines(const QStringList& lines, QStatusBar* bar, const QString& summary, int ms)
{
    if (bar != m_bar) {
        if (m_bar)
            disconnect(m_bar, nullptr, this, nullptr);
        m_bar = bar;
        connect(bar, &QStatusBar::messageChanged, this, &RefusedFilesList::barMessageChange);
    }
    m_summary = summary;
    m_lines = lines;
    // Cleared first: the same line shown again is told again.
    bar->clearMessage();
    bar->showMessage(summary, ms);
    setText(lines.join(QLatin1Char('\n')));
    QWidget* window = parentWidget();
    const QPoint barTop = bar->mapTo(window, QPoint(0, 0));
    const QSize wanted = sizeHint();
    const int width = std::min(wanted.width(), window->width());
    const int height = std::min(wanted.height(), barTop.y());
    setGeometry(barTop.x(), barTop.y() - height, width, height);
    raise();
    show();
    m_hide.start(ms);
}

void RefusedFilesList::dismiss()
{
    m_hide.stop();
    hide();
    if (m_bar && m_bar->currentMessage() == m_summary)
        m_bar->clearMessage();
}

void RefusedFilesList::barMessageChange(const QString& message)
{
    if (isVisible() && message != m_summary) {
        m_hide.stop();
        hide();
    }
}

void RefusedFilesList::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    passPressesThrough();
    qApp->installEventFilter(this);
}

bool RefusedFilesList::event(QEvent* event)
{
    if (event->type() == QEvent::WinIdChange)
        passPressesThrough();
    return QLabel::event(event);
}

void RefusedFilesList::passPressesThrough()
{
    // Beside the window's GL views the panel gets a window of the display's own (Qt makes the
    // siblings of native widgets native), and the display hands a press over that window to the
    // panel whatever the widget's attribute says: the display itself is told to let presses
    // through to the window under it.
    if (QWindow* handle = windowHandle())
        handle->setFlag(Qt::WindowTransparentForInput);
}

void RefusedFilesList::hideEvent(QHideEvent* event)
{
    qApp->removeEventFilter(this);
    QLabel::hideEvent(event);
}

bool RefusedFilesList::eventFilter(QObject* watched, QEvent* event)
{
    // Only looked at: the press goes on to the control under the panel. A press soon after
    // another at the same place comes as a double click.
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (press && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == window()) {
        const QPoint at = mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPos());
        if (rect().contains(at))
            QMetaObject::invokeMethod(this, &RefusedFilesList::dismiss, Qt::QueuedConnection);
    }
    return QLabel::eventFilter(watched, event);
}
