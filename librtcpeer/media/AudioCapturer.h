#pragma once
// The sound device of one call. Its "recording" is the program mix the engine hands in
// (onIncomingData, any block size), kept in a 48,000-byte ring (250 ms) that takes blocks only
// whole; its "playout" is the guest's decoded sound. A 10 ms pulse of its own drives both: each
// tick takes one 1,920-byte block (480 stereo 16-bit frames at 48 kHz) from the ring for the
// call's encoder, and hands one 1,920-byte block of the guest's sound, when that much has
// arrived, to the receiver.
//
// Threads: onIncomingData on the engine's audio callback, onPlayoutData on a GStreamer
// streaming thread, timerCallback on the pulse thread; one mutex guards both rings, and is
// never held while the record sink or the receiver run. The record sink and the receiver
// are set before start() and called on the pulse thread.

#include "libcommon/media/CircuitQueue.h"
#include "libcommon/timing/IPulseTimerCallBack.h"

#include <QMutex>

#include <functional>
#include <memory>
#include <vector>

class IWebrtcReciveAudio;
class PulseTimer;

class AudioCapturer : public IPulseTimerCallBack {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;
    static constexpr int kSamplesPer10ms = 480;
    static constexpr int kBytesPer10ms = 1920;
    static constexpr int kRingBytes = 48000;

    using RecordSink = std::function<void(const unsigned char* block, int size, unsigned long long tick)>;

    explicit AudioCapturer(IWebrtcReciveAudio* receiver);
    virtual ~AudioCapturer();

    void setRecordSink(RecordSink sink) { m_recordSink = std::move(sink); }
    // Starts the 10 ms pulse (time-critical priority).
    void start();
    void stop();

    void onIncomingData(const unsigned char* data, unsigned long size);
    void onPlayoutData(const unsigned char* data, unsigned long size);
    void timerCallback() override;

    int recordQueued() const;
    int playoutQueued() const;

private:
    static bool takeBlock(CircuitQueue<unsigned char>& ring, unsigned char* out, int size);

    IWebrtcReciveAudio* m_receiver;
    RecordSink m_recordSink;
    std::unique_ptr<PulseTimer> m_pulseTimer;
    CircuitQueue<unsigned char> m_ring;
    CircuitQueue<unsigned char> m_playout;
    std::vector<unsigned char> m_recordBuffer;
    unsigned long long m_ticks = 0;
    mutable QMutex m_mutex;
};
