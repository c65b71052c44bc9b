#pragma once
// Drives LibEncoder as on air: frames and audio at the project rate from a thread of their own,
// by the clock, whatever the encoders do. A fault is injected once at a given time; the run
// measures when the failure was reported and how long stop() and the facade's end took.

#include "libencoder/core/OutputFault.h"

#include "libcommon/interfaces/AVSync.h"
#include "libcommon/presets/CodecPreset.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class IEncodingCallback;
class LibEncoder;

namespace enctest {

struct LiveOptions {
    double seconds = 4.0;                 // fed in real time
    double faultAt = -1;                  // seconds into the feed; < 0: no fault
    std::function<void()> fault;          // injected once at faultAt (on the feeding thread)
    std::function<bool(int)> starved;     // true: the engine renders nothing in this frame
    std::function<bool(int)> noProgram;   // true: the frame comes without bus 0's picture (the others have theirs)
    bool keepTime = false;                // LibEncoder::setKeepTime
    bool stopAtFailure = false;           // end the feed as soon as the failure is reported
    std::function<bool(LibEncoder*)> until; // checked every frame: true ends the feed
    bool noise = false;                   // pictures of noise: megabytes a second at a high bit rate
    IEncodingCallback* callback = nullptr; // given every encoded packet once the outputs run
    // Milliseconds frame N is handed on after its tick (a read-back or a loaded machine holding
    // it up); every frame keeps its tick's time stamp, as the engine's do.
    std::function<int(int)> lateMs;
    std::function<std::vector<unsigned char>(int)> picture; // frame N's picture in place of the pattern
    // The first frames fed were drawn before start() was called (their ticks one period apart,
    // the last just before the call), as frames still on their way from the read-back when a
    // recording starts; they are fed at once, the frames after them from the feed's start on.
    int drawnBefore = 0;
    // The first frame drawn after the start comes this long after the feed begins (a Record
    // click lands anywhere within a period); the frames after it follow one period apart.
    int firstTickUs = 0;
    // LibEncoder::start's skip count (the engine starts with 2).
    int skipFrames = 0;
    // The last frames fed are still on their way at the stop: the end is marked
    // (LibEncoder::markEnd) just after the last one's tick, then they come, with one more frame
    // ticked after the end (its picture the one after theirs), and then the facade stops.
    int onTheirWayAtTheEnd = 0;
};

struct LiveResult {
    int result = -99;          // the first encoderResult
    int laterFailures = 0;     // encoderResult(-1) after a 0
    long long failureAfterFaultMs = -1; // from the fault to the later -1; -1 when none came
    int outputFaults = 0;      // outputFailed of a running output
    int startFaults = 0;       // outputFailed of an entry that did not start, before the first result
    int lateStartFaults = 0;   // the same after the first result (an entry still connecting then)
    std::vector<int> started;  // outputStarted, in order
    int startedBeforeResult = 0; // of those, the ones before the first result
    long long outputFaultAfterFaultMs = -1; // from the fault to the first of those; -1: none
    std::vector<OutputFault> runningFaults; // outputFailed of running outputs, in order
    std::vector<OutputFault> closed;        // outputClosed, in order
    long long stopMs = -1;     // LibEncoder::stop()
    long long startToStopMs = -1; // from start() to the call of stop(): the recording's time at the stop
    long long destroyMs = -1;  // ~LibEncoder (files and streams finished)
    QStringList files;         // recording files, per encoder (empty for streams)
    std::vector<AVSync> syncs; // per encoder
    AVSync facade;
};

LiveResult runLive(const std::vector<CodecPreset*>& presets, const LiveOptions& options);

// Presentation times (seconds) of the video packets of a file, in decoding order; the end of
// the audio (last packet's time plus its duration), -1 without audio.
std::vector<double> videoTimes(const QString& file);
double audioEnd(const QString& file);
// The time (seconds) of the first packet of a stream of a file ("v:0", "a:0"), -1 without one.
double firstPacketTime(const QString& file, const char* stream);
// Decodable video frames (ffprobe -count_frames).
int decodedFrames(const QString& file);
// The largest step between consecutive presentation times, sorted.
double largestGap(std::vector<double> times);

} // namespace enctest
