#pragma once
// The parts of a window to put on screen, joined where one rectangle around several costs
// about what they cost apart: tiles side by side with a frame's line between them become one
// copy. Each copy of a part to the window is a round trip to the display server, so two tiles
// that change together (the program and the preview showing it) are better copied at once;
// parts far apart stay apart, so no copy grows much beyond the pixels that changed.

#include <QRect>
#include <QVector>

// The parts given (empty ones left out), joined while a rectangle around two of them holds at
// most a sixteenth more pixels than the two cover. Every pixel of a part given lies in a part
// returned.
QVector<QRect> joinedParts(const QVector<QRect>& parts);
