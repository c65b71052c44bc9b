#pragma once
// A thread that runs one client function once, with an exit flag, a sleep and a wait/wake pair
// for the client's loop. The engine's worker loops, the encoder worker, the device threads, the
// media decoding thread and macro playback are built on it.
//
// Destroying the object sets the exit flag, wakes the client and joins the thread without a
// time-out: the client must return from threadCallback() soon after isExitThread() turns true,
// and must outlive this object.

#include "libcommon/threads/IThreadCallback.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <climits>

class ThreadCallback : public QThread {
public:
    explicit ThreadCallback(IThreadCallback* client);
    ~ThreadCallback() override;

    bool isExitThread() const { return exitThread.load(std::memory_order_acquire); }
    // Sleeps the calling thread for ms milliseconds.
    void sleep(int ms);
    // Waits for a wake for at most ms milliseconds (ULONG_MAX: no limit). Returns at once once
    // the exit flag is set, however late the client comes to wait. A wake given while nobody
    // waits is lost: the client re-checks its own state after every wait. True when a wake or
    // the exit request ended the wait, false at the time-out.
    bool waitThread(unsigned long ms = ULONG_MAX);
    // Wakes the waiting client, if it waits.
    void wakeThread();

protected:
    void run() override;

private:
    IThreadCallback* callback;
    std::atomic<bool> exitThread{false};
    QMutex mutex;
    QWaitCondition condition;
};
