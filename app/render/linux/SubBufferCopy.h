#pragma once
// Copies parts of the current GL context's back buffer to its X window (GLX_MESA_copy_sub_buffer)
// and leaves the back buffer as it was. A view that presents only what changed keeps the rest
// of its picture in the back buffer from one picture to the next, where a buffer swap would
// leave it undefined; on the software renderer the window's copy then costs what changed, not
// the whole view.
//
// Thread: any thread, with the context current. The GLX entry points are looked up at run
// time (the program links no GL library of its own).

#include <QRect>
#include <QSize>
#include <QVector>

namespace SubBufferCopy {

// True when the current context is a GLX one whose display offers the copy.
bool available();

// Copies the parts (window pixels counted from the top left, of a window of `window` pixels)
// from the current context's back buffer to its window. Each part is held inside the window
// first: the copy drops a rectangle that reaches past the drawable's edge as a whole. False
// when the copy is not available; nothing is copied then.
bool copy(const QVector<QRect>& parts, const QSize& window);

} // namespace SubBufferCopy
