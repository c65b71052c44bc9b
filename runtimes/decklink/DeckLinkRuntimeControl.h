#pragma once
// The control side of this folder's DeckLink runtime, for tests, benchmarks and demonstrations:
// the board model, hot-plug, the input signal, injected failures of driver calls and the log
// of what the system asked of a board. Not part of a driver runtime: callers look these up
// with dlsym and do without them when the loaded runtime lacks them.
//
// Boards are numbered in model order. Thread-safe; callbacks the runtime makes run on its own
// threads.

#include <cstdint>

extern "C" {
// Replaces the board model (JSON text, see decklink-model.json); 0 on success.
int TqDeckLinkLoadModel(const char* json);
// Plugs a board in (1) or pulls it (0); the installed discoveries are told.
int TqDeckLinkSetPresent(int board, int present);
// The next count calls named call ("EnableVideoInput", "EnableAudioInput", "StartStreams",
// "EnableVideoOutput", "EnableAudioOutput", "CreateVideoFrame") on the board fail.
void TqDeckLinkFailNext(int board, const char* call, int count);
// The input's signal: noSignal 1 pulls the cable; modeName (null or empty: what the output of
// the loopback cable plays, else a test picture in the enabled mode) a signal of another
// format; rgb 1 a 4:4:4 RGB signal.
void TqDeckLinkSetSignal(int board, const char* modeName, int rgb, int noSignal);
// Copies the board's call log (lines ending in '\n') into out and clears it (a null out only
// measures); returns the length of the whole log.
int TqDeckLinkReadLog(int board, char* out, int size);
// References the system holds on the board object.
long TqDeckLinkBoardRefs(int board);
// stepped 1: the board's playback clock, from its next start, moves only when told (frame-by-
// frame runs); 0: it runs in real time.
void TqDeckLinkSetSteppedClock(int board, int stepped);
// Moves a stepped playback clock on by frames frame times and returns once the board has been
// through them (completion callbacks made): the frame times gone through since the start, the
// start's own included (the frame due at 0 is shown at the start itself), or -1 when the
// playback does not run on a stepped clock.
int64_t TqDeckLinkAdvanceClock(int board, int frames);
// Frames delivered by the input, shown by the output, and scheduled frames dropped.
void TqDeckLinkStats(int board, int64_t* framesIn, int64_t* framesShown, int64_t* framesDropped);
}

using TqDeckLinkLoadModelFn = int (*)(const char*);
using TqDeckLinkSetPresentFn = int (*)(int, int);
using TqDeckLinkFailNextFn = void (*)(int, const char*, int);
using TqDeckLinkSetSignalFn = void (*)(int, const char*, int, int);
using TqDeckLinkReadLogFn = int (*)(int, char*, int);
using TqDeckLinkBoardRefsFn = long (*)(int);
using TqDeckLinkSetSteppedClockFn = void (*)(int, int);
using TqDeckLinkAdvanceClockFn = int64_t (*)(int, int);
using TqDeckLinkStatsFn = void (*)(int, int64_t*, int64_t*, int64_t*);
