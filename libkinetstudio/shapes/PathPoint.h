#pragma once
// One node of a path shape: a position, an incoming and an outgoing control point with their
// activity, the flags that place it in its subpath, and the shape that holds it. All
// coordinates are shape coordinates. Consumers read the effective activity
// (activeControlPoint1/2), never the raw flags alone: the start of an open subpath has no
// incoming curve and its end no outgoing one.

#include <QFlags>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QRectF>

class QPainter;
class QTransform;

namespace KStudio {

class PathShape;
struct PathPointData;

class PathPoint {
public:
    enum PointProperty {
        Plain = 0,
        SubpathStart = 1,
        SubpathEnd = 2,
        SubpathClosed = 8,
        Smooth = 16,
        Symmetric = 32,
    };
    Q_DECLARE_FLAGS(PointProperties, PointProperty)

    enum PointType {
        Node = 1,
        ControlPoint1 = 2,
        ControlPoint2 = 4,
        AllPointTypes = 7,
    };
    Q_DECLARE_FLAGS(PointTypes, PointType)

    // A node as a selection records it: where it is, its control points in document
    // coordinates, its flags and which control points it had.
    struct PointData;

    PathPoint();
    PathPoint(PathShape* parent, const QPointF& point, PointProperties properties = Plain);
    PathPoint(const PathPoint& other);
    PathPoint& operator=(const PathPoint& other);
    ~PathPoint();

    // Equal positions and control points within 1e-12, equal flags and raw activities.
    bool operator==(const PathPoint& other) const;
    bool operator!=(const PathPoint& other) const { return !(*this == other); }

    QPointF point() const;
    QPointF controlPoint1() const;
    QPointF controlPoint2() const;
    PointProperties properties() const;
    PathShape* parent() const;
    bool activeControlPoint1() const;
    bool activeControlPoint2() const;

    void setPoint(const QPointF& point);
    // NaN coordinates are refused; otherwise the control point is stored and made active.
    void setControlPoint1(const QPointF& point);
    void setControlPoint2(const QPointF& point);
    void removeControlPoint1();
    void removeControlPoint2();
    void setActiveControlPoint1(bool active);
    void setActiveControlPoint2(bool active);
    void setProperties(PointProperties properties);
    // Only the single flags 1, 2, 8, 16 and 32 are accepted.
    void setProperty(PointProperty property);
    void unsetProperty(PointProperty property);
    void setParent(PathShape* parent);

    void map(const QTransform& matrix);
    // Swaps the control points and their activity; start and end stay (the shape fixes them).
    void reverse();
    QRectF boundingRect(bool nodeOnly = true) const;
    bool isSmooth(PathPoint* previous, PathPoint* next) const;

    void paint(QPainter& painter, int handleRadius, PointTypes types, bool active = true);

    // Appends the record of the node at data's index of data's shape; false when there is none.
    bool appendPointData(PathPointData data, QList<PointData>& list);
    // A copy of node whose missing control points are filled in from its neighbouring segments
    // raised to cubics (a corner copy when both are present).
    PathPoint pointToCornerType(PathPoint* node, PathShape* shape);

private:
    void notify();
    void paintArrow(QPainter& painter, int handleRadius, const QPointF& devicePoint);

    struct Private;
    Private* d;
};

// The pair (subpath number, node number) of a node in a path shape; (-1, -1) when absent.
using PathPointIndex = QPair<int, int>;

// One node of one shape, ordered by shape pointer, subpath number and node number.
struct PathPointData {
    PathPointData() = default;
    PathPointData(PathShape* s, const PathPointIndex& i) : shape(s), index(i) {}
    bool operator<(const PathPointData& other) const;
    bool operator==(const PathPointData& other) const { return !(*this < other) && !(other < *this); }

    PathShape* shape = nullptr;
    PathPointIndex index{-1, -1};
};

struct PathPoint::PointData {
    PathPointData pointData;
    QPointF documentControlPoint1;
    QPointF documentControlPoint2;
    PointProperties properties;
    bool hadControlPoint1 = false;
    bool hadControlPoint2 = false;
};

// 's' for a smooth node, 'z' for a symmetric one, 'c' for a corner.
char nodeType(const PathPoint* point);
// 'z' makes the node symmetric, 's' smooth; any other letter does nothing.
void updateNodeType(PathPoint* point, const QChar& type);

} // namespace KStudio

Q_DECLARE_OPERATORS_FOR_FLAGS(KStudio::PathPoint::PointProperties)
Q_DECLARE_OPERATORS_FOR_FLAGS(KStudio::PathPoint::PointTypes)
