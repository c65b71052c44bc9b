#pragma once
// One drag interaction of a tool, from the press that creates it to the release (or cancel)
// that ends it. The owning tool forwards every move and deletes it on release; deleting it clears
// the tool's status text.

#include <QPointF>
#include <QRectF>
#include <Qt>

class QPainter;

namespace KStudio {

class PointerEvent;
class ToolBase;

class InteractionStrategyPrivate {
public:
    explicit InteractionStrategyPrivate(ToolBase* tool) : tool(tool) {}
    virtual ~InteractionStrategyPrivate() = default;
    ToolBase* tool;
};

class InteractionStrategy {
public:
    explicit InteractionStrategy(ToolBase* tool);
    virtual ~InteractionStrategy();
    InteractionStrategy(const InteractionStrategy&) = delete;
    InteractionStrategy& operator=(const InteractionStrategy&) = delete;

    virtual void paint(QPainter& painter);
    virtual void handleMouseMove(const QPointF& point, Qt::KeyboardModifiers modifiers) = 0;
    virtual void handleCustomEvent(PointerEvent* event);
    virtual void cancelInteraction();
    virtual void finishInteraction(Qt::KeyboardModifiers modifiers) = 0;

    ToolBase* tool() const;
    int handleRadius() const;
    int grabSensitivity() const;

protected:
    explicit InteractionStrategy(InteractionStrategyPrivate& data);
    InteractionStrategyPrivate* d_ptr;
};

class ShapeRubberSelectStrategyPrivate : public InteractionStrategyPrivate {
public:
    explicit ShapeRubberSelectStrategyPrivate(ToolBase* tool) : InteractionStrategyPrivate(tool) {}
    QRectF selectRect;
    QPointF lastPos;
};

// A rubber-band rectangle; a subclass decides what the rectangle selects.
class ShapeRubberSelectStrategy : public InteractionStrategy {
public:
    ShapeRubberSelectStrategy(ToolBase* tool, const QPointF& clicked, bool useSnapToGrid = false);

    void paint(QPainter& painter) override;
    void handleMouseMove(const QPointF& point, Qt::KeyboardModifiers modifiers) override;
    void finishInteraction(Qt::KeyboardModifiers modifiers) override;

    // The band normalized, in document coordinates.
    QRectF selectedRect() const;

protected:
    ShapeRubberSelectStrategy(ShapeRubberSelectStrategyPrivate& data, const QPointF& clicked);
};

} // namespace KStudio
