#pragma once
// When a switcher view composes its next picture. Moving pictures are composed at most
// kMovingFps times a second: what a person follows on a monitor, while every program frame
// still goes to the recordings and outputs. A change of what the buses put on program or
// preview (a cut, a take, a key on or off) is composed at once, so the view shows it with the
// program's next frame. A still picture is composed again every kStillMs for the view's own
// drawing (meters, titles, hover).

#include <QtGlobal>

class KinetEngine;

namespace ViewPace {

constexpr int kMovingFps = 15;
constexpr int kMovingMs = 1000 / kMovingFps;
constexpr int kStillMs = 100;

// Milliseconds to wait before composing (0: compose now). sinceShownMs is negative before the
// first picture.
int wait(qint64 sinceShownMs, bool newPicture, bool programChanged);

// A value that changes whenever what a bus has on program or preview, its take's state or a
// keyer's being on air changes.
quint64 busSignature(KinetEngine* engine);

} // namespace ViewPace
