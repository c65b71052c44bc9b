#pragma once
// Drawing helpers the editors, the selection tracker and the host share: grown hit paths,
// keyframe diamonds, angle conversions, sort orders, easing-curve icons, aspect rectangles, the
// fixed-function texture quad, styles to brushes and pens, path geometry to and from path shapes,
// the parametric shapes, the movement path's segments and the snap test of dragged rectangles.
// All functions return values; a shape they create belongs to the caller.

#include "libkinetstudio/values/FillStyle.h"
#include "libkinetstudio/values/GeometryData.h"
#include "libkinetstudio/values/Guide.h"
#include "libkinetstudio/values/StrokeStyle.h"

#include <QBrush>
#include <QIcon>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QPolygonF>
#include <QRectF>
#include <QSet>
#include <QSize>

namespace KStudio {

class BaseKeyframeEditor;
class BaseLayer;
class BaseShape;
class PathPoint;
class PathShape;

class DrawUtils {
public:
    // The path widened by margin on every side: its union with its outline stroked 2 x margin
    // wide.
    static QPainterPath growPath(const QPainterPath& path, int margin);
    // Top, right, bottom and left edge midpoints; not closed.
    static QPolygonF diamondFromRect(const QRectF& rect);
    static double radianToDegree(double a) { return a * 57.29577951308232; }
    static double degreeToRadian(double a) { return a * 0.017453292519943295; }

    // Strict orders for the standard sorts.
    static bool sortFromZIndex(BaseLayer* a, BaseLayer* b);
    static bool sortFromKeyframe(BaseKeyframeEditor* a, BaseKeyframeEditor* b);
    // Two Position keyframes by the Manhattan length of their values.
    static bool sortFromPosition(BaseKeyframeEditor* a, BaseKeyframeEditor* b);

    // A 32 x 24 picture of the easing curve of QEasingCurve type `type`.
    static QIcon createCurveIcon(int type);
    static QPixmap curvePixmap(int type);

    // Appends a closed outline through the rectangle's corners, its edges bowed inwards.
    static void convexRect(QPainterPath& path, QRectF rect);
    // The rectangle narrowed about its centre to at most ratio x height wide.
    static QRectF aspectRatio(double ratio, const QRectF& rect);
    // The largest centred area of ratioWidth:ratioHeight in size, sides rounded up to 4.
    static QRectF aspectRatio(QSize size, int ratioWidth, int ratioHeight);
    // Eight floats: the corners for a triangle fan, top and bottom swapped when flipped.
    static void qt_add_rect_to_array(const QRectF& rect, float* array, bool flip);
    // Draws the texture into the rectangle with the fixed-function pipeline (needs a
    // compatibility-profile context); restores texturing state and the bound texture.
    static void drawTexture(int texture, const QRectF& rect);

    // Styles to Qt painting. rect is not read: gradients are object-bounding.
    static QBrush brush(const FillStyle& fill, const QRectF* rect = nullptr, const QPixmap& picture = QPixmap());
    static QPen pen(const StrokeStyle& stroke, const QRectF* rect = nullptr, const QPixmap& picture = QPixmap());
    static Qt::PenJoinStyle penJoinStyleOfIndex(int index);
    static Qt::PenCapStyle penCapStyleOfIndex(int index);
    static FillStyle QBrushToFillStyle(const QBrush& brush);
    static StrokeStyle QPenToStrokeStyle(const QPen& pen);

    // The parametric shapes with their default parameters at the rectangle's size.
    static BaseShape* createRectangleShape(const QRectF& rect);
    static BaseShape* createEllipseShape(const QRectF& rect);
    static BaseShape* createPolygonShape(const QRectF& rect);
    static BaseShape* createStarShape(const QRectF& rect);

    // Geometry to path points and back. Empty subpaths are skipped; a geometry holding a
    // coordinate that is not finite is refused as a whole (no subpath is added).
    static PathShape* shapeFromGeometry(const QList<GeometryList>& geometry);
    static void setShapeData(PathShape* shape, const QList<GeometryList>& geometry);
    static QList<GeometryList> geometryFromShape(PathShape* shape, QSet<PathPoint*> selectedPoints = {});
    static GeometryData geometryDataFromPathPoint(const PathPoint* point);
    static GeometryList geometryListFromPathPoints(const QSet<PathPoint*>& points);
    // The outline of one subpath; empty for an empty subpath.
    static QPainterPath pathFromGeometry(const GeometryList& subpath);
    // Every coordinate of the geometry is finite.
    static bool isFiniteGeometry(const QList<GeometryList>& geometry);

    // The movement path's drawable segments: one sampled polyline per pair of neighbouring nodes.
    static QList<QPainterPath> kinetPath(PathShape* shape);

    // The snap test of a dragged rectangle: rect placed at point against the guides, within
    // tolerance; hit guides are appended to hits; the snapped point is returned (the point itself
    // without a hits list).
    static QPointF guidesCheck(const QList<Guide>& guides, const QPointF& point, const QRectF& rect,
                               double tolerance, QList<Guide>* hits);
};

// A point measured from the centre of size as 0..1 bounding coordinates (0 on an empty side).
QPointF toRelative2(const QPointF& p, const QSizeF& size);

} // namespace KStudio
