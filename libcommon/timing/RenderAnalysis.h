#pragma once
// The render engine's statistics block: the encoder's latest synchronisation record, the
// device-output record, a frame-rate meter and four timer slots with their last readings in
// milliseconds. Each slot is written by the engine thread that measures it and read without
// locks by the statistics overlay.

#include "libcommon/interfaces/AVSync.h"
#include "libcommon/timing/FrameRate.h"
#include "libcommon/timing/Timer.h"

#include <atomic>

class MonotonicClock;

class RenderAnalysis {
public:
    static constexpr int kSlots = 4;

    RenderAnalysis();

    void setEncodingSync(const AVSync& sync) { encodingRecord = sync; }
    void setOutputSync(const AVSync& sync) { outputRecord = sync; }
    AVSync& encodingSync() { return encodingRecord; }
    const AVSync& encodingSync() const { return encodingRecord; }
    AVSync& outputSync() { return outputRecord; }
    const AVSync& outputSync() const { return outputRecord; }

    FrameRate& fps() { return frameRateMeter; }

    // Slots 0 to 3; another number is logged and ignored (readings give 0).
    void startTimer(int slot);
    void stopTimer(int slot);
    // The slot's elapsed milliseconds, kept as its last reading.
    double elapsedTimer(int slot);
    double elapsedTime(int slot) const;

    // The clock of the meter and of every slot; null restores the system clock.
    void setClock(const MonotonicClock* clock);

private:
    static bool validSlot(int slot);

    AVSync encodingRecord;
    AVSync outputRecord;
    FrameRate frameRateMeter;
    Timer timers[kSlots];
    std::atomic<double> lastElapsedMs[kSlots] = {};
};
