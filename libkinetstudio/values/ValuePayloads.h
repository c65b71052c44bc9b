#pragma once
// The binary payloads of the saved values whose records do not convert themselves: geometry,
// guides, points, shape and scene presets, painter paths and pictures. Points are written
// canvas-relative here; readers bound every count by the remaining bytes.

#include "libkinetstudio/values/GeometryData.h"
#include "libkinetstudio/values/Guide.h"
#include "libkinetstudio/values/ScenePresets.h"
#include "libkinetstudio/values/ShapePresets.h"

#include <QDataStream>
#include <QImage>
#include <QPainterPath>

namespace KStudio::Payload {

// Pictures larger than this are refused when read (a thumbnail is far smaller).
inline constexpr qint64 MaxImagePixels = 4096LL * 4096LL;
inline constexpr int MaxImageSide = 16384;

void writeGeometryData(QDataStream& s, const GeometryData& d);
void readGeometryData(QDataStream& s, GeometryData& d);
void writeGeometry(QDataStream& s, const QList<GeometryList>& geometry);
void readGeometry(QDataStream& s, QList<GeometryList>& geometry);
void writeGuides(QDataStream& s, const QList<Guide>& guides);
void readGuides(QDataStream& s, QList<Guide>& guides);
void writePoints(QDataStream& s, const QList<QPointF>& points);
void readPoints(QDataStream& s, QList<QPointF>& points);
void writeRectanglePreset(QDataStream& s, const RectanglePreset& p);
void readRectanglePreset(QDataStream& s, RectanglePreset& p);
void writeEllipsePreset(QDataStream& s, const EllipsePreset& p);
void readEllipsePreset(QDataStream& s, EllipsePreset& p);
void writePolygonPreset(QDataStream& s, const PolygonPreset& p);
void readPolygonPreset(QDataStream& s, PolygonPreset& p);
void writeCameraPresets(QDataStream& s, const QList<CameraPreset>& presets);
void readCameraPresets(QDataStream& s, QList<CameraPreset>& presets);
void writeTransitionPresets(QDataStream& s, const QList<TransitionPreset>& presets);
void readTransitionPresets(QDataStream& s, QList<TransitionPreset>& presets);
void writeVirtualPreset(QDataStream& s, const VirtualPreset& p);
void readVirtualPreset(QDataStream& s, VirtualPreset& p);

// A path in Qt's stream form (already mapped by the caller); the reader stops at the end of the
// data whatever count the bytes claim.
void readPainterPath(QDataStream& s, QPainterPath& path);
// A picture in Qt's stream form (a marker, then PNG); refused (null, stream marked corrupt)
// when its header claims more than MaxImagePixels or a side above MaxImageSide.
void readImage(QDataStream& s, QImage& image);

} // namespace KStudio::Payload
