#include "libwebview/webengine/PagePopups.h"

#include <QChildEvent>
#include <QImage>
#include <QPainter>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QWidget>

PagePopups::PagePopups(QWidget* view, std::function<void()> changed)
    : m_view(view)
    , m_changed(std::move(changed))
{
    // A popup is made as a child of the view and shown as a window of its own; every child
    // widget is watched, since which one is a popup shows only when it is shown.
    m_view->installEventFilter(this);
    for (QObject* child : m_view->children()) {
        if (child->isWidgetType())
            child->installEventFilter(this);
    }
}

PagePopups::~PagePopups()
{
    for (const QPointer<QQuickWidget>& popup : qAsConst(m_open)) {
        if (popup && popup->quickWindow())
            disconnect(popup->quickWindow(), nullptr, this, nullptr);
    }
}

bool PagePopups::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view) {
        if (event->type() == QEvent::ChildAdded) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child && child->isWidgetType())
                child->installEventFilter(this); // its QObject part is made; that is all this needs
        }
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    // A page in a window of its own (not captured) keeps its popups on the screen.
    if (!widget || !widget->isWindow() || !m_view->testAttribute(Qt::WA_DontShowOnScreen))
        return false;
    switch (event->type()) {
    case QEvent::ParentChange:
        // Made a popup window, not yet shown: a popup of the application takes every key and
        // mouse press of the program while it is open, and this one is not even on the screen.
        // A plain frameless window takes none; the page closes it itself (a click beside it).
        if (widget->windowType() == Qt::Popup)
            widget->overrideWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        break;
    case QEvent::Show:
        // Sent before the window is mapped: from here it never reaches the screen, and it
        // goes on drawing all the same, as the page's own view does.
        widget->setAttribute(Qt::WA_DontShowOnScreen);
        opened(widget);
        break;
    case QEvent::Hide:
        closed(widget);
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (m_changed)
            m_changed();
        break;
    default:
        break;
    }
    return false;
}

void PagePopups::opened(QWidget* popup)
{
    auto* quick = qobject_cast<QQuickWidget*>(popup);
    if (!quick || m_open.contains(quick))
        return;
    m_open.append(quick);
    connect(quick, &QObject::destroyed, this, [this] {
        if (m_changed)
            m_changed(); // gone without being hidden: the next picture is drawn without it
    }, Qt::UniqueConnection);
    if (QQuickWindow* window = quick->quickWindow())
        connect(window, &QQuickWindow::afterRendering, this, [this] {
            if (m_changed)
                m_changed();
        }, Qt::DirectConnection);
    if (m_changed)
        m_changed();
}

void PagePopups::closed(QWidget* popup)
{
    auto* quick = qobject_cast<QQuickWidget*>(popup);
    if (!quick || !m_open.removeAll(quick))
        return;
    if (QQuickWindow* window = quick->quickWindow())
        disconnect(window, nullptr, this, nullptr);
    if (m_changed)
        m_changed();
}

QVector<PagePopups::Popup> PagePopups::open() const
{
    QVector<Popup> popups;
    const QPoint origin = m_view->mapToGlobal(QPoint(0, 0));
    for (const QPointer<QQuickWidget>& popup : m_open) {
        if (!popup || !popup->isVisible())
            continue;
        // The engine keeps a popup within the screen, not within the page: one that runs past
        // the page's right or bottom edge is moved back into the page (the picture is all
        // there is of it), as far as it fits.
        QRect rect(popup->pos() - origin, popup->size());
        rect.moveLeft(qMax(0, qMin(rect.left(), m_view->width() - rect.width())));
        rect.moveTop(qMax(0, qMin(rect.top(), m_view->height() - rect.height())));
        popups.append({popup.data(), rect});
    }
    return popups;
}

QWidget* PagePopups::at(const QPointF& viewPoint, QPointF* local) const
{
    const QVector<Popup> popups = open();
    for (int i = popups.size() - 1; i >= 0; --i) {
        if (QRectF(popups[i].rect).contains(viewPoint)) {
            if (local)
                *local = viewPoint - QPointF(popups[i].rect.topLeft());
            return popups[i].widget;
        }
    }
    return nullptr;
}

void PagePopups::drawOver(QImage& picture) const
{
    const QVector<Popup> popups = open();
    if (popups.isEmpty())
        return;
    QPainter painter(&picture);
    for (const Popup& popup : popups) {
        const QImage image = popup.widget->grabFramebuffer();
        if (!image.isNull())
            painter.drawImage(popup.rect, image);
    }
}
