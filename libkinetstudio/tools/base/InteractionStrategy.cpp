/*
 * Holds the base of a tool's drag interactions and a rubber-band rectangle built on it. State
 * lives in a private object that subclasses extend and the base destructor deletes. Each mouse
 * move changes the band and asks the canvas to repaint only the areas affected; paint then draws
 * the band from the same rectangle.
 */
#include "libkinetstudio/tools/base/InteractionStrategy.h"

#include "libkinetstudio/tools/base/ToolBase.h"
#include "libkinetstudio/canvas/view/CanvasBase.h"

#include <QPainter>

namespace KStudio {

InteractionStrategy::InteractionStrategy(ToolBase* tool) : d_ptr(new InteractionStrategyPrivate(tool)) {}

// Takes ownership of data, which must come from new because the destructor deletes it.
InteractionStrategy::InteractionStrategy(InteractionStrategyPrivate& data) : d_ptr(&data) {}

InteractionStrategy::~InteractionStrategy()
{
    if (d_ptr->tool)
        d_ptr->tool->setStatusText(QString());
    // The private class has a virtual destructor, so an extended object is also destroyed
    // completely through this base pointer.
    delete d_ptr;
}

void InteractionStrategy::paint(QPainter&) {}

void InteractionStrategy::handleCustomEvent(PointerEvent*) {}

void InteractionStrategy::cancelInteraction() {}

ToolBase* InteractionStrategy::tool() const
{
    return d_ptr->tool;
}

int InteractionStrategy::handleRadius() const
{
    return d_ptr->tool->canvas()->handleRadius();
}

int InteractionStrategy::grabSensitivity() const
{
    return d_ptr->tool->canvas()->grabSensitivity();
}

ShapeRubberSelectStrategy::ShapeRubberSelectStrategy(ToolBase* tool, const QPointF& clicked, bool)
    : InteractionStrategy(*new ShapeRubberSelectStrategyPrivate(tool))
{
    static_cast<ShapeRubberSelectStrategyPrivate*>(d_ptr)->selectRect = QRectF(clicked, QSizeF(0, 0));
}

ShapeRubberSelectStrategy::ShapeRubberSelectStrategy(ShapeRubberSelectStrategyPrivate& data, const QPointF& clicked)
    : InteractionStrategy(data)
{
    data.selectRect = QRectF(clicked, QSizeF(0, 0));
}

QRectF ShapeRubberSelectStrategy::selectedRect() const
{
    // The stored rectangle has a negative width or height after a drag to the left or upwards;
    // normalizing swaps the edges.
    return static_cast<ShapeRubberSelectStrategyPrivate*>(d_ptr)->selectRect.normalized();
}

void ShapeRubberSelectStrategy::paint(QPainter& painter)
{
    auto* d = static_cast<ShapeRubberSelectStrategyPrivate*>(d_ptr);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QColor color(Qt::blue);
    color.setAlphaF(0.5);
    const QBrush brush(color, Qt::SolidPattern);
    // A pen of width 0 is cosmetic: it stays one pixel wide at any zoom.
    painter.setPen(QPen(brush, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(brush);
    QRectF paintRect = d->selectRect.normalized().normalized().adjusted(0, -0.5, 0.5, 0);
    if (painter.hasClipping())
        paintRect = paintRect.intersected(QRectF(painter.clipRegion().boundingRect()));
    painter.drawRect(paintRect);
}

// With Alt held the whole band moves; otherwise the corner opposite the anchor follows the
// pointer.
void ShapeRubberSelectStrategy::handleMouseMove(const QPointF& p, Qt::KeyboardModifiers modifiers)
{
    auto* d = static_cast<ShapeRubberSelectStrategyPrivate*>(d_ptr);
    CanvasBase* canvas = d->tool->canvas();
    if (modifiers & Qt::AltModifier) {
        // The area is repainted before and after the move, or the old band would stay on screen.
        canvas->updateCanvas(d->selectRect.normalized());
        d->selectRect.moveTopLeft(d->selectRect.topLeft() - (d->lastPos - p));
        d->lastPos = p;
        canvas->updateCanvas(d->selectRect.normalized());
        return;
    }
    // Kept up to date on plain moves too, so that pressing Alt later moves the band only by the
    // distance travelled since the last event.
    d->lastPos = p;
    const QPointF anchor = d->selectRect.topLeft();
    const qreal oldRight = anchor.x() + d->selectRect.width();
    const qreal oldBottom = anchor.y() + d->selectRect.height();
    d->selectRect.setBottomRight(p);
    const qreal farBottom = p.y() >= anchor.y() ? qMax(oldBottom, p.y()) : qMin(oldBottom, p.y());
    const qreal farRight = p.x() >= anchor.x() ? qMax(oldRight, p.x()) : qMin(oldRight, p.x());
    // Repaints the strip between the old and new right edges, then the one between the bottom
    // edges. With the anchor at (0, 0) and the corner going from (10, 10) to (15, 12), the strips
    // are x 10 to 15 by y 0 to 12, and x 0 to 15 by y 10 to 12.
    canvas->updateCanvas(QRectF(QPointF(oldRight, anchor.y()), QPointF(p.x(), farBottom)).normalized());
    canvas->updateCanvas(QRectF(QPointF(anchor.x(), oldBottom), QPointF(farRight, p.y())).normalized());
}

void ShapeRubberSelectStrategy::finishInteraction(Qt::KeyboardModifiers)
{
    auto* d = static_cast<ShapeRubberSelectStrategyPrivate*>(d_ptr);
    d->tool->repaintDecorations();
    d->tool->canvas()->updateCanvas(d->selectRect.normalized());
}

} // namespace KStudio
