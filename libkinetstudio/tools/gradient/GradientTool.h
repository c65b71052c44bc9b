#pragma once
// Edits the fill and stroke gradients of one shape on the canvas: the handles, the gradient line
// and the colour stops of each, held by one gradient strategy per target. A handle, the line or
// a stop is dragged, a stop dragged far from the line is removed, a double click on the line
// inserts a stop. The tool never writes into the object's style: its host reads the strategies
// after each change. User-interface thread only.

#include "libkinetstudio/tools/base/ToolBase.h"
#include "libkinetstudio/tools/gradient/GradientStrategy.h"
#include "libkinetstudio/tools/snapping/SnapGuide.h"

#include <QMultiMap>
#include <QPainterPath>
#include <QSet>

namespace KStudio {

struct ColorStyle;

class GradientTool : public ToolBase {
    Q_OBJECT
public:
    explicit GradientTool(CanvasBase* canvas);
    ~GradientTool() override;

    void paint(QPainter& painter) override;
    void repaintDecorations() override;
    void mousePressEvent(PointerEvent* event) override;
    void mouseMoveEvent(PointerEvent* event, bool changeCursor) override;
    void mouseReleaseEvent(PointerEvent* event) override;
    void mouseDoubleClickEvent(PointerEvent* event) override;

    // Replace the fill (stroke) strategy; null, or a style that is no gradient, removes it.
    void setFillGradient(const ColorStyle* style);
    void setStrokeGradient(const ColorStyle* style);
    GradientStrategy* fillStrategy();
    GradientStrategy* strokeStrategy();
    GradientStrategy* currentStrategy() const { return m_currentStrategy; }
    // The strategies in their order: ascending shape, the latest inserted first within a shape.
    QList<GradientStrategy*> strategies() const;

    bool contains(const QPointF& point);
    bool hitHandle(const QPointF& point);
    bool hitStop(const QPointF& point);
    bool hitLine(const QPointF& point);
    QPainterPath boundingPath() const;
    QRectF boundingRect() const;

    static QCursor needleArrow();
    static QCursor needleMoveArrow();

public slots:
    void activate(ToolBase::ToolActivation activation, const QSet<BaseShape*>& shapes) override;
    void deactivate() override;

private:
    void setGradient(const ColorStyle* style, GradientStrategy::Target target);
    GradientStrategy* strategyOf(GradientStrategy::Target target);
    bool hitAndSelect(GradientStrategy* strategy, const QPointF& point);

    QMultiMap<BaseShape*, GradientStrategy*> m_strategies;
    GradientStrategy* m_currentStrategy = nullptr;
    GradientStrategy* m_hoverStrategy = nullptr;
    SnapGuide::Strategies m_oldSnapStrategies;
    QSet<BaseShape*> m_shapes;
};

// A strategy for the style's gradient (kind 3 radial, 2 linear); null for any other kind or
// without shape or style. The caller owns it.
GradientStrategy* createStrategy(BaseShape* shape, const ColorStyle* style, GradientStrategy::Target target);

} // namespace KStudio
