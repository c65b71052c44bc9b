/*
 * Converts between the program's styles, path points and guides and the Qt objects that draw them,
 * and holds small geometry, icon and texture helpers. Shape data travels from a PathShape through
 * geometry lists, which setShapeData turns back into path points and pathFromGeometry into a
 * painter path. Fill and stroke styles become brushes and pens through shared gradient and alpha
 * helpers. The functions keep no state of their own, but drawTexture works on the current OpenGL
 * context.
 */
#include "libkinetstudio/canvas/DrawUtils.h"

#include "libkinetstudio/document/BaseLayer.h"
#include "libkinetstudio/keyframe/BaseKeyframeEditor.h"
#include "libkinetstudio/keyframe/Bezier.h"
#include "libkinetstudio/keyframe/ChannelEditors.h"
#include "libkinetstudio/shapes/EllipseShape.h"
#include "libkinetstudio/shapes/PathPoint.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/shapes/RectangleShape.h"
#include "libkinetstudio/shapes/StarShape.h"

#include <GL/gl.h>
#include <QEasingCurve>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <cmath>
#include <type_traits>

namespace KStudio {

// The stroke straddles the outline, so a width of twice the margin reaches one margin outwards;
// the union absorbs the inner half.
QPainterPath DrawUtils::growPath(const QPainterPath& path, int margin)
{
    QPainterPathStroker stroker;
    stroker.setWidth(2 * margin);
    return path.united(stroker.createStroke(path));
}

QPolygonF DrawUtils::diamondFromRect(const QRectF& r)
{
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    return QPolygonF({QPointF(x + w / 2, y), QPointF(x + w, y + h / 2), QPointF(x + w / 2, y + h),
                      QPointF(x, y + h / 2)});
}

bool DrawUtils::sortFromZIndex(BaseLayer* a, BaseLayer* b)
{
    return a->zIndex() < b->zIndex();
}

bool DrawUtils::sortFromKeyframe(BaseKeyframeEditor* a, BaseKeyframeEditor* b)
{
    return a->keyframe() < b->keyframe();
}

// Orders by the sum of the absolute coordinates, not by true distance: (3, -4) counts as 7. A
// keyframe that is no PositionEditor counts as 0 and sorts with those at the origin.
bool DrawUtils::sortFromPosition(BaseKeyframeEditor* a, BaseKeyframeEditor* b)
{
    auto key = [](BaseKeyframeEditor* k) {
        auto* position = dynamic_cast<PositionEditor*>(k);
        const QPointF p = position ? position->position() : QPointF();
        return std::abs(p.x()) + std::abs(p.y());
    };
    return key(a) < key(b);
}

QPixmap DrawUtils::curvePixmap(int type)
{
    constexpr int W = 32, H = 24;
    QPixmap pixmap(W, H);
    // A new pixmap has undefined content, so it is cleared first; the corners outside the rounded
    // background stay transparent.
    pixmap.fill(QColor(0, 0, 0, 0));
    QPainter painter(&pixmap);

    QLinearGradient background(0, 0, 0, H);
    background.setColorAt(0, QColor(240, 240, 240));
    background.setColorAt(1, QColor(224, 224, 224));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(QRectF(1, 1, W - 2, H - 2), 3, 3, Qt::AbsoluteSize);
    // Smoothing is off for the axes and end markers, which keeps these one and three pixel marks
    // sharp; it comes back on for the curve.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);

    const QEasingCurve curve{QEasingCurve::Type(type)};
    const int ox = W / 3;
    const int oy = int(H / 1.5);
    const int unit = H / 2;
    // The unit square sits at ox 10, oy 16 with side 12, and y is subtracted because pixmap rows
    // grow downwards. A linear curve thus runs from (10, 16) to (22, 4), with room around it for
    // curves that overshoot 0 or 1.
    auto at = [&](double p) { return QPoint(int(ox + unit * p), int(oy - unit * curve.valueForProgress(p))); };

    painter.setPen(QPen(QColor(0, 0, 255, 64), 1));
    painter.drawLine(QPoint(1, oy), QPoint(W - 2, oy));
    painter.drawLine(QPoint(ox, 1), QPoint(ox, H - 2));

    painter.setPen(Qt::NoPen);
    const QPoint start = at(0), end = at(1);
    painter.setBrush(QBrush(Qt::red, Qt::SolidPattern));
    painter.drawRect(QRect(start.x() - 1, start.y() - 1, 3, 3));
    painter.setBrush(QBrush(Qt::blue, Qt::SolidPattern));
    painter.drawRect(QRect(end.x() - 1, end.y() - 1, 3, 3));

    QPainterPath path;
    path.moveTo(start);
    // Thirteen samples, the last exactly at p = 1 (summed twelfths would miss it).
    for (int k = 0; k <= 12; ++k)
        path.lineTo(at(k / 12.0));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(32, 32, 32), 1));
    painter.drawPath(path);
    // The painter must let go of the pixmap before it is returned.
    painter.end();
    return pixmap;
}

QIcon DrawUtils::createCurveIcon(int type)
{
    return QIcon(curvePixmap(type));
}

// Appends a closed outline whose four sides bow inwards. Both control points of a side lie 20
// units in, so its middle moves by three quarters of that, 15 units, whatever the size of the
// rectangle.
void DrawUtils::convexRect(QPainterPath& path, QRectF r)
{
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    path.moveTo(x, y);
    path.cubicTo(QPointF(x, y + 20), QPointF(x + w, y + 20), QPointF(x + w, y));
    path.cubicTo(QPointF(x + w - 20, y), QPointF(x + w - 20, y + h), QPointF(x + w, y + h));
    path.cubicTo(QPointF(x + w, y + h - 20), QPointF(x, y + h - 20), QPointF(x, y + h));
    path.cubicTo(QPointF(x + 20, y + h), QPointF(x + 20, y), QPointF(x, y));
}

// Trims the width equally on both sides and leaves the height alone: ratio 1 on a 200 by 100
// rectangle gives d = 50 and width 100. A rectangle already narrower than the ratio comes back
// unchanged.
QRectF DrawUtils::aspectRatio(double ratio, const QRectF& r)
{
    const double d = (r.width() - std::min(r.width(), ratio * r.height())) / 2;
    return QRectF(r.x() + d, r.y(), r.width() - 2 * d, r.height());
}

QRectF DrawUtils::aspectRatio(QSize size, int ratioWidth, int ratioHeight)
{
    const int width = size.width(), height = size.height();
    // Without a usable ratio or size the whole area is returned, negative sides taken as 0; this
    // also keeps the divisions below from a zero divisor.
    if (ratioWidth <= 0 || ratioHeight <= 0 || width <= 0 || height <= 0)
        return QRectF(0, 0, std::max(width, 0), std::max(height, 0));
    int w = width, h = height;
    // A target wider than the area takes the full width, otherwise the full height: 4:3 in 1920 by
    // 1080 gives 1440 by 1080, placed at x 240.
    if (double(ratioWidth) / ratioHeight > double(width) / height)
        h = int(float(ratioHeight) * (float(width) / float(ratioWidth)));
    else
        w = int(float(ratioWidth) * (float(height) / float(ratioHeight)));
    // Both sides go up to a multiple of 4, so the result may be slightly larger than the area:
    // 16:9 in 1366 by 768 gives 1365, then 1368, placed at x = -1.
    if (w % 4 != 0)
        w += 4 - w % 4;
    if (h % 4 != 0)
        h += 4 - h % 4;
    return QRectF((width - w) / 2, (height - h) / 2, w, h);
}

// Writes four corners as x, y pairs from the left top round to the left bottom; array must have
// room for 8 floats. Flipping swaps the two y values and so reverses the winding.
void DrawUtils::qt_add_rect_to_array(const QRectF& r, float* array, bool flip)
{
    const float left = float(r.x()), right = float(r.x() + r.width());
    float top = float(r.y()), bottom = float(r.y() + r.height());
    if (flip)
        std::swap(top, bottom);
    const float values[8] = {left, top, right, top, right, bottom, left, bottom};
    std::copy(values, values + 8, array);
}

void DrawUtils::drawTexture(int texture, const QRectF& r)
{
    // The texture switch and binding are read first so that they can be put back at the end. The
    // two client arrays are not saved: they are off afterwards, even if the caller had them on.
    const GLboolean wasEnabled = glIsEnabled(GL_TEXTURE_2D);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    const float x = float(r.x()), y = float(r.y()), w = float(r.width()), h = float(r.height());
    // The fan starts at the corner with the larger y, which gets texture coordinate 1, so row 0 of
    // the texture lies at r.y(). Both arrays may be local because glDrawArrays reads them before
    // it returns.
    const GLfloat vertices[8] = {x, y + h, x + w, y + h, x + w, y, x, y};
    const GLfloat coords[8] = {0, 1, 1, 1, 1, 0, 0, 0};
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, coords);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (!wasEnabled)
        glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
}

// ---- styles

namespace {

// Works for fill and stroke styles alike, since both use the same gradient field names. Any type
// but Linear is treated as radial, so callers must pass one of these two.
template <class Style>
QBrush gradientBrush(const Style& style)
{
    if (style.type == FillStyle::Linear) {
        QLinearGradient gradient(style.linearStart, style.linearEnd);
        gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
        gradient.setStops(style.stops);
        return QBrush(gradient);
    }
    const QPointF d = style.radialEdge - style.radialCenter;
    // Points are fractions of the painted object's bounds, and so is the radius: centre (0.5, 0.5)
    // and edge (0.8, 0.9) give 0.5.
    QRadialGradient gradient(style.radialCenter, std::hypot(d.x(), d.y()));
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setStops(style.stops);
    return QBrush(gradient);
}

QColor withAlpha(QColor color, int alpha)
{
    // The style's separate alpha replaces the colour's own; the clamp keeps it within what QColor
    // accepts.
    color.setAlpha(std::clamp(alpha, 0, 255));
    return color;
}

} // namespace

QBrush DrawUtils::brush(const FillStyle& fill, const QRectF*, const QPixmap& picture)
{
    switch (fill.type) {
    case FillStyle::Solid:
        return QBrush(withAlpha(fill.color, fill.alpha), Qt::SolidPattern);
    case FillStyle::Linear:
    case FillStyle::Radial:
        return gradientBrush(fill);
    case FillStyle::Texture: {
        if (picture.isNull())
            return QBrush(Qt::NoBrush);
        QBrush brush(picture);
        brush.setStyle(Qt::TexturePattern);
        QTransform transform;
        // Scale is a percentage. QTransform applies the later call to a point first, so the offset
        // is scaled too: at 50 percent an offset of 10 moves the picture by 5. The pen uses the
        // reverse order.
        transform.scale(fill.textureScale / 100, fill.textureScale / 100);
        transform.translate(fill.textureOffset.x(), fill.textureOffset.y());
        brush.setTransform(transform);
        return brush;
    }
    default:
        return QBrush(Qt::NoBrush);
    }
}

QPen DrawUtils::pen(const StrokeStyle& stroke, const QRectF*, const QPixmap& picture)
{
    auto make = [&](const QBrush& brush) {
        // Line style counts from 0 while Qt's pen styles start with NoPen, so 0 becomes SolidLine
        // and 1 DashLine.
        return QPen(brush, stroke.width, Qt::PenStyle(stroke.lineStyle + 1), penCapStyleOfIndex(stroke.capStyle),
                    penJoinStyleOfIndex(stroke.joinStyle));
    };
    switch (stroke.type) {
    case FillStyle::None:
        return QPen(Qt::NoPen);
    case FillStyle::Solid:
        // Qt draws a pen of width 0 as a one pixel line, so no width has to mean no pen; the
        // negated test catches NaN as well.
        if (!(stroke.width > 0))
            return QPen(Qt::NoPen);
        return make(QBrush(withAlpha(stroke.color, stroke.alpha), Qt::SolidPattern));
    case FillStyle::Linear:
    case FillStyle::Radial:
        return make(gradientBrush(stroke));
    case FillStyle::Texture: {
        if (picture.isNull())
            return QPen();
        // A brush has no opacity setting, so the alpha is baked into a transparent copy of the
        // picture; the caller's picture stays unchanged.
        QPixmap copy(picture.size());
        copy.fill(QColor(0, 0, 0, 0));
        QPainter painter(&copy);
        painter.setOpacity(stroke.textureAlpha / 255.0);
        painter.drawPixmap(0, 0, picture);
        painter.end();
        QBrush brush(copy);
        brush.setStyle(Qt::TexturePattern);
        QTransform transform;
        // Translating before scaling leaves the offset in unscaled units: an offset of 10 stays 10
        // at 50 percent.
        transform.translate(stroke.textureOffset.x(), stroke.textureOffset.y());
        transform.scale(stroke.textureScale / 100, stroke.textureScale / 100);
        brush.setTransform(transform);
        return make(brush);
    }
    default:
        return QPen();
    }
}

Qt::PenJoinStyle DrawUtils::penJoinStyleOfIndex(int index)
{
    // Index 0 and any unknown index fall back to the mitre join; the cap below falls back to flat
    // in the same way.
    return index == 1 ? Qt::BevelJoin : index == 2 ? Qt::RoundJoin : Qt::MiterJoin;
}

Qt::PenCapStyle DrawUtils::penCapStyleOfIndex(int index)
{
    return index == 1 ? Qt::SquareCap : index == 2 ? Qt::RoundCap : Qt::FlatCap;
}

// The alpha is copied into its own field because brush() takes it from there and ignores the one
// in the colour. Gradient, texture and pattern brushes are not carried over and become None.
FillStyle DrawUtils::QBrushToFillStyle(const QBrush& brush)
{
    FillStyle fill(FillStyle::Solid);
    if (brush.style() == Qt::SolidPattern) {
        fill.color = brush.color();
        fill.alpha = brush.color().alpha();
    } else {
        fill.type = FillStyle::None;
    }
    return fill;
}

StrokeStyle DrawUtils::QPenToStrokeStyle(const QPen& pen)
{
    StrokeStyle stroke(FillStyle::None);
    if (pen.style() == Qt::SolidLine) {
        stroke.type = FillStyle::Solid;
        stroke.color = pen.color();
        stroke.alpha = pen.color().alpha();
        stroke.width = pen.width();
    }
    return stroke;
}

// Turns a point measured from the centre into a fraction of the size: x -50 at width 200 gives
// 0.25, and the centre gives 0.5. A side of 0 yields 0 instead of a division by zero.
QPointF toRelative2(const QPointF& p, const QSizeF& size)
{
    return QPointF(size.width() != 0 ? p.x() / size.width() + 0.5 : 0,
                   size.height() != 0 ? p.y() / size.height() + 0.5 : 0);
}

// ---- shapes and geometry

namespace {

// Allocates the shape and hands it to the caller through a raw pointer. The convex setting is
// compiled in for StarShape alone, so the other shape types need no such setter.
template <class Shape>
BaseShape* parametric(const QRectF& rect, const char* id, bool convex = false)
{
    auto* shape = new Shape;
    if constexpr (std::is_same_v<Shape, StarShape>)
        shape->setConvex(convex);
    shape->setSize(rect.size());
    shape->setShapeId(QString::fromLatin1(id));
    return shape;
}

bool finite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

BaseShape* DrawUtils::createRectangleShape(const QRectF& rect)
{
    return parametric<RectangleShape>(rect, "RectangleShape");
}

BaseShape* DrawUtils::createEllipseShape(const QRectF& rect)
{
    return parametric<EllipseShape>(rect, "EllipseShape");
}

// A polygon is a StarShape with the convex setting on and carries the same shape id, so the id
// alone does not tell it from a star.
BaseShape* DrawUtils::createPolygonShape(const QRectF& rect)
{
    return parametric<StarShape>(rect, "StarShape", true);
}

BaseShape* DrawUtils::createStarShape(const QRectF& rect)
{
    return parametric<StarShape>(rect, "StarShape", false);
}

// Control points are checked even when inactive; empty geometry passes.
bool DrawUtils::isFiniteGeometry(const QList<GeometryList>& geometry)
{
    for (const GeometryList& subpath : geometry)
        for (const GeometryData& d : subpath)
            if (!finite(d.point) || !finite(d.controlPoint1) || !finite(d.controlPoint2))
                return false;
    return true;
}

// Geometry with an infinite or NaN coordinate still yields a shape, but one to which no subpath
// was added.
PathShape* DrawUtils::shapeFromGeometry(const QList<GeometryList>& geometry)
{
    auto* shape = new PathShape;
    setShapeData(shape, geometry);
    return shape;
}

void DrawUtils::setShapeData(PathShape* shape, const QList<GeometryList>& geometry)
{
    // The whole geometry is checked before anything is added, so bad data in a late subpath cannot
    // leave the shape half extended.
    if (!shape || !isFiniteGeometry(geometry))
        return;
    // New subpaths go behind the existing ones. The index advances after a successful add, so a
    // skipped or refused subpath leaves no gap.
    int index = shape->subpathCount();
    for (const GeometryList& subpath : geometry) {
        if (subpath.isEmpty())
            continue;
        auto* points = new PathSubpath;
        for (const GeometryData& d : subpath) {
            auto* point = new PathPoint(shape, d.point);
            point->setPoint(d.point);
            point->setControlPoint1(d.controlPoint1);
            point->setControlPoint2(d.controlPoint2);
            point->setActiveControlPoint1(d.activeControlPoint1);
            point->setActiveControlPoint2(d.activeControlPoint2);
            point->setProperties(PathPoint::PointProperties(d.properties));
            points->append(point);
        }
        // A refused subpath still belongs to this function, so its points are deleted before the
        // list that holds them.
        if (!shape->addSubpath(points, index)) {
            qDeleteAll(*points);
            delete points;
            continue;
        }
        ++index;
    }
}

GeometryData DrawUtils::geometryDataFromPathPoint(const PathPoint* p)
{
    GeometryData d;
    d.point = p->point();
    d.controlPoint1 = p->controlPoint1();
    d.controlPoint2 = p->controlPoint2();
    d.properties = int(p->properties());
    d.activeControlPoint1 = p->activeControlPoint1();
    d.activeControlPoint2 = p->activeControlPoint2();
    // A path point carries no selection here; geometryFromShape sets the flag afterwards from the
    // caller's set.
    d.selected = false;
    return d;
}

// The order of the result is arbitrary because a QSet has none; use geometryFromShape where the
// order along the path matters.
GeometryList DrawUtils::geometryListFromPathPoints(const QSet<PathPoint*>& points)
{
    GeometryList list;
    for (PathPoint* p : points)
        list.append(geometryDataFromPathPoint(p));
    return list;
}

// Keeps the order of subpaths and points. An empty subpath becomes an empty list, which
// setShapeData skips, so subpath numbers can shift on the way back.
QList<GeometryList> DrawUtils::geometryFromShape(PathShape* shape, QSet<PathPoint*> selectedPoints)
{
    QList<GeometryList> geometry;
    if (!shape)
        return geometry;
    for (PathSubpath* subpath : shape->subpaths()) {
        GeometryList list;
        for (PathPoint* p : *subpath) {
            GeometryData d = geometryDataFromPathPoint(p);
            d.selected = selectedPoints.contains(p);
            list.append(d);
        }
        geometry.append(list);
    }
    return geometry;
}

namespace {

// Each end contributes its facing control point if active: two give a cubic, one a quadratic, none
// a line. The path must already stand at from, because Qt draws from its current position.
void segment(QPainterPath& path, const GeometryData& from, const GeometryData& to)
{
    const bool out = from.activeControlPoint2, in = to.activeControlPoint1;
    if (out && in)
        path.cubicTo(from.controlPoint2, to.controlPoint1, to.point);
    else if (out)
        path.quadTo(from.controlPoint2, to.point);
    else if (in)
        path.quadTo(to.controlPoint1, to.point);
    else
        path.lineTo(to.point);
}

} // namespace

QPainterPath DrawUtils::pathFromGeometry(const GeometryList& subpath)
{
    QPainterPath path;
    if (subpath.isEmpty())
        return path;
    const GeometryData& first = subpath.first();
    const GeometryData* previous = &first;
    for (const GeometryData& d : subpath) {
        if (d == first) {
            if (d.properties & GeometryData::StartPoint)
                path.moveTo(d.point);
        } else {
            // If the first point had no StartPoint flag, nothing has been moved to yet, and Qt
            // would start the segment at (0, 0).
            if (path.elementCount() == 0)
                path.moveTo(previous->point);
            segment(path, *previous, d);
        }
        const int closedEnd = GeometryData::StopPoint | GeometryData::ClosePoint;
        // Both flags must be set together; a StopPoint alone leaves the subpath open.
        if ((d.properties & closedEnd) == closedEnd) {
            // closeSubpath adds a straight line, so a curved seam has to be drawn back to the
            // first point beforehand.
            if (d.activeControlPoint2 || first.activeControlPoint1)
                segment(path, d, first);
            path.closeSubpath();
        }
        previous = &d;
    }
    return path;
}

// Rebuilds the outline as nodes with incoming and outgoing handles, then samples each pair of
// neighbours into a path of its own, giving one polyline per segment.
QList<QPainterPath> DrawUtils::kinetPath(PathShape* shape)
{
    struct Node {
        QPointF point, in, out;
    };
    QList<QPainterPath> paths;
    if (!shape)
        return paths;
    const QPainterPath outline = shape->outline();
    QList<Node> nodes;
    for (int i = 0; i < outline.elementCount(); ++i) {
        const QPainterPath::Element e = outline.elementAt(i);
        const QPointF p(e.x, e.y);
        if (e.isMoveTo()) {
            nodes.append({p, p, p});
        } else if (e.isLineTo()) {
            // After a curve the node's outgoing handle holds that curve's second control point; it
            // is pulled back onto the node so that the line stays straight.
            if (!nodes.isEmpty())
                nodes.last().out = nodes.last().point;
            nodes.append({p, p, p});
        } else if (e.isCurveTo() && i + 2 < outline.elementCount()) {
            // Qt stores a cubic as three elements: this one is the first control point, the next
            // two are the second control point and the end. The loop then skips those two.
            const QPointF c2(outline.elementAt(i + 1).x, outline.elementAt(i + 1).y);
            const QPointF end(outline.elementAt(i + 2).x, outline.elementAt(i + 2).y);
            if (!nodes.isEmpty())
                nodes.last().out = p;
            nodes.append({end, c2, c2});
            i += 2;
        }
    }
    Bezier bezier;
    auto sampled = [&](const Node& a, const Node& b) {
        QPolygonF polygon;
        bezier.curve(polygon, a.point.x(), a.point.y(), a.out.x(), a.out.y(), b.in.x(), b.in.y(), b.point.x(),
                     b.point.y());
        QPainterPath path;
        path.addPolygon(polygon);
        return path;
    };
    // A lone node is paired with itself, so a one-point outline still gives one path; otherwise
    // four nodes give three.
    if (nodes.size() == 1)
        paths.append(sampled(nodes.first(), nodes.first()));
    for (int j = 0; j + 1 < nodes.size(); ++j)
        paths.append(sampled(nodes[j], nodes[j + 1]));
    return paths;
}

// ---- snapping

namespace {

// The values are indexes into a guide's switches, so they must match the order of that array.
enum GuideSwitch { SnapLeft = 0, SnapRight = 1, SnapTop = 2, SnapBottom = 3, SnapCenter = 4 };

// QRectF::contains on the normalised rectangle, which holds nothing when a side is zero.
bool inside(const QRectF& square, const QPointF& p)
{
    return square.normalized().contains(p);
}

// The three test points of a guide for rect placed at p: the near edge, the centre and the far
// edge across the guide's line, with the switch each needs.
struct TestPoints {
    QPointF points[3];
    // Distance from the placed position to each tested edge; subtracting it from the guide's line
    // gives the position that puts that edge on the line.
    double offsets[3];
    GuideSwitch switches[3];
};

TestPoints testPoints(const Guide& g, const QPointF& p, const QRectF& r)
{
    TestPoints t;
    // Orientation 1 is a horizontal line, so y varies: top -20 and height 40 at p.y 100 give tests
    // at 80, 100 and 120.
    if (g.orientation == 1) {
        const double offsets[3] = {r.top(), r.top() + r.height() / 2, r.top() + r.height()};
        for (int i = 0; i < 3; ++i) {
            t.offsets[i] = offsets[i];
            t.points[i] = QPointF(p.x(), p.y() + offsets[i]);
        }
        t.switches[0] = SnapTop;
        t.switches[2] = SnapBottom;
    } else {
        const double offsets[3] = {r.left(), r.left() + r.width() / 2, r.left() + r.width()};
        for (int i = 0; i < 3; ++i) {
            t.offsets[i] = offsets[i];
            t.points[i] = QPointF(p.x() + offsets[i], p.y());
        }
        t.switches[0] = SnapLeft;
        t.switches[2] = SnapRight;
    }
    t.switches[1] = SnapCenter;
    return t;
}

} // namespace

// Works in two passes: the first looks for a position that lines an edge or the centre up with a
// guide, the second collects the guides touched at the final position.
QPointF DrawUtils::guidesCheck(const QList<Guide>& guides, const QPointF& point, const QRectF& rect, double tolerance,
                               QList<Guide>* hits)
{
    QPointF result = point;
    QPointF candidate = point;
    double t = tolerance;
    for (const Guide& g : guides) {
        const bool horizontal = g.orientation == 1;
        const double line = horizontal ? g.position.y() : g.position.x();
        // Tolerance 5 around a line at 100 accepts 95 to 104. Tests use the incoming point, not
        // the candidate, so one snap cannot pull the rectangle into another.
        const QRectF square = horizontal ? QRectF(point.x() - t, line - t, 2 * t - 1, 2 * t - 1)
                                         : QRectF(line - t, point.y() - t, 2 * t - 1, 2 * t - 1);
        const TestPoints tp = testPoints(g, point, rect);
        int hit = -1;
        // The first match wins, in the order near edge, centre, far edge; a switched-off test is
        // passed over.
        for (int i = 0; i < 3 && hit < 0; ++i)
            if (inside(square, tp.points[i]) && g.switches[tp.switches[i]])
                hit = i;
        if (hit < 0)
            continue;
        // With the line at 100 and a top offset of -20, point.y 122 tests at 102 and snaps to 120.
        // The axes are set separately, so a horizontal and a vertical guide can both apply; a
        // later guide on the same axis overwrites the earlier one.
        if (horizontal)
            candidate.setY(line - tp.offsets[hit]);
        else
            candidate.setX(line - tp.offsets[hit]);
        if (hits) {
            result = candidate;
            // Each hit narrows the reach for the guides after it, from 5 to 4 for example, so a
            // later one must lie closer to take over.
            if (t > 1)
                t -= 1;
        }
    }

    const QPointF q = result;
    if (hits) {
        for (const Guide& g : guides) {
            const bool horizontal = g.orientation == 1;
            // Normalising turns the side of -1 into a square that ends on the line, so a test
            // point on the line or up to one unit before it counts. This drops guides that were
            // overwritten and adds others that happen to line up.
            const QRectF square = horizontal ? QRectF(q.x(), g.position.y(), -1, -1)
                                             : QRectF(g.position.x(), q.y(), -1, -1);
            const TestPoints tp = testPoints(g, q, rect);
            bool touched = false;
            for (int i = 0; i < 3; ++i)
                touched = touched || (inside(square, tp.points[i]) && g.switches[tp.switches[i]]);
            // Guides are appended; whatever the list already held stays.
            if (touched)
                hits->append(g);
        }
    }
    return q;
}

} // namespace KStudio
