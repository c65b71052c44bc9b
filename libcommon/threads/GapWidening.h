#pragma once
// Wider gaps where threads meet, for the tests: at each meeting point below a thread is held a
// random short while (0 to 2 ms, a quarter of the times it gets there, by default), so that
// what two threads do there meets in other orders and overlaps far more often than on a quiet
// machine, and a dead-lock or a race a test would meet once in a hundred runs shows in a few.
//
// The meeting points:
// - ListenerCall: a listener's call from a ListenerList (a pass's turn and a held Call), inside
//   the turn, before the call and after it;
// - FrameLock: each take of the engine's canvas-change mutex (the frame loop's own, the
//   QMutexLockers and tries on canvasChangeMutex(), the studio's CanvasLocker), before the take
//   and once it holds the mutex;
// - BusLock: each take of a mix bus's mutex (GfxTransition), the same way.
// A mutex is a meeting point while it is watched (watch() below); the test programs see every
// take of such a mutex (testsupport/GapWideningLocks.cpp), wherever it is taken.
//
// Only a build configured with TQ_GAP_WIDENING=ON carries it (the test command's builds); in
// any other every function here does nothing, and nothing in the environment can delay the
// program. In a build that carries it, it is off until enable(): the test main turns it on when
// TQ_WIDEN_GAPS=1 is set (the program itself never does) (CTest runs a selection of tests a second time so, labelled
// "widened"); TQ_WIDEN_GAPS_MAX_US, TQ_WIDEN_GAPS_ONE_IN and TQ_WIDEN_GAPS_SEED change the
// longest delay, how often one is made and the seed, which the test main prints.

#include <cstdint>

enum class MeetingPoint { ListenerCall, FrameLock, BusLock };
constexpr int kMeetingPoints = 3;

namespace GapWidening {

struct Settings {
    int maxDelayUs = 2000; // each delay is drawn from 0 to this
    int oneIn = 4;         // one reach in this many (on average) is delayed; 1: every reach
    uint64_t seed = 1;     // each thread draws from its own sequence, made from this
};

// Whether this build carries the meeting points' hooks at all.
bool built();
bool enabled();
// Turns it on (where built) or off. Any thread; a thread already in a delay finishes it.
void enable(const Settings& settings);
void disable();
// The settings from TQ_WIDEN_GAPS_*; whether TQ_WIDEN_GAPS asks for it at all.
bool requested();
Settings settingsFromEnvironment();

// The hook: holds this thread a random short while, some of the time, when enabled.
void at(MeetingPoint point);

// Which meeting point a take of mutex is: false for a mutex not watched.
bool watchedPoint(const void* mutex, MeetingPoint& point);

// How many times each point was reached and delayed while enabled, by every thread.
uint64_t reached(MeetingPoint point);
uint64_t delayed(MeetingPoint point);
const char* name(MeetingPoint point);

// Called on the reaching thread at each reach while enabled (before its delay, if any): what a
// test watches the points with. Null: none.
using Observer = void (*)(MeetingPoint point);
void setObserver(Observer observer);

// Makes the takes of mutex the meeting point until unwatch(mutex): the engine watches its
// canvas-change mutex and each bus its own mutex from their making until they go.
void watch(const void* mutex, MeetingPoint point);
void unwatch(const void* mutex);

} // namespace GapWidening
