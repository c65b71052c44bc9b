#pragma once
// The drags of the path tool: moving the selected nodes, moving one control point, bending a
// segment by a point on it, dragging a parametric handle, and a rubber band that selects nodes.
// Each move changes the shapes at once; finishing changes nothing more and records no undo.

#include "libkinetstudio/shapes/PathPoint.h"
#include "libkinetstudio/shapes/PathSegment.h"
#include "libkinetstudio/tools/base/InteractionStrategy.h"

#include <QList>
#include <QPointF>

namespace KStudio {

class ParameterShape;
class PathShape;
class PathTool;

class PathPointMoveStrategy : public InteractionStrategy {
public:
    // pos: the grabbed node in document coordinates.
    PathPointMoveStrategy(PathTool* tool, const QPointF& pos);

    void handleMouseMove(const QPointF& point, Qt::KeyboardModifiers modifiers) override;
    void finishInteraction(Qt::KeyboardModifiers modifiers) override;

    // The step of the last move, in document coordinates.
    QPointF moveOffset() const { return m_lastStep; }

private:
    QPointF m_startPoint;
    QPointF m_move;
    PathTool* m_tool;
    QPointF m_lastStep;
};

class PathControlPointMoveStrategy : public InteractionStrategy {
public:
    PathControlPointMoveStrategy(PathTool* tool, const PathPointData& pointData, PathPoint::PointType pointType,
                                 const QPointF& pos);

    void handleMouseMove(const QPointF& point, Qt::KeyboardModifiers modifiers) override;
    void finishInteraction(Qt::KeyboardModifiers modifiers) override;

private:
    QPointF m_lastPosition;
    PathTool* m_tool;
    PathPointData m_pointData;
    PathPoint::PointType m_pointType;
};

class PathSegmentChangeStrategy : public InteractionStrategy {
public:
    // The segment that starts at data's node, grabbed at parameter (kept within [0.01, 0.99]).
    PathSegmentChangeStrategy(PathTool* tool, const QPointF& pos, const PathPointData& data, double parameter);

    void handleMouseMove(const QPointF& point, Qt::KeyboardModifiers modifiers) override;
    void finishInteraction(Qt::KeyboardModifiers modifiers) override;
    void initialize(const QList<PathPointData>& segments);

private:
    QList<PathPointData> m_segments;
    int m_conversion = 0;
    QPointF m_lastPosition;
    PathTool* m_tool;
    PathShape* m_shape;
    PathSegment m_segment;
    double m_segmentParam;
    PathPointData m_pointData1;
    PathPointData m_pointData2;
};

class ParameterChangeStrategyPrivate : public InteractionStrategyPrivate {
public:
    ParameterChangeStrategyPrivate(ToolBase* tool, ParameterShape* shape, int handleId);

    ParameterShape* parameterShape;
    int handleId;
    QPointF startPoint;
    QPointF releasePoint;
    Qt::KeyboardModifiers lastModifierUsed = Qt::NoModifier;
};

class ParameterChangeStrategy : public InteractionStrategy {
public:
    ParameterChangeStrategy(ToolBase* tool, ParameterShape* shape, int handleId);

    void handleMouseMove(const QPointF& mouseLocation, Qt::KeyboardModifiers modifiers) override;
    void finishInteraction(Qt::KeyboardModifiers modifiers) override;

    QPointF startPoint() const;
    QPointF releasePoint() const;

protected:
    explicit ParameterChangeStrategy(ParameterChangeStrategyPrivate& data);
};

class PathPointRubberSelectStrategy : public ShapeRubberSelectStrategy {
public:
    PathPointRubberSelectStrategy(PathTool* tool, const QPointF& clicked);
    void finishInteraction(Qt::KeyboardModifiers modifiers) override;

private:
    PathTool* m_tool;
};

class KoPathConnectionPointStrategy {
public:
    KoPathConnectionPointStrategy() {}
};

} // namespace KStudio
