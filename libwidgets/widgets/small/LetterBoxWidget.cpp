/*
 * Lays its child out by hand, with no layout object. A new child, a new margin or a resize leads
 * to resizeWidget, which works from the current sizes; the single-shot timer stands between a
 * resize and that call only when a delay is set.
 */
#include "libwidgets/widgets/small/LetterBoxWidget.h"

#include "libwidgets/widgets/WidgetPalette.h"

#include <QLayout>
#include <QStyle>

LetterBoxWidget::LetterBoxWidget(QWidget* parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel);
    enableBackground();
    m_resizeTimer.setSingleShot(true);
    m_resizeTimer.setInterval(0);
    connect(&m_resizeTimer, &QTimer::timeout, this, &LetterBoxWidget::resizeWidget);
}

LetterBoxWidget::~LetterBoxWidget() = default;

void LetterBoxWidget::enableBackground()
{
    setBackgroundColor(WidgetPalette::window(-10));
}

void LetterBoxWidget::setBackgroundColor(const QColor& colour)
{
    QPalette pal = palette();
    pal.setBrush(QPalette::Active, QPalette::Window, colour);
    pal.setBrush(QPalette::Inactive, QPalette::Window, colour);
    // All three colour groups are set, so the background stays the same when the window loses
    // focus or the widget is disabled.
    pal.setBrush(QPalette::Disabled, QPalette::Window, colour);
    setPalette(pal);
    setAutoFillBackground(true);
}

void LetterBoxWidget::clearBackgroundColor()
{
    QPalette pal = palette();
    pal.setBrush(QPalette::Active, QPalette::Window, QColor());
    pal.setBrush(QPalette::Inactive, QPalette::Window, QColor());
    pal.setBrush(QPalette::Disabled, QPalette::Window, QColor());
    setPalette(pal);
    setAutoFillBackground(false);
}

QColor LetterBoxWidget::backgroundColor() const
{
    return palette().color(QPalette::Current, QPalette::Window);
}

void LetterBoxWidget::resizeWidget()
{
    // The pointer is a QPointer, so it reads null once the child is deleted elsewhere.
    if (!m_widget)
        return;
    QSize size = m_widget->sizeIncrement();
    // With an increment of 16x9 in a 320x200 frame this gives 320x180, then 318x178 after a margin
    // of 1; the child's own size limits are applied last.
    size.scale(this->size(), Qt::KeepAspectRatio);
    size -= QSize(2 * m_margin, 2 * m_margin);
    size = QLayout::closestAcceptableSize(m_widget, size);
    m_widget->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, rect()));
}

void LetterBoxWidget::setWidget(QWidget* widget)
{
    // Passing the same widget again must not delete it.
    if (m_widget && m_widget != widget)
        m_widget->deleteLater();
    m_widget = widget;
    if (m_widget) {
        m_widget->setParent(this);
        m_widget->show();
    }
    resizeWidget();
}

void LetterBoxWidget::setMargin(int margin)
{
    if (margin == m_margin)
        return;
    m_margin = margin;
    resizeWidget();
}

void LetterBoxWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (m_resizeTimer.interval() != 0)
        m_resizeTimer.start();
    else
        resizeWidget();
}

QSize LetterBoxWidget::sizeHint() const
{
    return m_widget ? m_widget->sizeHint() : QFrame::sizeHint();
}
