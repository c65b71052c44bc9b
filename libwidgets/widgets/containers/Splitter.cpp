/*
 * The splitter supplies its own handle type through createHandle(), and the handle passes its
 * mouse events on to QSplitterHandle, which does the actual moving.
 */
#include "libwidgets/widgets/containers/Splitter.h"

#include "libwidgets/widgets/WidgetPalette.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

SplitterHandle::SplitterHandle(Qt::Orientation orientation, QSplitter* parent)
    : QSplitterHandle(orientation, parent)
{
    setAttribute(Qt::WA_MouseTracking, true);
}

bool SplitterHandle::event(QEvent* event)
{
    // Looked up at each event, so buttons put on the handle later also switch the cursor to the
    // arrow.
    const bool hasChildWidgets = !findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty();
    if (event->type() == QEvent::Enter && !hasChildWidgets)
        setCursor(orientation() == Qt::Vertical ? Qt::SplitVCursor : Qt::SplitHCursor);
    else if ((event->type() == QEvent::Enter || event->type() == QEvent::Leave) && hasChildWidgets)
        setCursor(Qt::ArrowCursor);
    return QSplitterHandle::event(event);
}

void SplitterHandle::mousePressEvent(QMouseEvent* event)
{
    // The signal goes out before the flag changes, so a directly connected slot still reads the
    // old isPressed(); the release below works the same way.
    emit handlePressed();
    m_pressed = true;
    QSplitterHandle::mousePressEvent(event);
}

void SplitterHandle::mouseReleaseEvent(QMouseEvent* event)
{
    emit handleReleased();
    m_pressed = false;
    QSplitterHandle::mouseReleaseEvent(event);
}

void SplitterHandle::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking delivers moves without a button held; these stop here.
    if (m_pressed)
        QSplitterHandle::mouseMoveEvent(event);
}

void SplitterHandle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(Qt::NoPen);
    p.setBrush(WidgetPalette::window());
    p.drawRect(rect());
}

Splitter::Splitter(QWidget* parent)
    : QSplitter(parent)
{
}

// Left empty so that QSplitter draws no frame of its own.
void Splitter::paintEvent(QPaintEvent*)
{
}

QSplitterHandle* Splitter::createHandle()
{
    return new SplitterHandle(orientation(), this);
}
