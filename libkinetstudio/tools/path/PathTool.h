#pragma once
// The interactive editor of the nodes of path shapes and of the handles of parametric shapes.
// It finds what lies under the pointer (a parametric handle, a node or control point, or a
// segment), shows it as the active handle with a status text and the move cursor, and turns a
// press into a drag strategy. Its point operations insert, remove, break, join and retype nodes.
// It changes shapes directly and records no undo: the hosts snapshot the geometry around the
// calls, and the tool reports inserted and removed nodes through the canvas so that the hosts can
// repeat the edit on keyframe geometry. User-interface thread only.

#include "libkinetstudio/shapes/PathPoint.h"
#include "libkinetstudio/tools/base/ToolBase.h"
#include "libkinetstudio/tools/path/PathToolSelection.h"

#include <QCursor>
#include <QList>
#include <QPointF>

class QAction;

namespace KStudio {

class InteractionStrategy;
class PathShape;
class PathToolHandle;

class PathTool : public ToolBase {
    Q_OBJECT
public:
    struct SegmentHit {
        PathShape* shape = nullptr;
        PathPoint* startPoint = nullptr;
        double parameter = 0;
        bool isValid() const { return shape && startPoint; }
    };

    enum PointType { Corner = 0, Smooth = 1, Symmetric = 2, Line = 3, Curve = 4 };

    // One node as the point operations record it.
    using PointData = PathPoint::PointData;

    explicit PathTool(CanvasBase* canvas);
    ~PathTool() override;

    void paint(QPainter& painter) override;
    void repaintDecorations() override;
    void mousePressEvent(PointerEvent* event) override;
    void mouseMoveEvent(PointerEvent* event, bool changeCursor) override;
    void mouseReleaseEvent(PointerEvent* event) override;
    void mouseDoubleClickEvent(PointerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    ToolSelection* selection() override;
    void deleteSelection() override;

    // rect in document coordinates, grown by the handle radius + 1 on each side.
    void repaint(const QRectF& rect);

    PathToolHandle* activeHandle() const { return m_activeHandle; }
    SegmentHit* activeSegment() const { return m_activeSegment; }
    bool clickedSegment() const { return m_clickedSegment; }
    InteractionStrategy* currentStrategy() const { return m_currentStrategy; }
    // The nodes of the first selected shape under a document point, less the ignored ones.
    QList<PathPoint*> pointsAt(const QPointF& point);
    // The nearest segment within three view pixels of a document point; the caller deletes it.
    SegmentHit* segmentAtPoint(const QPointF& point);
    QList<PathPoint*> ignoredPathPoints() const;
    void setIgnoredPathPoints(const QList<PathPoint*>& points);
    void setEnableSegment(bool enable);
    void deleteActiveHandle();
    void unSelection();
    void updateOptionsWidget() {}
    // The 16 x 16 bitmap cursor shown over a handle.
    static QCursor moveCursor();

    // Operations on any path shape; no state of a tool is used.
    static PathPoint* insertPoints(PathShape* shape, PathPointIndex index, double t);
    // Whether any node was removed.
    static bool removePoints(PathShape* shape, const QList<PathPointIndex>& indexes);
    static void pointTypeChange(const QList<PathPointData>& points, PointType type);
    static PathPoint pointToCornerType(PathPoint* point, PathShape* shape);
    void pointTypeChange(PointType type);

public slots:
    void activate(ToolBase::ToolActivation activation, const QSet<BaseShape*>& shapes) override;
    void activate();
    void deactivate() override;
    void documentResourceChanged(int key, const QVariant& res) override;
    void pointTypeChanged(QAction* type);
    void insertPoints();
    // Removes the selected nodes, or the whole subpaths whose every node is selected, and reports
    // both to the canvas; false when nothing was removed.
    bool removePoints();
    void segmentToLine();
    void segmentToCurve();
    void convertToPath();
    void joinPoints();
    void mergePoints();
    void breakAtPoint();
    void breakAtSegment();
    void pointSelectionChanged();
    void updateActions();
    void pointToLine();
    void pointToCurve();

signals:
    void typeChanged(int types);
    void pathChanged(PathShape* path);

private:
    void setActiveHandle(PathToolHandle* handle);
    void dropStrategy();

    PathToolSelection m_pointSelection;
    QCursor m_selectCursor{Qt::ArrowCursor};
    PathToolHandle* m_activeHandle = nullptr;
    int m_handleRadius = 4;
    QPointF m_lastPoint;
    SegmentHit* m_activeSegment = nullptr;
    InteractionStrategy* m_currentStrategy = nullptr;
    QCursor m_moveCursor;
    bool m_clickedSegment = false;
    bool m_segmentEnabled = true;
    QList<PathPoint*> m_ignoredPoints;
};

// (a.x - b.x)^2 + (a.y - b.y)^2.
qreal squaredDistance(const QPointF& a, const QPointF& b);

// Appends the record of the node at data; false, appending nothing, when there is none.
bool appendPointData(PathPointData data, QList<PathTool::PointData>& list);

} // namespace KStudio
