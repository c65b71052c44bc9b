#pragma once
// A mixed frame as a view judges a change on the buses by it: the engine's mixed-frame count it
// made and the buses' state (busSignature) read as the frame began and again once its mix was
// done. A take, a cut or a source set lands on the user-interface thread whenever the operator
// acts, so it can land while a frame is drawn: such a frame (the two readings differ) may show
// the change or not, in part even, and only a frame begun and done on one state surely shows
// that state. A view that judged a change by the buses as it sees them would take a frame drawn
// before the change for the one that shows it.
//
// Thread: made by the processing thread under the canvas-change mutex (KinetEngine::markMixed)
// and handed to the views by value (KinetEngine::lastMixedFrame).

#include <QList>
#include <QtGlobal>

class GfxTransition;

struct MixedFrame {
    qint64 mixed = -1;        // the mixed-frame count once this frame was mixed; -1: no frame
    quint64 busesBefore = 0;  // the buses' signature as the frame began
    quint64 busesAfter = 0;   // and once its mix was done
    // Begun and done on one state of the buses: the frame shows that state.
    bool steady() const { return busesBefore == busesAfter; }
};

// A value that changes whenever what a bus has on program or preview, its take's state or a
// keyer's being on air changes, and with each step of a take (a cut, an effect's start or end).
// Any thread (each bus's sources are read under its mutex).
quint64 busSignature(const QList<GfxTransition*>& buses);
