/*
 * Supplies the default behaviour that concrete tools inherit. The optional pointer, key and touch
 * handlers ignore their event, so a tool overrides just those it wants to consume. State lives in
 * one private object reached through d_ptr, which a subclass may extend and pass in. Cursor
 * changes and handle sizes go through the canvas, and the code that does so allows for a null one.
 * Option widgets are created on first request and belong to the tool.
 */
#include "libkinetstudio/tools/base/ToolBase.h"

#include "libkinetstudio/tools/base/PointerEvent.h"
#include "libkinetstudio/tools/base/ToolSelection.h"
#include "libkinetstudio/canvas/view/CanvasBase.h"
#include "libkinetstudio/canvas/view/ViewConverter.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTouchEvent>
#include <QWidget>

namespace KStudio {

ToolBase::ToolBase(CanvasBase* canvas) : QObject(nullptr), d_ptr(new ToolBasePrivate(this, canvas)) {}

// Takes ownership of data, which must come from new because the destructor deletes it; the virtual
// destructor of ToolBasePrivate lets a subclass pass an extended object.
ToolBase::ToolBase(ToolBasePrivate& data) : QObject(nullptr), d_ptr(&data) {}

ToolBase::~ToolBase()
{
    // The widgets go first, while the private object that lists them still exists.
    qDeleteAll(d_ptr->optionWidgets);
    delete d_ptr;
}

void ToolBase::mouseDoubleClickEvent(PointerEvent* event)
{
    event->ignore();
}

void ToolBase::mouseTripleClickEvent(PointerEvent* event)
{
    event->ignore();
}

void ToolBase::keyPressEvent(QKeyEvent* event)
{
    event->ignore();
}

void ToolBase::keyReleaseEvent(QKeyEvent* event)
{
    event->ignore();
}

void ToolBase::wheelEvent(PointerEvent* event)
{
    event->ignore();
}

void ToolBase::touchEvent(QTouchEvent* event)
{
    event->ignore();
}

QVariant ToolBase::inputMethodQuery(Qt::InputMethodQuery) const
{
    return QVariant();
}

void ToolBase::inputMethodEvent(QInputMethodEvent* event)
{
    // Preedit text is not forwarded. The key code is -1, so handlers must read the text, and the
    // key event lives on the stack and must not be kept after the call.
    if (!event->commitString().isEmpty()) {
        QKeyEvent press(QEvent::KeyPress, -1, Qt::NoModifier, event->commitString(), false, 1);
        keyPressEvent(&press);
    }
    event->accept();
}

void ToolBase::customPressEvent(PointerEvent* event)
{
    event->ignore();
}

void ToolBase::customReleaseEvent(PointerEvent* event)
{
    event->ignore();
}

void ToolBase::customMoveEvent(PointerEvent* event)
{
    event->ignore();
}

bool ToolBase::hasSelection()
{
    ToolSelection* s = selection();
    return s && s->hasSelection();
}

void ToolBase::cut()
{
    // Copying must come first, since the deletion removes what would be copied.
    copy();
    deleteSelection();
}

CanvasBase* ToolBase::canvas() const
{
    return d_ptr->canvas;
}

QString ToolBase::toolId() const
{
    return d_ptr->toolId;
}

void ToolBase::setToolId(const QString& id)
{
    d_ptr->toolId = id;
}

QCursor ToolBase::cursor() const
{
    return d_ptr->currentCursor;
}

void ToolBase::useCursor(const QCursor& cursor)
{
    d_ptr->currentCursor = cursor;
    if (d_ptr->canvas)
        d_ptr->canvas->setCursor(cursor);
}

void ToolBase::addAction(const QString& name, QAction* action)
{
    d_ptr->actions.insert(name, action);
}

QAction* ToolBase::action(const QString& name) const
{
    return d_ptr->actions.value(name, nullptr);
}

QHash<QString, QAction*> ToolBase::actions() const
{
    return d_ptr->actions;
}

QList<QAction*> ToolBase::popupActionList() const
{
    return d_ptr->popupActionList;
}

void ToolBase::setPopupActionList(const QList<QAction*>& list)
{
    d_ptr->popupActionList = list;
}

QList<QWidget*> ToolBase::optionWidgets()
{
    // An empty list counts as not yet created, so a tool without widgets runs createOptionWidgets
    // again on the next call.
    if (d_ptr->optionWidgets.isEmpty())
        d_ptr->optionWidgets = createOptionWidgets();
    return d_ptr->optionWidgets;
}

QList<QWidget*> ToolBase::createOptionWidgets()
{
    QList<QWidget*> widgets;
    QWidget* widget = createOptionWidget();
    if (widget) {
        // An unnamed widget takes the tool's id, so the id has to be set before the first
        // optionWidgets call.
        if (widget->objectName().isEmpty())
            widget->setObjectName(toolId());
        widgets.append(widget);
    }
    return widgets;
}

int ToolBase::handleRadius() const
{
    return d_ptr->canvas ? d_ptr->canvas->handleRadius() : 0;
}

int ToolBase::grabSensitivity() const
{
    return d_ptr->canvas ? d_ptr->canvas->grabSensitivity() : 0;
}

QRectF ToolBase::handleGrabRect(const QPointF& position, const QVector2D& scale) const
{
    const qreal side = 2 * grabSensitivity();
    QRectF r(0, 0, side / qreal(scale.x()), side / qreal(scale.y()));
    // Only the converted size matters, since moveTopLeft then replaces the corner. With a
    // sensitivity of 3 and a scale of 2 the side is 6 / 2 = 3 view pixels.
    if (d_ptr->canvas)
        r = d_ptr->canvas->viewConverter()->viewToDocument(r);
    r.moveTopLeft(position - QPointF(r.width() / 2, r.height() / 2));
    return r;
}

QRectF ToolBase::handlePaintRect(const QPointF& position) const
{
    const qreal side = 2 * handleRadius();
    QRectF r(0, 0, side, side);
    if (d_ptr->canvas)
        r = d_ptr->canvas->viewConverter()->viewToDocument(r);
    r.moveTopLeft(position - QPointF(r.width() / 2, r.height() / 2));
    return r;
}

void ToolBase::setTextMode(bool on)
{
    d_ptr->textMode = on;
}

bool ToolBase::isInTextMode() const
{
    return d_ptr->textMode;
}

void ToolBase::canvasResourceChanged(int, const QVariant&) {}

void ToolBase::documentResourceChanged(int, const QVariant&) {}

void ToolBase::setStatusText(const QString& statusText)
{
    emit statusTextChanged(statusText);
}

} // namespace KStudio
