#pragma once
// A thread that runs one body (see ThreadBodies.h) and gives it a wake/wait pair and an exit
// flag to pace itself with. The owner starts it with QThread::start(); deleting it asks the
// body to stop, wakes it and joins it.
//
// By default a wake counts only while the body waits: one given while the body works is lost
// (the frame loop drops late pulses that way). A body that must see every wake (a view woken
// for each mixed frame) keeps them: a wake given while it works ends its next wait at once. The
// exit request is set and read under the mutex, so it is never lost, even when the body was
// working when the request came.

#include "libkinetengine/engine/ThreadBodies.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <chrono>

class WorkerThread : public QThread {
public:
    explicit WorkerThread(IUploadThread* body);
    explicit WorkerThread(IDownloadThread* body);
    explicit WorkerThread(IProcessingThread* body);
    explicit WorkerThread(IEncoderThread* body);
    explicit WorkerThread(IThumbnailThread* body);
    explicit WorkerThread(IDisplayThread* body);
    explicit WorkerThread(IVideoDecodingThread* body);
    explicit WorkerThread(IAudioDecodingThread* body);
    ~WorkerThread() override;

    // Wakes the body when it waits; lost otherwise, unless wakes are kept.
    void wakeThread();
    // From now on a wake given while the body works ends the body's next wait at once (several
    // such wakes end one wait). Call before start().
    void keepWakes() { m_keepsWakes = true; }
    // For the body only: returns at once when exit was requested, else waits for a wake for at
    // most ms milliseconds (ULONG_MAX: no limit). True when a wake (a kept one too) or the exit
    // request ended the wait, false when its time ran out with no wake given.
    bool waitThread(unsigned long ms);
    // For the body only: when its last waitThread() ended, taken as that wait was decided, so a
    // wake given before that time ended it (a view's record of what woke it, or did not).
    std::chrono::steady_clock::time_point lastWaitEnded() const { return m_waitEnded; }
    bool isExitThread() const { return m_exitRequested.load(std::memory_order_acquire); }
    void sleep(int ms);

protected:
    void run() override;

private:
    // The thread's name, which the system shows for it.
    explicit WorkerThread(const char* name);

    IUploadThread* m_upload = nullptr;
    IDownloadThread* m_download = nullptr;
    IProcessingThread* m_processing = nullptr;
    IEncoderThread* m_encoder = nullptr;
    IThumbnailThread* m_thumbnail = nullptr;
    IDisplayThread* m_display = nullptr;
    IVideoDecodingThread* m_videoDecoding = nullptr;
    IAudioDecodingThread* m_audioDecoding = nullptr;
    std::atomic<bool> m_exitRequested{false};
    bool m_keepsWakes = false;
    bool m_wakeKept = false; // under m_mutex
    bool m_woken = false;    // under m_mutex: a wake was given during the current wait
    std::chrono::steady_clock::time_point m_waitEnded; // under m_mutex, read by the body
    QMutex m_mutex;
    QWaitCondition m_condition;
};
