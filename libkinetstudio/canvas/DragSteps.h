#pragma once
// The arithmetic of the tracker's drag steps, apart from any object: moving a resize handle,
// keeping proportions, the new scale, clamping a crop, the rotation increment and the tilt
// angles.

#include <QPointF>
#include <QRectF>
#include <QVector2D>

namespace KStudio::DragSteps {

// The base rectangle with the edges of handle 0-7 moved to p.
QRectF movedEdges(const QRectF& base, int handle, const QPointF& p);
// Keeps width / height = ratio: the height drives for directions 1 and 5, else the width.
QRectF keptProportions(const QRectF& r, double ratio, int direction);
// The scale after a resize from tracker to resized (a group adds its native size to both), made
// uniform unless free, an edge handle never mirroring the other axis.
QVector2D resizedScale(const QVector2D& scale, const QRectF& tracker, const QRectF& resized, const QSizeF& native,
                       bool group, bool free, int handle);
// A scale component of exactly 0 becomes 0.000001.
QVector2D nonZeroScale(const QVector2D& scale);
// The base rectangle with the dragged edges following p, each kept between the native
// rectangle's edge and the base rectangle's opposite edge.
QRectF croppedBase(const QRectF& base, const QRectF& native, int handle, const QPointF& p);
// The crop as insets from the native rectangle (left, top, right, bottom in x, y, w, h).
QRectF cropInsets(const QRectF& base, const QRectF& native);
// The handle opposite another (0-4, 1-5, 2-6, 3-7); 0 for anything but a handle.
int oppositeHandle(int handle);
// The z rotation still missing between the rotation handle (pressed at `press`) and the
// pointer about the anchor, in radians; Shift snaps it to 15 degree steps.
double rotationIncrement(const QPointF& anchor, const QPointF& press, const QPointF& pointer,
                         const QVector2D& scale, bool snap);
// Tilt angles about x and y for a pointer travel (dx, dy) over an object of size (w, h) at
// scale; false (no tilt) when either travel is exactly 0.
bool tiltAngles(float dx, float dy, double w, double h, const QVector2D& scale, bool snap, float* ax, float* ay);

} // namespace KStudio::DragSteps
