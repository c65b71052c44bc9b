#pragma once
// The period of a live recording each frame goes into. A frame stamped with the engine's pulse it
// was drawn for goes into that pulse's period: the periods are counted from the first frame's
// pulse, and the pulse timer counts the pulses it dropped too, so a frame's place is the period
// it was on program for however late its tick came by its wake, on a loaded machine as after a
// stall. Where the periods begin on the ticks' clock (the file's time 0, for the sound) is the
// least late of the ticks against their pulses.
//
// A frame with no pulse (a producer with no pulse of its own) is placed by its tick. The pulse
// comes once a period and each tick begins a little after it (the processing thread's wake, more
// on a loaded machine); the periods are counted from the first frame's, and a frame goes into the
// period its tick lies in. Where the periods' ticks begin is learnt from the ticks themselves: a tick a
// period after the last that comes before the next free period's place (the first tick came
// later in its period than the ticks do, or the machine's wakes got quicker) moves it back, so a
// frame the engine missed later still leaves its own period empty. A tick late by most of a
// period goes into its own period, and the one the pulse brings right after it into the next;
// the engine's frame after a stall (drawn as it ends, mid-period) and the one right after it on
// the pulse lie in one period. Where the ticks have come late in their periods of late (a loaded
// machine), a tick that lies just into the period after the first free one, no later in it than
// they have come and a margin, takes the free one as its own tick come late: a period is made up
// only when the next tick also shows it missed, so wakes that vary by up to a period neither
// repeat a picture nor leave one out.
//
// Thread: one user at a time (the facade's, under its queue lock).

#include <QtGlobal>

class PeriodSlots {
public:
    explicit PeriodSlots(double fps);

    // The first frame's tick and pulse (0: none): period 0.
    void start(qint64 tickMicros, qint64 pulse = 0);
    bool started() const { return m_firstUs >= 0; }
    // The period of a frame with this tick and pulse, when next is the first period no frame has
    // taken yet: its pulse's, counted from the first frame's, or with no pulse the one the tick
    // lies in.
    long long slotOf(qint64 tickMicros, qint64 pulse, long long next);
    // The periods whose ticks were due before micros (the end of the recording).
    long long periodsBefore(qint64 micros) const;
    // Where the ticks of period 0 come, as the ticks have shown it: the file's time 0.
    qint64 zeroMicros() const;

private:
    double m_period;       // microseconds
    qint64 m_firstUs = -1; // the first frame's tick
    qint64 m_lastUs = -1;  // the last tick
    qint64 m_firstPulse = 0; // the first frame's pulse, 0 for none
    // Where the periods' ticks begin, in periods from the first tick (at most 0: the first tick
    // may have come late in its period, the others never count as late for their own).
    double m_from = 0.0;
    // How late in their periods the ticks have come of late, in periods (fading), and whether
    // the last tick took the period before the one it lies in, as a tick come late.
    double m_late = 0.0;
    bool m_letLate = false;
};
