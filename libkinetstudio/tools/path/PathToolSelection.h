#pragma once
// The selected nodes of a path tool: one flat set and the same nodes grouped by their shape, the
// shapes whose nodes may be selected, and painting of the selected nodes with their control
// points. Nodes, shapes and the tool are not owned; a node must leave the selection before it is
// deleted. User-interface thread only.

#include "libkinetstudio/shapes/PathPoint.h"
#include "libkinetstudio/tools/base/ToolSelection.h"

#include <QList>
#include <QMap>
#include <QPolygonF>
#include <QRectF>
#include <QSet>

class QPainter;

namespace KStudio {

class PathShape;
class PathTool;

class PathToolSelection : public ToolSelection {
    Q_OBJECT
public:
    explicit PathToolSelection(PathTool* tool);
    ~PathToolSelection() override;

    // With clear, the node becomes the only selected one.
    void add(PathPoint* point, bool clear);
    void remove(PathPoint* point);
    void clear();
    void selectPoints(const QRectF& rect, bool clearSelection);
    void selectPoints(const QPolygonF& polygon, bool clearSelection);
    int size() const;
    int objectCount() const;
    bool contains(PathPoint* point);
    // Whether a selected shape has a node within the 5 x 5 box at (x - 3, y - 3).
    bool contains(const QPointF& point);
    const QSet<PathPoint*>& selectedPoints() const;
    QList<PathPointData> selectedPointsData() const;
    // Each selected segment by the record of its first node; the closing segment of a closed
    // subpath by the record of the subpath's last node.
    QList<PathPointData> selectedSegmentsData() const;
    QList<PathShape*> selectedShapes() const;
    void setSelectedShapes(QList<PathShape*> shapes);
    // Drops the nodes of shapes no longer edited (or parametric again) and nodes no longer in
    // their shape.
    void update();
    bool hasSelection() override;
    void paint(QPainter& painter);
    void repaint();

signals:
    void selectionChanged();

private:
    template <typename Area> void selectPointsIn(const Area& area, bool clearSelection);

    QSet<PathPoint*> m_selectedPoints;
    QMap<PathShape*, QSet<PathPoint*>> m_shapePointMap;
    PathTool* m_tool;
    QList<PathShape*> m_selectedShapes;
};

} // namespace KStudio
