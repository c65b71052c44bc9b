#pragma once
// What a picture of tightly packed RGBA rows (premultiplied: a clear pixel is all zero) covers:
// the part of it that holds anything, and whether it is opaque all over. The studio's window
// draws an engine's picture only where it holds anything, and leaves out what lies under one
// opaque all over; both are found once for each picture it is handed.
//
// Thread: any.

#include <QRect>
#include <QSize>

namespace KStudio {

// The bounds of the pixels that are not wholly clear (top row first, as the rows lie); empty for
// a picture clear all over.
QRect drawnPart(const void* pixels, const QSize& size);
// Whether every pixel is wholly opaque (false for an empty picture).
bool opaqueAllOver(const void* pixels, const QSize& size);

} // namespace KStudio
