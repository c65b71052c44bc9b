#pragma once
// When a switcher view composes its next picture. Moving pictures are composed at most
// kMovingFps times a second: what a person follows on a monitor, while every program frame
// still goes to the recordings and outputs. A change of what the buses put on program or
// preview (a cut, a take, a key on or off) is composed at once with the program frames that
// can first show it (BusChange), so the view shows it with the program's frame that does. A
// still picture is composed again every kStillMs for the view's own drawing (meters, titles,
// hover).

#include <QtGlobal>

class KinetEngine;

namespace ViewPace {

constexpr int kMovingFps = 15;
constexpr int kMovingMs = 1000 / kMovingFps;
constexpr int kStillMs = 100;

// Milliseconds to wait before composing (0: compose now). sinceShownMs is negative before the
// first picture.
int wait(qint64 sinceShownMs, bool newPicture, bool programChanged);

// Which pictures a change on the buses makes go at once. The view sees a change as soon as a
// bus takes it, which need not be in a mixed frame yet: a cut or a source set between two
// frames shows in the frame the engine mixes next, a take's effect starts (and ends) inside
// the frame that shows it. So the frames mixed from the moment the change is seen go at once
// until the view has shown one mixed after it: the latest frame when the change is seen (unless
// the view has shown it already) and the next one.
class BusChange {
public:
    // At each look of the view: the engine's mixed-frame count (read first), the buses'
    // signature (read after it) and the mixed-frame count of the picture last shown (negative
    // before the first). True when the picture is to be composed at once.
    bool atOnce(qint64 mixed, quint64 buses, qint64 shownMix);

private:
    quint64 m_buses = 0;
    qint64 m_seenAt = -1; // the mixed-frame count when the last change was seen
};

// A value that changes whenever what a bus has on program or preview, its take's state or a
// keyer's being on air changes, and with each step of a take (a cut, an effect's start or end).
quint64 busSignature(KinetEngine* engine);

} // namespace ViewPace
