#pragma once
// The video and audio threads of an output encoder: each runs its body once at the highest
// normal priority; the body loops until getThreadStatus() turns true. Between rounds the body
// sleeps in waitThread() until a producer calls wakeThread(): a wake that comes while the body
// is still busy is kept, so the next wait returns at once and nothing queued is left waiting.
// Each carries its kind's name ("encoder video", "encoder audio") as its system thread's name.

#include "libencoder/core/IEncoder.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <climits>

class EncoderThread : public QThread {
public:
    ~EncoderThread() override;
    void wakeThread();
    // Returns when woken (or already woken since the last wait), at the exit, or after ms.
    void waitThread(unsigned long ms = ULONG_MAX);
    void sleep(unsigned long ms) { QThread::msleep(ms); }
    bool getThreadStatus() const { return m_exit.load(); }

protected:
    void run() override;
    virtual void body() = 0;
    // Derived destructors call this first, so the body never runs on a half-destroyed object.
    void stopAndWait();

private:
    QMutex m_mutex;
    QWaitCondition m_condition;
    std::atomic<bool> m_exit{false};
    bool m_woken = false;
};

class VideoThread : public EncoderThread {
public:
    explicit VideoThread(IVideoThread* body) : m_body(body) { setObjectName(QStringLiteral("encoder video")); }
    ~VideoThread() override { stopAndWait(); }

protected:
    void body() override { m_body->videoThread(); }

private:
    IVideoThread* m_body;
};

class AudioThread : public EncoderThread {
public:
    explicit AudioThread(IAudioThread* body) : m_body(body) { setObjectName(QStringLiteral("encoder audio")); }
    ~AudioThread() override { stopAndWait(); }

protected:
    void body() override { m_body->audioThread(); }

private:
    IAudioThread* m_body;
};
