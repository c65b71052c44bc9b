/*
 * Stands in for a real encoder: nothing is encoded, and calls are counted or their last arguments
 * kept for a test to check. The test owns an EncoderScript that sets the answers and, being shared
 * by reference, counts across the encoders built on it. initialize() must come before start() for
 * a scripted loss to be reported, since it supplies the status object.
 */
#pragma once
// An encoder double for the engine's recording and output tests: it records what it is
// given and answers initialize() and start() as told. Installed with EncoderMaker::setMaker.

#include "libencoder/core/IEncoder.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <vector>

namespace tqtest {

struct EncoderScript {
    std::atomic<bool> initializeOk{true};
    std::atomic<bool> startOk{true};
    std::atomic<int> made{0};
    std::atomic<int> alive{0};
    std::atomic<int> aborted{0};
    // How many encoders report a lost far end (-1) from inside start(), before it returns.
    std::atomic<int> loseOnStart{0};
};

class RecordingEncoder : public IEncoder {
public:
    explicit RecordingEncoder(EncoderScript& script)
        : m_script(script)
    {
        m_script.made.fetch_add(1);
        m_script.alive.fetch_add(1);
    }
    ~RecordingEncoder() override { m_script.alive.fetch_sub(1); }

    bool isHWSupport() override { return false; }
    bool initialize(IEncodingStatus* status, CodecPreset*, bool) override
    {
        m_status = status;
        return m_script.initializeOk.load();
    }
    bool checkTimeSplit() override { return false; }
    bool start() override
    {
        // Each start() with a status takes one from the count, even below zero: set to 1, the
        // first reports the loss, the second reads 0 and does not.
        if (m_status && m_script.loseOnStart.fetch_sub(1) > 0)
            m_status->ecodingStatus(this, -1);
        return m_script.startOk.load();
    }
    bool stop() override { return true; }
    bool pause() override { return true; }
    void abortMuxer() override { m_script.aborted.fetch_add(1); }
    void enqueueVideo(unsigned char* data, int width, int height, int) override
    {
        QMutexLocker lock(&m_mutex);
        lastVideo = data;
        // -1 marks a null picture, as a real byte is 0 to 255.
        lastFirstByte = data ? data[0] : -1;
        lastWidth = width;
        lastHeight = height;
        ++videoFrames;
    }
    void enqueueVideo(unsigned char* data, int width, int height, int format, TimeStamp*) override
    {
        // The called overload takes the lock; QMutex is not recursive, so locking here too would
        // deadlock.
        enqueueVideo(data, width, height, format);
    }
    void enqueueAudio(unsigned char*, int size) override
    {
        QMutexLocker lock(&m_mutex);
        audioBytes += size;
    }
    void encodingCallback(IEncodingCallback*) override {}
    CodecPreset* codecPreset() override { return nullptr; }
    AVSync* getSyncInfo() override { return nullptr; }
    IVideoCodec* videoCodec() override { return nullptr; }
    IAudioCodec* audioCodec() override { return nullptr; }
    VideoPacketState* videoPacketState() override { return nullptr; }
    AudioPacketState* audioPacketState() override { return nullptr; }

    IEncodingStatus* status() const { return m_status; }

    // Guards the last* values and both counts; hold it to read them while another thread may
    // enqueue.
    QMutex m_mutex;
    unsigned char* lastVideo = nullptr;
    int lastFirstByte = -1;
    int lastWidth = 0;
    int lastHeight = 0;
    int videoFrames = 0;
    int audioBytes = 0;

private:
    // Must outlive the encoder, whose destructor still lowers alive.
    EncoderScript& m_script;
    IEncodingStatus* m_status = nullptr;
};

} // namespace tqtest
