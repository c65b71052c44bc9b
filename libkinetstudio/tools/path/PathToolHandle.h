#pragma once
// What lies under the pointer of a path tool: a node or one of its control points, or a handle
// of a parametric shape. A press on it makes the drag strategy.

#include "libkinetstudio/shapes/PathPoint.h"

#include <QList>
#include <QRectF>

class QPainter;

namespace KStudio {

class InteractionStrategy;
class ParameterShape;
class PathShape;
class PathTool;
class PointerEvent;

class PathToolHandle {
public:
    explicit PathToolHandle(PathTool* tool) : m_tool(tool) {}
    virtual ~PathToolHandle() = default;
    PathToolHandle(const PathToolHandle&) = delete;
    PathToolHandle& operator=(const PathToolHandle&) = delete;

    virtual void paint(QPainter& painter) = 0;
    virtual void repaint() const = 0;
    // The strategy for the press (the caller owns it), or null.
    virtual InteractionStrategy* handleMousePress(PointerEvent* event) = 0;
    // Whether the handle still belongs to one of the edited shapes.
    virtual bool check(const QList<PathShape*>& shapes) = 0;

    int handleRadius() const;

protected:
    PathTool* m_tool;
};

class PointHandle : public PathToolHandle {
public:
    PointHandle(PathTool* tool, PathPoint* point, PathPoint::PointType type);

    void paint(QPainter& painter) override;
    void repaint() const override;
    InteractionStrategy* handleMousePress(PointerEvent* event) override;
    bool check(const QList<PathShape*>& shapes) override;

    PathPoint* activePoint() const { return m_activePoint; }
    PathPoint::PointType activePointType() const { return m_activePointType; }

private:
    PathPoint* m_activePoint;
    PathPoint::PointType m_activePointType;
    mutable QRectF m_oldRepaintedRect;
};

class ParameterHandle : public PathToolHandle {
public:
    ParameterHandle(PathTool* tool, ParameterShape* shape, int handleId);

    void paint(QPainter& painter) override;
    void repaint() const override;
    InteractionStrategy* handleMousePress(PointerEvent* event) override;
    bool check(const QList<PathShape*>& shapes) override;

    ParameterShape* parameterShape() const { return m_parameterShape; }
    int handleId() const { return m_handleId; }

protected:
    ParameterShape* m_parameterShape;
    int m_handleId;
};

class ConnectionHandle : public ParameterHandle {
public:
    ConnectionHandle(PathTool* tool, ParameterShape* shape, int handleId) : ParameterHandle(tool, shape, handleId) {}
    InteractionStrategy* handleMousePress(PointerEvent* event) override;
};

} // namespace KStudio
