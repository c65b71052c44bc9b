#pragma once
// A source's SRT stream: a thread that keeps one encoder connected to an srt:// address and
// makes a new one whenever the far end stops answering (status -1) or the encoder cannot be
// prepared, once a second. Pictures and sound are forwarded only while an encoder runs.

#include "libcommon/threads/IThreadCallback.h"
#include "libencoder/core/IEncoder.h"

#include <QMutex>

#include <atomic>

class CodecPreset;
class ThreadCallback;

class SrtEncoder : public IThreadCallback, public IEncodingStatus {
public:
    SrtEncoder();
    ~SrtEncoder() override;
    SrtEncoder(const SrtEncoder&) = delete;
    SrtEncoder& operator=(const SrtEncoder&) = delete;

    // True and the thread started when the preset's stream address has an "srt" scheme and a
    // host; false otherwise. The preset must outlive this object.
    bool startOutput(CodecPreset* preset);
    // Deletes the current encoder; a running thread makes a new one when next woken.
    void stopOutput();
    void enqueueVideo(unsigned char* data, int width, int height, int format);
    void enqueueAudio(unsigned char* data, int size);

    void threadCallback() override;
    void ecodingStatus(IEncoder* encoder, EncoderResult result) override;

    bool isRunning() const { return m_running.load(std::memory_order_acquire); }
    // Encoders made so far (connection attempts).
    int attempts() const { return m_attempts.load(std::memory_order_acquire); }
    // Pause between attempts; shortened by tests.
    void setRetryMs(int ms) { m_retryMs = ms; }

private:
    QMutex m_mutex;
    // Held by the thread while it prepares an encoder outside m_mutex, so that stopOutput()
    // never deletes an encoder in the middle of its initialisation.
    QMutex m_attemptMutex;
    ThreadCallback* m_thread = nullptr;
    IEncoder* m_encoder = nullptr;
    std::atomic<bool> m_running{false};
    std::atomic<int> m_attempts{0};
    std::atomic<int> m_lost{0}; // status -1 reports so far
    CodecPreset* m_preset = nullptr;
    int m_retryMs = 1000;
};
