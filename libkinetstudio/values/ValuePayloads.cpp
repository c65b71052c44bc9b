/*
 * Each saved value has a writer and a reader that touch the same fields in the same order, so a
 * change to one side has to be made in the other. Positions and corner radii leave as fractions of
 * the canvas and are scaled back to the current canvas on reading, while plain counts, angles and
 * flags pass unchanged. Lists go through writeList and readList, which take a per-item function
 * and, for reading, the smallest size an item can have. Painter paths and pictures have only a
 * reader here, since Qt's own operators write them. Readers return nothing; unusable geometry or
 * pictures are reported through the stream status.
 */
#include "libkinetstudio/values/ValuePayloads.h"

#include "libkinetstudio/values/CanvasScale.h"
#include "libkinetstudio/values/PayloadStream.h"

#include <QImageReader>
#include <QPixmap>
#include <QVector>
#include <algorithm>
#include <cmath>

namespace KStudio::Payload {

namespace {

// Takes exactly 32 bits from the stream whatever the field's own type is, matching the qint32
// casts in the writers. Enums and other integer types can then share one stored width.
template <class T>
void readInt(QDataStream& s, T& field)
{
    qint32 v = 0;
    s >> v;
    field = T(v);
}

QPointF readRelative(QDataStream& s)
{
    QPointF p;
    s >> p;
    return CanvasScale::fromRelative(p);
}

} // namespace

void writeGeometryData(QDataStream& s, const GeometryData& d)
{
    s << CanvasScale::toRelative(d.point) << CanvasScale::toRelative(d.controlPoint1)
      << CanvasScale::toRelative(d.controlPoint2) << qint32(d.properties) << d.activeControlPoint1
      << d.activeControlPoint2;
}

void readGeometryData(QDataStream& s, GeometryData& d)
{
    d.point = readRelative(s);
    d.controlPoint1 = readRelative(s);
    d.controlPoint2 = readRelative(s);
    readInt(s, d.properties);
    s >> d.activeControlPoint1 >> d.activeControlPoint2;
}

void writeGeometry(QDataStream& s, const QList<GeometryList>& geometry)
{
    // A list of lists is stored as nested counts: the number of subpaths, then for each subpath
    // its number of points and the points.
    writeList(s, geometry, [](QDataStream& out, const GeometryList& sub) { writeList(out, sub, writeGeometryData); });
}

void readGeometry(QDataStream& s, QList<GeometryList>& geometry)
{
    // A point is 54 bytes.
    readList(s, geometry, 4, [](QDataStream& in, GeometryList& sub) { readList(in, sub, 54, readGeometryData); });
    // Files may hold empty subpaths, which no outline can be made of; a coordinate that is not
    // finite makes the whole value unusable.
    geometry.erase(std::remove_if(geometry.begin(), geometry.end(), [](const GeometryList& sub) { return sub.isEmpty(); }),
                   geometry.end());
    // NaN and infinity both fail this test, for the anchor as well as for the two control points.
    auto finite = [](const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); };
    for (const GeometryList& sub : geometry)
        for (const GeometryData& d : sub)
            if (!finite(d.point) || !finite(d.controlPoint1) || !finite(d.controlPoint2)) {
                // The return must follow at once, because clearing the list invalidates the
                // iterators of both loops.
                geometry.clear();
                s.setStatus(QDataStream::ReadCorruptData);
                return;
            }
}

void writeGuides(QDataStream& s, const QList<Guide>& guides)
{
    writeList(s, guides, [](QDataStream& out, const Guide& g) {
        out << qint32(g.orientation) << CanvasScale::toRelative(g.position);
        for (bool on : g.switches)
            out << on;
    });
}

void readGuides(QDataStream& s, QList<Guide>& guides)
{
    // A guide takes 25 bytes: 4 for the orientation, 16 for the position and 1 for each of the
    // five switches. Its rect is not part of the payload.
    readList(s, guides, 25, [](QDataStream& in, Guide& g) {
        readInt(in, g.orientation);
        g.position = readRelative(in);
        for (bool& on : g.switches)
            in >> on;
    });
}

void writePoints(QDataStream& s, const QList<QPointF>& points)
{
    writeList(s, points);
}

void readPoints(QDataStream& s, QList<QPointF>& points)
{
    // The points are stored without a canvas conversion here; 16 bytes are the two reals of one
    // point.
    readList(s, points, 16);
}

void writeRectanglePreset(QDataStream& s, const RectanglePreset& p)
{
    // Both radii are divided by the width, not one by the height, so equal radii stay equal on a
    // canvas of another shape. A radius of 96 at width 1920 is stored as 0.05 and reads back as 64
    // at width 1280.
    const double w = CanvasScale::width();
    s << p.cornerRadiusX / w << p.cornerRadiusY / w << p.topRight << p.bottomRight << p.bottomLeft << p.topLeft;
}

void readRectanglePreset(QDataStream& s, RectanglePreset& p)
{
    s >> p.cornerRadiusX >> p.cornerRadiusY >> p.topRight >> p.bottomRight >> p.bottomLeft >> p.topLeft;
    p.cornerRadiusX *= CanvasScale::width();
    p.cornerRadiusY *= CanvasScale::width();
}

void writeEllipsePreset(QDataStream& s, const EllipsePreset& p)
{
    s << qint32(p.type) << qint32(p.startAngle) << qint32(p.endAngle);
}

void readEllipsePreset(QDataStream& s, EllipsePreset& p)
{
    readInt(s, p.type);
    readInt(s, p.startAngle);
    readInt(s, p.endAngle);
}

void writePolygonPreset(QDataStream& s, const PolygonPreset& p)
{
    s << qint32(p.cornerCount) << p.rotation << p.baseRadius << p.tipRadius << p.baseRoundness << p.tipRoundness;
}

void readPolygonPreset(QDataStream& s, PolygonPreset& p)
{
    readInt(s, p.cornerCount);
    s >> p.rotation >> p.baseRadius >> p.tipRadius >> p.baseRoundness >> p.tipRoundness;
}

void writeCameraPresets(QDataStream& s, const QList<CameraPreset>& presets)
{
    writeList(s, presets, [](QDataStream& out, const CameraPreset& p) {
        out << CanvasScale::toRelative(p.position) << p.rotate << p.scale << p.thumbnail << p.name << p.uuid;
    });
}

void readCameraPresets(QDataStream& s, QList<CameraPreset>& presets)
{
    readList(s, presets, 60, [](QDataStream& in, CameraPreset& p) {
        p.position = readRelative(in);
        in >> p.rotate >> p.scale;
        // The thumbnail is read as an image through readImage, not straight into the pixmap, so
        // that the size limits apply to it too.
        QImage thumbnail;
        readImage(in, thumbnail);
        p.thumbnail = thumbnail.isNull() ? QPixmap() : QPixmap::fromImage(thumbnail);
        in >> p.name >> p.uuid;
    });
}

void writeTransitionPresets(QDataStream& s, const QList<TransitionPreset>& presets)
{
    writeList(s, presets, [](QDataStream& out, const TransitionPreset& p) {
        out << CanvasScale::toRelative(p.position) << p.rotate << p.scale;
    });
}

void readTransitionPresets(QDataStream& s, QList<TransitionPreset>& presets)
{
    // The 56 bytes are 16 for the position, 24 for the rotation and 16 for the scale.
    readList(s, presets, 56, [](QDataStream& in, TransitionPreset& p) {
        p.position = readRelative(in);
        in >> p.rotate >> p.scale;
    });
}

void writeVirtualPreset(QDataStream& s, const VirtualPreset& p)
{
    s << qint32(p.layoutType) << qint32(p.layoutIndex) << p.name << qint32(p.placement);
}

void readVirtualPreset(QDataStream& s, VirtualPreset& p)
{
    readInt(s, p.layoutType);
    readInt(s, p.layoutIndex);
    s >> p.name;
    readInt(s, p.placement);
}

void readPainterPath(QDataStream& s, QPainterPath& path)
{
    path = QPainterPath();
    // An element is a type and two reals: 20 bytes.
    const int count = readCount(s, 20);
    struct Element {
        qint32 type;
        double x, y;
    };
    QVector<Element> elements;
    elements.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Type and coordinates are preset, and an element that could not be read completely ends
        // the loop before it is stored.
        Element e{0, 0, 0};
        s >> e.type >> e.x >> e.y;
        if (failed(s))
            break;
        // Only the element with the bad coordinate is dropped. If it belonged to a curve, the rest
        // of that curve is drawn as lines below.
        if (std::isfinite(e.x) && std::isfinite(e.y))
            elements.append(e);
    }
    // Qt writes these two numbers only after a path that has elements, so nothing is read for a
    // count of zero. The start index is read just to reach the fill rule behind it.
    qint32 start = 0, fillRule = 0;
    if (count > 0)
        s >> start >> fillRule;
    for (int i = 0; i < elements.size(); ++i) {
        const Element& e = elements.at(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            path.moveTo(e.x, e.y);
            break;
        case QPainterPath::CurveToElement:
            // A curve spans three elements: first control point, second control point and end.
            // With a move at 0 and a curve at 1 to 3, i is 1 here, moves to 3 below and the loop
            // goes on at 4.
            if (i + 2 < elements.size() && elements.at(i + 1).type == QPainterPath::CurveToDataElement &&
                elements.at(i + 2).type == QPainterPath::CurveToDataElement) {
                const Element& c2 = elements.at(i + 1);
                const Element& end = elements.at(i + 2);
                path.cubicTo(e.x, e.y, c2.x, c2.y, end.x, end.y);
                i += 2;
                break;
            }
            // A curve without both of its data elements becomes a line to its first control point.
            path.lineTo(e.x, e.y);
            break;
        // Line elements come here, and so do curve data elements left without their curve and
        // unknown types.
        default:
            path.lineTo(e.x, e.y);
            break;
        }
    }
    path.setFillRule(fillRule == Qt::WindingFill ? Qt::WindingFill : Qt::OddEvenFill);
}

void readImage(QDataStream& s, QImage& image)
{
    // Resetting first means that each early return below leaves a null image.
    image = QImage();
    qint32 marker = 0;
    // A marker of zero stands for a null image and is no error, so the stream status stays as it
    // was.
    s >> marker;
    if (failed(s) || marker == 0 || !s.device())
        return;
    QImageReader reader(s.device());
    // The size comes from the picture's header, so an oversized one is refused before its pixels
    // are decoded. 8192 by 2048 is exactly the pixel limit and passes; 8192 by 4096 is refused
    // although both sides are allowed.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MaxImageSide || size.height() > MaxImageSide ||
        qint64(size.width()) * size.height() > MaxImagePixels) {
        s.setStatus(QDataStream::ReadCorruptData);
        return;
    }
    // A failed decode may leave part of a picture behind, so the image is reset again.
    if (!reader.read(&image)) {
        image = QImage();
        s.setStatus(QDataStream::ReadCorruptData);
    }
}

} // namespace KStudio::Payload
