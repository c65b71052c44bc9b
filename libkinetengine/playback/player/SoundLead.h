#pragma once
// How far a clip's sound stands behind its frames, judged at each audio call on the one time the
// frames' and the blocks' moments are given on: the frames' time at the block's moment less the
// sound's (the lead). Steady while the two keep time; a stall the sound output took as time
// passed unmixed raises it by exactly the stall, at once; the sound output's clock drifting
// against the frames' raises or lowers it slowly. What the call leaves out of the sound to keep
// its time: a stall's lag once, by what it was (the pictures leave out the same); a drift a
// little at a time, back to the lead the play settled at, either way (a sound output whose clock
// runs slow has sound left out, one whose clock runs fast has a little of its sound played
// again); a start more than two blocks behind the lead it should have brought within half a
// block of it, once.

#include <cmath>

class SoundLead {
public:
    // A lag is held this long (s of the blocks' moments) before it is left out: a late audio
    // call that the next ones make up for at once (a device that mixes the blocks it missed one
    // after the other) loses no time.
    static constexpr double kHold = 0.1;
    // How far beyond a block the lead may rise before it is a lag (s): audio calls a little late,
    // times of two clocks that differ in their last bits.
    static constexpr double kSlack = 0.005;
    // The most sound one audio call leaves out (s); the rest goes in the calls after it.
    static constexpr double kMostLeftOut = 1.0;
    // A drift is judged by the least lead of each window of this many seconds (the least late
    // audio call's), against the first window's after the start ...
    static constexpr double kDriftWindow = 2.0;
    // ... and taken up once that rose or fell by more than this (s), by at most kDriftStep a
    // window: a beep moves by no more than that at once, and by the drift alone between two.
    static constexpr double kDriftSlack = 0.002;
    static constexpr double kDriftStep = 0.001;

    // The seconds of sound the audio call leaves out (below 0: the seconds of the sound last
    // taken it plays again; where less was taken, the next windows find the rest): ahead the
    // lead at its block's moment at (s), blockSeconds its block's length.
    double leftOut(double ahead, double blockSeconds, double at);
    // Forgets what it knew (a seek, a play stopped, the moments unknown); the lead expected
    // stays.
    void reset();
    // The lead a play's sound keeps from its start on when it keeps time (s): the engine's
    // period, as each picture goes on air a period after the step that handed it out.
    void expectLead(double seconds) { m_expected = seconds; }

private:
    double drift(double ahead, double at);

    // The lead while the sound kept time (the least of it, the least late audio call's, let rise
    // slowly for the two clocks' drift) and since which moment it is known.
    double m_steady = std::nan("");
    double m_steadySince = 0.0;
    // The sound fell behind that by more than a block: since which moment (first and since it
    // last grew), and by how much at least.
    bool m_stalled = false;
    double m_stalledFirst = 0.0;
    double m_stalledSince = 0.0;
    double m_leastLag = 0.0;
    // The lead the play settled at (the first window's least; NaN before), the window's start
    // (NaN before the start's hold passed) and its least lead so far.
    double m_aim = std::nan("");
    double m_windowStart = std::nan("");
    double m_windowLeast = INFINITY;
    double m_expected = 0.0;
};
