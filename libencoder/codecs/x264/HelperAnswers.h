#pragma once
// How long the x264 helper takes to answer, in real time: the round trips of its last frames,
// the usual one among them (their median), and from that the longest the program waits for one
// answer before it takes the helper for hung. On a machine that gets busy every answer slows
// down and the wait grows with them; one late answer (the helper held up by a burst of load) is
// waited for, and costs the frames it held up their time in the output's queue, never the
// recording. Only a helper that answers nothing for the whole wait is given up.
//
// Thread: the encoder's video thread, the only caller of the adapter's encode.

#include <deque>

class HelperAnswers {
public:
    // Round trips the usual one is taken from.
    static constexpr int kHistory = 25;
    // The wait for one answer: this many usual answers, within the two bounds below.
    static constexpr int kBoundFactor = 50;
    static constexpr int kMinBoundMs = 6000;
    static constexpr int kMaxBoundMs = 20000;
    // An answer that takes this many usual ones, and at least kMinLateMs, is late (logged).
    static constexpr int kLateFactor = 10;
    static constexpr int kMinLateMs = 1000;

    void clear() { m_trips.clear(); }
    // One frame's round trip took ms.
    void add(int ms);
    // The median of the last round trips; 0 before the first.
    int usualMs() const;
    // The longest wait for one answer now.
    int boundMs() const { return boundFor(usualMs()); }
    static int boundFor(int usualMs);
    // Whether an answer of ms is late for a helper that usually answers in usualMs.
    static bool isLate(int ms, int usualMs);

private:
    std::deque<int> m_trips;
};
