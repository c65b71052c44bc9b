#pragma once
// When a switcher view composes its next picture. Moving pictures are composed at most
// kMovingFps times a second: what a person follows on a monitor, while every program frame
// still goes to the recordings and outputs. A change of what the buses put on program or
// preview (a cut, a take, a key on or off) is composed at once with the program frames that
// can first show it (busChanged), so the view shows it with the program's frame that does. A
// still picture is composed again every kStillMs for the view's own drawing (meters, titles,
// hover).

#include "libkinetengine/engine/MixedFrame.h"

#include <QtGlobal>

namespace ViewPace {

constexpr int kMovingFps = 15;
constexpr int kMovingMs = 1000 / kMovingFps;
constexpr int kStillMs = 100;

// Milliseconds to wait before composing (0: compose now). sinceShownMs is negative before the
// first picture.
int wait(qint64 sinceShownMs, bool newPicture, bool programChanged);

// Whether a view whose picture the engine's next frame copies for it (a copy that reaches the
// view a frame after it asks) asks for it at the frame seen now, sinceShownMs after its last
// picture was shown, in a project of frameRate frames a second: when its turn falls by the next
// frame, half a frame's leeway included for where in the frame the copy reaches the view, so that
// it keeps the pace of the views that compose the newest frame themselves.
bool copyDue(qint64 sinceShownMs, double frameRate);

// Whether the newest mixed frame is composed at once for a change on the buses. A view judges
// that by the frames themselves (MixedFrame), not by the buses as it sees them: a change lands
// on the buses whenever the operator acts, which may be while a frame is drawn, and a frame drawn
// before it then shows the buses as they were. So a frame goes at once unless it and the frame of
// the picture last shown were both begun and done on one same state of the buses (shown.mixed
// negative: none shown yet); a frame shown already does not go again.
bool busChanged(const MixedFrame& newest, const MixedFrame& shown);

} // namespace ViewPace
