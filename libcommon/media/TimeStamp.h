#pragma once
// The render tick's time stamp: filled by the engine once per tick, handed to every source and
// output; video frames keep a copy.

#include <QtGlobal>

struct TimeStamp {
    qint64 frame = 0; // tick counter, 0 at engine start
    qint64 reserved = 0; // set to 0 at engine start, not otherwise written
    qint32 phase = 1; // 2 on odd ticks while highRate is set, else 1
    qint32 deckLinkUpdates = 0; // DeckLink sources that rendered in this tick
    double frameRate = 0.0; // the project's frame rate
    bool highRate = false; // frameRate is 50 or more
    // Frame periods that passed since the tick before, by the clock, at least 1: more when
    // the engine could not render every period. What plays by the time (a take, a scene, a
    // clip) moves on by this many frames, so it keeps real time on a busy machine.
    qint32 framesPassed = 1;
    // When the tick began, in microseconds on the system's monotonic clock (CLOCK_MONOTONIC),
    // whatever clock paces the engine; 0 when not known. A frame handed on later (after its
    // read-back) keeps its place in time by it: the moment it was on program.
    qint64 tickMicros = 0;
    // The engine's pulse the tick was drawn for: the pulse timer's count, in periods since it was
    // made (the pulses it dropped when far behind counted too), so pulse n is the period n periods
    // after pulse 0 whatever the tick's wake was; 0 when the engine runs on no pulse of its own
    // (pulses given by hand). What is placed in time by the period it was on program for (a
    // recording's pictures) goes by this, never by the tick's moment.
    qint64 pulse = 0;
};
