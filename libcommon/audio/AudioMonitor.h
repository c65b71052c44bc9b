#pragma once
// Per-source audio stage: gain and stereo pan applied in place with smooth ramps to new gains,
// per-channel peaks and published levels, and three routing flags read by the engine.
//
// Threads: one audio thread runs process()/processing()/measure(); any other thread may set the
// gain, the panning and the flags, call reset() and read value() at the same time. Those calls
// touch only atomic scalars: the user-interface side stores the target gain and pan and moves a
// change counter, and the audio thread recomputes the channel gains at the start of its next
// block when it sees the counter moved. setChannels() and setRoutines() belong to the owner and
// must not run while a block is being processed.

#include "libcommon/audio/SampleRoutines.h"

#include <atomic>
#include <memory>
#include <vector>

class AudioMonitor {
public:
    // Which sample loops a monitor uses: the processor's choice, or one forced (tests, benchmarks).
    enum class Routines { Automatic, Scalar, Vector };

    AudioMonitor(unsigned short channels, float gain, float panning);
    ~AudioMonitor();
    AudioMonitor(const AudioMonitor&) = delete;
    AudioMonitor& operator=(const AudioMonitor&) = delete;

    void setChannels(unsigned short n);
    unsigned short channels() const { return channelCount; }

    void setGain(float gain);
    void setPanning(float panning);
    float gain() const { return gainValue.load(std::memory_order_relaxed); }
    float panning() const { return panValue.load(std::memory_order_relaxed); }

    // Asks for the channel gains to be recomputed from gain and panning; the next block ramps
    // from the gains in force to the new ones.
    void update();

    // Applies the gains in place to count planar float buffers of frames samples (count 0 means
    // one per channel) and raises the peaks.
    void process(float** buffers, unsigned int frames, unsigned short count = 0);
    // Interleaved signed 16-bit stereo (4 bytes a frame) processed in place; the block's peaks
    // become the published levels. A trailing partial frame is left as it is. Left and right go
    // through channels 0 and 1 (a mono monitor puts both through its one channel; further
    // channels of a wider monitor are not used).
    void processing(unsigned char* data, unsigned int bytes);
    // As processing(), but the block is only measured and not changed.
    void measure(const unsigned char* data, unsigned int bytes);

    // The published level of a channel (0 for a channel the monitor does not have).
    float value(unsigned short channel) const;

    // Clears peaks and levels; the next block fades in from silence to the current gains.
    void reset();

    bool enableMixer() const { return mixer.load(std::memory_order_relaxed); }
    void setEnableMixer(bool on) { mixer.store(on, std::memory_order_relaxed); }
    bool enableHeadphone() const { return headphone.load(std::memory_order_relaxed); }
    void setEenableHeadphone(bool on) { headphone.store(on, std::memory_order_relaxed); }
    bool enableForcePgm() const { return forcePgm.load(std::memory_order_relaxed); }
    void setEnableForcePgm(bool on) { forcePgm.store(on, std::memory_order_relaxed); }

    // Linear amplitude to the 0..10000 meter scale (above 10000 over unity) and back.
    static float scaleFromValue(float value);
    static float valueFromScale(float scale);

    // The left and right gains of a pan law that keeps the summed power constant; a pan within
    // 0.002 of centre counts as centre (both gains equal to gain).
    static void panGains(float gain, float panning, float* left, float* right);

    // Audio-thread view of the channel gains now in force and of the ramp starts, and the peaks.
    float currentGain(unsigned short channel) const;
    float previousGain(unsigned short channel) const;
    float peak(unsigned short channel) const;

    // Loops used by monitors built from now on (Automatic: SSE where the processor has it).
    static void setDefaultRoutines(Routines r);
    // Switches this monitor's loops.
    void setRoutines(Routines r);
    bool vectorRoutines() const { return routines->vector; }

private:
    void beginBlock();
    void computeGains();
    void ensureScratch(unsigned int bytes);
    void runBlock(float** buffers, unsigned int frames, unsigned short count, bool stereoPair);
    void convertBlock(const unsigned char* data, unsigned int bytes, unsigned char* out);

    std::atomic<float> gainValue;
    std::atomic<float> panValue;
    unsigned short channelCount = 0;
    std::vector<float> peaks;
    std::vector<float> currentGains;
    std::vector<float> previousGains;
    std::unique_ptr<std::atomic<float>[]> levels;

    // Moved by every gain, pan or update request; the audio thread remembers the last one it saw.
    std::atomic<unsigned int> changeCounter{0};
    unsigned int appliedChanges = 0;
    std::atomic<bool> resetPending{false};
    // Set when the next block must ramp (a change applied at block start, or new channels).
    bool rampPending = false;

    unsigned int bufferBytes = 0;
    std::vector<float> leftBuffer;
    std::vector<float> rightBuffer;

    std::atomic<bool> mixer{true};
    std::atomic<bool> headphone{false};
    std::atomic<bool> forcePgm{false};

    const SampleRoutines::Set* routines;
};
