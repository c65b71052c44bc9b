#pragma once
// The snap strategies: grid crossings, alignment with the x or y of other shapes' points, and
// guide lines with the scene's guide records. Each answers one snap with a snapped position and
// the decoration that shows it.

#include "libkinetstudio/tools/snapping/SnapGuide.h"
#include "libkinetstudio/values/Guide.h"

#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QPointF>

namespace KStudio {

class BaseEditor;
class SnapProxy;
class ViewConverter;

class SnapStrategy {
public:
    explicit SnapStrategy(SnapGuide::Strategy type) : m_type(type) {}
    virtual ~SnapStrategy() = default;
    SnapStrategy(const SnapStrategy&) = delete;
    SnapStrategy& operator=(const SnapStrategy&) = delete;

    // mousePosition is in the editor's item coordinates when an editor is given.
    virtual bool snap(BaseEditor* editor, const QPointF& mousePosition, SnapProxy* proxy, qreal maxSnapDistance) = 0;
    virtual QPainterPath decoration(const ViewConverter& converter) const = 0;

    SnapGuide::Strategy type() const { return m_type; }
    QPointF snappedPosition() const { return m_snappedPosition; }
    void setSnappedPosition(const QPointF& position) { m_snappedPosition = position; }

    static qreal squareDistance(const QPointF& p1, const QPointF& p2);
    static qreal scalarProduct(const QPointF& p1, const QPointF& p2);

private:
    SnapGuide::Strategy m_type;
    QPointF m_snappedPosition;
};

class OrthogonalSnapStrategy : public SnapStrategy {
public:
    OrthogonalSnapStrategy() : SnapStrategy(SnapGuide::SnapOrthogonal) {}
    bool snap(BaseEditor* editor, const QPointF& mousePosition, SnapProxy* proxy, qreal maxSnapDistance) override;
    QPainterPath decoration(const ViewConverter& converter) const override;

private:
    QLineF m_hLine;
    QLineF m_vLine;
};

class GridSnapStrategy : public SnapStrategy {
public:
    GridSnapStrategy() : SnapStrategy(SnapGuide::SnapGrid) {}
    bool snap(BaseEditor* editor, const QPointF& mousePosition, SnapProxy* proxy, qreal maxSnapDistance) override;
    QPainterPath decoration(const ViewConverter& converter) const override;
};

class LineGuideSnapStrategy : public SnapStrategy {
public:
    LineGuideSnapStrategy() : SnapStrategy(SnapGuide::SnapGuideLine) {}
    bool snap(BaseEditor* editor, const QPointF& mousePosition, SnapProxy* proxy, qreal maxSnapDistance) override;
    QPainterPath decoration(const ViewConverter& converter) const override;

    // 1 a horizontal guide was taken, 2 a vertical one, 3 both.
    int orientation() const { return m_orientation; }
    QList<Guide> hitGuides() const { return m_hitGuides; }

private:
    int m_orientation = 0;
    QList<Guide> m_hitGuides;
};

} // namespace KStudio
