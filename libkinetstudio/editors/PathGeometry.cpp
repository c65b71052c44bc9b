/*
 * Converts a path shape's points to plain geometry lists and rebuilds a shape from them. Both
 * directions work subpath by subpath and carry each point's position, its two control points with
 * their active flags, and its property bits. toShape() first draws the segments, then closes the
 * subpath, then restores the details of each point.
 */
#include "libkinetstudio/editors/PathGeometry.h"

#include "libkinetstudio/shapes/PathPoint.h"
#include "libkinetstudio/shapes/PathShape.h"

namespace KStudio::PathGeometry {

QList<GeometryList> fromShape(const PathShape& shape)
{
    QList<GeometryList> geometry;
    for (PathSubpath* subpath : shape.subpaths()) {
        GeometryList nodes;
        for (PathPoint* p : *subpath) {
            GeometryData node;
            node.point = p->point();
            // An inactive control point is stored as the point itself, so toShape() can pass it to
            // curveTo() without a check.
            node.controlPoint1 = p->activeControlPoint1() ? p->controlPoint1() : p->point();
            node.controlPoint2 = p->activeControlPoint2() ? p->controlPoint2() : p->point();
            node.properties = int(p->properties());
            node.activeControlPoint1 = p->activeControlPoint1();
            node.activeControlPoint2 = p->activeControlPoint2();
            nodes.append(node);
        }
        geometry.append(nodes);
    }
    return geometry;
}

void toShape(PathShape& shape, const QList<GeometryList>& geometry)
{
    shape.clear();
    for (const GeometryList& nodes : geometry) {
        if (nodes.isEmpty())
            continue;
        QList<PathPoint*> made;
        made.append(shape.moveTo(nodes.first().point));
        for (int i = 1; i < nodes.size(); ++i) {
            const GeometryData& from = nodes[i - 1];
            const GeometryData& to = nodes[i];
            // One active handle is enough for a curve. From (0,0) without a handle to (10,0) with
            // handle (5,5), the call is curveTo((0,0), (5,5), (10,0)), and the loop below then
            // removes the first point's unused handle.
            if (from.activeControlPoint2 || to.activeControlPoint1)
                made.append(shape.curveTo(from.controlPoint2, to.controlPoint1, to.point));
            else
                made.append(shape.lineTo(to.point));
        }
        // The first node's bit alone decides whether the subpath is closed.
        if (nodes.first().properties & GeometryData::ClosePoint)
            shape.close();
        // Runs after all segments exist, because a handle belonging to the closing segment is not
        // passed to any curveTo() above.
        for (int i = 0; i < made.size() && i < nodes.size(); ++i) {
            PathPoint* p = made[i];
            if (!p)
                continue;
            const GeometryData& node = nodes[i];
            if (node.activeControlPoint1)
                p->setControlPoint1(node.controlPoint1);
            else
                p->removeControlPoint1();
            if (node.activeControlPoint2)
                p->setControlPoint2(node.controlPoint2);
            else
                p->removeControlPoint2();
            p->setProperties(PathPoint::PointProperties(node.properties));
        }
    }
}

} // namespace KStudio::PathGeometry
